#include "screens/race/pending_parts.h"

#include <algorithm>

#include "core/input.h"
#include "render/draw2d.h"
#include "sound/sound_effects.h"

namespace {
CVerticalMenu g_cursor;

bool Pressed(int key, bool (*axis)(const platform::JoyState&)) {
    const CInputState& in = InputState();
    return (KeyDown(key) || axis(in.joy)) && !((in.prevKeys[key] & 0x80) || axis(in.prevJoy));
}
}  // namespace

void DrawRacerCar(const CRacer&) {}
void DrawCockpitPanel(const CCar&) {}
void ResetGearLamps() {}
void FadeGearLamps(const CCar&) {}
void DrawCourseScenery(int, int) {}
void ResetCourseMovingObject() {}
void DrawCourseMap(int, std::span<const int32_t, 8>) {}
void ToggleNameTags() {}

bool MenuUpPressed() {
    return Pressed(key::Up, [](const platform::JoyState& j) { return j.y < -500; });
}
bool MenuDownPressed() {
    return Pressed(key::Down, [](const platform::JoyState& j) { return j.y > 500; });
}
bool MenuLeftPressed() {
    return Pressed(key::Left, [](const platform::JoyState& j) { return j.x < -500; });
}
bool MenuRightPressed() {
    return Pressed(key::Right, [](const platform::JoyState& j) { return j.x > 500; });
}
bool MenuConfirmPressed() {
    if (FindNewlyPressedButton() >= 0) return true;
    const int keys[] = {key::Return, key::Z, key::X, key::Space, key::NumpadEnter};
    bool now = false, before = false;
    for (int k : keys) {
        now = now || KeyDown(k);
        before = before || (InputState().prevKeys[k] & 0x80);
    }
    return now && !before;
}

void InitMenuCursor(int itemCount, std::span<const CMenuItem> entries) {
    g_cursor = {};
    g_cursor.count = std::clamp(itemCount, 0, std::min(32, int(entries.size())));
    for (int i = 0; i < g_cursor.count; ++i) {
        g_cursor.items[i] = entries[size_t(i)];
        g_cursor.fade[i] = 0x00FFFFFF;
    }
}
int UpdateMenuCursor() {
    if (g_cursor.count < 1) return -1;
    for (int i = 0; i < g_cursor.count; ++i) StepFade(g_cursor.fade[i], i == g_cursor.cursor ? 16 : -6);
    if (MenuUpPressed()) {
        --g_cursor.cursor;
        PlaySoundEffect(13);
    } else if (MenuDownPressed()) {
        ++g_cursor.cursor;
        PlaySoundEffect(13);
    }
    if (g_cursor.cursor < 0) g_cursor.cursor = g_cursor.count - 1;
    if (g_cursor.cursor >= g_cursor.count) g_cursor.cursor = 0;
    return MenuConfirmPressed() ? g_cursor.cursor : -1;
}
int GetMenuCursor() { return g_cursor.cursor; }
const CVerticalMenu& MenuCursor() { return g_cursor; }
