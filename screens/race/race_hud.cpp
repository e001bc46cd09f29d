/*
 * Draws the race screen's heads-up display and overlays each frame, and sets up the font groups,
 * name labels and menus they use. DrawRaceScene drives it: by scene, game mode, network readiness
 * and race phase it picks the cars, cockpit, scenery, map, time boxes, lap list and one phase
 * overlay, then particles and replay marks. Times arrive as a frame count plus a correction and
 * reach the screen as glyph sprites or text through ShownTime. Text goes through the main font
 * groups, where a group must be selected before its scale, spacing, colour and position are set.
 */
#include "screens/race/race_hud.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/app.h"
#include "core/game_options.h"
#include "core/scene_state.h"
#include "layouts/hud_sprites.h"
#include "layouts/menu_art.h"
#include "race/best_time_table.h"
#include "race/replay_bank.h"
#include "render/draw2d.h"
#include "render/font_group.h"
#include "screens/race/race_effects.h"
#include "render/render_frame.h"
#include "render/sprite_queue.h"
#include "render/texture_archive.h"
#include "screens/race/name_labels.h"
#include "screens/race/camera.h"
#include "screens/race/car_drawing.h"
#include "screens/menu_widgets.h"
#include "screens/race/cockpit_panel.h"
#include "screens/race/course_scenery.h"
#include "screens/race/race_network.h"
#include "screens/race/race_scene.h"
#include "screens/race/race_state.h"
#include "screens/records_screen.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRecordColour = 0xFFFF4444;
constexpr uint32_t kOverlayTint = 0xB446284A;
constexpr uint32_t kWaitingTint = 0xFF000000;
constexpr uint32_t kGameOverTint = 0x80000000;
constexpr uint32_t kNetworkNameColour = 0xFFF0F0F0;
constexpr uint32_t kSaveRowFloor = 0x40F0F0F0;  // the least a save or retry row not chosen fades to

// Standard group numbers; SelectGroup maps each through StandardFontGroup before selecting it.
constexpr int kGroupTimes = 3, kGroupLapCounter = 6, kGroupCourseName = 1, kGroupNames = 4, kGroupMenu = 5;

// The digit-sprite form: minute, apostrophe, two second digits, quote, three millisecond digits.
constexpr float kTimeGlyphX[8] = {32, 64, 80, 112, 144, 160, 192, 224};
// The banner form: the same glyphs at these fractions of half the screen width.
constexpr float kBannerGlyphX[8] = {0.05f, 0.1f, 0.125f, 0.175f, 0.225f, 0.25f, 0.3f, 0.35f};

constexpr int kLapListRows = 8;
// A table row sits at y = 110 + 41 * row in layout units, so the eighth row (row 7) lands at 397,
// above the footer at 438.
constexpr int kTableRowsY = 110, kTableRowPitch = 41;
constexpr int kTimeOverRowsY = 272, kTimeOverRowPitch = 48, kTimeDigitHeight = 48;

// Every HUD sprite comes from the hud texture group, and the entry picks the picture.
uint32_t Sprite(int entry) { return MakeTextureHandle(hud::kGroup, entry); }
float W() { return float(ScreenWidth); }
float H() { return float(ScreenHeight); }

// A sprite of the 640x480 layout, placed without scaling.
void Layout(int entry, float x, float y, uint32_t colour = kWhite, float scale = 1) {
    QueueSpriteCentered(Sprite(entry), x, y, scale, scale, 0, 0, 0, colour);
}
// A sprite at back-buffer pixels.
void Pixel(int entry, float x, float y, float sx, float sy, uint32_t colour = kWhite) {
    QueueSprite(Sprite(entry), x, y, sx, sy, 0, 0, 0, colour);
}

CFontGroupSet& Fonts() { return MainFontGroups(); }

// Select must return exactly 1; any other result counts as failure, and callers then skip their
// text.
bool SelectGroup(int standardGroup) { return Fonts().Select(StandardFontGroup(standardGroup)) == 1; }

// A time as the HUD shows it. A correction larger than its frames (a replay file may hold any)
// would borrow below zero; such a time shows as 0'00"000, never as a negative digit.
RecordTime ShownTime(int32_t frames, int32_t correction) {
    const RecordTime t = FramesToTime(frames, correction);
    return t.minutes < 0 ? RecordTime{0, 0, 0} : t;
}

// Eight sprite entries in the order kTimeGlyphX places them.
struct TimeGlyphs {
    int glyph[8];
};

TimeGlyphs GlyphsOf(int32_t frames, int32_t correction) {
    const RecordTime t = ShownTime(frames, correction);
    // Only the ones digit of the minutes is kept: 12 minutes, 3 seconds and 456 ms give the glyphs
    // for 2, ', 0, 3, ", 4, 5, 6.
    return {{hud::kTimeDigit0 + t.minutes % 10, hud::kTimeApostrophe, hud::kTimeDigit0 + t.seconds / 10,
             hud::kTimeDigit0 + t.seconds % 10, hud::kTimeQuote, hud::kTimeDigit0 + t.milliseconds / 100,
             hud::kTimeDigit0 + t.milliseconds / 10 % 10, hud::kTimeDigit0 + t.milliseconds % 10}};
}

