// The models of the selection screens: the showroom and machine-select stands (model 1's common
// turntable and rim, model 3's plate for each machine and the extra stand ornament) and course
// select's miniatures (model 2, one part a course, made from the course's own road and walls).

#include <algorithm>
#include <cmath>

#include "content/courses.h"
#include "content/models.h"
#include "render/team_bodies.h"
#include "screens/menu_art.h"

namespace content {

namespace {

constexpr float kTwoPi = 6.2831853f;

// White, so that the vertex colours show; the model's trim texture gives a fine tread pattern.
MaterialDesc Plain(int modelId) { return Paint(modelId, "TRIM", 1, 1, 1); }

uint32_t Shade(Rgba c, float f) {
    auto s = [f](uint8_t v) { return std::clamp(int(float(v) * f), 0, 255); };
    return Argb(255, s(c.r), s(c.g), s(c.b));
}

// An upright n-sided prism between y0 and y1: top and bottom caps and the sides.
void Prism(MeshBuilder& mesh, float radius, float y0, float y1, int sides, int material, uint32_t top, uint32_t side) {
    std::vector<V3> upper, lower;
    for (int k = 0; k < sides; ++k) {
        const float a = kTwoPi * float(k) / float(sides);
        upper.push_back({radius * std::cos(a), y1, radius * std::sin(a)});
        lower.push_back({radius * std::cos(a), y0, radius * std::sin(a)});
    }
    mesh.Polygon(upper, {0, 1, 0}, material, top);
    mesh.Polygon(lower, {0, -1, 0}, material, side);
    for (int k = 0; k < sides; ++k) {
        const int n = (k + 1) % sides;
        const V3 out{upper[size_t(k)].x + upper[size_t(n)].x, 0, upper[size_t(k)].z + upper[size_t(n)].z};
        mesh.Polygon({lower[size_t(k)], lower[size_t(n)], upper[size_t(n)], upper[size_t(k)]}, out, material, side);
    }
}

// A flat ring between two radii at height y, facing up.
void Annulus(MeshBuilder& mesh, float inner, float outer, float y, int segments, int material, uint32_t colour) {
    for (int k = 0; k < segments; ++k) {
        const float a = kTwoPi * float(k) / float(segments), b = kTwoPi * float(k + 1) / float(segments);
        mesh.Polygon({{inner * std::cos(a), y, inner * std::sin(a)}, {outer * std::cos(a), y, outer * std::sin(a)},
                      {outer * std::cos(b), y, outer * std::sin(b)}, {inner * std::cos(b), y, inner * std::sin(b)}},
                     {0, 1, 0}, material, k % 2 ? colour : Shade({255, 255, 255, 255}, 0.95f));
    }
}

}  // namespace

// Model 1: part 1 the turntable every machine stands on, part 12 its lit rim; parts 2-7 are the
// team base bodies; the others are plain plinths.
PartAsset StandPart(int modelId, int index) {
    constexpr int kFirstTeamBody = 2;
    if (index >= kFirstTeamBody && index < kFirstTeamBody + int(kTeamBaseBodyNames.size()))
        return TeamBodyPart(modelId, index, kTeamBaseBodyNames[size_t(index - kFirstTeamBody)]);
    MeshBuilder mesh;
    const int m = mesh.AddMaterial(Plain(modelId));
    if (index == 0x01) {
        Prism(mesh, 17, -1.5f, 0, 24, m, Argb(255, 60, 62, 70), Argb(255, 200, 160, 60));
        for (int k = 0; k < 8; ++k) {  // spokes on the top
            const float a = kTwoPi * float(k) / 8;
            const V3 d{std::cos(a), 0, std::sin(a)}, s{-d.z * 0.8f, 0, d.x * 0.8f};
            mesh.Polygon({{s.x, 0.02f, s.z}, {d.x * 16 + s.x, 0.02f, d.z * 16 + s.z}, {d.x * 16 - s.x, 0.02f, d.z * 16 - s.z},
                          {-s.x, 0.02f, -s.z}},
                         {0, 1, 0}, m, Argb(255, 95, 98, 110));
        }
    } else if (index == 0x0C) {
        Annulus(mesh, 17, 18.5f, 0.05f, 32, m, Argb(255, 60, 200, 255));
    } else {
        Prism(mesh, 20, -4, -1.5f, 24, m, Argb(255, 40, 40, 48), Argb(255, 25, 25, 30));
    }
    return MakePart(PartName("STAND", modelId, index), mesh);
}

// Model 3: parts 0-14 the plate of each machine in its colour, part 15 the extra stand's ornament.
PartAsset MachineStandPart(int modelId, int index) {
    MeshBuilder mesh;
    const int m = mesh.AddMaterial(Plain(modelId));
    if (index < 15) {
        const Rgba c = PaletteColour(index * 5 + 1);
        Prism(mesh, 14, 0, 0.3f, 6, m, Shade(c, 0.9f), Shade(c, 0.5f));
    } else {
        const Rgba gold{250, 200, 60, 255};
        mesh.Box({-14, 1, -8}, {1, 1, 1}, m, Shade(gold, 0.6f));
        mesh.Box({-14, 3, -8}, {0.35f, 1, 0.35f}, m, Shade(gold, 0.8f));
        mesh.Box({-14, 5, -8}, {1.3f, 1, 1.3f}, m, Shade(gold, 1.0f), 1.4f);
    }
    return MakePart(PartName("PLATE", modelId, index), mesh);
}

// Model 2, part c: course c's road, run-off, walls and start line, centred and sized so
// that the screen's scale shows it kMiniatureSize across.
PartAsset CoursePart(int modelId, int course) {
    MeshBuilder mesh;
    const int m = mesh.AddMaterial(Plain(modelId));
    if (course < 0 || course >= int(BuiltCourses().size())) return MakePart(PartName("MINI", modelId, course), mesh);
    const BuiltCourse& c = BuiltCourses()[size_t(course)];
    const CourseDescription& d = CourseDescriptions()[size_t(course)];

    float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f, minY = 1e30f;
    for (const auto* side : {&c.leftWall, &c.rightWall})
        for (const V3& v : *side) {
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
            minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
            minY = std::min(minY, v.y);
        }
    const float size = std::max(maxX - minX, maxZ - minZ);
    const float k = menu_art::kMiniatureSize / (menu_art::MiniatureScale(course) * std::max(size, 1.0f));
    const float cx = (minX + maxX) / 2, cz = (minZ + maxZ) / 2;
    auto at = [&](V3 v, float lift = 0) { return V3{(v.x - cx) * k, (v.y - minY) * k + lift, (v.z - cz) * k}; };
    auto rgb = [](uint32_t colour) { return Argb(255, int(colour >> 16 & 0xFF), int(colour >> 8 & 0xFF), int(colour & 0xFF)); };

    const size_t n = c.points.size();
    const float wallHeight = d.wallHeight * 3 * k;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const uint32_t road = i == 0 ? Argb(255, 250, 250, 250) : rgb(d.roadColour);
        mesh.Polygon({at(c.leftEdge[i]), at(c.leftEdge[j]), at(c.rightEdge[j]), at(c.rightEdge[i])}, {0, 1, 0}, m, road);
        mesh.Polygon({at(c.leftWall[i]), at(c.leftWall[j]), at(c.leftEdge[j]), at(c.leftEdge[i])}, {0, 1, 0}, m,
                     rgb(d.runOffColour));
        mesh.Polygon({at(c.rightEdge[i]), at(c.rightEdge[j]), at(c.rightWall[j]), at(c.rightWall[i])}, {0, 1, 0}, m,
                     rgb(d.runOffColour));
        // Walls, seen from either side.
        for (const auto* side : {&c.leftWall, &c.rightWall}) {
            const V3 a = at((*side)[i]), b = at((*side)[j]);
            const V3 a1{a.x, a.y + wallHeight, a.z}, b1{b.x, b.y + wallHeight, b.z};
            const V3 out{b.z - a.z, 0, a.x - b.x};
            const uint32_t colour = i % 2 ? rgb(d.wallColour) : Argb(255, 235, 235, 235);
            mesh.Polygon({a, b, b1, a1}, out, m, colour);
            mesh.Polygon({a, b, b1, a1}, {-out.x, 0, -out.z}, m, colour);
        }
    }
    return MakePart(PartName("MINI", modelId, course), mesh);
}

}  // namespace content
