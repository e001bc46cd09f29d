// Saves cut short: a child process runs the game's real writers in a loop, alternating between two
// contents, and is killed at random moments. Every file must then hold one content or the other,
// whole, and the start-up clean-up must clear the temporary file the kill left.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/effect_options.h"
#include "core/game_options.h"
#include "core/input.h"
#include "frame/save_file.h"
#include "race/best_time_table.h"
#include "race/ranking_record.h"
#include "race/replay_bank.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKillsPerFile = 25;

// One of the game's files and how to write it with content 0 or 1.
struct Writer {
    std::string file;
    std::function<bool(int content)> write;
};

// Two finished one-car recordings (a header and one track: the file is written in two pieces)
// that differ in every frame. One car keeps a save quick in the sanitizer builds.
struct TwoReplays {
    std::unique_ptr<CReplayBank> bank[2] = {std::make_unique<CReplayBank>(), std::make_unique<CReplayBank>()};
    TwoReplays() {
        for (int b = 0; b < 2; ++b) {
            bank[b]->BeginRecording(2, 1, 3);
            bank[b]->SetTrackInfo(0, 4, 1, "RACER");
            for (int f = 0; f < 600 + 900 * b; ++f) {
                CReplayFrame frame{};
                frame.x = float(f + b);
                bank[b]->RecordFrame(f, 0, frame);
            }
            bank[b]->MarkRecordingComplete();
        }
    }
};

void SetLiveData(int content) {
    GameOptions().SetDefaults();
    SetDefaultButtonMap();
    ResetAllRecordTables();
    if (content == 1) {
        GameOptions().SetPlayerName("SECOND");
        AllTimeTable()[2][CBestTimeTable::kRaceFrames] = 4'321;
        ThisWeekTable()[5][CBestTimeTable::kLapFrames] = 1'234;
    }
}

// Runs write(0), write(1), write(0)... until killed; never returns.
[[noreturn]] void WriteForever(const Writer& writer) {
    for (int i = 0;; ++i)
        if (!writer.write(i & 1)) _exit(1);
}

TEST(DurableSave, KilledSavesLeaveTheOldOrTheNewFileWhole) {
    ScopedTempDir dir;
    DisarmSaveOnExit();
    TwoReplays replays;
    const std::vector<Writer> writers = {
        {kSaveFileName, [](int c) { SetLiveData(c); return SaveGameData(); }},
        {kRecordFileName, [](int c) { SetLiveData(c); return WriteRecordFile(); }},
        {CEffectOptionEx::kFileName,
         [](int c) {
             CEffectOptionEx options;
             options.SetDefaults();
             if (c == 1) options.value[CEffectOptionEx::Glare] = 123'456;
             options.Save();
             return true;
         }},
        {FormatReplayFileName(7), [&replays](int c) { return replays.bank[c]->SaveReplay(7); }},
    };

    std::mt19937 random(2024);
    for (const Writer& writer : writers) {
        // Both contents, and how long one save takes, so that the kills spread over whole saves.
        const Clock::time_point start = Clock::now();
        ASSERT_TRUE(writer.write(1)) << writer.file;
        const std::vector<uint8_t> second = ReadFileBytes(writer.file);
        ASSERT_TRUE(writer.write(0)) << writer.file;
        const std::vector<uint8_t> first = ReadFileBytes(writer.file);
        ASSERT_NE(first, second) << writer.file;
        const auto oneSave = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start) / 2;
        std::uniform_int_distribution<long> delay(0, std::max<long>(oneSave.count(), 500));

        int tornWrites = 0;  // kills that came while a temporary file was being written
        for (int kill = 0; kill < kKillsPerFile; ++kill) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) WriteForever(writer);
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            ::kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status)) << writer.file << ": the writer stopped by itself";

            const std::vector<uint8_t> now = ReadFileBytes(writer.file);
            ASSERT_TRUE(now == first || now == second)
                << writer.file << " after kill " << kill << ": " << now.size() << " bytes, neither content";
            if (fs::exists(writer.file + ".tmp")) ++tornWrites;
        }
        RecordProperty(writer.file + " kills mid-write", tornWrites);
        EXPECT_GT(tornWrites, 0) << writer.file << ": no kill came during a write";

        // The next start removes the temporary file and leaves the file itself alone.
        const std::vector<uint8_t> kept = ReadFileBytes(writer.file);
        WriteFileBytes(writer.file + ".tmp", {1, 2, 3});
        RemoveSaveLeftovers();
        EXPECT_FALSE(fs::exists(writer.file + ".tmp")) << writer.file;
        EXPECT_EQ(ReadFileBytes(writer.file), kept) << writer.file;
    }
    SetLiveData(0);
}

}  // namespace
