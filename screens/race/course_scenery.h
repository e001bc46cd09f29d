#pragma once
// Course scenery and the course map. Each frame the race screen queues its course's scenery list
// (the course itself, then sky, ground and roadside objects of the course's scenery model) with
// the course's moving object, and, with the map option on, a small 3D map of the course in front
// of the camera with one marker per racer. The scenery lists themselves are in
// layouts/course_scenery_lists.h. Main thread; nothing allocates.

#include <array>
#include <cstdint>
#include <span>

#include "core/math.h"
#include "layouts/course_scenery_lists.h"

// The models a race on the course draws from: course, scenery, and the map where it has one.
std::array<int, 3> CourseModels(int course);

// Queues the course's scenery list and moving object; a course outside 0-11 draws nothing.
void DrawCourseScenery();
// Restarts the flying object of course 3 (race entry).
void ResetCourseMovingObject();
// The map in camera space with a marker per racer slot: the local racer's own marker, slots of
// state 1 or 3 one kind, state 2 the other, any other state none. Courses 0, 1 and 11 have none.
void DrawCourseMap(std::span<const int32_t, 8> racerStates);

// The course-3 flying object, for tests.
struct CFlyingObject {
    int32_t frame;
    Vec3 velocity;
    Vec3 position;
};
const CFlyingObject& FlyingObject();

// Course-map rows: camera-space place, scale, turn about Y (times pi) and map model.
struct CCourseMapRow {
    float x, y, z, scale, turn;
    uint32_t model;
};
const CCourseMapRow& CourseMapRow(int course);
