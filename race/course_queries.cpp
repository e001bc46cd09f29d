#include "race/course_queries.h"

#include <algorithm>
#include <cmath>

namespace {

float Cross(float ux, float uz, float wx, float wz) { return ux * wz - uz * wx; }

// Scales (x, z) to length 1 unless it is shorter than 1e-6; the signs of the cross products are
// the same either way.
void NormaliseIfLong(float& x, float& z) {
    const float length = std::sqrt(x * x + z * z);
    if (length >= 1e-6f) {
        x /= length;
        z /= length;
    }
}

GroundResult QueryGroupList(std::span<const CGroundGroup> groups, const Vec3& point, float& outHeight,
                            Vec3& outNormal) {
    outHeight = kNoGroundHeight;
    GroundResult result = kGroundMissing;
    for (const CGroundGroup& group : groups) {
        result = QueryPolygonHeight(point, group.polygons, group.boxMin, group.boxMax, outHeight, outNormal);
        if (result == kGroundFound) break;
    }
    return result;
}

// (x, z) of the direction turned about Y by angle, as a row vector times the Y rotation matrix.
CPointXZ RotateAboutY(float x, float z, float angle) {
    const Matrix rotation = MatrixRotationY(angle);
    const Vec3 turned = Vec3TransformNormal({x, 0, z}, rotation);
    return {turned.x, turned.z};
}

// The quick test's limits: coordinates it handles (no square in the full test comes near the float
// range), and its margin around zero, relative to the cross product's terms and absolute.
constexpr float kQuickLimit = 1e9f;
constexpr float kQuickMargin = 1e-6f, kQuickFloor = 1e-10f;

bool WithinQuickLimit(const CPointXZ& v) { return std::fabs(v.x) <= kQuickLimit && std::fabs(v.z) <= kQuickLimit; }

// The sign that the full test's cross product u x w, taken after scaling each vector to length 1,
// is sure to have: +1 or -1 where the cross product of the vectors as they are lies further from
// zero than the roundings of either can move it, 0 where that cannot be told. With coordinates
// within kQuickLimit, the scaling's roundings move the scaled cross product by less than 3.01
// float units in the last place (u) of its terms' sum M = |ux wz| + |uz wx| (over the lengths'
// product), plus far less than kQuickFloor; this product itself is off by at most 2.01 u M. The
// margin, 1e-6 M (about 17 u M) plus the floor, covers both.
int SureCrossSign(float ux, float uz, float wx, float wz) {
    const float p1 = ux * wz, p2 = uz * wx;
    const float cross = p1 - p2;
    const float margin = (std::fabs(p1) + std::fabs(p2)) * kQuickMargin + kQuickFloor;
    return cross > margin ? 1 : cross < -margin ? -1 : 0;
}

// The full test: the cross products of the scaled vectors at vertex 0 and vertex 2.
bool ScaledAnglesContain(const Vec3& point, std::span<const CPointXZ> vertices) {
    const size_t n = vertices.size();
    for (size_t k = 1; k < 5; k += 2) {
        const CPointXZ& a = vertices[(k - 1) % n];
        const CPointXZ& b = vertices[k % n];
        const CPointXZ& c = vertices[(k + n - 2) % n];
        float e1x = b.x - a.x, e1z = b.z - a.z;
        float e2x = c.x - a.x, e2z = c.z - a.z;
        float dx = point.x - a.x, dz = point.z - a.z;
        NormaliseIfLong(e1x, e1z);
        NormaliseIfLong(e2x, e2z);
        NormaliseIfLong(dx, dz);
        const float s1 = Cross(dx, dz, e1x, e1z);
        const float s2 = Cross(e2x, e2z, dx, dz);
        if (s1 * s2 < 0 || s1 < 0 || s2 < 0) return false;
    }
    return true;
}

}  // namespace

