#pragma once
// The entry room (screen 34), where the players of a peer session meet before the race. The host
// chooses the course and the laps; every player chooses a machine and a transmission on their own
// row; the guests declare themselves ready; the host starts the race once all are, and every
// machine then enters the race screen (18) with the same settings. Everything is exchanged
// through the network player table: each machine writes its choices into its status block and
// reads everyone's from the slots.

#include <array>
#include <cstdint>

#include "net/net_player_table.h"
#include "screens/menu_widgets.h"

struct CEntryRoomScreen {
    static constexpr int kRows = 12;
    static constexpr int kCourseRow = 0, kOptionRow = 1, kFirstSlotRow = 2, kStartRow = 10, kExitRow = 11;
    static constexpr int kCourses = 12, kOptions = 6, kMachines = 15;

    CVerticalMenu menu;
    int32_t chosenRow = -1;
    int32_t courseCursor = 0, optionCursor = 0;
    int32_t localSlot = 0;
    uint8_t cursorPlaced = 0;  // the cursor has been put on the player's own row
    uint8_t sawRoomOpen = 0;   // the host's room was seen open (phase 1 or 2) during this visit
    uint32_t courseColours[kCourses] = {};
    uint32_t optionColours[kOptions] = {};
    uint32_t machineColours[CNetPlayerTable::kSlotCount][kMachines] = {};
    uint32_t transmissionColours[CNetPlayerTable::kSlotCount][2] = {};
    uint32_t fade = kClearWhite;
    int32_t fontGroups[3] = {-1, -1, -1};
    int32_t machines[kMachines] = {};  // the unlocked machines, in number order
    int32_t machineCount = 0;
    CNetPlayerSlot slots[CNetPlayerTable::kSlotCount];
    int32_t countdown = 0;
    uint8_t endLobby = 1;
};

// The course numbers the host chooses from, in the order offered.
inline constexpr std::array<int, 9> kRoomCourses = {4, 9, 10, 8, 2, 7, 6, 5, 3};

// Where the menu cursor may stay: the host keeps to the course, laps, start and exit rows and its
// own row; a guest to its own row and the ready and exit rows. A move onto a row out of reach
// jumps on in the direction it went.
int LimitRoomCursor(int row, bool host, int ownRow);

struct CEntryRoomBScene {
    static void Enter();
    static void Update();
    static void Leave();
    static void Draw();
};

// The screen's object (for tests).
CEntryRoomScreen& EntryRoomScreen();
