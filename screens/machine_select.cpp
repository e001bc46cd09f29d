/*
 * Runs machine select from g_state through four stages: the intro title, turning the turntable,
 * choosing a variant for the machine in front, and fading out. BuildList puts the unlocked
 * machines first, and the turntable works only on the first count entries. Slots, cars and shown
 * all index into that list. Leave writes the machine and variant into the race set-up and picks
 * the next screen from the back flag and the race type.
 */
#include "screens/machine_select.h"

#include <algorithm>

#include "core/app.h"
#include "core/game_options.h"
#include "core/input.h"
#include "core/scene_state.h"
#include "layouts/car_model_set.h"
#include "layouts/menu_art.h"
#include "render/draw2d.h"
#include "render/render_frame.h"
#include "render/sprite_queue.h"
#include "render/screen_burst.h"
#include "render/texture_archive.h"
#include "screens/menu_widgets.h"
#include "screens/race/car_drawing.h"
#include "screens/race/camera.h"
#include "screens/select_screens_common.h"
#include "screens/selection_models.h"
#include "sound/music.h"
#include "sound/sound_effects.h"

namespace {

constexpr int kMainMenu = 3, kCourseSelect = 17;
constexpr int kIntroSteps = 87;
constexpr int kTurnSteps = 24;
constexpr float kFacing = 2.827f;
constexpr float kSlotSpacing = 100, kSlotZ = -50;
constexpr float kNearRate = 0.03f, kFarRate = 0.3f, kNearDistance = 200;
constexpr int kMoveSound = 13, kConfirmSound = 25, kBackSound = 116, kVariantSound = 8, kGoSound = 22;
constexpr int kMusic = 161;
constexpr int kStickDown = 500;
constexpr uint32_t kVariantFloor = 0x40;  // alpha of the variant not chosen

// The machines whose variant is fixed (automatic): the screen leaves as soon as they are chosen.
constexpr bool FixedVariant(int machine) { return machine == 1 || machine == 6; }


constexpr TitleLetter Letter(char c, float x, int start) {
    return {MakeTextureHandle(menu_art::kSelectGroup, menu_art::TitleLetter(c)), x, start};
}
// "CAR SELECT"
constexpr TitleLetter kTitle[] = {
    Letter('C', 0, 8),    Letter('A', 24, 16),  Letter('R', 48, 24),  Letter('S', 82, 30),  Letter('E', 106, 38),
    Letter('L', 130, 46), Letter('E', 154, 54), Letter('C', 178, 62), Letter('T', 202, 70),
};
constexpr float kTitleLeft = 223;

CMachineSelectState g_state{};

uint32_t SelectSprite(int entry) { return MakeTextureHandle(menu_art::kSelectGroup, entry); }

// Wraps any list index into the first count entries, so cursor arithmetic never reaches the locked
// tail. BuildList keeps count above 0.
int MachineAt(int listIndex) { return g_state.list[WrapIndex(listIndex, g_state.count)]; }

void BuildList() {
    CMachineSelectState& s = g_state;
    s.count = 0;
    for (int machine : kMachineOrder)
        if (GameOptions().IsUnlocked(machine)) s.list[s.count++] = machine;
    // The turntable needs a machine: with none unlocked the first of the order stands on it.
    const bool none = s.count == 0;
    if (none) s.list[s.count++] = kMachineOrder[0];
    // Locked machines fill the rest of the list in reverse order after the unlocked ones, so every
    // entry Enter reads is set. With none unlocked, the first machine of the order is skipped here
    // because it already stands at 0.
    int at = s.count;
    for (int i = kMachineCount - 1; i >= 0; --i) {
        const int machine = kMachineOrder[i];
        if (!GameOptions().IsUnlocked(machine) && !(none && machine == kMachineOrder[0])) s.list[at++] = machine;
    }
}

// shown holds the list indices Draw uses: the front, its two neighbours, and the machine two
// places away set by turnDirection. With turnDirection 0 that last entry is the front again.
void UpdateShownSlots() {
    CMachineSelectState& s = g_state;
    s.shown[0] = s.cursor;
    s.shown[1] = WrapIndex(s.cursor + 1, s.count);
    s.shown[2] = WrapIndex(s.cursor - 1, s.count);
    s.shown[3] = WrapIndex(s.cursor + 2 * s.turnDirection, s.count);
}

void StepColours() {
    CMachineSelectState& s = g_state;
    StepFade(s.panel, 16);
    for (int machine = 0; machine < kMachineCount; ++machine)
        StepFade(s.names[machine], machine == MachineAt(s.cursor) ? 4 : -4);
}

void StepTurntable() {
    CMachineSelectState& s = g_state;
    for (int i = 0; i < s.count; ++i) {
        CCar& car = s.cars[i];
        // Car i's target slot is counted from the cursor, so a turn moves every car's target by
        // one slot. The car in front heads for slot 0, which is at x 0 whenever count is 2 or
        // more.
        const Vec3 target = s.slots[WrapIndex(i - s.cursor, s.count)];
        // Cars more than 200 units away in x close 30% of the gap each step, nearer ones 3%. For
        // example, 300 away moves 90 to 210, then 63 to 147, then only 4.4.
        const float rate = std::abs(target.x - car.position.x) <= kNearDistance ? kNearRate : kFarRate;
        car.position = car.position + (target - car.position) * rate;
        car.heading = kFacing;
    }
}

void ReadTurn() {
    CMachineSelectState& s = g_state;
    // Turns are read only while the timer is below 0, so after a turn Left and Right are ignored
    // until it has counted down from 24.
    if (s.turnTimer < 0) {
        int move = 0;
        if (MenuRightPressed()) move = 1;
        else if (MenuLeftPressed()) move = -1;
        if (move != 0) {
            s.cursor = WrapIndex(s.cursor + move, s.count);
            // For example, Right from cursor 3 gives cursor 4, turnDirection -1, and shown[3] = 4
            // - 2 = 2.
            s.turnDirection = -move;
            s.turnTimer = kTurnSteps;
            PlaySoundEffect(kMoveSound);
            UpdateShownSlots();
        }
    }
    // The decrement runs every choosing step. Once the timer is below 0, turnDirection reads 0,
    // and Draw stops loading missing bodies.
    if (--s.turnTimer < 0) s.turnDirection = 0;
}

void StepVariants() {
    CMachineSelectState& s = g_state;
    for (int v = 0; v < 2; ++v) {
        if (v == s.variant) {
            StepFade(s.variants[v], 8);
        } else {
            StepFade(s.variants[v], -8);
            // The unchosen variant fades only down to alpha 0x40: below that, its colour bits are
            // kept and its alpha is set back to the floor.
            if ((s.variants[v] >> 24) < kVariantFloor) s.variants[v] = (s.variants[v] & 0x00FFFFFF) | kVariantFloor << 24;
        }
    }
    if (MenuLeftPressed()) {
        // With two variants, +1 and -1 wrap to the same value, so Left and Right both toggle; Left
        // wins when both are pressed.
        s.variant = WrapIndex(s.variant + 1, 2);
        PlaySoundEffect(kVariantSound);
    } else if (MenuRightPressed()) {
        s.variant = WrapIndex(s.variant - 1, 2);
        PlaySoundEffect(kVariantSound);
    }
}

void FadeAll() {
    CMachineSelectState& s = g_state;
    StepFade(s.panel, -16);
    for (uint32_t& c : s.names) StepFade(c, -16);
    for (uint32_t& c : s.variants) StepFade(c, -16);
}

}  // namespace

