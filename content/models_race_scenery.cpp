// Course scenery: for each course its sky, the land around it (a height field that follows the
// course and rises into hills away from it), and the roadside objects its scenery list names,
// placed outside the walls and clear of every part of the course; the course and map models with
// their draw types; the passing objects and the course-map markers.

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "content/courses.h"
#include "content/models.h"
#include "content/race_models.h"
#include "content/race_shapes.h"
#include "layouts/course_scenery_lists.h"

namespace content {

namespace {

// A full turn in radians, used for ring angles and for random headings.
constexpr float kTwoPi = 6.2831853f;

// Mixes two 32-bit values into one scattered value, so the same inputs give the same result on
// every call. Scenery therefore lands in the same places each time a model is built. Unsigned
// multiplication wraps, so overflow is well defined.
uint32_t Hash(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}
// Maps a hash to [0, 0.9999] in steps of 1/10000 and never reaches 1. For example, h = 123456
// gives 3456 / 10000 = 0.3456.
float Unit(uint32_t h) { return float(h % 10000u) / 10000.0f; }

// ---- Looks of the courses.
struct Theme {
    // Colours for the sky gradient, the ground mottle, plants, rock and the course's accent pieces
    // (roofs, banners, sign faces).
    Colour skyTop, skyHorizon, ground, groundAlt, foliage, rock, accent;
    float hills;  // height of the hills away from the course
};

// Returns one fixed look per course index. Any index other than 0 to 10 falls back to the default,
// which, like course 7, has hills of 0 and so leaves the land flat away from the course.
Theme ThemeOf(int course) {
    switch (course) {
    case 0: return {{0.3f, 0.55f, 0.95f}, {0.78f, 0.88f, 1}, {0.32f, 0.58f, 0.26f}, {0.4f, 0.62f, 0.3f}, {0.2f, 0.5f, 0.2f}, {0.5f, 0.5f, 0.5f}, {0.9f, 0.15f, 0.15f}, 500};
    case 1: return {{0.2f, 0.5f, 0.95f}, {0.8f, 0.92f, 1}, {0.86f, 0.78f, 0.55f}, {0.8f, 0.72f, 0.5f}, {0.25f, 0.6f, 0.2f}, {0.6f, 0.55f, 0.45f}, {0.1f, 0.4f, 0.9f}, 300};
    case 2: return {{0.35f, 0.6f, 0.9f}, {0.85f, 0.9f, 0.95f}, {0.22f, 0.45f, 0.18f}, {0.28f, 0.5f, 0.2f}, {0.12f, 0.38f, 0.14f}, {0.45f, 0.45f, 0.42f}, {0.95f, 0.95f, 0.95f}, 1400};
    case 3: return {{0.01f, 0.01f, 0.05f}, {0.06f, 0.05f, 0.16f}, {0.36f, 0.2f, 0.12f}, {0.3f, 0.16f, 0.1f}, {0.2f, 0.35f, 0.15f}, {0.55f, 0.28f, 0.16f}, {0.2f, 1, 0.5f}, 900};
    case 4: return {{0.4f, 0.62f, 0.92f}, {0.85f, 0.9f, 0.95f}, {0.45f, 0.56f, 0.34f}, {0.5f, 0.58f, 0.38f}, {0.25f, 0.45f, 0.2f}, {0.55f, 0.55f, 0.55f}, {1, 0.6f, 0.1f}, 250};
    case 5: return {{0.25f, 0.18f, 0.4f}, {0.95f, 0.55f, 0.3f}, {0.86f, 0.88f, 0.95f}, {0.78f, 0.8f, 0.9f}, {0.08f, 0.26f, 0.16f}, {0.4f, 0.38f, 0.42f}, {1, 0.4f, 0.1f}, 2200};
    case 6: return {{0.15f, 0.45f, 0.95f}, {0.75f, 0.88f, 1}, {0.62f, 0.56f, 0.4f}, {0.5f, 0.55f, 0.3f}, {0.3f, 0.55f, 0.2f}, {0.55f, 0.48f, 0.38f}, {1, 1, 1}, 1200};
    case 7: return {{0.55f, 0.57f, 0.63f}, {0.72f, 0.74f, 0.78f}, {0.3f, 0.3f, 0.33f}, {0.34f, 0.34f, 0.37f}, {0.2f, 0.4f, 0.22f}, {0.45f, 0.45f, 0.5f}, {1, 0.2f, 0.6f}, 0};
    case 8: return {{0.3f, 0.55f, 0.95f}, {0.8f, 0.9f, 1}, {0.28f, 0.6f, 0.25f}, {0.35f, 0.65f, 0.28f}, {0.15f, 0.45f, 0.17f}, {0.5f, 0.5f, 0.48f}, {0.1f, 0.5f, 0.9f}, 400};
    case 9: return {{0.45f, 0.6f, 0.9f}, {0.95f, 0.88f, 0.7f}, {0.58f, 0.6f, 0.3f}, {0.5f, 0.55f, 0.26f}, {0.25f, 0.45f, 0.15f}, {0.6f, 0.5f, 0.4f}, {0.6f, 0.15f, 0.3f}, 900};
    case 10: return {{0.04f, 0.01f, 0.1f}, {0.3f, 0.1f, 0.32f}, {0.42f, 0.32f, 0.2f}, {0.38f, 0.28f, 0.18f}, {0.25f, 0.4f, 0.2f}, {0.4f, 0.3f, 0.22f}, {0.1f, 1, 0.9f}, 500};
    default: return {{0.3f, 0.55f, 0.95f}, {0.8f, 0.9f, 1}, {0.35f, 0.6f, 0.3f}, {0.4f, 0.62f, 0.32f}, {0.2f, 0.5f, 0.2f}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}, 0};
    }
}

// ---- The land: the course's lowest edge height near it, hills away from it.
class Land {
public:
    // Holds references into BuiltCourses() and CourseDescriptions(), so those containers must
    // outlive every Land and must not reallocate. The course index must be valid for both. One
    // pass over the centre line records low_, the lowest of the two edge heights and the centre
    // height at each point, and also the x/z bounding box of the centre line. The seed differs per
    // course; for example, course 2 gives 2 * 7919 + 17 = 15855.
    explicit Land(int course) : c_(BuiltCourses()[size_t(course)]), d_(CourseDescriptions()[size_t(course)]), theme_(ThemeOf(course)) {
        const size_t n = c_.points.size();
        // Sentinels, so that the first point sets both the minimum and the maximum.
        minX_ = minZ_ = 1e30f;
        maxX_ = maxZ_ = -1e30f;
        for (size_t i = 0; i < n; ++i) {
            low_.push_back(std::min({c_.leftEdge[i].y, c_.rightEdge[i].y, c_.points[i].y}));
            minX_ = std::min(minX_, c_.points[i].x);
            maxX_ = std::max(maxX_, c_.points[i].x);
            minZ_ = std::min(minZ_, c_.points[i].z);
            maxZ_ = std::max(maxZ_, c_.points[i].z);
        }
        seed_ = uint32_t(course) * 7919u + 17u;
    }

    const BuiltCourse& Course() const { return c_; }
    const CourseDescription& Description() const { return d_; }
    const Theme& Look() const { return theme_; }
    float CentreX() const { return (minX_ + maxX_) / 2; }
    float CentreZ() const { return (minZ_ + maxZ_) / 2; }
    // Half the larger side of the bounding box. For example, x spanning 0..8000 and z spanning
    // 0..5000 gives 4000. The sky, ground, scatter and sea all size themselves from this value.
    float Extent() const { return std::max(maxX_ - minX_, maxZ_ - minZ_) / 2; }
    // Where the outer edge of the run-off lies from the centre line.
    float EdgeOffset() const { return *std::max_element(c_.halfWidths.begin(), c_.halfWidths.end()) + d_.runOff + 60; }

