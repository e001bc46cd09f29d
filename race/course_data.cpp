#include "race/course_data.h"

#include <cmath>
#include <iterator>

// Course numbers come from menus, the save file and the network: outside 0-11 gives course 0.
int ValidCourse(int course) { return course >= 0 && course < int(CourseTable().size()) ? course : 0; }

const CCourseData& GetCourseData(int course) { return CourseTable()[size_t(ValidCourse(course))]; }

int StartPointIndex(const CCourseData& course) {
    for (size_t i = 0; i < course.points.size(); ++i)
        if (course.points[i].marker == kMarkerStartLine) return int(i);
    return -1;
}

CGridSlot StartGridSlot(const CCourseData& course, int slot) {
    const int start = StartPointIndex(course);
    if (start < 0) return {};
    const size_t n = course.points.size();
    const CCoursePoint& s = course.points[size_t(start)];
    const CCoursePoint& p = course.points[(size_t(start) + n - 1) % n];
    // A car faces (-sin yaw, 0, -cos yaw): the yaw that faces from p towards s.
    const float yaw = std::atan2(-(s.x - p.x), -(s.z - p.z));
    if (slot < 0 || slot >= int(std::size(kGridOffsets))) return {};
    const Vec3 offset = Vec3TransformNormal(kGridOffsets[size_t(slot)], MatrixRotationY(yaw));
    return {Vec3{s.x, s.y, s.z} + offset, yaw};
}
