#pragma once
// Machine specifications: one constant row per machine type 0-14. The car physics reads almost
// every column, the computer driver the steering limits, car drawing and the cockpit the display
// columns. Nothing writes the table.

#include <array>
#include <cstdint>
#include <span>

struct CSpecPoint2 {
    float x = 0, z = 0;
};

struct CSpecPoint3 {
    float x = 0, y = 0, z = 0;
};

struct CCarSpec {
    int32_t modeKind;           // 0 none; 1 two driving modes + boost modes; 2 boost modes only; 3 simple form
    int32_t modeCooldown;       // steps between mode toggles
    int32_t boostModeCooldown;  // mode cooldown set on entering a boost mode
    int32_t boostKind;          // 0 no boost; 1 one stage; 2 two stages
    int32_t boostMode;          // the mode in which a boost may start
    int32_t reserved0;
    double boostSpeed;          // m/s above which a boost may start
    double boostFactor;         // boost torque per m/s
    double stageTwoFactor;      // boost torque per m/s in stage two
    int32_t boostDelay;         // steps before the boost torque applies
    int32_t boostCooldown;      // steps after a boost before the next
    int32_t boostLength;        // steps a boost lasts at most
    int32_t stageTwoStep;       // boost counter value after which stage two may begin
    int32_t reserved1;
    int32_t stageTwoReduction;  // steps taken off the boost counter when stage two begins
    int32_t boostCharges;       // boosts at the start; a valid lap adds one, up to this value
    int32_t gearCount;          // forward gears
    std::array<double, 10> gearRatios;  // gears past gearCount hold 0.7
    double finalRatio;
    int32_t revLimit;           // rpm above which the engine brakes
    int32_t idleRpm;
    std::array<float, 15> torqueCurve;  // torque at 0, 2000, ... 28000 rpm
    float engineBrakeFactor;    // torque per rpm with the throttle closed or past the rev limit
    float dragMode0;
    float dragOtherModes;
    double brakeSplit;          // lateral weighting in modes 1-3 (x 1.5)
    double frictionFactor;      // braking and side drag per unit of axle load
    double slowSpeedFactor;     // side-force speed substitute below 15 m/s (x 2)
    double yawDamping;
    double gripFloor;
    double gripScale;
    float tyreSoundFactor;
    int32_t reserved2;
    double frontDriveShare;
    double rearDriveShare;
    float wheelTurnLimitMode0;      // degrees
    float wheelTurnLimitOtherModes; // degrees
    float minimumRadius;
    float bodyLengthFactor;
    float reserved3;            // 0.7
    float yawInertiaFactor;     // yaw inertia = factor x mass
    float turnLimitValue;       // the minimum radius is divided by its sine, taken in radians as stored
    std::array<CSpecPoint2, 4> cornerPoints;  // wheel points in car coordinates
    std::array<CSpecPoint3, 2> sparkPoints;
    CSpecPoint3 drawingOffset;
    double wheelRadius;
    float mass;
    int32_t upshiftRpm;
    std::array<int32_t, 10> downshiftRpm;   // per current gear
    std::array<CSpecPoint3, 4> drawingPoints;  // lamp and exhaust points
    int32_t flamePointCount;    // 0-4
    std::array<CSpecPoint3, 4> flamePoints;
    int32_t reserved4;
};

inline constexpr int kMachineCount = 15;

// The fifteen rows, indexed by machine type.
std::span<const CCarSpec, kMachineCount> CarSpecs();
// The row of one machine type; the type must be 0-14.
const CCarSpec& GetCarSpec(int machineType);