    // Distance from (x, z) to the centre line and the nearest point's index.
    float DistanceToCourse(float x, float z, size_t* nearest = nullptr) const {
        // Treats the centre line as a closed loop, with the last point joining the first. The
        // point is projected onto each segment with t clamped to [0, 1], and the smallest squared
        // distance is kept, so this costs O(n) per call. `nearest` receives the index of the
        // winning segment's first point.
        float best = 1e30f;
        size_t at = 0;
        const size_t n = c_.points.size();
        for (size_t i = 0; i < n; ++i) {
            const auto& a = c_.points[i];
            const auto& b = c_.points[(i + 1) % n];
            const float dx = b.x - a.x, dz = b.z - a.z;
            const float len2 = dx * dx + dz * dz;
            // Worked example: a = (0,0), b = (10,0) and the point (4,3) give t = 0.4, so the
            // distance is 3. A zero-length segment falls back to its start point instead of
            // dividing by zero.
            const float t = len2 > 0 ? std::clamp(((x - a.x) * dx + (z - a.z) * dz) / len2, 0.0f, 1.0f) : 0;
            const float px = a.x + dx * t - x, pz = a.z + dz * t - z;
            const float d = px * px + pz * pz;
            if (d < best) {
                best = d;
                at = i;
            }
        }
        if (nearest) *nearest = at;
        return std::sqrt(best);
    }

    // Ground height: just under the lowest road edge beside the course, blending into the course
    // heights around and rising into hills further out.
    float Height(float x, float z) const {
        // Inverse-distance weighting of low_ with w = 1 / (d² + 250²)^1.5. The 250² term keeps
        // each weight finite at a course point. Close to the course, nearby points dominate; far
        // from it, the result tends to a broad average of course heights.
        double sum = 0, weight = 0;
        for (size_t i = 0; i < c_.points.size(); ++i) {
            const double dx = c_.points[i].x - x, dz = c_.points[i].z - z;
            const double w = 1.0 / std::pow(dx * dx + dz * dz + 250.0 * 250.0, 1.5);
            sum += w * low_[i];
            weight += w;
        }
        // Every Height call also walks the whole course here, so the cost grows with the number of
        // course points.
        const float d = DistanceToCourse(x, z);
        // `away` is 0 within 900 of the centre line and 1 beyond 4900. Squaring it gives the hills
        // a gentle start. For example, d = 2900 gives away = 0.5, which scales the hill by 0.25.
        const float away = std::clamp((d - 900) / 4000, 0.0f, 1.0f);
        // The sin·cos term lies in [-1, 1], so the hill factor ranges from 0.1 to 1.0 times
        // theme_.hills. The seed shifts the pattern per course. The result is then set 8 below the
        // weighted edge height so the ground stays under the road.
        const float hill = theme_.hills * away * away * (0.55f + 0.45f * std::sin(x * 0.00031f + float(seed_)) * std::cos(z * 0.00027f));
        return float(sum / weight) - 8 + hill;
    }

    // Spots beside the course: `beyond` past the run-off's edge, every `spacing` units of the
    // course, jittered; kept only where they stay clear of every part of the course by `clear`.
    struct Spot {
        // `heading` is the course direction at the source point, turned half a turn for spots on
        // the second side. `point` is the index of that course point, or -1 for scattered spots.
        float x, y, z, heading;
        int point;
    };
    // Steps along the course in strides of `every` points, with at least 1 per stride. For
    // example, length 10000 over 500 points gives 20 units per point, so spacing 520 gives every =
    // 26. `sides` is a bit mask: bit 0 is the side along (-sin, cos) of the heading, bit 1 is the
    // opposite side, and 3 means both.
    std::vector<Spot> Roadside(float beyond, float spacing, uint32_t seed, float clear, int sides = 3) const {
        std::vector<Spot> spots;
        const size_t n = c_.points.size();
        const float pointSpacing = c_.length / float(n);
        const int every = std::max(1, int(spacing / pointSpacing));
        for (size_t i = 0; i < n; i += size_t(every)) {
            const auto& p = c_.points[i];
            const auto& q = c_.points[(i + 1) % n];
            const float heading = std::atan2(q.z - p.z, q.x - p.x);
            for (int side = 0; side < 2; ++side) {
                if (!(sides & (1 << side))) continue;
                // The hash key combines the point index and the side, so each side of each point
                // gets its own repeatable jitter.
                const uint32_t h = Hash(seed, uint32_t(i * 2 + size_t(side)));
                // Dropping hashes divisible by 5 skips about one spot in five, which leaves
                // irregular gaps.
                if (h % 5 == 0) continue;  // gaps
                const float sign = side == 0 ? 1.0f : -1.0f;
                // The distance from the centre line falls between EdgeOffset + beyond and
                // EdgeOffset + 2·beyond, and the shift along the course lies within ±spacing/4.
                const float offset = EdgeOffset() + beyond + Unit(h) * beyond;
                const float along = (Unit(h >> 8) - 0.5f) * spacing * 0.5f;
                const float x = p.x - std::sin(heading) * offset * sign + std::cos(heading) * along;
                const float z = p.z + std::cos(heading) * offset * sign + std::sin(heading) * along;
                // The test covers the whole course, not just the source point, so spots are
                // dropped where another stretch of the course passes nearby.
                if (DistanceToCourse(x, z) < EdgeOffset() + clear) continue;
                spots.push_back({x, Height(x, z), z, heading + (side == 0 ? 0.0f : 3.14159265f), int(i)});
            }
        }
        return spots;
    }

