// The real game binary, headless at 1024x768, from the splash through the menus into a race and
// back: splash, press-start, main menu, the trial menu's single race, machine select (machine and
// variant), course select, the race (the computer drives, the loop runs unthrottled), its result
// and save screens, then press-start and the main menu again. Every presented frame after the
// loading screens is read back and told apart by what each screen draws where.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/run_game.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_dir.h"

namespace {

// Steps a frame: each frame runs this many fixed steps, so every screen that waits for a key is
// ready by the next frame and the script can press one key a frame.
constexpr const char* kStepsPerFrame = "300";
constexpr int kFirstFrame = 34;  // the first present after the loading screens
constexpr int kLastFrame = 140;

// Frames (keyboard reads) of the script. The splash leaves by itself in the first frames.
constexpr const char* kScript =
    "3 down RETURN\n4 up RETURN\n"                    // press-start
    "5 down DOWN\n6 up DOWN\n7 down RETURN\n8 up RETURN\n"  // main menu: FREE RACE
    "9 down DOWN\n10 up DOWN\n11 down RETURN\n12 up RETURN\n"  // trial menu: SINGLE RACE
    "13 down RETURN\n14 up RETURN\n"                  // machine select: the first machine
    "15 down RETURN\n16 up RETURN\n"                  // its variant
    "17 down RETURN\n18 up RETURN\n"                  // course select: the first course
    // The race runs about 25 frames; by frame 70 the results table waits for a key.
    "70 down SPACE\n71 up SPACE\n"                    // results
    "72 down SPACE\n73 up SPACE\n"                    // save menu: do not save
    "74 down RETURN\n75 up RETURN\n"                  // press-start
    "77 down 0x01\n";                                 // Escape ends the program on the main menu

bool Gold(Rgb c) { return c.r > 200 && c.g > 150 && c.b < 120; }
bool White(Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; }

enum class Shown { Other, Splash, PressStart, MainMenu, TrialMenu, MachineSelect, Variant, CourseSelect };

const char* Name(Shown s) {
    constexpr const char* kNames[] = {"other",         "splash",  "press-start",  "main menu",
                                      "trial menu",    "machine", "variant",      "course select"};
    return kNames[int(s)];
}

// What the frame shows, by the pixels each screen puts where only it does (layout x 1.6).
Shown Classify(const Screenshot& s) {
    // Splash: the logo's blue band in the middle of a black screen.
    const auto blue = [](Rgb c) { return c.b > 60 && c.b > c.r + 30; };
    if (Black(s.At(50, 50)) && Black(s.At(970, 700)) && s.Count(400, 340, 624, 400, blue) > 5000) return Shown::Splash;
    // Press-start: the title's orange horizon and gold name.
    const auto orange = [](Rgb c) { return c.r > 180 && c.g > 60 && c.g < 170 && c.b < 110; };
    if (s.Count(0, 480, 1024, 500, orange) > 5000 && s.Count(100, 176, 924, 304, Gold) > 1000) return Shown::PressStart;
    // Wheel menus: the ring around (251, 384) on the blue backdrop; the lit item's white bar
    // tells the menus apart (main menu items at layout x 378, trial menu items at 430).
    const Rgb ring = s.At(251 + 192, 384);
    if (s.At(900, 600).b > s.At(900, 600).r + 40 && ring.r > 150 && ring.b > 180) {
        if (White(s.At(607, 405)) && !White(s.At(690, 405))) return Shown::MainMenu;
        if (White(s.At(690, 405)) && !White(s.At(607, 405))) return Shown::TrialMenu;
        return Shown::Other;
    }
    // Machine select: its red band; the name banner's gold rule at 3/4 height, or the variants'
    // frames there instead.
    const Rgb band = s.At(700, 20);
    if (band.r > 100 && band.g < 80 && band.b < 80) {
        if (Gold(s.At(300, 576))) return Shown::MachineSelect;
        // The variants: manual (chosen first) lit on the right, automatic dim on the left.
        if (Gold(s.At(561, 600)) && !Gold(s.At(401, 600)) && !Black(s.At(401, 600))) return Shown::Variant;
        return Shown::Other;
    }
    // Course select: its green band and the grey road of the miniature in front.
    const auto road = [](Rgb c) { return c.r > 60 && c.r < 140 && std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 16; };
    if (band.g > band.r + 40 && band.g > band.b + 20 && s.Count(262, 250, 762, 550, road) > 300) return Shown::CourseSelect;
    return Shown::Other;
}

TEST(FrontEnd, FromTheSplashThroughTheMenusIntoASingleRaceAndBackToTheMainMenu) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteSaveFor1024());
    std::string presents;
    for (int p = kFirstFrame; p <= kLastFrame; ++p) presents += std::to_string(p) + ",";
    setenv("ZBVN_SCREENSHOT_DIR", dir.path().c_str(), 1);
    setenv("ZBVN_SCREENSHOT_AT", presents.c_str(), 1);
    setenv("ZBVN_AUTOPILOT", "1", 1);
    setenv("ZBVN_UNTHROTTLED", kStepsPerFrame, 1);
    const GameRun run = RunGame(dir.path(), kScript, std::chrono::seconds(180));
    for (const char* name : {"ZBVN_SCREENSHOT_DIR", "ZBVN_SCREENSHOT_AT", "ZBVN_AUTOPILOT", "ZBVN_UNTHROTTLED"})
        unsetenv(name);
    ASSERT_TRUE(run.finished) << "the game did not end on the main menu's Escape\n" << run.errors;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_TRUE(std::filesystem::exists("record.txt")) << "the race reached its goal";

    // The screens in the order shown, each once however many frames it stayed; other frames
    // (fades, loading, the race and its result screens) are counted between them.
    std::vector<Shown> order;
    std::vector<int> between{0};
    for (int p = kFirstFrame; p <= kLastFrame; ++p) {
        const Screenshot shot(dir.path() / ("present_" + std::to_string(p) + ".png"));
        if (!shot.Valid()) break;
        const Shown shown = Classify(shot);
        if (shown == Shown::Other) {
            ++between.back();
        } else if (order.empty() || order.back() != shown) {
            order.push_back(shown);
            between.push_back(0);
        }
    }
    const std::vector<Shown> want = {Shown::Splash,       Shown::PressStart, Shown::MainMenu,
                                     Shown::TrialMenu,    Shown::MachineSelect, Shown::Variant,
                                     Shown::CourseSelect, Shown::PressStart, Shown::MainMenu};
    std::string seen;
    for (Shown s : order) seen += std::string(Name(s)) + ", ";
    ASSERT_EQ(order, want) << "seen: " << seen;
    // Between course select and the second press-start screen: the race and its result screens.
    EXPECT_GE(between[7], 20) << "frames of the race and its results";
}

}  // namespace
