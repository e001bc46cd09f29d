#pragma once
// How tightly a player on the keys turns: a machine on flat ground held at a speed with its wheels
// at the keys' lock (the mode-0 wheel turn limit) runs round a circle; its radius and the rate
// its path turns at, measured on the real car physics. The key driver brakes for a bend by it and
// the course report prints it.

#include <cmath>
#include <numbers>

#include "race/car.h"
#include "tests/race/car_test_fixture.h"

namespace race_test {

struct LockTurn {
    double speed;   // m/s the car held
    double rate;    // rad/s its path turns at
    double radius;  // world units
};

// The steady turn of the machine at the lock at about `speed` m/s (a car that cannot hold the
// speed at the lock reports the speed it keeps).
inline LockTurn MeasureLockTurn(int machine, double speed) {
    static const car_test::FlatCourse ground;
    CCar car;
    car.SetCourse(&ground.Data(), 0);
    car.Init(0, machine, nullptr, {}, kControlLocal, 0);
    car.transmission = 1;
    const float lock = car.Machine().wheelTurnLimitMode0 * -std::numbers::pi_v<float> / 180;
    // Up to speed on a straight, then at the lock with the pedals holding the speed: 4 s to settle
    // into the circle, 2 s measured.
    constexpr int kSettle = 240, kMeasure = 120;
    for (int step = 0; step < 3600 && car.speed < speed; ++step) {
        car.throttle = 1;
        car.brake = 0;
        car.steeringInput = 0;
        car.Step();
    }
    double turned = 0, speedSum = 0;
    float lastDirection = 0;
    for (int step = 0; step < kSettle + kMeasure; ++step) {
        car.throttle = car.speed < speed ? 1.0f : 0.0f;
        car.brake = car.speed > speed + 0.5 ? 0.3f : 0.0f;
        car.steeringInput = lock;
        car.Step();
        const float direction = std::atan2(car.position.x - car.previousPosition.x, car.position.z - car.previousPosition.z);
        if (step >= kSettle) {
            turned += WrapAngle(direction - lastDirection);
            speedSum += car.speed;
        }
        lastDirection = direction;
    }
    const double held = speedSum / kMeasure;
    const double rate = std::fabs(turned) / (kMeasure / 60.0);
    return {held, rate, rate > 0 ? held / rate * 10 : 1e9};
}

// How a leaning road turns a car: the rate (rad/s) its heading turns at, wheels straight, on a
// road leaning across its way, per m/s of speed and per unit of the sine of the lean. (The same
// for every machine.)
inline double MeasureBankTurn() {
    constexpr double kLean = 0.25, kSpeed = 40;  // radians, m/s
    static const car_test::FlatCourse leaning(0, 0, 100000, float(std::tan(kLean)));
    CCar car;
    car.SetCourse(&leaning.Data(), 0);
    car.Init(0, 0, nullptr, {}, kControlLocal, 0);  // facing -z, along the lean
    car.transmission = 1;
    car.speed = kSpeed;
    // The lean turns a car that runs on the course line, on a surface of no special kind.
    static const CCourseGate plain{0, kMarkerNone, {}, {}};
    car.progress.gates = &plain;
    car.progress.gateCount = 1;
    car.progress.currentGate = 0;
    constexpr int kSettle = 5, kMeasure = 20;
    float from = 0;
    for (int step = 0; step < kSettle + kMeasure; ++step) {
        if (step == kSettle) from = car.heading;
        car.throttle = car.speed < kSpeed ? 1.0f : 0.0f;
        car.steeringInput = 0;
        car.Step();
    }
    return std::fabs(WrapAngle(car.heading - from)) * 60 / kMeasure / (std::sin(kLean) * car.speed);
}

// The machine's braking (m/s2) with the brake held from 250 km/h down to 60 km/h, wheels straight.
inline double MeasureBraking(int machine) {
    static const car_test::FlatCourse ground;
    CCar car;
    car.SetCourse(&ground.Data(), 0);
    car.Init(0, machine, nullptr, {}, kControlLocal, 0);
    car.transmission = 1;
    constexpr double kFrom = 250 / 3.6, kTo = 60 / 3.6;
    for (int step = 0; step < 3600 && car.speed < kFrom; ++step) {
        car.throttle = 1;
        car.Step();
    }
    car.throttle = 0;
    car.brake = 1;
    const double from = car.speed;
    int steps = 0;
    for (; steps < 3600 && car.speed > kTo; ++steps) car.Step();
    return steps > 0 ? (from - car.speed) * 60 / steps : 0;
}

}  // namespace race_test
