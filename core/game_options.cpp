/*
 * Holds the player's option block and the rules for its values. ForEachField ties each field to
 * its fixed offset in the saved block. Serialize and Deserialize walk that list, writing int32
 * fields little-endian and copying byte fields as they are. Deserialize takes values as stored;
 * ClampLoaded then bounds them with the range tables. Setters clamp their input, and some notify
 * the listener callbacks in OptionListeners. The host and port overrides are each handed out once
 * and then cleared.
 */
#include "core/game_options.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "core/byte_io.h"
#include "core/effect_options.h"
#include "core/network_config.h"

namespace {

using Block = CGameOptions::Block;

// A value outside lo..hi becomes fallback.
struct Range {
    // Example: kBrightnessRange(12) and kBrightnessRange(0) both give 5, while 7 is kept.
    int32_t lo, hi, fallback;
    constexpr bool Contains(int32_t v) const { return v >= lo && v <= hi; }
    constexpr int32_t operator()(int32_t v) const { return Contains(v) ? v : fallback; }
};

constexpr Range kResolutionRange{0, 4, 0};
constexpr Range kPlayerOnlyRange{0, 1, 0};
constexpr Range kBrightnessRange{1, 9, 5};
constexpr Range kEffectLevelRange{1, 5, 3};
constexpr Range kPresetRange{0, 4, 2};
constexpr Range kCycleRange{0, 1, 0};
constexpr Range kFlagRange{0, 1, 0};
constexpr Range kMusicChoiceRange{0, CGameOptions::kMusicChoiceMax, 0};
constexpr Range kPortRange{1, 65535, 0};  // outside: the port of the network configuration

// Loaded int32 fields and the range each is kept in.
struct FieldRange {
    // A pointer to member lets one loop in ClampLoaded clamp every listed field.
    int32_t Block::*field;
    Range range;
};
// Music choices, the port and the byte flags are not in this table; ClampLoaded bounds them
// separately.
constexpr FieldRange kLoadedRanges[] = {
    {&Block::resolution, kResolutionRange},
    {&Block::detailWord, {0, 2, 0}},
    {&Block::fpsLimit, {0, 5, 0}},
    {&Block::fpsDisplay, kFlagRange},
    {&Block::qualityPreset, kPresetRange},
    {&Block::playerOnly, kPlayerOnlyRange},
    {&Block::brightness, kBrightnessRange},
    {&Block::bgmVolume, {0, 10, 8}},
    {&Block::bgmVolume2, {0, 10, 8}},
    {&Block::inputMode, kFlagRange},
    {&Block::difficulty, {0, 3, 0}},  // easy, normal, hard, zero
    {&Block::rounds, {0, 5, 0}},      // index into the laps table 3, 5, 8, 12, 16, 32
    {&Block::effectLevel, kEffectLevelRange},
    {&Block::cycleValue, kCycleRange},
    {&Block::viewMode, {3, 5, 4}},    // the race views the race screen keeps here
};

// What each quality preset sets.
struct QualityPreset {
    int32_t detailWord;
    uint8_t switches[CGameOptions::kSwitchCount];
};
// Rows are indexed by the preset number. Preset 0 sets detail 2 and turns every switch off, while
// preset 4 sets detail 0 and turns all eight on.
constexpr QualityPreset kQualityPresets[CGameOptions::kPresetCount] = {
    // detail  switches 0-3   switches 4-6  7
    {2, {0, 0, 0, 0, /**/ 0, 0, 0, /**/ 0}},
    {1, {1, 1, 1, 1, /**/ 0, 0, 0, /**/ 0}},
    {0, {1, 1, 1, 1, /**/ 0, 0, 0, /**/ 0}},
    {0, {1, 1, 1, 1, /**/ 1, 1, 1, /**/ 0}},
    {0, {1, 1, 1, 1, /**/ 1, 1, 1, /**/ 1}},
};

// Copies text (cut to size - 1 characters) and zero-fills the rest of the field.
template <size_t N>
void CopyText(char (&field)[N], std::string_view text) {
    // The text is cut to at most N - 1 bytes, so the field always ends in a zero. Example: N = 4
    // and "ABCDE" store "ABC" followed by one zero.
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, N - n);
}

