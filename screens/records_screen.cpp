/*
 * Runs the records screen, which pages through the six courses of kRecordCourses and shows each
 * course's five best race times and five best lap times from its all-time row. Update alternates
 * two kinds of sub-state: an even one that fades the page in and waits for a confirm press, and an
 * odd one that fades it out and then moves on to the next page. After the last page's fade-out the
 * phase turns to leave. Enter creates a font group for each handle in g_state.groups and Draw
 * prints through the first three; Leave releases every handle that was created and sends the scene
 * to the main menu.
 */
#include "screens/records_screen.h"

#include "core/input.h"
#include "layouts/menu_art.h"
#include "sound/music.h"
#include "core/scene_state.h"
#include "sound/sound_effects.h"
#include "race/best_time_table.h"
#include "race/ranking_record.h"
#include "render/draw2d.h"
#include "render/font_group.h"
#include "render/sprite_queue.h"
#include "render/texture_archive.h"

namespace {

constexpr int kPages = 6;
// Sub-states 0..11: even ones show page subState / 2 (0..5), odd ones fade that page out.
constexpr int kLastSubState = 2 * kPages - 1;
// The count must pass 32, so a fade-out lasts 33 steps.
constexpr int kFadeOutSteps = 32;
constexpr int kShownEntries = 5;
constexpr int kConfirmSound = 36;
constexpr int kRecordsMusic = 145;
constexpr int kMainMenu = 3;
constexpr float kTimeScale = 0.7f;
constexpr float kTimeSpacing = -6.0f;

// The screen's pictures, in the menu's sprite group 112.
constexpr int kSpriteGroup = 112;
constexpr uint32_t kBackground[4] = {MakeTextureHandle(kSpriteGroup, 0), MakeTextureHandle(kSpriteGroup, 1),
                                     MakeTextureHandle(kSpriteGroup, 2), MakeTextureHandle(kSpriteGroup, 3)};
constexpr float kBackgroundAt[4][2] = {{0, 0}, {512, 0}, {0, 85}, {512, 85}};
constexpr uint32_t kRaceHeader = MakeTextureHandle(kSpriteGroup, 4);
constexpr uint32_t kLapHeader = MakeTextureHandle(kSpriteGroup, 5);
constexpr int kFirstMachineIcon = 6;

// The five font-group handles start at -1; Leave releases only handles of 0 and above.
CRecordsScreenState g_state{0, 0, 0, 0x00FFFFFF, {-1, -1, -1, -1, -1}};

// A newly pressed pad button (any index of 0 or above) or one of the five keys counts as a
// confirm.
bool ConfirmPressed() {
    if (FindNewlyPressedButton() >= 0) return true;
    for (int key : {key::Return, key::NumpadEnter, key::Space, key::X, key::Z})
        if (KeyNewlyPressed(key)) return true;
    return false;
}

float ScaleX() { return LayoutScale().x; }
float ScaleY() { return LayoutScale().y; }

// Position and scale are in layout coordinates and are multiplied by the layout scale. The tint is
// g_state.fade, so every sprite fades with the page.
void QueueLayoutSprite(uint32_t texture, float x, float y) {
    QueueSprite(texture, x * ScaleX(), y * ScaleY(), ScaleX(), ScaleY(), 0, 0, 0, g_state.fade);
}

// Five entries of one half of the course's all-time row: icons and times from y down.
void DrawEntries(const CBestTimeTable::Row& row, int machineColumn, int framesColumn, int correctionColumn,
                 float y, int fontGroup) {
    CFontGroupSet& fonts = MainFontGroups();
    if (fonts.Select(fontGroup) == 1) fonts.ResetAttributes();
    for (int i = 0; i < kShownEntries; ++i) {
        // Rows are 26 layout pixels apart: entries sit at y, y + 26, …, y + 104.
        const float rowY = y + 26.0f * float(i);
        const int machine = row[machineColumn + i];
        // An entry whose machine lies outside 0..kEntryCount - 1 gets no icon but still gets its
        // time.
        if (machine >= 0 && machine < CBestTimeTable::kEntryCount)
            QueueLayoutSprite(MakeTextureHandle(kSpriteGroup, kFirstMachineIcon + machine), 160, rowY);
        DrawRecordTime(row[correctionColumn + i], row[framesColumn + i], 360, rowY, fontGroup);
    }
}

}  // namespace

const CRecordsScreenState& RecordsScreenState() { return g_state; }

const char* CourseDisplayName(int course) {
    // Courses outside 0..11 get an empty name.
    return course >= 0 && course < 12 ? menu_art::kCourseNameTexts[size_t(course)].data() : "";
}