namespace {

// PointInConvexPolygon for at least three vertices, all within kQuickLimit, and a point within it.
// The full test says no when one of its four cross products is below zero and yes otherwise; where
// each of their signs is sure without the scaling (nearly always), the answer is the same without
// the square roots and divisions.
bool ContainsWithinLimit(const Vec3& point, std::span<const CPointXZ> vertices) {
    const size_t n = vertices.size();
    // The vertices of the two angles: 2 between 3 (0 for a triangle) and 1, then 0 between 1 and n-1;
    // that one first, as it turns away more of the points a race asks about.
    const std::array<std::array<size_t, 3>, 2> angles = {{{2, n == 3 ? size_t(0) : 3, 1}, {0, 1, n - 1}}};
    bool sure = true;
    for (const auto& [ia, ib, ic] : angles) {
        const CPointXZ& a = vertices[ia];
        const CPointXZ& b = vertices[ib];
        const CPointXZ& c = vertices[ic];
        const float dx = point.x - a.x, dz = point.z - a.z;
        const int s1 = SureCrossSign(dx, dz, b.x - a.x, b.z - a.z);
        if (s1 < 0) return false;
        const int s2 = SureCrossSign(c.x - a.x, c.z - a.z, dx, dz);
        if (s2 < 0) return false;
        sure = sure && s1 > 0 && s2 > 0;
    }
    return sure || ScaledAnglesContain(point, vertices);
}

bool VerticesWithinQuickLimit(std::span<const CPointXZ> vertices) {
    return std::all_of(vertices.begin(), vertices.end(), WithinQuickLimit);
}

// The ground of one group; kWithinLimit: the point and every polygon's vertices are known to lie
// within kQuickLimit.
template <bool kWithinLimit>
GroundResult GroupHeight(const Vec3& point, std::span<const CGroundPolygon> polygons, const CPointXZ& boxMin,
                         const CPointXZ& boxMax, float& outHeight, Vec3& outNormal) {
    if (point.x < boxMin.x || point.x > boxMax.x || point.z < boxMin.z || point.z > boxMax.z) return kGroundMissing;
    for (const CGroundPolygon& polygon : polygons) {
        const bool inside = kWithinLimit && polygon.vertices.size() >= 3 ? ContainsWithinLimit(point, polygon.vertices)
                                                                         : PointInConvexPolygon(point, polygon.vertices);
        if (!inside) continue;
        if (std::fabs(polygon.b) < 1e-5f) return kGroundVertical;
        outHeight = -(polygon.a * point.x + polygon.c * point.z + polygon.d) / polygon.b;
        outNormal = polygon.normal;
        return kGroundFound;
    }
    return kGroundMissing;
}

}  // namespace

bool PointInConvexPolygon(const Vec3& point, std::span<const CPointXZ> vertices) {
    if (vertices.size() < 3) return false;
    if (!WithinQuickLimit({point.x, point.z}) || !VerticesWithinQuickLimit(vertices))
        return ScaledAnglesContain(point, vertices);
    return ContainsWithinLimit(point, vertices);
}

GroundResult QueryPolygonHeight(const Vec3& point, std::span<const CGroundPolygon> polygons, const CPointXZ& boxMin,
                                const CPointXZ& boxMax, float& outHeight, Vec3& outNormal) {
    return GroupHeight<false>(point, polygons, boxMin, boxMax, outHeight, outNormal);
}

namespace {

// The ground groups that the region reaches. A group the region lies wholly beside has every point
// of the region wholly beside its box too.
CGroupPick PickGroups(std::span<const CGroundGroup> groups, const CQueryRegion& r) {
    CGroupPick pick;
    if (!r.usable || groups.size() > 0xFFFF) return pick;
    pick.withinLimit = WithinQuickLimit({r.minX, r.minZ}) && WithinQuickLimit({r.maxX, r.maxZ});
    for (size_t i = 0; i < groups.size(); ++i) {
        const CGroundGroup& g = groups[i];
        if (r.maxX < g.boxMin.x || r.minX > g.boxMax.x || r.maxZ < g.boxMin.z || r.minZ > g.boxMax.z) continue;
        if (pick.count == CGroupPick::kMaxPicked) return pick;
        pick.index[pick.count++] = uint16_t(i);
        for (const CGroundPolygon& polygon : g.polygons)
            pick.withinLimit = pick.withinLimit && VerticesWithinQuickLimit(polygon.vertices);
    }
    pick.complete = true;
    return pick;
}

// QueryGroupList over the picked groups of a point inside the region: the groups passed over would
// each find the point outside their box, so without ground the answer is that of the list's last
// group when it was picked, and missing ground otherwise.
template <bool kWithinLimit>
GroundResult QueryPickedGroups(std::span<const CGroundGroup> groups, const CGroupPick& pick, const Vec3& point,
                               float& outHeight, Vec3& outNormal) {
    outHeight = kNoGroundHeight;
    GroundResult result = kGroundMissing;
    for (size_t k = 0; k < pick.count; ++k) {
        const CGroundGroup& group = groups[pick.index[k]];
        result = GroupHeight<kWithinLimit>(point, group.polygons, group.boxMin, group.boxMax, outHeight, outNormal);
        if (result == kGroundFound) return result;
    }
    const bool lastPicked = pick.count > 0 && size_t(pick.index[pick.count - 1]) + 1 == groups.size();
    return lastPicked ? result : kGroundMissing;
}

GroundResult QueryPicked(std::span<const CGroundGroup> groups, const CGroupPick& pick, const Vec3& point,
                         float& outHeight, Vec3& outNormal) {
    return pick.withinLimit ? QueryPickedGroups<true>(groups, pick, point, outHeight, outNormal)
                            : QueryPickedGroups<false>(groups, pick, point, outHeight, outNormal);
}

}  // namespace

