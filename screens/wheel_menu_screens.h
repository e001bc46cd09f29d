#pragma once
// The four wheel menus: the main menu (screen 3), the settings menu (5), the trial menu (38) and
// the replay menu (40). Each leads by the chosen item to its next screen and writes the race
// set-up words that the choice decides.

#include "screens/wheel_menu.h"

struct CMainMenuBScene {
    static void Enter();
    static void Update();
    static void Leave();
    static void Draw();
};
struct CSettingsMenuBScene {
    static void Enter();
    static void Update();
    static void Leave();
    static void Draw();
};
struct CTrialMenuBScene {
    static void Enter();
    static void Update();
    static void Leave();
    static void Draw();
};
struct CReplayMenuBScene {
    static void Enter();
    static void Update();
    static void Leave();
    static void Draw();
};

// The screen object of wheel menu 3, 5, 38 or 40 (for tests); null for other ids.
CWheelMenuScreen* WheelMenuScreen(int screenId);
