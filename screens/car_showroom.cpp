/*
 * Runs the car select showroom: a ring of the unlocked machines that the player turns, views from
 * blended camera presets, and can put through boost and transform mode changes with their sounds.
 * All state lives in g_scene. Enter builds the machine list, ring places, cars, menu, font group
 * and camera. Update reads input, steps the camera blend and moves each car toward its place. Draw
 * queues the frame, panels, machines, names and menu. Leave releases the font group and names the
 * main menu as the next scene, so Enter must come before the others.
 */
#include "screens/car_showroom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/app.h"
#include "core/game_options.h"
#include "core/input.h"
#include "core/scene_state.h"
#include "layouts/car_model_set.h"
#include "layouts/front_end_pictures.h"
#include "layouts/menu_art.h"
#include "race/car_spec.h"
#include "render/draw2d.h"
#include "render/font_group.h"
#include "render/matrix_stack.h"
#include "render/model_library.h"
#include "render/render_frame.h"
#include "render/render_queue.h"
#include "render/sprite_queue.h"
#include "screens/race/camera.h"
#include "screens/race/car_drawing.h"
#include "screens/selection_models.h"
#include "sound/music.h"
#include "sound/sound_effects.h"

namespace {

namespace art = front_end_pictures;

// The scene Leave names as the next one.
constexpr int kMainMenu = 3;
constexpr int kShowroomMusic = 167;
constexpr int kExitSound = 93, kTurnSound = 42;
constexpr int kCarSelectRow = 0, kExitRow = 1;
constexpr int kAcceleratorAction = 0, kBrakeAction = 1, kBoostAction = 2, kTransformAction = 3;
constexpr float kRingRadius = 450;
// Every car starts with this heading when Enter builds the ring.
constexpr float kFacing = 3.0f;       // radians, every display car at enter
constexpr float kTurnRate = 0.005f;   // radians a step; odd places one way, even ones the other
constexpr float kApproach = 0.05f;    // of the way to its place a machine moves each step
// The ring counts as settled once the last car's x is within this distance of its place; turning
// is ignored until then.
constexpr float kSettledX = 10;
constexpr int kBoostTailFeature = 7;  // with it, every machine on the ring is drawn
constexpr float kMenuSpacing = -12.0f;
constexpr uint32_t kMenuColour = 0x00F09013, kExitColour = 0x0000FF00;
// Top-left corners of the four frame pieces, multiplied by LayoutScale in Draw.
constexpr float kFrameAt[4][2] = {{0, 0}, {512, 0}, {0, 350}, {512, 350}};
constexpr int kPanelRightWidth = 128;  // the right panel repeats this far apart on wider screens

// fov; eye; target; up
constexpr CShowroomCamera kPresets[kShowroomPresets] = {
    {45, {0, 15, 55}, {0, 5.5f, 0}, {0, 1, 0}},
    {45, {30, 40, -25}, {0, 0, 0}, {0, 1, 0}},
    {45, {-40, 35, 10}, {0, 5, 0}, {0, 1, 0}},
};

// The sound effects of a machine's changes in the showroom (0 plays nothing): a BOOST change from
// modes 0-2, the two of a BOOST change from mode 3, and a TRANSFORM change.
struct ShowroomSounds {
    int boost, fromTopA, fromTopB, transform;
};
// machine: boost, from mode 3 (two), transform
constexpr ShowroomSounds kSounds[kShowroomPlaces] = {
    {55, 0, 56, 48},   //  0
    {57, 0, 57, 54},   //  1
    {55, 50, 56, 51},  //  2
    {0, 0, 0, 0},      //  3
    {56, 0, 0, 48},    //  4
    {55, 0, 0, 48},    //  5
    {57, 0, 57, 54},   //  6
    {56, 0, 0, 48},    //  7
    {55, 0, 56, 48},   //  8
    {55, 0, 0, 51},    //  9
    {55, 0, 0, 48},    // 10
    {0, 0, 0, 120},    // 11
    {0, 0, 0, 121},    // 12
    {50, 0, 0, 123},   // 13
    {0, 0, 0, 124},    // 14
};

// The one scene state shared by every function here; CarSelectScene exposes it read-only.
CCarSelectScene g_scene;

// A button is down when the high bit of its byte is set; a negative or out-of-range button index
// reads as not down.
bool ButtonDown(const platform::JoyState& joy, int button) {
    return button >= 0 && button < int(std::size(joy.buttons)) && (joy.buttons[button] & 0x80) != 0;
}
// True for a new key press, or for a mapped button that is down now but was not in the previous
// joystick state.
bool ActionNewlyPressed(int key, int action) {
    const CInputState& in = InputState();
    const int button = in.buttonMap[action];
    return KeyNewlyPressed(key) || (ButtonDown(in.joy, button) && !ButtonDown(in.prevJoy, button));
}
// Uses only previous-step state, so a modifier pressed in this same step does not yet change what
// Left and Right do.
bool ActionHeldBefore(int key, int action) {
    const CInputState& in = InputState();
    return (in.prevKeys[key] & 0x80) != 0 || ButtonDown(in.prevJoy, in.buttonMap[action]);
}

void HandCameraOver() {
    const CShowroomCamera& c = g_scene.camera;
    SetCameraView(c.eye, c.target, c.fieldOfView);
}

// Moves 1/counter of the remaining distance; with the counter counting down to 1, the last step
// lands exactly on the target. Example: 0 toward 12 with counters 3, 2, 1 gives 4, 8, 12.
float Blend(float v, float target, int counter) { return v - (v - target) / float(counter); }
Vec3 Blend(const Vec3& v, const Vec3& target, int counter) {
    return {Blend(v.x, target.x, counter), Blend(v.y, target.y, counter), Blend(v.z, target.z, counter)};
}

// Blends every camera field one step toward cameraTarget and hands the result to the renderer;
// nothing happens once blendCounter reaches 0.
void StepCamera() {
    if (g_scene.blendCounter <= 0) return;
    CShowroomCamera& c = g_scene.camera;
    const CShowroomCamera& t = g_scene.cameraTarget;
    const int n = g_scene.blendCounter;
    c = {Blend(c.fieldOfView, t.fieldOfView, n), Blend(c.eye, t.eye, n), Blend(c.target, t.target, n),
         Blend(c.up, t.up, n)};
    --g_scene.blendCounter;
    HandCameraOver();
}

// A wrap that returns to the current preset starts no blend. Otherwise the blend restarts from
// wherever the camera is now, so a change in mid-blend does not jump.
void ChangePreset(int by) {
    const int preset = WrapIndex(g_scene.cameraPreset + by, kShowroomPresets);
    if (preset == g_scene.cameraPreset) return;
    g_scene.cameraPreset = preset;
    g_scene.blendCounter = kShowroomBlendSteps;
    g_scene.cameraTarget = kPresets[preset];
}

// Left and Right on the CAR SELECT row: with Z or the ACCELERATOR button held in the previous
// step they change the camera; with neither that nor A or the BRAKE button they turn the ring.
void StepCarSelectRow() {
    const bool accelerator = ActionHeldBefore(key::Z, kAcceleratorAction);
    const bool brake = ActionHeldBefore(key::A, kBrakeAction);
    if (!accelerator && !brake) {
        // The menu only updates here when neither modifier is held, so Left and Right with a
        // modifier never move the menu.
        g_scene.menu.Update(false);
        // Waiting for the ring to settle stops a second turn from starting while the cars are
        // still swinging.
        if (!g_scene.settled) return;
        if (MenuRightPressed()) {
            ++g_scene.cursor;
            PlaySoundEffect(kTurnSound);
        } else if (MenuLeftPressed()) {
            --g_scene.cursor;
            PlaySoundEffect(kTurnSound);
        }
    } else if (accelerator && !brake) {
        if (MenuLeftPressed()) ChangePreset(1);
        else if (MenuRightPressed()) ChangePreset(-1);
    }
}

// Places lie on a circle of kRingRadius whose centre is at z = -kRingRadius, so place 0 sits at
// the origin in front of the camera. Example with 4 places: place 1 is (450, 0, -450) and place 2
// is (0, 0, -900).
Vec3 RingPlace(int i, int count) {
    const float angle = float(i) * 2.0f * std::numbers::pi_v<float> / float(count);
    return {kRingRadius * std::sin(angle), 0, kRingRadius * std::cos(angle) - kRingRadius};
}

void StepRing() {
    const int count = g_scene.count;
    const bool boost = ActionNewlyPressed(key::S, kBoostAction);
    const bool transform = ActionNewlyPressed(key::X, kTransformAction);
    for (int i = 0; i < count; ++i) {
        CCar& car = g_scene.cars[i];
        const bool front = i == g_scene.cursor;
        // A transform result of 1 flips the car's animation flag; boost changes (0) and no change
        // (-1) leave it alone.
        if (StepShowroomTransform(car, front && boost, front && transform) == 1) g_scene.animationFlags[i] ^= 1;
        car.heading += i % 2 == 1 ? kTurnRate : -kTurnRate;
        // Car i heads for place i - cursor, wrapped. With cursor 1, car 1 moves to place 0 at the
        // front, and each step it covers kApproach of the remaining distance.
        const Vec3& place = g_scene.places[WrapIndex(i - g_scene.cursor, count)];
        car.position = car.position + (place - car.position) * kApproach;
        // The front car's name fades in and every other name fades out.
        StepFade(g_scene.nameColours[i], front ? 4 : -4);
    }
    if (count > 0) {
        const Vec3& last = g_scene.places[WrapIndex(count - 1 - g_scene.cursor, count)];
        // Only the last car is checked, as a sign that the whole ring has reached its places.
        g_scene.settled = std::fabs(g_scene.cars[count - 1].position.x - last.x) < kSettledX ? 1 : 0;
    }
}

void DrawMachine(CCar& car) {
    // The stand is drawn in the car's transform, lowered by 0.1, and popped off before the car
    // itself is drawn.
    PushMatrix();
    TranslateTopByVector(car.position);
    RotateTopYXZ(car.shownPitch, car.heading, car.shownRoll);
    PushMatrix();
    TranslateTop(0, -0.1f, 0);
    QueueMesh(StandModel(car.machineType));
    PopMatrix();
    PopMatrix();
    DrawCar(car, -1, -1);
}

void DrawRing() {
    const int count = g_scene.count;
    if (count < 1) return;
    if (GameOptions().IsFeatureOn(kBoostTailFeature)) {
        for (int i = 0; i < count; ++i) DrawMachine(g_scene.cars[i]);
        return;
    }
    // The machine in front and its two neighbours, each once however short the ring.
    const int shown[3] = {g_scene.cursor, WrapIndex(g_scene.cursor - 1, count), WrapIndex(g_scene.cursor + 1, count)};
    // The k < count bound drops repeats: with two machines, shown is {c, other, c} and only the
    // first two are drawn, and with one machine only the front one is drawn.
    for (int k = 0; k < 3 && k < count; ++k) DrawMachine(g_scene.cars[shown[k]]);
}

// Where the machine names stand (pixels): lower on a screen of 481 lines or less, and smaller.
float NameY() {
    // Example: at a height of 480, 480 - 25 - 125 + 30 = 360; at 720, 720 - 37.5 - 125 = 557.5.
    const bool small = ScreenHeight <= 481;
    return float(ScreenHeight) - 25.0f * float(ScreenHeight) / 480.0f - 125.0f + (small ? 30.0f : 0.0f);
}

// The strip behind the name, unscaled; its right piece repeats out to the edge of a wide screen.
void DrawPanels() {
    const uint32_t left = art::Sprite(art::kShowroomPanelLeft), right = art::Sprite(art::kShowroomPanelRight);
    const float y = NameY() - art::kShowroomPanelAbove;
    QueueSprite(left, 0, y, 1, 1, 0, 0, 0, g_scene.fade);
    QueueSprite(right, 512, y, 1, 1, 0, 0, 0, g_scene.fade);
    // Beyond the first two pieces, the right piece repeats from x 640 every kPanelRightWidth until
    // the screen's width. A width of 1024 adds pieces at 640, 768 and 896.
    for (int x = 640; x < ScreenWidth; x += kPanelRightWidth) QueueSprite(right, float(x), y, 1, 1, 0, 0, 0, g_scene.fade);
}

void DrawNames() {
    const float scale = ScreenHeight <= 481 ? 0.8f : 1.0f;
    // Every name is queued at the same spot and differs only by its fade colour, which StepRing
    // raises for the front machine and lowers for the rest.
    for (int i = 0; i < g_scene.count; ++i)
        QueueSprite(art::MachineName(g_scene.list[i]), 8, NameY(), scale, scale, 0, 0, 0, g_scene.nameColours[i]);
}

}  // namespace

