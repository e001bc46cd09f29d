/*
 * Builds the constant table that maps each screen id 0-41 to its screen's enter, update, leave and
 * draw functions. Each entry is taken from a screen class's static member functions, either by the
 * HandlersOf template or, for the records screen, written out by hand. Ids with no screen hold
 * all-null entries, which the machine treats as nothing to run or draw. Ids 18 and 22-24 hold the
 * same race functions, and 20 and 21 the same replay-list functions, so any difference between
 * those screens has to come from state those functions read.
 */
#include "frame/scene_table.h"

#include "screens/car_showroom.h"
#include "screens/course_select.h"
#include "screens/machine_select.h"
#include "screens/name_entry.h"
#include "screens/network/entry_room.h"
#include "screens/network/host_address.h"
#include "screens/network/lobby_screen.h"
#include "screens/network/network_menu.h"
#include "screens/network/session_screens.h"
#include "screens/race/race_scene.h"
#include "screens/records_screen.h"
#include "screens/replay_list.h"
#include "screens/settings_screens.h"
#include "screens/title_screens.h"
#include "screens/wheel_menu_screens.h"

namespace {
// All four pointers are null, so UpdateScene and DrawScene call nothing for these ids, and
// ZBVN_START_SCENE refuses them because their enter is null.
constexpr SceneHandlers kNone{};
// Spelled out by hand, giving the same four addresses that HandlersOf<CRecordsScreen>() would.
constexpr SceneHandlers kRecords{&CRecordsScreen::Enter, &CRecordsScreen::Update, &CRecordsScreen::Leave,
                                 &CRecordsScreen::Draw};

// Compiles only for a class with static Enter, Update, Leave and Draw that take no arguments and
// return void. The braces follow the field order enter, update, leave, draw, so any change to that
// order in SceneHandlers must change this line too.
template <class Screen>
constexpr SceneHandlers HandlersOf() {
    return {&Screen::Enter, &Screen::Update, &Screen::Leave, &Screen::Draw};
}
constexpr SceneHandlers kSplash = HandlersOf<CSplashScene>();
constexpr SceneHandlers kPressStart = HandlersOf<CPressStartBScene>();
constexpr SceneHandlers kMainMenu = HandlersOf<CMainMenuBScene>();
constexpr SceneHandlers kSettingsMenu = HandlersOf<CSettingsMenuBScene>();
constexpr SceneHandlers kTrialMenu = HandlersOf<CTrialMenuBScene>();
constexpr SceneHandlers kReplayMenu = HandlersOf<CReplayMenuBScene>();
constexpr SceneHandlers kMachineSelect = HandlersOf<CMachineSelectScene>();
constexpr SceneHandlers kCourseSelect = HandlersOf<CCourseSelectScene>();
// Used at four ids in the table: 18, 22, 23 and 24.
constexpr SceneHandlers kRace = HandlersOf<CRaceScreen>();
constexpr SceneHandlers kControlSettings = HandlersOf<CControlSettingsBScene>();
constexpr SceneHandlers kDisplaySettings = HandlersOf<CDisplaySettingsBScene>();
constexpr SceneHandlers kSoundSettings = HandlersOf<CSoundSettingsBScene>();
constexpr SceneHandlers kGameSettings = HandlersOf<CGameSettingsBScene>();
// Used at both ids 20 and 21.
constexpr SceneHandlers kReplayList = HandlersOf<CReplayListScene>();
constexpr SceneHandlers kNameEntry = HandlersOf<CNameInputBScene>();
constexpr SceneHandlers kShowroom = HandlersOf<CCarSelectScene>();
constexpr SceneHandlers kNetMenu = HandlersOf<CNetMenuBScene>();
constexpr SceneHandlers kHostAddress = HandlersOf<CHostAddressBScene>();
constexpr SceneHandlers kNetHost = HandlersOf<CNetHostScene>();
constexpr SceneHandlers kNetConnect = HandlersOf<CNetConnectScene>();
constexpr SceneHandlers kEntryRoom = HandlersOf<CEntryRoomBScene>();
constexpr SceneHandlers kLobby = HandlersOf<CLobbyScene>();
}  // namespace

// id: screen
const SceneHandlers kSceneTable[kSceneCount] = {
    kSplash,       //  0 splash
    kPressStart,   //  1 press-start title
    kNone,         //  2
    kMainMenu,     //  3 main menu
    kNone,         //  4
    kSettingsMenu, //  5 settings menu
    kNone,         //  6
    kControlSettings, //  7 control settings
    kNone,         //  8
    kDisplaySettings, //  9 display settings
    kNone,         // 10
    kSoundSettings, // 11 sound settings
    kNone,         // 12
    kGameSettings, // 13 game settings
    kNone,         // 14
    kRecords,      // 15 course records
    kMachineSelect, // 16 machine select
    kCourseSelect, // 17 course select
    kRace,         // 18 race
    kNone,         // 19
    kReplayList,   // 20 replay list: choose a ghost
    kReplayList,   // 21 replay list: watch a replay
    kRace,         // 22 race: replay file
    kRace,         // 23 race: championship ending
    kRace,         // 24 race: attract demo
    kNone,         // 25
    kNameEntry,    // 26 player-name entry
    kNone,         // 27
    kNetMenu,      // 28 network menu
    kNone,         // 29
    kHostAddress,  // 30 host-address entry
    kNetHost,      // 31 host a race session
    kNetConnect,   // 32 connect to a host
    kNone,         // 33
    kEntryRoom,    // 34 network entry room
    kLobby,        // 35 lobby
    kShowroom,     // 36 car showroom
    kNone,         // 37
    kTrialMenu,    // 38 trial menu
    kNone,         // 39
    kReplayMenu,   // 40 replay menu
    kNone,         // 41
};
