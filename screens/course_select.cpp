/*
 * Runs course select as a three-stage machine over g_state. The intro title plays for 111 steps.
 * Then Left and Right shift a five-place carousel over the course order while the name of the
 * course in front fades in. A confirm or back fades the panels out and moves on to the leave
 * phase. Leave writes the course under the cursor into the race set-up and picks the next screen
 * from the back flag. Draw queues the turning miniatures and all twelve name sprites, each faded
 * by its own colour.
 */
#include "screens/course_select.h"

#include <algorithm>

#include "core/app.h"
#include "core/scene_state.h"
#include "layouts/menu_art.h"
#include "render/draw2d.h"
#include "render/matrix_stack.h"
#include "render/model_library.h"
#include "render/render_queue.h"
#include "render/sprite_queue.h"
#include "render/texture_archive.h"
#include "screens/menu_widgets.h"
#include "screens/race/car_drawing.h"
#include "screens/race/camera.h"
#include "screens/select_screens_common.h"
#include "screens/selection_models.h"
#include "sound/music.h"
#include "sound/sound_effects.h"

namespace {

constexpr int kMachineSelect = 16;
constexpr int kIntroSteps = 111;
constexpr int kMoveSound = 13, kConfirmSound = 22, kBackSound = 116;
constexpr int kPlaces = 5, kMiddle = 2;
constexpr float kPlaceSpacing = 800;
constexpr float kApproach = 0.05f;
constexpr float kTurnRate = 0.002f;  // radians a step
constexpr float kQuarterTurn = 1.5707964f;

constexpr TitleLetter Letter(char c, float x, int start) {
    return {MakeTextureHandle(menu_art::kSelectGroup, menu_art::TitleLetter(c)), x, start};
}
// "COURSE SELECT"
constexpr TitleLetter kTitle[] = {
    Letter('C', 0, 8),    Letter('O', 24, 16),  Letter('U', 48, 24),  Letter('R', 72, 32),
    Letter('S', 96, 40),  Letter('E', 120, 48), Letter('S', 154, 54), Letter('E', 178, 62),
    Letter('L', 202, 70), Letter('E', 226, 78), Letter('C', 250, 86), Letter('T', 274, 94),
};
constexpr float kTitleLeft = 171;

CCourseSelectState g_state{};

uint32_t SelectSprite(int entry) { return MakeTextureHandle(menu_art::kSelectGroup, entry); }

// Place 2 is the middle, at x 0, and places sit 800 apart, so place 0 is at -1600 and place 4 at
// 1600.
Vec3 PlaceTarget(int place) { return {kPlaceSpacing * float(place - kMiddle), 0, 0}; }

// The carousel turns one place: every place takes its neighbour's course and position, and the
// place at the far end takes the next course in from outside.
void Shift(int step) {
    CCourseSelectState& s = g_state;
    if (step > 0) {
        for (int k = 0; k < kPlaces - 1; ++k) {
            s.shown[k] = s.shown[k + 1];
            s.positions[k] = s.positions[k + 1];
        }
        // The new far place shows the course-order index three past the old cursor, which is two
        // past the new one. This matches Enter's layout of cursor-2..cursor+2; for example, cursor
        // 3 brings in index 6, which is the new cursor 4 plus 2.
        s.shown[kPlaces - 1] = WrapIndex(s.cursor + 3, kCourseOrderCount);
        // Only positions move here; targets stay fixed per place. Each shifted miniature therefore
        // starts at its neighbour's old spot and eases toward its own place in Update.
        s.positions[kPlaces - 1] = PlaceTarget(kPlaces - 1);
    } else {
        for (int k = kPlaces - 1; k > 0; --k) {
            s.shown[k] = s.shown[k - 1];
            s.positions[k] = s.positions[k - 1];
        }
        s.shown[0] = WrapIndex(s.cursor - 3, kCourseOrderCount);
        s.positions[0] = PlaceTarget(0);
    }
    s.cursor = WrapIndex(s.cursor + step, kCourseOrderCount);
    PlaySoundEffect(kMoveSound);
}

}  // namespace

const CCourseSelectState& CourseSelectState() { return g_state; }

