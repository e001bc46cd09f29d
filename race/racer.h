#pragma once
// The eight racers of a race, one per grid slot. A racer owns its car, feeds it every step from
// its controller (the local player's mapped controls, the computer driver, a remote player's
// replicated state, or replay frames written by the race screen), and follows the car along the
// course line: gates crossed, checkpoints in order, laps, the valid-lap step and the distance to
// the next gate.

#include <array>
#include <cstdint>
#include <span>

#include "race/car.h"
#include "race/computer_driver.h"
#include "race/course_data.h"
#include "race/replay_bank.h"


inline constexpr int kRacerCount = 8;
inline constexpr int kMaxCourseGates = 1024;
inline constexpr int kGatesPerBox = 8;

// The gates and marked gates of a course, built once at race entry from its course points.
struct CCourseLine {
    std::array<CCourseGate, kMaxCourseGates> gates;
    int32_t gateCount = 0;
    std::array<CGateBox, (kMaxCourseGates + kGatesPerBox - 1) / kGatesPerBox> gateBoxes;  // runs of kGatesPerBox gates
    int32_t gateBoxCount = 0;
    std::array<CCheckpoint, kMaxCheckpoints> checkpoints;
    int32_t checkpointCount = 0;
};

// One gate per course point, across the course (half width 500 at the start line, 300 elsewhere)
// and square to the direction to the next point, and the boxes of its runs of gates; the start
// line fills checkpoint 0 and the checkpoint markers the next entries, up to eight. False (and an
// empty line) when the course has fewer than two or more than kMaxCourseGates points, or no start
// line.
bool BuildCourseLine(const CCourseData& course, CCourseLine& out);

// What every racer of one race shares.
struct CRaceContext {
    int32_t course = 0;              // 0-11
    const CCourseData* courseData = nullptr;
    const CCourseDriverData* driverData = nullptr;
    int32_t playerMachine = 0;       // the local player's machine: picks brake and throttle rows
    int32_t difficulty = 0;          // 0-3
    int32_t transmission = 1;        // the local player's gearbox: 0 manual, 1 automatic
    int32_t localSlot = 0;
};

// A remote player's replicated car, as the network player table holds it.
struct CRemoteCarRecord {
    int32_t mode = 0;
    int32_t steering = 0;    // 0 straight, 1 and 2 the two full locks
    int32_t boostState = 0;  // 0 none, 1 boosting, 2 stage two
    float x = 0, z = 0, yaw = 0, speed = 0;
    float gateDistance = 0;
    int32_t laps = 0;
    uint8_t onLine = 0;
    int32_t gate = -1;
    uint8_t started = 0, finished = 0;
};

class CRacer {
public:
    void Init(const CRaceContext& race, int machineType, int gridSlot, const char* name, int controlKind,
              int lapsToRun, const Vec3& start, float yaw, const CCheckpoint* checkpoints, int checkpointCount,
              const CCourseGate* gates, int gateCount, std::span<const CGateBox> gateBoxes = {});
    // One fixed step: controls, car physics, course progress, speed effects.
    void Update();

    CCar& GetCar() { return car_; }
    const CCar& GetCar() const { return car_; }
    int GridSlot() const { return gridSlot_; }
    int MachineType() const { return car_.machineType; }
    CComputerDriver& Driver() { return driver_; }

    void ResetCounters() { driver_.ResetCounters(); }
    void SetAutopilot(bool on) { car_.autopilot = on ? 1 : 0; }
    void SetPosition(const Vec3& start) { car_.SetPosition(start); }
    void ResetSounds() { car_.ResetSounds(); }

    // Remote control: the controls a remote player's record implies, and its state.
    void ApplyRemoteControls(const CRemoteCarRecord& record);
    void ApplyRemoteState(const CRemoteCarRecord& record);

    // Replay control: the inputs of a recorded frame go to the car before its step; after the
    // step the recorded position (x, z) and yaw correct it. RecordFrame is what gets recorded.
    void ApplyReplayInput(const CReplayFrame& frame);
    void ApplyReplayPosition(const CReplayFrame& frame);
    CReplayFrame RecordFrame() const;

    // The font-group string handles of the name label above the car (plain and mirrored), printed
    // by the race screen; -1 when there is none.
    int32_t labelHandles[2] = {-1, -1};

private:
    CRaceContext race_;
    int32_t gridSlot_ = 0;
    CComputerDriver driver_;
    CCar car_;
};

// The course progress of one step: the gate crossed by the last move (the highest index wins),
// checkpoints in order, laps, the lap-time correction and the distance to the next gate. Gates in
// the exception ranges skip the moving-backwards test.
void AdvanceCourseProgress(CCar& car, std::span<const CGateRange> backwardsExceptions);

// The race's eight racers, indexed by grid slot.
std::array<CRacer, kRacerCount>& Racers();
