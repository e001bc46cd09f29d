// The race HUD as queued on a 1024x768 screen: the remaining seconds, the lap list, the lap banner
// by view, the time-over rows, the pause menu's items and the result table's rows.

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "core/app.h"
#include "render/font_group.h"
#include "render/render_device.h"
#include "render/render_queue.h"
#include "render/sprite_queue.h"
#include "render/texture_archive.h"
#include "screens/race/camera.h"
#include "screens/race/hud_sprites.h"
#include "screens/race/name_labels.h"
#include "screens/race/race_hud.h"
#include "tests/screens/race_fixture.h"
#include "tests/support/recording_device.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
// Where the 640x480 layout lands on this screen.
constexpr float kLayoutX = (kWidth - 640) / 2.0f, kLayoutY = (kHeight - 480) * 0.3f;

class RaceHudTest : public race_test::RaceScreenTest {
protected:
    RaceHudTest() : device(kWidth, kHeight), scoped(&device) {}
    void SetUp() override {
        RaceScreenTest::SetUp();
        savedWidth_ = ScreenWidth;
        savedHeight_ = ScreenHeight;
        ScreenWidth = kWidth;
        ScreenHeight = kHeight;
        ASSERT_TRUE(CreateFontGroupRenderers());
    }
    void TearDown() override {
        ReleaseFontGroupRenderers();
        PresentSpriteQueue();
        ScreenWidth = savedWidth_;
        ScreenHeight = savedHeight_;
        RaceScreenTest::TearDown();
    }

    // The HUD sprites of one frame: entry and position of each.
    struct Queued {
        int entry;
        float x, y;
    };
    std::vector<Queued> Draw() {
        PresentSpriteQueue();  // a clean queue
        DrawRaceScene();
        std::vector<Queued> out;
        for (int i = 0; i < SpriteQueueCount(); ++i) {
            const CSpriteEntry& e = SpriteQueueEntry(i);
            if (int(e.texture >> 24) == hud::kGroup) out.push_back({int(e.texture & 0xFFFFFF), e.x, e.y});
        }
        return out;
    }
    static int Count(const std::vector<Queued>& sprites, int first, int last) {
        int n = 0;
        for (const Queued& q : sprites) n += q.entry >= first && q.entry <= last;
        return n;
    }
    static const CFontGroup& Group(int standard) { return *MainFontGroups().Group(StandardFontGroup(standard)); }

    fake::RecordingDevice device;
    ScopedRenderDevice scoped;

private:
    int savedWidth_ = 0, savedHeight_ = 0;
};

TEST_F(RaceHudTest, RemainingSecondsTopCentreAtMostNinetyNineAndNoneInNetworkRaces) {
    struct Case {
        int gameMode;
        int remaining;
        int tens, ones;  // -1: not shown
    };
    const Case cases[] = {
        {kGameOneCar, 100 * 60, 9, 9},
        {kGameEightCars, 65 * 60 + 59, 6, 5},
        {kGameOneCar, 59, 0, 0},
        {kGameNetworkHost, 60 * 60, -1, -1},
    };
    for (const Case& c : cases) {
        Enter(kSceneRace, 4, 2, c.gameMode, kRaceSingle);
        RaceState().remainingTime = c.remaining;
        const auto sprites = Draw();
        std::vector<Queued> digits;
        for (const Queued& q : sprites)
            if (q.entry >= hud::kLargeDigit0 && q.entry < hud::kLargeDigit0 + 10) digits.push_back(q);
        if (c.tens < 0) {
            EXPECT_TRUE(digits.empty()) << "a network race shows no clock";
            continue;
        }
        ASSERT_EQ(digits.size(), 2u) << c.remaining;
        EXPECT_EQ(digits[0].entry, hud::kLargeDigit0 + c.tens);
        EXPECT_EQ(digits[1].entry, hud::kLargeDigit0 + c.ones);
        EXPECT_FLOAT_EQ(digits[0].x, kWidth / 2 - 48);
        EXPECT_FLOAT_EQ(digits[1].x, kWidth / 2);
        EXPECT_EQ(Count(sprites, hud::kPlace0, hud::kPlace0 + 7), c.gameMode == kGameEightCars ? 1 : 0)
            << "the place shows in an eight-car race";
    }
}

TEST_F(RaceHudTest, LapListShowsTheLastEightLapsAndTheCounterBelowThem) {
    GameOptions().SetRounds(3);  // 12 laps
    Enter(kSceneRace, 4, 2, kGameOneCar, kRaceChampionship);
    RaceState().lapsDone = 10;
    Draw();
    const float x0 = kWidth - 96;
    std::vector<float> rows;
    const CFontGroup& times = Group(3);
    for (int i = 0; i < times.stringCount; ++i) {
        const FontStringRecord& s = times.strings[size_t(i)];
        if (s.penX == x0 && s.penY >= 68) rows.push_back(s.penY);
    }
    ASSERT_EQ(rows.size(), 8u) << "laps 3 to 10 and the running 11th";
    EXPECT_FLOAT_EQ(rows.front(), 68);
    EXPECT_FLOAT_EQ(rows.back(), 68 + 20 * 7);
    ASSERT_EQ(Group(6).stringCount, 1);
    EXPECT_FLOAT_EQ(Group(6).strings[0].penY, 68 + 20 * 8);
    EXPECT_EQ(Group(6).strings[0].charCount, 5) << "\"11/12\"";
}