const CCarSelectScene& CarSelectScene() { return g_scene; }

// Any preset number is wrapped into range before indexing.
const CShowroomCamera& ShowroomPreset(int preset) { return kPresets[WrapIndex(preset, kShowroomPresets)]; }

ShowroomRule ShowroomRuleOf(int machine) {
    // Out-of-range machines and modeKind 0 get no mode changes. modeKind 3 gets C, and the rest
    // get B when boostKind is 2 and A otherwise.
    if (machine < 0 || machine >= kMachineCount) return ShowroomRule::None;
    const CCarSpec& spec = GetCarSpec(machine);
    if (spec.modeKind == 0) return ShowroomRule::None;
    if (spec.modeKind == 3) return ShowroomRule::C;
    return spec.boostKind == 2 ? ShowroomRule::B : ShowroomRule::A;
}

int StepShowroomTransform(CCar& car, bool boost, bool transform) {
    // While cooling down, the step only counts down and ignores both inputs, returning -1.
    if (car.modeCooldown > 0) {
        --car.modeCooldown;
        return -1;
    }
    const ShowroomRule rule = ShowroomRuleOf(car.machineType);
    const CCarSpec& spec = GetCarSpec(car.machineType);
    const int longTimer = spec.modeCooldown, shortTimer = spec.boostModeCooldown;
    const int from = car.mode;
    int to = from, timer = 0;
    bool transformed = false;
    // Boost is tried first; transform is looked at only when boost made no change.
    if (boost) {
        switch (rule) {
        case ShowroomRule::A:
            // A swaps Alternate and Boost; entering Boost takes the short timer and leaving it the
            // long one.
            if (from == kModeAlternate) to = kModeBoost, timer = shortTimer;
            else if (from == kModeBoost) to = kModeAlternate, timer = longTimer;
            break;
        case ShowroomRule::B:
            // B cycles Alternate, Boost, stage two, then back to Alternate.
            if (from == kModeAlternate) to = kModeBoost, timer = shortTimer;
            else if (from == kModeBoost) to = kModeBoostStageTwo, timer = longTimer;
            else if (from == kModeBoostStageTwo) to = kModeAlternate, timer = longTimer;
            break;
        case ShowroomRule::C:
            // C swaps Normal and Boost.
            if (from == kModeNormal) to = kModeBoost, timer = shortTimer;
            else if (from == kModeBoost) to = kModeNormal, timer = longTimer;
            break;
        case ShowroomRule::None: break;
        }
    }
    // Only A and B transform, swapping Normal and Alternate with the long timer; C and None never
    // do.
    if (to == from && transform && (rule == ShowroomRule::A || rule == ShowroomRule::B)) {
        if (from == kModeNormal) to = kModeAlternate, timer = longTimer;
        else if (from == kModeAlternate) to = kModeNormal, timer = longTimer;
        transformed = to != from;
    }
    if (to == from) return -1;
    const ShowroomSounds& sounds = kSounds[car.machineType];
    // Leaving stage two plays each non-zero sound of the pair. Machine 2 plays 50 then 56, while
    // machine 0 plays only 56.
    if (transformed) {
        PlaySoundEffect(sounds.transform);
    } else if (from == kModeBoostStageTwo) {
        for (int sound : {sounds.fromTopA, sounds.fromTopB})
            if (sound != 0) PlaySoundEffect(sound);
    } else if (sounds.boost != 0) {
        PlaySoundEffect(sounds.boost);
    }
    car.previousMode = from;
    car.mode = to;
    // The full timer length is kept next to the countdown.
    car.modeCooldown = car.modeCooldownLength = timer;
    // -1 for no change, 0 for a boost change and 1 for a transform.
    return transformed ? 1 : 0;
}

