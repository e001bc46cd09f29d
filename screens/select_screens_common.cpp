/*
 * Gives machine select and course select the same input tests and drawing helpers. The input tests
 * check for new presses of keys and of joypad buttons, which are reached through the input button
 * map. The drawing helpers grow the intro title's letters one by one and tile the backdrop panels.
 */
#include "screens/select_screens_common.h"

#include <algorithm>

#include "core/app.h"
#include "core/input.h"
#include "render/sprite_queue.h"
#include "screens/menu_widgets.h"

namespace {

// Actions of the button map.
constexpr int kAccelerator = 0, kBrake = 1, kBoost = 2, kTransform = 3, kPause = 7;

bool ButtonNewlyPressed(int action) {
    const CInputState& in = InputState();
    // Maps the action to a joypad button. An unmapped action (negative) or an index past the
    // button array counts as not pressed.
    const int button = in.buttonMap[action];
    if (button < 0 || button >= int(std::size(in.joy.buttons))) return false;
    // Bit 0x80 set this frame and clear in the previous one, so a held button fires once.
    return (in.joy.buttons[button] & 0x80) && !(in.prevJoy.buttons[button] & 0x80);
}

}  // namespace

bool SelectionConfirmPressed() {
    // A and BRAKE appear here and in the back test, so one press satisfies both.
    return KeyNewlyPressed(key::Z) || ButtonNewlyPressed(kAccelerator) || KeyNewlyPressed(key::A) ||
           ButtonNewlyPressed(kBrake) || KeyNewlyPressed(key::Return) || KeyNewlyPressed(key::NumpadEnter) ||
           ButtonNewlyPressed(kPause) || MenuConfirmPressed();
}

bool SelectionBackPressed() {
    return KeyNewlyPressed(key::A) || ButtonNewlyPressed(kBrake) || KeyNewlyPressed(key::S) ||
           ButtonNewlyPressed(kBoost) || KeyNewlyPressed(key::X) || ButtonNewlyPressed(kTransform);
}

void DrawIntroTitle(std::span<const TitleLetter> letters, int introCounter, float left) {
    constexpr float kMiddle = 219, kHalfHeight = 12, kGrowth = 0.1f;
    const float originX = float(ScreenWidth) / 2 - 320 + left;
    const float originY = float(ScreenHeight) / 2 - 240 + kMiddle;
    for (const TitleLetter& letter : letters) {
        if (introCounter < letter.start) continue;
        // The letter's height grows 0.1 a step from its start, capped at 1: five steps after its
        // start it is at half height.
        const float h = std::min(float(introCounter - letter.start) * kGrowth, 1.0f);
        // The top moves up by half the height times h, so the letter grows out from the middle
        // line.
        QueueSprite(letter.sprite, originX + letter.x, originY - kHalfHeight * h, 1, h, 0, 0, 0, kOpaqueWhite);
    }
}

void DrawSelectPanels(uint32_t left, uint32_t right, uint32_t colour) {
    constexpr float kRightAt = 512, kRepeatFrom = 640, kRepeat = 128;
    QueueSprite(left, 0, 0, 1, 1, 0, 0, 0, colour);
    QueueSprite(right, kRightAt, 0, 1, 1, 0, 0, 0, colour);
    // On a 1024-wide screen the right panel repeats at x 640, 768 and 896.
    for (float x = kRepeatFrom; x < float(ScreenWidth); x += kRepeat) QueueSprite(right, x, 0, 1, 1, 0, 0, 0, colour);
}
