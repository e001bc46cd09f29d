#pragma once
// Shapes for the race models (cars, cockpits, scenery): lofted hulls, tubes, wheels, discs and
// flat plates over MeshBuilder, and the untextured paints they are coloured with.

#include <initializer_list>
#include <vector>

#include "content/mesh_builder.h"

namespace content {

struct Colour {
    float r = 1, g = 1, b = 1, a = 1;
};
constexpr Colour Mix(Colour x, Colour y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
uint32_t ToArgb(Colour c);

// A material of a colour without a texture: glossy (paint, glass), matt or glowing (lamps).
MaterialDesc GlossMaterial(Colour c, float shine = 24);
MaterialDesc MattMaterial(Colour c);
MaterialDesc GlowMaterial(Colour c);

// One cross section of a hull at z: a hexagon from a bottom edge (half width wb at height b) out
// to the shoulders (ws at s) and in to the top edge (wt at t).
struct Section {
    float z, wb, b, ws, s, wt, t;
};
Section Lerp(const Section& a, const Section& b, float t);
// The same section raised by dy and widened by a factor.
Section Shifted(Section s, float dy, float widen = 1);

// A material added to one mesh, with the vertex colour its faces get.
struct Ink {
    int material;
    uint32_t argb;
};
Ink AddInk(MeshBuilder& mesh, const MaterialDesc& material);

// A closed hull through the sections (in increasing z), with caps at both ends.
void Loft(MeshBuilder& mesh, const std::vector<Section>& sections, Ink ink);
// A hull offset sideways (side pods, floats), x added to every point.
void LoftAt(MeshBuilder& mesh, float x, const std::vector<Section>& sections, Ink ink);
// An n-sided tube along z from z0 to z1 around (x, y), radius r0 at z0 and r1 at z1.
void TubeZ(MeshBuilder& mesh, float x, float y, float z0, float z1, float r0, float r1, int sides, Ink ink);
// A flat plate: the polygon (x, z) at height y, seen from above and below, thickness 2 h.
void Plate(MeshBuilder& mesh, std::initializer_list<std::pair<float, float>> outline, float y, float h, Ink ink);
// A disc in the x/y plane at z facing `facing` (+1 towards +z, -1 towards -z).
void DiscZ(MeshBuilder& mesh, float x, float y, float z, float r, int sides, float facing, Ink ink);
// A disc in the x/z plane at height y facing up.
void DiscY(MeshBuilder& mesh, float x, float y, float z, float r, int sides, Ink ink);
// A tyre on the x axis at the origin with a rim and spokes on both faces (so its roll shows).
void Wheel(MeshBuilder& mesh, float radius, float halfWidth, Ink tyre, Ink rim, int spokes = 5);
// A straight bar from a to b with a square cross section of half size h.
void Bar(MeshBuilder& mesh, V3 a, V3 b, float h, Ink ink);

}  // namespace content
