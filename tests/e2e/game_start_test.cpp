// The real game binary, headless: start, run frames, quit on Escape, and what lands on disk.

#include <gtest/gtest.h>

#include "tests/support/run_game.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr size_t kSaveFileSize = 21'896;
// Escape is pressed on the 300th keyboard read: the game has run 300 frames by then.
constexpr const char* kQuitAfter300Frames = "299 down ESCAPE\n";

TEST(GameStart, RunsThreeHundredFramesQuitsOnEscapeAndWritesItsFiles) {
    ScopedTempDir dir;
    const GameRun run = RunGame(dir.path(), kQuitAfter300Frames);
    ASSERT_TRUE(run.finished) << run.errors;
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "") << "a normal start shows no message";
    EXPECT_EQ(std::filesystem::file_size("save.dat"), kSaveFileSize);
    const auto log = ReadFileBytes("render_err.txt");
    EXPECT_NE(std::string(log.begin(), log.end()).find("<Display Mode Selecter List>"), std::string::npos)
        << "the renderer logs the display modes it found";
    EXPECT_TRUE(std::filesystem::exists("effectOptionEx.ini"));
    EXPECT_FALSE(std::filesystem::exists("save.dat.bak")) << "a first start has nothing to back up";

    // The second start loads that save: nothing is backed up, and it is written again whole.
    const auto first = ReadFileBytes("save.dat");
    const GameRun again = RunGame(dir.path(), kQuitAfter300Frames);
    ASSERT_TRUE(again.finished) << again.errors;
    EXPECT_EQ(again.exitCode, 0) << again.errors;
    EXPECT_FALSE(std::filesystem::exists("save.dat.bak"));
    EXPECT_EQ(ReadFileBytes("save.dat"), first);
}

TEST(GameStart, ClearsTheTemporaryFilesOfASaveThatWasKilled) {
    ScopedTempDir dir;
    const char* const kLeftovers[] = {"save.dat.tmp", "record.txt.tmp", "effectOptionEx.ini.tmp", "replay07.dat.tmp"};
    for (const char* name : kLeftovers) WriteFileBytes(name, std::vector<uint8_t>(100, 0xA5));
    const GameRun run = RunGame(dir.path(), kQuitAfter300Frames);
    ASSERT_TRUE(run.finished) << run.errors;
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    for (const char* name : kLeftovers) EXPECT_FALSE(std::filesystem::exists(name)) << name;
    EXPECT_EQ(std::filesystem::file_size("save.dat"), kSaveFileSize);
}

// The player's good save already kept as "save.dat.bak" and a damaged "save.dat" (cut short, or
// one byte changed): the start uses the defaults, keeps the damaged file under the next free name
// without touching the good copy, and says so on standard error.
TEST(GameStart, DamagedSaveIsKeptBesideTheEarlierCopyAndSaid) {
    struct Case { const char* what; size_t keep; bool flipByte; const char* why; };
    constexpr Case kCases[] = {
        {"truncated", 21'895, false, "cut short (21895 of 21896 bytes)"},
        {"bad check word", kSaveFileSize, true, "damaged (its check word does not match)"},
    };
    for (const Case& c : kCases) {
        ScopedTempDir dir;
        ASSERT_TRUE(RunGame(dir.path(), kQuitAfter300Frames).finished);
        const auto good = ReadFileBytes("save.dat");
        WriteFileBytes("save.dat.bak", good);
        auto bytes = good;
        bytes.resize(c.keep);
        if (c.flipByte) bytes[1000] ^= 0x5A;
        WriteFileBytes("save.dat", bytes);

        const GameRun run = RunGame(dir.path(), kQuitAfter300Frames);
        ASSERT_TRUE(run.finished) << c.what;
        EXPECT_EQ(run.exitCode, 0) << c.what;
        EXPECT_EQ(ReadFileBytes("save.dat.bak"), good) << c.what << ": the earlier copy is untouched";
        EXPECT_EQ(ReadFileBytes("save.dat.bak2"), bytes) << c.what << ": the refused file is kept";
        EXPECT_EQ(std::filesystem::file_size("save.dat"), kSaveFileSize) << c.what;
        EXPECT_EQ(run.errors, std::string("load refused: \"save.dat\": ") + c.why +
                                  "; kept as \"save.dat.bak2\"; the defaults are used\n")
            << c.what;
    }
}

// One bad value in the player's tuned effect options: the file is rewritten with the defaults,
// the player's file kept beside it, and that is said.
TEST(GameStart, BrokenEffectOptionsFileIsKeptThenRewritten) {
    ScopedTempDir dir;
    ASSERT_TRUE(RunGame(dir.path(), kQuitAfter300Frames).finished);
    const auto good = ReadFileBytes("effectOptionEx.ini");
    const std::string tuned = "[SECTION]\nENABLE=1\nBOOSTTAIL=2\nGLARE=abc\nBLUR=1\nSPARK=2\nSMOKE=1\n"
                              "MODIFICATION=1\nFOG=1\n[/SECTION]\n";
    std::ofstream("effectOptionEx.ini") << tuned;
    const GameRun run = RunGame(dir.path(), kQuitAfter300Frames);
    ASSERT_TRUE(run.finished) << run.errors;
    EXPECT_EQ(ReadFileBytes("effectOptionEx.ini"), good);
    EXPECT_EQ(ReadFileBytes("effectOptionEx.ini.bak"), std::vector<uint8_t>(tuned.begin(), tuned.end()));
    EXPECT_EQ(run.errors,
              "load refused: \"effectOptionEx.ini\": no valid \"GLARE=\" value; kept as \"effectOptionEx.ini.bak\"; "
              "rewritten with the defaults\n");
}

}  // namespace
