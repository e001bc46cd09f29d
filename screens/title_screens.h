#pragma once
// The first two screens: the logo splash (screen 0), which the program starts in, and the
// press-start screen (screen 1), which leads to the main menu.

#include <cstdint>

struct CSplashScene {
    static void Enter();
    static void Update();
    static void Leave();
    static void Draw();
};

struct CPressStartBScene {
    static void Enter();
    static void Update();
    static void Leave();
    static void Draw();
};

// What the two screens hold (for tests).
struct CSplashState {
    int32_t stage;    // 0 fade in, 1 hold, 2 fade out, 3 pause
    int32_t counter;
    uint32_t fade;
};
const CSplashState& SplashState();

struct CPressStartState {
    int32_t stage;    // 0 fade in, 1 waiting, 2 fade out, 3 done
    int32_t frameCounter;
    uint32_t background;
    uint32_t prompt;
};
const CPressStartState& PressStartState();