const CMachineSelectState& MachineSelectState() { return g_state; }

void CMachineSelectScene::Enter() {
    CMachineSelectState& s = g_state;
    SetCameraEye(0, 13, 14);
    s.panel = kClearWhite;
    std::fill(std::begin(s.names), std::end(s.names), kClearWhite);
    std::fill(std::begin(s.variants), std::end(s.variants), kClearWhite);
    s.stage = 0;
    s.introCounter = s.cursor = s.turnTimer = s.turnDirection = s.variant = 0;
    std::fill(std::begin(s.shown), std::end(s.shown), 0);
    BuildList();

    for (int i = 0; i < kMachineCount; ++i) {
        // The first half of the list gets x 0, 100, 200 and so on, and the rest gets -100 times
        // (count - i), so the ring wraps. For example, with count 6, indices 0-2 sit at 0, 100,
        // 200 and indices 3-5 at -300, -200, -100.
        const float x = i < s.count / 2 ? kSlotSpacing * float(i) : -kSlotSpacing * float(s.count - i);
        s.slots[i] = {x, 0, kSlotZ};
        s.cars[i].Init(0, s.list[i], menu_art::kMachineNameTexts[size_t(s.list[i])].data(), s.slots[i],
                       kControlEmpty, kFacing);
    }
    UpdateShownSlots();
    ResetSceneLight();  // the turntable's light: full colours from the default direction
    // The menus unload the selection screens' models, and a race the machines that did not race:
    // load whatever is missing of the turntable's.
    LoadMachineModelsOf(std::span<const int>(s.list, size_t(s.count)));
    for (int model : kMachineSelectModels) LoadModelIfMissing(model);

    PlayMusic(kMusic, 800, -600);
    ResetCamera();
    SceneState().phase = kPhaseUpdate;
    s.leaveToMenu = 0;
    // turnDirection 1 lasts until the first choosing step, so Draw can load missing bodies on the
    // first frame after the intro.
    s.turnDirection = 1;
}

