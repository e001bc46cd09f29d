#include "race/course_queries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "race/course_data.h"

namespace {

// A unit-ish square, clockwise seen from above with x right and z up.
constexpr CPointXZ kSquare[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
constexpr CPointXZ kSquareWrongWinding[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
constexpr CPointXZ kTriangle[] = {{0, 0}, {0, 10}, {10, 0}};

Vec3 At(float x, float z) { return {x, 123, z}; }

TEST(CourseQueries, PointInConvexPolygon) {
    struct Case {
        const char* what;
        std::span<const CPointXZ> polygon;
        Vec3 point;
        bool inside;
    };
    const Case cases[] = {
        {"square centre", kSquare, At(5, 5), true},
        {"square on an edge", kSquare, At(0, 5), true},
        {"square on a far edge", kSquare, At(10, 5), true},
        {"square on a corner", kSquare, At(10, 10), true},
        {"square left", kSquare, At(-0.01f, 5), false},
        {"square right", kSquare, At(10.01f, 5), false},
        {"square above", kSquare, At(5, 10.01f), false},
        {"square below", kSquare, At(5, -0.01f), false},
        {"wrong winding", kSquareWrongWinding, At(5, 5), false},
        {"triangle inside", kTriangle, At(2, 2), true},
        {"triangle on the slanted edge", kTriangle, At(5, 5), true},
        {"triangle beyond the slanted edge", kTriangle, At(6, 6), false},
        {"two vertices", std::span<const CPointXZ>(kSquare, 2), At(0, 5), false},
        {"no vertices", {}, At(0, 0), false},
    };
    for (const Case& c : cases) EXPECT_EQ(PointInConvexPolygon(c.point, c.polygon), c.inside) << c.what;
}

// The containment test as first written: both angles' cross products taken of vectors scaled to
// length 1 (a vector shorter than 1e-6 left as it is), every sign read after the scaling.
bool ScaledReference(const Vec3& point, std::span<const CPointXZ> v) {
    const size_t n = v.size();
    if (n < 3) return false;
    const auto scale = [](float& x, float& z) {
        const float length = std::sqrt(x * x + z * z);
        if (length >= 1e-6f) x /= length, z /= length;
    };
    for (size_t k = 1; k < 5; k += 2) {
        const CPointXZ &a = v[(k - 1) % n], &b = v[k % n], &c = v[(k + n - 2) % n];
        float e1x = b.x - a.x, e1z = b.z - a.z, e2x = c.x - a.x, e2z = c.z - a.z;
        float dx = point.x - a.x, dz = point.z - a.z;
        scale(e1x, e1z);
        scale(e2x, e2z);
        scale(dx, dz);
        const float s1 = dx * e1z - dz * e1x, s2 = e2x * dz - e2z * dx;
        if (s1 * s2 < 0 || s1 < 0 || s2 < 0) return false;
    }
    return true;
}

// The test answers as the scaled test does wherever rounding decides: on and a few units in the
// last place off every edge and corner of every ground polygon of every course, near the corners,
// across each polygon's box, and on polygons with repeated or lined-up corners, tiny or huge
// coordinates, or a point that is not a number.
TEST(CourseQueries, PointInConvexPolygonAnswersAsTheScaledTestEvenWhereRoundingDecides) {
    std::mt19937 random(7);
    const auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    int inside = 0, checked = 0;
    const auto check = [&](const Vec3& point, std::span<const CPointXZ> polygon) {
        const bool expected = ScaledReference(point, polygon);
        ASSERT_EQ(PointInConvexPolygon(point, polygon), expected)
            << std::hexfloat << "point " << point.x << ", " << point.z << " polygon corner 0 at " << polygon[0].x << ", "
            << polygon[0].z;
        inside += expected ? 1 : 0;
        ++checked;
    };
    const auto nudge = [](float v, int ulps) {
        for (; ulps > 0; --ulps) v = std::nextafter(v, 1e30f);
        for (; ulps < 0; ++ulps) v = std::nextafter(v, -1e30f);
        return v;
    };
    const auto around = [&](std::span<const CPointXZ> polygon) {
        float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const CPointXZ& a = polygon[i];
            const CPointXZ& b = polygon[(i + 1) % polygon.size()];
            minX = std::min(minX, a.x), maxX = std::max(maxX, a.x), minZ = std::min(minZ, a.z), maxZ = std::max(maxZ, a.z);
            for (int k = 0; k < 6; ++k) {
                const float t = k == 0 ? 0.0f : k == 1 ? 1.0f : uniform(0, 1);
                const float x = a.x + t * (b.x - a.x), z = a.z + t * (b.z - a.z);
                for (int ux = -3; ux <= 3; ++ux)
                    for (int uz = -3; uz <= 3; uz += 3) check(At(nudge(x, ux), nudge(z, uz)), polygon);
                const float tiny = std::pow(10.0f, uniform(-7, -2));
                check(At(x + tiny * uniform(-1, 1), z + tiny * uniform(-1, 1)), polygon);
            }
        }
        for (int k = 0; k < 20; ++k) {
            const float spanX = maxX - minX, spanZ = maxZ - minZ;
            check(At(uniform(minX - spanX * 0.2f, maxX + spanX * 0.2f), uniform(minZ - spanZ * 0.2f, maxZ + spanZ * 0.2f)),
                  polygon);
        }
    };
    for (const CCourseData& course : CourseTable())
        for (const auto groups : {course.groundGroups, course.fallbackGroups})
            for (const CGroundGroup& group : groups)
                for (const CGroundPolygon& polygon : group.polygons) around(polygon.vertices);

    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<std::vector<CPointXZ>> odd = {
        {{0, 0}, {0, 0}, {10, 10}, {10, 0}},           // a repeated corner
        {{0, 0}, {0, 10}, {0, 20}, {10, 0}},           // three corners in a line
        {{0, 0}, {0, 5}, {0, 10}},                     // all in a line
        {{0, 0}, {0, 1e-7f}, {1e-7f, 1e-7f}, {1e-7f, 0}},  // tiny
        {{0, 0}, {0, 1e-30f}, {1e-30f, 0}},            // far below the float scale
        {{0, 0}, {0, 4e9f}, {4e9f, 4e9f}, {4e9f, 0}},  // beyond the quick test's coordinates
        {{1e18f, 1e18f}, {1e18f, 3e18f}, {3e18f, 1e18f}},
    };
    for (const auto& polygon : odd) {
        around(polygon);
        for (const Vec3& point : {At(nan, 0), At(0, nan), At(inf, 5), At(-inf, -inf), At(2e9f, 2e9f), At(1e-40f, 1e-40f)})
            check(point, polygon);
    }
    EXPECT_GT(inside, checked / 10);
}

// Plane y = 0.5 x + 2 z + 7, written as a x + b y + c z + d = 0 with b = -1.
CGroundPolygon Tilted(std::span<const CPointXZ> vertices) { return {vertices, 0.5f, -1, 2, 7, {0.1f, 0.9f, 0.2f}}; }
CGroundPolygon Vertical(std::span<const CPointXZ> vertices) { return {vertices, 1, 0.000001f, 0, 0, {1, 0, 0}}; }
CGroundPolygon Flat(std::span<const CPointXZ> vertices, float height) { return {vertices, 0, 1, 0, -height, {0, 1, 0}}; }

TEST(CourseQueries, PolygonHeightFromThePlaneOfTheFirstContainingPolygon) {
    const CGroundPolygon polygons[] = {Flat(kTriangle, 50), Tilted(kSquare)};
    float height = -1;
    Vec3 normal;
    // (8, 8) is only in the square: the tilted plane gives 0.5 * 8 + 2 * 8 + 7.
    EXPECT_EQ(QueryPolygonHeight(At(8, 8), polygons, {0, 0}, {10, 10}, height, normal), kGroundFound);
    EXPECT_FLOAT_EQ(height, 27);
    EXPECT_FLOAT_EQ(normal.x, 0.1f);
    // (1, 1) is in both: the first in the list decides.
    EXPECT_EQ(QueryPolygonHeight(At(1, 1), polygons, {0, 0}, {10, 10}, height, normal), kGroundFound);
    EXPECT_FLOAT_EQ(height, 50);
}

TEST(CourseQueries, PolygonHeightRejectsByBoxAndStopsAtAVerticalPlane) {
    const CGroundPolygon polygons[] = {Vertical(kTriangle), Flat(kSquare, 5)};
    float height = 77;
    Vec3 normal;
    // Inside the square but outside the box given for the group: no ground, nothing written.
    EXPECT_EQ(QueryPolygonHeight(At(8, 8), polygons, {0, 0}, {7, 7}, height, normal), kGroundMissing);
    EXPECT_EQ(height, 77);
    // The vertical triangle contains the point first; the square behind it is not tried.
    EXPECT_EQ(QueryPolygonHeight(At(1, 1), polygons, {0, 0}, {10, 10}, height, normal), kGroundVertical);
    EXPECT_EQ(height, 77);
    EXPECT_EQ(QueryPolygonHeight(At(8, 8), polygons, {0, 0}, {10, 10}, height, normal), kGroundFound);
    EXPECT_FLOAT_EQ(height, 5);
}

// Two groups side by side: x 0-10 and x 20-30; the first holds a vertical polygon.
constexpr CPointXZ kFarSquare[] = {{20, 0}, {20, 10}, {30, 10}, {30, 0}};
const CGroundPolygon kNearPolygons[] = {Vertical(kSquare)};
const CGroundPolygon kFarPolygons[] = {Flat(kFarSquare, 40)};
const CGroundGroup kGroups[] = {{kNearPolygons, {0, 0}, {10, 10}}, {kFarPolygons, {20, 0}, {30, 10}}};
const CGroundGroup kFallbackGroups[] = {{kFarPolygons, {20, 0}, {30, 10}}};

TEST(CourseQueries, GroundHeightOverTheGroupList) {
    CCourseData course;
    course.groundGroups = kGroups;
    course.fallbackGroups = kFallbackGroups;
    float height = 0;
    Vec3 normal;
    EXPECT_EQ(QueryGroundHeight(course, At(25, 5), height, normal), kGroundFound);
    EXPECT_FLOAT_EQ(height, 40);
    // Outside every box: no ground, and the height says so.
    EXPECT_EQ(QueryGroundHeight(course, At(15, 5), height, normal), kGroundMissing);
    EXPECT_EQ(height, kNoGroundHeight);
    // The first group's vertical plane is replaced by the later group's miss.
    EXPECT_EQ(QueryGroundHeight(course, At(5, 5), height, normal), kGroundMissing);
    EXPECT_EQ(height, kNoGroundHeight);
    EXPECT_EQ(QueryFallbackGroundHeight(course, At(21, 1), height, normal), kGroundFound);
    EXPECT_FLOAT_EQ(height, 40);
    EXPECT_EQ(QueryFallbackGroundHeight(course, At(5, 5), height, normal), kGroundMissing);
}

// The nearby queries keep the group list's rule for a point in no group's ground: the last
// group's answer, so a vertical plane in the last group stands and one in an earlier group is
// replaced by a miss, also when the last group lies outside the picked region; a polygon beyond
// the quick test's coordinates is tested as the group list tests it.
TEST(CourseQueries, GroundNearbyKeepsTheLastGroupsAnswer) {
    const CGroundPolygon verticalFar[] = {Vertical(kFarSquare)};
    const CGroundGroup lastVertical[] = {{kNearPolygons, {0, 0}, {10, 10}}, {verticalFar, {20, 0}, {30, 10}}};
    constexpr CPointXZ kHuge[] = {{0, 0}, {0, 10}, {4e9f, 4e9f}, {10, 0}};  // beyond the quick test's limit
    const CGroundPolygon hugePolygons[] = {Flat(kHuge, 5)};
    const CGroundGroup huge[] = {{hugePolygons, {0, 0}, {4e9f, 4e9f}}, {kFarPolygons, {20, 0}, {30, 10}}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto groups : {std::span<const CGroundGroup>(kGroups), std::span<const CGroundGroup>(lastVertical),
                              std::span<const CGroundGroup>(huge)}) {
        CCourseData course;
        course.groundGroups = groups;
        course.fallbackGroups = kFallbackGroups;
        CCourseNearby none;  // covering no points picks nothing: every query tests every group
        none.Cover(course, std::span<const Vec3>{});
        float h1 = 1, h2 = 2;
        Vec3 n1{}, n2{};
        EXPECT_EQ(none.Ground(At(25, 5), h1, n1), QueryGroundHeight(course, At(25, 5), h2, n2));
        EXPECT_EQ(h1, h2);
        for (const std::vector<Vec3>& corners : std::vector<std::vector<Vec3>>{
                 {At(5, 5), At(6, 6)}, {At(25, 5), At(26, 4)}, {At(5, 5), At(25, 5)}, {At(15, 5)}, {At(nan, 5), At(5, 5)}}) {
            CCourseNearby nearby;
            nearby.Cover(course, std::span<const Vec3>(corners));
            for (const Vec3& point : {corners[0], corners.back(), At(25, 5), At(5, 5), At(nan, nan)}) {
                float h1 = 1, h2 = 2;
                Vec3 n1{}, n2{};
                EXPECT_EQ(nearby.Ground(point, h1, n1), QueryGroundHeight(course, point, h2, n2)) << point.x << "," << point.z;
                EXPECT_EQ(std::memcmp(&h1, &h2, sizeof h1), 0);
                EXPECT_EQ(nearby.Fallback(point, h1, n1), QueryFallbackGroundHeight(course, point, h2, n2));
                EXPECT_EQ(std::memcmp(&h1, &h2, sizeof h1), 0);
            }
        }
    }
}

// On every course, the ground and wall answers of a car's corners over the boxes picked near it
// are those of the queries over every group and box: corners on and off the course, moving a
// car's step (inside the picked region, or out of it) or far, points outside the region, and the
// course changing under kept picks.
TEST(CourseQueries, NearbyQueriesAnswerAsTheQueriesOverEveryBox) {
    std::mt19937 random(4);
    const auto uniform = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    int found = 0, fallback = 0, walls = 0;
    CCourseNearby nearby;
    for (const CCourseData& course : CourseTable()) {
        Vec3 centre{};
        for (int k = 0; k < 600; ++k) {
            if (k % 3 == 0) {
                const CCoursePoint& at = course.points[size_t(random() % course.points.size())];
                const float spread = k % 4 == 0 ? 900.0f : 350.0f;
                centre = {at.x + uniform(-spread, spread), 0, at.z + uniform(-spread, spread)};
            } else {
                centre = centre + Vec3{uniform(-60, 60), 0, uniform(-60, 60)};  // onwards, a car's step or a few
            }
            const float step = k % 8 == 0 ? 400.0f : 40.0f;
            std::array<Vec3, 4> corners;
            std::array<CPointXZ, 8> ends;
            for (size_t i = 0; i < 4; ++i) {
                corners[i] = {centre.x + uniform(-30, 30), 0, centre.z + uniform(-30, 30)};
                ends[2 * i] = {corners[i].x + uniform(-step, step), corners[i].z + uniform(-step, step)};
                ends[2 * i + 1] = {corners[i].x, corners[i].z};
            }
            nearby.Cover(course, ends);
            const Vec3 outside{centre.x + 400, 0, centre.z};
            for (const Vec3& point : {corners[0], corners[1], corners[2], corners[3], outside}) {
                float h1 = 1, h2 = 2;
                Vec3 n1{}, n2{};
                const GroundResult r = QueryGroundHeight(course, point, h2, n2);
                ASSERT_EQ(nearby.Ground(point, h1, n1), r);
                EXPECT_EQ(std::memcmp(&h1, &h2, sizeof h1), 0);
                EXPECT_EQ(std::memcmp(&n1, &n2, sizeof n1), 0);
                found += r == kGroundFound ? 1 : 0;
                const GroundResult f = QueryFallbackGroundHeight(course, point, h2, n2);
                ASSERT_EQ(nearby.Fallback(point, h1, n1), f);
                EXPECT_EQ(std::memcmp(&h1, &h2, sizeof h1), 0);
                EXPECT_EQ(std::memcmp(&n1, &n2, sizeof n1), 0);
                fallback += r != kGroundFound && f == kGroundFound ? 1 : 0;
            }
            for (size_t i = 0; i < 5; ++i) {
                const CPointXZ p = i < 4 ? ends[2 * i] : CPointXZ{outside.x, outside.z};
                const CPointXZ q = i < 4 ? ends[2 * i + 1] : CPointXZ{centre.x, centre.z};
                CPointXZ hit1{}, dir1{}, hit2{}, dir2{};
                const bool hit = TestWallCollision(course, p, q, hit2, dir2);
                ASSERT_EQ(nearby.TestWalls(p, q, hit1, dir1), hit);
                EXPECT_EQ(std::memcmp(&hit1, &hit2, sizeof hit1), 0);
                EXPECT_EQ(std::memcmp(&dir1, &dir2, sizeof dir1), 0);
                walls += hit ? 1 : 0;
            }
        }
    }
    EXPECT_GT(found, 5000);
    EXPECT_GT(fallback, 500);
    EXPECT_GT(walls, 500);
}

TEST(CourseQueries, GroundHeightWithoutGroupsIsNoGround) {
    const CCourseData empty;
    float height = 5;
    Vec3 normal;
    EXPECT_EQ(QueryGroundHeight(empty, At(0, 0), height, normal), kGroundMissing);
    EXPECT_EQ(height, kNoGroundHeight);
    height = 5;
    EXPECT_EQ(QueryFallbackGroundHeight(empty, At(0, 0), height, normal), kGroundMissing);
    EXPECT_EQ(height, kNoGroundHeight);
}

TEST(CourseQueries, IntersectSegments2D) {
    struct Case {
        const char* what;
        CPointXZ p, q, s1, s2;
        bool meets;
        CPointXZ point;
    };
    const Case cases[] = {
        {"crossing", {0, -5}, {0, 5}, {-5, 0}, {5, 0}, true, {0, 0}},
        {"crossing off centre", {2, -2}, {2, 6}, {0, 0}, {4, 4}, true, {2, 2}},
        {"movement ends on the line", {1, -4}, {1, 0}, {-5, 0}, {5, 0}, true, {1, 0}},
        {"movement starts on the line", {1, 0}, {1, 4}, {-5, 0}, {5, 0}, true, {1, 0}},
        {"touching the line's end point", {5, -1}, {5, 1}, {-5, 0}, {5, 0}, true, {5, 0}},
        {"short of the line", {1, -4}, {1, -0.01f}, {-5, 0}, {5, 0}, false, {}},
        {"past the line's end", {6, -1}, {6, 1}, {-5, 0}, {5, 0}, false, {}},
        {"parallel", {0, 0}, {10, 0}, {0, 0}, {10, 0}, false, {}},
        {"short of the line's far end", {0, 0}, {10, 10}, {0, 10}, {4, 6}, false, {}},
    };
    for (const Case& c : cases) {
        CPointXZ out{-99, -99};
        EXPECT_EQ(IntersectSegments2D(c.p, c.q, c.s1, c.s2, out), c.meets) << c.what;
        if (!c.meets) continue;
        EXPECT_NEAR(out.x, c.point.x, 1e-5) << c.what;
        EXPECT_NEAR(out.z, c.point.z, 1e-5) << c.what;
    }
}

// A closed square wall 0-100, listed so that edge 0 runs along z = 0 and the closing edge along x = 0.
constexpr CWallPoint kBox[] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};

TEST(CourseQueries, FindCrossedEdgePrefersTheClosingEdge) {
    CPointXZ hit;
    // Through the corner region: crosses edge 0 (z = 0) and the closing edge (x = 0).
    EXPECT_EQ(FindCrossedEdge({-10, 20}, {20, -10}, kBox, hit), 3);
    EXPECT_NEAR(hit.x, 0, 1e-5);
    EXPECT_NEAR(hit.z, 10, 1e-5);
    EXPECT_EQ(FindCrossedEdge({50, -10}, {50, 10}, kBox, hit), 0);
    EXPECT_NEAR(hit.x, 50, 1e-5);
    EXPECT_EQ(FindCrossedEdge({110, 50}, {90, 50}, kBox, hit), 1);
    EXPECT_EQ(FindCrossedEdge({20, 20}, {30, 30}, kBox, hit), -1);
    // No edges at all, or a single point: nothing to cross and nothing read outside the list.
    EXPECT_EQ(FindCrossedEdge({-10, 5}, {5, -10}, {}, hit), -1);
    EXPECT_EQ(FindCrossedEdge({-10, 5}, {5, -10}, std::span(kBox, 1), hit), -1);
}

TEST(CourseQueries, WallResponseTurnsTheEdgeByAQuarterPerTurnFactor) {
    struct Case {
        CPointXZ from, to;
        float turn;
        CPointXZ direction;
    };
    // A positive quarter turn takes (x, z) to (z, -x) in the row-vector Y rotation.
    const Case cases[] = {
        {{0, 0}, {50, 0}, 1, {0, -1}},
        {{0, 0}, {50, 0}, -1, {0, 1}},
        {{10, 10}, {10, 40}, 1, {1, 0}},
        {{10, 10}, {10, 40}, -1, {-1, 0}},
        {{0, 0}, {3, 4}, 0, {0.6f, 0.8f}},
        {{0, 0}, {3, 4}, 2, {-0.6f, -0.8f}},
    };
    for (const Case& c : cases) {
        const CPointXZ d = ComputeWallResponse(c.from, c.to, c.turn);
        EXPECT_NEAR(d.x, c.direction.x, 1e-5) << c.to.x << "," << c.to.z << " turn " << c.turn;
        EXPECT_NEAR(d.z, c.direction.z, 1e-5) << c.to.x << "," << c.to.z << " turn " << c.turn;
    }
}

// Two concentric square walls: an inner one (turn factor -1) and an outer one (turn factor 1).
constexpr CWallPoint kInner[] = {{40, 40, 0}, {60, 40, 0}, {60, 60, 0}, {40, 60, 0}};
const CWall kWalls[] = {{kBox, 1, {}}, {kInner, -1, {}}};

TEST(CourseQueries, WallCollisionUsesTheFirstCrossedWall) {
    CCourseData course;
    course.walls = kWalls;
    CPointXZ hit{-1, -1}, direction{-1, -1};
    // A long move out through both walls: the first wall in the list decides.
    ASSERT_TRUE(TestWallCollision(course, {50, 50}, {50, -10}, hit, direction));
    EXPECT_NEAR(hit.z, 0, 1e-5);
    EXPECT_NEAR(direction.x, 0, 1e-5);
    EXPECT_NEAR(direction.z, -1, 1e-5);  // edge 0 runs along +x, turned a quarter
    // Into the inner wall only: its own turn factor.
    ASSERT_TRUE(TestWallCollision(course, {30, 50}, {45, 50}, hit, direction));
    EXPECT_NEAR(hit.x, 40, 1e-5);
    EXPECT_NEAR(direction.x, 1, 1e-5);  // the closing edge runs along -z, turned a quarter back
    // No crossing: the outputs stay as they were.
    hit = {-7, -7};
    direction = {-8, -8};
    EXPECT_FALSE(TestWallCollision(course, {20, 20}, {25, 25}, hit, direction));
    EXPECT_EQ(hit.x, -7);
    EXPECT_EQ(direction.z, -8);
}

TEST(CourseQueries, WallEdgeBoxesGiveTheSameAnswersAsTestingEveryEdge) {
    // Edge 0 in one box, edges 1-2 in another; the closing edge is always tested.
    constexpr CWallEdgeBox kBoxes[] = {{0, 1, {0, 0}, {100, 0}}, {1, 2, {0, 0}, {100, 100}}};
    const CWall boxed[] = {{kBox, 1, kBoxes}};
    const CWall plain[] = {{kBox, 1, {}}};
    CCourseData withBoxes, without;
    withBoxes.walls = boxed;
    without.walls = plain;
    const CPointXZ moves[][2] = {
        {{-10, 20}, {20, -10}},  // edge 0 and the closing edge: the closing edge wins
        {{50, -10}, {50, 10}},   // edge 0
        {{110, 50}, {90, 50}},   // edge 1
        {{50, 110}, {50, 90}},   // edge 2
        {{20, 20}, {30, 30}},    // nothing
    };
    for (const auto& move : moves) {
        CPointXZ hitA{}, dirA{}, hitB{}, dirB{};
        const bool a = TestWallCollision(withBoxes, move[0], move[1], hitA, dirA);
        const bool b = TestWallCollision(without, move[0], move[1], hitB, dirB);
        EXPECT_EQ(a, b) << move[0].x << "," << move[0].z;
        EXPECT_EQ(hitA.x, hitB.x);
        EXPECT_EQ(hitA.z, hitB.z);
        EXPECT_EQ(dirA.x, dirB.x);
        EXPECT_EQ(dirA.z, dirB.z);
    }
}

TEST(CourseQueries, SegmentCrossesQuadReportsTheFirstEdgeInOrder) {
    const std::array<CPointXZ, 4> quad = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    CPointXZ hit;
    // Right through: crosses edge 1 (x = 10) and edge 3 (x = 0); edge 1 comes first.
    ASSERT_TRUE(SegmentCrossesQuad({-5, 5}, {15, 5}, quad, hit));
    EXPECT_NEAR(hit.x, 10, 1e-5);
    ASSERT_TRUE(SegmentCrossesQuad({5, -5}, {5, 5}, quad, hit));
    EXPECT_NEAR(hit.z, 0, 1e-5);
    EXPECT_FALSE(SegmentCrossesQuad({2, 2}, {8, 8}, quad, hit));
}

}  // namespace
