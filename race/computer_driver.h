#pragma once
// The computer driver: throttle, brake, steering towards a point a few gates ahead, and the boost
// and mode buttons. Each racer has its own target points, spread across the course by grid slot
// so the field does not drive in one line.

#include <array>
#include <cstdint>

#include "race/car.h"
#include "race/course_data.h"

struct CRaceContext;

inline constexpr int kMaxDriverTargets = 1024;

class CComputerDriver {
public:
    static constexpr int kStartTimer = 1500;

    // Target points for every gate; the start timer full.
    void Init(int gridSlot, const CCourseGate* gates, int gateCount, float lateralOffset);
    void ResetCounters() { counters_ = {}; }
    // Writes throttle, brake, steering and buttons of the car for this step.
    void Drive(CCar& car, const CRaceContext& race);

    // A car that has stood below walking pace (m/s) for this many steps after a wall hit turns its
    // wheels away from the wall and drives off, for at most kEscapeSteps or until it runs at
    // kEscapeSpeed (m/s), when the driver looks ahead again.
    static constexpr float kWalkingPace = 1.5f;
    static constexpr int kStuckSteps = 60;
    static constexpr int kEscapeSteps = 240;
    static constexpr float kEscapeSpeed = 14;
    bool Escaping() const { return escapeSteps_ > 0; }

    int32_t targetIndex = 0;
    float targetAngle = 0;
    int32_t startTimer = kStartTimer;
    const Vec3& TargetPoint(int gate) const { return targets_[gate]; }

private:
    void DriveThrottle(CCar& car, const CRaceContext& race);
    void DriveSteering(CCar& car, const CCourseDriverData* data);
    void DriveButtons(CCar& car, const CCourseDriverData* data);
    void LeaveWall(CCar& car);

    std::array<Vec3, kMaxDriverTargets> targets_{};
    int32_t targetCount_ = 0;
    int32_t gridSlot_ = 0;
    // Steps of straight running in mode 0, steps of turning in mode 1, steps below walking pace.
    std::array<int32_t, 3> counters_{};
    // The way off the wall the car last hit (its response direction), steps since that hit, and
    // the steps left of driving off a wall.
    CPointXZ wallAway_{};
    int32_t stepsSinceWall_ = kStuckSteps + 1;
    int32_t escapeSteps_ = 0;
};
