/*
 * Runs the name entry screen: Left and Right turn a 32-character wheel, Up and Down choose between
 * delete, add and accept, and a confirm carries out the chosen action. All state is in one
 * file-scope scene record. Enter loads the stored player name and creates the font groups. Update
 * edits the name, and choosing accept sets the phase to leave. Leave releases the groups, stores
 * the name and sends the game to the main menu. Draw queues the backdrop, the visible part of the
 * wheel, the action cursor, the name and the caret.
 */
#include "screens/name_entry.h"

#include <algorithm>
#include <cstring>

#include "core/app.h"
#include "core/game_options.h"
#include "core/input.h"
#include "core/scene_state.h"
#include "layouts/front_end_pictures.h"
#include "render/draw2d.h"
#include "render/font_group.h"
#include "render/sprite_queue.h"
#include "screens/menu_widgets.h"
#include "sound/music.h"
#include "sound/sound_effects.h"

namespace {

namespace art = front_end_pictures;

constexpr int kMainMenu = 3;
constexpr int kNameMusic = 145;
constexpr int kActionSound = 116, kWheelSound = 113, kDeleteSound = 119, kAddSound = 100, kAcceptSound = 99;
constexpr int kStickThreshold = 500;
constexpr int kRepeatStep = 5;   // added to the repeat counter by a move
// The counter returns to this value whenever neither direction is held, so each fresh press starts
// the same delay.
constexpr int kRepeatRest = 10;  // the counter while neither direction is held
constexpr int kBrakeAction = 1;
constexpr int kWheelShown = 22;  // characters of the wheel on screen; the 13th is the chosen one
// The wheel character at this on-screen position is the one an add inserts.
constexpr int kWheelChosen = 12;
constexpr uint32_t kWheelColour = 0xFFE0E0E0;
constexpr float kSpacing = -4.0f;
constexpr float kCellPitch = 28;
constexpr float kActionCursorX = 0.6140625f;  // of the screen width
constexpr float kActionCursorY[] = {211, 241, 271};  // delete, add, accept (layout units)

constexpr char kWheel[kNameWheelSize + 1] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.,-_/@";

// The backdrop: sprite and where it stands (layout units).
struct BackdropSprite {
    int entry;
    float x, y;
};
constexpr BackdropSprite kBackdrop[] = {
    {art::kNamePanelLeft, 0, 0},      {art::kNamePanelRight, 512, 0},  {art::kNameHighlight, 393, 241},
    {art::kNameAcceptLabel, 396, 273}, {art::kNameDeleteLabel, 396, 215},
    {art::kNameCell, 93 + 28 * 0, 122}, {art::kNameCell, 93 + 28 * 1, 122}, {art::kNameCell, 93 + 28 * 2, 122},
    {art::kNameCell, 93 + 28 * 3, 122}, {art::kNameCell, 93 + 28 * 4, 122}, {art::kNameCell, 93 + 28 * 5, 122},
    {art::kNameCell, 93 + 28 * 6, 122}, {art::kNameCell, 93 + 28 * 7, 122},
};
static_assert(std::size(kBackdrop) == 13);

CNameInputBScene g_scene;

bool Held(const uint8_t (&keys)[256], const platform::JoyState& joy, int key, int sign) {
    // Only the horizontal stick axis is read, with -1 for Left so that negative x counts.
    return (keys[key] & 0x80) != 0 || sign * joy.x > kStickThreshold;
}

bool ButtonDown(const platform::JoyState& joy, int button) {
    // A negative or out-of-range button mapping never counts as down.
    return button >= 0 && button < int(std::size(joy.buttons)) && (joy.buttons[button] & 0x80) != 0;
}

size_t NameLength() { return strnlen(g_scene.name, kNameLength); }

void RemoveLast() {
    const size_t length = NameLength();
    // An empty name plays no sound and stays unchanged.
    if (length == 0) return;
    g_scene.name[length - 1] = '\0';
    PlaySoundEffect(kDeleteSound);
}

// One step of the wheel: a direction moves it when newly pressed, or while held once the repeat
// counter has run below 0 (so a held direction moves once, again 16 steps later, then every 6).
void StepWheel() {
    const CInputState& in = InputState();
    int move = 0;
    for (int sign : {-1, 1}) {
        const int key = sign < 0 ? key::Left : key::Right;
        const bool now = Held(in.keys, in.joy, key, sign);
        const bool before = Held(in.prevKeys, in.prevJoy, key, sign);
        // Left is tried first, and the move == 0 check keeps it when both directions are held.
        if (move == 0 && now && (!before || g_scene.repeat < 0)) move = sign;
    }
    if (move != 0) {
        g_scene.wheel = WrapIndex(g_scene.wheel + move, kNameWheelSize);
        PlaySoundEffect(kWheelSound);
        g_scene.repeat += kRepeatStep;
    } else if (Held(in.keys, in.joy, key::Left, -1) || Held(in.keys, in.joy, key::Right, 1)) {
        --g_scene.repeat;
    } else {
        g_scene.repeat = kRepeatRest;
    }
}

void QueueLayout(int entry, float x, float y, uint32_t colour) {
    const Vec2 s = LayoutScale();
    QueueSprite(art::Sprite(entry), x * s.x, y * s.y, s.x, s.y, 0, 0, 0, colour);
}

// Selects a font group, enables it and empties it; false when it does not exist.
bool BeginGroup(int group) {
    CFontGroupSet& fonts = MainFontGroups();
    if (fonts.Select(group) != 1) return false;
    fonts.SetEnabled(1);
    fonts.ResetAttributes();
    return true;
}

}  // namespace

