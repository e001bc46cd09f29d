#pragma once
// The four settings screens of the settings menu: controls (screen 7), display (9), sound (11)
// and game (13). One form serves all four: a column of setting names with a value chooser beside
// each; Up and Down pick the row, Left and Right change its value, and EXIT leads back to the
// settings menu (screen 5). Values are read from the options on enter and written on leave.
//
// A stored value outside its chooser's range (a frame-rate limit that F2 set past the four the
// screen offers, a quality preset the hardware cannot run, a button past the twenty) shows
// clamped into the range. Every value the player moved is written back as last shown on its row,
// even when it was moved back to where it started or was stored at once by a confirm in between;
// a value the player never moved stays as stored, so a visit that changes nothing leaves the
// options as they were.

#include <cstdint>

#include "screens/menu_widgets.h"

constexpr int kSettingsMaxRows = 10;  // settings of one screen, EXIT not counted

// One screen's object, for the screen and for tests.
struct CSettingsScreenState {
    int32_t confirmedRow = -1;  // row confirmed this step, else -1
    int32_t fontGroup = -1;
    int32_t values[kSettingsMaxRows] = {};  // the working value of each setting, as its chooser counts
    bool moved[kSettingsMaxRows] = {};      // the player moved this value on its own row
    uint32_t fade = kClearWhite;            // backdrop colour
    COptionListA choosers[kSettingsMaxRows];
    COptionListB rows{1};                   // setting names and EXIT
};

// The object of screen 7, 9, 11 or 13; null for any other id.
const CSettingsScreenState* SettingsScreenState(int sceneId);

template <int SceneId>
struct CSettingsScene {
    static void Enter();
    static void Update();
    static void Leave();
    static void Draw();
};

using CControlSettingsBScene = CSettingsScene<7>;
using CDisplaySettingsBScene = CSettingsScene<9>;
using CSoundSettingsBScene = CSettingsScene<11>;
using CGameSettingsBScene = CSettingsScene<13>;

extern template struct CSettingsScene<7>;
extern template struct CSettingsScene<9>;
extern template struct CSettingsScene<11>;
extern template struct CSettingsScene<13>;