void CCourseSelectScene::Enter() {
    CCourseSelectState& s = g_state;
    LoadModelIfMissing(kCourseSelectModel);
    // Cursor 0 puts kCourseOrder[0] in the middle place, and the loop below fills shown with order
    // indices -2..+2 around it, wrapped.
    s.stage = s.introCounter = s.frameCounter = s.cursor = 0;
    s.back = 0;
    s.panel = kClearWhite;
    for (int k = 0; k < kPlaces; ++k) {
        s.shown[k] = WrapIndex(s.cursor + k - kMiddle, kCourseOrderCount);
        s.targets[k] = s.positions[k] = PlaceTarget(k);
    }
    for (int course = 0; course < 12; ++course) {
        s.names[course] = kClearWhite;
        // Course n starts n quarter turns round. Draw adds the spin shared by all miniatures,
        // taken from frameCounter, to this angle.
        s.baseAngles[course] = kQuarterTurn * float(course);
    }
    ResetCamera();
    SceneState().phase = kPhaseUpdate;
}

void CCourseSelectScene::Update() {
    CCourseSelectState& s = g_state;
    SetCameraMode(kCameraCourseSelect);
    switch (s.stage) {
    case 0:
        if (++s.introCounter >= kIntroSteps) s.stage = 1;
        break;
    case 1: {
        StepFade(s.panel, 16);
        if (MenuRightPressed()) Shift(1);
        if (MenuLeftPressed()) Shift(-1);
        const int chosen = kCourseOrder[s.cursor];
        // The name of the course in front fades in by 4 a step and every other name fades out. A
        // quick turn therefore crossfades names instead of switching them.
        for (int course = 0; course < 12; ++course) StepFade(s.names[course], course == chosen ? 4 : -4);
        if (SelectionConfirmPressed()) {
            PlaySoundEffect(kConfirmSound);
            s.stage = 2;
        }
        // Back is checked after confirm, so a step with both presses sets back and leaves for
        // machine select.
        if (SelectionBackPressed()) {
            PlaySoundEffect(kBackSound);
            s.stage = 2;
            s.back = 1;
        }
        break;
    }
    default:
        StepFade(s.panel, -16);
        // The leave phase starts only once the panel colour has faded all the way to kClearWhite.
        if (s.panel == kClearWhite) SceneState().phase = kPhaseLeave;
        break;
    }
    ++s.frameCounter;
    // Each step, every miniature covers 5% of its remaining distance to its target. For example,
    // one 800 units away moves 40, then 38.
    for (int k = 0; k < kPlaces; ++k) s.positions[k] = s.positions[k] + (s.targets[k] - s.positions[k]) * kApproach;
}

void CCourseSelectScene::Leave() {
    CCourseSelectState& s = g_state;
    CSceneState& scene = SceneState();
    // The course is written even when backing out; music stops only on the way to the race.
    scene.race.course = kCourseOrder[s.cursor];
    if (s.back) {
        scene.next = kMachineSelect;
    } else {
        StopMusic();
        scene.next = kSceneRace;
    }
    if (IsModelLoaded(kCourseSelectModel)) UnloadModel(kCourseSelectModel);
}

void CCourseSelectScene::Draw() {
    const CCourseSelectState& s = g_state;
    if (s.stage == 0) {
        DrawIntroTitle(kTitle, s.introCounter, kTitleLeft);
        return;
    }
    DrawSelectPanels(SelectSprite(menu_art::kCoursePanelLeft), SelectSprite(menu_art::kCoursePanelRight), s.panel);
    // In the fade-out stage only the panels draw, so the carousel and the names vanish at once.
    if (s.stage != 1) return;

    for (int k = 0; k < kPlaces; ++k) {
        const int course = kCourseOrder[s.shown[k]];
        PushMatrix();
        LoadIdentityMatrix();
        TranslateTopByVector(s.positions[k]);
        // All miniatures spin at 0.002 radians a step from their own base angle, so after 500
        // steps each has turned one more radian.
        RotateTopY(kTurnRate * float(s.frameCounter) + s.baseAngles[course]);
        ScaleTopUniform(menu_art::MiniatureScale(course));
        QueueMesh(MakePartHandle(kCourseSelectModel, course));
        PopMatrix();
    }
    const float y = 0.75f * float(ScreenHeight);
    for (int course = 0; course < 12; ++course) {
        // Centres each name in a 640-wide band around the middle of the screen. For example, on a
        // 1024 screen a 400-wide name starts at 512 - 320 + 120 = 312.
        const float x = float(ScreenWidth) / 2 - 320 + float(640 - menu_art::CourseNameWidth(course)) / 2;
        // All twelve names are queued every frame; only their faded colours decide which one
        // shows.
        QueueSprite(SelectSprite(menu_art::kCourseNames + course), x, y, 1, 1, 0, 0, 0, s.names[course]);
    }
}
