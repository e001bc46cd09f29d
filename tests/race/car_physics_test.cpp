/*
 * Exercises the step physics of CCar on small FlatCourse grounds: acceleration and shifting, top
 * speed, steering, wall contact, detail level, the torque curve, engine braking and the boost
 * rules. Each test places a car with PlaceCar, often sets its fields directly, then advances it
 * with Drive. Drive writes throttle, brake and steering before every Step call, so those inputs
 * stay fixed for the whole run. Button presses go through PressBoost, which holds the button for
 * exactly one step.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "race/car.h"
#include "tests/race/car_test_fixture.h"

namespace {

using car_test::Drive;
using car_test::FlatCourse;
using car_test::PlaceCar;

// One step at full throttle with the boost button pressed, then the button released.
void PressBoost(CCar& car) {
    car.buttons[kButtonBoost] = 1;
    Drive(car, 1, 1);
    // Clearing the buttons here makes the press last only the step above.
    car.buttons = {};
}

TEST(CarPhysics, FullThrottleAcceleratesAndShiftsUp) {
    FlatCourse course;
    CCar car;
    PlaceCar(car, course, 0);
    double lastSpeed = 0;
    int lastGear = 0;
    // Each pass is 60 steps. Speed must rise strictly, the gear may never drop, and rpm must stay
    // at or below revLimit.
    for (int second = 0; second < 10; ++second) {
        Drive(car, 60, 1);
        EXPECT_GT(car.speed, lastSpeed) << "second " << second;
        EXPECT_GE(car.gear, lastGear) << "second " << second;
        EXPECT_LE(car.rpm, car.Machine().revLimit) << "second " << second;
        lastSpeed = car.speed;
        lastGear = car.gear;
    }
    EXPECT_GE(car.gear, 3);
    // It drove straight ahead: forward is -z at heading 0.
    EXPECT_LT(car.position.z, -1000);
    // With no steering input, the car must keep x and heading exactly.
    EXPECT_NEAR(car.position.x, 0, 1e-3);
    EXPECT_FLOAT_EQ(car.heading, 0);
}

TEST(CarPhysics, EveryMachineReachesAPlausibleTopSpeed) {
    FlatCourse course;
    for (int machine = 0; machine < kMachineCount; ++machine) {
        CCar car;
        PlaceCar(car, course, machine);
        // The car runs 3600 steps to settle near top speed, and the test turns speed into km/h
        // with the factor 3.6.
        Drive(car, 60 * 60, 1);
        const double kmh = car.speed * 3.6;
        const double before = kmh;
        Drive(car, 60, 1);
        EXPECT_GT(kmh, 300) << "machine " << machine;
        EXPECT_LT(kmh, 600) << "machine " << machine;
        // Another 60 steps may change the speed by less than 1 km/h; anything more counts as still
        // accelerating.
        EXPECT_NEAR(car.speed * 3.6, before, 1.0) << "machine " << machine << " still accelerating";
    }
}

TEST(CarPhysics, StandingCarDoesNotTurn) {
    FlatCourse course;
    CCar car;
    PlaceCar(car, course, 4, {100, 0, 200}, 0.7f);
    // Zero throttle with steering 0.4 for 120 steps. A car that never moves may gain no heading,
    // yaw moment or displacement.
    Drive(car, 120, 0, 0.4f);
    EXPECT_FLOAT_EQ(car.heading, 0.7f);
    EXPECT_FLOAT_EQ(car.courseHeading, car.heading);
    EXPECT_EQ(car.yawMoment, 0);
    EXPECT_NEAR(car.position.x, 100, 1e-3);
    EXPECT_NEAR(car.position.z, 200, 1e-3);
}

TEST(CarPhysics, SteeringAtSpeedTurnsBothWaysAlike) {
    FlatCourse course;
    float headings[2] = {};
    const float steerings[2] = {0.3f, -0.3f};
    for (int i = 0; i < 2; ++i) {
        CCar car;
        PlaceCar(car, course, 0);
        Drive(car, 240, 1);
        Drive(car, 120, 0.6f, steerings[i]);
        // Multiplying by the steering sign checks that the heading turned the same way as the
        // input, by more than 0.03.
        EXPECT_GT(car.heading * steerings[i], 0.03f) << steerings[i];
        // The path leads the body into the turn.
        EXPECT_GT(car.courseHeading * steerings[i], car.heading * steerings[i]) << steerings[i];
        headings[i] = car.heading;
    }
    // Mirrored inputs must give mirrored headings.
    EXPECT_NEAR(headings[0], -headings[1], 1e-4f);
}

// A car driven into the wall at +x ends 3 units inside it, losing 5 % of its speed that step.
TEST(CarPhysics, WallPushesOutAlongItsResponseAndCutsSpeed) {
    const float wall = 1000;
    FlatCourse walled(0, wall);
    FlatCourse open;
    const float east = -std::numbers::pi_v<float> / 2;  // heading that faces +x
    CCar a, b;
    PlaceCar(a, walled, 0, {wall - 60, 0, 0}, east);
    // Car b runs the same course with no wall, so it gives the speed car a would have without
    // contact.
    PlaceCar(b, open, 0, {wall - 60, 0, 0}, east);
    for (CCar* car : {&a, &b}) car->speed = 40;  // 6.7 units a step
    bool hit = false;
    // The loop stops after the first step with any wall contact, or after 30 steps.
    for (int step = 0; step < 30 && !hit; ++step) {
        const double speedBefore = a.speed;
        Drive(a, 1, 0);
        Drive(b, 1, 0);
        hit = a.wallHit[0] || a.wallHit[1] || a.wallHit[2] || a.wallHit[3];
        if (!hit) {
            // Until contact both cars must match exactly, so any later difference comes from the
            // wall alone.
            ASSERT_DOUBLE_EQ(a.speed, b.speed);
            continue;
        }
        // On the contact step, a keeps 95 % of the speed b reaches.
        EXPECT_NEAR(a.speed, b.speed * 0.95, 1e-9);
        EXPECT_LT(a.speed, speedBefore);
        for (int i = 0; i < 4; ++i) {
            if (!a.wallHit[i]) continue;
            // The wall at +x has turnFactor -1, so each corner that hit gets the inward response
            // (-1, 0).
            EXPECT_NEAR(a.wallDirection[i].x, -1, 1e-5) << "response points back into the course";
            EXPECT_NEAR(a.wallDirection[i].z, 0, 1e-5);
        }
        float maxX = -1e9f;
        for (const Vec3& c : a.cornerWorld) maxX = std::max(maxX, c.x);
        // The farthest corner is pushed back to 997, which is the wall at 1000 less 3.
        EXPECT_NEAR(maxX, wall - 3, 1e-2);
    }
    ASSERT_TRUE(hit);
}

// The detail level follows the camera; a car at any level moves exactly as at full detail.
TEST(CarPhysics, DetailLevelDoesNotChangeTheMotion) {
    FlatCourse raised(50);
    CCar full;
    // The ground is at height 50 but the car starts at y 7. After 90 steps every detail level must
    // sit exactly on the ground.
    PlaceCar(full, raised, 2, {0, 7, 0});
    Drive(full, 90, 1, 0.1f);
    for (int detail : {1, 2}) {
        CCar car;
        PlaceCar(car, raised, 2, {0, 7, 0});
        car.detailLevel = detail;
        Drive(car, 90, 1, 0.1f);
        // Exact equality is required, not closeness, so the detail level may not change any
        // arithmetic of the motion.
        EXPECT_EQ(car.position.x, full.position.x) << "detail " << detail;
        EXPECT_EQ(car.position.y, 50) << "detail " << detail;
        EXPECT_EQ(car.position.z, full.position.z) << "detail " << detail;
        EXPECT_EQ(car.speed, full.speed) << "detail " << detail;
    }
}

TEST(CarPhysics, EngineTorqueFollowsTheCurve) {
    struct Case {
        int machine;
        float throttle;
        double rpm;
        double torque;
    };
    // Machine 0: 0, 21, 26, ... 70, 60, 55 at 0, 2000, ... 24000, 26000, 28000 rpm; from the
    // last point on the curve holds it.
    const Case cases[] = {
        {0, 1, 0, 0},          {0, 1, 1000, 10.5},       {0, 1, 2000, 21},         {0, 0.5f, 3000, 11.75},
        {0, 1, 21999.9, 71.0}, {0, 1, 27000, 57.5},      {0, 1, 27999.9, 55.0025}, {0, 1, 28000, 55},
        {0, 1, 28500, 55},     {0, 0.5f, 31000, 27.5},   {10, 1, 17000, 69},       {0, 0, 10000, -4},
        {0, 0, 1500, 0},       {9, 0, 16000, -16},
    };
    // Worked cases: 1000 rpm lies halfway from 0 to 21, giving 10.5. At 3000 rpm and half
    // throttle, halfway from 21 to 26 is 23.5, halved to 11.75. At 27000 rpm the value lies
    // halfway between 60 and 55, giving 57.5. At zero throttle the listed values are -4 at 10000
    // rpm and 0 at 1500 rpm.
    for (const Case& c : cases)
        EXPECT_NEAR(CCar::GetEngineTorque(c.throttle, c.rpm, c.machine), c.torque, 0.01)
            << "machine " << c.machine << " throttle " << c.throttle << " rpm " << c.rpm;
}

TEST(CarPhysics, EngineBrakesAboveRevLimitExceptBoostingInTopGear) {
    FlatCourse course;
    struct Case {
        bool boosting;
        bool topGear;
        bool brakes;
    };
    // Only the case that is both boosting and in top gear expects no engine braking.
    for (const Case c : {Case{false, false, true}, Case{false, true, true}, Case{true, false, true},
                         Case{true, true, false}}) {
        CCar car;
        PlaceCar(car, course, 3);  // one stage, boost mode 0
        car.clutch = 1;
        car.transmission = 0;      // manual: the gear stays put
        car.gear = car.previousGear = c.topGear ? car.Machine().gearCount - 1 : 2;
        // The rpm is set 500 above the limit, with the clutch engaged, so the torque of the first
        // step decides.
        car.rpm = car.Machine().revLimit + 500;
        car.speed = 60;
        if (c.boosting) {
            car.boostCounter = 5;
            car.boostLength = 400;
        }
        Drive(car, 1, 1);
        // A negative driveTorque is taken as engine braking.
        EXPECT_EQ(car.driveTorque < 0, c.brakes) << "boosting " << c.boosting << " top gear " << c.topGear;
    }
}

TEST(CarPhysics, BoostStartsOnlyWhenEveryConditionHolds) {
    FlatCourse course;
    struct Case {
        const char* what;
        int machine;
        int mode;
        double speed;
        int charges;
        int cooldown;
        bool button;
        bool starts;
    };
    // The second through fifth cases each break one condition that the first case meets.
    const Case cases[] = {
        {"two-stage machine in its boost mode", 0, kModeAlternate, 60, 3, 0, true, true},
        {"outside the boost mode", 0, kModeNormal, 60, 3, 0, true, false},
        {"below the boost speed", 0, kModeAlternate, 50, 3, 0, true, false},
        {"no charges left", 0, kModeAlternate, 60, 0, 0, true, false},
        {"cooling down", 0, kModeAlternate, 60, 3, 5, true, false},
        {"button not pressed", 3, kModeNormal, 60, 3, 0, false, false},
        {"machine without boost", 10, kModeNormal, 60, 90, 0, true, false},
        {"low boost speed machine", 9, kModeNormal, 25, 90, 0, true, true},
    };
    for (const Case& c : cases) {
        CCar car;
        PlaceCar(car, course, c.machine);
        car.clutch = 1;
        car.mode = c.mode;
        car.speed = c.speed;
        car.boostCharges = c.charges;
        car.boostCooldown = c.cooldown + (c.cooldown > 0 ? 1 : 0);  // the step counts it down first
        car.buttons[kButtonBoost] = c.button ? 1 : 0;
        Drive(car, 1, 1);
        EXPECT_EQ(car.BoostRunning(), c.starts) << c.what;
        if (c.starts) {
            EXPECT_EQ(car.boostCharges, c.charges - 1) << c.what;
            EXPECT_EQ(car.boostsUsed, 1) << c.what;
            // While a boost runs, ratioFactor is 0.715; once the boost ends it goes back to 1.0.
            EXPECT_DOUBLE_EQ(car.ratioFactor, 0.715) << c.what;
        }
    }
}

TEST(CarPhysics, BoostRunsItsLengthAndStageTwoOnlyOnTwoStageMachines) {
    FlatCourse course;
    // Machine 3 (one stage, 410 steps): torque after the delay, then it ends by itself.
    CCar one;
    PlaceCar(one, course, 3);
    one.speed = 60;
    PressBoost(one);
    ASSERT_TRUE(one.BoostRunning());
    // The boost torque appears only after a delay, so the car drives 20 steps before the check.
    Drive(one, 20, 1);
    EXPECT_GT(one.boostTorque, 0);
    // The press step plus 430 further steps run past the 410-step length.
    Drive(one, 410, 1);
    EXPECT_FALSE(one.BoostRunning());
    EXPECT_DOUBLE_EQ(one.ratioFactor, 1.0);
    EXPECT_GT(one.boostCooldown, 0);
    EXPECT_EQ(one.mode, kModeNormal) << "the simple form has no modes beyond 0 and 3";

    // Machine 0: past step 180 a press starts stage two and takes 100 off the counter.
    CCar two;
    PlaceCar(two, course, 0);
    two.mode = kModeAlternate;
    two.speed = 60;
    PressBoost(two);
    Drive(two, 180, 1);
    // The counter reads 1 after the press step and gains one each step, so 180 more steps give
    // 181.
    ASSERT_EQ(two.boostCounter, 181);
    PressBoost(two);
    // The second press is one more step, making 182, and stage two takes 100 off, leaving 82.
    EXPECT_EQ(two.boostCounter, 82);
    EXPECT_EQ(two.boostStageTwoCounter, 1);
    EXPECT_TRUE(two.BoostRunning()) << "the press that starts stage two does not end the boost";
    for (int step = 0; step < 10; ++step) {
        Drive(two, 1, 1);
        EXPECT_EQ(two.mode, kModeBoostStageTwo) << "stage two holds its mode, step " << step;
    }

    // Machine 1 has no second stage: the same press past step 180 ends its boost.
    CCar front;
    PlaceCar(front, course, 1);
    front.mode = kModeAlternate;
    front.speed = 60;
    PressBoost(front);
    // Machine 1 gets the same press after 185 steps, past the 180 mark.
    Drive(front, 185, 1);
    PressBoost(front);
    EXPECT_FALSE(front.BoostRunning());
    EXPECT_EQ(front.boostStageTwoCounter, 0);
}

TEST(CarPhysics, BrakeEndsABoost) {
    FlatCourse course;
    CCar car;
    PlaceCar(car, course, 5);
    car.speed = 60;
    PressBoost(car);
    ASSERT_TRUE(car.BoostRunning());
    // Brake 0.4 leaves the boost running and 0.6 ends it, so the cut-off lies between them.
    Drive(car, 1, 0, 0, 0.4f);
    EXPECT_TRUE(car.BoostRunning());
    Drive(car, 1, 0, 0, 0.6f);
    EXPECT_FALSE(car.BoostRunning());
}

}  // namespace