    // Spots scattered over the land between two distances from the course.
    std::vector<Spot> Scatter(int count, float nearest, float farthest, uint32_t seed) const {
        // Draws points uniformly in a square of half side Extent + farthest around the centre. A
        // point is kept only if its distance from the centre line lies in [EdgeOffset + nearest,
        // EdgeOffset + farthest]. The loop gives up after 20·count tries, so fewer spots than
        // asked for, or none, can come back. Callers that use spots[0] check for empty first.
        std::vector<Spot> spots;
        const float reach = Extent() + farthest;
        for (int k = 0; spots.size() < size_t(count) && k < count * 20; ++k) {
            const uint32_t h = Hash(seed, uint32_t(k));
            const float x = CentreX() + (Unit(h) * 2 - 1) * reach, z = CentreZ() + (Unit(h >> 9) * 2 - 1) * reach;
            const float d = DistanceToCourse(x, z);
            if (d < EdgeOffset() + nearest || d > EdgeOffset() + farthest) continue;
            // Scattered spots get a random heading and point -1, since no course point produced
            // them.
            spots.push_back({x, Height(x, z), z, Unit(h >> 3) * kTwoPi, -1});
        }
        return spots;
    }

private:
    // These are references, so copying a Land shares the course data; moving a Land does not move
    // that data.
    const BuiltCourse& c_;
    const CourseDescription& d_;
    Theme theme_;
    // One entry per course point, indexed like c_.points.
    std::vector<float> low_;
    float minX_, minZ_, maxX_, maxZ_;
    uint32_t seed_;
};

// ---- Shapes.
void Box(MeshBuilder& m, V3 c, V3 h, Ink ink, float topScale = 1) { m.Box(c, h, ink.material, ink.argb, topScale); }

// A box turned about y by `yaw`, standing on `base`.
void TurnedBox(MeshBuilder& m, V3 base, V3 half, float yaw, Ink ink, float topScale = 1) {
    // Corners are rotated by `yaw` about the base point. The bottom sits at base.y and the top at
    // base.y + 2·half.y, so the box stands on `base`. Top corners are scaled by topScale, so 0.5
    // makes the top half as wide and tapers the shape. Only the top and the four sides are
    // emitted; there is no bottom face. Each side's normal points from the base towards the middle
    // of that side's bottom edge.
    const float c = std::cos(yaw), s = std::sin(yaw);
    const auto at = [&](float x, float y, float z) { return V3{base.x + x * c - z * s, base.y + y, base.z + x * s + z * c}; };
    std::vector<V3> bottom, top;
    for (const auto& [sx, sz] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
        bottom.push_back(at(sx * half.x, 0, sz * half.z));
        top.push_back(at(sx * half.x * topScale, 2 * half.y, sz * half.z * topScale));
    }
    m.Polygon(top, {0, 1, 0}, ink.material, ink.argb);
    for (size_t i = 0; i < 4; ++i) {
        const size_t j = (i + 1) % 4;
        const V3 out{(bottom[i].x + bottom[j].x) / 2 - base.x, 0, (bottom[i].z + bottom[j].z) / 2 - base.z};
        m.Polygon({bottom[i], bottom[j], top[j], top[i]}, out, ink.material, ink.argb);
    }
}

// Builds a ring of `sides` base points and one triangle from each edge to the tip. Each triangle's
// normal is the outward edge midpoint tilted upward by r/2. The base polygon faces down. With 4
// sides this gives a square pyramid, as the markers use; 5 or 6 give the low-poly peaks and trees.
void Cone(MeshBuilder& m, V3 base, float r, float h, int sides, Ink ink) {
    const V3 tip{base.x, base.y + h, base.z};
    std::vector<V3> ring;
    for (int i = 0; i < sides; ++i) {
        const float a = kTwoPi * float(i) / float(sides);
        ring.push_back({base.x + std::cos(a) * r, base.y, base.z + std::sin(a) * r});
    }
    for (int i = 0; i < sides; ++i) {
        const V3 a = ring[size_t(i)], b = ring[size_t((i + 1) % sides)];
        m.Polygon({a, b, tip}, {(a.x + b.x) / 2 - base.x, r * 0.5f, (a.z + b.z) / 2 - base.z}, ink.material, ink.argb);
    }
    m.Polygon(ring, {0, -1, 0}, ink.material, ink.argb);
}

// Matt inks take light; glow inks are used for lamps, windows, sign faces and lights.
Ink InkOf(MeshBuilder& m, Colour c) { return AddInk(m, MattMaterial(c)); }
Ink GlowOf(MeshBuilder& m, Colour c) { return AddInk(m, GlowMaterial(c)); }

// ---- The kinds.
void Sky(MeshBuilder& m, const Land& land) {
    // A dome of 5 bands by 16 sides, radius 30000, centred on the course's bounding box. The
    // bottom band runs from -6000 in groundAlt up to the horizon colour at 0, so the view below
    // the horizon shades towards the ground. Radii shrink towards the top. A single white glow
    // material is used, and each quad takes its colours from the band's lower and upper vertex
    // colours.
    const Theme& t = land.Look();
    const int material = m.AddMaterial(GlowMaterial({1, 1, 1}));
    constexpr int kSides = 16;
    constexpr float kRadius = 30000;
    // Rings from below the horizon (ground colour) up to the top.
    const float heights[] = {-6000, 0, 2500, 7000, 14000, 22000};
    const Colour colours[] = {t.groundAlt, t.skyHorizon, Mix(t.skyHorizon, t.skyTop, 0.3f), Mix(t.skyHorizon, t.skyTop, 0.65f),
                              t.skyTop, t.skyTop};
    const float radii[] = {1.0f, 1.0f, 0.98f, 0.9f, 0.65f, 0.2f};
    const float cx = land.CentreX(), cz = land.CentreZ();
    for (size_t ring = 0; ring + 1 < std::size(heights); ++ring)
        for (int s = 0; s < kSides; ++s) {
            const float a0 = kTwoPi * float(s) / kSides, a1 = kTwoPi * float(s + 1) / kSides;
            const auto p = [&](size_t r, float a) {
                return V3{cx + std::cos(a) * kRadius * radii[r], heights[r], cz + std::sin(a) * kRadius * radii[r]};
            };
            const uint32_t lo = ToArgb(colours[ring]), hi = ToArgb(colours[ring + 1]);
            // The normal points towards the dome's centre, since the dome is seen from inside.
            const V3 inward{-std::cos((a0 + a1) / 2), 0, -std::sin((a0 + a1) / 2)};
            m.Polygon({p(ring, a0), p(ring, a1), p(ring + 1, a1), p(ring + 1, a0)}, inward, material, {lo, lo, hi, hi});
        }
}

void Ground(MeshBuilder& m, const Land& land) {
    const Theme& t = land.Look();
    const int material = m.AddMaterial(MattMaterial(Mix(t.ground, t.groundAlt, 0.5f)));
    constexpr int kCells = 40;
    // The grid covers a square of half side Extent + 9000. For example, Extent 4000 gives half =
    // 13000 and step = 26000 / 40 = 650.
    const float half = land.Extent() + 9000;
    const float x0 = land.CentreX() - half, z0 = land.CentreZ() - half, step = 2 * half / kCells;
    // There are 41 × 41 samples shared by neighbouring cells; each sample calls Height, so this is
    // the costliest step in building a course's scenery.
    std::vector<float> heights(size_t((kCells + 1) * (kCells + 1)));
    std::vector<uint32_t> colours(heights.size());
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i) {
            const float x = x0 + float(i) * step, z = z0 + float(j) * step;
            const size_t k = size_t(j * (kCells + 1) + i);
            heights[k] = land.Height(x, z);
            // The mottle depends only on the grid indices, not on the course, so every course gets
            // the same pattern of ground and groundAlt blends.
            colours[k] = ToArgb(Mix(t.ground, t.groundAlt, Unit(Hash(uint32_t(i), uint32_t(j)))));
        }
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            const auto k = [&](int a, int b) { return size_t((j + b) * (kCells + 1) + i + a); };
            const auto v = [&](int a, int b) { return V3{x0 + float(i + a) * step, heights[k(a, b)], z0 + float(j + b) * step}; };
            // Each cell becomes two triangles split along the (0,0)–(1,1) diagonal. Normals point
            // straight up whatever the slope.
            m.Polygon({v(0, 0), v(1, 0), v(1, 1)}, {0, 1, 0}, material, {colours[k(0, 0)], colours[k(1, 0)], colours[k(1, 1)]});
            m.Polygon({v(0, 0), v(1, 1), v(0, 1)}, {0, 1, 0}, material, {colours[k(0, 0)], colours[k(1, 1)], colours[k(0, 1)]});
        }
}

