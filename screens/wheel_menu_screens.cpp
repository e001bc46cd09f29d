/*
 * Connects the four wheel menus (main, settings, trial and replay) to the shared wheel-menu code.
 * Each scene's Enter begins its own CWheelMenuScreen from compile-time item and caption tables,
 * and Update and Draw pass that screen on. Leave looks up the screen id and the confirmed choice
 * in kLeaves, which gives the next screen, any race set-up words to write and whether the music
 * goes on. The main and settings menus start their own music on entering, while the trial and
 * replay menus keep what is playing.
 */
#include "screens/wheel_menu_screens.h"

#include "core/app.h"
#include "core/scene_state.h"
#include "race/replay_bank.h"
#include "render/draw2d.h"
#include "screens/selection_models.h"
#include "sound/music.h"

namespace {

constexpr int kMainMenu = 3, kSettingsMenu = 5, kTrialMenu = 38, kReplayMenu = 40;
constexpr int kQuit = -1;    // the program ends
// kQuit and kKeep are both -1, but kQuit is only compared with the next field and kKeep only with
// gameMode and raceType, so the two never meet.
constexpr int kKeep = -1;    // a race set-up word left as it is
constexpr int kMainMenuMusic = 162, kSettingsMusic = 157;

// screen, choice, next screen, game mode, race type, music kept for the next screen
struct WheelLeave {
    int screen, choice, next, gameMode, raceType;
    bool keepMusic;
};
// Each (screen, choice) pair appears once, so the lookup's taking the last match does not depend
// on row order; a choice with no row, such as -1, restarts the screen.
constexpr WheelLeave kLeaves[] = {
    {kMainMenu, 0, 16, 0, 3, false},               // championship: machine select
    {kMainMenu, 1, kTrialMenu, kKeep, kKeep, true},
    {kMainMenu, 2, 28, kKeep, kKeep, true},        // network menu
    {kMainMenu, 3, 15, kKeep, kKeep, false},       // course records
    {kMainMenu, 4, kReplayMenu, kKeep, kKeep, true},
    {kMainMenu, 5, 26, kKeep, kKeep, false},       // player-name entry
    {kMainMenu, 6, 36, kKeep, kKeep, false},       // car showroom
    {kMainMenu, 7, kSettingsMenu, kKeep, kKeep, false},
    {kMainMenu, 8, kQuit, kKeep, kKeep, false},
    {kSettingsMenu, 0, 7, kKeep, kKeep, true},     // control settings
    {kSettingsMenu, 1, 9, kKeep, kKeep, true},     // display settings
    {kSettingsMenu, 2, 11, kKeep, kKeep, true},    // sound settings
    {kSettingsMenu, 3, 13, kKeep, kKeep, true},    // game settings
    {kSettingsMenu, 4, kMainMenu, kKeep, kKeep, false},
    {kTrialMenu, 0, 16, 1, 3, false},              // time trial
    {kTrialMenu, 1, 16, 0, 1, false},              // single race
    {kTrialMenu, 2, 20, 1, 2, true},               // ghost race: choose the ghost's replay
    {kTrialMenu, 3, kMainMenu, kKeep, kKeep, true},
    {kReplayMenu, 0, 21, kKeep, 3, true},          // watch a replay file
    {kReplayMenu, 1, kSceneAttractDemo, kKeep, 3, false},  // only when a replay file loads
    {kReplayMenu, 2, kMainMenu, kKeep, kKeep, true},
};
// The replay demo without a replay file: the replay menu again, its music going on.
constexpr WheelLeave kNoReplayToShow{kReplayMenu, 1, kReplayMenu, kKeep, kKeep, true};

struct WheelMenus {
    CWheelMenuScreen main, settings, trial, replay;
} g_menus;

constexpr auto kMainItems = WheelItems(menu_art::kMainMenuItems);
constexpr auto kSettingsItems = WheelItems(menu_art::kSettingsMenuItems);
constexpr auto kTrialItems = WheelItems(menu_art::kTrialMenuItems);
constexpr auto kReplayItems = WheelItems(menu_art::kReplayMenuItems);
constexpr auto kMainCaption = CaptionLetters(menu_art::kMainCaption);
constexpr auto kSettingsCaption = CaptionLetters(menu_art::kSettingsCaption);
constexpr auto kTrialCaption = CaptionLetters(menu_art::kTrialCaption);
constexpr auto kReplayCaption = CaptionLetters(menu_art::kReplayCaption);

void Begin(CWheelMenuScreen& screen, const MenuTable<CWheelItem>& items, const MenuTable<CFadeItem>& caption) {
    BeginWheelMenu(screen, items.Items(), caption.Items());
}

// A missing replay bank counts as no file; otherwise the bank's slot scan decides.
bool ReplayFileLoads() {
    CReplayBank* bank = ReplayBank();
    return bank && bank->ScanReplaySlots();
}

// For example, the trial menu with choice 2 matches {38, 2, 20, 1, 2, true}: gameMode becomes 1,
// raceType becomes 2, the music is not stopped and screen 20 comes next.
void LeaveWheelMenu(int screenId, const CWheelMenuScreen& screen) {
    CSceneState& scene = SceneState();
    const WheelLeave* found = nullptr;
    for (const WheelLeave& row : kLeaves)
        if (row.screen == screenId && row.choice == screen.choice) found = &row;
    if (!found) {  // no choice: the screen starts again
        scene.next = screenId;
        return;
    }
    // The slot scan runs only for the attract-demo row. Replay choice 1 with no loadable file
    // takes kNoReplayToShow instead, which returns to menu 40, writes no race words and keeps the
    // music.
    const WheelLeave& leave = found->next == kSceneAttractDemo && !ReplayFileLoads() ? kNoReplayToShow : *found;
    if (leave.gameMode != kKeep) scene.race.gameMode = leave.gameMode;
    if (leave.raceType != kKeep) scene.race.raceType = leave.raceType;
    if (!leave.keepMusic) StopMusic();
    // On quitting, scene.next stays on this menu while QuitRequested is set.
    if (leave.next == kQuit) {
        QuitRequested = 1;
        scene.next = screenId;
    } else {
        scene.next = leave.next;
    }
}

}  // namespace

