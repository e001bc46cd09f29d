// The race HUD in the real binary, headless at 1024x768, read back from presented images: the
// countdown's "3" at the race start, the clock and the lap list mid-race, and the result table,
// over the course, the cars and their name labels.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_game.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_dir.h"

namespace {

// With ten steps a frame: present 45 falls in steps 60-119 of the countdown (digit 3), 336 in the
// second lap, 1100 well after the goal, where the result table waits for a confirm.
constexpr int kSteps = 10;
constexpr int kCountdownPresent = 45, kRacePresent = 336, kResultPresent = 1100;
// Where the 640x480 layout lands on 1024x768.
constexpr int kLayoutX = 192, kLayoutY = 86;

// The HUD's gold (255, 210, 60), told from the name labels' yellow by its green.
bool Golden(Rgb c) { return c.r > 200 && c.g > c.r * 7 / 10 && c.g < c.r * 9 / 10 && c.b < 100; }
bool White(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }

// Space taps once the result table has been captured: through the table and the save menu.
std::string TapsAfter(int frame) {
    std::string script;
    for (int f = frame; f < frame + 200; f += 4)
        script += std::to_string(f) + " down SPACE\n" + std::to_string(f + 2) + " up SPACE\n";
    return script;
}

TEST(RaceScreenshot, CountdownClockLapListAndResultTableWhereTheyBelong) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteSaveFor1024());
    const std::string at = std::to_string(kCountdownPresent) + "," + std::to_string(kRacePresent) + "," +
                           std::to_string(kResultPresent);
    const GameRun run = RunGame(dir.path(), TapsAfter(kResultPresent + 40), std::chrono::seconds(240),
                                {{"ZBVN_RACE", "4,2,0,3"},
                                 {"ZBVN_AUTOPILOT", "1"},
                                 {"ZBVN_UNTHROTTLED", std::to_string(kSteps)},
                                 {"ZBVN_SCREENSHOT_DIR", dir.path().string()},
                                 {"ZBVN_SCREENSHOT_AT", at}});
    ASSERT_TRUE(run.finished) << run.errors;
    EXPECT_EQ(run.exitCode, 0);
    auto shot = [&](int present) { return Screenshot(dir.path() / ("present_" + std::to_string(present) + ".png")); };

    // The "3" (256 pixels) at (w/2 - 128, h/2 - 0.3 h), in gold over the scene; the clock above.
    const Screenshot countdown = shot(kCountdownPresent);
    ASSERT_TRUE(countdown.Valid());
    EXPECT_GT(countdown.Count(440, 250, 590, 380, Golden), 2000) << "the countdown digit";
    EXPECT_GT(countdown.Count(464, 16, 560, 80, White), 300) << "the remaining seconds, top centre";

    // Racing: the clock, the lap list's labels at the right, no countdown digit.
    const Screenshot racing = shot(kRacePresent);
    ASSERT_TRUE(racing.Valid());
    EXPECT_GT(racing.Count(464, 16, 560, 80, White), 300) << "the remaining seconds";
    EXPECT_GT(racing.Count(1024 - 110, 0, 1024, 140, White), 100) << "the lap list";
    EXPECT_EQ(racing.Count(440, 250, 590, 380, Golden), 0) << "the countdown is over";

    // The result table: its heading in gold at layout (64, 0), a slot label in each of the eight
    // rows at layout x 96 (the player's row blinks, so seven or eight show).
    const Screenshot result = shot(kResultPresent);
    ASSERT_TRUE(result.Valid());
    EXPECT_GT(result.Count(kLayoutX + 64, kLayoutY, kLayoutX + 192, kLayoutY + 48, Golden), 200) << "the heading";
    int rows = 0;
    for (int row = 0; row < 8; ++row) {
        const int y = kLayoutY + 110 + 41 * row;
        rows += result.Count(kLayoutX + 96, y, kLayoutX + 136, y + 32, White) > 40 ? 1 : 0;
    }
    EXPECT_GE(rows, 7);
}

}  // namespace