// A time in banner digits; signed adds a minus first when the difference is negative.
void DrawBannerTime(int32_t frames, int32_t correction, float x, float y, bool minus) {
    // The glyphs are drawn at half size, scaled to the screen (at 1280x960, sx = 1280 / 640 * 0.5
    // = 1), and y is turned from 480-line layout units into pixels.
    const float sx = W() / 640 * 0.5f, sy = H() / 480 * 0.5f;
    const float py = y * H() / 480;
    if (minus) Pixel(hud::kTimeMinus, x, py, sx, sy);
    const TimeGlyphs g = GlyphsOf(frames, correction);
    for (int k = 0; k < 8; ++k) Pixel(g.glyph[k], x + kBannerGlyphX[k] * W() / 2, py, sx, sy);
}

// Unlike ShownTime there is no clamp, so a time that borrows below zero gives a negative count.
int32_t TimeMs(int32_t frames, int32_t correction) {
    const RecordTime t = FramesToTime(frames, correction);
    return t.minutes * 60000 + t.seconds * 1000 + t.milliseconds;
}

// Milliseconds back into a frame count and correction that FramesToTime shows as them.
void MsToFrames(int32_t ms, int32_t& frames, int32_t& correction) {
    // For 1000 ms: frames = 61 and correction = int(61 * 16.67) - 1000 = 1016 - 1000 = 16, one
    // frame more than needed with the excess taken back as correction; 16.666... is 1000/60, the
    // milliseconds per frame at the 60 frames a second the line above uses.
    frames = ms * 60 / 1000 + 1;
    correction = int32_t(double(frames) * 16.666666666666668) - ms;
    // If the truncated product falls below ms, the whole frames below ms are used with no
    // correction.
    if (correction < 0) {
        frames = ms * 60 / 1000;
        correction = 0;
    }
}

// Text at back-buffer pixels into the current group.
void Print(float x, float y, uint32_t colour, const char* text) {
    Fonts().SetPos(x, y);
    Fonts().SetColour(colour);
    Fonts().PrintString(text);
}

// Positions are in the centred 640x480 layout; nothing is printed when the group cannot be
// selected.
void PrintLayout(int group, float x, float y, float scale, float spacing, uint32_t colour, const char* text) {
    if (!SelectGroup(group)) return;
    const Vec2 at = CentredLayoutPoint(x, y);
    Fonts().SetScale(scale, scale);
    Fonts().SetSpacing(spacing);
    Print(at.x, at.y, colour, text);
}

bool IsNetworkGame() {
    const int mode = SceneState().race.gameMode;
    return mode == kGameNetworkHost || mode == kGameNetworkGuest;
}

bool ShowsReplayTotals() {
    const int id = SceneState().current;
    return id == kSceneReplayFile || id == kSceneAttractDemo;
}

// The total time shown: the race's, or on the replay screens after the last lap the replay's.
void ShownTotal(int32_t& frames, int32_t& correction) {
    const CRaceState& r = RaceState();
    frames = r.totalFrames;
    correction = r.totalCorrection;
    // Until the last lap is done, the replay screens show the running total of the race too.
    if (ShowsReplayTotals() && r.lapsDone >= r.lapsTotal) ReplayBank()->GetTotalTimes(frames, correction);
}

void ShownLap(int lap, int32_t& frames, int32_t& correction) {
    const CRaceState& r = RaceState();
    frames = r.lapFrames[size_t(lap)];
    correction = r.lapCorrections[size_t(lap)];
    // Only completed laps take the replay bank's time; the lap in progress keeps the live count.
    if (ShowsReplayTotals() && lap < r.lapsDone) ReplayBank()->GetLapTime(lap, frames, correction);
}

// ---- parts of the HUD ----------------------------------------------------------------------

void DrawRemainingTime() {
    // Capped at 99 because only two digits are drawn.
    const int seconds = std::min(RaceState().remainingTime / 60, 99);
    // With the post view on and a screen at most 1000 wide, the digits shrink to 0.8 by 0.6 and
    // close up to a 38-pixel step.
    const bool narrow = IsPostViewActive() && ScreenWidth <= 1000;
    const float x = narrow ? W() / 2 - 38.4f : W() / 2 - 48;
    const float step = narrow ? 38 : 48;
    const float sx = narrow ? 0.8f : 1, sy = narrow ? 0.6f : 1;
    const uint32_t colour = RaceState().hudColour;
    Pixel(hud::kLargeDigit0 + seconds / 10, x, 16, sx, sy, colour);
    Pixel(hud::kLargeDigit0 + seconds % 10, x + step, 16, sx, sy, colour);
}

// The first entry of a half of the course's row whose machine is the player's; entry 0 when none.
int MachineEntry(const CBestTimeTable::Row& row, int machineColumn, int machine) {
    for (int i = 0; i < CBestTimeTable::kEntryCount; ++i)
        if (row[size_t(machineColumn + i)] == machine) return i;
    return 0;
}

