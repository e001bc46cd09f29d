// The gates where the course progress skips its moving-backwards test are exactly those whose line
// across the course comes near another part of the course, where a car may cross a gate of that
// other part. On courses where every gate stays clear there are none.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "race/course_data.h"
#include "race/course_queries.h"
#include "race/racer.h"

namespace {

// How far past its ends a gate must stay clear of the other parts of the centre line.
constexpr float kClearance = 100;
constexpr int kNeighbours = 4;

bool ReachesAnotherPart(const CCourseLine& line, const CCourseData& course, int i) {
    const int n = line.gateCount;
    const CCourseGate& g = line.gates[size_t(i)];
    const float dx = g.endB.x - g.endA.x, dz = g.endB.z - g.endA.z, len = std::hypot(dx, dz);
    const CPointXZ a{g.endA.x - dx / len * kClearance, g.endA.z - dz / len * kClearance};
    const CPointXZ b{g.endB.x + dx / len * kClearance, g.endB.z + dz / len * kClearance};
    for (int j = 0; j < n; ++j) {
        if (std::min(std::abs(i - j), n - std::abs(i - j)) <= kNeighbours) continue;
        const CCoursePoint& p = course.points[size_t(j)];
        const CCoursePoint& q = course.points[size_t((j + 1) % n)];
        CPointXZ hit;
        if (IntersectSegments2D(a, b, {p.x, p.z}, {q.x, q.z}, hit)) return true;
    }
    return false;
}

class BackwardsExceptions : public testing::TestWithParam<int> {};

TEST_P(BackwardsExceptions, RangesAreTheGatesThatReachAnotherPartOfTheCourse) {
    const CCourseData& course = GetCourseData(GetParam());
    CCourseLine line;
    ASSERT_TRUE(BuildCourseLine(course, line));
    std::set<int> listed;
    for (const CGateRange& range : GetCourseDriverData(GetParam()).backwardsTestExceptions)
        for (int gate = range.first; gate <= range.last; ++gate) listed.insert(gate);
    for (int i = 0; i < line.gateCount; ++i)
        EXPECT_EQ(listed.count(i) == 1, ReachesAnotherPart(line, course, i)) << "gate " << i;
}

INSTANTIATE_TEST_SUITE_P(AllCourses, BackwardsExceptions, testing::Range(0, kCourseCount),
                         [](const testing::TestParamInfo<int>& info) { return "Course" + std::to_string(info.param); });

}  // namespace
