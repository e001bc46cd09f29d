// Checks the generated data of all twelve courses against what the race and the car physics
// rely on: ground everywhere a car can be, sound polygons and walls, course points with their
// markers, gates that a car cannot skip, the grid, timing values and driver tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "race/course_data.h"
#include "race/course_queries.h"
#include "race/racer.h"

namespace {

// The farthest a car moves in one step, with a margin: about 1,080 km/h.
constexpr float kMaxStep = 50;

struct Gate {
    CPointXZ a, b;
};

// The gate the race builds across course point i.
Gate GateAt(const CCourseLine& line, size_t i) {
    const CCourseGate& g = line.gates[i];
    return {{g.endA.x, g.endA.z}, {g.endB.x, g.endB.z}};
}

float PointSegmentDistance(CPointXZ p, CPointXZ a, CPointXZ b) {
    const float vx = b.x - a.x, vz = b.z - a.z;
    const float t = std::clamp(((p.x - a.x) * vx + (p.z - a.z) * vz) / (vx * vx + vz * vz), 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * vx), p.z - (a.z + t * vz));
}

bool HasGround(const CCourseData& course, float x, float z) {
    float height;
    Vec3 normal;
    return QueryGroundHeight(course, {x, 0, z}, height, normal) == kGroundFound ||
           QueryFallbackGroundHeight(course, {x, 0, z}, height, normal) == kGroundFound;
}

class CourseValidator : public testing::TestWithParam<int> {
protected:
    const CCourseData& course = GetCourseData(GetParam());
    const CCourseDriverData& driver = GetCourseDriverData(GetParam());
    std::unique_ptr<CCourseLine> line = std::make_unique<CCourseLine>();
};

TEST_P(CourseValidator, GroundPolygonsAreConvexWoundForTheInsideTestAndOnTheirPlanes) {
    for (const auto* list : {&course.groundGroups, &course.fallbackGroups}) {
        ASSERT_FALSE(list->empty());
        for (const CGroundGroup& group : *list) {
            ASSERT_FALSE(group.polygons.empty());
            for (const CGroundPolygon& polygon : group.polygons) {
                ASSERT_TRUE(polygon.vertices.size() == 3 || polygon.vertices.size() == 4);
                Vec3 centroid{};
                for (const CPointXZ& v : polygon.vertices) {
                    centroid = centroid + Vec3{v.x, 0, v.z} * (1.0f / float(polygon.vertices.size()));
                    EXPECT_TRUE(v.x >= group.boxMin.x && v.x <= group.boxMax.x && v.z >= group.boxMin.z && v.z <= group.boxMax.z);
                }
                EXPECT_TRUE(PointInConvexPolygon(centroid, polygon.vertices)) << "centroid " << centroid.x << "," << centroid.z;
                // The stored normal is the plane's, pointing up and never steeper than the steepest
                // banked turn (25 degrees).
                const Vec3 plane = Normalized({polygon.a, polygon.b, polygon.c});
                EXPECT_GT(Dot(plane, polygon.normal), 0.9999f);
                EXPECT_GT(polygon.normal.y, 0.9f);
            }
        }
    }
}

TEST_P(CourseValidator, CoursePointsHaveGroundAtTheirHeightAndOneStartLine) {
    const size_t n = course.points.size();
    ASSERT_GE(n, 100u);
    int starts = 0, checkpoints = 0;
    for (size_t i = 0; i < n; ++i) {
        const CCoursePoint& p = course.points[i];
        float height = 0;
        Vec3 normal;
        ASSERT_EQ(QueryGroundHeight(course, {p.x, 0, p.z}, height, normal), kGroundFound) << "point " << i;
        EXPECT_NEAR(height, p.y, 0.5f) << "point " << i;
        starts += p.marker == kMarkerStartLine;
        checkpoints += p.marker == kMarkerCheckpoint;
    }
    EXPECT_EQ(course.points[0].marker, kMarkerStartLine);
    EXPECT_EQ(starts, 1);
    EXPECT_GE(checkpoints, 1);
    EXPECT_LE(checkpoints, 7);
    EXPECT_EQ(StartPointIndex(course), 0);
}

