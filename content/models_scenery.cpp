// Scenery, cockpit panels, passing objects and map markers.

#include <cmath>
#include <cstdio>
#include <tuple>

#include "content/models.h"

namespace content {

namespace {

// A deterministic hash for placing scenery.
uint32_t Hash(uint32_t a, uint32_t b) {
    // Each input is multiplied by its own odd constant and combined, then xor-shifted and
    // multiplied again so that neighbouring (a, b) pairs land far apart; equal inputs always give
    // equal results.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// A closed course: a road ribbon around a wobbling loop with walls on both sides.
void AddCourseLoop(MeshBuilder& mesh, int modelId, int seed, float radius) {
    const int road = mesh.AddMaterial(Paint(modelId, "SKIN", 0.35f, 0.35f, 0.38f));
    const int wall = mesh.AddMaterial(Paint(modelId, "TRIM", 0.8f, 0.8f, 0.85f));
    constexpr int kSegments = 32;
    constexpr float kTwoPi = 6.2831853f;
    const float width = radius * 0.08f, wallHeight = radius * 0.02f;
    // The number of bulges in the loop comes from the seed. For example, seed 7 gives 2 + 1 = 3
    // lobes.
    const int lobes = 2 + seed % 3;
    auto centre = [&](int s) {
        // Taking s modulo kSegments makes centre(32) equal centre(0), so the last segment ends
        // where the first begins and the ribbon closes.
        const float a = kTwoPi * float(s % kSegments) / kSegments;
        // The radius swings up to 25% either way with the lobes, and the 0.7 on z squashes the
        // loop into an oval.
        const float r = radius * (1 + 0.25f * std::sin(float(lobes) * a + float(seed)));
        return V3{std::cos(a) * r, 0, std::sin(a) * r * 0.7f};
    };
    for (int s = 0; s < kSegments; ++s) {
        const V3 a = centre(s), b = centre(s + 1);
        // Points are scaled from the origin by 1 ∓ width/radius, which is 0.92 and 1.08. With
        // radius 6000 the road runs about 480 units either side of the centre line.
        auto inner = [&](V3 p) { return V3{p.x * (1 - width / radius), 0, p.z * (1 - width / radius)}; };
        auto outer = [&](V3 p) { return V3{p.x * (1 + width / radius), 0, p.z * (1 + width / radius)}; };
        const V3 ia = inner(a), ib = inner(b), oa = outer(a), ob = outer(b);
        // Segments 0, 8, 16 and 24 are painted light, which gives four stripes across the road
        // around the loop.
        mesh.Polygon({ia, ib, ob, oa}, {0, 1, 0}, road, s % 8 == 0 ? Argb(255, 240, 240, 240) : Argb(255, 90, 90, 95));
        for (const auto& [p, q, sign] : {std::tuple{ia, ib, -1.0f}, std::tuple{oa, ob, 1.0f}}) {
            const V3 up{0, wallHeight, 0};
            // The wall normal is the unnormalised midpoint direction. Sign +1 points the outer
            // wall away from the centre, and -1 points the inner wall back toward it.
            const V3 out{(p.x + q.x) * 0.5f * sign, 0, (p.z + q.z) * 0.5f * sign};
            mesh.Polygon({p, q, {q.x, up.y, q.z}, {p.x, up.y, p.z}}, out, wall,
                         s % 2 ? Argb(255, 220, 40, 40) : Argb(255, 240, 240, 240));
        }
    }
}

}  // namespace

PartAsset SceneryPart(int modelId, int index) {
    MeshBuilder mesh;
    if (index == 0) {
        // Part 0 is always the course, seeded by the model id so that each model gets its own loop
        // shape.
        AddCourseLoop(mesh, modelId, modelId, 6000);
        return MakePart(PartName("TRACK", modelId, index), mesh);
    }
    const int material = mesh.AddMaterial(Paint(modelId, "SKIN", 0.7f, 0.7f, 0.75f));
    for (int k = 0; k < 3; ++k) {
        const uint32_t h = Hash(uint32_t(modelId), uint32_t(index * 3 + k));
        // x takes h modulo 8000 and z takes h / 8000 modulo 8000, both shifted down by 4000. For
        // example, h = 12345 gives x = 345, z = -3999 and height 200 + 345 = 545.
        const float x = float(int(h % 8000) - 4000), z = float(int(h / 8000 % 8000) - 4000);
        const float height = 200 + float(h % 600);
        const Rgba c = PaletteColour(int(h % 12));
        // About a third of the hashes give a tree, which is a slim green box. The rest give wide
        // boxes in a palette colour.
        const bool tree = h % 3 == 0;
        mesh.Box({x, height * 0.5f, z}, {tree ? 60.0f : 150.0f, height * 0.5f, tree ? 60.0f : 150.0f}, material,
                 tree ? Argb(255, 40, 140, 50) : Argb(255, c.r, c.g, c.b), tree ? 0.1f : 1.0f);
    }
    return MakePart(PartName("SCENERY", modelId, index), mesh);
}

// Model 10 parts 46-65 are digits, with the value taken modulo 10, so part 58 draws 2.
PartAsset PanelPart(int modelId, int index) {
    // Model 10 carries two digit sets: parts 46-55 and 56-65.
    if (modelId == 10 && index >= 46 && index <= 65) return DigitPart(modelId, index, (index - 46) % 10);
    // The frame part of each panel, by model: {model, part}.
    constexpr int kFrames[][2] = {{4, 0x4F}, {7, 0x28}, {10, 0x11}, {13, 0x2F}, {16, 0x2C}, {19, 0x1A}, {31, 0x24}};
    MeshBuilder mesh;
    // Only the exact model and part pairs in kFrames get a frame. Every other index falls through
    // to a segment.
    for (const auto& frame : kFrames) {
        if (frame[0] != modelId || frame[1] != index) continue;
        const int m = mesh.AddMaterial(Paint(modelId, "TRIM", 0.2f, 0.2f, 0.25f));
        const uint32_t c = Argb(230, 40, 45, 60);
        mesh.FacingQuad(10, 4.2f, 10, 0.4f, m, c);
        mesh.FacingQuad(10, -0.2f, 10, 0.4f, m, c);
        mesh.FacingQuad(0.2f, 2, 0.4f, 2, m, c);
        mesh.FacingQuad(19.8f, 2, 0.4f, 2, m, c);
        return MakePart(PartName("PANEL", modelId, index), mesh);
    }
    // Bar and gauge segments: green through yellow to red along the row.
    const int m = mesh.AddMaterial(Paint(modelId, "GLOW", 1, 1, 1));
    // t runs from 0 to 1 over each group of 16 indices. Index 0 gives (80, 230, 40), index 8 about
    // (173, 150, 40) and index 15 gives (255, 80, 40).
    const float t = float(index % 16) / 15.0f;
    mesh.FacingQuad(0.3f, 0.8f, 0.28f, 0.8f, m, Argb(255, int(80 + 175 * t), int(230 - 150 * t), 40));
    return MakePart(PartName("SEGMENT", modelId, index), mesh);
}

PartAsset PassingPart(int modelId, int index) {
    MeshBuilder mesh;
    const int hull = mesh.AddMaterial(Paint(modelId, "SKIN", 0.75f, 0.75f, 0.8f));
    if (index == 0x14 || index == 0x15) {  // the flying object's two light states
        const int glow = mesh.AddMaterial(Paint(modelId, "GLOW", 1, 1, 1));
        // Part 0x15 lights red and part 0x14 green.
        mesh.FacingQuad(0, 0, 40, 40, glow, index == 0x15 ? Argb(255, 255, 60, 60) : Argb(255, 80, 255, 80));
        return MakePart(PartName("LIGHT", modelId, index), mesh);
    }
    // Airships and the flying object: a long body with fins.
    const float length = 400 + 40 * float(index % 5);
    mesh.Box({0, 0, 0}, {60, 60, length * 0.5f}, hull, Argb(255, 190, 190, 200), 0.8f);
    // The fin sits toward +z and above the body, whose half-height is 60.
    mesh.Box({0, 70, length * 0.4f}, {5, 40, 40}, hull, Argb(255, 200, 40, 40));
    mesh.Box({0, -50, 0}, {30, 15, 60}, hull, Argb(255, 60, 60, 70));
    return MakePart(PartName("FLYER", modelId, index), mesh);
}

PartAsset MarkerPart(int modelId, int index) {
    MeshBuilder mesh;
    const int m = mesh.AddMaterial(Paint(modelId, "GLOW", 1, 1, 1));
    constexpr uint32_t kColours[] = {Argb(255, 255, 220, 40), Argb(255, 60, 140, 255), Argb(255, 255, 70, 70)};
    // The four points form an arrowhead pointing toward -z, and the three colours repeat across
    // marker indices.
    mesh.Polygon({{0, 0, -60}, {40, 0, 40}, {0, 0, 20}, {-40, 0, 40}}, {0, 1, 0}, m, kColours[index % 3]);
    return MakePart(PartName("MARKER", modelId, index), mesh);
}

}  // namespace content
