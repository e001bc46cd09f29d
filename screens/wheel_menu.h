#pragma once
// The form of the wheel menus (main, settings, trial, replay and network menu): the choices on a
// wheel beside a turning ring, the screen's caption spelled in letters, the background fade, a
// pulsing glow and the ring's spin. A screen holds one CWheelMenuScreen, begins it in its enter,
// steps it in its update and draws it; its leave reads the choice.

#include <array>
#include <cstdint>
#include <span>

#include "layouts/menu_art.h"
#include "render/texture_archive.h"
#include "screens/menu_widgets.h"

struct CWheelMenuScreen {
    CRotatingMenu wheel;
    CFadeInMenu caption;
    uint32_t background = kClearWhite;  // the screen's fade
    uint32_t glow = kClearWhite;
    int32_t choice = -1;                // the confirmed item, -1 until then
    int32_t frameCounter = 0;           // steps, 0..179 for the glow pulse
    int32_t spin = 0;                   // degrees the ring still turns, -360..360
};

// A screen's wheel items or caption letters, built from the menu art at compile time.
template <class Item>
struct MenuTable {
    std::array<Item, 16> items{};
    int count = 0;
    std::span<const Item> Items() const { return std::span(items).first(size_t(count)); }
};

// count wheel items whose sprites follow firstSprite in the menu group, all at (x, 222) and
// turning about the ring's centre.
constexpr MenuTable<CWheelItem> WheelItems(int firstSprite, int count, float x) {
    constexpr float kItemY = 222, kRingCentreX = 157, kPivotOffset = 164;
    MenuTable<CWheelItem> table;
    table.count = count;
    for (int i = 0; i < count; ++i)
        table.items[size_t(i)] = {x, kItemY, MakeTextureHandle(menu_art::kMenuGroup, firstSprite + i),
                                  x - kRingCentreX - kPivotOffset};
    return table;
}

// A menu's items where the menu art says they stand.
constexpr MenuTable<CWheelItem> WheelItems(const menu_art::WheelMenuItems& menu) {
    return WheelItems(menu.firstSprite, int(menu.texts.size()), menu.x);
}

// The caption's letters: the first line at y 226, the second at y 237, from x 94 on.
constexpr MenuTable<CFadeItem> CaptionLetters(menu_art::Caption caption) {
    constexpr float kLeft = 94, kPitch = 10, kLines[2] = {226, 237};
    MenuTable<CFadeItem> table;
    const std::string_view lines[2] = {caption.first, caption.second};
    for (int line = 0; line < 2; ++line)
        for (size_t i = 0; i < lines[line].size(); ++i) {
            const char c = lines[line][i];
            if (c < 'A' || c > 'Z' || table.count == int(table.items.size())) continue;
            table.items[size_t(table.count++)] = {kLeft + kPitch * float(i), kLines[line],
                                                  MakeTextureHandle(menu_art::kMenuGroup, menu_art::kCaptionLetters + (c - 'A'))};
        }
    return table;
}

// Choice -1, counters 0, colours clear; the wheel and the caption set up.
void BeginWheelMenu(CWheelMenuScreen& screen, std::span<const CWheelItem> items, std::span<const CFadeItem> caption);
// One step: the background fades in (out once chosen); until every caption letter has started
// nothing else happens; the glow pulses; the wheel is read until a choice (sound 93 for the last
// item, back or exit, and 20 for the others); the phase goes to leave once the background has
// faded out after a choice; Up and Down spin the ring one turn.
void UpdateSpriteMenuScene(CWheelMenuScreen& screen);
void DrawSpriteMenuScene(const CWheelMenuScreen& screen);