void CMachineSelectScene::Update() {
    CMachineSelectState& s = g_state;
    SetCameraMode(kCameraMachineSelect);
    switch (s.stage) {
    case 0:
        if (++s.introCounter >= kIntroSteps) s.stage = 1;
        break;
    case 1:
        StepColours();
        ReadTurn();
        StepTurntable();
        if (SelectionConfirmPressed()) {
            PlaySoundEffect(kConfirmSound);
            s.stage = 2;
        }
        if (SelectionBackPressed()) {
            PlaySoundEffect(kBackSound);
            s.stage = 3;
            s.leaveToMenu = 1;
        }
        break;
    case 2:
        StepColours();
        // A fixed-variant machine skips the variant choice: the leave phase starts at once,
        // without the fade-out stage.
        if (FixedVariant(MachineAt(s.cursor))) {
            for (uint32_t& c : s.variants) StepFade(c, -16);
            SceneState().phase = kPhaseLeave;
            break;
        }
        StepVariants();
        StepTurntable();
        // In the variant stage, back returns to turning instead of leaving, and it is checked
        // before confirm.
        if (SelectionBackPressed()) {
            PlaySoundEffect(kBackSound);
            s.stage = 1;
        } else if (SelectionConfirmPressed()) {
            PlaySoundEffect(kGoSound);
            // Holding Down while confirming asks for the screen burst in the race.
            if (GameOptions().GetQualityPreset() > 2) {
                // Above quality preset 2 and with a screen burst present, the burst is switched
                // off unless Down or a stick y above 500 is held.
                if (CScreenBurst* burst = ScreenBurst()) {
                    if (KeyDown(key::Down) || InputState().joy.y > kStickDown) burst->UpdateEnabled();
                    else burst->SetActive(false);
                }
            }
            s.stage = 3;
        }
        break;
    default:
        FadeAll();
        if (s.panel == kClearWhite) SceneState().phase = kPhaseLeave;
        break;
    }
}

void CMachineSelectScene::Leave() {
    CMachineSelectState& s = g_state;
    CSceneState& scene = SceneState();
    const int machine = MachineAt(s.cursor);
    scene.race.machine = machine;
    // Fixed-variant machines always race with variant 1, whatever the variant stage held.
    scene.race.variant = FixedVariant(machine) ? 1 : s.variant;
    if (s.leaveToMenu) {
        StopMusic();
        scene.next = kMainMenu;
    } else if ((scene.race.gameMode == 0 && scene.race.raceType != 1) || scene.race.raceType == 2) {
        StopMusic();
        scene.next = kSceneRace;
    } else {
        scene.next = kCourseSelect;
    }
}

void CMachineSelectScene::Draw() {
    CMachineSelectState& s = g_state;
    if (s.stage == 0) {
        DrawIntroTitle(kTitle, s.introCounter, kTitleLeft);
        return;
    }
    DrawSelectPanels(SelectSprite(menu_art::kMachinePanelLeft), SelectSprite(menu_art::kMachinePanelRight), s.panel);
    int drawn[4];
    int drawnCount = 0;
    // shown repeats an index when few machines are unlocked or turnDirection is 0, and drawn keeps
    // each car to one draw.
    for (int slot : s.shown) {
        if (std::find(drawn, drawn + drawnCount, slot) != drawn + drawnCount) continue;
        drawn[drawnCount++] = slot;
        if (s.turnDirection != 0) LoadModelIfMissing(MachineBodyModel(s.list[slot]));
        DrawCarPreview(s.cars[slot]);
    }
    const float y = 0.75f * float(ScreenHeight);
    if (s.stage == 1) {
        // All names are queued at the same spot, and their faded colours leave only the name in
        // front visible.
        for (int machine = 0; machine < kMachineCount; ++machine)
            QueueSprite(SelectSprite(menu_art::kMachineNames + machine), float(ScreenWidth) / 2 - 256, y, 1, 1, 0, 0, 0,
                        s.names[machine]);
    } else {
        // Variant 1 (automatic) stands on the left, where Left takes the choice.
        QueueSprite(SelectSprite(menu_art::kVariantSprites + 1), float(ScreenWidth) / 2 - 112, y, 1, 1, 0, 0, 0,
                    s.variants[1]);
        QueueSprite(SelectSprite(menu_art::kVariantSprites), float(ScreenWidth) / 2 + 48, y, 1, 1, 0, 0, 0,
                    s.variants[0]);
    }
}
