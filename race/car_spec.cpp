// The fifteen machine rows. The numeric columns are kept as the column lists they were designed
// in (one list per column, indexed by machine type) and assembled into rows at compile time.

#include "race/car_spec.h"

namespace {

constexpr double kModeKind[] = {1, 1, 1, 0, 3, 3, 1, 3, 1, 3, 3, 3, 3, 3, 3};
// Machines 4 and 7 wait 24 steps between mode toggles, all others 12.
constexpr double kModeCooldown[] = {12, 12, 12, 12, 24, 12, 12, 24, 12, 12, 12, 12, 12, 12, 12};
constexpr double kBoostModeCooldown[] = {6, 0, 12, 0, 12, 6, 0, 12, 6, 0, 0, 0, 0, 0, 0};
// Machines 0 and 2 are the two-stage ones and the only ones with nonzero stage-two columns below.
// Machine 10 has no boost.
constexpr double kBoostKind[] = {2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1};
constexpr double kBoostMode[] = {1, 1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
// Copied into the row as a double without a cast. Machines 0-8 share one threshold and machines
// 9-14 another.
constexpr double kBoostSpeed[] = {55.5556, 55.5556, 55.5556, 55.5556, 55.5556, 55.5556, 55.5556, 55.5556, 55.5556, 22.2222, 22.2222, 22.2222, 22.2222, 22.2222, 22.2222};
constexpr double kBoostFactor[] = {0.7, 0.9, 0.9, 1.7, 0.57, 1.2, 0.7, 0.73, 1.2, 1.1, 0.9, 0.9, 0.9, 0.9, 0.9};
constexpr double kStageTwoFactor[] = {2, 0, 2.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr double kBoostDelay[] = {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};
constexpr double kBoostCooldown[] = {600, 600, 600, 600, 600, 600, 600, 600, 600, 300, 300, 300, 300, 300, 300};
constexpr double kBoostLength[] = {230, 350, 230, 410, 370, 400, 350, 370, 380, 420, 420, 420, 420, 420, 420};
// For machine 0 a counter above 180 allows stage two, and kStageTwoReduction then takes 100 off,
// so a counter of 181 drops to 81.
constexpr double kStageTwoStep[] = {180, 0, 160, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr double kStageTwoReduction[] = {100, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// Machines 9-14 start with 90 charges and a 300-step cooldown, against 3 and 600 for the others.
constexpr double kBoostCharges[] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 90, 90, 90, 90, 90, 90};
// Six or seven gears, yet kGearRatios fills all ten slots. Every slot past a machine's gearCount
// holds 0.7, as gear 7 of the six-gear machines shows.
constexpr double kGearCount[] = {6, 7, 6, 7, 6, 6, 7, 6, 6, 7, 7, 7, 7, 7, 7};
constexpr double kFinalRatio[] = {4, 4.5, 4, 4.3, 4, 4, 4.5, 4, 4, 4.7, 4.5, 4.7, 4.7, 4.7, 4.7};
// Each machine's kUpshiftRpm lies below this limit, e.g. 22000 against 23500 for machine 0 and
// 16000 against 17000 for machines 9-14.
constexpr double kRevLimit[] = {23500, 23500, 23500, 23000, 23000, 23500, 23500, 23000, 23500, 17000, 17000, 17000, 17000, 17000, 17000};
constexpr double kIdleRpm[] = {2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000};
// Read through F, so the row stores the nearest float to each value.
constexpr double kEngineBrakeFactor[] = {0.0004, 0.0001, 0.0004, 0.0006, 0.0004, 0.0004, 0.0001, 0.0004, 0.0004, 0.001, 0.001, 0.001, 0.001, 0.001, 0.001};
// For every machine this value is at least the matching kDragOtherModes entry.
constexpr double kDragMode0[] = {0.285, 0.54, 0.175, 0.07, 0.34, 0.155, 0.48, 0.335, 0.2, 0.22, 0.1, 0.22, 0.22, 0.22, 0.22};
constexpr double kDragOtherModes[] = {0.06, 0.35, 0.04, 0.04, 0.15, 0.05, 0.38, 0.13, 0.04, 0.2, 0.1, 0.2, 0.2, 0.2, 0.2};
constexpr double kBrakeSplit[] = {0.3, 0.4, 0.3, 0.3, 0.3, 0.3, 0.4, 0.3, 0.3, 0.6, 0.6, 0.6, 0.6, 0.6, 0.6};
constexpr double kFrictionFactor[] = {0.008, 0.008, 0.01, 0.01, 0.008, 0.008, 0.008, 0.008, 0.008, 0.008, 0.008, 0.008, 0.008, 0.008, 0.008};
constexpr double kSlowSpeedFactor[] = {30, 5, 30, 30, 30, 30, 5, 30, 30, 30, 30, 30, 30, 30, 30};
constexpr double kYawDamping[] = {0.97, 0.95, 0.98, 0.97, 0.97, 0.97, 0.95, 0.97, 0.97, 0.97, 0.98, 0.97, 0.97, 0.97, 0.97};
// Machine 10 has 0 here, the only zero in the column.
constexpr double kGripFloor[] = {0.6, 1, 0.5, 0.4, 0.8, 0.6, 1, 0.8, 0.6, 0.6, 0, 0.6, 0.6, 0.6, 0.6};
constexpr double kGripScale[] = {2, 3, 2.2, 2.37, 2, 2, 3, 2, 2, 1.2, 3, 1, 1, 1, 1};
constexpr double kTyreSoundFactor[] = {0.005, 0.001, 0.005, 0.003, 0.006, 0.005, 0.001, 0.006, 0.005, 0.01, 0.0035, 0.01, 0.01, 0.01, 0.01};
// For each machine the front and rear shares add up to 1: 0.4 and 0.6 for machines 4 and 7, all to
// the front for 1 and 6, all to the rear otherwise.
constexpr double kFrontDriveShare[] = {0, 1, 0, 0, 0.4, 0, 1, 0.4, 0, 0, 0, 0, 0, 0, 0};
constexpr double kRearDriveShare[] = {1, 0, 1, 1, 0.6, 1, 0, 0.6, 1, 1, 1, 1, 1, 1, 1};
// Degrees; the computer driver converts them with kDegToRad before clamping its steering.
constexpr double kTurnLimitMode0[] = {22, 18, 22, 15, 22, 22, 18, 22, 16, 30, 20, 30, 30, 30, 30};
constexpr double kTurnLimitOtherModes[] = {9, 2, 5, 7, 11, 9, 2, 11, 5, 30, 20, 30, 30, 30, 30};
constexpr double kMinimumRadius[] = {2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5};
constexpr double kBodyLengthFactor[] = {1.8, 1.8, 1.8, 1.8, 1.8, 1.8, 1.8, 1.8, 1.8, 1.8, 1.8, 1.8, 1.8, 1.8, 1.8};
// Yaw inertia is this factor times kMass, so machine 0 gets 96 x 1000 = 96000 and machine 10 gets
// 120 x 2000 = 240000.
constexpr double kYawInertiaFactor[] = {96, 96, 96, 96, 96, 96, 96, 96, 96, 120, 120, 120, 120, 120, 120};
constexpr double kTurnLimitValue[] = {30, 30, 30, 30, 30, 30, 30, 30, 15, 30, 45, 30, 30, 30, 30};
constexpr double kWheelRadius[] = {0.33, 0.33, 0.33, 0.33, 0.33, 0.33, 0.33, 0.33, 0.33, 0.33, 0.33, 0.33, 0.33, 0.33, 0.33};
constexpr double kMass[] = {1000, 1000, 1200, 1200, 800, 1050, 1000, 800, 1000, 1200, 2000, 1200, 1200, 1200, 1200};
constexpr double kUpshiftRpm[] = {22000, 23400, 22000, 22000, 22000, 22000, 23400, 22000, 22000, 16000, 16000, 16000, 16000, 16000, 16000};
// Matches kFlamePoints row by row: 2, 4, 3 or 1 for the filled arrays, 0 where a row points at
// kNoPoints.
constexpr double kFlamePointCount[] = {2, 0, 4, 3, 1, 2, 0, 1, 2, 0, 0, 0, 0, 0, 0};
// by gear 1-10, then machine type
constexpr double kGearRatios[10][15] = {
    {3.9, 4, 3.9, 3.9, 3.9, 3.9, 4, 3.9, 3.9, 3.9, 3.9, 3.9, 3.9, 3.9, 3.9},
    {2.6, 2.5, 2.6, 2.6, 2.7, 2.6, 2.5, 2.7, 2.6, 2.6, 2.6, 2.6, 2.6, 2.6, 2.6},
    {2, 2, 2, 2, 2.3, 2.1, 2, 2.3, 2, 2, 1.9, 2, 2, 2, 2},
    {1.8, 1.7, 1.8, 1.7, 2, 1.85, 1.7, 2, 1.8, 1.8, 1.65, 1.8, 1.8, 1.8, 1.8},
    {1.58, 1.5, 1.6, 1.48, 1.8, 1.7, 1.5, 1.8, 1.6, 1.6, 1.45, 1.6, 1.6, 1.6, 1.6},
    {1.4, 1.35, 1.3, 1.3, 1.65, 1.55, 1.35, 1.67, 1.35, 1.4, 1.3, 1.4, 1.4, 1.4, 1.4},
    {0.7, 1.2, 0.7, 1.2, 0.7, 0.7, 1.2, 0.7, 0.7, 1.25, 1.2, 1.25, 1.25, 1.25, 1.25},
    {0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7},
    {0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7},
    {0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7},
};
// by curve point (0, 2000, ... 28000 rpm), then machine type
constexpr double kTorque[15][15] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {21, 20, 39, 51, 20, 21, 22, 20, 21, 32, 50, 32, 32, 32, 32},
    {26, 23, 41, 56, 25, 26, 24, 25, 26, 34, 55, 34, 34, 34, 34},
    {31, 26, 51, 61, 30, 31, 27, 30, 31, 36, 65, 36, 36, 36, 36},
    {37, 30, 57, 67, 35, 37, 31, 34, 37, 39, 70, 39, 39, 39, 39},
    {43, 38, 65, 73, 40, 43, 39, 38, 43, 43, 75, 43, 43, 43, 43},
    {49, 45, 72, 76, 44, 49, 46, 41, 49, 47, 80, 47, 47, 47, 47},
    {55, 49, 79, 79, 50, 55, 50, 47, 55, 51, 85, 51, 51, 51, 51},
    {62, 52, 82, 83, 58, 62, 55, 54, 62, 51, 85, 51, 51, 51, 51},
    {70, 55, 84, 85, 66, 70, 58, 61, 70, 49, 53, 49, 49, 49, 49},
    {72, 55, 85, 88, 68, 72, 58, 63, 72, 47, 50, 47, 47, 47, 47},
    {71, 55, 83, 86, 66, 71, 57, 61, 71, 43, 45, 43, 43, 43, 43},
    {70, 54, 80, 83, 60, 70, 54, 56, 70, 40, 45, 40, 40, 40, 40},
    {60, 53, 76, 78, 55, 60, 53, 55, 60, 36, 40, 36, 36, 36, 36},
    {55, 53, 70, 68, 55, 55, 53, 55, 55, 30, 40, 30, 30, 30, 30},
};
// by gear 1-10, then machine type
constexpr double kDownshiftRpm[10][15] = {
    {12000, 12000, 0, 12000, 14000, 12000, 12000, 14000, 12000, 10000, 10000, 10000, 10000, 10000, 10000},
    {14000, 13000, 14500, 13000, 14000, 14000, 13000, 14000, 14000, 10000, 10000, 10000, 10000, 10000, 10000},
    {15000, 14000, 16500, 14000, 16000, 15000, 14000, 16000, 15000, 11500, 11500, 11500, 11500, 11500, 11500},
    {17000, 16000, 18500, 17500, 17000, 17000, 16000, 17000, 17000, 12500, 12500, 12500, 12500, 12500, 12500},
    {17000, 16500, 18500, 18500, 17000, 17000, 16500, 17000, 17000, 13000, 13000, 13000, 13000, 13000, 13000},
    {15500, 17000, 17500, 19000, 17000, 17000, 17000, 17000, 17000, 13000, 13000, 13000, 13000, 13000, 13000},
    {17000, 17000, 19000, 20000, 17000, 17000, 17000, 17000, 17000, 13000, 13000, 13000, 13000, 13000, 13000},
    {12000, 12000, 12000, 12000, 12000, 12000, 12000, 12000, 12000, 13000, 13000, 13000, 13000, 13000, 13000},
    {12000, 12000, 12000, 12000, 12000, 12000, 12000, 12000, 12000, 10000, 10000, 10000, 10000, 10000, 10000},
    {12000, 12000, 12000, 12000, 12000, 12000, 12000, 12000, 12000, 10000, 10000, 10000, 10000, 10000, 10000},
};

// Display and emission points by machine type.
constexpr CSpecPoint3 kDrawingOffsets[15] = {
    {0.15f, -0.3f, 0},  {0.03f, -0.05f, 0}, {0.18f, -0.25f, 0}, {0.09f, -0.1f, 0},  {0.18f, -0.25f, 0},
    {0, 0, 0},          {0.03f, -0.05f, 0}, {0.18f, -0.25f, 0}, {0.1f, -0.07f, 0},  {-0.6f, -0.6f, 0},
    {-0.15f, -0.5f, 0}, {-0.4f, -0.7f, 0},  {-0.4f, -0.7f, 0},  {-0.4f, -0.7f, 0},  {-0.4f, -0.7f, 0},
};

// All zeros. Machines 1 and 6 use it for drawing points, and every machine without flames uses it
// for flame points.
constexpr std::array<CSpecPoint3, 4> kNoPoints{};
constexpr std::array<CSpecPoint3, 4> kDrawingPoints0 = {{{-10.1f, 9.52f, 26}, {10.1f, 9.52f, 26}, {-10.3f, 10.75f, 26.3f}, {10.3f, 10.75f, 26.3f}}};
constexpr std::array<CSpecPoint3, 4> kDrawingPoints2 = {{{-8.46f, 9.02f, 21.6f}, {-3.39f, 8.6f, 19.9f}, {3.39f, 8.6f, 19.9f}, {8.46f, 9.02f, 21.6f}}};
constexpr std::array<CSpecPoint3, 4> kDrawingPoints3 = {{{-1.9f, 6.57f, 17.14f}, {1.9f, 6.57f, 17.14f}, {0, 3.52f, 17.5f}, {0, 0, 0}}};
constexpr std::array<CSpecPoint3, 4> kDrawingPoints4 = {{{0, 11.66f, 15}, {0, 11.66f, 20}, {0, 0, 0}, {0, 0, 0}}};
constexpr std::array<CSpecPoint3, 4> kDrawingPoints5 = {{{-3.6f, 7, 23.7f}, {3.6f, 7, 23.7f}, {0, 0, 0}, {0, 0, 0}}};
constexpr std::array<CSpecPoint3, 4> kDrawingPoints8 = {{{-9.959f, 5.887f, 24.324f}, {9.959f, 5.887f, 24.324f}, {-10, 6, 28}, {10, 6, 28}}};
constexpr std::array<CSpecPoint3, 4> kDrawingPoints9 = {{{-6.3f, 7.9f, 20.352f}, {6.3f, 7.9f, 20.352f}, {-8.3f, 0, 13.538f}, {8.3f, 0, 13.538f}}};
// Pointers let machines share one array: machine 7 uses machine 4's points, and machines 10-14 use
// machine 9's.
constexpr const std::array<CSpecPoint3, 4>* kDrawingPoints[15] = {
    &kDrawingPoints0, &kNoPoints,       &kDrawingPoints2, &kDrawingPoints3, &kDrawingPoints4,
    &kDrawingPoints5, &kNoPoints,       &kDrawingPoints4, &kDrawingPoints8, &kDrawingPoints9,
    &kDrawingPoints9, &kDrawingPoints9, &kDrawingPoints9, &kDrawingPoints9, &kDrawingPoints9,
};

// In each flame array, kFlamePointCount equals the number of leading entries that are filled; the
// rest stay zero.
constexpr std::array<CSpecPoint3, 4> kFlamesTwo = {{{-8.45f, 0, -12.7f}, {8.45f, 0, -12.7f}, {0, 0, 0}, {0, 0, 0}}};
constexpr std::array<CSpecPoint3, 4> kFlamesFour = {{{-10.25f, 0, -14}, {10.25f, 0, -14}, {-10.3f, 0, 15}, {10.3f, 0, 15}}};
constexpr std::array<CSpecPoint3, 4> kFlamesThree = {{{-8.4f, 0, -13.2f}, {8.4f, 0, -13.2f}, {-10.4f, 0, 14}, {0, 0, 0}}};
constexpr std::array<CSpecPoint3, 4> kFlamesOne = {{{-8.6f, 0, -13.79f}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}};
constexpr const std::array<CSpecPoint3, 4>* kFlamePoints[15] = {
    &kFlamesTwo, &kNoPoints, &kFlamesFour, &kFlamesThree, &kFlamesOne, &kFlamesTwo, &kNoPoints, &kFlamesOne,
    &kFlamesTwo, &kNoPoints, &kNoPoints,   &kNoPoints,    &kNoPoints,  &kNoPoints,  &kNoPoints,
};

// The same in every row.
constexpr std::array<CSpecPoint2, 4> kCornerPoints = {{{8.41f, -24.16f}, {-8.41f, -24.16f}, {16.4f, 21.03f}, {-16.4f, 21.03f}}};
// Like kCornerPoints, copied unchanged into every row.
constexpr std::array<CSpecPoint3, 2> kSparkPoints = {{{2, 0, 15}, {-2, 0, 15}}};

constexpr int32_t I(const double (&column)[15], int m) { return int32_t(column[m]); }
// Narrows to float, e.g. 0.0004 becomes the nearest float to it.
constexpr float F(const double (&column)[15], int m) { return float(column[m]); }

// Starts from a value-initialised row, so a field not assigned below stays zero. The reserved
// fields are still set explicitly, with reserved3 at 0.7 in every row.
constexpr CCarSpec MakeRow(int m) {
    CCarSpec s{};
    s.modeKind = I(kModeKind, m);
    s.modeCooldown = I(kModeCooldown, m);
    s.boostModeCooldown = I(kBoostModeCooldown, m);
    s.boostKind = I(kBoostKind, m);
    s.boostMode = I(kBoostMode, m);
    s.reserved0 = 0;
    s.boostSpeed = kBoostSpeed[m];
    s.boostFactor = kBoostFactor[m];
    s.stageTwoFactor = kStageTwoFactor[m];
    s.boostDelay = I(kBoostDelay, m);
    s.boostCooldown = I(kBoostCooldown, m);
    s.boostLength = I(kBoostLength, m);
    s.stageTwoStep = I(kStageTwoStep, m);
    s.reserved1 = 0;
    s.stageTwoReduction = I(kStageTwoReduction, m);
    s.boostCharges = I(kBoostCharges, m);
    s.gearCount = I(kGearCount, m);
    // The shared tables are stored gear by gear, so each row reads down column m, one entry per
    // gear.
    for (int g = 0; g < 10; ++g) s.gearRatios[size_t(g)] = kGearRatios[g][m];
    s.finalRatio = kFinalRatio[m];
    s.revLimit = I(kRevLimit, m);
    s.idleRpm = I(kIdleRpm, m);
    // The same column read, one entry per curve point. The first point, at 0 rpm, is zero for
    // every machine.
    for (int p = 0; p < 15; ++p) s.torqueCurve[size_t(p)] = float(kTorque[p][m]);
    s.engineBrakeFactor = F(kEngineBrakeFactor, m);
    s.dragMode0 = F(kDragMode0, m);
    s.dragOtherModes = F(kDragOtherModes, m);
    s.brakeSplit = kBrakeSplit[m];
    s.frictionFactor = kFrictionFactor[m];
    s.slowSpeedFactor = kSlowSpeedFactor[m];
    s.yawDamping = kYawDamping[m];
    s.gripFloor = kGripFloor[m];
    s.gripScale = kGripScale[m];
    s.tyreSoundFactor = F(kTyreSoundFactor, m);
    s.reserved2 = 0;
    s.frontDriveShare = kFrontDriveShare[m];
    s.rearDriveShare = kRearDriveShare[m];
    s.wheelTurnLimitMode0 = F(kTurnLimitMode0, m);
    s.wheelTurnLimitOtherModes = F(kTurnLimitOtherModes, m);
    s.minimumRadius = F(kMinimumRadius, m);
    s.bodyLengthFactor = F(kBodyLengthFactor, m);
    s.reserved3 = 0.7f;
    s.yawInertiaFactor = F(kYawInertiaFactor, m);
    s.turnLimitValue = F(kTurnLimitValue, m);
    s.cornerPoints = kCornerPoints;
    s.sparkPoints = kSparkPoints;
    s.drawingOffset = kDrawingOffsets[m];
    s.wheelRadius = kWheelRadius[m];
    s.mass = F(kMass, m);
    s.upshiftRpm = I(kUpshiftRpm, m);
    for (int g = 0; g < 10; ++g) s.downshiftRpm[size_t(g)] = int32_t(kDownshiftRpm[g][m]);
    // Dereferencing the pointer copies the whole four-point array into the row.
    s.drawingPoints = *kDrawingPoints[m];
    s.flamePointCount = I(kFlamePointCount, m);
    s.flamePoints = *kFlamePoints[m];
    s.reserved4 = 0;
    return s;
}

// Runs at compile time through kCarSpecs. kMachineCount must equal the 15 entries of each column.
constexpr std::array<CCarSpec, kMachineCount> MakeTable() {
    std::array<CCarSpec, kMachineCount> rows{};
    for (int m = 0; m < kMachineCount; ++m) rows[size_t(m)] = MakeRow(m);
    return rows;
}

constexpr std::array<CCarSpec, kMachineCount> kCarSpecs = MakeTable();

}  // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const CCarSpec, kMachineCount> CarSpecs() { return kCarSpecs; }

// Indexes without a range check, so callers must keep machineType within 0-14.
const CCarSpec& GetCarSpec(int machineType) { return kCarSpecs[size_t(machineType)]; }