TEST_P(CourseValidator, WallsAreClosedPushBackOntoTheCourseAndNeverCrossTheCentreLine) {
    ASSERT_EQ(course.walls.size(), 2u);
    const size_t n = course.points.size();
    for (const CWall& wall : course.walls) {
        ASSERT_GE(wall.points.size(), 3u);
        for (size_t i = 0; i < n; ++i) {
            const CCoursePoint& p = course.points[i];
            const CCoursePoint& q = course.points[(i + 1) % n];
            CPointXZ hit;
            EXPECT_EQ(FindCrossedEdge({p.x, p.z}, {q.x, q.z}, wall.points, hit), -1) << "centre segment " << i;
        }
        // The edge boxes cover edges 0 to n-2 in order and hold both ends of each edge.
        int32_t next = 0;
        for (const CWallEdgeBox& box : wall.edgeBoxes) {
            EXPECT_EQ(box.firstEdge, next);
            for (int32_t e = box.firstEdge; e <= box.firstEdge + box.edgeCount; ++e) {
                const CWallPoint& v = wall.points[size_t(e)];
                EXPECT_TRUE(v.x >= box.boxMin.x && v.x <= box.boxMax.x && v.z >= box.boxMin.z && v.z <= box.boxMax.z) << e;
            }
            next = box.firstEdge + box.edgeCount;
        }
        EXPECT_EQ(next, int32_t(wall.points.size()) - 1);
        // Every edge's response leads towards the nearest course point.
        for (size_t k = 0; k < wall.points.size(); ++k) {
            const CWallPoint& a = wall.points[k];
            const CWallPoint& b = wall.points[(k + 1) % wall.points.size()];
            const CPointXZ mid{(a.x + b.x) / 2, (a.z + b.z) / 2};
            const CPointXZ response = ComputeWallResponse({a.x, a.z}, {b.x, b.z}, wall.turnFactor);
            const CCoursePoint* nearest = &course.points[0];
            for (const CCoursePoint& p : course.points)
                if (std::hypot(p.x - mid.x, p.z - mid.z) < std::hypot(nearest->x - mid.x, nearest->z - mid.z)) nearest = &p;
            EXPECT_GT(response.x * (nearest->x - mid.x) + response.z * (nearest->z - mid.z), 0) << "wall edge " << k;
        }
    }
}

TEST_P(CourseValidator, GatesSpanTheCourseWithGroundAndCannotBeCrossedTwiceInOneStep) {
    const size_t n = course.points.size();
    ASSERT_TRUE(BuildCourseLine(course, *line));
    ASSERT_EQ(size_t(line->gateCount), n);
    for (size_t i = 0; i < n; ++i) {
        const Gate gate = GateAt(*line, i);
        // The gate reaches both walls, so no car gets past it on the course.
        const CPointXZ centre{course.points[i].x, course.points[i].z};
        std::array<CPointXZ, 2> ends{};
        for (size_t side = 0; side < 2; ++side) {
            CPointXZ direction;
            const CPointXZ end = side == 0 ? gate.a : gate.b;
            ASSERT_TRUE(TestWallCollision(course, centre, end, ends[side], direction)) << "gate " << i << " side " << side;
            // The edge boxes find the same crossing as a test of every edge.
            CPointXZ hit;
            const CWall* crossed = nullptr;
            for (const CWall& wall : course.walls)
                if (!crossed && FindCrossedEdge(centre, end, wall.points, hit) >= 0) crossed = &wall;
            ASSERT_NE(crossed, nullptr);
            EXPECT_EQ(hit.x, ends[side].x);
            EXPECT_EQ(hit.z, ends[side].z);
        }
        // The gate meets no other part of the course: it meets the walls at two places at most (a
        // gate through a wall point meets both edges there, or, by rounding, neither).
        std::vector<CPointXZ> crossings;
        for (const CWall& wall : course.walls)
            for (size_t k = 0; k < wall.points.size(); ++k) {
                const CWallPoint& u = wall.points[k];
                const CWallPoint& v = wall.points[(k + 1) % wall.points.size()];
                CPointXZ hit;
                const auto same = [&](const CPointXZ& c) { return std::hypot(c.x - hit.x, c.z - hit.z) < 0.1f; };
                if (IntersectSegments2D(gate.a, gate.b, {u.x, u.z}, {v.x, v.z}, hit) &&
                    std::none_of(crossings.begin(), crossings.end(), same))
                    crossings.push_back(hit);
            }
        EXPECT_LE(crossings.size(), 2u) << "gate " << i;
        // Ground all the way from wall to wall, without a step where one cell of the road meets
        // the next (the gate runs along such a seam).
        const CCoursePoint& p = course.points[i];
        const CCoursePoint& q = course.points[(i + 1) % n];
        const float length = std::hypot(q.x - p.x, q.z - p.z);
        const float ax = (q.x - p.x) / length, az = (q.z - p.z) / length;
        for (int s = 0; s <= 40; ++s) {
            const float t = float(s) / 40;
            const float x = ends[0].x + (ends[1].x - ends[0].x) * t, z = ends[0].z + (ends[1].z - ends[0].z) * t;
            EXPECT_TRUE(HasGround(course, x, z)) << "gate " << i << " at " << t;
            float before, after;
            Vec3 normal;
            if (QueryGroundHeight(course, {x - ax, 0, z - az}, before, normal) == kGroundFound &&
                QueryGroundHeight(course, {x + ax, 0, z + az}, after, normal) == kGroundFound) {
                EXPECT_NEAR(before, after, 1.0f) << "gate " << i << " at " << t;
            }
        }
        // The next gate is more than one step away wherever a car can be.
        const Gate next = GateAt(*line, (i + 1) % n);
        for (int s = 0; s <= 10; ++s) {
            const float t = float(s) / 10;
            const CPointXZ p{ends[0].x + (ends[1].x - ends[0].x) * t, ends[0].z + (ends[1].z - ends[0].z) * t};
            EXPECT_GT(PointSegmentDistance(p, next.a, next.b), kMaxStep) << "gate " << i;
        }
    }
}

