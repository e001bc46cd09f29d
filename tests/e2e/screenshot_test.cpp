// The real game binary, headless at 1024x768: the loading screen during start-up and the network
// menu, reached through the title and the main menu, read back from the presented image.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/run_game.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kLoadingPresent = 3;      // after the renderer's two cleared frames: no cell lit yet
constexpr int kFramePresent = 500;      // a frame of the network menu

// Past the splash and the press-start screen, then the main menu's third item: the network menu.
constexpr const char* kToNetworkMenu =
    "60 down RETURN\n62 up RETURN\n"
    "230 down RETURN\n232 up RETURN\n"
    "340 down DOWN\n342 up DOWN\n350 down DOWN\n352 up DOWN\n"
    "370 down RETURN\n372 up RETURN\n"
    "520 down ESCAPE\n";

TEST(Screenshot, LoadingScreenAndTheNetworkMenuShowWhereTheyBelong) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteSaveFor1024());
    setenv("ZBVN_SCREENSHOT_DIR", dir.path().c_str(), 1);
    setenv("ZBVN_SCREENSHOT_AT", (std::to_string(kLoadingPresent) + "," + std::to_string(kFramePresent)).c_str(), 1);
    // One step a frame whatever the machine's load, so that the script's frames meet the screens
    // they were written for (a slow frame would otherwise run up to eleven steps).
    setenv("ZBVN_UNTHROTTLED", "1", 1);
    const GameRun run = RunGame(dir.path(), kToNetworkMenu, std::chrono::seconds(180));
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

    // The network menu: the wheel menus' blue backdrop and ring around (251, 384), its first item
    // (LOBBY) lit at layout x 430 and nothing lit where the main menu's items stand.
    const Screenshot frame(dir.path() / ("present_" + std::to_string(kFramePresent) + ".png"));
    ASSERT_TRUE(frame.Valid());
    auto white = [](Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; };
    const Rgb backdrop = frame.At(900, 600), ring = frame.At(251 + 192, 384);
    EXPECT_GT(backdrop.b, backdrop.r + 40) << backdrop;
    EXPECT_TRUE(ring.r > 150 && ring.b > 180) << ring;
    EXPECT_TRUE(white(frame.At(690, 405))) << frame.At(690, 405);
    EXPECT_FALSE(white(frame.At(607, 405))) << frame.At(607, 405);
}

}  // namespace