// Calls visit(offset, field) for every field of the block in saved order; the single place that
// ties the in-memory fields to their saved offsets.
template <typename B, typename Visit>
constexpr void ForEachField(B& b, Visit&& visit) {
    namespace o = options_offset;
    // B may be const or not, so Serialize and Deserialize share this one list and cannot drift
    // apart.
    visit(o::kResolution, b.resolution);
    visit(o::kDetailWord, b.detailWord);
    visit(o::kFpsLimit, b.fpsLimit);
    visit(o::kFpsDisplay, b.fpsDisplay);
    visit(o::kQualityPreset, b.qualityPreset);
    visit(o::kPlayerOnly, b.playerOnly);
    visit(o::kBrightness, b.brightness);
    visit(o::kShaderFlag, b.shaderFlag);
    visit(o::kUnlockA, b.unlockA);
    visit(o::kUnlockB, b.unlockB);
    visit(o::kUnlockC, b.unlockC);
    visit(o::kPadding77, b.padding77);
    visit(o::kSoundValues, b.musicChoice);
    visit(o::kBgmVolume, b.bgmVolume);
    visit(o::kBgmVolume2, b.bgmVolume2);
    visit(o::kInputMode, b.inputMode);
    visit(o::kDifficulty, b.difficulty);
    visit(o::kRounds, b.rounds);
    visit(o::kNameSet, b.nameSet);
    visit(o::kPlayerName, b.playerName);
    visit(o::kHostAddress, b.hostAddress);
    visit(o::kPadding206, b.padding206);
    visit(o::kPort, b.port);
    visit(o::kEffectLevel, b.effectLevel);
    visit(o::kCycleValue, b.cycleValue);
    visit(o::kFeatureSwitches, b.featureSwitch);
    visit(o::kViewMode, b.viewMode);
    visit(o::kCourseMapFlag, b.courseMapFlag);
    visit(o::kPadding233, b.padding233);
}

// Every field starts where the previous one ended, and together they fill the block.
constexpr bool FieldsTileTheBlock() {
    // Since sizeof of an array field is the whole array, a field moved, resized or left out breaks
    // the chain of offsets and fails the static_assert below.
    Block b{};
    size_t next = 0;
    bool tiled = true;
    ForEachField(b, [&](size_t offset, auto& field) {
        tiled = tiled && offset == next;
        next = offset + sizeof(field);
    });
    return tiled && next == CGameOptions::kSize;
}
static_assert(FieldsTileTheBlock());

template <typename T>
void WriteField(uint8_t* at, const T& field) {
    // Any field type other than int32, an int32 array or a one-byte type is rejected at compile
    // time.
    if constexpr (std::is_same_v<T, int32_t>) {
        StoreLe32(at, uint32_t(field));
    } else if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_extent_t<T>, int32_t>) {
        for (size_t i = 0; i < std::extent_v<T>; ++i) StoreLe32(at + 4 * i, uint32_t(field[i]));
    } else {
        static_assert(sizeof(std::remove_all_extents_t<T>) == 1);
        std::memcpy(at, &field, sizeof field);
    }
}

template <typename T>
void ReadField(const uint8_t* at, T& field) {
    // Mirrors WriteField, so reading back a serialized block restores every byte of it.
    if constexpr (std::is_same_v<T, int32_t>) {
        field = int32_t(LoadLe32(at));
    } else if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_extent_t<T>, int32_t>) {
        for (size_t i = 0; i < std::extent_v<T>; ++i) field[i] = int32_t(LoadLe32(at + 4 * i));
    } else {
        static_assert(sizeof(std::remove_all_extents_t<T>) == 1);
        std::memcpy(&field, at, sizeof field);
    }
}

// Shared bound for both unlock tables, so an out-of-range index reads as locked and is never
// written.
bool InUnlockRange(int index) { return index >= 0 && index < CGameOptions::kUnlockCount; }

template <size_t N>
void ClampFlags(uint8_t (&flags)[N]) {
    // Any stored value other than 0 or 1 becomes 0.
    for (uint8_t& f : flags) f = uint8_t(kFlagRange(f));
}

}  // namespace

