#pragma once
// The pictures of the settings screens, the name entry, the replay lists and the showroom: which
// entry of the menu texture group holds what. They follow the wheel menus' entries in group 1; the
// content builder paints them from this header and the screens draw them by the same numbers.
// The showroom names its machines with the machine-select name pictures of group 2. Constants only.

#include <cstdint>
#include <string_view>
#include <utility>

#include "layouts/menu_art.h"
#include "render/texture_archive.h"

namespace front_end_pictures {

constexpr int kGroup = menu_art::kMenuGroup;

// ---- Settings screens: four backdrop pieces at (0, 0), (512, 0), (0, 85) and (512, 85) ----
// The first piece (512 x 128) carries the screen's title; the other three are shared:
// 128 x 128, 512 x 512 and 128 x 512.
constexpr int kSettingsTitles = menu_art::kMenuGroupEntries;  // controls, display, sound, game
inline constexpr std::string_view kSettingsTitleTexts[] = {"CONTROLS", "DISPLAY", "SOUND", "GAME"};
constexpr int kSettingsShared = kSettingsTitles + 4;
// The line between the setting names and their values, 2 wide, in the second shared piece.
constexpr int kSettingsDividerX = 300;

// ---- Player-name entry ----
constexpr int kNamePanelLeft = kSettingsShared + 3;  // 512 x 480
constexpr int kNamePanelRight = kNamePanelLeft + 1;  // 128 x 480
constexpr int kNameHighlight = kNamePanelLeft + 2;   // under the wheel's chosen character
constexpr int kNameDeleteLabel = kNamePanelLeft + 3; // above the wheel: the delete action
constexpr int kNameAcceptLabel = kNamePanelLeft + 4; // below the wheel: the accept action
constexpr int kNameCell = kNamePanelLeft + 5;        // one of the eight character cells
constexpr int kNameCursor = kNamePanelLeft + 6;      // the action cursor
constexpr int kNameCaret = kNamePanelLeft + 7;       // drawn at (28 x cell) - 5: its mark sits in the cell
constexpr int kNameCellSize = 28;
constexpr int kNameCaretMarkX = 98, kNameCaretMarkY = 66;  // where the caret's mark starts in its picture

// ---- Replay lists: a 512 + 128 pixel picture pair each, the ghost list's then the watch list's ----
constexpr int kReplayListPictures = kNamePanelLeft + 8;

// ---- Showroom: the frame (top 512 x 96 and 128 x 96, bottom 512 x 130 and 128 x 130) and the
// strip behind the machine's name (512 x 68 and 128 x 68, drawn unscaled) ----
constexpr int kShowroomFrame = kReplayListPictures + 4;
constexpr int kShowroomPanelLeft = kShowroomFrame + 4;
constexpr int kShowroomPanelRight = kShowroomPanelLeft + 1;
constexpr float kShowroomPanelAbove = 10;  // the strip starts this far above the name

constexpr int kEntriesEnd = kShowroomPanelRight + 1;

constexpr uint32_t Sprite(int entry) { return MakeTextureHandle(kGroup, entry); }

// Piece 0-3 of settings screen 0-3 (controls, display, sound, game).
constexpr uint32_t SettingsBackdrop(int screen, int piece) {
    return Sprite(piece == 0 ? kSettingsTitles + screen : kSettingsShared + piece - 1);
}

// The left and right picture of the ghost list or of the watch list.
constexpr std::pair<uint32_t, uint32_t> ReplayListBackground(bool ghostList) {
    const int first = kReplayListPictures + (ghostList ? 0 : 2);
    return {Sprite(first), Sprite(first + 1)};
}

// The name picture of machine 0-14.
constexpr uint32_t MachineName(int machine) {
    return MakeTextureHandle(menu_art::kSelectGroup, menu_art::kMachineNames + machine);
}

}  // namespace front_end_pictures
