// The race HUD as queued on a 1024x768 screen: the remaining seconds, the lap list, the lap banner
// by view, the time-over rows, the pause menu's items and the result table's rows, and what a
// time turns into in each of the HUD's forms.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/app.h"
#include "layouts/hud_sprites.h"
#include "render/font_group.h"
#include "render/render_device.h"
#include "render/render_queue.h"
#include "render/sprite_queue.h"
#include "render/texture_archive.h"
#include "screens/race/camera.h"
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

    // The time glyphs queued since the queue was last presented, as text: digits, ' and ", '-' for
    // a blank digit and '<' for the minus sign; with markBelow, '?' for a sprite of the ten just
    // below the digits (where a digit that went negative lands; the remaining seconds' otherwise).
    static std::string QueuedTimeGlyphs(bool markBelow = true) {
        std::string out;
        for (int i = 0; i < SpriteQueueCount(); ++i) {
            const CSpriteEntry& e = SpriteQueueEntry(i);
            const int entry = int(e.texture & 0xFFFFFF);
            if (int(e.texture >> 24) != hud::kGroup || entry < hud::kTimeDigit0 - (markBelow ? 10 : 0) ||
                entry > hud::kTimeMinus)
                continue;
            if (entry >= hud::kTimeDigit0 && entry < hud::kTimeDigit0 + 10)
                out += char('0' + entry - hud::kTimeDigit0);
            else if (entry == hud::kTimeApostrophe)
                out += '\'';
            else if (entry == hud::kTimeQuote)
                out += '"';
            else if (entry == hud::kTimeDash)
                out += '-';
            else if (entry == hud::kTimeMinus)
                out += '<';
            else
                out += '?';
        }
        return out;
    }
    // The text of the last string printed into a standard group, read back from its glyphs.
    static std::string LastString(int standard) {
        const CFontGroup& g = Group(standard);
        if (g.stringCount == 0) return {};
        const FontStringRecord& s = g.strings[size_t(g.stringCount - 1)];
        std::string text;
        for (int k = s.firstChar; k < s.firstChar + s.charCount; ++k) {
            const gfx::VertexScreen& v = g.vertices[size_t(k) * 6];
            char found = '?';
            for (int c = 33; c < 127; ++c) {
                const FontGlyph& glyph = MainFontGroups().Glyph(g.fontType, char(c));
                if (glyph.present && glyph.u0 == v.u && glyph.v0 == v.v) found = char(c);
            }
            text += found;
        }
        return text;
    }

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
    ASSERT_EQ(Group(6).stringCount, 5) << "the counter and its outline";
    const FontStringRecord& counter = Group(6).strings[4];
    EXPECT_FLOAT_EQ(counter.penX, x0 + 20);
    EXPECT_FLOAT_EQ(counter.penY, 68 + 20 * 8);
    EXPECT_EQ(counter.charCount, 5) << "\"11/12\"";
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

// A time in the small text, the digit sprites and the blank form. Times below zero (a correction
// larger than the frames, as a replay file may hold) show as zero.
TEST_F(RaceHudTest, TimesShowAsSmallTextAndDigitSprites) {
    Enter(kSceneRace, 4, 2, kGameOneCar, kRaceSingle);
    struct Case {
        int32_t frames, correction;
        const char* text;
        const char* digits;
    };
    const Case cases[] = {
        {0, 0, "0.00.000", "0'00\"000"},
        {1, 0, "0.00.016", "0'00\"016"},
        {3'599, 0, "0.59.983", "0'59\"983"},
        {3'600, 1, "0.59.999", "0'59\"999"},  // just under a minute
        {3'600, 0, "1.00.000", "1'00\"000"},
        {35'998, 0, "9.59.966", "9'59\"966"},  // the longest time before the cap
        {35'999, 0, "9.59.999", "9'59\"999"},
        {2'000'000, 0, "9.59.999", "9'59\"999"},
        {60, 1'001, "0.00.000", "0'00\"000"},  // below zero
        {-61, 0, "0.00.000", "0'00\"000"},
        {60, -1'500, "0.02.500", "0'02\"500"},  // a correction below -999 from a file carries a second
        {600, -2'147'483'647 - 1, "9.59.999", "9'59\"999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, correction " << c.correction);
        ClearRaceFontGroup(3);
        DrawSmallTime(c.frames, c.correction, 100, 100, 0xFFFFFFFF);
        EXPECT_EQ(LastString(3), c.text);
        PresentSpriteQueue();
        DrawTimeDigits(c.frames, c.correction, 296, 183, 0xFFFFFFFF);
        EXPECT_EQ(QueuedTimeGlyphs(), c.digits);
    }
    PresentSpriteQueue();
    DrawBlankTime(296, 183, 0xFFFFFFFF);
    EXPECT_EQ(QueuedTimeGlyphs(), "-'--\"---");
}