// Created on first use; a listener left empty is skipped by the setters.
COptionListeners& OptionListeners() {
    static COptionListeners listeners;
    return listeners;
}

void CGameOptions::SetResolution(int index) { b_.resolution = kResolutionRange(index); }

// The listener receives the clamped value, not the requested one.
void CGameOptions::SetBrightness(int level) {
    b_.brightness = kBrightnessRange(level);
    if (auto f = OptionListeners().brightness) f(b_.brightness);
}

void CGameOptions::SetEffectLevel(int level) {
    // An out-of-range request keeps the current level, itself clamped. Example: asking for 9 while
    // the level is 4 leaves 4; if the current level is also invalid, it becomes 3.
    b_.effectLevel = kEffectLevelRange.Contains(level) ? level : kEffectLevelRange(b_.effectLevel);
    if (auto f = OptionListeners().effectLevel) f(b_.effectLevel);
}

void CGameOptions::CycleValue(int value) {
    // -1 means step forward, and stepping from 1 to 2 falls outside the range and wraps to 0.
    if (value == -1) value = b_.cycleValue + 1;
    b_.cycleValue = kCycleRange(value);  // stepping past 1 wraps to 0
}

// The preset is applied before the listener runs, so the listener sees the new detail level and
// switches.
void CGameOptions::SetQualityPreset(int preset) {
    b_.qualityPreset = kPresetRange(preset);
    ApplyQualityPreset();
    if (auto f = OptionListeners().postEffects) f();
}

void CGameOptions::ApplyQualityPreset() {
    // Clamped again so that a preset loaded from a file can never index past the preset table.
    b_.qualityPreset = kPresetRange(b_.qualityPreset);
    const QualityPreset& row = kQualityPresets[b_.qualityPreset];
    b_.detailWord = row.detailWord;
    std::copy(std::begin(row.switches), std::end(row.switches), b_.featureSwitch);
}

void CGameOptions::SetPlayerOnlyFlag(int flag) { b_.playerOnly = kPlayerOnlyRange(flag); }

// Only an extended GLARE value of exactly 1 turns glare off; 0, its meaning when the extended
// options are disabled, leaves the feature switch in charge.
bool CGameOptions::IsGlareOn() const {
    return IsFeatureOn(kSwitchGlare) && GetEffectOptionEx().value[CEffectOptionEx::Glare] != 1;
}

bool CGameOptions::IsBlurOn() const {
    return IsFeatureOn(kSwitchBlur) && GetEffectOptionEx().value[CEffectOptionEx::Blur] != 1;
}

bool CGameOptions::IsUnlocked(int index) const { return InUnlockRange(index) && b_.unlockA[index] != 0; }
void CGameOptions::Unlock(int index) {
    if (InUnlockRange(index)) b_.unlockA[index] = 1;
}
bool CGameOptions::IsUnlockedB(int index) const { return InUnlockRange(index) && b_.unlockB[index] != 0; }
void CGameOptions::UnlockB(int index) {
    if (InUnlockRange(index)) b_.unlockB[index] = 1;
}

// Index layout: 0 to kMusicChoiceCount - 1 are music choices, the next index is bgmVolume, the one
// after is bgmVolume2, and anything else reads 0.
int CGameOptions::GetSoundValue(int index) const {
    if (index >= 0 && index < kMusicChoiceCount) return b_.musicChoice[index];
    if (index == kMusicChoiceCount) return b_.bgmVolume;
    if (index == kMusicChoiceCount + 1) return b_.bgmVolume2;
    return 0;
}

// Unlike the other setters, nothing here is clamped; only ClampLoaded bounds these values, and
// only after a load.
void CGameOptions::SetSoundValue(int index, int value) {
    if (index >= 0 && index < kMusicChoiceCount) b_.musicChoice[index] = value;
    else if (index == kMusicChoiceCount) b_.bgmVolume = value;
    else if (index == kMusicChoiceCount + 1) b_.bgmVolume2 = value;
}

// nameSet records that a name was chosen, as opposed to the default.
void CGameOptions::SetPlayerName(std::string_view name) {
    CopyText(b_.playerName, name);
    b_.nameSet = 1;
}

void CGameOptions::SetHostAddress(std::string_view address) { CopyText(b_.hostAddress, address); }

