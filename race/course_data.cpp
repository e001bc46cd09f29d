#include "race/course_data.h"

#include <cmath>

const CCourseData& GetCourseData(int course) { return CourseTable()[size_t(course)]; }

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
    const float yaw = std::atan2(-(s.x - p.x), s.z - p.z);
    const Vec3 offset = Vec3TransformNormal(kGridOffsets[size_t(slot)], MatrixRotationY(yaw));
    return {Vec3{s.x, s.y, s.z} + offset, yaw};
}
