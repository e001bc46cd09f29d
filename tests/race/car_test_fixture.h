#pragma once
// A small flat course for car physics tests: one square of ground at a chosen height (rising by
// slopeX a unit of x when it leans), with an optional square wall around the middle whose
// response points inwards.

#include <array>

#include "race/car.h"
#include "race/course_data.h"

namespace car_test {

class FlatCourse {
public:
    // Ground from -extent to +extent in x and z at height y; a wall at +-wallHalf when wallHalf > 0.
    explicit FlatCourse(float y = 0, float wallHalf = 0, float extent = 100000, float slopeX = 0) {
        ground_ = {{{-extent, -extent}, {-extent, extent}, {extent, extent}, {extent, -extent}}};
        polygon_[0].vertices = ground_;
        polygon_[0].a = -slopeX;
        polygon_[0].b = 1;
        polygon_[0].c = 0;
        polygon_[0].d = -y;
        group_[0].polygons = polygon_;
        group_[0].boxMin = {-extent, -extent};
        group_[0].boxMax = {extent, extent};
        data_.groundGroups = group_;
        if (wallHalf > 0) {
            wallPoints_ = {{{-wallHalf, -wallHalf, 0}, {wallHalf, -wallHalf, 0}, {wallHalf, wallHalf, 0},
                            {-wallHalf, wallHalf, 0}}};
            wall_[0].points = wallPoints_;
            wall_[0].turnFactor = -1;  // counter-clockwise points: -90 degrees turns inwards
            data_.walls = wall_;
        }
    }
    FlatCourse(const FlatCourse&) = delete;
    FlatCourse& operator=(const FlatCourse&) = delete;

    const CCourseData& Data() const { return data_; }

private:
    std::array<CPointXZ, 4> ground_{};
    std::array<CGroundPolygon, 1> polygon_{};
    std::array<CGroundGroup, 1> group_{};
    std::array<CWallPoint, 4> wallPoints_{};
    std::array<CWall, 1> wall_{};
    CCourseData data_{};
};

// A computer-kind car on the course, facing yaw; it does not drive itself (no racer).
inline void PlaceCar(CCar& car, const FlatCourse& course, int machine, const Vec3& at = {}, float yaw = 0) {
    car.SetCourse(&course.Data(), 0);
    car.Init(0, machine, nullptr, at, kControlComputer, yaw);
}

inline void Drive(CCar& car, int steps, float throttle, float steering = 0, float brake = 0) {
    for (int i = 0; i < steps; ++i) {
        car.throttle = throttle;
        car.brake = brake;
        car.steeringInput = steering;
        car.Step();
    }
}

}  // namespace car_test
