// The race HUD as queued on a 1024x768 screen: the remaining seconds, the lap list, the lap banner
// by view, the time-over rows, the pause menu's items and the result table's rows, and what a
// time turns into in each of the HUD's forms.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/app.h"
#include "layouts/hud_sprites.h"
#include "layouts/panel_model_set.h"
#include "race/replay_bank.h"
#include "render/font_group.h"
#include "render/model_library.h"
#include "render/render_device.h"
#include "render/render_queue.h"
#include "render/sprite_queue.h"
#include "render/texture_archive.h"
#include "screens/race/camera.h"
#include "screens/race/course_scenery.h"
#include "screens/race/name_labels.h"
#include "screens/race/race_hud.h"
#include "tests/screens/race_fixture.h"
#include "tests/support/game_data.h"
#include "tests/support/temp_dir.h"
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
}

TEST_F(RaceHudTest, ResultTableRowsFollowThePlacesAndThePlayersRowBlinks) {
    Enter(kSceneRace, 4, 2, kGameEightCars, kRaceSingle);
    CRaceState& r = RaceState();
    EnterTablePhase(kRaceResults);
    r.places = {2, 0, 1, 3, 4, 5, 6, 7};
    const auto shown = Draw();
    EXPECT_EQ(Count(shown, hud::kMachineName0, hud::kMachineName0 + 14), 8);
    // Each row's slot label at 96 is the picture of its racer's name: the computer driver of the
    // machine, "YOU" for the player.
    EXPECT_EQ(Count(shown, hud::kDriverLabel0, hud::kDriverLabel0 + 14), 7);
    EXPECT_EQ(Count(shown, hud::kPlayerLabel, hud::kPlayerLabel), 1);
    for (const Queued& q : shown) {
        if (q.entry == hud::kDriverLabel0 + r.carTypes[1]) {
            EXPECT_FLOAT_EQ(q.x - kLayoutX, 96);
            EXPECT_FLOAT_EQ(q.y - kLayoutY, 110) << "slot 1 won: the first row";
        }
    }
    EXPECT_EQ(Group(5).stringCount, 0) << "no name is printed over the table";
    r.tableCounter = 30;
    const auto blinked = Draw();
    EXPECT_EQ(Count(blinked, hud::kMachineName0, hud::kMachineName0 + 14), 7);
    EXPECT_EQ(Count(blinked, hud::kPlayerLabel, hud::kPlayerLabel), 0) << "the player's row is off every other 30 steps";
}