void Trees(MeshBuilder& m, const Land& land, int variant, bool pines, bool palms) {
    const Theme& t = land.Look();
    const Ink trunk = InkOf(m, {0.4f, 0.27f, 0.15f});
    // variant % 3 darkens the leaves in steps of 0.25 towards a deep green, so successive tree
    // entries of a course look different.
    const Ink leaves = InkOf(m, Mix(t.foliage, {0.1f, 0.25f, 0.05f}, 0.25f * float(variant % 3)));
    const Ink light = InkOf(m, Mix(t.foliage, {0.6f, 0.8f, 0.3f}, 0.3f));
    // Roadside trees stand 120, 300 or 480 past the edge depending on variant % 3, every 520
    // units, and keep 100 clear of the course. Up to 45 more trees are scattered 900 to 5000 out.
    const auto spots = land.Roadside(120 + 180 * float(variant % 3), 520, 1000u + uint32_t(variant) * 31u, 100);
    const auto far = land.Scatter(45, 900, 5000, 2000u + uint32_t(variant) * 17u);
    std::vector<Land::Spot> all = spots;
    all.insert(all.end(), far.begin(), far.end());
    for (const Land::Spot& s : all) {
        // Size is 0.8 to 1.5 and is keyed on the truncated position, so a given spot always gets
        // the same size; for example, Unit = 0.5 gives 1.15.
        const float size = 0.8f + Unit(Hash(uint32_t(int32_t(s.x)), uint32_t(int32_t(s.z)))) * 0.7f;
        if (palms) {
            // The palm top leans 20·size towards +x, and five fronds spread from it at 72° steps.
            const V3 top{s.x + 20 * size, s.y + 170 * size, s.z};
            Bar(m, {s.x, s.y, s.z}, top, 6 * size, trunk);
            for (int f = 0; f < 5; ++f) {
                const float a = kTwoPi * float(f) / 5;
                Bar(m, top, {top.x + std::cos(a) * 70 * size, top.y - 25 * size, top.z + std::sin(a) * 70 * size}, 7 * size, leaves);
            }
        } else if (pines) {
            Box(m, {s.x, s.y + 20 * size, s.z}, {6 * size, 20 * size, 6 * size}, trunk);
            Cone(m, {s.x, s.y + 30 * size, s.z}, 70 * size, 150 * size, 6, leaves);
            Cone(m, {s.x, s.y + 110 * size, s.z}, 48 * size, 120 * size, 6, light);
        } else {
            Box(m, {s.x, s.y + 35 * size, s.z}, {8 * size, 35 * size, 8 * size}, trunk);
            TurnedBox(m, {s.x, s.y + 60 * size, s.z}, {55 * size, 45 * size, 55 * size}, s.heading, leaves, 0.55f);
            TurnedBox(m, {s.x + 15 * size, s.y + 110 * size, s.z}, {35 * size, 30 * size, 35 * size}, s.heading + 0.7f, light, 0.5f);
        }
    }
}

// Up to 60 cacti are scattered 200 to 4000 out. They are not turned by heading, so every arm
// points towards +x.
void Cacti(MeshBuilder& m, const Land& land, int variant) {
    const Ink green = InkOf(m, {0.25f, 0.5f, 0.25f});
    for (const Land::Spot& s : land.Scatter(60, 200, 4000, 3000u + uint32_t(variant))) {
        Box(m, {s.x, s.y + 60, s.z}, {9, 60, 9}, green, 0.8f);
        Box(m, {s.x + 22, s.y + 70, s.z}, {6, 25, 6}, green, 0.8f);
        Box(m, {s.x + 14, s.y + 48, s.z}, {12, 5, 5}, green);
    }
}

void Rocks(MeshBuilder& m, const Land& land, int variant) {
    const Theme& t = land.Look();
    const Ink a = InkOf(m, t.rock), b = InkOf(m, Mix(t.rock, {0, 0, 0}, 0.25f));
    // k keeps counting across both loops, so the far rocks continue the hash sequence and the
    // alternation of the two inks.
    int k = 0;
    for (const Land::Spot& s : land.Roadside(150 + 200 * float(variant), 700, 4000u + uint32_t(variant), 120)) {
        const float size = 40 + 60 * Unit(Hash(uint32_t(k++), 5));
        // Roadside rocks sink 5 into the land and are yawed by heading + k, so neighbours differ
        // in angle.
        TurnedBox(m, {s.x, s.y - 5, s.z}, {size, size * 0.6f, size * 0.8f}, s.heading + float(k), k % 2 ? a : b, 0.6f);
    }
    for (const Land::Spot& s : land.Scatter(25, 600, 6000, 4100u + uint32_t(variant))) {
        const float size = 120 + 250 * Unit(Hash(uint32_t(k++), 9));
        TurnedBox(m, {s.x, s.y - 20, s.z}, {size, size * 0.7f, size * 0.9f}, s.heading, k % 2 ? a : b, 0.5f);
    }
}

// Far peaks (or mesas for the canyon) in a ring around the course.
void Mountains(MeshBuilder& m, const Land& land, int course, int variant) {
    // Fourteen peaks stand on a ring of radius 19000 + 3000·variant. Each peak's angle is its slot
    // plus up to half a slot of jitter, plus `variant` radians, so a second ring does not line up
    // with the first. Width is 2500 to 5000 and height 2500 to 6500. Bases sit at fixed heights
    // below 0 rather than on the land.
    const Theme& t = land.Look();
    const Ink rock = InkOf(m, Mix(t.rock, t.skyHorizon, 0.25f)), snow = InkOf(m, {0.95f, 0.95f, 1});
    const int count = 14;
    const float radius = 19000 + 3000 * float(variant);
    for (int i = 0; i < count; ++i) {
        const uint32_t h = Hash(uint32_t(course * 100 + variant), uint32_t(i));
        const float a = kTwoPi * (float(i) + Unit(h) * 0.5f) / count + float(variant);
        const float x = land.CentreX() + std::cos(a) * radius, z = land.CentreZ() + std::sin(a) * radius;
        const float w = 2500 + 2500 * Unit(h >> 4), height = 2500 + 4000 * Unit(h >> 12);
        // Course 3 gets flat-topped tapered boxes at 35% of the height. Courses 5 and 2 add a snow
        // cone starting 60% up, 40% as wide and as tall as the peak.
        if (course == 3) {
            TurnedBox(m, {x, -200, z}, {w, height * 0.35f, w * 0.7f}, a, rock, 0.8f);  // mesas
        } else {
            Cone(m, {x, -300, z}, w, height, 5, rock);
            if (course == 5 || course == 2) Cone(m, {x, -300 + height * 0.6f, z}, w * 0.4f, height * 0.4f, 5, snow);
        }
    }
}

void Buildings(MeshBuilder& m, const Land& land, int course, int variant, bool skyline) {
    const Theme& t = land.Look();
    const Colour walls[] = {{0.7f, 0.7f, 0.72f}, {0.55f, 0.5f, 0.48f}, {0.45f, 0.5f, 0.6f}, {0.8f, 0.75f, 0.65f}};
    const Ink window = GlowOf(m, course == 7 ? Colour{1, 0.9f, 0.55f} : Colour{0.5f, 0.65f, 0.8f});
    std::vector<Ink> inks;
    for (const Colour& c : walls) inks.push_back(InkOf(m, Mix(c, t.groundAlt, 0.1f * float(variant))));
    // The skyline uses the fixed seed 91, so every course and variant gets the same 40 towers.
    // They stand on a ring of 14000 to 17000, are 900 to 3400 tall, and cycle through the four
    // wall inks.
    if (skyline) {
        for (int i = 0; i < 40; ++i) {
            const uint32_t h = Hash(91, uint32_t(i));
            const float a = kTwoPi * float(i) / 40, r = 14000 + 3000 * Unit(h);
            const float x = land.CentreX() + std::cos(a) * r, z = land.CentreZ() + std::sin(a) * r;
            const float height = 900 + 2500 * Unit(h >> 5);
            TurnedBox(m, {x, -50, z}, {300 + 200 * Unit(h >> 9), height / 2, 300}, a, inks[size_t(i) % inks.size()]);
        }
        return;
    }
    int k = 0;
    const bool city = course == 7;
    // On course 7, buildings are dense and close (every 420 units, 80 + 120·variant out), 250 to
    // 950 tall and 110 to 190 wide. Elsewhere they stand every 1500 units, 400 out, are 90 to 170
    // tall and 90 wide, and get an accent roof.
    for (const Land::Spot& s : land.Roadside(city ? 80 + 120 * float(variant) : 400, city ? 420 : 1500, 5000u + uint32_t(variant) * 13u, 260)) {
        const uint32_t h = Hash(uint32_t(k++), uint32_t(variant));
        const float height = city ? 250 + 700 * Unit(h) : 90 + 80 * Unit(h);
        const float w = city ? 110 + 80 * Unit(h >> 6) : 90;
        TurnedBox(m, {s.x, s.y - 10, s.z}, {w, height / 2, w * 0.8f}, s.heading, inks[h % inks.size()]);
        // Rows of lit windows on the face towards the course.
        for (float y = 40; y < height - 30; y += city ? 60.0f : 45.0f) {
            const float c = std::cos(s.heading), sn = std::sin(s.heading);
            // (sin, -cos) of the heading points back to the course for both sides, because
            // second-side spots carry a heading turned half a turn. The window strip sits just
            // beyond the wall's half depth of w·0.8.
            const float fx = s.x + sn * w * 0.8f * 1.02f, fz = s.z - c * w * 0.8f * 1.02f;
            TurnedBox(m, {fx, s.y - 10 + y, fz}, {w * 0.8f, 8, 2}, s.heading, window);
        }
        if (!city) TurnedBox(m, {s.x, s.y - 10 + height, s.z}, {w * 1.1f, 30, w * 0.9f}, s.heading, InkOf(m, t.accent), 0.2f);
    }
}

