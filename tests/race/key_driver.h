#pragma once
// A player on the keyboard, for tests and reports. Keys give the wheels only straight or the lock
// (steering -1, 0 or +1), the accelerator and the brake all or nothing, so the player drives as
// one who knows the machine: it looks down the road for the bends coming, brakes in time to the
// speed at which its machine's lock turn fits the tightest of them (measured on the machine's
// physics, tests/race/lock_turn.h), steers for the course line a little way ahead, and, when it
// has run into a wall, turns off it before it drives on. It writes only the mapped controls, the
// way the keys reach a local player's car.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/input.h"
#include "race/car.h"
#include "race/course_data.h"
#include "race/course_queries.h"
#include "tests/race/lock_turn.h"

namespace race_test {

class KeyDriver {
public:
    // The player's machine: its lock turns are measured here, once.
    explicit KeyDriver(int machine) {
        for (int kmh = kSpeedStep; kmh <= kTopKmh; kmh += kSpeedStep) turns_.push_back(MeasureLockTurn(machine, kmh / 3.6));
        braking_ = kBrakingShare * MeasureBraking(machine);
        bankTurn_ = MeasureBankTurn();
    }

    // The controls for this step of the car on the course.
    void Drive(const CCar& car, const CCourseData& course, CControlState& controls) {
        controls = {};
        const int n = int(course.points.size());
        if (n < 3) return;
        if (course.points.data() != prepared_) Prepare(course);
        Follow(car, course);
        const double speed = std::max(0.0, car.speed);

        // Steering: towards the course line about 0.5 s ahead, never nearer than two points.
        const int ahead = std::clamp(int((kAimUnits + speed * kAimSeconds * 10) / spacing_) + 1, 2, 12);
        const CCoursePoint& target = course.points[size_t((nearest_ + ahead) % n)];
        float off = AngleTo(car, target.x, target.z);

        // Off a wall: a car that has run into one turns away from it (and along the course) before
        // it drives on, or it would push its nose into the wall.
        if (std::any_of(car.wallHit.begin(), car.wallHit.end(), [](int32_t h) { return h != 0; })) {
            for (int i = 0; i < CCar::kCorners; ++i)
                if (car.wallHit[size_t(i)]) wallAway_ = car.wallDirection[size_t(i)];
            wallSteps_ = kWallMemory;
        } else if (wallSteps_ > 0) {
            --wallSteps_;
        }
        if (wallSteps_ > 0 && speed < kWallEscapeSpeed) {
            const CCoursePoint& next = course.points[size_t((nearest_ + 2) % n)];
            const CCoursePoint& here = course.points[size_t(nearest_)];
            const double ax = next.x - here.x, az = next.z - here.z, al = std::max(1e-3, std::hypot(ax, az));
            const double wx = wallAway_.x + ax / al, wz = wallAway_.z + az / al;
            off = AngleTo(car, float(car.position.x + wx * 100), float(car.position.z + wz * 100));
        }
        constexpr float kDeadBand = 0.03f;
        if (off > kDeadBand) controls.steering = -1;  // Left
        if (off < -kDeadBand) controls.steering = 1;  // Right

        // Pedals: the highest speed from which the bends ahead can still be braked for.
        double allowed = 1e9;
        double distance = 0;
        for (int k = 0; k < kLookPoints && distance < kLookUnits; ++k) {
            const int i = (nearest_ + k) % n;
            const double v = cornerSpeed_[size_t(i)];
            allowed = std::min(allowed, std::sqrt(v * v + 2 * braking_ * distance / 10));
            distance += spacing_;
        }
        // And the turn onto the line: the circle through the car and the point it steers for must
        // be one its lock turn holds.
        const double reach = std::hypot(target.x - car.position.x, target.z - car.position.z);
        const double bend = std::sin(std::min(std::fabs(double(AngleTo(car, target.x, target.z, true))), 1.5));
        if (bend > kFarOff) allowed = std::min(allowed, SpeedForRadius(reach / (2 * bend)));
        if (speed > allowed + 1) {
            controls.brake = 1;
        } else if (speed < allowed) {
            controls.accelerator = 1;
        }
    }

    // The course point the car is nearest, followed from step to step.
    int Nearest() const { return nearest_; }
    // The speed (m/s) the player takes the course at point i.
    double CornerSpeed(int i) const { return cornerSpeed_[size_t(i)]; }

private:
    static constexpr int kSpeedStep = 5, kTopKmh = 400;  // km/h of the measured lock turns
    static constexpr double kAimUnits = 250, kAimSeconds = 0.45;
    static constexpr int kWallMemory = 30;          // steps a wall hit is remembered
    static constexpr double kWallEscapeSpeed = 12;  // m/s
    static constexpr int kLookPoints = 60;
    static constexpr double kLookUnits = 5000;
    // The player takes a bend a little under the speed whose lock turn just fits it, and brakes a
    // little softer than the machine can.
    static constexpr double kTurnMargin = 0.92;
    static constexpr double kBrakingShare = 0.6;

    // The angle from the way the car points (or the way it travels: its course heading, which
    // runs ahead of the body while it turns) to the point; positive turns to the left.
    static float AngleTo(const CCar& car, float x, float z, bool travel = false) {
        const float dx = car.position.x - x, dz = car.position.z - z;
        return WrapAngle(std::atan2(dx, dz) - (travel ? car.courseHeading : car.heading));
    }