void DrawBestTimeBox() {
    const CRaceState& r = RaceState();
    const CRaceSetup& setup = SceneState().race;
    const CBestTimeTable::Row& row = AllTimeTable().rows[size_t(ValidCourse(setup.course))];
    using T = CBestTimeTable;
    PrintLayout(kGroupTimes, 12, 1, 1, 0, r.hudColour, "T");
    // The first line of each pair is entry 0 of the row; the second is the entry MachineEntry
    // finds for the player's machine, which falls back to entry 0.
    DrawSmallTime(row[T::kRaceFrames], row[T::kRaceCorrection], 5, 17, kWhite);
    const int race = MachineEntry(row, T::kRaceMachine, setup.machine);
    DrawSmallTime(row[size_t(T::kRaceFrames + race)], row[size_t(T::kRaceCorrection + race)], 5, 35, kWhite);
    PrintLayout(kGroupTimes, 12, 57, 1, 0, r.hudColour, "L");
    DrawSmallTime(row[T::kLapFrames], row[T::kLapCorrection], 5, 73, kWhite);
    const int lap = MachineEntry(row, T::kLapMachine, setup.machine);
    DrawSmallTime(row[size_t(T::kLapFrames + lap)], row[size_t(T::kLapCorrection + lap)], 5, 91, kWhite);
}

void DrawPlace(int place, float x, float y, float scale, uint32_t colour) {
    // Places outside 0-7 are clamped, and only places 3 and up get the separate suffix sprite, 64
    // scaled units to the right.
    place = std::clamp(place, 0, 7);
    Layout(hud::kPlace0 + place, x, y, colour, scale);
    if (place >= 3) Layout(hud::kPlaceSuffix, x + 64 * scale, y, colour);
}

void DrawNetworkNames() {
    const CRaceState& r = RaceState();
    // As many place pictures are drawn as there are printed names, one 16-unit row each.
    int shown = 0;
    for (int slot = 0; slot < kRaceSlots; ++slot)
        if (r.netNameHandles[size_t(slot)] >= 0) ++shown;
    for (int k = 0; k < shown; ++k) Layout(hud::kPlace0 + k, 16, 16.0f * float(k + 1), r.hudColour, 0.25f);
    const bool racing = r.phase == kRaceCountdown || r.phase == kRaceRacing;
    if (!SelectGroup(kGroupNames)) return;
    // The names group shows only during the countdown and the race; at other times it is hidden
    // and its strings are not moved.
    Fonts().SetEnabled(racing ? 1 : 0);
    if (!racing) return;
    for (int slot = 0; slot < kRaceSlots; ++slot) {
        const int32_t handle = r.netNameHandles[size_t(slot)];
        if (handle < 0) continue;
        // Each name moves to the row of its slot's current place, so the list reorders as the
        // places change.
        const Vec2 at = CentredLayoutPoint(56, 16.0f * float(r.places[size_t(slot)] + 1));
        Fonts().MoveString(handle, at.x, at.y);
    }
}

void DrawLapList() {
    const CRaceState& r = RaceState();
    const float x0 = W() - 96;
    if (!SelectGroup(kGroupTimes)) return;
    auto print = [&](float x, float y, uint32_t colour, const char* text) {
        Fonts().SetScale(1, 1);
        Fonts().SetSpacing(0);
        // ANDing with hudColour lets the HUD colour limit each channel of the white and record
        // colours.
        Print(x, y, colour & r.hudColour, text);
    };
    auto printTime = [&](int32_t frames, int32_t correction, float x, float y, uint32_t colour) {
        const RecordTime t = ShownTime(frames, correction);
        char text[24];
        std::snprintf(text, sizeof text, "%d.%02d.%03d", t.minutes % 10, t.seconds, t.milliseconds);
        print(x + 10, y, colour, text);
    };
    print(x0, 8, kWhite, "t");
    print(x0, 48, kWhite, "l");
    int32_t frames = 0, correction = 0;
    ShownTotal(frames, correction);
    printTime(frames, correction, x0 - 10, 30, r.recordFlag ? kRecordColour : kWhite);
    // The list ends at the lap in progress, capped at the last lap: with 10 of 10 laps done, last
    // = 9 and first = 9 - 7 = 2, so laps 2 to 9 show.
    const int last = std::min(r.lapsDone, r.lapsTotal - 1);
    const int first = std::max(0, last - (kLapListRows - 1));
    int rows = 0;
    for (int lap = first; lap <= last && rows < kLapListRows; ++lap, ++rows) {
        ShownLap(lap, frames, correction);
        printTime(frames, correction, x0 - 10, 68.0f + 20 * float(rows), r.lapRecord[size_t(lap)] ? kRecordColour : kWhite);
    }
    // Without the lap-counter group the list still shows, just with no counter under it.
    if (!SelectGroup(kGroupLapCounter)) return;
    char counter[16];
    // The current lap is lapsDone + 1, capped at lapsTotal, so a finished 10-lap race reads 10/10
    // rather than 11/10.
    std::snprintf(counter, sizeof counter, "%02d/%02d", std::min(r.lapsDone + 1, r.lapsTotal), r.lapsTotal);
    Fonts().SetScale(0.5f, 0.5f);
    Fonts().SetSpacing(-9);
    Print(x0 + 20, 68.0f + 20 * float(rows), r.hudColour, counter);
}

void DrawPauseMenu() {
    const CRaceState& r = RaceState();
    const float x = W() / 2 - 64, y = H() / 2 - 176;
    Pixel(hud::kPauseTitle, x, y, 1, 1, r.pauseTitleColour);
    // Count and order come from PauseMenuItems and PauseMenuItem, so the rows follow the menu's
    // state; any item other than Resume or Retry shows the quit sprite.
    const int items = PauseMenuItems();
    for (int i = 0; i < items; ++i) {
        const PauseItem item = PauseMenuItem(i);
        const int sprite = item == PauseItem::Resume ? hud::kPauseResume
                           : item == PauseItem::Retry ? hud::kPauseRetry
                                                      : hud::kPauseQuit;
        Pixel(sprite, x, y + 32.0f * float(i + 1), 1, 1, r.pauseColours[size_t(i)]);
    }
}

