// The real game binary, headless, where no file can grow past 8,000 bytes (a file size limit stands
// in for a full disk: every longer write fails, as it does on a file system without room). A race
// the computer drives reaches its goal ("record.txt" is rewritten), its replay is chosen in the
// save menu, an option is changed (F2, the frame-rate limit), the race is left ("save.dat") and
// the program quits ("save.dat" again). Every one of those saves fails and says so on standard
// error, the save menu stays up after its failure so that "NO SAVE" can be chosen, the program
// still ends normally, and every file on disk is the old one, whole, with no temporary file left.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/effect_options.h"
#include "core/game_options.h"
#include "core/refused_file.h"
#include "frame/save_file.h"
#include "platform/durable_file.h"
#include "race/ranking_record.h"
#include "race/replay_bank.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scripted_run.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStepsPerFrame = 16;
constexpr rlim_t kRoomPerFile = 8'000;          // below "record.txt" (8,596), "save.dat" and a replay
constexpr const char* kSingleRace = "4,2,0,1";  // course 4, machine 2, eight cars, one lap

int CountLines(const std::string& text, const std::string& line) {
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

TEST(SaveFailureE2E, NoRoomFailsEverySaveVisiblyAndKeepsEveryOldFileWhole) {
    ScopedTempDir dir;
    // The old files: a save the game accepts, a record, the effect options and a replay in slot 00.
    WriteSave([](CGameOptions& options) { options.SetPlayerName("OLD"); });
    ASSERT_EQ(WriteRecordFile(), platform::SaveResult::Saved);
    CEffectOptionEx effects;
    effects.SetDefaults();
    ASSERT_EQ(effects.Save(), platform::SaveResult::Saved);
    {
        auto bank = std::make_unique<CReplayBank>();
        bank->BeginRecording(4, 1, 1);
        bank->SetTrackInfo(0, 3, 1, "OLD");
        for (int f = 0; f < 60; ++f) bank->RecordFrame(f, 0, CReplayFrame{{0, 0, 0, 0}, 0, 1, 0, float(f), 0, 0, 0});
        bank->SetHeaderPair(3'000, 0);
        bank->MarkRecordingComplete();
        ASSERT_EQ(bank->SaveReplay(0), platform::SaveResult::Saved);
    }
    const std::vector<std::string> files = {kSaveFileName, kRecordFileName, CEffectOptionEx::kFileName,
                                            FormatReplayFileName(0)};
    std::vector<std::vector<uint8_t>> before;
    for (const std::string& file : files) before.push_back(ReadFileBytes(file));

    // F2 early in the race; then, every 240 steps, Down, Space, Up, Space: a Space skips the
    // result banner and the results; in the save menu Down and Space choose DATA00 (or Up and
    // Space DATA09), that save fails and the menu stays, and the other pair comes back to
    // "NO SAVE" and chooses it, which ends the single race.
    InputScriptBuilder script(kStepsPerFrame);
    script.At(400).Press("F2");
    for (int i = 0; i < 60; ++i)
        script.Press("DOWN", 1, 8).Press("SPACE", 1, 120).Press("UP", 1, 8).Press("SPACE", 1, 120);
    GameRun run;
    {
        ScopedFileSizeLimit noRoom(kRoomPerFile);
        run = RunScripted(dir.path(), script, {}, {{"ZBVN_RACE", kSingleRace}, {"ZBVN_AUTOPILOT", "1"}});
    }
    ASSERT_TRUE(run.finished) << run.errors;
    EXPECT_EQ(run.exitCode, 0) << run.errors;

    EXPECT_EQ(CountLines(run.errors, "save failed: \"record.txt\""), 1) << run.errors;
    EXPECT_EQ(CountLines(run.errors, "save failed: \"replay00.dat\"") + CountLines(run.errors, "save failed: \"replay09.dat\""),
              1)
        << "one slot chosen, not saved, then NO SAVE\n" << run.errors;
    EXPECT_EQ(CountLines(run.errors, "save failed: \"save.dat\""), 2) << "leaving the race and quitting\n" << run.errors;

    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(ReadFileBytes(files[i]), before[i]) << files[i] << " changed";
    EXPECT_FALSE(fs::exists(FormatReplayFileName(9)));
    EXPECT_FALSE(fs::exists(RefusedCopyName(kSaveFileName, 1))) << "the old save was accepted, not set aside";
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
        for (const std::string& file : files)
            EXPECT_FALSE(platform::IsDurableTempName(file, entry.path().filename().string())) << entry.path();
}

// The same race where every directory sync fails (a library preloaded into the game makes fsync of
// a directory fail with EIO) while the files themselves are written and renamed into place: each
// save is told as written but not synced, never as not saved; the save menu takes the first slot
// chosen and the race goes on; every file holds its new content and no temporary file is left.
TEST(SaveFailureE2E, SavesWhoseDirectoryCannotBeSyncedAreToldAsWrittenNotAsFailed) {
    ScopedTempDir dir;
    WriteSave([](CGameOptions& options) { options.SetPlayerName("OLD"); });
    const std::vector<uint8_t> oldSave = ReadFileBytes(kSaveFileName);
    const int oldFpsLimit = ReadSave().options.GetFpsLimit();
    fs::remove(CEffectOptionEx::kFileName);  // the game writes it at start

    // F2 changes an option; then, as above, a slot is chosen in the save menu and NO SAVE after it.
    InputScriptBuilder script(kStepsPerFrame);
    script.At(400).Press("F2");
    for (int i = 0; i < 60; ++i)
        script.Press("DOWN", 1, 8).Press("SPACE", 1, 120).Press("UP", 1, 8).Press("SPACE", 1, 120);
    // A sanitized game would refuse to start behind a library loaded before its runtime.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string previousAsan = asan ? asan : "";
    setenv("ASAN_OPTIONS", (previousAsan + (asan ? ":" : "") + "verify_asan_link_order=0").c_str(), 1);
    const GameRun run = RunScripted(dir.path(), script, {},
                                    {{"ZBVN_RACE", kSingleRace},
                                     {"ZBVN_AUTOPILOT", "1"},
                                     {"LD_PRELOAD", ZBVN_FAIL_DIRECTORY_SYNC_LIBRARY}});
    if (asan)
        setenv("ASAN_OPTIONS", previousAsan.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    ASSERT_TRUE(run.finished) << run.errors;
    EXPECT_EQ(run.exitCode, 0) << run.errors;

    EXPECT_EQ(CountLines(run.errors, "save failed"), 0) << run.errors;
    const std::string unsynced = "saved, not synced: ";
    EXPECT_EQ(CountLines(run.errors, unsynced + "\"effectOptionEx.ini\""), 1) << "created at start\n" << run.errors;
    EXPECT_EQ(CountLines(run.errors, unsynced + "\"record.txt\""), 1) << run.errors;
    const bool slot0 = fs::exists(FormatReplayFileName(0)), slot9 = fs::exists(FormatReplayFileName(9));
    EXPECT_TRUE(slot0 != slot9) << "the first slot chosen is saved and the menu goes on";
    EXPECT_EQ(CountLines(run.errors, unsynced + "\"" + FormatReplayFileName(slot0 ? 0 : 9) + "\""), 1) << run.errors;
    EXPECT_EQ(CountLines(run.errors, unsynced + "\"save.dat\""), 2) << "leaving the race and quitting\n" << run.errors;
    EXPECT_NE(run.errors.find("it may not survive a power cut"), std::string::npos) << run.errors;

    EXPECT_EQ(fs::file_size(kRecordFileName), 8'596u);
    EXPECT_NE(ReadFileBytes(kSaveFileName), oldSave);
    EXPECT_NE(ReadSave().options.GetFpsLimit(), oldFpsLimit) << "the new save is the one in place";
    EXPECT_TRUE(fs::exists(CEffectOptionEx::kFileName));
    const std::vector<std::string> files = {kSaveFileName, kRecordFileName, CEffectOptionEx::kFileName,
                                            FormatReplayFileName(0), FormatReplayFileName(9)};
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
        for (const std::string& file : files)
            EXPECT_FALSE(platform::IsDurableTempName(file, entry.path().filename().string())) << entry.path();
}

}  // namespace
