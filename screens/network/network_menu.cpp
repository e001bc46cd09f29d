/*
 * Runs the network menu as a wheel menu in one static screen object. Enter fills it and starts the
 * menu music, Update and Draw hand it to the shared sprite-menu helpers, and Leave stops the music
 * and maps the chosen item to its next screen.
 */
#include "screens/network/network_menu.h"

#include "core/scene_state.h"
#include "screens/network/network_scenes.h"
#include "sound/music.h"

namespace {

constexpr int kMenuMusic = 162;
constexpr auto kItems = WheelItems(menu_art::kNetworkMenuItems);
constexpr auto kCaption = CaptionLetters(menu_art::kNetworkCaption);

// The next screen of each choice.
constexpr int kNextScreen[] = {kSceneLobby, kSceneNetHost, kSceneHostAddress, kSceneMainMenu};
static_assert(std::size(kNextScreen) == std::size(menu_art::kNetworkItemTexts));

CWheelMenuScreen g_screen;

}  // namespace

CWheelMenuScreen& NetMenuScreen() { return g_screen; }

void CNetMenuBScene::Enter() {
    BeginWheelMenu(g_screen, kItems.Items(), kCaption.Items());
    PlayMusic(kMenuMusic, 0, kMusicSilentMb);
    SceneState().phase = kPhaseUpdate;
}

void CNetMenuBScene::Update() { UpdateSpriteMenuScene(g_screen); }

void CNetMenuBScene::Leave() {
    StopMusic();
    const int choice = g_screen.choice;
    // Any choice outside the table, such as -1, returns to this menu.
    SceneState().next = choice >= 0 && choice < int(std::size(kNextScreen)) ? kNextScreen[choice] : kSceneNetMenu;
}

void CNetMenuBScene::Draw() { DrawSpriteMenuScene(g_screen); }