void DrawCountdownDigit() {
    const int digit = RaceState().countdownDigit;
    // Digit 0 shows the start sign and 1 to 3 their own sprites; any other value draws nothing.
    if (digit == 0) Pixel(hud::kStartSign, W() / 2 - 240, H() / 2 - 0.2375f * H(), 1, 1);
    if (digit >= 1 && digit <= 3) Pixel(hud::kCountdown1 + digit - 1, W() / 2 - 128, H() / 2 - 0.3f * H(), 1, 1);
}

// The car stands where the lap check does not test its direction.
bool InNoCheckZone(const CCar& car, int course) {
    // Each exception range includes both its first and its last gate.
    const int gate = car.progress.currentGate;
    for (const CGateRange& range : GetCourseDriverData(course).backwardsTestExceptions)
        if (gate >= range.first && gate <= range.last) return true;
    return false;
}

void DrawLapBanner() {
    CRaceState& r = RaceState();
    const CRaceSetup& setup = SceneState().race;
    if (r.lapBannerTimer > 0) {
        const float y = GetCameraMode() == kCameraCockpit ? 128 : 96;
        Pixel(r.lapBannerKind == 1 ? hud::kLapBannerValid : hud::kLapBannerInvalid, 0.4f * W(), y * H() / 480,
              W() / 1280, H() / 960);
        // Kind 1 shows the lap just completed (lapsDone - 1) from the valid-lap arrays; any other
        // kind shows the lap in progress from the invalid-lap arrays, clamped to the arrays either
        // way.
        const int lap = std::clamp(r.lapBannerKind == 1 ? r.lapsDone - 1 : r.lapsDone, 0, kRaceLapEntries - 1);
        int32_t frames = r.lapBannerKind == 1 ? r.lapFrames[size_t(lap)] : r.invalidLapFrames[size_t(lap)];
        int32_t correction = r.lapBannerKind == 1 ? r.lapCorrections[size_t(lap)] : r.invalidLapCorrections[size_t(lap)];
        bool minus = false;
        int32_t ghostSum = 0, ghostCorrection = 0;
        // Against a ghost: the difference to the ghost's time at the same point of the race, while
        // the replay header holds that lap.
        if (setup.raceType == kRaceGhost && ReplayBank()->SumLapTimes(lap, r.lapBannerKind == 0, ghostSum, ghostCorrection)) {
            int32_t mine = 0;
            // The player's time to this point: every earlier valid lap plus the bannered lap, so
            // with lap 2 shown, laps 0 and 1 plus its time.
            for (int i = 0; i < lap; ++i) mine += TimeMs(r.lapFrames[size_t(i)], r.lapCorrections[size_t(i)]);
            mine += TimeMs(frames, correction);
            const int32_t difference = mine - TimeMs(ghostSum, ghostCorrection);
            minus = difference < 0;
            // The size of the difference goes back into frames and correction for the banner
            // digits; its sign goes to the minus sprite.
            MsToFrames(std::abs(difference), frames, correction);
        }
        DrawBannerTime(frames, correction, 0.3859f * W(), y + 23, minus);
    }
    if (r.lapFlashTimer > 0) {
        Layout(hud::kLapFlash, 192, 320);
        // Counted down here, once per drawn frame, so the flash lasts as many drawn frames as the
        // timer was set to.
        --r.lapFlashTimer;
    }
}

void DrawTimeOver() {
    const CRaceState& r = RaceState();
    DrawScreenTint(kOverlayTint);
    Layout(hud::kTimeOverTitle, 192, 33);
    Layout(hud::kTimeLabel, 69, 183);
    DrawBlankTime(296, 183, kWhite);
    Layout(hud::kLapLabel, 49, 272);
    for (int lap = 0; lap < r.lapsTotal; ++lap) {
        const float y = float(kTimeOverRowsY + kTimeOverRowPitch * lap);
        // Rows start at 272 and step 48: lap 3 ends at 464 and fits, while lap 4 would end at 512,
        // so no lap from 4 on is drawn.
        if (y + kTimeDigitHeight > 480) break;  // only the rows that fit
        const uint32_t colour = r.lapRecord[size_t(lap)] ? kRecordColour : kWhite;
        // Laps not yet run show dashes in their place.
        if (lap < r.lapsDone)
            DrawTimeDigits(r.lapFrames[size_t(lap)], r.lapCorrections[size_t(lap)], 296, y, colour);
        else
            DrawBlankTime(296, y, colour);
    }
}

void DrawGoalSign() {
    const CRaceState& r = RaceState();
    int sprite = hud::kGoalSign;
    if (SceneState().race.raceType == kRaceGhost) {
        int32_t ghostFrames = 0, ghostCorrection = 0;
        ReplayBank()->GetTotalTimes(ghostFrames, ghostCorrection);
        // Only a strictly smaller total wins; an equal time shows the lose sign.
        sprite = TimeMs(r.totalFrames, r.totalCorrection) < TimeMs(ghostFrames, ghostCorrection) ? hud::kWinSign
                                                                                                : hud::kLoseSign;
    }
    Layout(sprite, 73, 100);
}