void CCarSelectScene::Enter() {
    CGameOptions& options = GameOptions();
    g_scene.count = 0;
    // list holds the unlocked ids in ascending order; count is how many there are, and every
    // per-car array is indexed by list position.
    for (int id = 0; id < kShowroomPlaces; ++id)
        if (options.IsUnlocked(id)) g_scene.list[g_scene.count++] = id;
    std::fill(std::begin(g_scene.animationFlags), std::end(g_scene.animationFlags), 0);
    std::fill(std::begin(g_scene.nameColours), std::end(g_scene.nameColours), kClearWhite);
    g_scene.cursor = 0;
    // The ring starts settled, so the first Left or Right turns it at once.
    g_scene.settled = 1;
    // Reset so that the first Draw after Enter skips the panels and the ring.
    g_scene.draws = 0;

    CFontGroupSet& fonts = MainFontGroups();
    g_scene.fontGroup = fonts.CreateGroup(0, 256, 32);
    if (fonts.Select(g_scene.fontGroup) == 1) {
        fonts.ResetAttributes();
        fonts.SetEnabled(0);
    }
    const char* rows[] = {"CAR SELECT", "EXIT"};
    COptionListB& menu = g_scene.menu;
    menu.Init(2, rows);
    menu.SetRowVisible(1, -1);
    // Rows start at y 80 and 113; the EXIT row is moved to 100 after the shared settings below.
    for (int i = 0; i < 2; ++i) menu.SetRowPos(8, 80 + 33 * float(i), i);
    menu.SetRowScale(0.7f, 0.7f, -1);
    menu.SetRowSpacing(kMenuSpacing, -1);
    menu.SetRowColour(kMenuColour, -1);
    menu.SetRowColour(kExitColour, kExitRow);
    menu.SetRowPos(8, 100, kExitRow);
    menu.SetShowAll(1);
    menu.SetFontGroup(g_scene.fontGroup);

    ResetSceneLight();
    g_scene.fade = kClearWhite;
    for (int i = 0; i < g_scene.count; ++i) {
        const int machine = g_scene.list[i];
        // Car i starts on place i, so nothing moves until the cursor changes.
        g_scene.places[i] = RingPlace(i, g_scene.count);
        g_scene.cars[i].Init(i, machine, menu_art::kMachineNameTexts[size_t(machine)].data(), g_scene.places[i],
                             kControlComputer, kFacing);
    }
    // A race keeps only the machines that raced: load whatever is missing of the ring's.
    LoadMachineModelsOf(std::span<const int>(g_scene.list, size_t(std::max(g_scene.count, 0))));
    // The showroom models and the stand also have their textures loaded here, so they are ready
    // before the first draw.
    for (int model : kShowroomModels) {
        LoadModelIfMissing(model);
        PreloadModelTextures(model);
    }
    PreloadModelTextures(kStandModel);

    ResetCamera();
    SetCameraMode(kCameraFixed);
    g_scene.cameraPreset = 0;
    g_scene.blendCounter = 0;
    // With a blend counter of 0, the camera sits on preset 0 at once instead of blending toward
    // it.
    g_scene.camera = g_scene.cameraTarget = kPresets[0];
    HandCameraOver();

    PlayMusic(kShowroomMusic, 0, -9600);
    // Enter runs once; later steps go to Update.
    SceneState().phase = kPhaseUpdate;
}

