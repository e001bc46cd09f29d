#pragma once
// The replay slot lists, screens 20 and 21 (one object serves both): the hundred replay slots,
// ten to a page, each with its machine, player, course and game mode. Screen 20 (from the trial
// menu) picks a time-trial replay as the ghost to race against; screen 21 (from the replay menu)
// picks a replay to watch. Choosing a slot loads its file whole and writes the race set-up from it.
//
// A slot whose listed machine, course or game mode is outside the game's name tables shows
// "NO DATA", as a slot without a file does.

#include <cstdint>

#include "screens/menu_widgets.h"

constexpr int kReplayListRows = 10;  // slots on a page
constexpr int kReplayListPages = 10;

struct CReplayListScene {
    CVerticalMenu menu;  // rows 0..9 of the page, then EXIT (10)
    int32_t page = 0;    // slot = page x 10 + row
    int32_t chosen = -1;
    uint32_t fade = kClearWhite;
    uint32_t rowColours[kReplayListRows + 1] = {};

    static void Enter();
    static void Update();
    static void Leave();
    static void Draw();
};

// The one object of both screens, for tests.
const CReplayListScene& ReplayListScene();

// What a slot's line shows; the texts are empty where the line has none.
struct CReplayListLine {
    bool noData;   // "NO DATA"
    bool cantUse;  // "CAN'T USE": on the ghost list, a replay that is not a time trial
    const char* machine;
    const char* course;
    char player[16];
    const char* mode;  // game mode label of the watch list: "GP", "TA", "OL"
};
CReplayListLine ReplayListLine(int sceneId, int slot);
