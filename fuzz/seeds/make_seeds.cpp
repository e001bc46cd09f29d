// Writes the fuzz targets' seed corpora: valid files, made by the game's own writers where it
// has one (save file, replay, effect options, record, player id, settings) and otherwise taken
// from the build's data or put together here. Usage: make_fuzz_seeds <fuzz/corpus directory>.
// Runs in a temporary directory, because the game's writers write to the working directory.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_io.h"
#include "core/data_file.h"
#include "core/effect_options.h"
#include "core/game_options.h"
#include "core/input.h"
#include "frame/save_file.h"
#include "fuzz/data_rows.h"
#include "platform/scorepost_system.h"
#include "race/best_time_table.h"
#include "race/ranking_record.h"
#include "race/replay_bank.h"
#include "scorepost/player_id.h"
#include "sound/music.h"
#include "sound/sound_effects.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Absolute path of the corpus directory, set by main before any Put. It must be absolute because
// main then moves the working directory to a temporary one.
fs::path g_out;

// Creates g_out/target if needed and writes the bytes as the file name there, replacing any
// earlier file of that name. Write errors are not checked.
void Put(const std::string& target, const std::string& name, std::string_view bytes) {
    const fs::path dir = g_out / target;
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

void Put(const std::string& target, const std::string& name, const Bytes& bytes) {
    Put(target, name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Reads one byte at a time until end of file or limit. A file that cannot be opened gives an empty
// vector, not an error.
Bytes ReadFile(const fs::path& path, size_t limit = SIZE_MAX) {
    std::ifstream in(path, std::ios::binary);
    Bytes bytes;
    for (char c; bytes.size() < limit && in.get(c);) bytes.push_back(uint8_t(c));
    return bytes;
}

// Little-endian: low byte first, so 0x1234 appends 34 then 12.
void Le16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void Le32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// Appends the four characters of the literal without its terminating zero.
void Tag(Bytes& b, const char (&tag)[5]) { b.insert(b.end(), tag, tag + 4); }

// A RIFF/WAVE file of frames of a short ramp; formatTag 3 writes 32-bit floats.
Bytes Wave(uint16_t formatTag, uint16_t channels, uint16_t bits, uint32_t rate, uint32_t frames) {
    // Bytes per frame: 2 channels of 16 bits give 4.
    const uint16_t block = uint16_t(channels * bits / 8);
    Bytes data;
    for (uint32_t f = 0; f < frames; ++f)
        for (uint16_t c = 0; c < channels; ++c) {
            // A ramp of 977 per frame and 131 per channel, kept to 16 bits. For example, frame 1,
            // channel 1 gives 1108.
            const uint32_t v = (f * 977 + c * 131) & 0xFFFF;
            if (formatTag == 3) {
                // Maps 0..65535 onto -1.0 up to just under 1.0.
                const float x = float(int(v) - 32768) / 32768.0f;
                uint32_t u;
                std::memcpy(&u, &x, 4);
                Le32(data, u);
            } else if (bits == 8) {
                // 8-bit samples keep only the high byte of the ramp.
                data.push_back(uint8_t(v >> 8));
            } else {
                Le16(data, uint16_t(v));
            }
        }
    Bytes b;
    Tag(b, "RIFF");
    // RIFF size is the file length less its first 8 bytes: "WAVE" (4), the fmt chunk header and
    // body (8 + 16), and the data chunk header (8) plus the samples.
    Le32(b, uint32_t(4 + 8 + 16 + 8 + data.size()));
    Tag(b, "WAVE");
    Tag(b, "fmt ");
    Le32(b, 16);
    Le16(b, formatTag);
    Le16(b, channels);
    Le32(b, rate);
    // Byte rate: 22050 Hz with 4-byte frames gives 88200.
    Le32(b, rate * block);
    Le16(b, block);
    Le16(b, bits);
    Tag(b, "data");
    Le32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Puts the live options, buttons and record tables into a known default state, so that Capture
// takes a record that passes the loader's check. It is then written both enciphered and plain, the
// two inputs the save target handles.
void SaveSeeds() {
    SetDefaultButtonMap();
    GameOptions().SetDefaults();
    GameOptions().SetPlayerName("SEED");
    ResetAllRecordTables();
    auto record = std::make_unique<CSaveRecord>();
    record->Capture();
    std::array<uint8_t, CSaveRecord::kFileSize> image{};
    record->Encipher(image);
    Put("save_record_fuzz", "enciphered", Bytes(image.begin(), image.end()));
    Put("save_record_fuzz", "plain", Bytes(record->bytes.begin(), record->bytes.end()));
}

void ReplaySeeds() {
    auto bank = std::make_unique<CReplayBank>();
    for (int mode : {0, 1}) {
        bank->BeginRecording(4, mode, 3);
        const int cars = mode == 0 ? kReplayTracks : 1;
        for (int t = 0; t < cars; ++t) bank->SetTrackInfo(t, t % kReplayMachines, 1, "SEED");
        CReplayFrame frame{{1, 0, 0, 0}, 0.1f, 1.0f, 0.0f, 10.0f, 0.0f, 20.0f, 0.5f};
        for (int f = 0; f < 3; ++f)
            for (int t = 0; t < cars; ++t) bank->RecordFrame(f, t, frame);
        bank->SetLapTime(0, 3000, 1);
        bank->MarkRecordingComplete();
        // Only Failed stops the run; any other result goes on to read the file back.
        if (bank->SaveReplay(0) == platform::SaveResult::Failed) std::abort();
        // The saved file lands in the temporary working directory and is removed once read.
        const Bytes file = ReadFile("replay00.dat");
        fs::remove("replay00.dat");

        // The target's layout: shape, cut, header, then each track's head and the frames a
        // playback reads (0 to the last frame).
        Bytes seed = {uint8_t(mode == 0 ? 1 : 0), 0, 0, 0, 0};
        seed.insert(seed.end(), file.begin(), file.begin() + kReplayHeaderSize);
        // Bytes per track that a playback reads: the head plus lastFrame + 1 frames. Three
        // recorded frames give head + 3 frames. This matches the replay target's per-track share.
        const size_t used = kReplayTrackHeadSize + size_t(bank->Recording().header.lastFrame + 1) * kReplayFrameSize;
        for (int t = 0; t < cars; ++t) {
            // Each track starts at its fixed place in the full file, after the header.
            const size_t at = kReplayHeaderSize + size_t(t) * kReplayTrackSize;
            seed.insert(seed.end(), file.begin() + at, file.begin() + at + used);
        }
        for (int load : {0, 1, 2}) {
            Bytes s = seed;
            // Bits 2-3 of the shape byte choose whole load (0), demo scan (1) or slot list (2).
            // The copies differ only there.
            s[0] = uint8_t(s[0] | load << 2);
            Put("replay_file_fuzz", (mode == 0 ? "eight_cars_" : "one_car_") + std::to_string(load), s);
        }
    }
}

void TextSeeds() {
    CEffectOptionEx options;
    options.SetDefaults();
    options.Save();
    // Save writes effectOptionEx.ini into the working directory, which is read back as the seed.
    Put("effect_options_fuzz", "defaults", ReadFile("effectOptionEx.ini"));
    options.value[CEffectOptionEx::Enable] = 1;
    options.Save();
    Put("effect_options_fuzz", "enabled", ReadFile("effectOptionEx.ini"));

    Put("network_config_fuzz", "keys", "LobbyHost=lobby.example.org\nLobbyPort=28164\nRacePort=28165\n");
    // Spaces, a CR, a tab, a comment line and an out-of-range port, for the config reader's edge
    // cases.
    Put("network_config_fuzz", "blanks", "  LobbyHost  192.168.0.2 \r\n\tLobbyPort 30000\nRacePort=70000\n# note\n");

    GameOptions().SetPlayerName("SEED");
    ResetAllRecordTables();
    if (WriteRecordFile() == platform::SaveResult::Failed) std::abort();
    const Bytes record = ReadFile("record.txt");
    Put("scorepost_record_fuzz", "record", record);
    Bytes lines;
    // Inserts CR LF after every 80th byte (after bytes 79, 159, ...), so the record arrives spread
    // over lines.
    for (size_t i = 0; i < record.size(); ++i) {
        lines.push_back(record[i]);
        if (i % 80 == 79) lines.insert(lines.end(), {'\r', '\n'});
    }
    Put("scorepost_record_fuzz", "record_lines", lines);

    // Fixed input bytes make the GUID the same on every run.
    const std::string guid = FormatRandomGuid({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    Put("scorepost_rid_fuzz", "guid", guid);
    // A second line after the GUID; the rid target takes the GUID from the first line.
    Put("scorepost_rid_fuzz", "guid_line", guid + "\r\nmore\n");

    Put("scorepost_conf_fuzz", "all", "URL: https://ranking.example:8443/record/regist.cgi?x=1\nNAME: user\nPASSWD: secret\n");
    Put("scorepost_conf_fuzz", "ipv6", "URL: http://[::1]:8080/\r\n");

    // The first two bytes are the status, low byte first: 0xC8 | 0x00 << 8 = 200.
    Put("scorepost_reply_fuzz", "succeeded",
        std::string("\xC8\x00", 2) + "<html>\n<!-- result:succeeded -->\n<!-- msg begin -->\x93\x6F\x98\x5E<!-- msg end -->\n");
    // The space after "result:" and the CR LF line end vary the marker forms.
    Put("scorepost_reply_fuzz", "failed", std::string("\xC8\x00", 2) + "<!-- result: failed -->\r\n<!-- msg begin -->no<!-- msg end -->");

    // Builds the settings file from empty text, one key at a time.
    std::string ini = platform::KeyFileWithString("", "KTRM", "user_name", "SEED");
    ini = platform::KeyFileWithString(ini, "KTRM", "user_comment", "こんにちは");
    Put("scorepost_settings_fuzz", "profile", ini);
}

void DataSeeds(const fs::path& dataDir) {
    const std::vector<FuzzDataRow> rows = FuzzDataRows();
    if (rows.size() > 256) std::abort();  // the target's first byte picks the row
    // The smallest few of each kind keep the corpus small.
    std::vector<std::pair<size_t, size_t>> bySize;  // file size, row index
    // Pairs of file size and row index; sorting them puts the smallest files first.
    for (size_t i = 0; i < rows.size(); ++i) bySize.push_back({fs::file_size(dataDir / fs::path(rows[i].Path()).filename()), i});
    std::sort(bySize.begin(), bySize.end());
    int models = 0, archives = 0;
    for (const auto& [fileSize, i] : bySize) {
        // Models and archives are counted apart, so at most three of each are used.
        int& count = rows[i].model ? models : archives;
        if (count >= 3) continue;
        ++count;
        // The leading byte is the row index, which is why more than 256 rows would abort.
        Bytes seed = {uint8_t(i)};
        const Bytes file = ReadFile(dataDir / fs::path(rows[i].Path()).filename());
        seed.insert(seed.end(), file.begin(), file.end());
        Put("data_file_fuzz", fs::path(rows[i].Path()).stem().string(), seed);

        // Images and meshes of the same rows for the decoders.
        auto image = ReadDataFile((dataDir / fs::path(rows[i].Path()).filename()).c_str(), rows[i].Key());
        if (!image) std::abort();
        for (const AssetFileEntry& entry : rows[i].Entries()) {
            const auto bytes = EntryBytes(*image, entry);
            if (!bytes) std::abort();
            Put(rows[i].model ? "x_file_fuzz" : "image_decode_fuzz", entry.name, Bytes(bytes->begin(), bytes->end()));
        }
    }
}

void SoundSeeds() {
    // Shape bit 0 picks the bank: 0 for the effects, 1 for the looped clips.
    Put("sound_bank_fuzz", "effects", Bytes{0});
    Put("sound_bank_fuzz", "looped", Bytes{1});
    // The looped bank cut short, and a patch over the first clip's "fmt " chunk.
    Bytes cut = {3};
    Le32(cut, uint32_t(LoopedSoundRows()[1].offset + 44));
    Put("sound_bank_fuzz", "looped_cut", cut);
    // Shape 0 with an unused cut word, then patch bytes in the form fuzz_patches.h reads.
    Bytes patched = {0, 0, 0, 0, 0};
    Le32(patched, EffectArchiveRows()[0].offset + 20);
    patched.push_back(4);
    Le16(patched, 1);
    Le16(patched, 2);
    Put("sound_bank_fuzz", "effects_patched", patched);

    const auto rows = MusicFileRows();
    // Each WAVE is scrambled with track 0's key from offset 0. The header bytes 0, 0, 2 pick track
    // 0 and a split of 0 | 2 << 8 = 512.
    for (auto [name, wave] : {std::pair{"stereo16", Wave(1, 2, 16, 22050, 64)}, std::pair{"mono8", Wave(1, 1, 8, 11025, 64)}}) {
        XorMusicBytes(wave, rows[0].key, 0);
        Bytes seed = {0, 0, 2};
        seed.insert(seed.end(), wave.begin(), wave.end());
        Put("music_track_fuzz", name, seed);
    }

    // The user music and wave reader targets take plain, unscrambled files.
    Put("user_music_fuzz", "pcm16_stereo.wav", Wave(1, 2, 16, 44100, 256));
    Put("user_music_fuzz", "pcm8_mono.wav", Wave(1, 1, 8, 8000, 256));
    Put("user_music_fuzz", "float_stereo.wav", Wave(3, 2, 32, 48000, 128));
    Put("wave_reader_fuzz", "pcm16_stereo.wav", Wave(1, 2, 16, 22050, 32));
    Put("wave_reader_fuzz", "pcm8_mono.wav", Wave(1, 1, 8, 11025, 32));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    // Made absolute before the working directory changes, so later Puts still reach the corpus.
    g_out = fs::absolute(argv[1]);
    const fs::path work = fs::temp_directory_path() / "zbvn-fuzz-seeds";
    // Clears anything left by an earlier run, so no stale file is read back.
    fs::remove_all(work);
    fs::create_directories(work);
    // The game's writers write to the working directory, so their files land here.
    fs::current_path(work);
    SaveSeeds();
    ReplaySeeds();
    TextSeeds();
    DataSeeds(ZBVN_FUZZ_DATA_DIR);
    SoundSeeds();
    // Leaves the temporary directory before deleting it.
    fs::current_path(g_out);
    fs::remove_all(work);
    return 0;
}
