// The settings screens through the scene table: values shown clamped and kept when the player
// leaves them alone, changed values stored on leave, every chooser keeping what the player last
// chose after a confirm in between, button capture on the control screen, the music volume heard
// on confirm, and the game screen's EXIT row moving only the shown values.

#include "screens/settings_screens.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/game_options.h"
#include "core/input.h"
#include "core/scene_state.h"
#include "frame/scene_machine.h"
#include "race/ranking_record.h"
#include "render/font_group.h"
#include "screens/records_screen.h"
#include "sound/music.h"
#include "tests/render/render_test_scene.h"
#include "tests/screens/menu_scene.h"
#include "tests/screens/menu_steps.h"

namespace {

// Scene numbers of the four settings screens, as given to Enter and SceneHandlersFor; Exit expects
// every one of them to head for scene 5 when it leaves.
constexpr int kControls = 7, kDisplay = 9, kSound = 11, kGame = 13;
constexpr int kSettleSteps = 5;  // a list's slide settles before the next move is read

// Drives one settings screen at a time through its scene table handlers, enter, update and leave,
// with MenuSteps holding the input for each step and recording the effects each step played.
class SettingsScreenTest : public MenuScene {
protected:

    // SceneState().current is set before the enter handler runs, so the screen is entered as the
    // current scene; the assert stops the test at once if enter does not end in the update phase.
    void Enter(int scene) {
        scene_ = scene;
        SceneState().current = scene;
        SceneHandlersFor(scene).enter();
        ASSERT_EQ(SceneState().phase, kPhaseUpdate);
    }
    // One step holding what is given.
    void Step(const Held& held = {}) {
        steps.Hold(held);
        // Runs the update handler of scene_, so Enter must have been called first for the scene
        // being tested.
        SceneHandlersFor(scene_).update();
    }
    // A press, then nothing held until the lists have settled; the effects the press played.
    std::vector<int> Press(const Held& held) {
        Step(held);
        // The effects are read right after the press step and before the settle steps, so only
        // what the press itself played is returned.
        const std::vector<int> played = MenuSteps::Played();
        for (int i = 0; i < kSettleSteps; ++i) Step();
        return played;
    }
    void Down(int times = 1) {
        // Each move is a whole Press, so the list settles before the next Down is read.
        for (int i = 0; i < times; ++i) Press({{key::Down}});
    }
    // Down to EXIT, confirm it and leave.
    void Exit() {
        while (State().rows.cursor != State().rows.count - 1) Down();
        // Return on the last row, EXIT, must put the screen into the leave phase; the leave
        // handler is then called by hand, and the later tests check the stored values only after
        // it has run.
        Press({{key::Return}});
        ASSERT_EQ(SceneState().phase, kPhaseLeave);
        EXPECT_EQ(SceneState().next, 5);
        SceneHandlersFor(scene_).leave();
    }
    // Dereferences the screen's state with no null check, so it may only be used after Enter has
    // set scene_.
    const CSettingsScreenState& State() const { return *SettingsScreenState(scene_); }
    // A row shows its chooser's cursor, an index into that row's choices, which need not equal the
    // stored option value (BGM volume 14 shows 10).
    int Shown(int row) const { return State().choosers[row].cursor; }