void Hangars(MeshBuilder& m, const Land& land, int variant) {
    // The door sits 252 out along the same (sin, -cos) direction, just past the hangar's half
    // depth of 250, so it faces the course.
    const Ink wall = InkOf(m, {0.75f, 0.76f, 0.78f}), roof = InkOf(m, {0.45f, 0.5f, 0.55f}), door = InkOf(m, {0.25f, 0.27f, 0.3f});
    int k = 0;
    // The mask 1 << (variant % 2) puts even variants on the first side and odd variants on the
    // second.
    for (const Land::Spot& s : land.Roadside(400 + 300 * float(variant), 2600, 6000u + uint32_t(variant), 450, 1 << (variant % 2))) {
        // Only the first five spots are used; the sixth ends the loop.
        if (k++ > 4) break;
        TurnedBox(m, {s.x, s.y - 5, s.z}, {400, 120, 250}, s.heading, wall);
        TurnedBox(m, {s.x, s.y + 235, s.z}, {410, 60, 260}, s.heading, roof, 0.45f);
        const float c = std::cos(s.heading), sn = std::sin(s.heading);
        TurnedBox(m, {s.x + sn * 252, s.y - 5, s.z - c * 252}, {300, 95, 4}, s.heading, door);
    }
}

void Towers(MeshBuilder& m, const Land& land, int course) {
    const Ink white = InkOf(m, {0.92f, 0.92f, 0.92f}), red = InkOf(m, {0.85f, 0.15f, 0.1f});
    const Ink lamp = GlowOf(m, {1, 0.95f, 0.6f});
    // At most three towers are built, from the first three spots that survive the gaps and the
    // clearance test.
    const auto spots = land.Roadside(500, 4000, 7000u + uint32_t(course), 400);
    for (size_t i = 0; i < spots.size() && i < 3; ++i) {
        const Land::Spot& s = spots[i];
        for (int band = 0; band < 6; ++band)
            Box(m, {s.x, s.y + 60 * float(band) + 30, s.z}, {45 - 3 * float(band), 30, 45 - 3 * float(band)}, band % 2 ? red : white);
        Box(m, {s.x, s.y + 390, s.z}, {34, 30, 34}, lamp);
        Box(m, {s.x, s.y + 430, s.z}, {40, 10, 40}, red);
    }
}

void Stands(MeshBuilder& m, const Land& land, int variant, bool crowd) {
    const Theme& t = land.Look();
    const BuiltCourse& c = land.Course();
    const Ink seat = InkOf(m, {0.6f, 0.6f, 0.65f}), roof = InkOf(m, t.accent), post = InkOf(m, {0.3f, 0.3f, 0.32f});
    const Colour shirts[] = {{0.9f, 0.2f, 0.2f}, {0.2f, 0.4f, 0.9f}, {0.95f, 0.9f, 0.3f}, {0.95f, 0.95f, 0.95f}, {0.2f, 0.7f, 0.3f}};
    std::vector<Ink> people;
    for (const Colour& s : shirts) people.push_back(InkOf(m, s));
    // Along the start straight (and, for the second stand, further round), outside the right wall.
    const size_t n = c.points.size();
    // Variant 0 starts 12 points before point 0 and runs up to the start; any other variant starts
    // a third of the way round. Six stand sections follow, 4 points apart.
    const size_t first = variant == 0 ? n - 12 : n / 3;
    for (size_t k = 0; k < 6; ++k) {
        const size_t i = (first + k * 4) % n;
        const auto& p = c.points[i];
        const auto& q = c.points[(i + 1) % n];
        const float heading = std::atan2(q.z - p.z, q.x - p.x);
        // (sin, -cos) is the side opposite Roadside's first side.
        const float nx = std::sin(heading), nz = -std::cos(heading);
        const float off = land.EdgeOffset() + 140;
        const float x = p.x + nx * off, z = p.z + nz * off;
        // A section is dropped if another stretch of the course comes within EdgeOffset + 60 of
        // it.
        if (land.DistanceToCourse(x, z) < land.EdgeOffset() + 60) continue;
        const float y = land.Height(x, z);
        for (int row = 0; row < 5; ++row) {
            // Each row steps back 28 and rises. Seat row r has its top at y + 18 + 18r, and the
            // crowd figures stand exactly there. Stands and Crowd use the same placement, so their
            // entries line up when they share a variant.
            const float back = float(row) * 28;
            const float bx = x + nx * back, bz = z + nz * back;
            if (crowd) {
                for (int seatNo = -4; seatNo <= 4; ++seatNo) {
                    const float along = float(seatNo) * 30;
                    TurnedBox(m, {bx + std::cos(heading) * along, y + 18 * float(row) + 18, bz + std::sin(heading) * along}, {7, 9, 7},
                              heading, people[Hash(uint32_t(i * 16 + size_t(row)), uint32_t(seatNo + 8)) % people.size()]);
                }
            } else {
                TurnedBox(m, {bx, y, bz}, {150, 9 + 9 * float(row), 14}, heading, seat);
            }
        }
        if (!crowd) {
            TurnedBox(m, {x + nx * 160, y, z + nz * 160}, {5, 100, 5}, heading, post);
            TurnedBox(m, {x + nx * 70, y + 200, z + nz * 70}, {160, 6, 100}, heading, roof);
        }
    }
}

void Lamps(MeshBuilder& m, const Land& land, int variant) {
    const Ink pole = InkOf(m, {0.35f, 0.35f, 0.38f});
    const Ink head = GlowOf(m, variant % 2 ? Colour{1, 0.8f, 0.45f} : Colour{0.85f, 0.95f, 1});
    // One side only: odd variants take the second side and even variants the first. Poles stand 20
    // past the edge every 700 units.
    for (const Land::Spot& s : land.Roadside(20, 700, 8000u + uint32_t(variant) * 7u, 10, variant % 2 ? 2 : 1)) {
        Box(m, {s.x, s.y + 90, s.z}, {3, 90, 3}, pole);
        // A quarter turn back from the heading points towards the course on either side, so the
        // arm reaches 40 units over the road.
        const float toward = s.heading - 1.5707964f;
        const float hx = s.x + std::cos(toward) * 40, hz = s.z + std::sin(toward) * 40;
        Bar(m, {s.x, s.y + 178, s.z}, {hx, s.y + 178, hz}, 2.5f, pole);
        Box(m, {hx, s.y + 174, hz}, {10, 4, 6}, head);
    }
}