CWheelMenuScreen* WheelMenuScreen(int screenId) {
    switch (screenId) {
    case kMainMenu: return &g_menus.main;
    case kSettingsMenu: return &g_menus.settings;
    case kTrialMenu: return &g_menus.trial;
    case kReplayMenu: return &g_menus.replay;
    default: return nullptr;
    }
}

void CMainMenuBScene::Enter() {
    SwitchToMenuResources();
    UnloadSelectionModels();
    Begin(g_menus.main, kMainItems, kMainCaption);
    // PlayMusic returns early once a track is current, so the stop is needed for track 162 to
    // start after whatever was playing.
    StopMusic();
    PlayMusic(kMainMenuMusic, 0, kMusicSilentMb);
    SceneState().phase = kPhaseUpdate;
}
void CMainMenuBScene::Update() { UpdateSpriteMenuScene(g_menus.main); }
void CMainMenuBScene::Leave() { LeaveWheelMenu(kMainMenu, g_menus.main); }
void CMainMenuBScene::Draw() { DrawSpriteMenuScene(g_menus.main); }

void CSettingsMenuBScene::Enter() {
    Begin(g_menus.settings, kSettingsItems, kSettingsCaption);
    // No stop comes first here; arriving from the main menu, row 7 has already stopped the music,
    // so track 157 can start.
    PlayMusic(kSettingsMusic, 0, kMusicSilentMb);
    SceneState().phase = kPhaseUpdate;
}
void CSettingsMenuBScene::Update() { UpdateSpriteMenuScene(g_menus.settings); }
void CSettingsMenuBScene::Leave() { LeaveWheelMenu(kSettingsMenu, g_menus.settings); }
void CSettingsMenuBScene::Draw() { DrawSpriteMenuScene(g_menus.settings); }

// The trial and replay menus keep the music that plays.
void CTrialMenuBScene::Enter() {
    // No PlayMusic call, so the music kept by the main or replay menu's leave row goes on playing.
    Begin(g_menus.trial, kTrialItems, kTrialCaption);
    SceneState().phase = kPhaseUpdate;
}
void CTrialMenuBScene::Update() { UpdateSpriteMenuScene(g_menus.trial); }
void CTrialMenuBScene::Leave() { LeaveWheelMenu(kTrialMenu, g_menus.trial); }
void CTrialMenuBScene::Draw() { DrawSpriteMenuScene(g_menus.trial); }

void CReplayMenuBScene::Enter() {
    Begin(g_menus.replay, kReplayItems, kReplayCaption);
    SceneState().phase = kPhaseUpdate;
}
void CReplayMenuBScene::Update() { UpdateSpriteMenuScene(g_menus.replay); }
void CReplayMenuBScene::Leave() { LeaveWheelMenu(kReplayMenu, g_menus.replay); }
void CReplayMenuBScene::Draw() { DrawSpriteMenuScene(g_menus.replay); }
