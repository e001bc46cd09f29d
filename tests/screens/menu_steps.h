#pragma once
// Driving menus step by step in tests: what is held in each step (keys, stick, buttons), the
// previous step's state kept as the main loop keeps it, and the sound effects a step played.

#include <cstring>
#include <vector>

#include "core/input.h"
#include "sound/sound_effects.h"

// What is held during one step.
struct Held {
    std::vector<int> keys = {};
    int stickX = 0, stickY = 0;
    int button = -1;  // a controller button held, -1 none
};

class MenuSteps {
public:
    MenuSteps() {
        InputState() = CInputState{};
        SetDefaultButtonMap();
        ResetSoundEffects();
    }
    ~MenuSteps() {
        InputState() = CInputState{};
        ResetSoundEffects();
    }

    // Sets this step's state; the previous state is what the last step held.
    void Hold(const Held& held) {
        SavePreviousInput();
        CInputState& in = InputState();
        std::memset(in.keys, 0, sizeof in.keys);
        for (int key : held.keys) in.keys[key] = 0x80;
        in.joy = {};
        in.joy.x = held.stickX;
        in.joy.y = held.stickY;
        if (held.button >= 0) in.joy.buttons[held.button] = 0x80;
        ResetSoundEffects();
    }
    // Holds nothing for a step.
    void Release() { Hold({}); }

    // The effects played since the last Hold.
    static std::vector<int> Played() {
        std::vector<int> played;
        for (int i = 0; i < kEffectCount; ++i)
            if (EffectCooldown(i) == kEffectCooldownFrames) played.push_back(i);
        return played;
    }
};
