#pragma once
// The replay director's placed cameras and zones of each course, designed by the builder from the
// course's built geometry, and the C++ source of their tables (course_cameras.cpp).

#include <string>
#include <vector>

#include "content/courses.h"

namespace content {

// A placed camera (the layout of CCameraRecord).
struct CameraRecordOut {
    V3 eyeStart, eyeEnd, lookStart, lookEnd;
    int panLength;  // steps
    float fieldOfView, driftWeight;
    int shotType;   // 20, 21 or 22
};

// A stretch of the lap (course points from..to) and the placed cameras that may film it.
struct CameraZoneOut {
    int from, to;
    std::vector<int> entries;  // 1 to 8 record indices
};

struct CourseCamerasOut {
    std::vector<CameraRecordOut> records;  // record 0 films the grid and the start line
    std::vector<CameraZoneOut> zones;      // in lap order
};

// The cameras of a course: zones from the turns, straights and tunnels of the course line,
// cameras placed by the walls, above the elevation and clear of every other stretch of road. The
// test track (course flag 1) has none.
CourseCamerasOut DesignCourseCameras(const BuiltCourse& course);

// The C++ source of every course's camera tables and of GetCourseCameras.
std::string CourseCamerasSource(const std::vector<BuiltCourse>& courses);

}  // namespace content
