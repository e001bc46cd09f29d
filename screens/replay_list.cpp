/*
 * Runs the replay slot lists of scenes 20 and 21 through one shared object, g_scene, which also
 * keeps the page, the menu and the fading row colours. Enter rebuilds the bank's list and makes an
 * eleven-item menu: ten rows and then EXIT. Update turns pages with Left and Right, takes the
 * menu's choice, steps the screen fade and moves each row's colour toward or away from the cursor.
 * Leave loads the chosen slot into playback, copies its set-up into the race state and picks the
 * next scene. Draw shows each slot through ReplayListLine, where slot = page × 10 + row.
 */
#include "screens/replay_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/app.h"
#include "core/scene_state.h"
#include "layouts/front_end_pictures.h"
#include "layouts/menu_art.h"
#include "race/replay_bank.h"
#include "render/draw2d.h"
#include "render/font_group.h"
#include "screens/records_screen.h"
#include "sound/music.h"
#include "sound/sound_effects.h"

namespace {

constexpr int kGhostList = 20;
constexpr int kWatchList = 21;
constexpr int kMainMenu = 3;
constexpr int kMachineSelect = 16;
// EXIT is the menu item right after the ten rows, index 10. It is also index 10 of rowColours.
constexpr int kExitItem = kReplayListRows;
constexpr int kGhostListMusic = 144;
constexpr int kPageSound = 36, kChooseSound = 20, kExitSound = 93;
constexpr int kOneCarGame = 1;
constexpr float kRowX = 70, kFirstRowY = 87, kRowStep = 30;
constexpr float kExitX = 60, kExitY = 426, kExitTextY = 432;
constexpr float kSpacing = -12.0f;
constexpr uint32_t kTextRgb = 0x00F0F0F0;
// Update raises every row to at least this colour before capping it by the fade.
constexpr uint32_t kRowFloor = 0x40F0F0F0;  // the least a row fades to
// One step of the alpha byte when a whole ARGB word is compared or added.
constexpr uint32_t kAlphaUnit = 0x01000000;
constexpr int kListFontGroup = 7;  // the standard group with room for a page of lines
// Game mode labels of the watch list; a network race (3) is labelled like one it hosted (2).
constexpr const char* kModeLabels[] = {"GP", "TA", "OL", "OL"};

// Both scenes share this object, so Enter resets all of it except the menu, which Enter rebuilds.
CReplayListScene g_scene;

CMenuItem ItemAt(float x, float y) { return {x, y, -1, -1}; }

// Whole-word steps of the row colours, saturating instead of wrapping past either end.
uint32_t RaiseColour(uint32_t c, uint32_t by) { return c > 0xFFFFFFFFu - by ? 0xFFFFFFFFu : c + by; }
// Compares and subtracts whole words, so the RGB bits count too: 0x05F0F0F0 less 0x06000000 gives
// 0. Update then lifts the result back to kRowFloor.
uint32_t LowerColour(uint32_t c, uint32_t by) { return c < by ? 0 : c - by; }

// 0xF0F0F0 at the row colour's alpha less one (never below 0).
uint32_t TextColour(uint32_t rowColour) {
    // For example, 0x40F0F0F0 gives 0x3FF0F0F0 and 0 gives 0x00F0F0F0. The text is always one
    // alpha step below its row.
    const uint32_t alpha = rowColour >> 24;
    return (alpha > 0 ? alpha - 1 : 0) << 24 | kTextRgb;
}

void Print(CFontGroupSet& fonts, const char* text, float x, float y, float scale, uint32_t colour) {
    // Scales the 640-wide layout by the screen width on both axes. At a width of 1280, (70, 87)
    // prints at (140, 174) at twice the scale.
    const float s = float(ScreenWidth) / 640.0f;
    fonts.SetPos(x * s, y * s);
    fonts.SetScale(scale * s, scale * s);
    fonts.SetSpacing(kSpacing);
    fonts.SetColour(colour);
    fonts.PrintString(text);
}

void DrawLine(CFontGroupSet& fonts, int sceneId, int row, uint32_t colour) {
    // For example, page 3 row 4 is slot 34, labelled "DATA34".
    const int slot = g_scene.page * kReplayListRows + row;
    const float x = kRowX, y = kFirstRowY + kRowStep * float(row);
    char label[16];
    std::snprintf(label, sizeof label, "DATA%02d", slot);
    Print(fonts, label, x, y + 5, 0.7f, colour);
    // Each line reads the bank afresh, through the same checks that decide NO DATA.
    const CReplayListLine line = ReplayListLine(sceneId, slot);
    if (line.noData) {
        Print(fonts, "NO DATA", x + 220, y + 6, 0.7f, colour);
    } else if (line.cantUse) {
        Print(fonts, "CAN'T USE", x + 207, y + 6, 0.7f, colour);
    } else {
        Print(fonts, line.machine, x + 100, y + 9, 0.5f, colour);
        Print(fonts, line.player, x + 180, y + 9, 0.5f, colour);
        Print(fonts, line.course, x + 270, y + 9, 0.5f, colour);
        // Only the watch list shows the game mode. The ghost list shows CAN'T USE instead for the
        // modes it refuses.
        if (sceneId == kWatchList) Print(fonts, line.mode, x + 460, y + 6, 0.7f, colour);
    }
}

}  // namespace