void DrawResultBanner() {
    const CRaceState& r = RaceState();
    const int mode = SceneState().race.gameMode;
    DrawScreenTint(r.hudAlpha);
    // The banner sits higher in eight-car mode (25 instead of 57), and one-car mode draws no
    // place.
    Layout(hud::kResultBanner, 192, mode == kGameEightCars ? 25 : 57);
    if (mode != kGameOneCar) DrawPlace(r.places[size_t(LocalSlot())], 256, 89, 1, kWhite);
    Layout(hud::kTimeLabel, 69, 183);
    int32_t frames = 0, correction = 0;
    ShownTotal(frames, correction);
    DrawTimeDigits(frames, correction, 296, 183, r.recordFlag ? kRecordColour : kWhite);
    Layout(hud::kBestLapLabel, 49, 272);
    // With no completed lap the loop changes nothing, and these starting values are the ones
    // drawn.
    int32_t bestFrames = 32400, bestCorrection = 999;
    bool bestRecord = false;
    // Only laps that are both done and held in the lap arrays are compared.
    for (int lap = 0; lap < std::min(r.lapsDone, kRaceLapEntries); ++lap) {
        const int32_t f = r.lapFrames[size_t(lap)], c = r.lapCorrections[size_t(lap)];
        // Equal frame counts are decided by the smaller correction; an exact tie keeps the earlier
        // lap.
        if (f < bestFrames || (f == bestFrames && c < bestCorrection)) {
            bestFrames = f;
            bestCorrection = c;
            bestRecord = r.lapRecord[size_t(lap)] != 0;
        }
    }
    DrawTimeDigits(bestFrames, bestCorrection, 296, 272, bestRecord ? kRecordColour : kWhite);
}

void DrawSmallNumber(int value, float tensX, float onesX, float y, uint32_t colour) {
    // Clamped to 0-99, and the tens digit is left out below 10, so 7 draws a single digit at
    // onesX.
    value = std::clamp(value, 0, 99);
    if (value > 9) Layout(hud::kTimeDigit0 + value / 10, tensX, y, colour, 0.5f);
    Layout(hud::kTimeDigit0 + value % 10, onesX, y, colour, 0.5f);
}

// The slot label of a table row: the picture of the racer's name, as its name tags show it: a
// computer driver's own, "YOU" for the player, the slot's number for a racer of another name (a
// network player, whose name the network results print beside it).
int SlotLabel(int slot) {
    const char* name = Racers()[size_t(slot)].GetCar().name;
    for (int machine = 0; machine < int(hud::kDriverNames.size()); ++machine)
        if (std::strncmp(name, hud::kDriverNames[size_t(machine)], CCar::kNameSize) == 0) return hud::kDriverLabel0 + machine;
    if (slot == LocalSlot()) return hud::kPlayerLabel;
    return hud::kSlotLabel0 + slot;
}

// The rows of the race results, standings and network results.
void DrawTable(int phase) {
    const CRaceState& r = RaceState();
    const CRaceSetup& setup = SceneState().race;
    const uint32_t colour = r.fadeColour;
    Layout(phase == kRaceStandings ? hud::kStandingsHeader : hud::kResultsHeader, 64, 0, colour);
    Layout(setup.raceType == kRaceSingle || phase == kRaceNetworkResults
               ? hud::kRoundSingle
               : hud::kRound0 + std::clamp(setup.round, 0, hud::kRounds - 1),
           206, 0, colour);
    if (SelectGroup(kGroupCourseName)) {
        Fonts().SetPos((W() - 640) / 2 + 64, (H() - 480) * 0.3f + 66);
        Fonts().SetScale(0.9f, 0.9f);
        Fonts().SetSpacing(-12);
        Fonts().SetColour(colour);
        Fonts().PrintString(CourseDisplayName(ValidCourse(setup.course)));
    }
    Layout(hud::kFooter, 192, 438, colour);

    // Standings list equal places in slot order.
    std::array<int, kRaceSlots> rowOf{};
    // Outside the standings a slot's row is its place; in the standings it counts the slots ahead
    // of it, those with a smaller standing or an equal one and a lower slot. Standings {1, 0, 1}
    // give rows 1, 0, 2.
    for (int slot = 0; slot < kRaceSlots; ++slot) {
        if (phase != kRaceStandings) {
            rowOf[size_t(slot)] = r.places[size_t(slot)];
            continue;
        }
        int row = 0;
        for (int other = 0; other < kRaceSlots; ++other) {
            const int a = r.standings[size_t(other)], b = r.standings[size_t(slot)];
            if (a < b || (a == b && other < slot)) ++row;
        }
        rowOf[size_t(slot)] = row;
    }
    // The local row blinks, off for 30 counts and on for 30, as tableCounter advances.
    const bool blinkOff = (r.tableCounter / 30) % 2 == 1;
    const int local = LocalSlot();
    for (int slot = 0; slot < kRaceSlots; ++slot) {
        if (phase == kRaceNetworkResults && !r.networkShown[size_t(slot)]) continue;
        if (slot == local && blinkOff) continue;
        // The row is clamped to the slot count, so an out-of-range place still lands on the table.
        const float y = float(kTableRowsY + kTableRowPitch * std::clamp(rowOf[size_t(slot)], 0, kRaceSlots - 1));
        const int place = phase == kRaceStandings ? r.standings[size_t(slot)] : r.places[size_t(slot)];
        Layout(hud::kPlace0 + std::clamp(place, 0, 7), 59, y, colour, 0.5f);
        Layout(SlotLabel(slot), 96, y, colour);
        const int machine = std::clamp(r.carTypes[size_t(slot)], 0, 14);
        Layout(hud::kMachinePicture0 + machine, 138, y, colour);
        Layout(hud::kMachineName0 + machine, 256, y, colour);
        if (phase == kRaceResults) {
            // Results show the points this place earns; the standings show the points before the
            // race plus the points for this race's place.
            DrawSmallNumber(kPositionPoints[size_t(std::clamp(place, 0, 7))], 424, 440, y, colour);
            Layout(hud::kPointsLabel, 472, y, colour);
        } else if (phase == kRaceStandings) {
            DrawSmallNumber(r.pointsBefore[size_t(slot)], 424, 440, y, colour);
            Layout(hud::kPlus, 460, y, colour);
            DrawSmallNumber(kPositionPoints[size_t(std::clamp(r.places[size_t(slot)], 0, 7))], 476, 492, y, colour);
            Layout(hud::kPointsLabel, 512, y, colour);
        } else {
            // The name is copied into a buffer one longer than its field, so it ends in a
            // terminator even when it fills the field.
            const CRaceNetSlot player = RaceNetwork().Slot(slot);
            char name[sizeof player.name + 1] = {};
            std::copy(std::begin(player.name), std::end(player.name), name);
            PrintLayout(kGroupMenu, 400, y + 4, 1, -10, kNetworkNameColour, name);
        }
    }
}

