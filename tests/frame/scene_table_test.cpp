// The game's own scene table, as the scene machine dispatches it: every one of the 42 ids runs the
// handlers of the screen it names, and the ids without a screen run nothing.

#include "frame/scene_table.h"

#include <gtest/gtest.h>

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

// Pairs the handlers expected for one id with a label that is used only in failure messages.
struct Binding {
    const char* screen;  // null: no screen
    SceneHandlers handlers;
};

// Builds the expected handlers from a screen class's Enter, Update, Leave and Draw members, so
// each table slot is compared by function address.
template <class S>
constexpr Binding Screen(const char* name) {
    return {name, {&S::Enter, &S::Update, &S::Leave, &S::Draw}};
}
// An id with no screen must have all four handlers value-initialised to null.
constexpr Binding kNoScreen{nullptr, {}};

// Several ids share a class. 20 and 21 both run the replay-list scene, and 18, 22, 23 and 24 all
// run the race screen, so one class's handlers appear in several slots.
TEST(SceneTable, EveryIdRunsTheScreenItNames) {
    // id: the screen it must run
    const Binding kExpected[kSceneCount] = {
        Screen<CSplashScene>("splash"),                      //  0
        Screen<CPressStartBScene>("press-start title"),      //  1
        kNoScreen,                                           //  2
        Screen<CMainMenuBScene>("main menu"),                //  3
        kNoScreen,                                           //  4
        Screen<CSettingsMenuBScene>("settings menu"),        //  5
        kNoScreen,                                           //  6
        Screen<CControlSettingsBScene>("control settings"),  //  7
        kNoScreen,                                           //  8
        Screen<CDisplaySettingsBScene>("display settings"),  //  9
        kNoScreen,                                           // 10
        Screen<CSoundSettingsBScene>("sound settings"),      // 11
        kNoScreen,                                           // 12
        Screen<CGameSettingsBScene>("game settings"),        // 13
        kNoScreen,                                           // 14
        Screen<CRecordsScreen>("course records"),            // 15
        Screen<CMachineSelectScene>("machine select"),       // 16
        Screen<CCourseSelectScene>("course select"),         // 17
        Screen<CRaceScreen>("race"),                         // 18
        kNoScreen,                                           // 19
        Screen<CReplayListScene>("ghost list"),              // 20
        Screen<CReplayListScene>("watch list"),              // 21
        Screen<CRaceScreen>("replay file race"),             // 22
        Screen<CRaceScreen>("ending race"),                  // 23
        Screen<CRaceScreen>("attract demo race"),            // 24
        kNoScreen,                                           // 25
        Screen<CNameInputBScene>("player-name entry"),       // 26
        kNoScreen,                                           // 27
        Screen<CNetMenuBScene>("network menu"),              // 28
        kNoScreen,                                           // 29
        Screen<CHostAddressBScene>("host-address entry"),    // 30
        Screen<CNetHostScene>("host a session"),             // 31
        Screen<CNetConnectScene>("connect to a host"),       // 32
        kNoScreen,                                           // 33
        Screen<CEntryRoomBScene>("entry room"),              // 34
        Screen<CLobbyScene>("lobby"),                        // 35
        Screen<CCarSelectScene>("car showroom"),             // 36
        kNoScreen,                                           // 37
        Screen<CTrialMenuBScene>("trial menu"),              // 38
        kNoScreen,                                           // 39
        Screen<CReplayMenuBScene>("replay menu"),            // 40
        kNoScreen,                                           // 41
    };
    // Null selects the game's own table, so a test table left installed by another fixture cannot
    // be the one checked here.
    SetSceneTableForTest(nullptr);  // the game's own table
    for (int id = 0; id < kSceneCount; ++id) {
        const Binding& want = kExpected[id];
        const SceneHandlers& got = SceneHandlersFor(id);
        const char* name = want.screen ? want.screen : "no screen";
        // The four handlers are compared one at a time, so a failure names the id, its screen and
        // which handler is wrong.
        EXPECT_EQ(got.enter, want.handlers.enter) << "id " << id << ": " << name << " enter";
        EXPECT_EQ(got.update, want.handlers.update) << "id " << id << ": " << name << " update";
        EXPECT_EQ(got.leave, want.handlers.leave) << "id " << id << ": " << name << " leave";
        EXPECT_EQ(got.draw, want.handlers.draw) << "id " << id << ": " << name << " draw";
    }
    // kSceneCount is one past the last id. The lookup must return empty handlers there rather than
    // read beyond the table.
    EXPECT_EQ(SceneHandlersFor(kSceneCount).enter, nullptr) << "an id past the table runs nothing";
}

}  // namespace