void Signs(MeshBuilder& m, const Land& land, int course, int variant) {
    const Theme& t = land.Look();
    const Colour faces[] = {t.accent, {1, 0.95f, 0.2f}, {0.2f, 0.9f, 1}, {1, 0.3f, 0.7f}, {1, 1, 1}};
    const Ink post = InkOf(m, {0.25f, 0.25f, 0.27f});
    int k = 0;
    for (const Land::Spot& s : land.Roadside(60, 1100, 9000u + uint32_t(course * 10 + variant), 40)) {
        // The five face colours cycle by sign count, offset by variant. Each sign's face gets its
        // own glow ink.
        const Colour face = faces[size_t(k++ + variant) % std::size(faces)];
        TurnedBox(m, {s.x, s.y, s.z}, {4, 40, 4}, s.heading, post);
        TurnedBox(m, {s.x, s.y + 70, s.z}, {90, 30, 4}, s.heading, GlowOf(m, face));
        TurnedBox(m, {s.x, s.y + 100, s.z}, {92, 3, 6}, s.heading, post);
    }
}

// Arches over the course: a pillar outside each wall and a banner between them.
void Arch(MeshBuilder& m, const Land& land, size_t i, Ink pillar, Ink banner, float height, Ink lights = {-1, 0}) {
    // Pillars stand halfWidth + runOff + 25 out on each side, using the description's single half
    // width rather than the per-point widths. They rise from the higher of the two wall tops at
    // that point, so both pillars share one base height.
    const BuiltCourse& c = land.Course();
    const size_t n = c.points.size();
    const auto& p = c.points[i % n];
    const auto& q = c.points[(i + 1) % n];
    const float heading = std::atan2(q.z - p.z, q.x - p.x);
    const float nx = -std::sin(heading), nz = std::cos(heading);
    const float half = land.Description().halfWidth + land.Description().runOff + 25;
    const float y = std::max(c.leftWall[i % n].y, c.rightWall[i % n].y);
    for (const float side : {-1.0f, 1.0f}) Box(m, {p.x + nx * half * side, y + height / 2, p.z + nz * half * side}, {12, height / 2 + 5, 12}, pillar);
    // The banner spans pillar to pillar, 20 below the pillar top.
    Bar(m, {p.x - nx * half, y + height - 20, p.z - nz * half}, {p.x + nx * half, y + height - 20, p.z + nz * half}, 20, banner);
    // The default ink with material -1 means the arch has no lights. Five lights sit 40 apart
    // across the course, 21 ahead of the banner's centre line.
    if (lights.material >= 0)
        for (int l = -2; l <= 2; ++l)
            Box(m, {p.x + nx * float(l) * 40 + std::cos(heading) * 21, y + height - 20, p.z + nz * float(l) * 40 + std::sin(heading) * 21},
                {10, 10, 2}, lights);
}

void Gantry(MeshBuilder& m, const Land& land) {
    const Ink steel = InkOf(m, {0.3f, 0.32f, 0.35f}), panel = InkOf(m, {0.1f, 0.1f, 0.12f}), red = GlowOf(m, {1, 0.15f, 0.1f});
    // The start gantry stands over course point 0 and is 190 tall.
    Arch(m, land, 0, steel, panel, 190, red);
}

void Banners(MeshBuilder& m, const Land& land, int course) {
    const Theme& t = land.Look();
    const Ink pillar = InkOf(m, {0.9f, 0.9f, 0.9f}), banner = InkOf(m, t.accent);
    const size_t n = land.Course().points.size();
    // Three arches stand at the quarter points, shifted by 3·course points. For example, n = 400
    // and course 2 give points 106, 206 and 306.
    for (size_t k = 1; k <= 3; ++k) Arch(m, land, (n * k / 4 + size_t(course) * 3) % n, pillar, banner, 160);
}

void Fences(MeshBuilder& m, const Land& land, int course) {
    const BuiltCourse& c = land.Course();
    const Ink post = InkOf(m, {0.55f, 0.55f, 0.58f}), mesh = InkOf(m, {0.35f, 0.38f, 0.4f});
    const size_t n = c.points.size();
    for (size_t i = 0; i < n; ++i) {
        // Points are grouped in blocks of 6; the hash passes about one block in three, so fencing
        // comes in stretches.
        if (Hash(uint32_t(course), uint32_t(i / 6)) % 3 != 0) continue;  // fenced stretches
        for (const auto* wall : {&c.leftWall, &c.rightWall}) {
            // Each point gets a post on each wall, and two rails run to the next point's wall
            // position, 5 and 30 below the top.
            const V3 a = (*wall)[i], b = (*wall)[(i + 1) % n];
            const float top = land.Description().wallHeight + 60;
            Box(m, {a.x, a.y + top / 2, a.z}, {2.5f, top / 2, 2.5f}, post);
            Bar(m, {a.x, a.y + top - 5, a.z}, {b.x, b.y + top - 5, b.z}, 2, mesh);
            Bar(m, {a.x, a.y + top - 30, a.z}, {b.x, b.y + top - 30, b.z}, 1.5f, mesh);
        }
    }
}

void Cones(MeshBuilder& m, const Land& land, int variant) {
    const Ink orange = InkOf(m, {1, 0.45f, 0.05f}), white = InkOf(m, {0.95f, 0.95f, 0.95f});
    // Cones stand close in: 15 past the edge, every 260 units, with only 5 of clearance.
    for (const Land::Spot& s : land.Roadside(15, 260, 11000u + uint32_t(variant), 5)) {
        Cone(m, {s.x, s.y, s.z}, 9, 24, 6, orange);
        Box(m, {s.x, s.y + 12, s.z}, {6.5f, 2.5f, 6.5f}, white);
    }
}

void Pylons(MeshBuilder& m, const Land& land, int variant) {
    const Ink steel = InkOf(m, {0.5f, 0.52f, 0.55f});
    // Up to 8 pylons are scattered 1200 to 6000 out. The legs lean in to 20% of the footprint at
    // 650 high, and the crossbars always run along x.
    const auto spots = land.Scatter(8, 1200, 6000, 12000u + uint32_t(variant));
    for (const Land::Spot& s : spots) {
        const float h = 650;
        for (const auto& [dx, dz] : {std::pair{-60.0f, -60.0f}, {60.0f, -60.0f}, {60.0f, 60.0f}, {-60.0f, 60.0f}})
            Bar(m, {s.x + dx, s.y, s.z + dz}, {s.x + dx * 0.2f, s.y + h, s.z + dz * 0.2f}, 4, steel);
        for (float y : {h * 0.6f, h * 0.85f}) Bar(m, {s.x - 150, s.y + y, s.z}, {s.x + 150, s.y + y, s.z}, 5, steel);
    }
}

// A sea on one side of the course, or a lake beside it.
// A surface that shows the scenery model's ripple texture.
int RippleMaterial(MeshBuilder& m, int course) {
    // The material is matt white with the texture from the course's scenery model, so colour comes
    // from the texture and the vertex colours.
    MaterialDesc material = MattMaterial({1, 1, 1});
    material.textureFile = ModelTextureFile(CourseSceneryModel(course), "TRIM");
    return m.AddMaterial(material);
}

