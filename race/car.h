#pragma once
// The physics object of one machine. Once per fixed step of 1/60 s the owner writes the controls
// (steering, throttle, brake, four buttons) and calls Step, which runs the gearbox, the mode and
// boost logic, the drive, the load transfer, the lateral motion, the yaw, the axle grip, the
// ground and walls under the four corner points, the pushes from other cars, the wheel visuals,
// the body attitude and the detail level, in that order.
//
// Units: speed in metres per second (km/h = m/s x 3.6), angles in radians, positions in world
// units of a tenth of a metre, so a car at v m/s moves v/6 units a step. The car faces
// (-sin heading, 0, -cos heading). Everything is plain fixed-size state: a car never allocates.

#include <array>
#include <cstdint>

#include "race/car_spec.h"
#include "race/course_data.h"
#include "race/course_queries.h"
#include "core/math.h"

// Who feeds a car its controls.
enum CarControlKind : int32_t {
    kControlLocal = 0,
    kControlComputer = 1,
    kControlRemote = 2,
    kControlReplay = 3,
    kControlEmpty = 4,  // a network slot without a player
};

// Driving modes.
enum CarMode : int32_t { kModeNormal = 0, kModeAlternate = 1, kModeBoost = 2, kModeBoostStageTwo = 3 };

// Button bytes of the controls.
enum CarButton : int { kButtonBoost = 0, kButtonMode = 1, kButtonShiftUp = 2, kButtonShiftDown = 3 };

// A gate of the course line: a line across the course at one course point.
struct CCourseGate {
    float pointIndex;  // the course point it was built from
    float surface;     // the point's marker; some values change grip, steering and sound
    Vec3 endA, endB;
};
static_assert(sizeof(CCourseGate) == 32);

// The x/z box around a run of consecutive gates, so the gate search can pass over the run whole.
struct CGateBox {
    int32_t firstGate = 0, gateCount = 0;
    CPointXZ boxMin, boxMax;
};

// A marked gate: the start line (marker 0.1) or a checkpoint.
struct CCheckpoint {
    int32_t gate;
    float marker;
};
static_assert(sizeof(CCheckpoint) == 8);

inline constexpr int kMaxCheckpoints = 8;

// Where a car stands on the course line and how many laps it has run.
struct CCourseProgress {
    const CCourseGate* gates = nullptr;
    int32_t gateCount = 0;
    // Boxes of runs of gates in ascending order, covering gates 0 to gateCount-1; without them
    // every gate is tested.
    const CGateBox* gateBoxes = nullptr;
    int32_t gateBoxCount = 0;
    const CCheckpoint* checkpoints = nullptr;
    int32_t checkpointCount = 0;
    int32_t lapsToRun = 0;
    int32_t currentGate = -1;
    int32_t previousGate = -2;
    uint8_t onLine = 0;            // a gate was crossed this step
    int32_t nextCheckpoint = 0;    // index into the checkpoint list
    int32_t lastCheckpoint = -1;
    int32_t checkpointBefore = -1;
    uint8_t checkpointPassed = 0;  // set for the step in which a checkpoint was passed in order
    int32_t laps = 0;
    uint8_t validLap = 0;          // set for the step in which the finish line was passed
    // Set for the step in which the finish line was crossed forwards out of order (a checkpoint
    // of the lap was missed) after the car's first pass from the grid, having come round the
    // course since its last pass: the lap does not count.
    uint8_t invalidLap = 0;
    // Gates run forwards since the car last passed the line (back over it and forwards again
    // nets nothing).
    int32_t gatesRun = 0;
    uint8_t started = 0;           // gate 0 has been reached
    uint8_t finished = 0;          // more laps than the laps to run
    int32_t finishOrder = 0;
    CPointXZ crossing;             // where the last gate was crossed
    float lapCorrectionMs = 0;     // time from the line to the car's position, in milliseconds
    float distanceToNextGate = 0;  // to the midpoint of the next gate
};

class CCar {
public:
    static constexpr int kMaxOtherCars = 7;
    static constexpr int kNameSize = 16;
    static constexpr int kCorners = 4;

    // Sets every field; the car stands at start, facing yaw, on no course until SetCourse.
    void Init(int ownerIndex, int machineType, const char* name, const Vec3& start, int controlKind, float yaw);
    // The course the car collides with; courseIndex selects the per-course rules (0-11).
    void SetCourse(const CCourseData* course, int courseIndex);
    // Places the car, speed 0, clutch 0 (the next step couples the engine softly).
    void SetPosition(const Vec3& position);
    void Step();
    // Appends to the cars this one is pushed by; at most seven, more are ignored.
    void AddOtherCar(const CCar* car);

    // Torque of the machine's engine at rpm and throttle; with the throttle closed above the idle
    // rpm, the engine brake (negative).
    static double GetEngineTorque(float throttle, double rpm, int machineType);

    void ResetSounds();
    void StopCueSounds();
    void UpdateEngineSound();
    void UpdateSkidCue();
    void EmitSpeedEffects(bool allCorners);

    const CCarSpec& Machine() const { return *machine_; }
    // The computer chose this step's controls: a computer car, the autopilot, or a replay car
    // whose recorded frame the computer drove. It then shifts automatically, splits its forces as
    // the computer's cars do and makes no sound.
    bool IsComputerDriven() const { return controlKind == kControlComputer || autopilot != 0 || replayedComputer != 0; }
    bool BoostRunning() const { return boostCounter > 0; }
    // Sound cues and looped levels belong to the local player's car only.
    bool MakesSound() const { return isLocal && !IsComputerDriven(); }

