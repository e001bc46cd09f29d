// The real game binary, headless at 1024x768: the loading screen during start-up and a
// placeholder screen's frame (the network menu, reached through the title and the main menu),
// read back from the presented image.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/run_game.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kLoadingPresent = 3;      // after the renderer's two cleared frames: no cell lit yet
constexpr int kFramePresent = 500;      // a frame of the placeholder screen

// Past the splash and the press-start screen, then the main menu's third item: the network menu,
// which is still a placeholder.
constexpr const char* kToNetworkMenu =
    "60 down RETURN\n62 up RETURN\n"
    "230 down RETURN\n232 up RETURN\n"
    "340 down DOWN\n342 up DOWN\n350 down DOWN\n352 up DOWN\n"
    "370 down RETURN\n372 up RETURN\n"
    "520 down ESCAPE\n";

TEST(Screenshot, LoadingScreenAndPlaceholderFrameShowEachItemWhereItBelongs) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteSaveFor1024());
    setenv("ZBVN_SCREENSHOT_DIR", dir.path().c_str(), 1);
    setenv("ZBVN_SCREENSHOT_AT", (std::to_string(kLoadingPresent) + "," + std::to_string(kFramePresent)).c_str(), 1);
    // One step a frame whatever the machine's load, so that the script's frames meet the screens
    // they were written for (a slow frame would otherwise run up to eleven steps).
    setenv("ZBVN_UNTHROTTLED", "1", 1);
    const GameRun run = RunGame(dir.path(), kToNetworkMenu);
    unsetenv("ZBVN_SCREENSHOT_DIR");
    unsetenv("ZBVN_SCREENSHOT_AT");
    unsetenv("ZBVN_UNTHROTTLED");
    ASSERT_TRUE(run.finished) << run.errors;
    EXPECT_EQ(run.errors, "");

    // Loading: the 640x480 picture centred at (192, 144), 24 unlit cells from x = 320 at y = 528.
    const Screenshot loading(dir.path() / ("present_" + std::to_string(kLoadingPresent) + ".png"));
    ASSERT_TRUE(loading.Valid());
    EXPECT_TRUE(Black(loading.At(100, 384)) && Black(loading.At(900, 384))) << "outside the picture";
    EXPECT_FALSE(Black(loading.At(200, 150))) << "the picture's sky";
    // An unlit cell: a grey square with a lighter outline two pixels inside its 16-pixel box.
    const Rgb unlit{60, 60, 70}, outline{110, 110, 120};
    for (int i = 0; i < 24; ++i) {
        const int x = 320 + 16 * i, y = 528;
        EXPECT_TRUE(Near(loading.At(x + 8, y + 8), unlit)) << "cell " << i << ": " << loading.At(x + 8, y + 8);
        EXPECT_TRUE(Near(loading.At(x + 2, y + 8), outline)) << "cell " << i << ": " << loading.At(x + 2, y + 8);
    }
    EXPECT_FALSE(Near(loading.At(320 - 16 + 2, 528 + 8), outline)) << "no cell before the row";
    EXPECT_FALSE(Near(loading.At(320 + 16 * 24 + 2, 528 + 8), outline)) << "no 25th cell";

    // The frame: black clear, sprites, the digit mesh, the font string and the Japanese line.
    const Screenshot frame(dir.path() / ("present_" + std::to_string(kFramePresent) + ".png"));
    ASSERT_TRUE(frame.Valid());
    EXPECT_TRUE(Black(frame.At(900, 700)));
    const Rgb green{0x20, 0xC0, 0x20}, blue{0x20, 0x40, 0xE0};
    EXPECT_TRUE(Near(frame.At(48, 48), green)) << "the plain sprite at (16, 16), 64 pixels";
    EXPECT_TRUE(Black(frame.At(90, 48)));
    // The centred sprite: layout (288, 16) placed at (480, 102.4).
    EXPECT_TRUE(Near(frame.At(512, 134), blue)) << "the centred sprite";
    EXPECT_TRUE(Black(frame.At(470, 134)) && Black(frame.At(512, 95)));
    // The digit "8" 20 units ahead: x 2..3.6, y -1.3..1.3 in camera space, 46.35 pixels a unit.
    auto orange = [](Rgb c) { return c.r > 180 && c.g > 100 && c.g < 230 && c.b < 120; };
    EXPECT_GT(frame.Count(600, 320, 685, 450, orange), 20) << "the digit mesh's glowing segments";
    EXPECT_EQ(frame.Count(520, 320, 595, 450, orange), 0);
    // "PLACEHOLDER" in the large font from layout (40, 400): pixels from (232, 486.4).
    auto white = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    EXPECT_GT(frame.Count(232, 486, 232 + 11 * 32, 486 + 32, white), 400) << "the font-group string";
    EXPECT_EQ(frame.Count(100, 486, 228, 518, white), 0);
    // The Japanese line from layout (40, 440): (232, 526), 16 pixels high, in yellow.
    auto yellow = [](Rgb c) { return c.r > 180 && c.g > 180 && c.b < 90; };
    EXPECT_GT(frame.Count(232, 526, 232 + 8 * 16, 526 + 16, yellow), 60) << "the Japanese text line";
    EXPECT_EQ(frame.Count(232, 545, 400, 580, yellow), 0);
}

}  // namespace
