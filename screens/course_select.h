#pragma once
// Course select (screen 17): nine courses on a carousel of slowly turning miniatures; Left and
// Right turn it, a confirm takes the course in front into the race set-up and starts the race,
// back returns to machine select.

#include <cstdint>
#include <iterator>

#include "core/math.h"

struct CCourseSelectScene {
    static void Enter();
    static void Update();
    static void Leave();
    static void Draw();
};

// The courses offered, in carousel order.
inline constexpr int kCourseOrder[] = {4, 9, 10, 8, 2, 7, 6, 5, 3};
inline constexpr int kCourseOrderCount = int(std::size(kCourseOrder));

struct CCourseSelectState {
    int32_t stage;         // 0 intro, 1 choosing, 2 fading out
    int32_t introCounter;
    int32_t frameCounter;  // steps since enter; turns the miniatures
    int32_t cursor;        // index into the course order
    uint8_t back;          // the player backed out
    uint32_t panel;
    uint32_t names[12];    // by course id
    float baseAngles[12];  // by course id
    int32_t shown[5];      // course-order indices at the places -2..+2 around the cursor
    Vec3 targets[5];
    Vec3 positions[5];
};
const CCourseSelectState& CourseSelectState();