TEST_F(RaceHudTest, LapBannerSitsLowerInTheCockpitView) {
    for (const int view : {4, 5}) {
        GameOptions().SetViewMode(view);
        Enter(kSceneRace, 4, 2, kGameOneCar, kRaceChampionship);
        Steps(242);  // into the race, the view applied
        RaceState().lapBannerTimer = 50;
        RaceState().lapBannerKind = 1;
        RaceState().lapsDone = 1;
        const auto sprites = Draw();
        int found = 0;
        for (const Queued& q : sprites) {
            if (q.entry != hud::kLapBannerValid) continue;
            ++found;
            EXPECT_FLOAT_EQ(q.y, (view == 5 ? 128.0f : 96.0f) * kHeight / 480) << "view " << view;
            EXPECT_FLOAT_EQ(q.x, 0.4f * kWidth);
        }
        EXPECT_EQ(found, 1);
    }
}

TEST_F(RaceHudTest, TimeOverListsOnlyTheLapRowsThatFit) {
    GameOptions().SetRounds(5);  // 32 laps
    Enter(kSceneRace, 4, 2, kGameOneCar, kRaceChampionship);
    RaceState().phase = kRaceTimeOver;
    RaceState().lapsDone = 2;
    const auto sprites = Draw();
    std::set<float> rows;
    for (const Queued& q : sprites)
        if (q.x == kLayoutX + 296 + 32) rows.insert(q.y - kLayoutY);
    EXPECT_EQ(rows, (std::set<float>{183, 272, 320, 368, 416})) << "the total, then the laps that fit the screen";
}

TEST_F(RaceHudTest, PauseMenuShowsTwoOrThreeItems) {
    for (const int raceType : {kRaceSingle, kRaceChampionship}) {
        Enter(kSceneRace, 4, 2, kGameEightCars, raceType);
        RaceState().phase = kRacePause;
        const auto sprites = Draw();
        EXPECT_EQ(Count(sprites, hud::kPauseTitle, hud::kPauseTitle), 1);
        EXPECT_EQ(Count(sprites, hud::kPauseResume, hud::kPauseQuit), raceType == kRaceSingle ? 3 : 2);
        EXPECT_EQ(Count(sprites, hud::kPauseRetry, hud::kPauseRetry), raceType == kRaceSingle ? 1 : 0);
    }
}

TEST_F(RaceHudTest, ResultTableRowsFollowThePlacesAndThePlayersRowBlinks) {
    Enter(kSceneRace, 4, 2, kGameEightCars, kRaceSingle);
    CRaceState& r = RaceState();
    EnterTablePhase(kRaceResults);
    r.places = {2, 0, 1, 3, 4, 5, 6, 7};
    const auto shown = Draw();
    EXPECT_EQ(Count(shown, hud::kSlotLabel0, hud::kSlotLabel0 + 7), 8);
    for (const Queued& q : shown) {
        if (q.entry == hud::kSlotLabel0 + 1) {
            EXPECT_FLOAT_EQ(q.y - kLayoutY, 110) << "slot 1 won: the first row";
        }
    }
    r.tableCounter = 30;
    const auto blinked = Draw();
    EXPECT_EQ(Count(blinked, hud::kSlotLabel0, hud::kSlotLabel0 + 7), 7);
    EXPECT_EQ(Count(blinked, hud::kSlotLabel0, hud::kSlotLabel0), 0) << "the player's row is off every other 30 steps";
}

TEST_F(RaceHudTest, PlayersNameTagIsParkedWhileSeenFromItsCockpit) {
    GameOptions().SetViewMode(kCameraSpeedChase);
    Enter(kSceneRace, 4, 2, kGameEightCars, kRaceSingle);
    Steps(242);
    const int handle = Racers()[size_t(LocalSlot())].labelHandles[0];
    ASSERT_GE(handle, 0);
    const auto pen = [&] {
        const FontStringRecord& s = Group(kNameLabelGroup).strings[size_t(handle & 0xFFFF)];
        return std::pair{s.penX, s.penY};
    };
    UpdateCamera();  // the frame's own camera steps, which the race steps leave to the main loop
    ApplyCameraTransforms();
    Draw();
    EXPECT_NE(pen(), std::pair(kParkedLabelX, kParkedLabelY)) << "above the car in the chase view";
    RaceState().raceView = kCameraCockpit;
    Draw();
    EXPECT_EQ(pen(), std::pair(kParkedLabelX, kParkedLabelY));
}

}  // namespace
