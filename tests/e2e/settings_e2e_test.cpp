// The real game binary, headless: every setting of the four settings screens changed through the
// menus (the buttons captured from a scripted controller) and found again after a restart, in the
// save file and on screen; a second visit that changes nothing keeps them all.

#include <gtest/gtest.h>

#include <string>

#include "core/game_options.h"
#include "tests/support/scripted_run.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kStepsPerFrame = 4;       // the screens are drawn every fourth step
constexpr int kOptionsItem = 7;       // of the main menu

// Title, press-start, then the main menu's OPTIONS: the settings menu, ready for input.
void ToSettingsMenu(InputScriptBuilder& s) {
    ToMainMenu(s);
    ChooseMainItem(s, kOptionsItem);
    s.Wait(130);
}

// Settings menu item 0-3, then the screen it opens, faded in.
void OpenSettings(InputScriptBuilder& s, int item) { s.Press("DOWN", item).Wait(10).Press("RETURN").Wait(60); }

// Down to EXIT from the first row, confirm, and wait for the settings menu again.
void LeaveSettings(InputScriptBuilder& s, int rows) { s.Press("DOWN", rows).Press("RETURN").Wait(120); }

void RunWith(const std::filesystem::path& dir, const InputScriptBuilder& script, int shotFrame) {
    const GameRun run = RunScripted(dir, script, {shotFrame});
    ASSERT_TRUE(run.finished) << run.errors;
    EXPECT_EQ(run.exitCode, 0);
}

int Brightness(Rgb c) { return c.r + c.g + c.b; }

TEST(SettingsE2E, EverySettingChangedSurvivesARestartAndAVisitThatChangesNothing) {
    ScopedTempDir dir;
    WriteSave([](CGameOptions& o) {
        o.SetResolution(2);  // 1024x768, the window's size
        o.SetBrightness(3);  // the straight gamma ramp
    });

    InputScriptBuilder first(kStepsPerFrame);
    ToSettingsMenu(first);
    // Controls: the pedal device, then buttons 11-18 for the eight actions, captured in a row.
    OpenSettings(first, 0);
    first.Press("RIGHT").Press("DOWN");
    for (int button = 10; button < 18; ++button) first.Press("BUTTON" + std::to_string(button));
    first.Press("RETURN").Wait(120);
    // Display: one step each; the preset and the frame rate to the left.
    OpenSettings(first, 1);
    const int displayBefore = first.Frame();
    for (const char* move : {"RIGHT", "RIGHT", "RIGHT", "LEFT", "LEFT", "LEFT", "RIGHT"}) first.Press(move).Press("DOWN");
    first.Press("RETURN").Wait(120);
    // Sound: the volume, confirmed, then music choice k - 1 moved k places on row k.
    OpenSettings(first, 2);
    first.Press("RIGHT").Press("RETURN");
    for (int row = 1; row <= 9; ++row) first.Press("DOWN").Press("RIGHT", row);
    first.Press("DOWN").Press("RETURN").Wait(120);
    // Game: HARD, 12 ROUND.
    OpenSettings(first, 3);
    first.Press("RIGHT", 2).Press("DOWN").Press("RIGHT", 3).Press("DOWN").Press("RETURN").Wait(120);
    first.Press("ESCAPE");
    RunWith(dir.path(), first, displayBefore);

    auto checkSaved = [](const char* when) {
        const SavedSettings saved = ReadSave();
        const CGameOptions& o = saved.options;
        EXPECT_EQ(o.GetInputMode(), 1) << when;
        for (int action = 0; action < 8; ++action) EXPECT_EQ(saved.buttonMap[action], 10 + action) << when;
        EXPECT_EQ(saved.buttonMap[8], 6) << when << ": actions 8 and 9 are not on the screen";
        EXPECT_EQ(o.GetResolution(), 3) << when;
        EXPECT_EQ(o.GetBrightness(), 4) << when;
        EXPECT_EQ(o.GetEffectLevel(), 4) << when;
        EXPECT_EQ(o.GetQualityPreset(), 3) << when;
        EXPECT_EQ(o.GetPlayerOnlyFlag(), 0) << when;
        EXPECT_EQ(o.GetFpsLimit(), 1) << when;
        EXPECT_EQ(o.GetFpsDisplay(), 1) << when;
        EXPECT_EQ(o.GetBgmVolume(), 9) << when;
        for (int i = 0; i < 20; ++i) EXPECT_EQ(o.GetSoundValue(i), i < 9 ? i + 1 : 0) << when << ": music " << i;
        EXPECT_EQ(o.GetDifficulty(), 2) << when;
        EXPECT_EQ(o.GetRounds(), 3) << when;
    };
    checkSaved("after the first run");

    // The restart: every screen visited, nothing changed.
    InputScriptBuilder second(kStepsPerFrame);
    ToSettingsMenu(second);
    constexpr int kRows[4] = {9, 7, 10, 2};
    int displayAfter = 0;
    for (int item = 0; item < 4; ++item) {
        OpenSettings(second, item);
        if (item == 1) displayAfter = second.Frame();
        LeaveSettings(second, kRows[item]);
    }
    second.Press("ESCAPE");
    RunWith(dir.path(), second, displayAfter);
    checkSaved("after a visit that changed nothing");

    // The display screen before the change and after the restart: the brighter gamma ramp, and
    // the frame rate shown at the bottom right.
    const Screenshot before(ShotPath(dir.path(), displayBefore)), after(ShotPath(dir.path(), displayAfter));
    ASSERT_TRUE(before.Valid() && after.Valid());
    const Rgb backdropBefore = before.At(700, 600), backdropAfter = after.At(700, 600);
    EXPECT_GT(Brightness(backdropAfter), Brightness(backdropBefore) + 6)
        << "backdrop " << backdropBefore << " then " << backdropAfter;
    auto white = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    EXPECT_EQ(before.Count(940, 730, 1024, 768, white), 0) << "no frame rate shown";
    EXPECT_GT(after.Count(940, 730, 1024, 768, white), 20) << "the frame rate shown";
    // The title strip's gold line under "DISPLAY", on both.
    auto gold = [](Rgb c) { return c.r > 180 && c.g > 120 && c.b < 120; };
    EXPECT_GT(before.Count(0, 108, 800, 120, gold), 2000);
    EXPECT_GT(after.Count(0, 108, 800, 120, gold), 2000);
}

}  // namespace