// The lap banner shows the lap's time, and against a ghost the difference to the ghost's time
// there, a minus first when the player is ahead.
TEST_F(RaceHudTest, LapBannerShowsTheLapOrItsDifferenceToTheGhost) {
    struct Case {
        int raceType;
        int32_t lap, lapCorrection, ghost, ghostCorrection;  // frames and milliseconds
        const char* shown;
    };
    const Case cases[] = {
        {kRaceSingle, 3'599, 0, 0, 0, "0'59\"983"},
        {kRaceGhost, 3'600, 0, 3'600, 0, "0'00\"000"},      // level
        {kRaceGhost, 3'540, 0, 3'600, 0, "<0'01\"000"},     // a second ahead
        {kRaceGhost, 3'660, 0, 3'600, 0, "0'01\"000"},      // a second behind
        {kRaceGhost, 3'601, 0, 3'600, 0, "0'00\"016"},      // one frame behind
        {kRaceGhost, 3'600, 0, 3'600, 1, "0'00\"001"},      // the ghost's correction counts
        {kRaceGhost, 3'600, 999, 3'600, 0, "<0'00\"999"},   // and the player's
        {kRaceGhost, 35'999, 0, 60, 0, "9'58\"999"},        // the longest difference
        {kRaceGhost, 60, 0, 35'999, 0, "<9'58\"999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lap << "/" << c.lapCorrection << " against " << c.ghost << "/"
                                        << c.ghostCorrection);
        Enter(kSceneRace, 4, 2, kGameOneCar, c.raceType);
        CReplayBank& bank = *ReplayBank();
        bank.SetLapTime(0, c.ghost, 0);
        bank.SetLapTime(1, 0, c.ghostCorrection);  // the ghost's sum of laps 0..n takes lap n+1's correction
        bank.CopyRecordingToPlayback();
        CRaceState& r = RaceState();
        r.phase = kRaceRacing;
        r.lapsDone = 1;
        r.lapFrames[0] = c.lap;
        r.lapCorrections[0] = c.lapCorrection;
        r.lapBannerTimer = 50;
        r.lapBannerKind = 1;
        Draw();
        EXPECT_EQ(QueuedTimeGlyphs(false), c.shown);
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
    // Faded in, the title and every item (128 x 32 each) lie on a dark panel smaller than the screen.
    RaceState().pauseTitleColour = kOpaqueWhite;
    const auto sprites = Draw();
    std::vector<CSpriteEntry> panels;
    for (int i = 0; i < SpriteQueueCount(); ++i) {
        const CSpriteEntry& e = SpriteQueueEntry(i);
        if (e.texture == MakeTextureHandle(0, 36) && e.colour >> 24 >= 0xC0 && (e.colour & 0xFFFFFF) == 0 &&
            e.scaleX * 32 < float(kWidth))
            panels.push_back(e);
    }
    ASSERT_EQ(panels.size(), 1u);
    const CSpriteEntry& p = panels[0];
    for (const Queued& q : sprites)
        if (q.entry >= hud::kPauseTitle && q.entry <= hud::kPauseQuit) {
            EXPECT_TRUE(q.x >= p.x && q.y >= p.y && q.x + 128 <= p.x + p.scaleX * 32 && q.y + 32 <= p.y + p.scaleY * 32)
                << "entry " << q.entry << " off the panel";
        }
}

TEST_F(RaceHudTest, ResultTableRowsFollowThePlacesAndThePlayersRowBlinks) {
    Enter(kSceneRace, 4, 2, kGameEightCars, kRaceSingle);
    CRaceState& r = RaceState();
    EnterTablePhase(kRaceResults);
    r.places = {2, 0, 1, 3, 4, 5, 6, 7};
    const auto shown = Draw();
    EXPECT_EQ(Count(shown, hud::kMachineName0, hud::kMachineName0 + 14), 8);
    const int slot1 = hud::kMachineName0 + r.carTypes[1], slot0 = hud::kMachineName0 + r.carTypes[0];
    for (const Queued& q : shown) {
        if (q.entry == slot1) {
            EXPECT_FLOAT_EQ(q.y - kLayoutY, 110) << "slot 1 won: the first row";
        }
    }
    EXPECT_EQ(Group(5).stringCount, 8 * 5) << "each racer's name, outlined";
    r.tableCounter = 30;
    const auto blinked = Draw();
    EXPECT_EQ(Count(blinked, hud::kMachineName0, hud::kMachineName0 + 14), 7);
    EXPECT_EQ(Count(blinked, slot0, slot0), 0) << "the player's row is off every other 30 steps";
    EXPECT_EQ(Group(5).stringCount, 7 * 5);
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
