#pragma once
// The course-records screen (scene 15): six pages, one per record course, each showing the
// all-time table's five best race times and five best laps of that course, faded in and out.

#include <cstdint>

// Prints one time as m'ss"mmm into the font group (main set) at (x, y).
void DrawRecordTime(int32_t correction, int32_t frames, float x, float y, int fontGroup);

// The name of course 0-11 as the screens show it; "" outside.
const char* CourseDisplayName(int course);

struct CRecordsScreen {
    static void Enter();
    static void Update();
    static void Leave();
    static void Draw();
};

// What the screen shows now, for tests.
struct CRecordsScreenState {
    int32_t subState;  // 2k shows page k, 2k + 1 fades it out; past 11 the screen leaves
    int32_t page;
    int32_t count;     // steps of the current fade-out
    uint32_t fade;     // ARGB colour of everything drawn
    int32_t groups[5];
};
const CRecordsScreenState& RecordsScreenState();
