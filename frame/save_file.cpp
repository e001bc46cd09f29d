/*
 * Moves the player's data between the live objects and save.dat through CSaveRecord. To save,
 * Capture fills a zeroed record and seals it, Encipher makes the file image, and a durable replace
 * writes it. To load, exactly kFileSize bytes are read and deciphered, then the CRC and the
 * version are checked before Apply. A refused file is set aside and reported, and a module flag
 * arms the shutdown save once the load has run.
 */
#include "frame/save_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/blowfish.h"
#include "core/byte_io.h"
#include "core/effect_options.h"
#include "core/file_ptr.h"
#include "core/game_options.h"
#include "core/input.h"
#include "core/refused_file.h"
#include "sound/music.h"
#include "race/best_time_table.h"
#include "race/ranking_record.h"
#include "race/replay_bank.h"
#include "core/crc32.h"
#include "platform/durable_file.h"
#include "screens/save_failure.h"

// Each check chains an offset to the end of the previous field: 21,892 record bytes round up to
// 2,737 eight-byte blocks, which is 21,896 bytes.
static_assert(CSaveRecord::kFileSize == RoundUpToBlock(CSaveRecord::kSize));
static_assert(CSaveRecord::kOptionsAt == CSaveRecord::kButtonMapAt + 4 * kButtonMapSize);
// With the options block at 48, this fixes its size at 236 bytes; the checks below fix each table
// at 7,200 bytes.
static_assert(CSaveRecord::kAllTimeAt == CSaveRecord::kOptionsAt + CGameOptions::kSize);
static_assert(CSaveRecord::kWeekStartAt == CSaveRecord::kAllTimeAt + CBestTimeTable::kSize);
static_assert(CSaveRecord::kThisWeekAt == CSaveRecord::kWeekStartAt + 4);
static_assert(CSaveRecord::kLastWeekAt == CSaveRecord::kThisWeekAt + CBestTimeTable::kSize);
static_assert(CSaveRecord::kCrcAt == CSaveRecord::kLastWeekAt + CBestTimeTable::kSize);
static_assert(CSaveRecord::kSize == CSaveRecord::kCrcAt + 4);

namespace {

bool g_loadRan = false;  // LoadSaveOrDefaults has run: the live data is worth saving

using File = FilePtr;

template <size_t N>
std::span<uint8_t, N> At(std::array<uint8_t, CSaveRecord::kFileSize>& bytes, size_t offset) {
    return std::span<uint8_t, CSaveRecord::kFileSize>(bytes).subspan(offset).template first<N>();
}

template <size_t N>
std::span<const uint8_t, N> At(const std::array<uint8_t, CSaveRecord::kFileSize>& bytes, size_t offset) {
    return std::span<const uint8_t, CSaveRecord::kFileSize>(bytes).subspan(offset).template first<N>();
}

// The cipher under the built-in key.
struct SaveCipher : CBlowfish {
    SaveCipher() { SetKey(kSaveKey); }
};

// Sets a refused "save.dat" aside (never over a copy set aside before) so that the next save
// cannot destroy it, and says so.
void RefuseSaveFile(const std::string& why) {
    const KeptFile kept = KeepRefusedFile(kSaveFileName);
    // An empty kept name means the file could not be set aside, so the message warns that the next
    // save replaces it.
    ReportRefusedFile(kSaveFileName, why, kept,
                      kept.name.empty() ? "the defaults are used, and the next save replaces it"
                                        : "the defaults are used");
}

// Says what became of a refused or missing "effectOptionEx.ini".
void ReportEffectOptionsLoad(const CEffectOptionLoad& load) {
    if (load.refused) {
        // A rewrite that failed is said on its own line after this one.
        const char* instead = "rewritten with the defaults";
        // Picks the wording for three cases: no rewrite was made, the rewrite failed, or the
        // default text stands.
        if (!load.rewritten)
            instead = "the defaults are used, and the file is left as it is";
        else if (load.written == platform::SaveResult::Failed)
            instead = "the defaults are used";
        ReportRefusedFile(CEffectOptionEx::kFileName, load.why, load.kept, instead);
    }
    if (load.rewritten) ReportSave(CEffectOptionEx::kFileName, load.written, load.writeError);
}

}  // namespace

int32_t CSaveRecord::Word(size_t offset) const {
    return int32_t(LoadLe32(bytes.data() + offset));
}

void CSaveRecord::SetWord(size_t offset, int32_t value) {
    StoreLe32(bytes.data() + offset, uint32_t(value));
}

void CSaveRecord::Capture() {
    // Zeroing first makes every unused byte, and the padding after kSize, the same on every save.
    bytes.fill(0);
    std::memcpy(bytes.data() + kMagicAt, "KTRM", 4);
    SetWord(kVersionAt, kVersion);
    const CInputState& input = InputState();
    for (int i = 0; i < kButtonMapSize; ++i) SetWord(kButtonMapAt + 4 * size_t(i), input.buttonMap[i]);
    GameOptions().Serialize(At<CGameOptions::kSize>(bytes, kOptionsAt));
    AllTimeTable().Serialize(At<CBestTimeTable::kSize>(bytes, kAllTimeAt));
    SetWord(kWeekStartAt, WeekStartWord());
    ThisWeekTable().Serialize(At<CBestTimeTable::kSize>(bytes, kThisWeekAt));
    LastWeekTable().Serialize(At<CBestTimeTable::kSize>(bytes, kLastWeekAt));
    // Sealed last, because the CRC covers every byte before kCrcAt.
    Seal();
}

