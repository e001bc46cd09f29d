#pragma once
// Collision queries over a course: point in polygon, ground height under a point, segment
// against segment, movement against the walls, movement against a car's quad. They allocate
// nothing and work in the x/z plane; p is the earlier and q the later position. Only a car's
// CCourseNearby keeps state: which parts of the course are near it, never what a query answers.

#include <array>
#include <cstdint>
#include <span>

#include "race/course_data.h"
#include "core/math.h"

// Results of the ground-height queries.
enum GroundResult : int32_t {
    kGroundFound = 0,     // height and normal written
    kGroundMissing = 1,   // no polygon contains the point
    kGroundVertical = 2,  // the containing polygon's plane is vertical
};

// The height a ground query writes first: it stays when no ground is found.
inline constexpr float kNoGroundHeight = 9999.0f;

// True when (point.x, point.z) lies inside or on the edge of the convex polygon. Only the angles
// at vertex 0 and vertex 2 are tested. Fewer than three vertices contain nothing.
bool PointInConvexPolygon(const Vec3& point, std::span<const CPointXZ> vertices);

// Ground of one group: the first polygon that contains the point decides.
GroundResult QueryPolygonHeight(const Vec3& point, std::span<const CGroundPolygon> polygons, const CPointXZ& boxMin,
                                const CPointXZ& boxMax, float& outHeight, Vec3& outNormal);

// Over the course's primary (or fallback) groups in order, stopping at the first that finds
// ground. The height is set to kNoGroundHeight first; a course without groups has no ground.
GroundResult QueryGroundHeight(const CCourseData& course, const Vec3& point, float& outHeight, Vec3& outNormal);
GroundResult QueryFallbackGroundHeight(const CCourseData& course, const Vec3& point, float& outHeight,
                                       Vec3& outNormal);

// True when segment p-q meets segment s1-s2 (end points included); writes the meeting point.
bool IntersectSegments2D(const CPointXZ& p, const CPointXZ& q, const CPointXZ& s1, const CPointXZ& s2,
                         CPointXZ& outPoint);

// The index of the edge of a closed polyline that p-q crosses, or -1. Edge i runs from point i to
// point i+1; the closing edge (last point to point 0) wins over any earlier edge. Fewer than two
// points have no edge.
int FindCrossedEdge(const CPointXZ& p, const CPointXZ& q, std::span<const CWallPoint> points, CPointXZ& outPoint);

// The edge direction, normalised, turned about the vertical axis by turnFactor x pi/2.
CPointXZ ComputeWallResponse(const CPointXZ& edgeStart, const CPointXZ& edgeEnd, float turnFactor);

// True when p->q crosses a wall of the course; the first such wall in list order decides. Writes
// the crossing point and the response direction; without a crossing the outputs are left alone.
bool TestWallCollision(const CCourseData& course, const CPointXZ& p, const CPointXZ& q, CPointXZ& outPoint,
                       CPointXZ& outDirection);

// The x/z box around several points (a car's corners), for picking once the course boxes that
// queries inside it can reach. A point that is not a number makes it unusable.
struct CQueryRegion {
    float minX = 1e38f, maxX = -1e38f, minZ = 1e38f, maxZ = -1e38f;
    bool usable = true;
    void Add(float x, float z);
    // The point lies inside (edges included); never for a point that is not a number.
    bool Holds(float x, float z) const { return usable && x >= minX && x <= maxX && z >= minZ && z <= maxZ; }
};

// Indices of the ground groups that a region reaches, in list order. Incomplete when the region
// is unusable or more groups than fit are reached; the queries then test the whole list.
struct CGroupPick {
    static constexpr size_t kMaxPicked = 64;
    std::array<uint16_t, kMaxPicked> index{};
    uint16_t count = 0;
    bool complete = false;
    bool withinLimit = false;  // the region and the picked groups' vertices lie within the quick test's limit
};

// The edges of a wall that movements inside a region can cross, each with its edge box, in the
// order the wall test meets them. Incomplete as CGroupPick is (the wall is then tested whole).
struct CEdgePick {
    static constexpr size_t kMaxPicked = 64;
    std::array<uint16_t, kMaxPicked> edge{}, box{};
    uint16_t count = 0;
    bool complete = false;
};

// The ground and wall queries of one car, over the course near it: the ground groups and the wall
// edges that a region around the car reaches are picked when the car leaves the region (the
// fallback groups when first asked for), and kept while it stays inside. Queries give what
// QueryGroundHeight, QueryFallbackGroundHeight and TestWallCollision give; a point or movement
// outside the region is queried over every group and box.
class CCourseNearby {
public:
    static constexpr float kReach = 150;    // the region's margin around the points it is picked for
    static constexpr size_t kMaxWalls = 4;  // walls beyond these are tested whole

    // Keeps the picks, or makes new ones around the points, so that they cover every point.
    void Cover(const CCourseData& course, std::span<const CPointXZ> points);
    void Cover(const CCourseData& course, std::span<const Vec3> points);

    // The queries on the course last covered.
    GroundResult Ground(const Vec3& point, float& outHeight, Vec3& outNormal);
    GroundResult Fallback(const Vec3& point, float& outHeight, Vec3& outNormal);
    bool TestWalls(const CPointXZ& p, const CPointXZ& q, CPointXZ& outPoint, CPointXZ& outDirection) const;

private:
    void Pick(const CCourseData& course, CQueryRegion region);

    const CCourseData* course_ = nullptr;
    CQueryRegion region_;
    CGroupPick ground_, fallback_;
    bool fallbackPicked_ = false;
    std::array<CEdgePick, kMaxWalls> walls_;
};

// True when p-q crosses one of the quad's edges (corner i to corner i+1 mod 4), tested in order;
// writes the meeting point of the first.
bool SegmentCrossesQuad(const CPointXZ& p, const CPointXZ& q, const std::array<CPointXZ, 4>& corners,
                        CPointXZ& outPoint);
