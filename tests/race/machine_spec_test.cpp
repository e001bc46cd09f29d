/*
 * Checks the rows of the machine table read through GetCarSpec and CarSpecs. The first test reads
 * one cell per case through a getter and compares it exactly, with values chosen so a shifted row
 * or column shows. The second checks rules that every row must keep: unused gear ratios hold 0.7,
 * flame points are non-zero exactly up to the used count, corner points and wheel radius are
 * shared, and the two drive shares add up to one. It also checks that the table has 15 rows and
 * that GetCarSpec hands out the table's own entries.
 */
#include "race/car_spec.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Values that tell the rows and columns apart, so a value in the wrong row or column shows.
TEST(MachineSpec, DistinctiveValuesSitInTheirRowAndColumn) {
    // Each case reads its field as a double, so int, float and double fields all go through one
    // EXPECT_DOUBLE_EQ. An expectation with an f suffix is a float value and widens to double the
    // same way a float field does; a plain double literal such as 0.0006 would not equal a widened
    // float exactly.
    struct Case {
        const char* what;
        int machine;
        std::function<double(const CCarSpec&)> read;
        double expected;
    };
    const Case cases[] = {
        {"mode kind", 3, [](const CCarSpec& s) { return s.modeKind; }, 0},
        {"mode cooldown", 7, [](const CCarSpec& s) { return s.modeCooldown; }, 24},
        {"boost kind", 10, [](const CCarSpec& s) { return s.boostKind; }, 0},
        {"boost speed", 9, [](const CCarSpec& s) { return s.boostSpeed; }, 22.2222},
        {"boost factor", 3, [](const CCarSpec& s) { return s.boostFactor; }, 1.7},
        {"stage-two factor", 2, [](const CCarSpec& s) { return s.stageTwoFactor; }, 2.5},
        {"boost length", 8, [](const CCarSpec& s) { return s.boostLength; }, 380},
        {"stage-two step", 2, [](const CCarSpec& s) { return s.stageTwoStep; }, 160},
        {"boost charges", 12, [](const CCarSpec& s) { return s.boostCharges; }, 90},
        {"gear ratio 5", 0, [](const CCarSpec& s) { return s.gearRatios[4]; }, 1.58},
        {"gear ratio 7", 9, [](const CCarSpec& s) { return s.gearRatios[6]; }, 1.25},
        {"final ratio", 3, [](const CCarSpec& s) { return s.finalRatio; }, 4.3},
        {"torque at 16000", 10, [](const CCarSpec& s) { return s.torqueCurve[8]; }, 85},
        {"torque at 2000", 3, [](const CCarSpec& s) { return s.torqueCurve[1]; }, 51},
        {"torque at 28000", 1, [](const CCarSpec& s) { return s.torqueCurve[14]; }, 53},
        {"engine brake", 3, [](const CCarSpec& s) { return s.engineBrakeFactor; }, 0.0006f},
        {"drag mode 0", 3, [](const CCarSpec& s) { return s.dragMode0; }, 0.07f},
        {"drag other modes", 6, [](const CCarSpec& s) { return s.dragOtherModes; }, 0.38f},
        {"slow-speed factor", 6, [](const CCarSpec& s) { return s.slowSpeedFactor; }, 5},
        {"grip floor", 10, [](const CCarSpec& s) { return s.gripFloor; }, 0},
        {"grip scale", 3, [](const CCarSpec& s) { return s.gripScale; }, 2.37},
        {"tyre sound", 10, [](const CCarSpec& s) { return s.tyreSoundFactor; }, 0.0035f},
        {"front drive", 4, [](const CCarSpec& s) { return s.frontDriveShare; }, 0.4},
        {"turn limit mode 0", 8, [](const CCarSpec& s) { return s.wheelTurnLimitMode0; }, 16},
        {"turn limit other modes", 1, [](const CCarSpec& s) { return s.wheelTurnLimitOtherModes; }, 2},
        {"turn-limit value", 10, [](const CCarSpec& s) { return s.turnLimitValue; }, 45},
        {"yaw inertia factor", 9, [](const CCarSpec& s) { return s.yawInertiaFactor; }, 120},
        {"mass", 10, [](const CCarSpec& s) { return s.mass; }, 2000},
        {"upshift", 1, [](const CCarSpec& s) { return s.upshiftRpm; }, 23400},
        {"downshift gear 1", 2, [](const CCarSpec& s) { return s.downshiftRpm[0]; }, 0},
        {"downshift gear 7", 3, [](const CCarSpec& s) { return s.downshiftRpm[6]; }, 20000},
        {"drawing offset", 9, [](const CCarSpec& s) { return s.drawingOffset.x; }, -0.6f},
        {"drawing point", 8, [](const CCarSpec& s) { return s.drawingPoints[1].z; }, 24.324f},
        {"flame point", 2, [](const CCarSpec& s) { return s.flamePoints[3].z; }, 15},
        {"flame point", 3, [](const CCarSpec& s) { return s.flamePoints[2].x; }, -10.4f},
        {"reserved", 5, [](const CCarSpec& s) { return s.reserved3; }, 0.7f},
    };
    // The message names the field and the machine, so a failure points at one cell of the table.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.read(GetCarSpec(c.machine)), c.expected) << c.what << " of machine " << c.machine;
}

// Rules that hold for every machine, checked row by row; SCOPED_TRACE tags each failure with its
// machine.
TEST(MachineSpec, RowsAreConsistent) {
    for (int m = 0; m < kMachineCount; ++m) {
        const CCarSpec& s = GetCarSpec(m);
        SCOPED_TRACE("machine " + std::to_string(m));
        // Gear slots from gearCount up to index 9 are unused and hold 0.7; for example, a
        // seven-gear machine checks slots 7, 8 and 9.
        for (int g = s.gearCount; g < 10; ++g) EXPECT_DOUBLE_EQ(s.gearRatios[size_t(g)], 0.7);
        for (int p = 0; p < 4; ++p) {
            // A flame point below flamePointCount must have a non-zero x or z, and one at or past
            // the count must be zero in both, so a count that is too small or too large fails.
            const bool used = p < s.flamePointCount;
            const CSpecPoint3& f = s.flamePoints[size_t(p)];
            EXPECT_EQ(used, f.x != 0 || f.z != 0) << "flame point " << p;
        }
        EXPECT_FLOAT_EQ(s.cornerPoints[3].x, -16.4f);
        EXPECT_FLOAT_EQ(s.cornerPoints[0].z, -24.16f);
        EXPECT_DOUBLE_EQ(s.wheelRadius, 0.33);
        // Drive is split between front and rear; machine 4's front share of 0.4 leaves 0.6 for the
        // rear.
        EXPECT_DOUBLE_EQ(s.frontDriveShare + s.rearDriveShare, 1.0);
    }
    EXPECT_EQ(CarSpecs().size(), 15u);
    // The same address shows that GetCarSpec indexes the storage CarSpecs exposes.
    EXPECT_EQ(&CarSpecs()[14], &GetCarSpec(14));
}

}  // namespace
