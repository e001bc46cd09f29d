#pragma once
// The network menu (screen 28), reached from the main menu: a wheel menu of four choices, the
// lobby (35), hosting a race directly (31), typing a host's address to connect to (30), or back
// to the main menu (3).

#include "screens/wheel_menu.h"

struct CNetMenuBScene {
    static void Enter();
    static void Update();
    static void Leave();
    static void Draw();
};

// The screen's object (for tests).
CWheelMenuScreen& NetMenuScreen();