void DrawRecordTime(int32_t correction, int32_t frames, float x, float y, int fontGroup) {
    CFontGroupSet& fonts = MainFontGroups();
    // Draws nothing unless the group can be selected (Select returns 1).
    if (fonts.Select(fontGroup) != 1) return;
    int minutes = 0, seconds = 0, milliseconds = 0;
    FramesToTime(frames, correction, minutes, seconds, milliseconds);
    fonts.SetPos(x * ScaleX(), y * ScaleY());
    // The large font at a size that fits a 26-pixel row and the width right of the icons.
    fonts.SetScale(kTimeScale * ScaleX(), kTimeScale * ScaleY());
    fonts.SetSpacing(kTimeSpacing);
    fonts.SetColour(g_state.fade);
    // Minutes take two columns; seconds and milliseconds are printed digit by digit with zero
    // padding. For example, 1 minute, 5 seconds and 42 milliseconds print as " 1'05"042".
    fonts.Printf("%2d'%d%d\"%d%d%d", minutes, seconds / 10, seconds % 10, milliseconds / 100, milliseconds / 10 % 10,
                 milliseconds % 10);
}

void CRecordsScreen::Enter() {
    CSceneState& scene = SceneState();
    scene.frameCounter = 0;
    g_state.subState = 0;
    g_state.page = 0;
    g_state.count = 0;
    g_state.fade = 0x00FFFFFF;
    CFontGroupSet& fonts = MainFontGroups();
    for (int32_t& group : g_state.groups) {
        group = fonts.CreateGroup(0, 256, 32);
        if (fonts.Select(group) == 1) {
            fonts.ResetAttributes();
            fonts.SetEnabled(1);
        }
    }
    // -9600 is the same start value the race screen names kMusicFromSilence.
    PlayMusic(kRecordsMusic, 0, -9600);
    scene.phase = kPhaseUpdate;
}

void CRecordsScreen::Update() {
    // A step that arrives after the last sub-state only turns the phase to leave.
    if (g_state.subState > kLastSubState) {
        SceneState().phase = kPhaseLeave;
        return;
    }
    if (g_state.subState % 2 == 0) {
        // Sub-state 4, for example, shows page 2. The page fades in by 4 per step until a confirm
        // moves on to the fade-out.
        g_state.page = g_state.subState / 2;
        StepFade(g_state.fade, 4);
        if (ConfirmPressed()) {
            PlaySoundEffect(kConfirmSound);
            ++g_state.subState;
        }
    } else {
        // Fades out by 8 per step, then resets the count for the next fade-out and moves on to the
        // next page.
        ++g_state.count;
        StepFade(g_state.fade, -8);
        if (g_state.count > kFadeOutSteps) {
            g_state.count = 0;
            ++g_state.subState;
        }
    }
    // After sub-state 11's fade-out, subState becomes 12, and the same step turns the phase to
    // leave.
    if (g_state.subState > kLastSubState) SceneState().phase = kPhaseLeave;
}

void CRecordsScreen::Leave() {
    StopMusic();
    SceneState().next = kMainMenu;
    CFontGroupSet& fonts = MainFontGroups();
    for (int32_t& group : g_state.groups) {
        if (group >= 0 && fonts.Select(group) == 1) fonts.ResetAttributes();
        if (group >= 0) fonts.ReleaseGroup(group);
        // Resetting the handle to -1 means a later Leave does not release the group again.
        group = -1;
    }
}

void CRecordsScreen::Draw() {
    for (int i = 0; i < 4; ++i) QueueLayoutSprite(kBackground[i], kBackgroundAt[i][0], kBackgroundAt[i][1]);
    // The modulo keeps the page index inside the six courses.
    const int course = kRecordCourses[g_state.page % kPages];

    CFontGroupSet& fonts = MainFontGroups();
    if (fonts.Select(g_state.groups[0]) == 1) {
        fonts.ResetAttributes();
        fonts.SetPos(32 * ScaleX(), 52 * ScaleY());
        fonts.SetScale(ScaleX(), ScaleY());
        fonts.SetSpacing(-12);
        fonts.SetColour(g_state.fade);
        fonts.PrintString(CourseDisplayName(course));
    }

    const CBestTimeTable::Row& row = AllTimeTable().rows[course];
    // Each header sits 20 pixels above its first entry. The race entries end at 208, above the lap
    // header at 236.
    QueueLayoutSprite(kRaceHeader, 271, 84);
    DrawEntries(row, CBestTimeTable::kRaceMachine, CBestTimeTable::kRaceFrames, CBestTimeTable::kRaceCorrection, 104,
                g_state.groups[1]);
    QueueLayoutSprite(kLapHeader, 283, 236);
    DrawEntries(row, CBestTimeTable::kLapMachine, CBestTimeTable::kLapFrames, CBestTimeTable::kLapCorrection, 256,
                g_state.groups[2]);
}