void CSaveRecord::Seal() { SetWord(kCrcAt, int32_t(ComputeCrc(bytes.data(), kCrcAt))); }

bool CSaveRecord::HasValidCrc() const { return uint32_t(Word(kCrcAt)) == ComputeCrc(bytes.data(), kCrcAt); }

// The CRC is checked again here, so IsValid on its own rejects damage as well as a wrong version.
bool CSaveRecord::IsValid() const { return HasValidCrc() && Word(kVersionAt) == kVersion; }

void CSaveRecord::Apply() const {
    CInputState& input = InputState();
    for (int i = 0; i < kButtonMapSize; ++i) input.buttonMap[i] = Word(kButtonMapAt + 4 * size_t(i));
    // The map is copied first and then judged as a whole; when IsValidButtonMap refuses it, the
    // whole map becomes the default map.
    if (!IsValidButtonMap(input.buttonMap)) SetDefaultButtonMap();

    CGameOptions& options = GameOptions();
    options.Deserialize(At<CGameOptions::kSize>(bytes, kOptionsAt));
    options.ClampLoaded();
    options.ApplyQualityPreset();

    AllTimeTable().Deserialize(At<CBestTimeTable::kSize>(bytes, kAllTimeAt));
    WeekStartWord() = Word(kWeekStartAt);
    ThisWeekTable().Deserialize(At<CBestTimeTable::kSize>(bytes, kThisWeekAt));
    LastWeekTable().Deserialize(At<CBestTimeTable::kSize>(bytes, kLastWeekAt));
    // The rows are repaired only after all three tables and the week-start word are in place.
    AllTimeTable().RepairInvalidRows();
    ThisWeekTable().RepairInvalidRows();
    LastWeekTable().RepairInvalidRows();
}

// Only the kSize record bytes go in; the image that comes out is the full kFileSize.
void CSaveRecord::Encipher(std::span<uint8_t, kFileSize> out) const { SaveCipher().Encrypt(std::span<const uint8_t>(bytes).first(kSize), out); }

void CSaveRecord::Decipher(std::span<const uint8_t, kFileSize> in) { SaveCipher().Decrypt(in, bytes); }

platform::SaveResult SaveGameData() {
    // The record and the image, about 22 KB each, are held on the heap rather than on the stack.
    auto record = std::make_unique<CSaveRecord>();
    auto image = std::make_unique<std::array<uint8_t, CSaveRecord::kFileSize>>();
    record->Capture();
    record->Encipher(*image);

    return platform::ReplaceFileDurably(kSaveFileName, std::span<const uint8_t>(*image));
}

bool LoadGameData() {
    ReportEffectOptionsLoad(GetEffectOptionEx().LoadOrCreate());

    auto image = std::make_unique<std::array<uint8_t, CSaveRecord::kFileSize>>();
    {
        // A missing file (ENOENT) is the normal first run: the defaults follow, and nothing is set
        // aside or reported. Any other open error sets the file aside.
        File file(std::fopen(kSaveFileName, "rb"));
        if (!file) {
            if (errno != ENOENT) RefuseSaveFile(CannotBeRead(errno));
            return false;
        }
        // A longer file is read only up to the record's length.
        const size_t read = std::fread(image->data(), 1, image->size(), file.get());
        if (read != image->size()) {
            // ferror separates a read error, which is reported with its errno, from a file that
            // simply ended early; a 1,000-byte file is reported as "cut short (1000 of 21896
            // bytes)".
            const int error = std::ferror(file.get()) ? errno : 0;
            file.reset();
            RefuseSaveFile(error != 0 ? CannotBeRead(error)
                                      : "cut short (" + std::to_string(read) + " of " +
                                            std::to_string(image->size()) + " bytes)");
            return false;
        }
    }

    auto record = std::make_unique<CSaveRecord>();
    record->Decipher(*image);
    // The CRC is tested on its own first, so that damage and a foreign version get different
    // messages.
    if (!record->HasValidCrc()) {
        RefuseSaveFile("damaged (its check word does not match)");
        return false;
    }
    if (!record->IsValid()) {
        RefuseSaveFile("version " + std::to_string(record->Word(CSaveRecord::kVersionAt)) + ", not " +
                       std::to_string(CSaveRecord::kVersion));
        return false;
    }
    record->Apply();

    // With the boost-tail switch off, the effect options that were loaded at the start of this
    // function fall back to their defaults.
    if (!GameOptions().IsFeatureOn(CGameOptions::kSwitchBoostTail)) GetEffectOptionEx().SetDefaults();
    return true;
}

void RemoveSaveLeftovers() {
    for (const char* name : {kSaveFileName, kRecordFileName, CEffectOptionEx::kFileName})
        platform::RemoveDurableLeftover(name);
    for (int slot = 0; slot < kReplaySlots; ++slot)
        platform::RemoveDurableLeftover(FormatReplayFileName(slot));
}

bool LoadSaveOrDefaults() {
    const bool loaded = LoadGameData();
    if (!loaded) {
        ResetAllRecordTables();
        SetDefaultButtonMap();
        ResetMusicVolumeSetting();
        GameOptions().SetDefaults();
    }
    // Runs on both paths, so the music setting takes either the loaded volume or the default one.
    SetMusicVolumeSetting(GameOptions().GetBgmVolume());
    g_loadRan = true;
    return loaded;
}

// Any result other than Failed counts as written, including a file that was written but not
// synced.
bool SaveGameOnExit() { return g_loadRan && SaveGameData() != platform::SaveResult::Failed; }

void DisarmSaveOnExit() { g_loadRan = false; }

bool IsSaveOnExitArmed() { return g_loadRan; }