TEST_P(CourseValidator, GridSlotsHaveGroundBehindTheStartLineFacingTheStartDirection) {
    const CCoursePoint& s = course.points[0];
    const CCoursePoint& next = course.points[1];
    const float dx = next.x - s.x, dz = next.z - s.z, length = std::hypot(dx, dz);
    for (int slot = 0; slot < 8; ++slot) {
        const CGridSlot grid = StartGridSlot(course, slot);
        float height;
        Vec3 normal;
        EXPECT_EQ(QueryGroundHeight(course, grid.position, height, normal), kGroundFound) << "slot " << slot;
        // A car moves along (-sin yaw, -cos yaw).
        EXPECT_NEAR((-std::sin(grid.yaw) * dx - std::cos(grid.yaw) * dz) / length, 1, 1e-4) << "slot " << slot;
        EXPECT_LT((grid.position.x - s.x) * dx + (grid.position.z - s.z) * dz, 0) << "slot " << slot;
    }
}

TEST_P(CourseValidator, TimingValuesAndDriverTablesAreInRange) {
    EXPECT_GE(course.timeLimit, 3600);
    EXPECT_LE(course.timeLimit, 5400);
    EXPECT_GE(course.lapBonus, 1800);
    EXPECT_LE(course.lapBonus, 3600);
    EXPECT_GE(course.checkpointBonus, 1200);
    EXPECT_LE(course.checkpointBonus, 2700);
    EXPECT_EQ(course.reserved0, 3);
    EXPECT_EQ(course.reserved1, 0);
    EXPECT_EQ(course.courseFlag, GetParam() == 11 ? 1 : 0);

    const int n = int(course.points.size());
    const auto gateOrNone = [n](int gate) { return gate == kNoGate || (gate >= 0 && gate < n); };
    for (const auto& list : driver.brakeGates)
        for (int gate : list) EXPECT_TRUE(gate > 0 && gate < n) << gate;
    for (int gate : driver.fastBrakeGates) EXPECT_TRUE(gateOrNone(gate)) << gate;
    for (int look : driver.lookAhead) EXPECT_TRUE(look >= 2 && look <= 4) << look;
    EXPECT_TRUE(gateOrNone(driver.boostGate));
    EXPECT_TRUE(gateOrNone(driver.secondBoostGate));
    EXPECT_FLOAT_EQ(driver.lateralOffset, GetParam() == 2 ? 20.0f : 15.0f);
    // The backwards test is never skipped where a lap or a checkpoint is counted.
    for (const CGateRange& range : driver.backwardsTestExceptions) {
        EXPECT_LE(range.first, range.last);
        for (int gate = range.first; gate <= range.last && gate < n; ++gate)
            EXPECT_TRUE(course.points[size_t(gate)].marker != kMarkerStartLine &&
                        course.points[size_t(gate)].marker != kMarkerCheckpoint)
                << gate;
    }
}

INSTANTIATE_TEST_SUITE_P(AllCourses, CourseValidator, testing::Range(0, kCourseCount),
                         [](const testing::TestParamInfo<int>& info) { return "Course" + std::to_string(info.param); });

}  // namespace