void Water(MeshBuilder& m, const Land& land, int course) {
    const int material = RippleMaterial(m, course);
    // Courses 1 and 6 get a sea; other courses given Water get a lake.
    const bool sea = course == 1 || course == 6;
    const Colour deep = sea ? Colour{0.08f, 0.3f, 0.6f, 0.95f} : Colour{0.12f, 0.35f, 0.45f, 0.9f};
    const Colour light = Mix(deep, {0.5f, 0.8f, 0.9f, 0.95f}, 0.3f);
    if (sea) {
        // The sea starts 900 past the course's extent on the +x side, at y = -30. It is laid as
        // eight strips of 7500 along z, covering ±30000 around the centre and 28000 wide. Each
        // strip shades from light at the shore edge to deep at the far edge.
        const float x0 = land.CentreX() + land.Extent() + 900, y = -30;
        for (int k = 0; k < 8; ++k) {
            const float z0 = land.CentreZ() - 30000 + 7500 * float(k), z1 = z0 + 7500;
            m.Polygon({{x0, y, z0}, {x0 + 28000, y, z0}, {x0 + 28000, y, z1}, {x0, y, z1}}, {0, 1, 0}, material,
                      {ToArgb(light), ToArgb(deep), ToArgb(deep), ToArgb(light)});
        }
        return;
    }
    // The lake takes a single scattered spot 1600 to 3500 out; if none is found, no water is
    // drawn.
    const auto spots = land.Scatter(1, 1600, 3500, 13000u + uint32_t(course));
    if (spots.empty()) return;
    const Land::Spot& s = spots[0];
    std::vector<V3> shore;
    for (int i = 0; i < 12; ++i) {
        const float a = kTwoPi * float(i) / 12, r = 900 + 300 * Unit(Hash(uint32_t(i), 77));
        // The shore is a 12-point loop of radius 900 to 1200, squashed to 70% in z and set 6 above
        // the land at the lake's centre. That single height is used for the whole loop.
        shore.push_back({s.x + std::cos(a) * r, s.y + 6, s.z + std::sin(a) * r * 0.7f});
    }
    std::vector<uint32_t> colours(shore.size(), ToArgb(light));
    m.Polygon(shore, {0, 1, 0}, material, colours);
}

// Falling water down a cliff near the course.
void Stream(MeshBuilder& m, const Land& land, int course) {
    // Uses the first roadside spot 500 out, with points 6000 units apart. The seed is fixed, so
    // only the course shape makes the place differ between courses.
    const int material = RippleMaterial(m, course);
    const Ink cliff = InkOf(m, land.Look().rock);
    const auto spots = land.Roadside(500, 6000, 14000, 450);
    if (spots.empty()) return;
    const Land::Spot& s = spots[0];
    const float c = std::cos(s.heading), sn = std::sin(s.heading);
    // The cliff is shifted 60 towards the course, and the falling water stands in front of it.
    TurnedBox(m, {s.x + sn * 60, s.y - 10, s.z - c * 60}, {260, 260, 80}, s.heading, cliff, 0.8f);
    const uint32_t top = ToArgb({0.85f, 0.95f, 1, 0.9f}), foot = ToArgb({0.6f, 0.8f, 0.95f, 0.9f});
    // The fall is a quad 480 tall, 180 wide at the top and 220 at the foot, spread along the
    // course direction. Its normal faces away from the course side the cliff is shifted to.
    m.Polygon({{s.x - c * 90, s.y + 480, s.z - sn * 90}, {s.x + c * 90, s.y + 480, s.z + sn * 90}, {s.x + c * 110, s.y, s.z + sn * 110},
               {s.x - c * 110, s.y, s.z - sn * 110}},
              {-sn, 0, c}, material, {top, top, foot, foot});
}

void Dunes(MeshBuilder& m, const Land& land, int variant) {
    const Ink sand = InkOf(m, Mix(land.Look().ground, {0.9f, 0.75f, 0.5f}, 0.4f));
    // Up to 30 dunes are scattered 500 to 7000 out. Width is 250 to 650, keyed on x; height is 40
    // + 0.15·width. Each dune sinks 20 and is strongly tapered.
    for (const Land::Spot& s : land.Scatter(30, 500, 7000, 15000u + uint32_t(variant))) {
        const float w = 250 + 400 * Unit(Hash(uint32_t(int32_t(s.x)), 3));
        TurnedBox(m, {s.x, s.y - 20, s.z}, {w, 40 + w * 0.15f, w * 0.6f}, s.heading, sand, 0.3f);
    }
}

void Snow(MeshBuilder& m, const Land& land) {
    const Ink snow = InkOf(m, {0.97f, 0.98f, 1});
    // Low banks stand 40 past the edge every 500 units, with 30 of clearance.
    for (const Land::Spot& s : land.Roadside(40, 500, 16000, 30)) TurnedBox(m, {s.x, s.y - 4, s.z}, {90, 14, 40}, s.heading, snow, 0.4f);
}

void Vines(MeshBuilder& m, const Land& land) {
    const Ink vine = InkOf(m, {0.25f, 0.45f, 0.15f}), earth = InkOf(m, {0.5f, 0.36f, 0.22f});
    // Up to 14 fields are scattered 600 to 4000 out. Each field has 9 rows, 45 apart across its
    // heading, and each row is 600 long.
    for (const Land::Spot& s : land.Scatter(14, 600, 4000, 17000)) {
        for (int row = -4; row <= 4; ++row) {
            const float off = float(row) * 45;
            const float x = s.x + std::cos(s.heading + 1.5707964f) * off, z = s.z + std::sin(s.heading + 1.5707964f) * off;
            // Height is sampled per row, so each row sits on the land even where the field crosses
            // a slope.
            const float y = land.Height(x, z);
            TurnedBox(m, {x, y - 3, z}, {16, 2, 300}, s.heading, earth);
            TurnedBox(m, {x, y, z}, {9, 14, 290}, s.heading, vine, 0.7f);
        }
    }
}

void Markings(MeshBuilder& m, const Land& land) {
    const Ink white = GlowOf(m, {0.95f, 0.95f, 0.9f}), tarmac = InkOf(m, {0.25f, 0.26f, 0.28f});
    // One strip is placed 1500 to 4000 out; if no spot is found, nothing is drawn.
    const auto spots = land.Scatter(1, 1500, 4000, 18000);
    if (spots.empty()) return;
    const Land::Spot& s = spots[0];
    // The tarmac is 440 by 5200, turned by the spot's heading.
    TurnedBox(m, {s.x, s.y + 1, s.z}, {220, 1, 2600}, s.heading, tarmac);
    const float c = std::cos(s.heading), sn = std::sin(s.heading);
    for (int k = -10; k <= 10; ++k) {
        const float along = float(k) * 240;
        // (-sin, cos)·along is TurnedBox's local z axis, so the 21 dashes run down the strip's
        // length from -2400 to 2400, inside its half length of 2600.
        TurnedBox(m, {s.x - sn * along, s.y + 3, s.z + c * along}, {8, 1, 70}, s.heading, white);
    }
}

void BuildScenery(MeshBuilder& m, int course, SceneryKind kind, int variant) {
    // One Land per course is built on first use and kept for later calls. std::map nodes do not
    // move, so the reference stays valid as other courses are added.
    static std::map<int, Land> lands;
    const Land& land = lands.try_emplace(course, course).first->second;
    using K = SceneryKind;
    switch (kind) {
    // Course draws nothing here, so its mesh stays empty.
    case K::Course: break;
    case K::Sky: Sky(m, land); break;
    case K::Ground: Ground(m, land); break;
    case K::Trees: Trees(m, land, variant, false, false); break;
    case K::Pines: Trees(m, land, variant, true, false); break;
    case K::Palms: Trees(m, land, variant, false, true); break;
    case K::Cacti: Cacti(m, land, variant); break;
    case K::Rocks: Rocks(m, land, variant); break;
    case K::Mountains: Mountains(m, land, course, variant); break;
    case K::Skyline: Buildings(m, land, course, variant, true); break;
    case K::Buildings: Buildings(m, land, course, variant, false); break;
    case K::Hangars: Hangars(m, land, variant); break;
    case K::Towers: Towers(m, land, course); break;
    case K::Stands: Stands(m, land, variant, false); break;
    case K::Crowd: Stands(m, land, variant, true); break;
    case K::Lamps: Lamps(m, land, variant); break;
    case K::Signs: Signs(m, land, course, variant); break;
    case K::Banners: Banners(m, land, course); break;
    case K::Gantry: Gantry(m, land); break;
    case K::Fences: Fences(m, land, course); break;
    case K::Cones: Cones(m, land, variant); break;
    case K::Pylons: Pylons(m, land, variant); break;
    case K::Water: Water(m, land, course); break;
    case K::Stream: Stream(m, land, course); break;
    case K::Dunes: Dunes(m, land, variant); break;
    case K::Snow: Snow(m, land); break;
    case K::Vines: Vines(m, land); break;
    case K::Markings: Markings(m, land); break;
    }
}

