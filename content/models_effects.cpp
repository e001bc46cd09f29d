// Effect quads: the particle frames of the effects model, glows and flames. Each is a
// camera-facing quad (facing +z) with a soft texture and vertex alpha.

#include <algorithm>
#include <cstdio>

#include "content/models.h"
#include "content/race_models.h"

namespace content {

namespace {

// Parts of the effects model with a look of their own.
constexpr int kAfterburnPart = 65;
constexpr int kSmokeFirst = 80, kSmokeLast = 94;
constexpr int kBurstPart = 97;
constexpr int kFlashFirst = 98, kFlashLast = 107;

}  // namespace

PartAsset EffectPart(int modelId, int index) {
    if (IsFlamePart(index)) return FlamePart(modelId, index);
    MeshBuilder mesh;
    const int glow = mesh.AddMaterial(Paint(modelId, "GLOW", 1, 1, 1));
    if (index >= kSmokeFirst && index <= kSmokeLast) {
        const float t = float(index - kSmokeFirst) / float(kSmokeLast - kSmokeFirst);
        const int alpha = int(200 - 180 * t), grey = int(200 - 60 * t);
        mesh.FacingQuad(0, 0, 1 + 2 * t, 1 + 2 * t, glow, Argb(alpha, grey, grey, grey));
        return MakePart(PartName("SMOKE", modelId, index), mesh);
    }
    if (index >= kFlashFirst && index <= kFlashLast) {
        const float t = float(index - kFlashFirst) / float(kFlashLast - kFlashFirst);
        const float size = 1.5f * (1 - 0.7f * t);
        const uint32_t colour = Argb(int(255 - 200 * t), 255, 230, 120);
        mesh.FacingQuad(0, 0, size, size * 0.15f, glow, colour);
        mesh.FacingQuad(0, 0, size * 0.15f, size, glow, colour);
        return MakePart(PartName("FLASH", modelId, index), mesh);
    }
    if (index == kBurstPart) {
        mesh.FacingQuad(0, 0, 0.25f, 2.0f, glow, Argb(220, 150, 200, 255));
        return MakePart(PartName("BURST", modelId, index), mesh);
    }
    if (index == kAfterburnPart) {
        mesh.FacingQuad(0, 0, 1.6f, 1.6f, glow, Argb(230, 255, 140, 40));
        mesh.FacingQuad(0, 0, 0.8f, 0.8f, glow, Argb(255, 255, 240, 200));
        return MakePart(PartName("AFTERBURN", modelId, index), mesh);
    }
    const Rgba c = PaletteColour(index);
    const float size = 0.5f + float(index % 8) * 0.25f;
    mesh.FacingQuad(0, 0, size, size, glow, Argb(180, c.r, c.g, c.b));
    return MakePart(PartName("EFFECT", modelId, index), mesh);
}

PartAsset GlowPart(int modelId, int index) {
    MeshBuilder mesh;
    const int glow = mesh.AddMaterial(Paint(modelId, "GLOW", 1, 1, 1));
    // Long tails, such as the boost tail, for every other part; round glows between them.
    const bool tail = index % 2 == 0;
    const Rgba c = PaletteColour(index + 5);
    mesh.FacingQuad(0, tail ? -4.0f : 0.0f, tail ? 1.0f : 2.0f, tail ? 4.0f : 2.0f, glow,
                    Argb(std::max(60, 220 - index * 10), c.r, c.g, c.b));
    return MakePart(PartName("GLOW", modelId, index), mesh);
}

}  // namespace content