// A page of ten used slots, each with a name of the longest kind: all eleven rows print, the chosen
// one climbs to white and the others rest at 0x40F0F0F0.
TEST_F(RaceHudTest, SaveMenuPrintsEveryRowOfAFullPageAndRowsNotChosenRestAtTheirFloor) {
    ScopedTempDir dir;
    Enter(kSceneRace, 4, 2, kGameOneCar, kRaceSingle);
    CReplayBank& bank = *ReplayBank();
    bank.BeginRecording(4, kGameOneCar, 0);
    bank.SetTrackInfo(0, 14, 1, "WWWWWWWWWWWW");
    bank.SetHeaderPair(35'999, 999);
    bank.MarkRecordingComplete();
    ASSERT_EQ(bank.SaveReplay(0), platform::SaveResult::Saved);
    for (int slot = 1; slot < 10; ++slot)
        std::filesystem::copy_file(FormatReplayFileName(0), FormatReplayFileName(slot));
    bank.BuildReplayList();
    EnterSaveMenu();
    for (int step = 0; step < 40; ++step) UpdateMenuCursor();
    Draw();
    const CFontGroup& g = Group(5);
    ASSERT_EQ(g.stringCount, 11) << "\"NO SAVE\" and ten slots";
    for (int row = 0; row < 11; ++row)
        EXPECT_EQ(g.vertices[size_t(g.strings[size_t(row)].firstChar) * 6].diffuse, row == 0 ? 0xFFFFFFFFu : 0x40F0F0F0u)
            << "row " << row;
}

// The network results: the rows of the players shown, each player's name printed at (400, y + 4)
// where the points of a race's results stand.
TEST_F(RaceHudTest, NetworkResultsPrintEachPlayersNameInPlaceOfThePoints) {
    class Players final : public race_test::ActiveSession {
    public:
        CRaceNetSlot Slot(int slot) const override {
            CRaceNetSlot s;
            s.active = slot < 2;
            s.machine = 5;
            std::snprintf(s.name, sizeof s.name, "%s", slot == 0 ? "HOSTA" : "GUESTB");
            return s;
        }
    } network;
    SetRaceNetwork(&network);
    Enter(kSceneRace, 4, 2, kGameNetworkHost, kRaceSingle);
    CRaceState& r = RaceState();
    EnterTablePhase(kRaceNetworkResults);
    r.places = {1, 0, 2, 3, 4, 5, 6, 7};
    r.networkShown = {1, 1, 0, 0, 0, 0, 0, 0};
    const auto sprites = Draw();
    EXPECT_EQ(Count(sprites, hud::kPointsLabel, hud::kPointsLabel), 0) << "no points";
    EXPECT_EQ(Count(sprites, hud::kTimeDigit0, hud::kTimeDigit0 + 9), 0);
    const CFontGroup& g = Group(5);
    ASSERT_EQ(g.stringCount, 2);
    EXPECT_FLOAT_EQ(g.spacing, -10);
    const char* const names[] = {"HOSTA", "GUESTB"};  // in slot order; slot 1 won: the first row
    for (int slot = 0; slot < 2; ++slot) {
        const FontStringRecord& text = g.strings[size_t(slot)];
        EXPECT_FLOAT_EQ(text.penX - kLayoutX, 400);
        EXPECT_FLOAT_EQ(text.penY - kLayoutY, 110 + 41 * r.places[size_t(slot)] + 4);
        EXPECT_EQ(text.charCount, int(std::strlen(names[slot])));
        EXPECT_EQ(g.vertices[size_t(text.firstChar) * 6].diffuse, 0xFFF0F0F0u);
    }
}

// The HUD, the instruments and the name tags stay on screen under every phase's own screen; the
// only dims are the tints those screens name.
TEST_F(RaceHudTest, HudInstrumentsAndNameTagsStayUnderEveryPhase) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(GameDataDir().parent_path());
    constexpr int kCourse = 4, kMachine = 2;
    const int mapModel = int(CourseMapRow(kCourse).model >> 24);
    ASSERT_TRUE(LoadModel(CockpitPanelModel(kMachine)));
    ASSERT_TRUE(LoadModel(mapModel));
    GameOptions().SetViewMode(kCameraSpeedChase);
    if (!GameOptions().IsCourseMapShown()) GameOptions().ToggleCourseMap();
    Enter(kSceneRace, kCourse, kMachine, kGameEightCars, kRaceSingle);
    Steps(242);
    UpdateCamera();
    ApplyCameraTransforms();
    CRaceState& r = RaceState();
    const int label = Racers()[size_t(LocalSlot())].labelHandles[0];
    ASSERT_GE(label, 0);
    const auto labelParked = [&] {
        const FontStringRecord& s = Group(kNameLabelGroup).strings[size_t(label & 0xFFFF)];
        return s.penX == kParkedLabelX && s.penY == kParkedLabelY;
    };
    const auto queuedOfModel = [](int model) {
        int n = 0;
        for (int bucket = 0; bucket < kDrawTypeCount; ++bucket)
            for (int i = 0; i < DrawBucketCount(bucket); ++i) n += int(DrawBucketPart(bucket, i) >> 24) == model;
        return n;
    };
    struct Case {
        int phase;
        uint32_t tint;  // the one screen tint of the phase, 0 for none
    };
    const Case cases[] = {
        {kRaceRacing, 0},           {kRacePause, 0},          {kRaceTimeOver, 0xB446284A},
        {kRaceGoal, 0},             {kRaceResultBanner, 0},   {kRaceResults, 0},
        {kRaceStandings, 0},        {kRaceSaveReplay, 0},     {kRaceRetry, 0},
        {kRaceGameOver, 0x80000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        EnterTablePhase(c.phase);
        r.phase = c.phase;
        r.hudAlpha = 0;  // the result banner, save and retry menus tint with it: clear here
        r.pauseTitleColour = kOpaqueWhite;
        r.fadeColour = kOpaqueWhite;
        EnableRaceFontGroups(c.phase);
        ClearDrawQueues();
        const auto sprites = Draw();
        EXPECT_EQ(Count(sprites, hud::kLargeDigit0, hud::kLargeDigit0 + 9), 2) << "the remaining seconds";
        EXPECT_GE(Count(sprites, hud::kPlace0, hud::kPlace0 + 7), 1) << "the place";
        EXPECT_GE(Group(3).stringCount, 6 + 4) << "the best-time box and the lap list";
        EXPECT_EQ(Group(6).stringCount, 1) << "the lap counter";
        for (int group : {3, 6, kNameLabelGroup}) EXPECT_EQ(Group(group).enabled, 1) << "group " << group;
        EXPECT_GT(queuedOfModel(CockpitPanelModel(kMachine)), 0) << "the cockpit panel";
        EXPECT_GT(queuedOfModel(mapModel), 0) << "the course map";
        EXPECT_FALSE(labelParked()) << "the player's name tag";
        std::vector<uint32_t> tints;
        for (int i = 0; i < SpriteQueueCount(); ++i) {
            const CSpriteEntry& e = SpriteQueueEntry(i);
            if (e.texture == MakeTextureHandle(0, 36) && e.colour >> 24 != 0) tints.push_back(e.colour);
        }
        EXPECT_EQ(tints, c.tint ? std::vector<uint32_t>{c.tint} : std::vector<uint32_t>{});
    }
    // The name-tag switch alone parks the tags.
    ToggleNameTags();
    Draw();
    EXPECT_TRUE(labelParked());
    ToggleNameTags();
    ClearDrawQueues();
    UnloadAllModels();
    std::filesystem::current_path(previous);
}

// The texts printed into a group of the large font, read back from the sheet cell each quad
// shows (spaces print nothing).
std::vector<std::string> PrintedTexts(const CFontGroup& g) {
    constexpr std::string_view kCells = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-/#$.,_@'\"";
    std::vector<std::string> texts;
    for (int s = 0; s < g.stringCount; ++s) {
        const FontStringRecord& record = g.strings[size_t(s)];
        std::string& text = texts.emplace_back();
        for (int c = record.firstChar; c < record.firstChar + record.charCount; ++c) {
            const gfx::VertexScreen* quad = &g.vertices[size_t(c * 6)];
            float u = quad[0].u, v = quad[0].v;
            for (int k = 1; k < 6; ++k) u = std::min(u, quad[k].u), v = std::min(v, quad[k].v);
            const size_t cell = size_t(int(u * 256) / 32 + 8 * (int(v * 256) / 32));
            text += cell < kCells.size() ? kCells[cell] : '?';
        }
    }
    return texts;
}

TEST_F(RaceHudTest, SaveMenuRowsNameTheMachineAsTheOtherScreensDo) {
    ScopedTempDir dir;
    CReplayBank& bank = *ReplayBank();
    bank.BeginRecording(4, kGameOneCar, 2);
    bank.SetTrackInfo(0, 2, 1, "ACE");
    bank.MarkRecordingComplete();
    ASSERT_EQ(bank.SaveReplay(0), platform::SaveResult::Saved);
    Enter(kSceneRace, 4, 2, kGameOneCar, kRaceChampionship);
    EnterSaveMenu();
    Draw();
    const std::vector<std::string> rows = PrintedTexts(Group(5));
    EXPECT_NE(std::find(rows.begin(), rows.end(), "DATA000'00\"000VOLANTEACE"), rows.end())
        << "slot 0: its time, the machine's name and the player's";
    EXPECT_NE(std::find(rows.begin(), rows.end(), "DATA01NODATA"), rows.end());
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
