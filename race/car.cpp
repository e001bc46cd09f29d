/*
 * Simulates one race car a step at a time and drives its sounds and effects through RaceHooks.
 * Init copies the machine's spec into the car and keeps the course that SetCourse set. Step then
 * runs a fixed order each frame: gear, mode, boost, drive force and rpm, load transfer, lateral
 * motion, yaw, grip, ground and walls, pushes from other cars, wheel and body animation, and
 * detail level, with each stage reading what earlier stages wrote. UpdateEngineSound,
 * UpdateSkidCue and EmitSpeedEffects run outside Step and read its results. Other cars are held as
 * pointers given to AddOtherCar and are only read.
 */
#include "race/car.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/effect_options.h"
#include "core/game_options.h"
#include "core/game_random.h"
#include "core/scene_state.h"
#include "race/course_queries.h"
#include "race/race_hooks.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Cues by machine type 0-14; 0 plays nothing.
constexpr std::array<int, kMachineCount> kShiftCue = {42, 45, 42, 45, 45, 42, 45, 42, 42, 42, 42, 55, 57, 55, 56};
// Full mode form (types 0, 1, 2, 6, 8) and simple form (4, 5, 7, 9-14) share these rows.
constexpr std::array<int, kMachineCount> kStageTwoFirstCue = {0, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<int, kMachineCount> kStageTwoSecondCue = {56, 57, 56, 0, 0, 0, 57, 0, 56, 0, 0, 0, 0, 0, 0};
constexpr std::array<int, kMachineCount> kBoostModeCue = {55, 57, 55, 0, 56, 55, 57, 56, 55, 55, 55, 0, 0, 50, 0};
constexpr std::array<int, kMachineCount> kModeCue = {48, 54, 51, 0, 48, 48, 54, 48, 48, 51, 48, 120, 121, 123, 124};
constexpr std::array<int, 5> kWallCues = {74, 75, 78, 79, 80};
constexpr std::array<int, 3> kBumpCues = {76, 77, 81};
constexpr std::array<int, 5> kSparkCues = {120, 121, 123, 124, 125};
constexpr std::array<int, 5> kBoostStopCues = {58, 60, 68, 69, 70};

// A cue played on the step when a counter equals counter; CueAt looks it up.
struct CounterCue {
    int counter;
    int cue;
};
// Boost cues by the boost counter value.
constexpr CounterCue kTwoStageCues[] = {{20, 62}, {22, 63}, {40, 58}};
// Looked up by the stage-two counter rather than by the boost counter.
constexpr CounterCue kTwoStageSecondCues[] = {{3, 63}, {5, 66}, {10, 58}, {12, 65}};
constexpr CounterCue kFrontDriveCues[] = {{1, 67}, {30, 68}};
constexpr CounterCue kLongBoostCues[] = {{20, 62}, {22, 63}, {40, 58}, {100, 60}, {160, 58}, {220, 60}, {280, 58}};
constexpr CounterCue kType3Cues[] = {{2, 47},   {20, 62},  {22, 63},  {40, 58},
                                     {100, 60}, {160, 58}, {220, 60}, {280, 58}};

constexpr int kChannelBrakeA = 0, kChannelBrakeB = 1, kChannelTyreA = 2, kChannelTyreB = 3;
constexpr int kChannelRumble = 28, kChannelGrate = 29, kChannelTyreCourse7 = 48;


// v turned about Y the way the game's row-vector rotation turns it.
Vec3 RotateY(const Vec3& v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    // Worked example: (0, 0, 1) turned by π/2 gives (1, 0, 0).
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// Surface values are floats, so they are compared with a tolerance rather than for equality.
bool SurfaceIs(float surface, float value) { return std::fabs(surface - value) < 1e-3f; }

// Returns the cue of the first entry whose counter matches, or 0, which Cue ignores.
template <size_t N>
int CueAt(const CounterCue (&table)[N], int counter) {
    for (const CounterCue& c : table)
        if (c.counter == counter) return c.cue;
    return 0;
}

int ClampLevel(int level) { return std::clamp(level, 0, 127); }
// A sound level from a computed value, clamped before the conversion (anything not finite is 0).
int LevelOf(double value) { return std::isfinite(value) ? int(std::clamp(value, 0.0, 127.0)) : 0; }

}  // namespace

void CCar::Init(int owner, int type, const char* driverName, const Vec3& start, int kind, float yaw) {
    const CCourseData* keepCourse = course;
    const int keepCourseIndex = courseIndex;
    *this = CCar{};
    course = keepCourse;
    courseIndex = keepCourseIndex;

    ownerIndex = owner;
    // Types out of range are clamped into the spec table's range rather than rejected.
    machineType = std::clamp(type, 0, kMachineCount - 1);
    machine_ = &GetCarSpec(machineType);
    // A null or empty name becomes "UNKNOWN". strncpy leaves no terminator when the text fills
    // kNameSize, so one is written at kNameSize.
    const char* text = (driverName && driverName[0]) ? driverName : "UNKNOWN";
    std::strncpy(name, text, kNameSize);
    name[kNameSize] = '\0';

    mass = machine_->mass;
    gripScale = machine_->gripScale;
    yawInertia = double(machine_->yawInertiaFactor) * mass;
    controlKind = kind;
    position = previousPosition = start;
    loadOffset = machine_->bodyLengthFactor * 0.5f;
    heading = courseHeading = previousHeading = yaw;
    // Front and rear loads start equal; UpdateAxleGrip recomputes them from loadShare on every
    // step.
    frontLoad = rearLoad = gripScale * mass * 4.9;
    boostCharges = machine_->boostCharges;

    // Boost-tail smoke trails: how many each machine has, the fourth of machine 2 of kind 2.
    int trails = 0;
    switch (machineType) {
        case 4: case 7: trails = 1; break;
        case 0: case 5: case 8: trails = 2; break;
        case 3: trails = 3; break;
        case 2: trails = 4; break;
        default: break;
    }
    for (int i = 0; i < trails; ++i) smokeTrails[i] = RaceHooks().StartSmokeTrail(i == 3 ? 2 : machineType);

    ComputeCorners();
    // The previous corners are set equal to the current ones, so the first wall test sweeps no
    // distance instead of sweeping from stale corners.
    cornerPrevious = cornerWorld;
}

void CCar::SetCourse(const CCourseData* data, int index) {
    course = data;
    courseIndex = index;
}

void CCar::SetPosition(const Vec3& where) {
    // Previous position and corners are set to the new ones, so no wall sweep spans the jump.
    // Clutch 0 makes the next step's drive fully decoupled and keeps the automatic gearbox from
    // shifting; Step sets the clutch back to 1 afterwards.
    position = previousPosition = where;
    speed = 0;
    clutch = 0;
    ComputeCorners();
    cornerPrevious = cornerWorld;
}

void CCar::AddOtherCar(const CCar* car) {
    // Null, this car itself, and cars past kMaxOtherCars are ignored; a car given twice is held
    // twice.
    if (car && car != this && otherCarCount < kMaxOtherCars) otherCars[otherCarCount++] = car;
}

double CCar::GetEngineTorque(float throttleValue, double rpmValue, int type) {
    const CCarSpec& row = GetCarSpec(std::clamp(type, 0, kMachineCount - 1));
    // With the throttle closed above idle, the engine brakes in proportion to rpm, whatever the
    // curve holds.
    if (throttleValue == 0 && rpmValue > row.idleRpm) return -rpmValue * row.engineBrakeFactor;
    const int whole = std::isfinite(rpmValue) ? int(std::clamp(rpmValue, 0.0, 1e6)) : 0;
    // The curve has a point every 2,000 rpm; a non-finite rpm is read as 0.
    const int index = whole / 2000;
    // From the last curve point (28,000 rpm) on, the curve holds that point.
    const int last = int(row.torqueCurve.size()) - 1;
    if (index >= last) return row.torqueCurve[last] * throttleValue;
    // Linear between points: 5,000 rpm gives index 2 and f = 1,000 × 0.0005 = 0.5, halfway from
    // point 2 to point 3.
    const double f = (whole % 2000) * 0.0005;
    double torque = row.torqueCurve[index];
    if (f > 0) torque += f * (row.torqueCurve[index + 1] - row.torqueCurve[index]);
    return torque * throttleValue;
}

// Cues of 0 or less play nothing, and nothing plays unless MakesSound holds.
void CCar::Cue(int cue) const {
    if (cue > 0 && MakesSound()) RaceHooks().PlayCue(cue);
}

float CCar::CurrentSurface() const {
    // Returns -1 when there is no gate list or the current gate is outside its range; callers
    // compare the result with surface markers.
    if (!progress.gates || progress.currentGate < 0 || progress.currentGate >= progress.gateCount) return -1;
    return progress.gates[progress.currentGate].surface;
}

void CCar::ComputeCorners() {
    for (int i = 0; i < kCorners; ++i) {
        // Each corner is shifted along the body's length by loadOffset before it is turned by
        // heading. cornerOffset is relative to position, and cornerWorld is absolute.
        const Vec3 local{machine_->cornerPoints[i].x, 0, machine_->cornerPoints[i].z + loadOffset};
        cornerOffset[i] = RotateY(local, heading);
        cornerWorld[i] = cornerOffset[i] + position;
    }
}

void CCar::Step() {
    // Steering starts again from the input on each step, because UpdateLateralMotion may scale
    // steeringApplied down.
    steeringApplied = steeringInput;
    UpdateGear();
    // modeKind 3 uses the simple mode logic and 1 and 2 use the full one; any other value keeps
    // the mode as it is.
    if (machine_->modeKind == 3)
        UpdateModesSimple();
    else if (machine_->modeKind == 1 || machine_->modeKind == 2)
        UpdateModesFull();
    UpdateBoost();
    if (!IsComputerDriven()) PlayBoostCues();
    UpdateDrive();
    // Shown rpm follows rpm by at most 500 a step: shown 3,000 with rpm 4,200 gives 3,500.
    if (shownRpm < rpm)
        shownRpm = std::min(rpm, shownRpm + 500);
    else
        shownRpm = std::max(rpm, shownRpm - 500);
    UpdateLoadTransfer();
    // Player cars in modes 1 to 3 get equal splits from the spec. Otherwise the split follows the
    // loadShare just computed, front loadShare + 1 and rear 2 - loadShare, which always sum to 3.
    if (!IsComputerDriven() && mode >= 1 && mode <= 3) {
        frontSplit = rearSplit = machine_->brakeSplit * 1.5;
    } else {
        frontSplit = loadShare + 1;
        rearSplit = 2 - loadShare;
    }
    UpdateLateralMotion();
    UpdateYaw();
    UpdateAxleGrip();
    UpdateGroundContact();
    CollideWithCars();
    UpdateWheels();
    UpdateAttitude();
    UpdateDetailLevel();
    ++stepCount;
    // The clutch is fully engaged again after every step; SetPosition lowers it for one step.
    clutch = 1;
}

void CCar::UpdateGear() {
    // previousGear is the gear before this step's change; UpdateDrive takes drive torque through
    // it and rpm through the new gear.
    previousGear = gear;
    const bool automatic = transmission != 0 || IsComputerDriven();
    auto shiftByButtons = [this] {
        if (buttons[kButtonShiftUp]) ++gear;
        if (buttons[kButtonShiftDown]) --gear;
    };
    // Manual: each shift button moves one gear, and both at once cancel. Automatic: shifts by rpm
    // only while the clutch is engaged, and the buttons still work when rpm is between the
    // thresholds.
    if (!automatic) {
        shiftByButtons();
    } else if (clutch != 0) {
        if (rpm > machine_->upshiftRpm)
            ++gear;
        else if (rpm < machine_->downshiftRpm[std::clamp(gear, 0, 9)])
            --gear;
        else
            shiftByButtons();
    }
    // The gear stays within 0 to gearCount - 1, with gearCount taken as 1 to 10: a count of 6
    // allows gears 0 to 5, and a count of 0 allows only gear 0.
    gear = std::clamp(gear, 0, std::clamp(machine_->gearCount, 1, 10) - 1);
    if (gear != previousGear) Cue(kShiftCue[machineType]);
}

void CCar::UpdateModesFull() {
    if (modeCooldown > 0) --modeCooldown;
    // Only the first matching branch runs, so there is at most one mode change a step. The order
    // is stage two, then a first-stage boost, then a boost's end (which goes to the alternate
    // mode), then the mode button.
    const bool stageTwo = boostStageTwoCounter > 0;
    if (stageTwo && mode != kModeBoostStageTwo) {
        previousMode = mode;
        mode = kModeBoostStageTwo;
        modeCooldown = machine_->boostModeCooldown;
        Cue(kStageTwoFirstCue[machineType]);
        Cue(kStageTwoSecondCue[machineType]);
    } else if (BoostRunning() && !stageTwo && mode != kModeBoost) {
        // Stage two keeps mode 3; only a first-stage boost asks for mode 2.
        previousMode = mode;
        mode = kModeBoost;
        modeCooldown = machine_->boostModeCooldown;
        Cue(kBoostModeCue[machineType]);
    } else if ((mode == kModeBoost || mode == kModeBoostStageTwo) && !BoostRunning()) {
        previousMode = mode;
        mode = kModeAlternate;
        modeCooldown = machine_->modeCooldown;
        Cue(kModeCue[machineType]);
    } else if (buttons[kButtonMode] && modeCooldown == 0 && machine_->modeKind == 1 &&
               (mode == kModeNormal || mode == kModeAlternate)) {
        previousMode = mode;
        mode = mode == kModeNormal ? kModeAlternate : kModeNormal;
        Cue(kModeCue[machineType]);
        modeCooldown = machine_->modeCooldown;
    }
    // At least 1, even when the spec's cooldown is 0.
    modeCooldownLength = std::max(1, machine_->modeCooldown);
}

void CCar::UpdateModesSimple() {
    if (modeCooldown > 0) --modeCooldown;
    // Simple machines switch only between the boost mode and the normal mode; a boost's end
    // returns to normal.
    if (BoostRunning() && mode != kModeBoost) {
        previousMode = mode;
        mode = kModeBoost;
        modeCooldown = machine_->boostModeCooldown;
        Cue(kBoostModeCue[machineType]);
    } else if (mode == kModeBoost && !BoostRunning()) {
        previousMode = mode;
        mode = kModeNormal;
        modeCooldown = machine_->modeCooldown;
        Cue(kModeCue[machineType]);
    }
    modeCooldownLength = std::max(1, machine_->modeCooldown);
}

void CCar::EndBoost() {
    // Starts the cooldown that UpdateBoost counts down before another boost, sets the flame timer
    // to count down from 20, and restores ratioFactor from the 0.715 that a boost set. Player cars
    // also get cue 127 and have their boost cue sounds stopped.
    boostCounter = 0;
    boostStageTwoCounter = 0;
    boostCooldown = machine_->boostCooldown;
    boostFlameTimer = 20;
    ratioFactor = 1.0;
    if (!IsComputerDriven()) {
        Cue(127);
        StopCueSounds();
    }
}

void CCar::UpdateBoost() {
    // Counters run up by one each step once started. The flame timer stays at 21 while boosting
    // and counts down afterwards.
    if (boostStageTwoCounter > 0) ++boostStageTwoCounter;
    if (boostCounter > 0) ++boostCounter;
    if (boostCooldown > 0) --boostCooldown;
    if (BoostRunning())
        boostFlameTimer = 21;
    else if (boostFlameTimer > 0)
        --boostFlameTimer;

    const bool held = buttons[kButtonBoost] != 0;
    // Worked example: with stageTwoStep 50 and stageTwoReduction 30, holding the button at counter
    // 51 drops the counter to 21 and starts stage two at 1.
    if (machine_->boostKind == 2 && machine_->stageTwoStep > 0 && boostCounter > machine_->stageTwoStep && held &&
        boostStageTwoCounter == 0) {
        boostCounter = std::max(1, boostCounter - machine_->stageTwoReduction);
        boostStageTwoCounter = 1;
    }

    if (BoostRunning()) {
        // The step that starts stage two cannot end the boost by button or brake; from the next
        // step on it can. Reaching boostLength ends the boost in any case.
        const bool endable = boostStageTwoCounter == 0 || boostStageTwoCounter > 1;
        if ((endable && (held || brake > 0.5f)) || boostCounter >= boostLength) EndBoost();
    } else if (machine_->boostKind != 0 && mode == machine_->boostMode && boostCooldown == 0 && boostCharges > 0 &&
               speed > machine_->boostSpeed && held) {
        // A boost starts only in the machine's boost mode, after the cooldown, with a charge left,
        // above boostSpeed and with the button held. Each start uses one charge and counts in
        // boostsUsed.
        boostLength = machine_->boostLength;
        ratioFactor = 0.715;
        boostCounter = 1;
        --boostCharges;
        ++boostsUsed;
    }

    // Boost torque grows with speed and stays 0 until the counter passes boostDelay.
    if (boostCounter > machine_->boostDelay)
        boostTorque = speed * machine_->boostFactor * (boostStageTwoCounter > 0 ? machine_->stageTwoFactor : 1.0);
    else
        boostTorque = 0;
}

void CCar::PlayBoostCues() {
    // At most one cue a step, chosen by machine type and counter; types 11 to 14 play none here.
    if (!MakesSound() || boostCounter <= 0) return;
    int cue = 0;
    switch (machineType) {
        case 0: case 2:
            if (boostStageTwoCounter > 0) {
                cue = CueAt(kTwoStageSecondCues, boostStageTwoCounter);
            } else if (boostCounter == machine_->stageTwoStep - 20) {
                cue = 39;
            } else {
                cue = CueAt(kTwoStageCues, boostCounter);
            }
            break;
        case 1: case 6: cue = CueAt(kFrontDriveCues, boostCounter); break;
        case 3: cue = CueAt(kType3Cues, boostCounter); break;
        case 4: case 5: case 7: case 8: case 9: case 10: cue = CueAt(kLongBoostCues, boostCounter); break;
        default: break;
    }
    Cue(cue);
}

void CCar::UpdateDrive() {
    const CCarSpec& s = *machine_;
    const int topGear = std::clamp(s.gearCount, 1, 10) - 1;
    // Above the rev limit the engine brakes instead, unless a boost is running in top gear.
    double torque = GetEngineTorque(throttle, rpm, machineType) + boostTorque;
    if (rpm > s.revLimit && !(BoostRunning() && gear == topGear)) torque = -rpm * s.engineBrakeFactor;
    driveTorque = torque;

    // This step's force goes through previousGear's ratio; the rpm below uses the gear after this
    // step's shift.
    double ratio = s.gearRatios[std::clamp(previousGear, 0, 9)] * s.finalRatio * ratioFactor;
    wheelTorque = ratio * torque;
    // clutchStore collects the share of wheel torque the clutch does not pass and decays it by 5%
    // a step; it never goes below 0.
    clutchStore = std::max(0.0, ((1 - clutch) * wheelTorque / 15 + clutchStore) * 0.95);
    const double coupled = clutch * wheelTorque;
    const double circumference = s.wheelRadius * 2 * kPi;
    frontForce = coupled * s.frontDriveShare / circumference;
    rearForce = coupled * s.rearDriveShare / circumference;

    const double drag = (mode >= 1 && mode <= 3) ? s.dragOtherModes : s.dragMode0;
    const double air = speed * speed * drag * 0.025;
    double rolling = speed * mass * 0.00049;
    for (int i = 0; i < kCorners; ++i)
        if (!onPrimaryGround[i]) rolling *= 2;
    frontResistance = rolling * loadShare + air / 2;
    rearResistance = air / 2 + rolling * (1 - loadShare);
    const double frontBrake = brake * frontLoad * s.frictionFactor;
    const double rearBrake = brake * rearLoad * s.frictionFactor;
    // Brakes add to resistance against the direction of travel; at speed 0 they add nothing.
    if (speed > 0) {
        frontResistance += frontBrake;
        rearResistance += rearBrake;
    } else if (speed < 0) {
        frontResistance -= frontBrake;
        rearResistance -= rearBrake;
    }

    const double a1 = heading - courseHeading;
    const double a2 = heading + steeringApplied - courseHeading;
    // Side drag uses the angle between heading and course heading. The front adds steering only
    // from speed 30 on, and reversing has no side drag.
    if (speed < 0) {
        frontSideDrag = rearSideDrag = 0;
    } else {
        frontSideDrag = std::fabs(s.frictionFactor * frontLoad * std::sin(speed < 30 ? a1 : a2));
        rearSideDrag = std::fabs(std::sin(a1) * rearLoad * s.frictionFactor);
    }
    acceleration = ((std::cos(a1) * rearGrip * rearForce - rearResistance - rearSideDrag) +
                    (std::cos(a2) * frontGrip * frontForce - frontResistance - frontSideDrag)) /
                   mass;
    // cornerHeight comes from the previous step's ground contact. With all four corners found,
    // corners 2 and 3 standing higher than corners 0 and 1 add to acceleration, and standing lower
    // takes from it.
    if (std::all_of(groundResult.begin(), groundResult.end(), [](int32_t r) { return r == kGroundFound; }))
        acceleration += ((cornerHeight[2] + cornerHeight[3]) / 2 - (cornerHeight[0] + cornerHeight[1]) / 2) * 0.003;
    speed += acceleration;

    ratio = s.gearRatios[std::clamp(gear, 0, 9)] * s.finalRatio * ratioFactor;
    const double wheelSpeed = clutch * speed * ratio + (1 - clutch) * clutchStore;
    // rpm never falls below idle.
    rpm = std::max(double(s.idleRpm), wheelSpeed / circumference * 60);
}

void CCar::UpdateLoadTransfer() {
    // loadShare relaxes 1% toward 0.5 each step, then braking moves it up and accelerating moves
    // it down by acceleration² × 0.02. For example, 0.6 with acceleration -1 gives 0.599 + 0.02 =
    // 0.619.
    loadShare = (loadShare - 0.5) * 0.99 + 0.5;
    if (acceleration < 0)
        loadShare += acceleration * acceleration * 0.02;
    else if (acceleration > 0)
        loadShare -= acceleration * acceleration * 0.02;
    loadShare = std::clamp(loadShare, 0.3, 0.7);
    // A loadShare of 0.5 gives offset 0; above 0.5 the offset is negative, which moves
    // ComputeCorners' corners along -z.
    loadOffset = float((1 - 2 * loadShare) * machine_->bodyLengthFactor);
    // sway relaxes toward 0.5 and follows the previous step's yaw moment, held within 0 to 1.
    sway = std::clamp(float((sway - 0.5) * 0.9 + yawMoment * 2e-7 + 0.5), 0.0f, 1.0f);
}

void CCar::UpdateLateralMotion() {
    const CCarSpec& s = *machine_;
    const float surface = CurrentSurface();
    // On banked surfaces, steering is cut in proportion to speed and side slope, but never below
    // 10% of the input.
    if (SurfaceIs(surface, kMarkerBankLow) || SurfaceIs(surface, kMarkerBankHigh))
        steeringApplied *= std::max(0.1f, float(1 - speed * std::fabs(sideSlope) * 0.0108));

    // Below speed 15 a fixed spec factor replaces speed, so the side forces do not shrink with the
    // speed.
    const double b = speed < 15 ? s.slowSpeedFactor * 2 : speed;
    frontSideForce = b * mass * std::sin(steeringApplied + heading - courseHeading) * frontSplit * frontGrip * gripScale;
    rearSideForce = b * mass * gripScale * std::sin(heading - courseHeading) * rearSplit * rearGrip;
    // There is no yaw moment below speed 1.5.
    yawMoment = speed < 1.5 ? 0 : frontSideForce + rearSideForce;

    // The turning radius is speed² × mass / moment. A moment of 1 or less gives no turn, and the
    // radius is kept at least minimumRadius / sin(turnLimitValue) in either direction.
    double radius = std::fabs(yawMoment) > 1 ? speed * speed * mass / yawMoment : 0;
    if (radius != 0) {
        const double m = s.minimumRadius / std::sin(double(s.turnLimitValue));
        if (radius > 0 && radius < m) radius = m;
        if (radius < 0 && radius > -m) radius = -m;
    }
    float change = 0;
    if (radius != 0) {
        // The heading change is the direction of the chord of an arc: an arm of radius × 10 turned
        // by speed / radius / 60. A chord with almost no x leaves change at 0.
        const float angle = float(speed / radius / 60);
        const Vec3 arm{float(radius * 10), 0, 0};
        const Vec3 chord = RotateY(arm, angle) - arm;
        if (std::fabs(chord.x) >= 1e-5f) change = std::atan2(chord.z, -chord.x) + kPiF / 2;
    }
    // The car moves speed / 6 along -z, turned to the new course heading; previousPosition keeps
    // the position from before the move.
    lateralMove = RotateY(Vec3{0, 0, float(-speed / 6)}, courseHeading + change);
    previousPosition = position;
    position = position + lateralMove;
    courseHeading = WrapAngle(courseHeading + change);
}

void CCar::UpdateYaw() {
    const CCarSpec& s = *machine_;
    // Drive and resistance forces, weighted by the splits and grip, add front minus rear to the
    // moment that the side forces gave in UpdateLateralMotion.
    yawMoment += std::sin(steeringApplied + heading - courseHeading) * (frontForce - frontResistance) * frontSplit *
                     frontGrip +
                 frontSideForce -
                 (std::sin(heading - courseHeading) * (rearForce - rearResistance) * rearSplit * rearGrip +
                  rearSideForce);
    yawMoment *= s.yawDamping;
    if (speed >= 1.5) {
        // The turn is scaled by min(speed, 15) / max(speed, slowSpeedFactor). Below speed 1.5 the
        // yaw stops and the course heading snaps to the heading.
        heading += float(yawMoment / yawInertia / std::max(speed, s.slowSpeedFactor) * std::min(speed, 15.0) * 0.01);
    } else {
        yawMoment = 0;
        courseHeading = heading;
    }
    const float surface = CurrentSurface();
    // On a gate, banks turn the car by speed × side slope and other surfaces by roll. The turn is
    // applied to heading and course heading alike, so it adds no slip angle.
    if (surface >= 0) {
        float turn;
        if (SurfaceIs(surface, kMarkerBankHigh))
            turn = float(speed * sideSlope * 0.00005);
        else if (SurfaceIs(surface, kMarkerBankLow))
            turn = float(speed * sideSlope * 0.00008);
        else
            turn = float(std::sin(roll) * speed * 0.0002);
        heading += turn;
        courseHeading = WrapAngle(courseHeading + turn);
    }
    heading = WrapAngle(heading);
}

void CCar::UpdateAxleGrip() {
    const CCarSpec& s = *machine_;
    // The loads split gripScale × mass × 19.6 between the axles by loadShare.
    frontLoad = mass * gripScale * loadShare * 19.6;
    rearLoad = gripScale * mass * (1 - loadShare) * 19.6;
    // Magnitudes below 0.1 are read as 1, which keeps the load ratios below from dividing by
    // almost nothing.
    auto term = [](double value) { return std::fabs(std::fabs(value) < 0.1 ? 1.0 : value); };
    const double rearTerm = term(mass * speed * (1 - loadShare) + rearForce);
    const double frontTerm = term(mass * speed * loadShare + frontForce);
    double g0 = s.gripFloor + (courseIndex == 7 ? 0.2 : 0.0);
    if (g0 < 0) g0 = 0;
    // Grip is 1 while the load covers the term; otherwise it falls from 1.1 toward g0 as load /
    // term shrinks. g0 is the spec's floor, 0.2 higher on course 7, and never negative.
    const double w = 1.1 - g0;
    frontGrip = frontLoad < frontTerm ? g0 + frontLoad / frontTerm * w : 1;
    rearGrip = rearTerm > rearLoad ? g0 + w * (rearLoad / rearTerm) : 1;
    // Roll adds grip in proportion to speed.
    const double tilt = std::fabs(std::sin(roll)) * speed * 0.001;
    frontGrip += tilt;
    rearGrip += tilt;
    if (mode == kModeAlternate || mode == kModeBoost) {
        // In the alternate and boost modes, grip is cut when speed × 3.6 is below 250. At 150,
        // (150 - 250) × 0.004 = -0.4 gives a factor of 0.92; from 250 up the factor is 1.
        const double f = 1 + 0.2 * std::min(0.0, (speed * 3.6 - 250) * 0.004);
        frontGrip *= f;
        rearGrip *= f;
    }
}

void CCar::UpdateGroundContact() {
    // cornerPrevious keeps last step's corners, so each corner's sweep to its new place can be
    // tested against walls.
    cornerPrevious = cornerWorld;
    ComputeCorners();

    wallHit = {};
    bool anyHit = false;
    if (course) {
        std::array<CPointXZ, 2 * kCorners> ends;
        for (int i = 0; i < kCorners; ++i) {
            ends[2 * i] = {cornerPrevious[i].x, cornerPrevious[i].z};
            ends[2 * i + 1] = {cornerWorld[i].x, cornerWorld[i].z};
        }
        // The nearby-area cover is built from every sweep end before any wall test.
        nearby_.Cover(*course, ends);
        for (int i = 0; i < kCorners; ++i) {
            if (nearby_.TestWalls(ends[2 * i], ends[2 * i + 1], wallPoint[i], wallDirection[i])) {
                wallHit[i] = 1;
                anyHit = true;
            }
        }
    }
    if (anyHit) {
        // Each hit corner places the car 3 units out along the wall direction from its hit point;
        // with several hits, the last corner in order decides.
        for (int i = 0; i < kCorners; ++i) {
            if (!wallHit[i]) continue;
            position.x = wallPoint[i].x - cornerOffset[i].x + wallDirection[i].x * 3;
            position.z = wallPoint[i].z - cornerOffset[i].z + wallDirection[i].z * 3;
        }
        speed *= 0.95;
        // Wall cues play at most once per 8 counts of wallCueCooldown, which UpdateSkidCue counts
        // down.
        if (wallCueCooldown == 0) {
            const int pick = GameRand() % int(kWallCues.size());
            Cue(kWallCues[pick]);
            wallCueCooldown = 8;
        }
        // Corners are recomputed after the push, so the ground tests use the pushed position.
        ComputeCorners();
    }

    // Every car finds the ground under all four corners whatever its detail level: the level
    // follows the camera and only changes what is drawn, so a race (and its replay) never
    // depends on where the camera is.
    if (!course) {
        // Without a course, every corner is missing but treated as primary, so rolling resistance
        // is not doubled.
        groundResult.fill(kGroundMissing);
        onPrimaryGround.fill(1);
        return;
    }
    nearby_.Cover(*course, cornerWorld);
    // A corner missed by the main ground query tries the fallback and is then marked not primary,
    // whatever the fallback finds.
    auto query = [this](const Vec3& point, float& height, Vec3& normal, int32_t& primary) {
        GroundResult r = nearby_.Ground(point, height, normal);
        primary = 1;
        if (r != kGroundFound) {
            r = nearby_.Fallback(point, height, normal);
            primary = 0;
        }
        return r;
    };
    Vec3 lastNormal = groundNormal;
    bool anyGround = false;
    for (int i = 0; i < kCorners; ++i) {
        Vec3 normal;
        groundResult[i] = query(cornerWorld[i], cornerHeight[i], normal, onPrimaryGround[i]);
        if (groundResult[i] == kGroundFound) {
            lastNormal = normal;
            anyGround = true;
        }
    }
    // The normal of the last corner that found ground is kept, and only when corner 0 found
    // ground.
    if (groundResult[0] == kGroundFound && anyGround) groundNormal = lastNormal;
    // Height follows the ground only when all four corners found it; otherwise y stays as it was.
    if (std::all_of(groundResult.begin(), groundResult.end(), [](int32_t r) { return r == kGroundFound; }))
        position.y = (cornerHeight[0] + cornerHeight[1] + cornerHeight[2] + cornerHeight[3]) / 4;
}

void CCar::CollideWithCars() {
    // One push per overlapping car and step, from the centres as they were before any push:
    // several body edges crossing the same car would otherwise compound the push into a jump of
    // many times the cars' distance.
    const Vec3 start = position;
    for (int k = 0; k < otherCarCount; ++k) {
        const CCar& other = *otherCars[k];
        const Vec3 apart = start - other.position;
        // Only cars within 50 of this car's centre are tested. An overlap is any of this car's
        // four body edges crossing the other car's corner quad.
        if (Length(apart) >= 50) continue;
        std::array<CPointXZ, 4> quad;
        for (int i = 0; i < kCorners; ++i) quad[i] = {other.cornerWorld[i].x, other.cornerWorld[i].z};
        bool crossed = false;
        for (int edge = 0; edge < kCorners && !crossed; ++edge) {
            const CPointXZ p{cornerWorld[edge].x, cornerWorld[edge].z};
            const CPointXZ q{cornerWorld[(edge + 1) % kCorners].x, cornerWorld[(edge + 1) % kCorners].z};
            CPointXZ meet;
            crossed = SegmentCrossesQuad(p, q, quad, meet);
        }
        if (!crossed) continue;
        // The push is three times the distance between centres: a car 10 apart along x moves 30
        // further away.
        position = position + apart * 3;
        // Computer and remote cars push silently; other cars cue at most once per bumpCueCooldown,
        // which UpdateSkidCue counts down.
        if (!IsComputerDriven() && controlKind != kControlRemote && bumpCueCooldown == 0) {
            Cue(kBumpCues[GameRand() % int(kBumpCues.size())]);
            bumpCueCooldown = 8;
        }
    }
}

void CCar::UpdateWheels() {
    // Spin changes by at most 1.3 a step, and fmod keeps it within ±2π.
    wheelSpin -= std::clamp(float(speed * 0.02), -1.3f, 1.3f);
    wheelSpin = std::fmod(wheelSpin, 2 * kPiF);
    throttleAnim = std::min(throttle * 0.015f + throttleAnim, 1.3f);
    throttlePhase += throttleAnim;
    // Braking decays the throttle animation faster: full brake gives 0.99 × 0.99 per step.
    if (brake > 0)
        throttleAnim = throttleAnim * 0.99f * (1.99f - brake);
    else
        throttleAnim *= 0.99f;
    throttlePhase = std::fmod(throttlePhase, 10.0f);

    const bool otherMode = mode >= 1 && mode <= 3;
    const float limitDeg = otherMode ? machine_->wheelTurnLimitOtherModes : machine_->wheelTurnLimitMode0;
    const float limit = limitDeg * kPiF / 180;
    // Wheel turn eases toward steering times 0.5 in modes 1 to 3, or times 1.3 otherwise, clamped
    // to the spec's limit in degrees, moving 0.045 a step.
    const float target = std::clamp(steeringApplied * (otherMode ? 0.5f : 1.3f), -limit, limit);
    if (wheelTurn < target)
        wheelTurn = std::min(target, wheelTurn + 0.045f);
    else
        wheelTurn = std::max(target, wheelTurn - 0.045f);
}

void CCar::UpdateAttitude() {
    previousPitch = pitch;
    previousHeading = heading;
    previousRoll = roll;
    // Pitch, roll, orientation and side slope change only when all four corners found ground;
    // otherwise they keep last step's values.
    if (std::all_of(groundResult.begin(), groundResult.end(), [](int32_t r) { return r == kGroundFound; })) {
        const auto& c = machine_->cornerPoints;
        const float* h = cornerHeight.data();
        // Pitch comes from the height difference between corners 0, 1 and corners 2, 3 over their
        // spec z distance; roll comes from corners 0, 2 against corners 1, 3.
        pitch = std::atan2((h[0] + h[1]) / 2 - (h[2] + h[3]) / 2, c[2].z - c[0].z);
        roll = std::atan2((h[0] + h[2]) / 2 - (h[1] + h[3]) / 2, (c[0].x + c[2].x) / 2 - (c[1].x + c[3].x) / 2);
        Vec3 front = (cornerWorld[0] + cornerWorld[1]) * 0.5f;
        Vec3 back = (cornerWorld[2] + cornerWorld[3]) * 0.5f;
        front.y = (h[0] + h[1]) / 2;
        back.y = (h[2] + h[3]) / 2;
        orientation = MatrixLookAtRH(back, front, Vec3{0, 1, 0});
        // Side slope is the height change per unit of x from corner 0 to corner 1; it is skipped
        // when the two corners share an x.
        if (c[1].x != c[0].x) sideSlope = (h[1] - h[0]) / (c[1].x - c[0].x);
    }
    // Shown pitch and roll close 30% of the gap each step.
    shownPitch += (pitch - shownPitch) * 0.3f;
    shownRoll += (roll - shownRoll) * 0.3f;
}

void CCar::UpdateDetailLevel() {
    RaceCameraView camera;
    // Without a camera view, the level and visibility stay as they were.
    if (!RaceHooks().GetCameraView(camera)) return;
    const Vec3 toCar = position - camera.position;
    const float d = Length(toCar);
    offView = 0;
    // Cars within 30, and cars under local or replay control, always get full detail.
    if (d < 30 || controlKind == kControlLocal || controlKind == kControlReplay) {
        detailLevel = 0;
        visible = {1, 1, 1, 1};
        return;
    }
    bool offScreen = false;
    const float halfAngle = camera.fovDegrees * kPiF / 180 + 0.05f;
    const float cosine = Dot(toCar, camera.forward) / (d * std::max(1e-6f, Length(camera.forward)));
    // Outside the view cone a car is hidden, unless a post view is requested; in that case it uses
    // the smaller off-screen limits.
    if (std::acos(std::clamp(cosine, -1.0f, 1.0f)) > halfAngle) {
        if (!camera.postViewRequested) {
            detailLevel = 2;
            visible = {0, 0, 0, 0};
            return;
        }
        offScreen = true;
        offView = 1;
    }
    const int scene = SceneState().current;
    // In the scenes from kSceneReplayFile to kSceneAttractDemo the distance bands are not applied,
    // so the level stays as before.
    if (scene >= kSceneReplayFile && scene <= kSceneAttractDemo) return;
    // Off screen the limits are 2,500, 500 and 150 instead of 5,000, 1,000 and 250.
    const float farLimit = offScreen ? 2500.0f : 5000.0f;
    const float middleLimit = offScreen ? 500.0f : 1000.0f;
    const float nearLimit = offScreen ? 150.0f : 250.0f;
    // Worked example: on screen at 700, the level is 0 with visible[0] at 0, since 700 is past
    // 250. Off screen at 700, the level is 1 with only visible[1] set.
    if (d > farLimit) {
        detailLevel = 2;
        visible = {0, 0, 0, 0};
    } else if (d > middleLimit) {
        detailLevel = 1;
        visible = {0, 1, 0, 0};
    } else {
        detailLevel = 0;
        visible = {uint8_t(d <= nearLimit ? 1 : 0), 1, 1, 1};
    }
}

void CCar::ResetSounds() {
    engineLevel = brakeLevel = tyreLevel = rumbleLevel = grateLevel = 0;
    CRaceHooks& hooks = RaceHooks();
    for (int channel : {kChannelBrakeA, kChannelBrakeB, kChannelTyreA, kChannelTyreB, kChannelRumble, kChannelGrate})
        hooks.ResetChannel(channel);
    hooks.ResetEngine(machineType);
    // Course 7 has its own extra tyre channel, which UpdateEngineSound also sets.
    if (courseIndex == 7) hooks.ResetChannel(kChannelTyreCourse7);
    wallCueCooldown = bumpCueCooldown = skidTimer = 0;
}

void CCar::StopCueSounds() {
    // Computer-controlled cars skip the stop calls.
    if (controlKind == kControlComputer) return;
    for (int cue : kBoostStopCues) RaceHooks().StopCue(cue);
}

void CCar::UpdateEngineSound() {
    const CCarSpec& s = *machine_;
    CRaceHooks& hooks = RaceHooks();
    // p is rpm's share of the range from idle to revLimit - 1000, with the divisor kept at least
    // 1. The level climbs 89.6 per unit of p up to 44.8 at p = 0.5, then 166.4 per unit, reaching
    // 128 at p = 1, which LevelOf clamps to 127. For example, p = 0.25 gives 22.
    const double p = (rpm - s.idleRpm) / double(std::max(1, s.revLimit - s.idleRpm - 1000));
    const double level = p < 0.5 ? p * 89.6 : (p - 0.5) * 166.4 + 44.8;
    engineLevel = LevelOf(level);
    hooks.SetEngineLevel(machineType, engineLevel);

    // While braking above speed 10, brake sound rises 4 a step up to 40 and then 1 a step;
    // otherwise it drops to 0.
    if (brake > 0 && speed > 10)
        brakeLevel += brakeLevel < 40 ? 4 : 1;
    else
        brakeLevel = 0;
    brakeLevel = ClampLevel(brakeLevel);
    hooks.SetChannelLevel(kChannelBrakeA, brakeLevel);
    hooks.SetChannelLevel(kChannelBrakeB, brakeLevel);

    tyreLevel = LevelOf(std::fabs((frontSideDrag + rearSideDrag) * s.tyreSoundFactor * speed));
    hooks.SetChannelLevel(kChannelTyreA, tyreLevel);
    hooks.SetChannelLevel(kChannelTyreB, tyreLevel);
    if (courseIndex == 7) hooks.SetChannelLevel(kChannelTyreCourse7, tyreLevel);

    const float surface = CurrentSurface();
    const bool allPrimary = std::all_of(onPrimaryGround.begin(), onPrimaryGround.end(), [](int32_t v) { return v; });
    // Rumble builds by 4 a step for each corner off primary ground. It is silenced when all
    // corners are primary or the car is on the smooth or start-line markers. The played level is
    // scaled by speed × 0.12, reaching full at about speed 8.33.
    if (allPrimary || SurfaceIs(surface, kMarkerSmooth) || SurfaceIs(surface, kMarkerStartLine)) {
        rumbleLevel = 0;
    } else {
        for (int32_t primary : onPrimaryGround)
            if (!primary) rumbleLevel += 4;
        rumbleLevel = ClampLevel(rumbleLevel);
    }
    hooks.SetChannelLevel(kChannelRumble, LevelOf(rumbleLevel * std::clamp(speed * 0.12, 0.0, 1.0)));
    // Grate noise builds by 8 a step on the listed surfaces and is scaled by speed × 0.012,
    // reaching full from about speed 83.3.
    if (SurfaceIs(surface, kMarkerGrate) || SurfaceIs(surface, 2.1f))
        grateLevel = ClampLevel(grateLevel + 8);
    else
        grateLevel = 0;
    hooks.SetChannelLevel(kChannelGrate, LevelOf(grateLevel * std::clamp(speed * 0.012, 0.0, 1.0)));
}

void CCar::UpdateSkidCue() {
    // The wall and bump cue cooldowns count down here, not in Step.
    if (wallCueCooldown > 0) --wallCueCooldown;
    if (bumpCueCooldown > 0) --bumpCueCooldown;
    // After a skid cue, 20 steps pass before another is tried.
    if (skidTimer > 0) {
        --skidTimer;
        return;
    }
    const float surface = CurrentSurface();
    // A skid cue needs gates, a roll change above 0.01 since the last step, none of the listed
    // surfaces, a course other than 3 or 8, and speed × 3.6 above 100.
    if (!progress.gates || std::fabs(roll - previousRoll) <= 0.01f) return;
    if (SurfaceIs(surface, 2.4f) || SurfaceIs(surface, kMarkerBankLow) || SurfaceIs(surface, kMarkerBankHigh)) return;
    if (courseIndex == 3 || courseIndex == 8 || speed * 3.6 <= 100) return;
    Cue(87);
    skidTimer = 20;
}

void CCar::EmitSpeedEffects(bool allCorners) {
    // Nothing is emitted unless visible[2] is set, which UpdateDetailLevel decides.
    if (!visible[2]) return;
    CRaceHooks& hooks = RaceHooks();
    const CGameOptions& options = GameOptions();
    const CEffectOptionEx& effects = GetEffectOptionEx();
    const int view = options.GetViewMode();

    if (speed * 3.6 > 120) {
        bool spark;
        // When speed × 3.6 is above 120, a spark comes with chance 2/3 while shifting down, 1/3
        // while shifting up, and 1/120 otherwise. These draws use EffectRand, not the GameRand
        // that wall and bump cues draw from.
        if (buttons[kButtonShiftDown])
            spark = EffectRand() % 3 < 2;
        else if (buttons[kButtonShiftUp])
            spark = EffectRand() % 3 == 0;
        else
            spark = EffectRand() % 120 == 0;
        if (spark) {
            const CSpecPoint3& point = machine_->sparkPoints[EffectRand() % 2];
            const Vec3 where = position + RotateY(Vec3{point.x, point.y, point.z}, heading);
            // The direction spreads up to 0.2 past heading, and the size runs from 0.40 to 0.50.
            const float direction = heading + (EffectRand() % 21) * 0.01f;
            const float size = 0.4f + (EffectRand() % 11) * 0.01f;
            hooks.SpawnSpark(where, direction, size);
            const int sparkOption = effects.value[CEffectOptionEx::Spark];
            if (options.IsFeatureOn(CGameOptions::kSwitchSparkTrails) && sparkOption != 1) {
                int count;
                // Spark segments: none for a local car in view 5; otherwise 16 for a local car and
                // 32 for other cars, halved when the spark option is 2. Spark option 1 gives none.
                if (isLocal)
                    count = view == 5 ? 0 : (sparkOption == 2 ? 8 : 16);
                else
                    count = sparkOption == 2 ? 16 : 32;
                if (count > 0) hooks.SpawnSparkSegments(where, count);
            }
            Cue(kSparkCues[std::min(EffectRand() & 5, 4)]);
        }
    }

    // Boost flames need a detail word of 1 or less and a counter past 20. Each of up to 4 nozzles
    // gets one burst, plus two more in stage two.
    if (options.GetDetailWord() <= 1 && boostCounter > 20) {
        const int points = std::clamp(machine_->flamePointCount, 0, 4);
        for (int i = 0; i < points; ++i) {
            const Matrix* nozzle = &nozzleMatrices[size_t(i)];
            hooks.SpawnFlameBurst(nozzle, 1);
            if (boostStageTwoCounter > 0) {
                hooks.SpawnFlameBurst(nozzle, 1);
                hooks.SpawnFlameBurst(nozzle, 4);
            }
        }
    }

    // Tyre smoke needs a detail word of 0, a smoke option other than 1, and tyreLevel of 64 or
    // more. All four corners smoke only when allCorners is asked for and visible[0] is set.
    if (isLocal && view == 5) return;
    if (options.GetDetailWord() != 0 || effects.value[CEffectOptionEx::Smoke] == 1) return;
    if (tyreLevel / 127.0f > 0.5f) {
        const int corners = (allCorners && visible[0]) ? kCorners : 1;
        const Vec3 forward = RotateY(Vec3{0, 0, 1}, heading);
        for (int i = 0; i < corners; ++i) hooks.EmitTyreSmoke(&wheelMatrices[size_t(i)], forward);
    }
}
