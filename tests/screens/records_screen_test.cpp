// The course-records screen: pages advance on a confirm press and fade out, the screen leaves
// for the main menu after the sixth page, and each page lays out its course's five best races
// and laps from the all-time table.

#include "screens/records_screen.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/input.h"
#include "core/scene_state.h"
#include "race/best_time_table.h"
#include "render/font_group.h"
#include "render/sprite_queue.h"
#include "render/texture_archive.h"
#include "tests/render/render_test_scene.h"

namespace {

// Drives the records screen through its static Enter, Update, Draw and Leave functions on a
// 1024x768 render scene, with input fed through the shared key arrays. SetUp copies the all-time
// table and TearDown writes the copy back, so a test may overwrite rows without affecting later
// tests. Font-group renderers are created before any Enter call because the screen's groups must
// be valid (non-negative) after Enter; Leave sets them to -1.
class RecordsScreenTest : public RenderScene {
protected:
    RecordsScreenTest() : RenderScene(1024, 768) {}
    void SetUp() override {
        ASSERT_TRUE(CreateFontGroupRenderers());
        std::memset(InputState().keys, 0, sizeof InputState().keys);
        std::memset(InputState().prevKeys, 0, sizeof InputState().prevKeys);
        savedTable_ = AllTimeTable();
    }
    void TearDown() override {
        AllTimeTable() = savedTable_;
        ReleaseFontGroupRenderers();
    }
    void Step(bool confirm) {
        // Clearing the previous-key array on every step means Space never looks held, so each
        // confirm reads as a new press.
        std::memset(InputState().prevKeys, 0, sizeof InputState().prevKeys);
        // 0x80 is the value the screen reads as Space being down; 0 releases it.
        InputState().keys[key::Space] = confirm ? 0x80 : 0;
        CRecordsScreen::Update();
    }

    CBestTimeTable savedTable_;
};

TEST_F(RecordsScreenTest, PagesFadeInAdvanceOnConfirmAndLeaveForTheMainMenu) {
    CRecordsScreen::Enter();
    const CRecordsScreenState& s = RecordsScreenState();
    EXPECT_EQ(SceneState().phase, kPhaseUpdate);
    for (int group : s.groups) EXPECT_GE(group, 0);
    // The fade colour starts as white with alpha 0. Two quiet updates raise the alpha to 0x08.
    EXPECT_EQ(s.fade, 0x00FFFFFFu);

    Step(false);
    Step(false);
    EXPECT_EQ(s.fade, 0x08FFFFFFu);
    EXPECT_EQ(s.subState, 0);

    // Each of the six pages follows the same pattern. A confirm sets the page and the odd subState
    // 2*page+1. Then 32 updates pass while the page is still fading, and the 33rd update brings
    // the alpha to 0. The sixth page's fade-out switches the phase to leave.
    for (int page = 0; page < 6; ++page) {
        Step(true);
        EXPECT_EQ(s.page, page);
        EXPECT_EQ(s.subState, 2 * page + 1);
        for (int i = 0; i < 32; ++i) Step(false);
        EXPECT_EQ(s.subState, 2 * page + 1) << "still fading out";
        Step(false);
        EXPECT_EQ(s.fade & 0xFF000000u, 0u);
    }
    EXPECT_EQ(SceneState().phase, kPhaseLeave);

    CRecordsScreen::Leave();
    // Scene 3 is the main menu named in the file header.
    EXPECT_EQ(SceneState().next, 3);
    for (int group : s.groups) EXPECT_EQ(group, -1);
}

TEST_F(RecordsScreenTest, PageShowsTheCourseBestFiveRacesAndLapsScaledToTheScreen) {
    RestoreDefaultRecordTables();
    // Row 4 is reset to the default row, and then entry 1's lap machine is set to 14. That value
    // shows up in the second lap sprite's texture index, 6 + 14 = 20.
    AllTimeTable().rows[4] = MakeDefaultRecordRow();
    AllTimeTable().rows[4][CBestTimeTable::kLapMachine + 1] = 14;
    CRecordsScreen::Enter();
    CRecordsScreen::Draw();

    // Four frame sprites, two headings, then five race entries and five lap entries.
    ASSERT_EQ(SpriteQueueCount(), 4 + 2 + 10);
    const CSpriteEntry& corner = SpriteQueueEntry(3);
    EXPECT_EQ(corner.texture, MakeTextureHandle(112, 3));
    // Every coordinate is scaled by 1.6, which equals both 1024/640 and 768/480 for this scene
    // size.
    EXPECT_FLOAT_EQ(corner.x, 512 * 1.6f);
    EXPECT_FLOAT_EQ(corner.y, 85 * 1.6f);
    EXPECT_FLOAT_EQ(corner.scaleX, 1.6f);
    // Race entry 0 of course 4 (the first record course): machine 0 at (160, 104).
    const CSpriteEntry& firstRace = SpriteQueueEntry(5);
    EXPECT_EQ(firstRace.texture, MakeTextureHandle(112, 6 + 0));
    EXPECT_FLOAT_EQ(firstRace.y, 104 * 1.6f);
    // Lap entry 1 at y 256 + 26.
    const CSpriteEntry& secondLap = SpriteQueueEntry(12);
    EXPECT_EQ(secondLap.texture, MakeTextureHandle(112, 6 + 14));
    EXPECT_FLOAT_EQ(secondLap.y, (256 + 26) * 1.6f);

    const CRecordsScreenState& s = RecordsScreenState();
    // Group 0 holds the single title string, and groups 1 and 2 hold one string per race or lap
    // entry.
    EXPECT_EQ(MainFontGroups().Group(s.groups[0])->stringCount, 1);
    EXPECT_EQ(MainFontGroups().Group(s.groups[1])->stringCount, 5);
    EXPECT_EQ(MainFontGroups().Group(s.groups[2])->stringCount, 5);
    CRecordsScreen::Leave();
}

}  // namespace
