/*
 * Works out a computer car's inputs for one step. Init builds one target point per gate, each
 * shifted across the gate by an offset taken from the grid slot. Drive then runs throttle,
 * steering, buttons and LeaveWall in that order, and each writes into the car, so LeaveWall's full
 * lock and full throttle win over the earlier stages. startTimer, counters_ and the wall fields
 * carry over from step to step. Init must run before Drive, because steering reads targets_ and
 * targetCount_.
 */
#include "race/computer_driver.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/game_random.h"
#include "race/racer.h"

namespace {

// The spec rows give turn limits in degrees, and steering works in radians.
constexpr float kDegToRad = kPiF / 180;

// Throttle factors: by 7 - grid slot, by course, by the player's machine (courses 1 and 4 only),
// by difficulty.
constexpr std::array<float, 8> kThrottleBySlot = {0.88f, 0.85f, 0.82f, 0.79f, 0.7f, 0.6f, 0.5f, 0.5f};
constexpr std::array<float, kCourseCount> kThrottleByCourse = {0.9f, 0.9f, 0.8f,  0.9f, 0.9f,  0.9f,
                                                               0.8f, 0.9f, 0.94f, 0.92f, 0.94f, 0.92f};
// Used only on courses 1 and 4, and indexed by the player's machine rather than the driven car's.
constexpr std::array<float, kMachineCount> kThrottleByPlayerMachine = {
    0.94f, 0.92f, 0.94f, 0.92f, 0.87f, 0.87f, 0.94f, 0.87f, 0.92f, 1.02f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
// At difficulty 3 this factor of 2.0 is soon replaced by RandomThrottle.
constexpr std::array<float, 4> kThrottleByDifficulty = {0.75f, 1.0f, 1.2f, 2.0f};


// Lies in [0, 1) for negative input too, e.g. -0.3 gives 0.7.
float Fraction(float v) { return v - std::floor(v); }

// 0.80-0.99 in steps of 0.01.
float RandomThrottle() { return 0.8f + float(GameRand() % 20) * 0.01f; }

}  // namespace

void CComputerDriver::Init(int gridSlot, const CCourseGate* gates, int gateCount, float lateralOffset) {
    gridSlot_ = gridSlot;
    counters_ = {};
    wallAway_ = {};
    stepsSinceWall_ = kStuckSteps + 1;
    escapeSteps_ = 0;
    startTimer = kStartTimer;
    targetIndex = 0;
    targetAngle = 0;
    // A null gate list gives no targets. Gates past kMaxDriverTargets get no target point.
    targetCount_ = gates ? std::clamp(gateCount, 0, kMaxDriverTargets) : 0;
    const float s = float(gridSlot);
    const float f1 = Fraction(s * 0.65f), f2 = Fraction(s * 0.7f);
    // Slot 3: f1 is about frac(1.95) = 0.95, the slot is odd, so w = lateralOffset + 4.5. Slots
    // 0-2 ignore w: slot 1 gives 0.7 * 5 - 2.5 = 1.0, slot 0 gives -2.5.
    const float w = ((gridSlot % 2 == 0) ? -lateralOffset : lateralOffset) + f1 * 10 - 5;
    const float offset = gridSlot > 2 ? w : f2 * 5 - 2.5f;
    for (int i = 0; i < targetCount_; ++i) {
        const CCourseGate& g = gates[i];
        const Vec3 mid = (g.endA + g.endB) * 0.5f;
        Vec3 across = g.endB - g.endA;
        across.y = 0;
        targets_[i] = mid + Normalized(across) * offset;
    }
}

void CComputerDriver::Drive(CCar& car, const CRaceContext& race) {
    DriveThrottle(car, race);
    DriveSteering(car, race.driverData);
    DriveButtons(car, race.driverData);
    LeaveWall(car);
}

void CComputerDriver::LeaveWall(CCar& car) {
    for (int i = 0; i < CCar::kCorners; ++i)
        if (car.wallHit[size_t(i)]) {
            wallAway_ = car.wallDirection[size_t(i)];
            stepsSinceWall_ = 0;
        }
    // The count stops at kStuckSteps + 1, the value that means no recent hit, so it cannot grow
    // without end.
    if (stepsSinceWall_ <= kStuckSteps) ++stepsSinceWall_;
    int32_t& slowSteps = counters_[2];
    slowSteps = car.speed < kWalkingPace ? slowSteps + 1 : 0;
    // Standing at a wall: the driver would aim at the gate it stands by, often into the wall, and
    // a car this slow hardly turns. It turns its wheels away from the wall before it drives off.
    if (escapeSteps_ == 0 && slowSteps >= kStuckSteps && stepsSinceWall_ <= kStuckSteps) escapeSteps_ = kEscapeSteps;
    if (escapeSteps_ == 0) return;
    // The escape ends on reaching kEscapeSpeed or when its steps run out. Clearing slowSteps means
    // another kStuckSteps slow steps are needed before a new escape.
    if (car.speed >= kEscapeSpeed || --escapeSteps_ == 0) {
        escapeSteps_ = 0;
        slowSteps = 0;
        return;
    }
    // Off the wall and along the course: halfway between the wall's way out and the direction
    // of the course ahead.
    Vec3 away{wallAway_.x, 0, wallAway_.z};
    Vec3 along{};
    if (targetCount_ > 1) {
        const int gate = std::clamp(car.progress.currentGate, 0, targetCount_ - 1);
        along = targets_[(gate + 1) % targetCount_] - targets_[gate];
        along.y = 0;
    }
    const Vec3 way = Normalized(away) + Normalized(along);
    const float angle = std::atan2(-way.x, -way.z);  // a car faces (-sin yaw, 0, -cos yaw)
    const CCarSpec& row = car.Machine();
    const bool otherMode = car.mode == kModeAlternate || car.mode == kModeBoost;
    const float limit = (otherMode ? row.wheelTurnLimitOtherModes : row.wheelTurnLimitMode0) * kDegToRad;
    // Full lock towards the side where the escape direction lies, by the sign of the wrapped
    // difference from the heading.
    car.steeringInput = WrapAngle(angle - car.heading) >= 0 ? limit : -limit;
    car.throttle = 1;
    car.brake = 0;
}

void CComputerDriver::DriveThrottle(CCar& car, const CRaceContext& race) {
    const int course = std::clamp(race.course, 0, kCourseCount - 1);
    const int player = std::clamp(race.playerMachine, 0, kMachineCount - 1);
    const int difficulty = std::clamp(race.difficulty, 0, 3);
    // Slot 7 on course 0 at difficulty 1 gives 0.88 * 0.9 = 0.792. Slot 0 gives 0.5 * 0.9 = 0.45.
    // Difficulty 2 lifts 0.792 to 0.9504, and the result is capped at 1.
    float throttle = kThrottleBySlot[7 - std::clamp(gridSlot_, 0, 7)] * kThrottleByCourse[course];
    if (course == 1 || course == 4) throttle *= kThrottleByPlayerMachine[player];
    throttle = std::min(1.0f, throttle * kThrottleByDifficulty[difficulty]);
    if (difficulty == 3) throttle = RandomThrottle();
    if (car.machineType == 3) throttle *= 0.9f;
    if (car.machineType == 9) throttle = RandomThrottle();
    if (car.autopilot) throttle = 1;

    const double kmh = car.speed * 3.6;
    // startTimer counts down only here, so the first 1500 steps run at full throttle whatever the
    // speed.
    if (startTimer > 0 || kmh < 100) {
        throttle = 1;
        if (startTimer > 0) --startTimer;
    }
    float brake = 0;
    const int gate = car.progress.currentGate;
    if (race.driverData && gate >= 0) {
        const auto& list = race.driverData->brakeGates[size_t(player)];
        if (kmh > 100 && std::find(list.begin(), list.end(), gate) != list.end()) {
            throttle = 0;
            brake = 1;
        }
        const auto& fast = race.driverData->fastBrakeGates;
        if (kmh > 500 && std::find(fast.begin(), fast.end(), gate) != fast.end()) {
            throttle = 0;
            brake = 1;
        }
    }
    // Below 60 km/h this wins over any brake gate, so a slow car always drives on.
    if (kmh < 60) {
        throttle = 1;
        brake = 0;
    }
    car.throttle = throttle;
    car.brake = brake;
}

void CComputerDriver::DriveSteering(CCar& car, const CCourseDriverData* data) {
    const double kmh = car.speed * 3.6;
    const int current = car.progress.currentGate;
    const int machine = car.machineType;
    double g = 170, h = 200;
    if (machine == 9) {
        g = 100;
        h = 0;
    } else if (machine == 10) {
        g = 200;
        h = 0;
    }
    const int base = data ? data->lookAhead[size_t(std::clamp(machine, 0, kMachineCount - 1))] : 3;
    const double ahead = (kmh - h) / g;
    // Default g 170 and h 200 at 540 km/h: (540 - 200) / 170 = 2 extra gates. Below 200 km/h ahead
    // is negative and clamps to 0.
    targetIndex = base + current + (std::isfinite(ahead) ? int(std::clamp(ahead, 0.0, 1e6)) : 0);
    if (startTimer <= 0) {
        if (kmh < 300) targetIndex = std::min(targetIndex, current + 3);
        if (kmh < 200) targetIndex = std::min(targetIndex, current + 2);
        // After the start, slow cars aim closer: at most 3 gates ahead below 300 km/h, 2 below
        // 200, and the current gate below 50.
        if (kmh < 50) targetIndex = current;
    }
    targetIndex = std::max(0, targetIndex);
    if (targetCount_ > 0) {
        // The modulo wraps the index past the last gate back to the start of the lap.
        targetIndex %= targetCount_;
    } else {
        car.steeringInput = 0;
        return;
    }
    const Vec3 d = car.position - targets_[targetIndex];
    // d points from the target to the car. A car faces (-sin yaw, -cos yaw), so atan2(d.x, d.z) is
    // the yaw that faces the target.
    targetAngle = WrapAngle(std::atan2(d.x, d.z));
    float steering = WrapAngle(targetAngle - car.heading);
    // Above 75 km/h the steering passes on unclamped.
    if (kmh < 75) {
        const CCarSpec& row = car.Machine();
        const bool otherMode = car.mode == kModeAlternate || car.mode == kModeBoost;
        const float limit = (otherMode ? row.wheelTurnLimitOtherModes : row.wheelTurnLimitMode0) * kDegToRad;
        steering = std::clamp(steering, -limit, limit);
    }
    car.steeringInput = steering;
}

void CComputerDriver::DriveButtons(CCar& car, const CCourseDriverData* data) {
    car.buttons = {};
    // Only the boost button waits for the start line; the mode button works from the grid on.
    const bool started = car.progress.started != 0;
    const CCarSpec& row = car.Machine();
    const int gate = car.progress.currentGate;
    const int boostGate = data ? data->boostGate : kNoGate;
    const int secondBoostGate = data ? data->secondBoostGate : kNoGate;
    // The boost goes only at the boost gate and only when none is running. The next condition asks
    // for stage two once the counter passes stageTwoStep.
    if (started && !car.BoostRunning() && gate == boostGate) car.buttons[kButtonBoost] = 1;
    if (started && row.boostKind == 2 && row.stageTwoStep > 0 && car.boostCounter > row.stageTwoStep &&
        car.boostStageTwoCounter == 0)
        car.buttons[kButtonBoost] = 1;

    if (row.modeKind == 0) return;
    const double kmh = car.speed * 3.6;
    const float steering = std::fabs(car.steeringInput);
    int32_t& straight = counters_[0];
    int32_t& turning = counters_[1];
    if (car.mode == kModeNormal && kmh > 200 && steering < 0.01f) ++straight;
    if (car.mode == kModeAlternate && steering > 0.02f) ++turning;
    bool press = false;
    // Mode 1 returns to mode 0 below 200 km/h or after more than 30 turning steps. Mode 0 leaves
    // after more than 10 straight steps above 230 km/h, or one gate before the boost gate. Each
    // press zeroes both counters.
    if (car.mode == kModeAlternate && !car.BoostRunning() && (kmh < 200 || turning > 30)) press = true;
    if (car.mode == kModeNormal && kmh > 230 && straight > 10) press = true;
    if (!car.BoostRunning() && car.mode == kModeNormal && boostGate != kNoGate && gate == boostGate - 1) press = true;
    // The second boost is pressed only outside mode 0.
    if (started && car.mode != kModeNormal && gate == secondBoostGate) car.buttons[kButtonBoost] = 1;
    if (press) {
        car.buttons[kButtonMode] = 1;
        straight = 0;
        turning = 0;
    }
}
