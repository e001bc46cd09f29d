// The real game with a damaged copy of its data: a model or sprite archive file that is missing,
// truncated or scrambled with another key ends the start with its message naming the file and a
// clean shutdown, whether the start loads the file or only a race would; a file whose damage
// leaves its size whole is found when a race loads it, and the race never starts.

#include <gtest/gtest.h>

#include <filesystem>

#include "render/model_library.h"
#include "render/texture_archive.h"
#include "screens/race/course_scenery.h"
#include "tests/support/game_data.h"
#include "tests/support/run_game.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kQuitAfter60Frames = "59 down ESCAPE\n";

// The road of course 0: the course's visual model.
int CourseRoadModel() { return CourseModels(0)[0]; }

TEST(GameData, DamagedDataFileEndsTheStartWithItsMessage) {
    struct Damage {
        const char* what;
        void (*apply)(const fs::path& file);
    };
    const Damage kDamages[] = {
        {"missing", [](const fs::path& f) { fs::remove(f); }},
        {"truncated", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
        {"wrong key", [](const fs::path& f) {
             auto bytes = ReadFileBytes(f);
             for (size_t i = 0; i + 4 <= bytes.size(); i += 4) bytes[i + 1] ^= 0x01;  // key XOR 0x100
             WriteFileBytes(f, bytes);
         }},
    };
    struct Target {
        const char* path;
        const char* message;
        bool loadedAtStart;  // false: only a race loads it, so damage inside it is not seen at start
    };
    const Target kTargets[] = {
        {FindModelEntry(48)->path, "モデルのロードに失敗しました。", true},    // the first start-up model
        {FindModelEntry(118)->path, "モデルのロードに失敗しました。", true},   // in the asset groups
        {FindArchiveRow(0)->path, "スプライト(A)のロードに失敗しました。", true},
        {FindArchiveRow(112)->path, "スプライト(B)のロードに失敗しました。", true},
        {FindModelEntry(CourseRoadModel())->path, "モデルのロードに失敗しました。", false},
    };
    for (const Target& target : kTargets) {
        for (const Damage& damage : kDamages) {
            if (!target.loadedAtStart && std::string(damage.what) == "wrong key") continue;  // the next test's
            ScopedTempDir dir;
            fs::copy(GameDataDir(), "data", fs::copy_options::recursive);
            damage.apply(target.path);
            const GameRun run = RunGame(dir.path(), kQuitAfter60Frames);
            const std::string said = "[ZBVN] " + std::string(target.message) + "\n" + target.path + "\n";
            ASSERT_TRUE(run.finished) << target.path << " " << damage.what;
            EXPECT_EQ(run.exitCode, 0) << target.path << " " << damage.what << ": " << run.errors;
            EXPECT_NE(run.errors.find(said), std::string::npos)
                << target.path << " " << damage.what << ": expected \"" << said << "\", got: " << run.errors;
            EXPECT_TRUE(fs::exists("save.dat")) << "the shutdown ran";
        }
    }
}

// Course 0's road, scrambled with another key, keeps its size: the start finds nothing, and the
// race on course 0 is refused with the message naming the file before its countdown; the game
// then ends through the common shutdown.
TEST(GameData, ARaceOnADamagedCourseNeverStarts) {
    ScopedTempDir dir;
    fs::copy(GameDataDir(), "data", fs::copy_options::recursive);
    const fs::path road = FindModelEntry(CourseRoadModel())->path;
    auto bytes = ReadFileBytes(road);
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) bytes[i + 1] ^= 0x01;
    WriteFileBytes(road, bytes);
    const GameRun run = RunGame(dir.path(), "", std::chrono::seconds(180),
                                {{"ZBVN_RACE", "0,2,0,1"}, {"ZBVN_AUTOPILOT", "1"}, {"ZBVN_UNTHROTTLED", "300"},
                                 {"ZBVN_TRACE", "trace.txt"}});
    ASSERT_TRUE(run.finished) << run.errors;
    EXPECT_EQ(run.exitCode, 0);
    const std::string said = "[ZBVN] モデルのロードに失敗しました。\n" + road.string() + "\n";
    EXPECT_NE(run.errors.find(said), std::string::npos) << run.errors;
    const auto trace = ReadFileBytes("trace.txt");
    EXPECT_EQ(std::string(trace.begin(), trace.end()), "scene 18\n") << "no race phase: not even the countdown";
    EXPECT_TRUE(fs::exists("save.dat")) << "the shutdown ran";
}

}  // namespace
