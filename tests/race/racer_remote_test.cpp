/*
 * Tests how a racer under remote control takes a network car record, and how a racer's replay
 * frame carries over to another racer. Each case builds a fresh fixture, feeds its racer a record
 * or frame, and reads the car back through GetCar. The state tests check position, heading, speed,
 * laps, finish and gate, and that a record with any impossible value is dropped whole. The control
 * tests check steering and the mode and boost buttons. The replay tests check that RecordFrame,
 * then ApplyReplayInput and ApplyReplayPosition, carry inputs, pose and the computer-driven flag.
 */
#include <array>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "race/racer.h"

namespace {

// A racer on four gates, each spanning z from -300 to 300 at x = 0, 100, 200 and 300. Every case
// builds its own fixture, so no state carries over between cases.
struct RemoteFixture {
    std::array<CCourseGate, 4> gates{};
    CRacer racer;
    RemoteFixture() {
        for (int i = 0; i < 4; ++i) gates[i] = {float(i), 0, Vec3{100.0f * i, 0, -300}, Vec3{100.0f * i, 0, 300}};
        // The racer gets no checkpoints (null, count 0), the four gates, control kind
        // kControlRemote and the position {0, 0, 0}, which is the position later tests expect to
        // stay put.
        racer.Init(CRaceContext{}, 0, 2, "REMOTE", kControlRemote, 3, {0, 0, 0}, 0, nullptr, 0, gates.data(), 4);
    }
};

// Position moves one tenth of the way toward the record: x goes from 0 to 10 for a record x of
// 100, and z from 0 to -5 for -50. Heading, speed, laps and finished are taken as they are.
TEST(RacerRemote, StateMovesTowardsTheRecordAndChecksTheGate) {
    struct Case {
        int gate;
        int expectedGate;
    };
    // Gates -1 through 3, the last of the four, are taken. The values 4, -7 and 1 << 30 fall
    // outside that range and leave the current gate at 1.
    for (const Case c : {Case{2, 2}, Case{-1, -1}, Case{4, 1}, Case{-7, 1}, Case{1 << 30, 1}}) {
        RemoteFixture f;
        // Starting at gate 1 makes a refused gate visible, since 1 differs from every accepted
        // value in the table.
        f.racer.GetCar().progress.currentGate = 1;
        CRemoteCarRecord record;
        record.x = 100;
        record.z = -50;
        record.yaw = 1.25f;
        record.speed = 42;
        record.laps = 2;
        record.gate = c.gate;
        record.finished = 1;
        f.racer.ApplyRemoteState(record);
        const CCar& car = f.racer.GetCar();
        EXPECT_FLOAT_EQ(car.position.x, 10);
        EXPECT_FLOAT_EQ(car.position.z, -5);
        EXPECT_FLOAT_EQ(car.heading, 1.25f);
        EXPECT_DOUBLE_EQ(car.speed, 42);
        EXPECT_EQ(car.progress.laps, 2);
        EXPECT_EQ(car.progress.finished, 1);
        EXPECT_EQ(car.progress.currentGate, c.expectedGate) << "record gate " << c.gate;
    }
}

// One bad float in any of the five fields, or a lap count out of range, drops the whole record.
// The otherwise valid x = 100 and laps = 2 are not applied either.
TEST(RacerRemote, RecordWithImpossibleValuesIsDropped) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (float CRemoteCarRecord::*field : {&CRemoteCarRecord::x, &CRemoteCarRecord::z, &CRemoteCarRecord::yaw,
                                            &CRemoteCarRecord::speed, &CRemoteCarRecord::gateDistance}) {
        for (float bad : {nan, inf, -1.0e9f}) {
            RemoteFixture f;
            CRemoteCarRecord record;
            record.x = 100;
            record.laps = 2;
            // Pointer-to-member access spoils one field per case and leaves the rest at their
            // defaults.
            record.*field = bad;
            f.racer.ApplyRemoteState(record);
            const CCar& car = f.racer.GetCar();
            EXPECT_FLOAT_EQ(car.position.x, 0);
            EXPECT_EQ(car.progress.laps, 0);
        }
    }
    // A lap count no race reaches (the next line pass would overflow it) or below zero.
    for (int32_t laps : {-1, 1000, std::numeric_limits<int32_t>::max()}) {
        RemoteFixture f;
        CRemoteCarRecord record;
        record.x = 100;
        record.laps = laps;
        f.racer.ApplyRemoteState(record);
        EXPECT_FLOAT_EQ(f.racer.GetCar().position.x, 0) << laps;
        EXPECT_EQ(f.racer.GetCar().progress.laps, 0) << laps;
    }
}

