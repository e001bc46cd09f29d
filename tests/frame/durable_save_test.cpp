// Saves cut short and saves side by side: a child process runs the game's real writers in a loop,
// alternating between two contents, and is killed at random moments; two children (two copies of
// the game in one directory) save at the same time. Every file must always hold one content or the
// other, whole, and the start-up clean-up must clear the temporary files that no writer holds.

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
#include "platform/durable_file.h"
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
    std::function<platform::SaveResult(int content)> write;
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

// The game's files, each with its two contents.
std::vector<Writer> GameWriters(TwoReplays& replays) {
    return {
        {kSaveFileName, [](int c) { SetLiveData(c); return SaveGameData(); }},
        {kRecordFileName, [](int c) { SetLiveData(c); return WriteRecordFile(); }},
        {CEffectOptionEx::kFileName,
         [](int c) {
             CEffectOptionEx options;
             options.SetDefaults();
             if (c == 1) options.value[CEffectOptionEx::Glare] = 123'456;
             return options.Save();
         }},
        {FormatReplayFileName(7), [&replays](int c) { return replays.bank[c]->SaveReplay(7); }},
    };
}

// The temporary files of file in the working directory.
int TempFilesOf(const std::string& file) {
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
        if (platform::IsDurableTempName(file, entry.path().filename().string())) ++count;
    return count;
}

// Runs write(0), write(1), write(0)... until killed; never returns.
[[noreturn]] void WriteForever(const Writer& writer) {
    for (int i = 0;; ++i)
        if (writer.write(i & 1) != platform::SaveResult::Saved) _exit(1);
}

TEST(DurableSave, KilledSavesLeaveTheOldOrTheNewFileWhole) {
    ScopedTempDir dir;
    DisarmSaveOnExit();
    TwoReplays replays;
    const std::vector<Writer> writers = GameWriters(replays);

    std::mt19937 random(2024);
    for (const Writer& writer : writers) {
        // Both contents, and how long one save takes, so that the kills spread over whole saves.
        const Clock::time_point start = Clock::now();
        ASSERT_EQ(writer.write(1), platform::SaveResult::Saved) << writer.file;
        const std::vector<uint8_t> second = ReadFileBytes(writer.file);
        ASSERT_EQ(writer.write(0), platform::SaveResult::Saved) << writer.file;
        const std::vector<uint8_t> first = ReadFileBytes(writer.file);
        ASSERT_NE(first, second) << writer.file;
        const auto oneSave = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start) / 2;
        std::uniform_int_distribution<long> delay(0, std::max<long>(oneSave.count(), 500));

        int tornWrites = 0;  // kills that came while a temporary file was being written
        // On a busy machine a child may be killed before it starts writing: kill on (up to ten
        // times as often) until at least one kill came mid-write.
        for (int kill = 0; kill < kKillsPerFile || (tornWrites == 0 && kill < 10 * kKillsPerFile); ++kill) {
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
            if (TempFilesOf(writer.file) > 0) ++tornWrites;
        }
        RecordProperty(writer.file + " kills mid-write", tornWrites);
        EXPECT_GT(tornWrites, 0) << writer.file << ": no kill came during a write";

        // The next start removes the temporary files (the kills' and an older run's shared name)
        // and leaves the file itself alone.
        const std::vector<uint8_t> kept = ReadFileBytes(writer.file);
        WriteFileBytes(writer.file + ".tmp", {1, 2, 3});
        RemoveSaveLeftovers();
        EXPECT_EQ(TempFilesOf(writer.file), 0) << writer.file;
        EXPECT_EQ(ReadFileBytes(writer.file), kept) << writer.file;
    }
    SetLiveData(0);
}

// Two copies of the game in one directory save every file over and over, each its own content,
// while a third one starts up now and then (clearing leftovers): whenever a file is read it is one
// copy's whole file, neither save fails, and no temporary file is left once both have ended.
TEST(DurableSave, TwoGamesSavingInOneDirectoryNeverMixTheirFiles) {
    ScopedTempDir dir;
    DisarmSaveOnExit();
    TwoReplays replays;
    const std::vector<Writer> writers = GameWriters(replays);
    std::vector<std::vector<uint8_t>> contents[2];
    for (int c = 0; c < 2; ++c) {
        for (const Writer& writer : writers) {
            ASSERT_EQ(writer.write(c), platform::SaveResult::Saved) << writer.file;
            contents[c].push_back(ReadFileBytes(writer.file));
        }
    }

    const auto end = Clock::now() + std::chrono::milliseconds(1500);
    pid_t games[2] = {-1, -1};
    for (int c = 0; c < 2; ++c) {
        games[c] = fork();
        ASSERT_GE(games[c], 0);
        if (games[c] == 0) {
            while (Clock::now() < end)
                for (const Writer& writer : writers)
                    if (writer.write(c) != platform::SaveResult::Saved) _exit(1);
            _exit(0);
        }
    }
    int reads = 0, mixed = 0;
    while (Clock::now() < end) {
        for (size_t w = 0; w < writers.size(); ++w) {
            const std::vector<uint8_t> now = ReadFileBytes(writers[w].file);
            ++reads;
            if (now != contents[0][w] && now != contents[1][w]) {
                ADD_FAILURE() << writers[w].file << ": " << now.size() << " bytes, neither copy's file";
                ++mixed;
            }
        }
        if (reads % 20 == 0) RemoveSaveLeftovers();
    }
    for (pid_t game : games) {
        int status = 0;
        ASSERT_EQ(waitpid(game, &status, 0), game);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed while the other copy saved";
    }
    RecordProperty("reads", reads);
    EXPECT_EQ(mixed, 0);
    for (const Writer& writer : writers) EXPECT_EQ(TempFilesOf(writer.file), 0) << writer.file;
    SetLiveData(0);
}

}  // namespace
