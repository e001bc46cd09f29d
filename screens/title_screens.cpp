/*
 * Runs the splash and press-start screens as stage machines over two file-level state objects,
 * which tests read through the accessors. Each Enter resets its object, switches to menu resources
 * and starts the title music. Update advances a stage through fade in, hold or wait, fade out and
 * a last stage that sets the leave phase. Leave names the next screen, and Draw queues sprites
 * tinted by the faded colours.
 */
#include "screens/title_screens.h"

#include <array>

#include "core/app.h"
#include "core/game_options.h"
#include "core/scene_state.h"
#include "layouts/menu_art.h"
#include "render/draw2d.h"
#include "render/sprite_queue.h"
#include "render/texture_archive.h"
#include "screens/menu_widgets.h"
#include "screens/selection_models.h"
#include "sound/music.h"
#include "sound/sound_effects.h"

namespace {

constexpr int kPressStart = 1, kMainMenu = 3;
constexpr int kTitleMusic = 129, kTitleMusicLater = 155;
constexpr int kTitleMusicChange = 2700;  // steps on the press-start screen: 45 seconds
constexpr int kFirstRunUnlock = 8;
constexpr int kFirstRunSound = 19, kStartSound = 20;
constexpr int kSplashPause = 30;  // the hold and the pause end when the counter passes this
constexpr uint32_t kLogo = MakeTextureHandle(0, 37);
constexpr uint32_t kAlphaUnit = 0x01000000;

// The press-start prompt's alpha by frame counter modulo 56: up in 8 steps, on for 17, down in 31.
constexpr std::array<uint8_t, 56> kBlink = [] {
    std::array<uint8_t, 56> table{};
    // The rise reaches 224 at index 7, not 255; the fall from 240 in steps of 8 reaches 0 at index
    // 55, as the static_assert checks.
    for (int i = 0; i < 8; ++i) table[size_t(i)] = uint8_t(32 * i);
    for (int i = 8; i < 25; ++i) table[size_t(i)] = 255;
    for (int i = 25; i < 56; ++i) table[size_t(i)] = uint8_t(240 - 8 * (i - 25));
    return table;
}();
static_assert(kBlink[7] == 224 && kBlink[24] == 255 && kBlink[25] == 240 && kBlink[55] == 0);

// Where the prompt sits in the 640x480 layout.
constexpr float kPromptX = 117, kPromptY = 437;

CSplashState g_splash{0, 0, kClearWhite};
CPressStartState g_pressStart{0, 0, kClearWhite, kClearWhite};

uint32_t MenuSprite(int entry) { return MakeTextureHandle(menu_art::kMenuGroup, entry); }

}  // namespace

const CSplashState& SplashState() { return g_splash; }
const CPressStartState& PressStartState() { return g_pressStart; }

// ---- Screen 0: splash ----

void CSplashScene::Enter() {
    g_splash = {0, 0, kClearWhite};
    SwitchToMenuResources();
    // The defaults already unlock entry 8, so the first run is also told by a game started
    // without a save file.
    CGameOptions& options = GameOptions();
    if (!options.IsUnlocked(kFirstRunUnlock) || options.IsFirstRun()) {
        options.Unlock(kFirstRunUnlock);
        PlaySoundEffect(kFirstRunSound);
    }
    PlayMusic(kTitleMusic, 0, kMusicSilentMb);
    SceneState().phase = kPhaseUpdate;
}

void CSplashScene::Update() {
    CSplashState& s = g_splash;
    switch (s.stage) {
    case 0:
        if (s.fade < kOpaqueWhite) s.fade += kAlphaUnit;
        if (s.fade == kOpaqueWhite) s.stage = 1;
        break;
    case 1:
        // The hold lasts 31 steps: the counter starts at 0 and moves the stage on once it reaches
        // 31.
        if (++s.counter > kSplashPause) s.stage = 2;
        break;
    case 2:
        // The fade drops four alpha units while its value is above 0x04FFFFFF. After that it is
        // set straight to kClearWhite, and the pause counter restarts from 0.
        if (s.fade > 0x04FFFFFF) {
            s.fade -= 4 * kAlphaUnit;
        } else {
            s.fade = kClearWhite;
            s.stage = 3;
            s.counter = 0;
        }
        break;
    default:
        ++s.counter;
        break;
    }
    // Confirm during the fade in or the hold skips to the fade out from whatever alpha the logo
    // has reached; later presses do nothing.
    if (s.stage < 2 && MenuConfirmPressed()) s.stage = 2;
    // The pause also needs 31 steps after the fade out before the phase becomes leave.
    if (s.stage == 3 && s.counter > kSplashPause) SceneState().phase = kPhaseLeave;
}

void CSplashScene::Leave() { SceneState().next = kPressStart; }

void CSplashScene::Draw() {
    QueueSprite(kLogo, float(ScreenWidth / 2 - 128), float(ScreenHeight / 2 - 80), 1, 1, 0, 0, 0, g_splash.fade);
}

// ---- Screen 1: press-start ----

void CPressStartBScene::Enter() {
    // A race leaves the menu texture groups released, and the title draws from them; the models
    // go (the main menu loads its own).
    SwitchToMenuResources();
    UnloadMenuModels();
    g_pressStart = {0, 0, kClearWhite, kClearWhite};
    PlayMusic(kTitleMusic, 0, kMusicSilentMb);
    SceneState().phase = kPhaseUpdate;
}

void CPressStartBScene::Update() {
    CPressStartState& s = g_pressStart;
    switch (s.stage) {
    case 0:
        StepFade(s.background, 8);
        if (s.background == kOpaqueWhite) s.stage = 1;
        break;
    case 1:
        if (MenuConfirmPressed()) {
            PlaySoundEffect(kStartSound);
            // The next screen is set when confirm is pressed, and Leave sets it again, so the main
            // menu follows either way.
            SceneState().next = kMainMenu;
            s.stage = 2;
        }
        // The prompt keeps kClearWhite's colour bits and takes its alpha from the blink table: at
        // frame 30 the index is 30, past the plateau, giving 240 - 8*5 = 200.
        s.prompt = (kClearWhite & 0x00FFFFFF) | uint32_t(kBlink[size_t(s.frameCounter % 56)]) << 24;
        break;
    case 2:
        StepFade(s.background, -16);
        if (s.background == kClearWhite) s.stage = 3;
        s.prompt = kOpaqueWhite;
        break;
    default:
        SceneState().phase = kPhaseLeave;
        break;
    }
    // This is checked before the counter increments, so it fires once, on the 2701st update.
    if (s.frameCounter == kTitleMusicChange) {
        StopMusic();
        PlayMusic(kTitleMusicLater, 0, kMusicSilentMb);
    }
    ++s.frameCounter;
}

void CPressStartBScene::Leave() {
    StopMusic();
    SceneState().next = kMainMenu;
}

void CPressStartBScene::Draw() {
    DrawFullscreenOverlay(MenuSprite(menu_art::kTitleLeft), MenuSprite(menu_art::kTitleRight), g_pressStart.background);
    const Vec2 s = LayoutScale();
    const float x = kPromptX * s.x, y = kPromptY * s.y;
    QueueSprite(MenuSprite(menu_art::kPromptFrame), x, y, s.x, s.y, 0, 0, 0, kOpaqueWhite);
    QueueSprite(MenuSprite(menu_art::kPromptText), x, y, s.x, s.y, 0, 0, 0, g_pressStart.prompt);
}