void CCarSelectScene::Update() {
    // The showroom moves the fixed view itself, blending between its presets.
    SetCameraMode(kCameraFixed);
    // With the menu on EXIT, only a menu result of the EXIT row leaves, after playing the exit
    // sound; otherwise the CAR SELECT row's input applies.
    if (g_scene.menu.cursor == kExitRow) {
        if (g_scene.menu.Update(false) == kExitRow) {
            PlaySoundEffect(kExitSound);
            SceneState().phase = kPhaseLeave;
        }
    } else {
        StepCarSelectRow();
    }
    StepCamera();
    // Wraps the cursor after Left and Right may have moved it past either end, before StepRing
    // uses it. Example with 5 machines: -1 becomes 4.
    g_scene.cursor = WrapIndex(g_scene.cursor, g_scene.count);
    StepRing();
    // The scene fade steps by 8 each update, faster than the name fades.
    StepFade(g_scene.fade, 8);
}

void CCarSelectScene::Leave() {
    CFontGroupSet& fonts = MainFontGroups();
    // Resources are released only when a group is held, and the group is then marked -1, so a
    // second Leave releases nothing.
    if (g_scene.fontGroup >= 0) {
        if (fonts.Select(g_scene.fontGroup) == 1) {
            fonts.ResetAttributes();
            fonts.SetEnabled(0);
        }
        g_scene.menu.Release();
        fonts.ReleaseGroup(g_scene.fontGroup);
    }
    g_scene.fontGroup = -1;
    SceneState().next = kMainMenu;
}

void CCarSelectScene::Draw() {
    const Vec2 s = LayoutScale();
    // The frame pieces are placed and scaled by the layout scale; the panels and names are not
    // scaled this way.
    for (int i = 0; i < 4; ++i)
        QueueSprite(art::Sprite(art::kShowroomFrame + i), kFrameAt[i][0] * s.x, kFrameAt[i][1] * s.y, s.x, s.y, 0, 0,
                    0, kOpaqueWhite);
    // The panels and machines are skipped on the first draw after Enter.
    if (++g_scene.draws > 1) {
        DrawPanels();
        DrawRing();
    }
    CFontGroupSet& fonts = MainFontGroups();
    // The font group is enabled only while the names and the menu are drawn.
    if (fonts.Select(g_scene.fontGroup) == 1) {
        fonts.ResetAttributes();
        fonts.SetEnabled(1);
    }
    DrawNames();
    g_scene.menu.Draw();
}