GroundResult QueryGroundHeight(const CCourseData& course, const Vec3& point, float& outHeight, Vec3& outNormal) {
    return QueryGroupList(course.groundGroups, point, outHeight, outNormal);
}

GroundResult QueryFallbackGroundHeight(const CCourseData& course, const Vec3& point, float& outHeight,
                                       Vec3& outNormal) {
    return QueryGroupList(course.fallbackGroups, point, outHeight, outNormal);
}

bool IntersectSegments2D(const CPointXZ& p, const CPointXZ& q, const CPointXZ& s1, const CPointXZ& s2,
                         CPointXZ& outPoint) {
    const auto beyond = [](float a, float b, float c, float d) {  // a and b both above, or both below, c and d
        return (a > c && a > d && b > c && b > d) || (a < c && a < d && b < c && b < d);
    };
    if (beyond(p.x, q.x, s1.x, s2.x) || beyond(p.z, q.z, s1.z, s2.z)) return false;
    const float sx = s2.x - s1.x, sz = s2.z - s1.z;
    const float mx = q.x - p.x, mz = q.z - p.z;
    const float den = sx * mz - sz * mx;
    if (std::fabs(den) < 1e-6f) return false;
    const float t = (sx * (s1.z - p.z) - sz * (s1.x - p.x)) / den;
    if (t < 0 || t > 1) return false;
    const float u = (mx * (s1.z - p.z) - mz * (s1.x - p.x)) / den;
    if (u < 0 || u > 1) return false;
    outPoint = {p.x + t * mx, p.z + t * mz};
    return true;
}