uint32_t MenuRowColour(int row) {
    // The row index is clamped to 0-31, and a row never fades below kSaveRowFloor, compared as a
    // whole 32-bit value.
    const uint32_t c = MenuCursor().fade[std::clamp(row, 0, 31)];
    return c < kSaveRowFloor ? kSaveRowFloor : c;
}

void DrawSaveMenu() {
    const CRaceState& r = RaceState();
    DrawScreenTint(r.hudAlpha);
    Pixel(hud::kSaveTitle, 0.34375f * W(), H() / 12, 1, 1);
    const CReplayBank& bank = *ReplayBank();
    for (int row = 0; row < kSaveRows; ++row) {
        char text[96];
        if (row == 0) {
            std::snprintf(text, sizeof text, "NO SAVE");
        } else {
            // Row 0 is NO SAVE, and each later row shows one of ten replay slots per page, so page
            // 1, row 3 is slot 12.
            const int slot = r.savePage * 10 + row - 1;
            const CReplayListRow& entry = bank.GetListRow(slot);
            // A negative machine marks a slot that holds no replay.
            if (entry.machine < 0) {
                std::snprintf(text, sizeof text, "DATA%02d NO DATA", slot);
            } else {
                const RecordTime t = ShownTime(entry.totalA, entry.totalB);
                char name[kReplayNameSize + 1] = {};
                std::copy(std::begin(entry.name), std::end(entry.name), name);
                // The machine by the name every other screen gives it; a number from a file
                // that names no machine shows none.
                const bool named = entry.machine >= 0 && entry.machine < int(menu_art::kMachineNameTexts.size());
                const std::string_view machine = named ? menu_art::kMachineNameTexts[size_t(entry.machine)] : "";
                // %.*s prints the machine name by its length because a string_view need not end in
                // a terminator; the space after it appears only when there is a name.
                std::snprintf(text, sizeof text, "DATA%02d %d'%02d\"%03d %.*s%s%s", slot, t.minutes, t.seconds,
                              t.milliseconds, int(machine.size()), machine.data(), named ? " " : "", name);
            }
        }
        PrintLayout(kGroupMenu, 96, 104.0f + 30 * float(row), 0.75f, -12, MenuRowColour(row), text);
    }
}

void DrawRetryMenu() {
    const CRaceState& r = RaceState();
    DrawScreenTint(r.hudAlpha);
    if (!SelectGroup(kGroupMenu)) return;
    // Positions and scales are in 640-wide units scaled by s = W / 640, so at 1280 wide RETRY
    // prints at x 560, twice its size.
    const float s = W() / 640;
    struct Line {
        const char* text;
        float x, y, scale;
        uint32_t colour;
    };
    const Line lines[] = {{"RETRY", 280, 128, 1, r.hudColour},
                          {"NO", 307.2f, 192, 0.8f, MenuRowColour(kRetryNo)},
                          {"YES", 300.8f, 224, 0.8f, MenuRowColour(kRetryYes)}};
    for (const Line& line : lines) {
        Fonts().SetScale(line.scale * s, line.scale * s);
        Fonts().SetSpacing(-12);
        Print(line.x * s, line.y * s, line.colour, line.text);
    }
}

void DrawStaffRoll() {
    const CRaceState& r = RaceState();
    DrawLetterboxBars();
    Pixel(r.endingWinner ? hud::kEndingWin : hud::kEndingLose, W() / 2 - 128, H() / 12 - 8, 1, 1);
    for (int i = 0; i < kStaffRollLineCount; ++i)
        Pixel(hud::kStaffRoll0 + i, W() / 2 - float(StaffRollLineOf(i).width) / 2, 0.9167f * H() - 8, 1, 1,
              r.staffAlpha[size_t(i)]);
    DrawScreenTint(r.hudAlpha);
}