    // The highest measured speed (m/s) at which the lock turn, with what a banked road adds to it,
    // is no wider than radius (units); when none is, the speed of the tightest turn. bank is the
    // road's lean in radians, raised on the outside of the bend. (The banked-turn surfaces, which
    // turn a car by their slope instead, are on no course.)
    double SpeedForRadius(double radius, double bank = 0) const {
        double best = std::min_element(turns_.begin(), turns_.end(), [](const LockTurn& a, const LockTurn& b) {
                          return a.radius < b.radius;
                      })->speed;
        for (const LockTurn& t : turns_) {
            const double rate = t.rate + bankTurn_ * std::sin(bank) * t.speed;
            if (t.speed / rate * 10 <= radius) best = std::max(best, t.speed);
        }
        return best;
    }

    // The speed at each course point. The course line is split into bends (runs of points turning
    // the same way); a bend is taken on the widest path the road allows, from its outer edge to
    // its inner edge at the apex and out again, at a speed whose lock turn fits that path.
    void Prepare(const CCourseData& course) {
        prepared_ = course.points.data();
        const int n = int(course.points.size());
        const auto& p = course.points;
        spacing_ = std::max(1.0, double(std::hypot(p[1].x - p[0].x, p[1].z - p[0].z)));
        std::vector<double> turn(static_cast<size_t>(n)), room(static_cast<size_t>(n), 1e9), slope(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const CCoursePoint& a = p[size_t((i + n - 1) % n)];
            const CCoursePoint& b = p[size_t(i)];
            const CCoursePoint& c = p[size_t((i + 1) % n)];
            turn[size_t(i)] = WrapAngle(std::atan2(c.z - b.z, c.x - b.x) - std::atan2(b.z - a.z, b.x - a.x));
            // Room to either side: the nearest wall point, less the car's half width.
            for (const CWall& wall : course.walls)
                for (const CWallPoint& w : wall.points)
                    room[size_t(i)] = std::min(room[size_t(i)], double(std::hypot(w.x - b.x, w.z - b.z)));
            room[size_t(i)] = std::max(0.0, room[size_t(i)] - 40);
            // Cross slope: the ground a little to the left of the course line against a little to
            // the right (left of the direction of travel is +90 degrees in x/z).
            const double dx = c.x - a.x, dz = c.z - a.z, length = std::max(1e-3, std::hypot(dx, dz));
            const double sx = -dz / length * kSlopeProbe, sz = dx / length * kSlopeProbe;
            float left = 0, right = 0;
            Vec3 normal;
            if (QueryGroundHeight(course, Vec3{float(b.x + sx), b.y, float(b.z + sz)}, left, normal) == kGroundFound &&
                QueryGroundHeight(course, Vec3{float(b.x - sx), b.y, float(b.z - sz)}, right, normal) == kGroundFound)
                slope[size_t(i)] = std::atan((right - left) / (2 * kSlopeProbe));
        }
        const auto sign = [&](int i) {
            const double t = turn[size_t((i % n + n) % n)];
            return t > kStraight ? 1 : t < -kStraight ? -1 : 0;
        };
        cornerSpeed_.assign(size_t(n), 1e9);
        // Start from a point that ends a bend (or any straight point), so no bend is split.
        int first = 0;
        while (first < n && sign(first) != 0 && sign(first) == sign(first - 1)) ++first;
        for (int at = 0; at < n;) {
            const int i = (first + at) % n;
            const int way = sign(i);
            if (way == 0) {
                ++at;
                continue;
            }
            int length = 0;
            double angle = 0, width = 1e9, bank = 0;
            while (at + length < n && sign(i + length) == way) {
                const size_t j = size_t((i + length) % n);
                angle += std::fabs(turn[j]);
                width = std::min(width, room[j]);
                bank += slope[j] * way;
                ++length;
            }
            const double c = std::cos(std::min(angle, 2 * std::numbers::pi) / 2);
            const double path = length * spacing_ / angle + kCutShare * width * (1 + c) / (1 - c);
            const double v = SpeedForRadius(path * kTurnMargin, bank / length);
            for (int k = 0; k < length; ++k) cornerSpeed_[size_t((i + k) % n)] = v;
            at += length;
        }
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

    static constexpr double kStraight = 0.002;  // rad a point: less is straight
    static constexpr double kSlopeProbe = 60;   // units either side of the course line
    // Of the room the road gives to cut a bend, the share the player's line uses (it steers for
    // the course line, so it cuts only as far as its aim ahead takes it).
    static constexpr double kCutShare = 0.2;
    // The sine of the angle off the line from which the turn back onto it limits the speed.
    static constexpr double kFarOff = 0.3;
    std::vector<LockTurn> turns_;
    const CCoursePoint* prepared_ = nullptr;
    std::vector<double> cornerSpeed_;
    double spacing_ = 150, braking_ = 15, bankTurn_ = 0;
    int nearest_ = -1;
    CPointXZ wallAway_{};
    int wallSteps_ = 0;
};

}  // namespace race_test