namespace {

// A movement p->q against the edges of a closed polyline (edge i joins point i and i+1).
struct CWallMove {
    CPointXZ p, q;
    float minX, maxX, minZ, maxZ;
    CWallMove(const CPointXZ& from, const CPointXZ& to)
        : p(from), q(to), minX(std::min(from.x, to.x)), maxX(std::max(from.x, to.x)), minZ(std::min(from.z, to.z)),
          maxZ(std::max(from.z, to.z)) {}
    bool Reaches(const CWallEdgeBox& box) const {
        return !(maxX < box.boxMin.x || minX > box.boxMax.x || maxZ < box.boxMin.z || minZ > box.boxMax.z);
    }
    bool Crosses(std::span<const CWallPoint> points, size_t i, size_t j, CPointXZ& hit) const {
        return IntersectSegments2D(p, q, {points[i].x, points[i].z}, {points[j].x, points[j].z}, hit);
    }
    // The answer after the search of edges 0 to n-2 found edge `found` (or -1): the closing edge
    // wins over it.
    int Answer(std::span<const CWallPoint> points, int found, const CPointXZ& foundHit, CPointXZ& outPoint) const {
        CPointXZ hit;
        if (Crosses(points, points.size() - 1, 0, hit)) {
            outPoint = hit;
            return int(points.size() - 1);
        }
        if (found >= 0) outPoint = foundHit;
        return found;
    }
};

// The crossed edge of a closed polyline, testing only the edges inside boxes the movement
// reaches. A box the movement lies wholly beside holds only edges the segment test would reject
// on its first check, so the result is the same as testing every edge in order.
int FindCrossedEdgeInBoxes(const CPointXZ& p, const CPointXZ& q, std::span<const CWallPoint> points,
                           std::span<const CWallEdgeBox> boxes, CPointXZ& outPoint) {
    const size_t n = points.size();
    if (n < 2) return -1;
    const CWallMove move(p, q);
    CPointXZ hit;
    for (const CWallEdgeBox& box : boxes) {
        if (!move.Reaches(box)) continue;
        const size_t first = size_t(std::max(box.firstEdge, 0));
        const size_t end = std::min(first + size_t(std::max(box.edgeCount, 0)), n - 1);
        for (size_t i = first; i < end; ++i)
            if (move.Crosses(points, i, i + 1, hit)) return move.Answer(points, int(i), hit, outPoint);
    }
    return move.Answer(points, -1, hit, outPoint);
}

// The wall's edges in the boxes the region reaches, less those the region lies wholly beside in x
// or z: for a movement inside the region the segment test rejects those on its first check.
CEdgePick PickEdges(const CWall& wall, const CQueryRegion& r) {
    CEdgePick pick;
    const size_t n = wall.points.size();
    if (!r.usable || n < 2 || n > 0xFFFF || wall.edgeBoxes.size() > 0xFFFF) return pick;
    const auto beside = [](float low, float high, float a, float b) { return (low > a && low > b) || (high < a && high < b); };
    for (size_t b = 0; b < wall.edgeBoxes.size(); ++b) {
        const CWallEdgeBox& box = wall.edgeBoxes[b];
        if (r.maxX < box.boxMin.x || r.minX > box.boxMax.x || r.maxZ < box.boxMin.z || r.minZ > box.boxMax.z) continue;
        const size_t first = size_t(std::max(box.firstEdge, 0));
        const size_t end = std::min(first + size_t(std::max(box.edgeCount, 0)), n - 1);
        for (size_t i = first; i < end; ++i) {
            const CWallPoint& s1 = wall.points[i];
            const CWallPoint& s2 = wall.points[i + 1];
            if (beside(r.minX, r.maxX, s1.x, s2.x) || beside(r.minZ, r.maxZ, s1.z, s2.z)) continue;
            if (pick.count == CEdgePick::kMaxPicked) return pick;
            pick.edge[pick.count] = uint16_t(i);
            pick.box[pick.count++] = uint16_t(b);
        }
    }
    pick.complete = true;
    return pick;
}

// FindCrossedEdgeInBoxes over the picked edges of a movement inside the region: each edge is
// tested when the movement reaches its box.
int FindCrossedPickedEdge(const CPointXZ& p, const CPointXZ& q, const CWall& wall, const CEdgePick& pick,
                          CPointXZ& outPoint) {
    if (wall.points.size() < 2) return -1;
    const CWallMove move(p, q);
    CPointXZ hit;
    int lastBox = -1;
    bool reached = false;
    for (size_t k = 0; k < pick.count; ++k) {
        if (pick.box[k] != lastBox) {
            lastBox = pick.box[k];
            reached = move.Reaches(wall.edgeBoxes[size_t(lastBox)]);
        }
        const size_t i = pick.edge[k];
        if (reached && move.Crosses(wall.points, i, i + 1, hit)) return move.Answer(wall.points, int(i), hit, outPoint);
    }
    return move.Answer(wall.points, -1, hit, outPoint);
}

// The wall's answer for a movement: the crossed edge's point and response direction.
bool AnswerWall(const CWall& wall, int k, const CPointXZ& hit, CPointXZ& outPoint, CPointXZ& outDirection) {
    if (k < 0) return false;
    const size_t n = wall.points.size();
    const CWallPoint& a = wall.points[size_t(k)];
    const CWallPoint& b = wall.points[(size_t(k) + 1) % n];
    outPoint = hit;
    outDirection = ComputeWallResponse({a.x, a.z}, {b.x, b.z}, wall.turnFactor);
    return true;
}

}  // namespace

int FindCrossedEdge(const CPointXZ& p, const CPointXZ& q, std::span<const CWallPoint> points, CPointXZ& outPoint) {
    const CWallEdgeBox all{0, int32_t(points.size()), {-1e30f, -1e30f}, {1e30f, 1e30f}};
    return FindCrossedEdgeInBoxes(p, q, points, std::span(&all, 1), outPoint);
}

CPointXZ ComputeWallResponse(const CPointXZ& edgeStart, const CPointXZ& edgeEnd, float turnFactor) {
    float x = edgeEnd.x - edgeStart.x, z = edgeEnd.z - edgeStart.z;
    const float length = std::sqrt(x * x + z * z);
    if (length > 0) {
        x /= length;
        z /= length;
    }
    return RotateAboutY(x, z, turnFactor * 1.5707963f);
}

