// The replay slot lists: what each slot's line shows on the ghost and the watch list (fields
// outside the name tables show "NO DATA"), paging, where a chosen slot leads with which race
// set-up, and the row colours' floor and ceiling.

#include "screens/replay_list.h"

#include <gtest/gtest.h>

#include <string>

#include "core/input.h"
#include "core/scene_state.h"
#include "frame/scene_machine.h"
#include "layouts/menu_art.h"
#include "race/replay_bank.h"
#include "render/font_group.h"
#include "screens/records_screen.h"
#include "sound/music.h"
#include "tests/render/render_test_scene.h"
#include "tests/screens/menu_steps.h"
#include "tests/support/temp_dir.h"

namespace {

// Exercises the ghost list (scene 20) and the watch list (scene 21) through the scene handler
// table. Before each test, four replay files are written: a one-car time trial in slot 3, an
// eight-car race in slot 12, and two byte-patched copies of the trial in slots 20 and 21 whose
// course or machine word falls outside the name tables. Enter calls the scene's enter handler and
// resets the key helper. Step holds keys for one update. Choose walks the cursor down, confirms,
// runs leave and returns the next scene.
constexpr int kGhostList = 20, kWatchList = 21;
constexpr int kTrialSlot = 3, kRaceSlot = 12, kBadCourseSlot = 20, kBadMachineSlot = 21;

// Saves a recording of one car (game mode 1) or eight (game mode 0) into slot.
void SaveRecording(int slot, int gameMode, int course, int machine, const char* name) {
    CReplayBank& bank = *ReplayBank();
    bank.BeginRecording(course, gameMode, 2);
    bank.SetTrackInfo(0, machine, 1, name);
    bank.MarkRecordingComplete();
    ASSERT_EQ(bank.SaveReplay(slot), platform::SaveResult::Saved);
}

// A copy of the time trial with one little-endian word changed.
void SaveWithWord(int slot, size_t offset, int32_t value) {
    // The bytes come from the time trial saved in slot 3, so slots 20 and 21 differ from it in one
    // word only.
    std::vector<uint8_t> bytes = ReadFileBytes(FormatReplayFileName(kTrialSlot));
    // The value is written low byte first; for example, 15 becomes 0F 00 00 00 at offset,
    // offset+1, offset+2 and offset+3.
    for (int i = 0; i < 4; ++i) bytes[offset + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
    WriteFileBytes(FormatReplayFileName(slot), bytes);
}

class ReplayListTest : public RenderScene {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateFontGroupRenderers());
        CreateReplayBank();
        ResetSceneState();
        SaveRecording(kTrialSlot, 1, 4, 2, "ACE");
        SaveRecording(kRaceSlot, 0, 7, 5, "BOB");
        SaveWithWord(kBadCourseSlot, 24, 15);          // the header's course
        SaveWithWord(kBadMachineSlot, 320 + 4, 20);    // the first track's machine
    }
    void TearDown() override {
        ReleaseFontGroupRenderers();
        ResetSceneState();
        StopMusic();
    }
    void Enter(int scene) {
        scene_ = scene;
        SceneState().current = scene;
        SceneHandlersFor(scene).enter();
        steps.Release();
    }
    void Step(const Held& held = {}) {
        steps.Hold(held);
        SceneHandlersFor(scene_).update();
    }
    // Moves the cursor to row, confirms and leaves; the next screen.
    int Choose(int row) {
        for (int i = 0; i < row; ++i) {
            // Each Down is followed by an empty step so that the next Down is a fresh press and
            // not a held key.
            Step({{key::Down}});
            Step();
        }
        Step({{key::Return}});
        // The confirm itself has to request leaving; no extra updates are run before leave.
        EXPECT_EQ(SceneState().phase, kPhaseLeave);
        SceneHandlersFor(scene_).leave();
        return SceneState().next;
    }

    ScopedTempDir dir_;
    MenuSteps steps;
    int scene_ = 0;
};