void DrawReplayMarks() {
    const CRaceState& r = RaceState();
    const int id = SceneState().current;
    // Director view on a replay file and the attract demo show the mark and logo at full size; any
    // other replay-file view shows only the mark, scaled to the width.
    if ((id == kSceneReplayFile && r.raceView == kCameraDirector) || id == kSceneAttractDemo) {
        Pixel(hud::kReplayMark, 0, 16, 1, 1);
        Pixel(hud::kReplayLogo, W() - 256, H() - 128, 1, 1);
    } else if (id == kSceneReplayFile) {
        Pixel(hud::kReplayMark, 0, 16, W() / 1024, W() / 1024);
    }
}

void ResetHudGroups() {
    // Only the groups the HUD prints into each frame are reset; the network names group keeps its
    // attributes.
    for (int group : {kGroupTimes, kGroupLapCounter, kGroupCourseName, kGroupMenu})
        if (SelectGroup(group)) Fonts().ResetAttributes();
}

}  // namespace

void DrawSmallTime(int32_t frames, int32_t correction, float x, float y, uint32_t colour) {
    const RecordTime t = ShownTime(frames, correction);
    char text[24];
    // Same digit rule as the lap list: the ones digit of the minutes, two for the seconds, three
    // for the milliseconds.
    std::snprintf(text, sizeof text, "%d.%02d.%03d", t.minutes % 10, t.seconds, t.milliseconds);
    PrintLayout(kGroupTimes, x + 10, y, 1, 0, colour & RaceState().hudColour, text);
}

void DrawTimeDigits(int32_t frames, int32_t correction, float x, float y, uint32_t colour) {
    const TimeGlyphs g = GlyphsOf(frames, correction);
    for (int k = 0; k < 8; ++k) Layout(g.glyph[k], x + kTimeGlyphX[k], y, colour);
}

void DrawBlankTime(float x, float y, uint32_t colour) {
    // Dashes in the digit places, with the apostrophe and quote kept, so a blank time lines up
    // with DrawTimeDigits.
    constexpr int kBlank[8] = {hud::kTimeDash, hud::kTimeApostrophe, hud::kTimeDash, hud::kTimeDash,
                               hud::kTimeQuote, hud::kTimeDash,      hud::kTimeDash, hud::kTimeDash};
    for (int k = 0; k < 8; ++k) Layout(kBlank[k], x + kTimeGlyphX[k], y, colour);
}

void ClearRaceFontGroup(int standardGroup) {
    if (!SelectGroup(standardGroup)) return;
    Fonts().ResetAttributes();
    // Hidden as well as reset, so nothing printed in it shows until EnableRaceFontGroups turns it
    // on.
    Fonts().SetEnabled(0);
}

void ClearRaceFontGroups() {
    for (int group : kRaceFontGroups) ClearRaceFontGroup(group);
    // Group 0 of the second set is only reset here, not hidden.
    if (SecondFontGroups().Select(0) == 1) SecondFontGroups().ResetAttributes();
}

void EnableRaceFontGroups(int phase) {
    for (int group : {kGroupTimes, kGroupLapCounter, kGroupCourseName, kGroupMenu, kNameLabelGroup}) {
        if (!SelectGroup(group)) continue;
        // While the race is waiting the times group stays hidden; every other listed group is
        // shown.
        Fonts().SetEnabled(group == kGroupTimes && phase == kRaceWaiting ? 0 : 1);
    }
    // Group 0 of the second set shows only while the post view is requested.
    if (SecondFontGroups().Select(0) == 1) SecondFontGroups().SetEnabled(IsPostViewRequested() ? 1 : 0);
}

void InitRetryMenu() {
    // These points match the NO and YES lines that DrawRetryMenu prints, so the cursor's fade
    // values colour those lines.
    const CMenuItem rows[2] = {{307.2f, 192, -1, -1}, {300.8f, 224, -1, -1}};
    InitMenuCursor(2, rows);
}

void InitSaveMenu() {
    CMenuItem rows[kSaveRows];
    // Row i sits at y = 104 + 30 * i, the same places DrawSaveMenu prints its rows.
    for (int i = 0; i < kSaveRows; ++i) rows[i] = {96, 104.0f + 30 * float(i), -1, -1};
    InitMenuCursor(kSaveRows, rows);
}

void CreateRacerNameLabels() {
    const CRaceState& r = RaceState();
    const int group = StandardFontGroup(kNameLabelGroup);
    for (int slot = 0; slot < kRaceSlots; ++slot) {
        CRacer& racer = Racers()[size_t(slot)];
        // Cleared first, so empty slots keep -1, which placing and parking read as no labels.
        racer.labelHandles[0] = racer.labelHandles[1] = -1;
        if (r.slotKinds[size_t(slot)] == kControlEmpty) continue;
        CreateNameLabels(racer, Fonts(), group, SecondFontGroups(), 0, racer.GetCar().name);
    }
}