bool TestWallCollision(const CCourseData& course, const CPointXZ& p, const CPointXZ& q, CPointXZ& outPoint,
                       CPointXZ& outDirection) {
    for (const CWall& wall : course.walls) {
        CPointXZ hit;
        const int k = wall.edgeBoxes.empty() ? FindCrossedEdge(p, q, wall.points, hit)
                                             : FindCrossedEdgeInBoxes(p, q, wall.points, wall.edgeBoxes, hit);
        if (AnswerWall(wall, k, hit, outPoint, outDirection)) return true;
    }
    return false;
}

void CQueryRegion::Add(float x, float z) {
    if (std::isnan(x) || std::isnan(z)) usable = false;
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
}

void CCourseNearby::Pick(const CCourseData& course, CQueryRegion region) {
    course_ = &course;
    region.minX -= kReach, region.maxX += kReach, region.minZ -= kReach, region.maxZ += kReach;
    region_ = region;
    ground_ = PickGroups(course.groundGroups, region_);
    fallbackPicked_ = false;
    walls_ = {};
    for (size_t w = 0; w < std::min(course.walls.size(), kMaxWalls); ++w)
        walls_[w] = PickEdges(course.walls[w], region_);
}

namespace {

// The region around points of the x/z plane (CPointXZ or Vec3), and whether it holds them all.
template <class Point>
CQueryRegion RegionOf(std::span<const Point> points) {
    CQueryRegion region;
    for (const Point& p : points) region.Add(p.x, p.z);
    return region;
}
template <class Point>
bool HoldsAll(const CQueryRegion& region, std::span<const Point> points) {
    return std::all_of(points.begin(), points.end(), [&](const Point& p) { return region.Holds(p.x, p.z); });
}

}  // namespace

void CCourseNearby::Cover(const CCourseData& course, std::span<const CPointXZ> points) {
    if (course_ != &course || !HoldsAll(region_, points)) Pick(course, RegionOf(points));
}

void CCourseNearby::Cover(const CCourseData& course, std::span<const Vec3> points) {
    if (course_ != &course || !HoldsAll(region_, points)) Pick(course, RegionOf(points));
}

GroundResult CCourseNearby::Ground(const Vec3& point, float& outHeight, Vec3& outNormal) {
    if (!course_) return QueryGroupList({}, point, outHeight, outNormal);
    if (!ground_.complete || !region_.Holds(point.x, point.z)) return QueryGroundHeight(*course_, point, outHeight, outNormal);
    return QueryPicked(course_->groundGroups, ground_, point, outHeight, outNormal);
}

GroundResult CCourseNearby::Fallback(const Vec3& point, float& outHeight, Vec3& outNormal) {
    if (!course_) return QueryGroupList({}, point, outHeight, outNormal);
    if (!fallbackPicked_) {
        fallback_ = PickGroups(course_->fallbackGroups, region_);
        fallbackPicked_ = true;
    }
    if (!fallback_.complete || !region_.Holds(point.x, point.z))
        return QueryFallbackGroundHeight(*course_, point, outHeight, outNormal);
    return QueryPicked(course_->fallbackGroups, fallback_, point, outHeight, outNormal);
}

bool CCourseNearby::TestWalls(const CPointXZ& p, const CPointXZ& q, CPointXZ& outPoint, CPointXZ& outDirection) const {
    if (!course_) return false;
    if (!region_.Holds(p.x, p.z) || !region_.Holds(q.x, q.z))
        return TestWallCollision(*course_, p, q, outPoint, outDirection);
    for (size_t w = 0; w < course_->walls.size(); ++w) {
        const CWall& wall = course_->walls[w];
        CPointXZ hit;
        int k;
        if (wall.edgeBoxes.empty()) {
            k = FindCrossedEdge(p, q, wall.points, hit);
        } else if (w < kMaxWalls && walls_[w].complete) {
            k = FindCrossedPickedEdge(p, q, wall, walls_[w], hit);
        } else {
            k = FindCrossedEdgeInBoxes(p, q, wall.points, wall.edgeBoxes, hit);
        }
        if (AnswerWall(wall, k, hit, outPoint, outDirection)) return true;
    }
    return false;
}

bool SegmentCrossesQuad(const CPointXZ& p, const CPointXZ& q, const std::array<CPointXZ, 4>& corners,
                        CPointXZ& outPoint) {
    for (size_t i = 0; i < 4; ++i)
        if (IntersectSegments2D(p, q, corners[i], corners[(i + 1) % 4], outPoint)) return true;
    return false;
}
