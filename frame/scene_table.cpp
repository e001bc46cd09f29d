#include "frame/scene_table.h"

#include "screens/placeholder_screen.h"
#include "screens/race/race_scene.h"
#include "screens/records_screen.h"

namespace {
constexpr SceneHandlers kNone{};
constexpr SceneHandlers kPlaceholder{&CPlaceholderScreen::Enter, &CPlaceholderScreen::Update,
                                     &CPlaceholderScreen::Leave, &CPlaceholderScreen::Draw};
constexpr SceneHandlers kRace{&CRaceScreen::Enter, &CRaceScreen::Update, &CRaceScreen::Leave, &CRaceScreen::Draw};
constexpr SceneHandlers kRecords{&CRecordsScreen::Enter, &CRecordsScreen::Update, &CRecordsScreen::Leave,
                                 &CRecordsScreen::Draw};
}  // namespace

// id: screen
const SceneHandlers kSceneTable[kSceneCount] = {
    kPlaceholder,  //  0 splash
    kPlaceholder,  //  1 press-start title
    kNone,         //  2
    kPlaceholder,  //  3 main menu
    kNone,         //  4
    kPlaceholder,  //  5 settings menu
    kNone,         //  6
    kPlaceholder,  //  7 control settings
    kNone,         //  8
    kPlaceholder,  //  9 display settings
    kNone,         // 10
    kPlaceholder,  // 11 sound settings
    kNone,         // 12
    kPlaceholder,  // 13 game settings
    kNone,         // 14
    kRecords,      // 15 course records
    kPlaceholder,  // 16 machine select
    kPlaceholder,  // 17 course select
    kRace,         // 18 race
    kNone,         // 19
    kPlaceholder,  // 20 replay list: choose a ghost
    kPlaceholder,  // 21 replay list: watch a replay
    kRace,         // 22 race: replay file
    kRace,         // 23 race: championship ending
    kRace,         // 24 race: attract demo
    kNone,         // 25
    kPlaceholder,  // 26 player-name entry
    kNone,         // 27
    kPlaceholder,  // 28 network menu
    kNone,         // 29
    kPlaceholder,  // 30 host-address entry
    kPlaceholder,  // 31 host a race session
    kPlaceholder,  // 32 connect to a host
    kNone,         // 33
    kPlaceholder,  // 34 network entry room
    kPlaceholder,  // 35 lobby
    kPlaceholder,  // 36 car showroom
    kNone,         // 37
    kPlaceholder,  // 38 trial menu
    kNone,         // 39
    kPlaceholder,  // 40 replay menu
    kNone,         // 41
};
