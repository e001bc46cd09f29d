#pragma once
// The pictures of the front-end screens: which entry of the menu texture groups holds what, and
// the texts painted into them. The content builder paints the entries from this header and the
// screens draw them by the same numbers, so the two never drift apart. Constants only.

#include <array>
#include <span>
#include <string_view>

namespace menu_art {

// ---- Texture group 1: title, press-start prompt, wheel menus ----
constexpr int kMenuGroup = 1;
constexpr int kTitleLeft = 0;    // the title picture, 512 + 128 pixels wide
constexpr int kTitleRight = 1;
constexpr int kPromptText = 2;   // press-start prompt, drawn blinking over its frame
constexpr int kPromptFrame = 3;
// The wheel menus' backdrop: stretched background, glow, ring, two frame pieces, lower and upper
// arrow.
constexpr int kBackdrop = 4;
constexpr int kBackdropCount = 7;
constexpr int kRingSize = 262;   // the ring turns about its centre, 131 pixels in
// Caption letters "A" to "Z".
constexpr int kCaptionLetters = kBackdrop + kBackdropCount;
constexpr int kCaptionLetterWidth = 10, kCaptionLetterHeight = 11;
// One sprite a wheel item, the menus one after another.
constexpr int kWheelItems = kCaptionLetters + 26;
inline constexpr std::string_view kMainItemTexts[] = {"CHAMPIONSHIP", "FREE RACE", "NETWORK", "RECORDS", "REPLAY",
                                                      "PLAYER NAME",  "GARAGE",    "OPTIONS", "EXIT"};
inline constexpr std::string_view kSettingsItemTexts[] = {"CONTROLS", "DISPLAY", "SOUND", "GAME", "BACK"};
inline constexpr std::string_view kTrialItemTexts[] = {"TIME ATTACK", "SINGLE RACE", "GHOST RACE", "BACK"};
inline constexpr std::string_view kReplayItemTexts[] = {"WATCH REPLAY", "REPLAY DEMO", "BACK"};
inline constexpr std::string_view kNetworkItemTexts[] = {"LOBBY", "HOST RACE", "CONNECT", "BACK"};
constexpr int kMainItems = kWheelItems;
constexpr int kSettingsItems = kMainItems + int(std::size(kMainItemTexts));
constexpr int kTrialItems = kSettingsItems + int(std::size(kSettingsItemTexts));
constexpr int kReplayItems = kTrialItems + int(std::size(kTrialItemTexts));
constexpr int kNetworkItems = kReplayItems + int(std::size(kReplayItemTexts));
constexpr int kMenuGroupEntries = kNetworkItems + int(std::size(kNetworkItemTexts));
constexpr int kWheelItemWidth = 256, kWheelItemHeight = 64;

// A wheel menu's items: their texts, their first sprite and the x they stand at (layout units).
// The chosen item is drawn upright from x to the screen's right edge, so its picture paints its
// band and text within WheelItemRoom of its left.
struct WheelMenuItems {
    std::span<const std::string_view> texts;
    int firstSprite;
    float x;
};
inline constexpr WheelMenuItems kMainMenuItems{kMainItemTexts, kMainItems, 378};
inline constexpr WheelMenuItems kSettingsMenuItems{kSettingsItemTexts, kSettingsItems, 400};
inline constexpr WheelMenuItems kTrialMenuItems{kTrialItemTexts, kTrialItems, 430};
inline constexpr WheelMenuItems kReplayMenuItems{kReplayItemTexts, kReplayItems, 466};
inline constexpr WheelMenuItems kNetworkMenuItems{kNetworkItemTexts, kNetworkItems, 430};
inline constexpr WheelMenuItems kWheelMenus[] = {kMainMenuItems, kSettingsMenuItems, kTrialMenuItems, kReplayMenuItems,
                                                 kNetworkMenuItems};
constexpr int kLayoutWidth = 640;
constexpr int WheelItemRoom(float x) { return kLayoutWidth - int(x) - 6; }

// The caption of each wheel menu, two lines of letters.
struct Caption {
    std::string_view first, second;
};
constexpr Caption kMainCaption{"SELECT", "MODE"};
constexpr Caption kSettingsCaption{"OPTION", "MENU"};
constexpr Caption kTrialCaption{"FREE", "RACE"};
constexpr Caption kReplayCaption{"REPLAY", "MENU"};
constexpr Caption kNetworkCaption{"NET", "PLAY"};

// ---- Texture group 2: machine and course select ----
constexpr int kSelectGroup = 2;
constexpr int kMachinePanelLeft = 0;  // 512 + 128 pixels wide, drawn unscaled
constexpr int kMachinePanelRight = 1;
constexpr int kMachineNames = 2;      // one a machine, 512 pixels wide
constexpr int kMachineNameWidth = 512, kMachineNameHeight = 48;
constexpr int kVariantSprites = kMachineNames + 15;  // variant 0 (manual), variant 1 (automatic)
constexpr int kVariantWidth = 64, kVariantHeight = 48;
constexpr int kCourseNames = kVariantSprites + 2;    // one a course
constexpr int kCourseNameHeight = 40;
constexpr int kTitleLetters = kCourseNames + 12;     // the letters of the two screens' titles
constexpr std::string_view kTitleLetterSet = "ACELORSTU";
constexpr int kTitleLetterSize = 24;
constexpr int kCoursePanelLeft = 41;
constexpr int kCoursePanelRight = 42;
constexpr int kSelectGroupEntries = 43;
constexpr int kPanelWidthLeft = 512, kPanelWidthRight = 128, kPanelHeight = 1200;
static_assert(kTitleLetters + int(kTitleLetterSet.size()) < kCoursePanelLeft);

inline constexpr std::array<std::string_view, 15> kMachineNameTexts = {
    "KESTREL",  "BASTION",  "VOLANTE", "MARAUDER", "SPINDRIFT", "HALCYON",  "RAMPART", "ZEPHYRA",
    "TEMPEST",  "CORSAIR",  "OBSIDIAN", "NIMBUS",  "SOLSTICE",  "PARALLAX", "AURORA",
};
inline constexpr std::array<std::string_view, 2> kVariantTexts = {"MT", "AT"};
inline constexpr std::array<std::string_view, 12> kCourseNameTexts = {
    "BAYSIDE OVAL",  "TWIN SPEEDWAY", "CRANK PARK",    "HILLTOP RUN", "LONG STRAIGHTS", "TUNNEL LINE",
    "MOUNTAIN PASS", "CITY CIRCUIT",  "GRAND CIRCUIT", "KIDNEY RING", "SWEEPER BAY",    "TEST TRACK",
};

// A course name's sprite is as wide as its text needs.
constexpr int CourseNameWidth(int course) {
    return course >= 0 && course < 12 ? 24 * int(kCourseNameTexts[size_t(course)].size()) + 32 : 0;
}

// The group 2 entry of a title letter; -1 for a letter the titles do not use.
constexpr int TitleLetter(char c) {
    const size_t at = kTitleLetterSet.find(c);
    return at == std::string_view::npos ? -1 : kTitleLetters + int(at);
}

// ---- Course select's miniatures (model 2, one part a course) ----
// Each miniature is drawn scaled by this; the content builder sizes it so that the drawn course is
// kMiniatureSize world units across, centred on its origin.
constexpr float MiniatureScale(int course) { return course == 4 ? 0.027f : course == 5 || course == 6 ? 0.024f : 0.03f; }
constexpr float kMiniatureSize = 560;

}  // namespace menu_art