    MenuSteps steps;
    int scene_ = 0;
};

// Each case stores a value the chooser cannot show, checks the clamped index it does show, then
// walks down to EXIT with no Left or Right and checks that the stored value itself was not
// rewritten to the clamped one.
TEST_F(SettingsScreenTest, StoredValuesOutsideAChooserShowClampedAndSurviveAVisitThatChangesNothing) {
    CGameOptions& o = GameOptions();
    struct Case {
        const char* what;
        int scene, row;
        std::function<void()> store;
        std::function<int()> read;
        int stored, shown;
    };
    // Stored against shown: preset 4 shows 2, frame-rate limit 5 shows 3, input mode 4 shows 1,
    // button 40 shows 19, BGM 14 shows 10, music 30 shows 21, difficulty -2 shows 0 and rounds 9
    // show 5.
    const Case kCases[] = {
        {"preset 4 without shaders", kDisplay, 3, [&] { o.SetShaderFlag(0), o.SetQualityPreset(4); },
         [&] { return o.GetQualityPreset(); }, 4, 2},
        {"frame-rate limit 5 from F2", kDisplay, 5, [&] { o.SetFpsLimit(5); }, [&] { return o.GetFpsLimit(); }, 5, 3},
        {"input mode 4", kControls, 0, [&] { o.SetInputMode(4); }, [&] { return o.GetInputMode(); }, 4, 1},
        {"brake on button 41", kControls, 2, [] { InputState().buttonMap[1] = 40; },
         [] { return InputState().buttonMap[1]; }, 40, 19},
        {"BGM volume 14", kSound, 0, [&] { o.SetBgmVolume(14); }, [&] { return o.GetBgmVolume(); }, 14, 10},
        {"music choice 30", kSound, 3, [&] { o.SetSoundValue(2, 30); }, [&] { return o.GetSoundValue(2); }, 30, 21},
        {"difficulty -2", kGame, 0, [&] { o.SetDifficulty(-2); }, [&] { return o.GetDifficulty(); }, -2, 0},
        {"rounds 9", kGame, 1, [&] { o.SetRounds(9); }, [&] { return o.GetRounds(); }, 9, 5},
    };
    for (const Case& c : kCases) {
        // Options and button map go back to defaults for every case, so only the case's own value
        // is out of range.
        o.SetDefaults();
        SetDefaultButtonMap();
        c.store();
        Enter(c.scene);
        EXPECT_EQ(Shown(c.row), c.shown) << c.what;
        // Exit only presses Down, so no chooser is moved on the way to EXIT.
        Exit();
        EXPECT_EQ(c.read(), c.stored) << c.what << ": a value the player left alone is kept";
    }
}

// For every chooser: move its value one step up, confirm, move it back, leave, and check that the
// value last chosen, not the confirmed one, is stored.
TEST_F(SettingsScreenTest, EveryChooserKeepsTheValueLastChosenAfterAConfirmAndAMoveBack) {
    CGameOptions& o = GameOptions();
    struct Case {
        std::string what;
        int scene, row, start;
        std::function<void(int)> store;
        std::function<int()> read;
        int raise, lower;  // the keys that move the value up and back; 0: a captured button row
    };
    // Builds a Case from a setter and getter pair of member pointers; unless told otherwise Right
    // raises the shown index and Left lowers it.
    auto option = [&](const char* what, int scene, int row, int start, void (CGameOptions::*set)(int),
                      int (CGameOptions::*get)() const, int raise = key::Right, int lower = key::Left) {
        // The lambdas hold o by reference and the member pointers by value, so they still work
        // after option has returned.
        return Case{what, scene, row, start, [&o, set](int v) { (o.*set)(v); }, [&o, get] { return (o.*get)(); },
                    raise, lower};
    };
    // FRAME RATE passes Left as the key that raises and Right as the key that lowers, because
    // Right moves its shown index down (the display test shows Right taking index 1 to 0).
    std::vector<Case> cases = {
        option("DEVICE", kControls, 0, 0, &CGameOptions::SetInputMode, &CGameOptions::GetInputMode),
        option("RESOLUTION", kDisplay, 0, 2, &CGameOptions::SetResolution, &CGameOptions::GetResolution),
        option("BRIGHTNESS", kDisplay, 1, 5, &CGameOptions::SetBrightness, &CGameOptions::GetBrightness),
        option("LIGHT POWER", kDisplay, 2, 3, &CGameOptions::SetEffectLevel, &CGameOptions::GetEffectLevel),
        option("EFFECT", kDisplay, 3, 1, &CGameOptions::SetQualityPreset, &CGameOptions::GetQualityPreset),
        option("EFFECT TARGET", kDisplay, 4, 0, &CGameOptions::SetPlayerOnlyFlag, &CGameOptions::GetPlayerOnlyFlag),
        option("FRAME RATE", kDisplay, 5, 1, &CGameOptions::SetFpsLimit, &CGameOptions::GetFpsLimit, key::Left,
               key::Right),
        option("SHOW FPS", kDisplay, 6, 0, &CGameOptions::SetFpsDisplay, &CGameOptions::GetFpsDisplay),
        option("BGM VOLUME", kSound, 0, 8, &CGameOptions::SetBgmVolume, &CGameOptions::GetBgmVolume),
        option("DIFFICULTY", kGame, 0, 1, &CGameOptions::SetDifficulty, &CGameOptions::GetDifficulty),
        option("ROUND", kGame, 1, 2, &CGameOptions::SetRounds, &CGameOptions::GetRounds),
    };
    // Rows 1 to 9 of the sound screen edit sound choices 0 to 8, each starting from 4.
    for (int choice = 0; choice < 9; ++choice)
        cases.push_back({"music row " + std::to_string(choice + 1), kSound, choice + 1, 4,
                         [&o, choice](int v) { o.SetSoundValue(choice, v); },
                         [&o, choice] { return o.GetSoundValue(choice); }, key::Right, key::Left});
    // Rows 1 to 8 of the control screen edit buttonMap entries 0 to 7, each starting from button
    // 6; raise and lower stay 0 to mark a row whose value is captured from a held button.
    for (int action = 0; action < 8; ++action)
        cases.push_back({"button row " + std::to_string(action + 1), kControls, action + 1, 6,
                         [action](int v) { InputState().buttonMap[action] = v; },
                         [action] { return InputState().buttonMap[action]; }, 0, 0});

    for (const Case& c : cases) {
        o.SetDefaults();
        // The shader flag is set on for every case, unlike the first test's preset 4 without
        // shaders, which shows clamped.
        o.SetShaderFlag(1);
        SetDefaultButtonMap();
        c.store(c.start);
        Enter(c.scene);
        // Enter leaves the cursor on row 0, so c.row moves Down reach the tested row.
        Down(c.row);
        if (c.raise == 0) {
            // The fourth field of Held is a held button; holding start + 1 stores it at once and
            // moves the cursor down, Up comes back, and holding start again makes start the value
            // last chosen.
            Press({{}, 0, 0, c.start + 1});  // captured at once, the cursor moves on
            Press({{key::Up}});
            EXPECT_EQ(c.read(), c.start + 1) << c.what;
            Press({{}, 0, 0, c.start});
        } else {
            // Left or Right changes only the shown index; Return between the move up and the move
            // back must not fix the raised value as the one stored.
            const int before = Shown(c.row);
            Press({{c.raise}});
            EXPECT_EQ(Shown(c.row), before + 1) << c.what << ": the value moved up";
            Press({{key::Return}});
            Press({{c.lower}});
            EXPECT_EQ(Shown(c.row), before) << c.what << ": and back";
        }
        Exit();
        EXPECT_EQ(c.read(), c.start) << c.what << ": the value last chosen is kept";
        if (c.scene == kSound && c.row == 0) {
            // The music volume heard is -1500 + 150 × the BGM level, so the start of 8 gives -300.
            EXPECT_EQ(GetMusicVolume(), -1500 + 150 * c.start) << "and heard";
        }
    }
}

TEST_F(SettingsScreenTest, DisplayScreenStoresWhatThePlayerChangedOnLeave) {
    CGameOptions& o = GameOptions();
    // Shaders off with preset 4 makes the EFFECT row start clamped, as in the first test.
    o.SetShaderFlag(0);
    o.SetQualityPreset(4);
    o.SetFpsLimit(1);
    o.SetResolution(2);
    Enter(kDisplay);
    Down();
    // Only effect 36 is played by the move on BRIGHTNESS.
    EXPECT_EQ(Press({{key::Right}}), std::vector<int>{36}) << "brightness 3 to 4";
    Down(2);
    Press({{key::Left}});
    EXPECT_EQ(Shown(3), 1) << "Left on the clamped QUALITY gives PERFORMANCE";
    Down(2);
    Press({{key::Right}});
    EXPECT_EQ(Shown(5), 0) << "Right on FRAME RATE at 30 gives 60";
    // The frame-rate limit changed on its row is still 1 here: the display screen stores what the
    // player changed only in its leave handler.
    EXPECT_EQ(o.GetFpsLimit(), 1) << "nothing is stored before the leave";
    Exit();
    EXPECT_EQ(o.GetBrightness(), 4);
    EXPECT_EQ(o.GetQualityPreset(), 1);
    EXPECT_EQ(o.GetFpsLimit(), 0);
    // Resolution and effect level were never moved, so they must come back unchanged after the
    // leave writes the changed rows.
    EXPECT_EQ(o.GetResolution(), 2);
    EXPECT_EQ(o.GetEffectLevel(), 3);
}

TEST_F(SettingsScreenTest, ControlScreenCapturesAHeldButtonAtOnceAndMovesOn) {
    Enter(kControls);
    Down(2);  // BRAKE
    // On BRAKE, row 2, a held button 5 plays 23, is written into buttonMap[1] (row r edits entry r
    // - 1) and moves the cursor on.
    EXPECT_EQ(Press({{}, 0, 0, 5}), std::vector<int>{23});
    EXPECT_EQ(InputState().buttonMap[1], 5) << "stored at once, in the live map";
    EXPECT_EQ(State().rows.cursor, 3) << "on to BOOST";
    EXPECT_EQ(Shown(2), 5) << "BRAKE shows BUTTON  6";

    // On the BOOST row neither a Return nor a Right plays anything or moves the cursor, and
    // buttonMap[2] keeps its 0.
    EXPECT_EQ(Press({{key::Return}}), std::vector<int>{}) << "a keyboard confirm captures nothing";
    EXPECT_EQ(State().rows.cursor, 3);
    EXPECT_EQ(Press({{key::Right}}), std::vector<int>{}) << "a button row's value does not move";
    EXPECT_EQ(InputState().buttonMap[2], 0);

    // Button 15 is stored as it is, so the capture is not limited to the first ten buttons.
    EXPECT_EQ(Press({{}, 0, 0, 15}), std::vector<int>{23}) << "buttons 11-20 are offered and captured";
    EXPECT_EQ(InputState().buttonMap[2], 15);
    EXPECT_EQ(Shown(3), 15);

    while (State().rows.cursor != 0) Press({{key::Up}});
    // On the DEVICE row a held button still plays 23 and moves the cursor, but captures nothing:
    // buttonMap[0] keeps 2 and the input mode stays 0.
    EXPECT_EQ(Press({{}, 0, 0, 7}), std::vector<int>{23}) << "DEVICE: a button only moves on";
    EXPECT_EQ(State().rows.cursor, 1);
    EXPECT_EQ(InputState().buttonMap[0], 2);
    Exit();
    EXPECT_EQ(GameOptions().GetInputMode(), 0);
}

TEST_F(SettingsScreenTest, SoundScreenNamesRowsByCourseKeepsTheOtherMusicAndSoundsTheVolumeOnConfirm) {
    CGameOptions& o = GameOptions();
    // Choices 9 to 19 get the markers i + 2, which the sound screen has no rows for; the last
    // check makes sure the leave keeps them.
    for (int i = 9; i < 20; ++i) o.SetSoundValue(i, i + 2);
    // Level 8 is heard as -1500 + 150 × 8 = -300 before the screen is entered.
    SetMusicVolume(8);
    Enter(kSound);
    // Rows 1 to 9 are named after kRecordCourses[0] to [8], by their display names.
    for (int k = 1; k <= 9; ++k)
        EXPECT_STREQ(State().rows.rows[k].text, CourseDisplayName(kRecordCourses[k - 1])) << "row " << k;

    Press({{key::Right}});
    EXPECT_EQ(GetMusicVolume(), -1500 + 150 * 8) << "not heard before a confirm";
    // Return on BGM VOLUME makes level 9 heard at -150 and stores it at once, before any leave.
    Press({{key::Return}});
    EXPECT_EQ(GetMusicVolume(), -1500 + 150 * 9);
    EXPECT_EQ(o.GetBgmVolume(), 9);
    // BGM is raised to 10 with no confirm, then row 1 is raised twice from 0 to 2.
    Press({{key::Right}});
    Down();
    Press({{key::Right}});
    Press({{key::Right}});
    Exit();
    // The leave makes level 10 heard: -1500 + 150 × 10 = 0.
    EXPECT_EQ(GetMusicVolume(), 0) << "EXIT makes the chosen level heard";
    EXPECT_EQ(o.GetBgmVolume(), 10);
    EXPECT_EQ(o.GetSoundValue(0), 2) << "row 1 edits choice 0";
    // Choices 1 to 8 keep 0 and 9 to 19 keep their markers, so only choice 0 was rewritten.
    for (int i = 1; i < 20; ++i) EXPECT_EQ(o.GetSoundValue(i), i < 9 ? 0 : i + 2) << "choice " << i;
}

TEST_F(SettingsScreenTest, GameScreenExitRowMovesTheShownValuesButStoresNeither) {
    CGameOptions& o = GameOptions();
    Enter(kGame);
    // Right on row 0 chooses the difficulty; Down(2) then puts the cursor on EXIT, row 2, where
    // the two Rights follow.
    Press({{key::Right}});
    Down(2);
    Press({{key::Right}});
    Press({{key::Right}});
    // The two Rights on EXIT moved both shown values, yet the leave stores the difficulty chosen
    // on its own row and rounds of 0.
    EXPECT_EQ(Shown(0), 3);
    EXPECT_EQ(Shown(1), 2);
    Exit();
    EXPECT_EQ(o.GetDifficulty(), 1) << "chosen on its own row";
    EXPECT_EQ(o.GetRounds(), 0);
}

}  // namespace
