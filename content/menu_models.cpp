// Course select's miniatures: model 2, one part a course, made from the course's own road, run-off
// and walls.

#include <algorithm>
#include <cmath>

#include "content/courses.h"
#include "content/models.h"
#include "layouts/menu_art.h"

namespace content {

namespace {

// White, so that the vertex colours show; the model's trim texture gives a fine tread pattern.
MaterialDesc Plain(int modelId) { return Paint(modelId, "TRIM", 1, 1, 1); }

}  // namespace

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
