#pragma once
// Machine select (screen 16): the unlocked machines on a turntable; the player turns it with Left
// and Right, confirms a machine and then, for most machines, its variant (manual or automatic
// gears). The choice goes into the race set-up; the screen leads to course select, straight to
// the race, or back to the main menu.

#include <cstdint>

#include "core/math.h"
#include "race/car.h"
#include "race/car_spec.h"

struct CMachineSelectScene {
    static void Enter();
    static void Update();
    static void Leave();
    static void Draw();
};

// The turntable's order of the machines.
inline constexpr int kMachineOrder[kMachineCount] = {0, 5, 9, 2, 8, 10, 4, 7, 1, 6, 3, 11, 12, 13, 14};

struct CMachineSelectState {
    int32_t stage;          // 0 intro, 1 choosing the machine, 2 choosing the variant, 3 fading out
    int32_t introCounter;
    int32_t list[kMachineCount];  // the unlocked machines in turntable order, then the locked ones
    int32_t count;          // machines on the turntable (at least one)
    int32_t cursor;         // list index of the machine in front
    int32_t turnTimer;      // a move is read only while it is below 0
    int32_t turnDirection;  // -1 after a move right, +1 after a move left, 0 when settled
    int32_t shown[4];       // list indices drawn: in front, next, previous, two away
    int32_t variant;        // 0 manual, 1 automatic
    int32_t leaveToMenu;
    uint32_t panel;
    uint32_t names[kMachineCount];  // by machine id
    uint32_t variants[2];
    Vec3 slots[kMachineCount];
    CCar cars[kMachineCount];       // one display car a list entry
};
const CMachineSelectState& MachineSelectState();
