/*
 * Drives a menu screen made of a spinning ring, an item wheel and a caption over backdrop sprites
 * that fade with the screen. BeginWheelMenu resets the state; each step, the update moves the
 * fades, the caption, the wheel choice and the spin, and the draw queues everything tinted from
 * that state. A choice starts the fade out, and the phase becomes leave once the background is
 * clear.
 */
#include "screens/wheel_menu.h"

#include <algorithm>

#include "core/app.h"
#include "core/scene_state.h"
#include "render/draw2d.h"
#include "render/sprite_queue.h"
#include "sound/sound_effects.h"

namespace {

constexpr int kBackSound = 93;    // the last item: back or exit
constexpr int kChoiceSound = 20;
constexpr int kGlowRise = 60, kGlowPeriod = 180;
constexpr int kSpinTurn = 360, kSpinStep = 30;
constexpr float kDegreesToRadians = 0.017453289f;
constexpr uint32_t kArrowLit = 0xFFE08003;

// The backdrop: {x, y} of each piece in layout units; entry 0 is stretched over the screen.
struct BackdropPiece {
    float x, y;
};
constexpr BackdropPiece kBackdrop[menu_art::kBackdropCount] = {
    {0, 0},      // background, 16x15 texels stretched
    {0, 0},      // glow
    {26, 109},   // ring
    {0, 0},      // frame, left
    {512, 0},    // frame, right
    {494, 315},  // lower arrow
    {494, 153},  // upper arrow
};
enum Piece { kBackground, kGlow, kRing, kFrameLeft, kFrameRight, kLowerArrow, kUpperArrow };

uint32_t PieceSprite(int piece) { return MakeTextureHandle(menu_art::kMenuGroup, menu_art::kBackdrop + piece); }

uint32_t WithAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFF) | (alpha << 24); }

// The arrow of the ring's spin direction turns orange while the ring turns; turn is the spin's
// size in degrees.
uint32_t ArrowColour(int turn) {
    // A turn of 720 gives t = 0, and 360 gives 1/3. The smallest nonzero spin, 30, gives 690/1080,
    // about 0.64.
    const float t = std::clamp(float(720 - turn) / 1080.0f, 0.0f, 1.0f);
    return LerpColour(t, kOpaqueWhite, kArrowLit);
}

}  // namespace

void BeginWheelMenu(CWheelMenuScreen& screen, std::span<const CWheelItem> items, std::span<const CFadeItem> caption) {
    screen.choice = -1;
    screen.spin = 0;
    screen.frameCounter = 0;
    screen.background = screen.glow = kClearWhite;
    screen.wheel.Init(int(items.size()), items);
    screen.caption.Init(int(caption.size()), caption);
}

void UpdateSpriteMenuScene(CWheelMenuScreen& screen) {
    StepFade(screen.background, screen.choice == -1 ? 8 : -16);
    // While the caption's Update returns -1, only the background fades: no glow, choice or spin,
    // and the counter stays put.
    if (screen.caption.Update() == -1) return;

    // Of each 180-step cycle, the glow rises for 60 steps and falls for 120.
    if (screen.frameCounter >= kGlowPeriod) screen.frameCounter = 0;
    StepFade(screen.glow, screen.frameCounter < kGlowRise ? 6 : -2);

    if (screen.choice == -1) {
        // The wheel is polled only until a choice is made. After that the choice holds, and the
        // background fades out by 16 a step.
        screen.choice = screen.wheel.Update();
        if (screen.choice >= 0) PlaySoundEffect(screen.choice == screen.wheel.count - 1 ? kBackSound : kChoiceSound);
    }
    if (screen.background == kClearWhite && screen.choice >= 0) SceneState().phase = kPhaseLeave;

    if (MenuUpPressed()) {
        // A press adds a full turn only while less than one is pending, so the spin stays between
        // -719 and 719. A press the other way during a turn pulls it back toward zero.
        if (screen.spin < kSpinTurn) screen.spin += kSpinTurn;
    } else if (MenuDownPressed()) {
        if (screen.spin >= -(kSpinTurn - 1)) screen.spin -= kSpinTurn;
    }
    // The spin decays by 30 a step toward 0, so a single full turn settles in 12 steps.
    if (screen.spin > 0) screen.spin = std::max(screen.spin - kSpinStep, 0);
    else if (screen.spin < 0) screen.spin = std::min(screen.spin + kSpinStep, 0);
    ++screen.frameCounter;
}

void DrawSpriteMenuScene(const CWheelMenuScreen& screen) {
    const Vec2 s = LayoutScale();
    auto queue = [&](int piece, float scaleX, float scaleY, float centre, float degrees, uint32_t colour) {
        QueueSprite(PieceSprite(piece), kBackdrop[piece].x * s.x, kBackdrop[piece].y * s.y, scaleX, scaleY,
                    centre * s.x, centre * s.y, degrees * kDegreesToRadians, colour);
    };
    const uint32_t background = screen.background;
    const uint32_t backgroundAlpha = background >> 24;
    queue(kBackground, float(ScreenWidth) / 16.0f, float(ScreenHeight) / 15.0f, 0, 0, background);
    // The glow's alpha is scaled by the background's: at background alpha 128, a full glow of 255
    // draws at 127.
    queue(kGlow, s.x, s.y, 0, 0, WithAlpha(screen.glow, (screen.glow >> 24) * backgroundAlpha / 256));
    queue(kRing, s.x, s.y, menu_art::kRingSize / 2.0f, -float(screen.spin), background);
    queue(kFrameLeft, s.x, s.y, 0, 0, background);
    queue(kFrameRight, s.x, s.y, 0, 0, background);

    const uint32_t white = WithAlpha(kOpaqueWhite, backgroundAlpha);
    uint32_t lower = white, upper = white;
    if (screen.spin < 0) lower = ArrowColour(-screen.spin);
    if (screen.spin > 0) upper = ArrowColour(screen.spin);
    queue(kLowerArrow, s.x, s.y, 0, 0, lower);
    queue(kUpperArrow, s.x, s.y, 0, 0, upper);

    screen.wheel.Draw();
    screen.caption.Draw();
}