TEST_F(ReplayListTest, EachSlotShowsItsReplayOrNoDataOrCantUse) {
    Enter(kWatchList);
    const char* trialMachine = menu_art::kMachineNameTexts[2].data();
    const char* raceMachine = menu_art::kMachineNameTexts[5].data();
    struct Case {
        int scene, slot;
        bool noData, cantUse;
        std::string machine, player, course, mode;
    };
    // The eight-car race in slot 12 is listed on both lists, but only the ghost list marks it
    // cantUse. An empty slot, a slot with a course or machine out of range, and slot 100 all read
    // as NO DATA. Slot 100 lies past pages 0 to 9 of ten rows each.
    const Case kCases[] = {
        {kGhostList, kTrialSlot, false, false, trialMachine, "ACE", CourseDisplayName(4), "TA"},
        {kGhostList, kRaceSlot, false, true, raceMachine, "BOB", CourseDisplayName(7), "GP"},
        {kWatchList, kRaceSlot, false, false, raceMachine, "BOB", CourseDisplayName(7), "GP"},
        {kWatchList, 0, true, false, "", "", "", ""},
        {kWatchList, kBadCourseSlot, true, false, "", "", "", ""},
        {kWatchList, kBadMachineSlot, true, false, "", "", "", ""},
        {kWatchList, 100, true, false, "", "", "", ""},
    };
    for (const Case& c : kCases) {
        const CReplayListLine line = ReplayListLine(c.scene, c.slot);
        const std::string what = std::to_string(c.scene) + "/" + std::to_string(c.slot);
        EXPECT_EQ(line.noData, c.noData) << what;
        EXPECT_EQ(line.cantUse, c.cantUse) << what;
        if (c.noData) continue;
        EXPECT_EQ(line.machine, c.machine) << what;
        EXPECT_EQ(line.player, c.player) << what;
        EXPECT_EQ(line.course, c.course) << what;
        EXPECT_EQ(line.mode, c.mode) << what;
    }
}

TEST_F(ReplayListTest, PagesWrapBothWays) {
    Enter(kWatchList);
    // Left on page 0 wraps to page 9 and plays exactly one sound, 36.
    Step({{key::Left}});
    EXPECT_EQ(ReplayListScene().page, 9);
    EXPECT_EQ(MenuSteps::Played(), std::vector<int>{36});
    // The empty step releases Left, so the following Right counts as a new press.
    Step();
    Step({{key::Right}});
    EXPECT_EQ(ReplayListScene().page, 0) << "Right on page 9 shows page 0";
}

TEST_F(ReplayListTest, AChosenSlotLeadsOnWithItsSetUpOrBackToTheMainMenu) {
    struct Case {
        int scene, row, next;
        bool setUp;  // the race set-up came from the replay
    };
    // On page 0 the row number equals the slot number, and row 10 is EXIT. The trial chosen on the
    // ghost list leads to 16, and the same trial on the watch list leads to 22. Empty rows and
    // EXIT lead to 3.
    constexpr Case kCases[] = {
        {kGhostList, kTrialSlot, 16, true},
        {kGhostList, kRaceSlot - 10, 3, false},  // page 0: slot 2 is empty
        {kWatchList, kTrialSlot, 22, true},
        {kWatchList, 0, 3, false},
        {kWatchList, 10, 3, false},  // EXIT
    };
    for (const Case& c : kCases) {
        ResetSceneState();
        // Machine 9 acts as a marker. It survives unless the chosen replay overwrote the race
        // set-up.
        SceneState().race.machine = 9;
        Enter(c.scene);
        EXPECT_EQ(Choose(c.row), c.next) << c.scene << "/" << c.row;
        const CRaceSetup& setup = SceneState().race;
        EXPECT_EQ(setup.machine, c.setUp ? 2 : 9) << c.scene << "/" << c.row;
        if (c.setUp) {
            EXPECT_EQ(setup.course, 4);
            EXPECT_EQ(setup.gameMode, 1);
            EXPECT_EQ(setup.variant, 1);
        }
    }

    // An eight-car race chosen on the ghost list anyway: loaded, but back to the main menu.
    ResetSceneState();
    Enter(kGhostList);
    // Right turns to page 1, where row 2 is slot 12, the eight-car race. Its gameMode 0 is loaded,
    // yet the scene still returns to 3.
    Step({{key::Right}});
    Step();
    EXPECT_EQ(Choose(kRaceSlot - 10), 3);
    EXPECT_EQ(SceneState().race.gameMode, 0);
}

TEST_F(ReplayListTest, RowsNeverFadeBelowAlpha40AndNeverOutshineTheScreen) {
    Enter(kWatchList);
    for (int step = 0; step < 50; ++step) {
        Step();
        const CReplayListScene& s = ReplayListScene();
        const uint32_t fade = s.fade >> 24;
        // The loop is inclusive, so it checks kReplayListRows + 1 colour entries.
        for (int row = 0; row <= kReplayListRows; ++row) {
            const uint32_t alpha = s.rowColours[row] >> 24;
            EXPECT_LE(alpha, fade) << "step " << step << " row " << row;
            // The floor is min(fade, 0x40). While the screen's own alpha is below 0x40, every row
            // simply matches it.
            EXPECT_GE(alpha, std::min(fade, 0x40u)) << "step " << step << " row " << row;
        }
    }
    // After 50 updates the cursor row reaches full alpha, while the other rows rest at the 0x40
    // floor.
    EXPECT_EQ(ReplayListScene().rowColours[0] >> 24, 0xFFu) << "the cursor row";
    EXPECT_EQ(ReplayListScene().rowColours[1] >> 24, 0x40u);
}

}  // namespace
