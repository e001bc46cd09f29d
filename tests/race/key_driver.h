#pragma once
// A player on the keyboard, for tests and reports: the accelerator held, Left or Right pressed
// while the car points away from the course line a little way ahead, the accelerator let go (and
// the brake pressed at speed) while it points far away. It writes only the mapped controls, the
// way the keys reach a local player's car.

#include <algorithm>
#include <cmath>

#include "core/input.h"
#include "race/car.h"
#include "race/course_data.h"

namespace race_test {

class KeyDriver {
public:
    // The controls for this step of the car on the course.
    void Drive(const CCar& car, const CCourseData& course, CControlState& controls) {
        const int n = int(course.points.size());
        controls = {};
        if (n < 2) return;
        Follow(car, course);
        // Further ahead the faster the car runs: about 0.4 s of travel, at least two points.
        const double speed = std::max(0.0, car.speed);
        const int ahead = std::clamp(int((250 + speed * 4) / PointSpacing(course)) + 1, 2, 8);
        const CCoursePoint& target = course.points[size_t((nearest_ + ahead) % n)];
        // The angle the car must turn through to face the target; positive turns to the left.
        const float dx = car.position.x - target.x, dz = car.position.z - target.z;
        const float off = WrapAngle(std::atan2(dx, dz) - car.heading);
        constexpr float kDeadBand = 0.04f;   // no key inside this
        constexpr float kLift = 0.35f;       // the accelerator is let go beyond this
        constexpr float kBrake = 0.6f;       // and the brake pressed beyond this, at speed
        if (off > kDeadBand) controls.steering = -1;  // Left
        if (off < -kDeadBand) controls.steering = 1;  // Right
        const float a = std::fabs(off);
        controls.accelerator = a > kLift && speed > 20 ? 0.0f : 1.0f;
        controls.brake = a > kBrake && speed > 30 ? 1.0f : 0.0f;
    }

    // The course point the car is nearest, followed from step to step.
    int Nearest() const { return nearest_; }

private:
    static float PointSpacing(const CCourseData& course) {
        const CCoursePoint& a = course.points[0];
        const CCoursePoint& b = course.points[1];
        return std::max(1.0f, std::hypot(b.x - a.x, b.z - a.z));
    }

    // Looks a few points either side of the last nearest point (the whole course the first time),
    // so a part of the course that passes close by is never taken for the car's own.
    void Follow(const CCar& car, const CCourseData& course) {
        const int n = int(course.points.size());
        const auto distance = [&](int i) {
            const CCoursePoint& p = course.points[size_t((i % n + n) % n)];
            return std::hypot(p.x - car.position.x, p.z - car.position.z);
        };
        int best = nearest_;
        if (best < 0) {
            best = 0;
            for (int i = 1; i < n; ++i)
                if (distance(i) < distance(best)) best = i;
        } else {
            for (int k = -3; k <= 6; ++k)
                if (distance(nearest_ + k) < distance(best)) best = ((nearest_ + k) % n + n) % n;
        }
        nearest_ = best;
    }

    int nearest_ = -1;
};

}  // namespace race_test
