#pragma once
// Eight computer racers on the grid of a generated course, stepped the way the race steps them:
// every racer's controls, car physics and course progress. Slot 0 holds the player's machine and
// the others its opponents, as a race fills the grid; slot 0's car is pushed by the other seven,
// as the local car is in a race.

#include <array>
#include <memory>

#include "race/course_data.h"
#include "race/racer.h"
#include "screens/race/race_tables.h"

namespace race_test {

struct RacerField {
    CCourseLine line;
    std::array<CRacer, kRacerCount> racers;
    CRaceContext race;

    // False when the course has no usable course line. The player's machine picks the field and
    // the brake lists; -1 takes the course's own (PlayerMachineFor).
    bool SetUp(int course, int difficulty, int laps, int playerMachine = -1) {
        const int player = playerMachine >= 0 ? playerMachine : PlayerMachineFor(course);
        const CCourseData& data = GetCourseData(course);
        if (!BuildCourseLine(data, line)) return false;
        race.course = course;
        race.courseData = &data;
        race.driverData = &GetCourseDriverData(course);
        race.playerMachine = player;
        race.difficulty = difficulty;
        race.transmission = 1;
        race.localSlot = -1;  // no local player: nothing plays sound
        for (int slot = 0; slot < kRacerCount; ++slot) {
            const CGridSlot grid = StartGridSlot(data, slot);
            const int machine = slot == 0 ? player : OpponentRow(player)[size_t(7 - slot)];
            racers[slot].Init(race, machine, slot, nullptr, kControlComputer, laps, grid.position,
                              grid.yaw, line.checkpoints.data(), line.checkpointCount, line.gates.data(),
                              line.gateCount, std::span(line.gateBoxes.data(), size_t(line.gateBoxCount)));
        }
        for (int slot = 1; slot < kRacerCount; ++slot) racers[0].GetCar().AddOtherCar(&racers[slot].GetCar());
        return true;
    }

    void Step() {
        for (CRacer& r : racers) r.Update();
    }

    // Every machine is the player's somewhere: course c has machine 8c mod 15 in slot 0, and its
    // opponents from the last entry of their row on.
    static int PlayerMachineFor(int course) { return (course * kRacerCount) % kMachineCount; }
};

}  // namespace race_test