int CourseOfScenery(int modelId) {
    // A linear search over the course indices; -1 means the model is no course's scenery model.
    for (int c = 0; c < kCourseCount; ++c)
        if (CourseSceneryModel(c) == modelId) return c;
    return -1;
}

// ---- Passing objects (model 0x53): three airships, the flying object and its two lights. They
// draw with the per-pixel technique, which takes its colour from the model's texture (bands of
// white, red and gold on silver): their materials only choose between the two textures.
PartAsset PassingModelPart(int modelId, int index) {
    // Indices 0 to 2 are the airships, coloured by index. 0x13 is the saucer, and 0x14 and 0x15
    // are the light rings. Every other index up to the part count of 0x16 returns a spare part.
    MeshBuilder m;
    if (index == 0x14 || index == 0x15) {
        // The two light states take their colours from the red and the green texture.
        MaterialDesc material = GlowMaterial({1, 1, 1});
        material.textureFile = ModelTextureFile(modelId, index == 0x15 ? "TRIM" : "GLOW");
        const Ink light = AddInk(m, material);
        // Six small boxes sit on a ring of radius 38, 4 below the origin.
        for (int k = 0; k < 6; ++k) {
            const float a = kTwoPi * float(k) / 6;
            Box(m, {std::cos(a) * 38, -4, std::sin(a) * 38}, {5, 3, 5}, light);
        }
    } else if (index == 0x13) {
        const Ink hull = AddInk(m, GlossMaterial({0.75f, 0.78f, 0.82f}, 40)), dome = AddInk(m, GlossMaterial({0.3f, 0.8f, 0.6f, 0.8f}, 40));
        Cone(m, {0, -2, 0}, 45, 12, 12, hull);  // a saucer: a flat cone on a disc
        DiscY(m, 0, -2, 0, 45, 12, hull);
        Box(m, {0, 10, 0}, {14, 7, 14}, dome, 0.5f);
    } else if (index <= 2) {
        const Colour colours[3] = {{0.9f, 0.9f, 0.92f}, {0.95f, 0.8f, 0.2f}, {0.85f, 0.2f, 0.2f}};
        const Ink hull = AddInk(m, GlossMaterial(colours[index])), fin = InkOf(m, {0.2f, 0.2f, 0.25f});
        // The hull is lofted through four sections; its fins are three boxes.
        Loft(m, {{-260, 10, -40, 60, 0, 10, 40}, {-150, 50, -60, 80, 0, 50, 60}, {150, 50, -60, 80, 0, 50, 60}, {260, 10, -30, 45, 0, 10, 30}}, hull);
        Box(m, {0, -70, -40}, {25, 14, 60}, fin);
        Box(m, {0, 60, 230}, {4, 50, 30}, fin);
        Box(m, {0, 0, 230}, {60, 4, 30}, fin);
    } else {
        return SparePart(modelId, index);
    }
    return MakeRacePart(modelId, PartName("FLYER", modelId, index), m);
}

// ---- Course-map markers: arrows the size of a few cars at the map's scale.
PartAsset MarkerModelPart(int modelId, int index) {
    // Index 0 is a smaller arrow, 700 against 900 for the others, and colours cycle with index %
    // 3. A 4-sided cone gives the arrow its pyramid shape.
    MeshBuilder m;
    constexpr Colour kColours[3] = {{1, 0.85f, 0.15f}, {0.3f, 0.6f, 1}, {1, 0.3f, 0.3f}};
    const Ink ink = GlowOf(m, kColours[index % 3]);
    const float size = index == 0 ? 700.0f : 900.0f;
    Cone(m, {0, 0, 0}, size, size * 0.6f, 4, ink);
    return MakeRacePart(modelId, PartName("MARKER", modelId, index), m);
}

}  // namespace

bool IsSceneryModel(int modelId) {
    // True for scenery models, course visual models, course map models, the marker model and the
    // passing model; every one of these is answered by SceneryModelPart.
    return CourseOfScenery(modelId) >= 0 || CourseOfVisualModel(modelId) >= 0 || CourseOfMapModel(modelId) >= 0 ||
           modelId == kMarkerModel || modelId == kPassingModel;
}

int SceneryModelPartCount(int modelId) {
    // The marker model has three parts, and the passing model has 0x16 (22) parts, including its
    // spares.
    if (modelId == kMarkerModel) return 3;
    if (modelId == kPassingModel) return 0x16;
    // The first entry of a scenery list makes no part, because part index i builds entry i + 1.
    // Even an empty list reports one part, which then comes back spare.
    if (const int c = CourseOfScenery(modelId); c >= 0) return std::max(1, int(SceneryItems(c).size()) - 1);
    return 1;
}

int SceneryModelDrawType(int modelId) {
    // The map and its markers lie over the scene in camera space; course 11, which has no scenery,
    // carries its own sky in its course model and is drawn unlit.
    if (CourseOfMapModel(modelId) >= 0 || modelId == kMarkerModel) return 18;
    if (modelId == kPassingModel) return 2;  // the per-pixel technique: their colours are their texture's
    if (CourseOfVisualModel(modelId) == 11) return 0;
    // Every model not matched above, including all scenery models, gets draw type 5.
    return 5;
}

PartAsset SceneryModelPart(int modelId, int index) {
    // Checks run in a fixed order: markers, passing objects, course visual models, map models, and
    // then scenery.
    if (modelId == kMarkerModel) return MarkerModelPart(modelId, index);
    if (modelId == kPassingModel) return PassingModelPart(modelId, index);
    if (const int c = CourseOfVisualModel(modelId); c >= 0) return CourseVisualPart(c);
    if (const int c = CourseOfMapModel(modelId); c >= 0) return CourseMapPart(c);
    const int course = CourseOfScenery(modelId);
    const auto items = SceneryItems(course);
    // An index past the list's end gives a spare part. A negative index also does, because it
    // wraps to a huge size_t value.
    if (size_t(index) + 1 >= items.size()) return SparePart(modelId, index);
    const SceneryKind kind = items[size_t(index) + 1].kind;
    int variant = 0;
    // The variant is how many earlier entries, from entry 1 on, have the same kind. For example,
    // with entries [x, Trees, Rocks, Trees], index 2 is the second Trees entry and gets variant 1.
    for (size_t i = 1; i < size_t(index) + 1; ++i) variant += items[i].kind == kind ? 1 : 0;
    MeshBuilder m;
    BuildScenery(m, course, kind, variant);
    // Kinds that draw nothing, such as Course or a lake or strip with no spot, yield a spare part
    // rather than an empty one.
    if (m.Empty()) return SparePart(modelId, index);
    return MakeRacePart(modelId, PartName("SCENERY", modelId, index), m);
}

// Scenery of the course-11 model: the sky and the land the course lies in, drawn with it.
void AddOwnSky(MeshBuilder& m, int course) {
    // Builds a Land of its own, outside BuildScenery's cache, and adds only the sky and the ground
    // to the caller's mesh.
    const Land land(course);
    Sky(m, land);
    Ground(m, land);
}

}  // namespace content