const CReplayListScene& ReplayListScene() { return g_scene; }

CReplayListLine ReplayListLine(int sceneId, int slot) {
    // Starts as a NO DATA line with empty texts and a zero-filled player name, and stays so on
    // every early return.
    CReplayListLine line{true, false, "", "", {}, ""};
    const CReplayBank* bank = ReplayBank();
    // No bank, or a slot outside 0..kReplaySlots-1, shows NO DATA.
    if (!bank || slot < 0 || slot >= kReplaySlots) return line;
    const CReplayListRow& row = bank->GetListRow(slot);
    // The listed fields index the name tables: anything outside them is no replay to show.
    if (row.machine < 0 || row.machine >= int(std::size(menu_art::kMachineNameTexts))) return line;
    if (row.course < 0 || row.course >= int(std::size(menu_art::kCourseNameTexts))) return line;
    if (row.gameMode < 0 || row.gameMode >= int(std::size(kModeLabels))) return line;
    line.noData = false;
    // The ghost list takes only one-car games (mode 1). Any other mode is listed but marked CAN'T
    // USE.
    line.cantUse = sceneId == kGhostList && row.gameMode != kOneCarGame;
    line.machine = menu_art::kMachineNameTexts[size_t(row.machine)].data();
    line.course = CourseDisplayName(row.course);
    // The bank's name need not be terminated. strnlen stops at its array's end, and the copy keeps
    // at most 15 bytes, so the zeroed last byte of player always ends it.
    const size_t length = strnlen(row.name, sizeof row.name);
    std::memcpy(line.player, row.name, std::min(length, sizeof line.player - 1));
    // Modes 2 and 3 both show "OL".
    line.mode = kModeLabels[row.gameMode];
    return line;
}

void CReplayListScene::Enter() {
    CSceneState& scene = SceneState();
    // No choice yet. Leave treats -1 like EXIT.
    g_scene.chosen = -1;
    g_scene.fade = kClearWhite;
    if (CReplayBank* bank = ReplayBank()) bank->BuildReplayList();
    // Rows start fully dark; the first Update lifts them to the floor and then caps them by the
    // fade.
    std::fill(std::begin(g_scene.rowColours), std::end(g_scene.rowColours), 0u);
    // Only the ghost list starts its own music. The watch list keeps whatever is playing.
    if (scene.current == kGhostList) PlayMusic(kGhostListMusic, 0, -9600);
    CMenuItem items[kReplayListRows + 1];
    for (int i = 0; i < kReplayListRows; ++i) items[i] = ItemAt(kRowX, kFirstRowY + kRowStep * float(i));
    items[kExitItem] = ItemAt(kExitX, kExitY);
    g_scene.menu.Init(kReplayListRows + 1, items);
    // Every visit starts on the first page.
    g_scene.page = 0;
    CFontGroupSet& fonts = MainFontGroups();
    // Select reporting 1 is taken as success. The group is reset and disabled until Draw turns it
    // on.
    if (fonts.Select(StandardFontGroup(kListFontGroup)) == 1) {
        fonts.ResetAttributes();
        fonts.SetEnabled(0);
    }
    scene.phase = kPhaseUpdate;
}