void CreateNetworkNameList() {
    CRaceState& r = RaceState();
    // Slots left unprinted stay -1, which DrawNetworkNames skips and leaves out of its count.
    r.netNameHandles.fill(-1);
    if (!SelectGroup(kGroupNames)) return;
    Fonts().ResetAttributes();
    const int local = LocalSlot();
    for (int slot = 0; slot < kRaceSlots; ++slot) {
        const CRaceNetSlot player = RaceNetwork().Slot(slot);
        // The local slot is listed even when its network slot is inactive.
        if (!player.active && slot != local) continue;
        char name[sizeof player.name + 1] = {};
        std::copy(std::begin(player.name), std::end(player.name), name);
        Fonts().SetScale(0.5f, 0.5f);
        Fonts().SetSpacing(-12);
        // The local name takes the HUD colour with its low byte cleared; everyone else is white.
        Fonts().SetColour(slot == local ? (r.hudColour & 0xFFFFFF00) : kWhite);
        Fonts().SetPosCentred(56, 16.0f * float(slot + 1));
        // The local player's name comes from the game options, the others' from their network
        // slots.
        r.netNameHandles[size_t(slot)] = Fonts().PrintString(slot == local ? GameOptions().GetPlayerName() : name);
    }
    // The list is created hidden; DrawNetworkNames shows it during the countdown and the race.
    Fonts().SetEnabled(0);
}

void DrawRaceScene() {
    CRaceState& r = RaceState();
    const CSceneState& scene = SceneState();
    const CRaceSetup& setup = scene.race;
    const int id = scene.current;
    const int mode = setup.gameMode;
    const bool network = IsNetworkGame();
    const int local = LocalSlot();
    std::array<CRacer, kRacerCount>& racers = Racers();
    // A halted race draws nothing at all, not even particles or replay marks.
    if (r.phase == kRaceHalted) return;

    // 1. A network race shows only its waiting picture until every player is ready.
    if (network && !RaceNetwork().AllSlotsReady()) {
        DrawScreenTint(kWaitingTint);
        Layout(hud::kWaiting, 192, 128);
        return;
    }
    ResetHudGroups();

    // 2, 3. The cars: the player's unless seen from its cockpit, the ghost's against a ghost.
    for (int slot = 0; slot < kRaceSlots; ++slot) {
        const int kind = r.slotKinds[size_t(slot)];
        if (slot == local || kind == kControlEmpty) continue;
        // Other cars are drawn only in eight-car mode, or in a network race when they are
        // remote-controlled.
        if ((mode == kGameEightCars) || (network && kind == kControlRemote)) DrawRacer(racers[size_t(slot)]);
    }
    if (r.raceView != kCameraCockpit)
        DrawRacer(racers[size_t(local)]);
    else  // its name tags would stay where the last chase view left them
        ParkNameLabels(racers[size_t(local)].labelHandles[0], racers[size_t(local)].labelHandles[1]);
    // On the race scene against a ghost, racers[1] is drawn whatever its slot kind.
    if (setup.raceType == kRaceGhost && id == kSceneRace) DrawRacer(racers[1]);

    // 4-6. Cockpit, scenery, map.
    const bool ownView = id == kSceneRace || (id == kSceneReplayFile && r.raceView != kCameraDirector);
    if (ownView) DrawCockpitPanel(racers[size_t(local)].GetCar());
    DrawCourseScenery();
    if (ownView && GameOptions().IsCourseMapShown()) DrawCourseMap(r.slotKinds);

    // 7, 8. Time, best times, place, names, laps.
    if (id == kSceneRace) {
        if (!network) {
            DrawRemainingTime();
            DrawBestTimeBox();
            if (mode == kGameEightCars) DrawPlace(r.places[size_t(local)], 16, 109, 0.5f, r.hudColour);
        } else {
            DrawNetworkNames();
        }
    }
    // The ending and the attract demo show no lap list.
    if (id != kSceneEnding && id != kSceneAttractDemo) DrawLapList();

    // 9, 10. The phase.
    const bool demo = id == kSceneEnding || id == kSceneAttractDemo;
    switch (r.phase) {
    case kRaceCountdown:
        if (!demo) DrawCountdownDigit();
        break;
    case kRaceRacing:
        if (!demo) DrawCountdownDigit();
        if (id == kSceneRace) {
            DrawLapBanner();
            // The warning shows while the player's current gate lies in one of the course's
            // exception ranges for the backwards test.
            if (InNoCheckZone(racers[size_t(local)].GetCar(), setup.course))
                Pixel(hud::kWarningSign, W() / 2 - 115.2f, H() / 2 - 0.175f * H(), 0.9f, 0.9f);
        }
        break;
    case kRacePause: DrawPauseMenu(); break;
    case kRaceTimeOver: DrawTimeOver(); break;
    case kRaceNetworkDrop:
        DrawScreenTint(kOverlayTint);
        Layout(hud::kNetworkDrop, 192, 128);
        break;
    case kRaceGoal:
        if (id != kSceneAttractDemo) DrawGoalSign();
        break;
    case kRaceResultBanner: DrawResultBanner(); break;
    case kRaceResults:
    case kRaceStandings:
    case kRaceNetworkResults: DrawTable(r.phase); break;
    case kRaceSaveReplay:
        // Nothing is drawn once the scene has begun to leave.
        if (scene.phase != kPhaseLeave) DrawSaveMenu();
        break;
    case kRaceRetry: DrawRetryMenu(); break;
    case kRaceGameOver:
        DrawScreenTint(kGameOverTint);
        Layout(hud::kGameOver, 64, 200);
        break;
    default: break;
    }

    // 11-15.
    DrawParticlePools();
    DrawReplayMarks();
    if (id == kSceneEnding) DrawStaffRoll();
    DrawLowFrameRateWarning();
}
