// The real game binary, headless, films a saved replay with the director: a one-lap race recorded
// by the race screen in this process is saved as "replay00.dat"; the game is led from the title
// through the main menu and the replay menu to the replay demo (scene 24, the director's demo
// view). Its pictures change from shot to shot, and none is filled by one colour, as it would be
// from a camera inside the land or a roadside object. With ZBVN_PICTURES_DIR set the pictures are
// kept there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "tests/screens/race_fixture.h"
#include "tests/support/run_game.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kWidth = Screenshot::kWidth, kHeight = Screenshot::kHeight;

// Keyboard reads (one a frame) of the way to the replay demo: past the splash and the press-start
// screen, four items down the main menu to the replays, one down the replay menu to the demo;
// after `watch` frames out through the pause menu's second row, and Escape from the menus.
std::string WayToTheReplayDemo(int watch) {
    std::string script;
    const auto tap = [&](int frame, const char* key) {
        script += std::to_string(frame) + " down " + key + "\n" + std::to_string(frame + 2) + " up " + key + "\n";
    };
    tap(20, "RETURN");
    tap(120, "RETURN");
    for (int frame = 180; frame < 240; frame += 15) tap(frame, "DOWN");
    tap(250, "RETURN");
    tap(300, "DOWN");
    tap(320, "RETURN");
    tap(watch, "RETURN");
    tap(watch + 20, "DOWN");
    tap(watch + 40, "RETURN");
    for (int frame = watch + 80; frame < watch + 400; frame += 20) tap(frame, "ESCAPE");
    return script;
}

// The share of the picture's most common colour (4 bits a channel, every fourth pixel).
double DominantShare(const Screenshot& picture) {
    std::map<int, int> counts;
    int total = 0, most = 0;
    for (int y = 0; y < kHeight; y += 4)
        for (int x = 0; x < kWidth; x += 4) {
            const Rgb c = picture.At(x, y);
            most = std::max(most, ++counts[(c.r >> 4) << 8 | (c.g >> 4) << 4 | c.b >> 4]);
            ++total;
        }
    return double(most) / total;
}

class DirectorEndToEnd : public race_test::RaceScreenTest {};

TEST_F(DirectorEndToEnd, TheReplayDemoIsFilmedShotAfterShot) {
    ScopedTempDir dir;
    const char* chosen = std::getenv("ZBVN_DIRECTOR_COURSE");
    const int course = chosen ? std::atoi(chosen) % kCourseCount : 7;  // the city: buildings by the road
    RaceTestSwitches().autopilot = 1;
    RaceTestSwitches().laps = 1;
    Enter(kSceneRace, course, 2, kGameEightCars, kRaceSingle);
    for (int i = 0; i < 20000 && RaceState().phase != kRaceResults; ++i) Step();
    ASSERT_EQ(RaceState().phase, kRaceResults);
    ASSERT_EQ(ReplayBank()->SaveReplay(0), platform::SaveResult::Saved);
    ASSERT_TRUE(WriteSaveFor1024());

    // Four steps a frame; the demo starts at about present 360 and runs a lap of about 1,500 steps.
    constexpr int kFirst = 400, kLast = 700, kEvery = 20;
    std::string at;
    for (int p = kFirst; p <= kLast; p += kEvery) at += std::to_string(p) + ",";
    const char* keep = std::getenv("ZBVN_PICTURES_DIR");
    const GameRun run = RunGame(dir.path(), WayToTheReplayDemo(kLast + 20), std::chrono::seconds(300),
                                {{"ZBVN_UNTHROTTLED", "4"},
                                 {"ZBVN_SCREENSHOT_DIR", keep ? keep : dir.path().string()},
                                 {"ZBVN_SCREENSHOT_AT", at}});
    EXPECT_TRUE(run.finished) << run.errors;

    int pictures = 0, changes = 0;
    std::optional<Screenshot> previous;
    for (int p = kFirst; p <= kLast; p += kEvery) {
        const std::string name = "present_" + std::to_string(p) + ".png";
        Screenshot picture((keep ? std::filesystem::path(keep) : dir.path()) / name);
        ASSERT_TRUE(picture.Valid()) << name << "\n" << run.errors;
        ++pictures;
        EXPECT_LT(DominantShare(picture), 0.7) << name << ": one colour fills the picture";
        if (previous) {
            int differ = 0;
            for (int y = 0; y < kHeight; y += 8)
                for (int x = 0; x < kWidth; x += 8) differ += Near(picture.At(x, y), previous->At(x, y), 24) ? 0 : 1;
            changes += differ > (kWidth / 8) * (kHeight / 8) / 2 ? 1 : 0;
        }
        previous = std::move(picture);
    }
    EXPECT_GE(changes, pictures / 3) << "the view moves and cuts";
}

}  // namespace