void CReplayListScene::Update() {
    // Page turns and menu moves are read in the same frame. Turning the page keeps the cursor on
    // the same row of the new page.
    if (MenuRightPressed()) {
        g_scene.page = WrapIndex(g_scene.page + 1, kReplayListPages);
        PlaySoundEffect(kPageSound);
    } else if (MenuLeftPressed()) {
        g_scene.page = WrapIndex(g_scene.page - 1, kReplayListPages);
        PlaySoundEffect(kPageSound);
    }
    // Once a choice is made the fade stops stepping, and the phase moves to Leave.
    g_scene.chosen = g_scene.menu.Update();
    if (g_scene.chosen >= 0) SceneState().phase = kPhaseLeave;
    else StepFade(g_scene.fade, 8);
    // Uses <= so the EXIT item fades too.
    for (int i = 0; i <= kReplayListRows; ++i) {
        uint32_t& c = g_scene.rowColours[i];
        // The cursor row gains 16 alpha steps a frame and the others lose 6. From the floor
        // 0x40F0F0F0, the cursor reaches 0xF0F0F0F0 after 11 frames, and the next frame saturates
        // at 0xFFFFFFFF.
        c = i == g_scene.menu.cursor ? RaiseColour(c, 16 * kAlphaUnit) : LowerColour(c, 6 * kAlphaUnit);
        // The floor is applied first and the fade last, so during fade-in the fade caps every row,
        // even below the floor.
        c = std::min(std::max(c, kRowFloor), g_scene.fade);
    }
}

void CReplayListScene::Leave() {
    CSceneState& scene = SceneState();
    CFontGroupSet& fonts = MainFontGroups();
    if (fonts.Select(StandardFontGroup(kListFontGroup)) == 1) {
        fonts.ResetAttributes();
        fonts.SetEnabled(0);
    }
    // EXIT, or no choice at all, returns to the main menu without touching the race set-up.
    if (g_scene.chosen == kExitItem || g_scene.chosen < 0) {
        PlaySoundEffect(kExitSound);
        scene.next = kMainMenu;
        return;
    }
    PlaySoundEffect(kChooseSound);
    // The chosen row counts from the page shown when the choice was made.
    const int slot = g_scene.page * kReplayListRows + g_scene.chosen;
    CReplayBank* bank = ReplayBank();
    // Loads the slot into the playback target. A missing bank counts as a failed load.
    const bool loaded = bank && bank->LoadReplay(slot, false, ReplayTarget::Playback);
    if (loaded) {
        const CReplayHeader& header = bank->Playback().header;
        scene.race.gameMode = header.gameMode;
        scene.race.course = header.course;
        // The machine and its setup come from the replay's first track car, not from the header.
        scene.race.machine = bank->GetFirstTrackCar();
        scene.race.variant = bank->GetFirstTrackSetup();
    }
    // After a failed load the race set-up keeps its earlier values, but the next scene is the main
    // menu in both lists.
    if (scene.current == kWatchList)
        scene.next = loaded ? kSceneReplayFile : kMainMenu;
    else
        scene.next = loaded && scene.race.gameMode == kOneCarGame ? kMachineSelect : kMainMenu;
    // Only the slot path reaches this. EXIT returns above with the music still playing.
    StopMusic();
}

void CReplayListScene::Draw() {
    const int sceneId = SceneState().current;
    CFontGroupSet& fonts = MainFontGroups();
    const bool haveFonts = fonts.Select(StandardFontGroup(kListFontGroup)) == 1;
    if (haveFonts) {
        fonts.ResetAttributes();
        // The text is enabled only once row 0 has a non-zero colour, that is after an Update.
        fonts.SetEnabled(g_scene.rowColours[0] != 0 ? 1 : 0);
    }
    // The ghost list and the watch list each have their own pair of background halves.
    const auto [left, right] = front_end_pictures::ReplayListBackground(sceneId == kGhostList);
    DrawFullscreenOverlay(left, right, g_scene.fade);
    // Without the font group only the backdrop is drawn.
    if (!haveFonts) return;
    for (int row = 0; row < kReplayListRows; ++row) DrawLine(fonts, sceneId, row, TextColour(g_scene.rowColours[row]));
    Print(fonts, "EXIT", kExitX, kExitTextY, 0.7f, TextColour(g_scene.rowColours[kExitItem]));
}