    // Identity.
    int32_t ownerIndex = 0;
    int32_t machineType = 0;
    char name[kNameSize + 1] = {};
    double mass = 0, gripScale = 0, yawInertia = 0;
    int32_t transmission = 1;  // 0 manual (buttons shift), 1 automatic
    int32_t controlKind = kControlComputer;
    int32_t autopilot = 0;
    int32_t replayedComputer = 0;  // replay cars: the frame being played was the computer's
    bool isLocal = false;      // the car of the local player's slot

    // Controls, written by the owner before Step.
    float steeringInput = 0;
    float throttle = 0, brake = 0;
    std::array<uint8_t, 4> buttons{};

    // Body.
    Vec3 position, previousPosition;
    float loadOffset = 0;
    float heading = 0, pitch = 0, roll = 0;
    float previousHeading = 0, previousPitch = 0, previousRoll = 0;
    float shownPitch = 0, shownRoll = 0;
    float courseHeading = 0;
    float sideSlope = 0;
    float sway = 0.5f;  // 0-1, follows the yaw moment; for drawing
    // Right-handed look-at matrix (up +y) from the rear towards the front corner midpoint, rebuilt
    // while all four corners have ground.
    Matrix orientation = MatrixIdentity();

    // Engine and drive.
    double rpm = 0, shownRpm = 0;
    double driveTorque = 0, wheelTorque = 0;
    double frontForce = 0, rearForce = 0;
    double ratioFactor = 1.0;
    double clutch = 0, clutchStore = 0;
    double speed = 0, acceleration = 0;
    double frontLoad = 0, rearLoad = 0;
    double frontGrip = 1, rearGrip = 1;
    double frontResistance = 0, rearResistance = 0;
    double frontSideDrag = 0, rearSideDrag = 0;
    double frontSideForce = 0, rearSideForce = 0;
    double loadShare = 0.5;
    double frontSplit = 1.5, rearSplit = 1.5;
    double yawMoment = 0;
    float steeringApplied = 0;
    int32_t gear = 0, previousGear = 0;
    Vec3 lateralMove;

    // Corner (wheel) points: offset from the centre, world point, world point of the last step.
    std::array<Vec3, kCorners> cornerOffset{}, cornerWorld{}, cornerPrevious{};
    std::array<int32_t, kCorners> groundResult{};
    std::array<int32_t, kCorners> onPrimaryGround{};
    std::array<int32_t, kCorners> wallHit{};
    std::array<CPointXZ, kCorners> wallPoint{}, wallDirection{};
    std::array<float, kCorners> cornerHeight{};
    Vec3 groundNormal{0, 1, 0};

    // Wheels, for drawing.
    float wheelSpin = 0, wheelTurn = 0;
    float throttleAnim = 0, throttlePhase = 0;

    // Modes and boost.
    int32_t mode = kModeNormal, previousMode = kModeNormal;
    int32_t modeCooldown = 0, modeCooldownLength = 1;
    int32_t boostCounter = 0, boostStageTwoCounter = 0;
    int32_t boostLength = 0, boostCooldown = 0, boostFlameTimer = 0;
    double boostTorque = 0;
    int32_t boostCharges = 0, boostsUsed = 0;

    // Drawing detail: 0 full, 1 simplified, 2 far. It follows the camera and changes only what is
    // drawn and which effects are emitted, never the physics.
    int32_t detailLevel = 0;
    std::array<uint8_t, 4> visible{1, 1, 1, 1};
    uint8_t offView = 0;  // outside the main view but kept for the rear view of the view pass
    std::array<int32_t, 4> smokeTrails{-1, -1, -1, -1};

    // Sound.
    int32_t engineLevel = 0, brakeLevel = 0, tyreLevel = 0, rumbleLevel = 0, grateLevel = 0;
    int32_t wallCueCooldown = 0, bumpCueCooldown = 0, skidTimer = 0;

    int32_t stepCount = 0;

    // Written by the car drawing for each frame it draws the car; the effects read the matrices.
    std::array<Matrix, 4> nozzleMatrices{};  // world matrix at each flame point
    std::array<Matrix, 4> wheelMatrices{};   // world matrix at each corner (wheel) point
    uint8_t wheelsShown = 1;                 // the body shows its wheels (body type 2 lifts them in)
    float drawScale = 1;                     // uniform scale of the drawn car

    CCourseProgress progress;

    std::array<const CCar*, kMaxOtherCars> otherCars{};
    int32_t otherCarCount = 0;

    const CCourseData* course = nullptr;
    int32_t courseIndex = -1;

private:
    void UpdateGear();
    void UpdateModesFull();
    void UpdateModesSimple();
    void UpdateBoost();
    void PlayBoostCues();
    void UpdateDrive();
    void UpdateLoadTransfer();
    void UpdateLateralMotion();
    void UpdateYaw();
    void UpdateAxleGrip();
    void UpdateGroundContact();
    void CollideWithCars();
    void UpdateWheels();
    void UpdateAttitude();
    void UpdateDetailLevel();
    void ComputeCorners();
    void EndBoost();
    float CurrentSurface() const;  // the surface value of the current gate, or -1 off the line
    void Cue(int cue) const;

    const CCarSpec* machine_ = nullptr;
    // The course boxes near the car, for its ground and wall tests; the answers never depend on it.
    CCourseNearby nearby_;
};