const CNameInputBScene& NameInputScene() { return g_scene; }

char NameWheelCharacter(int i) { return kWheel[WrapIndex(i, kNameWheelSize)]; }

void CNameInputBScene::Enter() {
    // Starting below 0 lets a direction already held when the screen opens move the wheel on the
    // first step.
    g_scene.repeat = -1;
    g_scene.wheel = 0;
    g_scene.fade = g_scene.cursorColour = kClearWhite;
    // The stored name is cut to the eight characters the field holds.
    std::memset(g_scene.name, 0, sizeof g_scene.name);
    const char* stored = GameOptions().GetPlayerName();
    // The memset has already zeroed the buffer, so a stored name that is shorter than the field
    // stays terminated.
    std::memcpy(g_scene.name, stored, strnlen(stored, kNameLength));
    CFontGroupSet& fonts = MainFontGroups();
    for (int32_t& group : g_scene.fontGroups) {
        group = fonts.CreateGroup(0, 256, 32);
        if (fonts.Select(group) == 1) fonts.ResetAttributes();
    }
    g_scene.action = kNameAdd;
    SceneState().phase = kPhaseUpdate;
    StopMusic();
    PlayMusic(kNameMusic, 0, -9600);
}

void CNameInputBScene::Update() {
    if (MenuUpPressed()) {
        // The action wraps over its three values: Up from delete goes to accept, and Down from
        // accept goes to delete.
        g_scene.action = WrapIndex(g_scene.action - 1, 3);
        PlaySoundEffect(kActionSound);
    } else if (MenuDownPressed()) {
        g_scene.action = WrapIndex(g_scene.action + 1, 3);
        PlaySoundEffect(kActionSound);
    }
    StepFade(g_scene.fade, 8);
    // The cursor and the caret come up with the screen.
    StepFade(g_scene.cursorColour, 8);
    StepWheel();

    const CInputState& in = InputState();
    const int brake = in.buttonMap[kBrakeAction];
    // Key A or the button mapped to the brake action deletes a character. The return stops the
    // same step from also reading a confirm.
    if (KeyNewlyPressed(key::A) || (ButtonDown(in.joy, brake) && !ButtonDown(in.prevJoy, brake))) {
        RemoveLast();
        return;
    }
    if (!MenuConfirmPressed()) return;
    switch (g_scene.action) {
    case kNameDelete: RemoveLast(); break;
    case kNameAdd: {
        const size_t length = NameLength();
        // A full name ignores further adds, without playing a sound.
        if (length >= size_t(kNameLength)) break;
        g_scene.name[length] = NameWheelCharacter(g_scene.wheel);
        g_scene.name[length + 1] = '\0';
        PlaySoundEffect(kAddSound);
        break;
    }
    // The remaining action is accept. Leaving the phase hands over to Leave, which saves the name.
    default:
        PlaySoundEffect(kAcceptSound);
        SceneState().phase = kPhaseLeave;
        break;
    }
}

void CNameInputBScene::Leave() {
    CFontGroupSet& fonts = MainFontGroups();
    for (int32_t& group : g_scene.fontGroups) {
        if (group >= 0) {
            if (fonts.Select(group) == 1) fonts.ResetAttributes();
            fonts.ReleaseGroup(group);
        }
        // Every group is set to -1 so that a later Leave finds nothing to release.
        group = -1;
    }
    StopMusic();
    // The name is passed with its measured length, so a full field needs no terminator.
    GameOptions().SetPlayerName(std::string_view(g_scene.name, NameLength()));
    SceneState().next = kMainMenu;
}

void CNameInputBScene::Draw() {
    for (const BackdropSprite& b : kBackdrop) QueueLayout(b.entry, b.x, b.y, g_scene.fade);
    const Vec2 s = LayoutScale();
    CFontGroupSet& fonts = MainFontGroups();
    if (BeginGroup(g_scene.fontGroups[1])) {
        fonts.SetColour(kWheelColour);
        fonts.SetSpacing(kSpacing);
        fonts.SetScale(s.x, s.y);
        for (int i = 0; i < kWheelShown; ++i) {
            // Character i shows wheel - 12 + i, wrapped. For example, with the wheel at 0, the
            // leftmost character is index -12, which wraps to 20.
            const char text[2] = {NameWheelCharacter(g_scene.wheel - kWheelChosen + i), '\0'};
            fonts.SetPos((32.0f * float(i) + 9) * s.x, 239 * s.y);
            fonts.PrintString(text);
        }
    }
    const int action = std::clamp(g_scene.action, 0, 2);
    QueueSprite(art::Sprite(art::kNameCursor), kActionCursorX * float(ScreenWidth),
                kActionCursorY[action] * float(ScreenHeight) / 480.0f, s.x, s.y, 0, 0, 0, g_scene.cursorColour);
    if (BeginGroup(g_scene.fontGroups[0])) {
        fonts.SetScale(s.x, s.y);
        fonts.SetSpacing(kSpacing);
        fonts.SetPos(93 * s.x, 120 * s.y);
        if (NameLength() > 0) fonts.PrintString(g_scene.name);
    }
    // The caret stands on the cell of the next character. A name of 3 characters puts it on cell
    // 3, and a full name of 8 holds it on the last cell, 7.
    const float caretCell = float(std::min<size_t>(NameLength(), kNameLength - 1));
    QueueSprite(art::Sprite(art::kNameCaret), kCellPitch * caretCell * s.x - 5, 0.175f * float(ScreenHeight), s.x, s.y,
                0, 0, 0, g_scene.cursorColour);
}