// Steering classes 0, 1 and 2 give 0, +lock and -lock, and mode 1 presses the mode button. The
// boost button depends on both the record's boost state and whether the car is already boosting.
TEST(RacerRemote, ControlsFollowTheRecord) {
    // The angle is 22 degrees in radians, about 0.384.
    const float lock = 22 * std::numbers::pi_v<float> / 180;  // machine 0, mode 0 column
    struct Case {
        int steering, mode, boostState;
        bool boosting;
        float steeringInput;
        bool modeButton, boostButton;
    };
    // In the boost rows, state 1 presses the button on a car that is not boosting and leaves it up
    // on one that is. States 0 and 2 press it on a boosting car, and state 0 leaves it up on a car
    // that is not boosting.
    const Case cases[] = {
        {0, 0, 0, false, 0, false, false},     {1, 0, 0, false, lock, false, false},
        {2, 1, 0, false, -lock, true, false},  {0, 0, 1, false, 0, false, true},
        {0, 0, 1, true, 0, false, false},      {0, 0, 0, true, 0, false, true},
        {0, 0, 2, true, 0, false, true},
    };
    for (const Case& c : cases) {
        RemoteFixture f;
        CCar& car = f.racer.GetCar();
        // A nonzero boost counter puts the car mid-boost before the record arrives.
        if (c.boosting) car.boostCounter = 5;
        CRemoteCarRecord record;
        record.steering = c.steering;
        record.mode = c.mode;
        record.boostState = c.boostState;
        f.racer.ApplyRemoteControls(record);
        EXPECT_FLOAT_EQ(car.steeringInput, c.steeringInput) << "steering class " << c.steering;
        EXPECT_EQ(car.buttons[kButtonMode] != 0, c.modeButton) << "mode " << c.mode;
        EXPECT_EQ(car.buttons[kButtonBoost] != 0, c.boostButton)
            << "boost state " << c.boostState << " boosting " << c.boosting;
    }
}

// A frame recorded from one racer and applied to a second, fresh racer reproduces its steering,
// throttle, brake, buttons, x, z and heading.
TEST(RacerReplay, RecordedFrameDrivesTheSameInputs) {
    RemoteFixture f;
    CCar& car = f.racer.GetCar();
    car.steeringInput = -0.25f;
    car.throttle = 0.75f;
    car.brake = 0.5f;
    car.buttons = {1, 0, 1, 0};
    car.position = {12, 3, -40};
    car.heading = 0.5f;
    const CReplayFrame frame = f.racer.RecordFrame();

    RemoteFixture g;
    g.racer.ApplyReplayInput(frame);
    g.racer.ApplyReplayPosition(frame);
    const CCar& replayed = g.racer.GetCar();
    EXPECT_FLOAT_EQ(replayed.steeringInput, -0.25f);
    EXPECT_FLOAT_EQ(replayed.throttle, 0.75f);
    EXPECT_FLOAT_EQ(replayed.brake, 0.5f);
    EXPECT_EQ(replayed.buttons, car.buttons);
    EXPECT_FLOAT_EQ(replayed.position.x, 12);
    EXPECT_FLOAT_EQ(replayed.position.z, -40);
    EXPECT_FLOAT_EQ(replayed.heading, 0.5f);
}

// Who chose the controls travels with the frame: a frame the computer drove plays back as the
// computer's (automatic gearbox, the computer's force split), a player's frame as the player's.
TEST(RacerReplay, FrameRecordsWhetherTheComputerDrove) {
    for (const bool computer : {false, true}) {
        RemoteFixture f;
        CCar& car = f.racer.GetCar();
        car.controlKind = kControlLocal;
        car.autopilot = computer ? 1 : 0;
        car.buttons = {1, 1, 0, 1};
        const CReplayFrame frame = f.racer.RecordFrame();
        // The first button byte is already 1 here, so the computer flag must be a separate bit
        // from that button.
        EXPECT_EQ((frame.buttons[0] & kReplayComputerFlag) != 0, computer);

        RemoteFixture g;
        // The playback racer is under replay control, so whether it reports itself computer driven
        // follows the frame.
        g.racer.GetCar().controlKind = kControlReplay;
        g.racer.GetCar().transmission = 0;
        g.racer.ApplyReplayInput(frame);
        const CCar& replayed = g.racer.GetCar();
        EXPECT_EQ(replayed.IsComputerDriven(), computer);
        // ApplyReplayInput strips the flag, so the buttons come back exactly as they were
        // recorded.
        EXPECT_EQ(replayed.buttons, (std::array<uint8_t, 4>{1, 1, 0, 1})) << "the flag is not a button";
    }
}

}  // namespace