void CGameOptions::SetHostOverride(std::string_view address) { CopyText(hostOverride_, address); }

// An override is handed out once. It is copied to hostCopy_ and cleared, so the next call returns
// the saved address again.
const char* CGameOptions::GetHostAddress() {
    if (hostOverride_[0] == '\0') return b_.hostAddress;
    std::memcpy(hostCopy_, hostOverride_, kHostSize);
    std::memset(hostOverride_, 0, kHostSize);
    return hostCopy_;
}

int CGameOptions::GetPort() {
    // -1 means no override; a set override is returned once and then cleared.
    if (portOverride_ < 0) return b_.port;
    const int port = portOverride_;
    portOverride_ = -1;
    return port;
}

// qualityPreset has to be set before ApplyQualityPreset, which derives detailWord and the feature
// switches from it; preset 4 turns every switch on. Only the first 11 entries of unlockA start
// unlocked.
void CGameOptions::SetDefaults() {
    b_.resolution = 0;
    b_.fpsLimit = 0;
    b_.fpsDisplay = 0;
    b_.brightness = 3;
    b_.cycleValue = 0;
    std::fill(b_.unlockA, b_.unlockA + 11, uint8_t(1));
    std::fill(b_.unlockA + 11, std::end(b_.unlockA), uint8_t(0));
    std::fill(std::begin(b_.unlockB), std::end(b_.unlockB), uint8_t(0));
    std::fill(std::begin(b_.unlockC), std::end(b_.unlockC), uint8_t(0));
    std::fill(std::begin(b_.musicChoice), std::end(b_.musicChoice), 0);
    b_.inputMode = 0;
    b_.difficulty = 0;
    b_.rounds = 0;
    b_.nameSet = 0;
    b_.bgmVolume = 8;
    b_.bgmVolume2 = 8;
    CopyText(b_.playerName, kDefaultPlayerName);
    CopyText(b_.hostAddress, kDefaultHostAddress);
    b_.port = GetNetworkConfig().RacePort;
    b_.effectLevel = 3;
    b_.playerOnly = 1;
    b_.qualityPreset = 4;
    ApplyQualityPreset();
    b_.courseMapFlag = 1;
    b_.viewMode = 4;
    std::memset(hostOverride_, 0, kHostSize);
    portOverride_ = -1;
    firstRun_ = 1;
}

void CGameOptions::ClampLoaded() {
    // Each listed field is replaced by its fallback when it is outside its range.
    for (const FieldRange& r : kLoadedRanges) b_.*r.field = r.range(b_.*r.field);
    for (int32_t& choice : b_.musicChoice) choice = kMusicChoiceRange(choice);
    // A stored port outside 1 to 65535 is replaced by the network configuration's race port, not
    // by a constant.
    if (!kPortRange.Contains(b_.port)) b_.port = GetNetworkConfig().RacePort;
    ClampFlags(b_.unlockA);
    ClampFlags(b_.unlockB);
    ClampFlags(b_.unlockC);
    ClampFlags(b_.featureSwitch);
    b_.nameSet = uint8_t(kFlagRange(b_.nameSet));
    // Unlike the other flags, an invalid course map flag falls back to 1.
    b_.courseMapFlag = uint8_t(Range{0, 1, 1}(b_.courseMapFlag));
    // Loaded text may lack a terminating zero, so one is forced into the last byte.
    b_.playerName[kNameSize - 1] = '\0';
    b_.hostAddress[kHostSize - 1] = '\0';
}

void CGameOptions::Serialize(std::span<uint8_t, kSize> out) const {
    // The fields tile the whole block, as the static_assert above checks, so every byte of out is
    // written, padding fields included.
    ForEachField(b_, [&](size_t offset, const auto& field) { WriteField(out.data() + offset, field); });
}

void CGameOptions::Deserialize(std::span<const uint8_t, kSize> in) {
    ForEachField(b_, [&](size_t offset, auto& field) { ReadField(in.data() + offset, field); });
    // firstRun_ marks options that came from defaults instead of a stored block.
    firstRun_ = 0;
}

// One options object for the process, created on first use.
CGameOptions& GameOptions() {
    static CGameOptions options;
    return options;
}
