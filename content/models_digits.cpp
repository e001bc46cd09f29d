// Digits as meshes: the cockpit instruments build numbers from these parts.

#include <cstdio>

#include "content/models.h"
#include "content/race_shapes.h"

namespace content {

namespace {

// Segments a-g of a seven-segment display, as bits 0-6.
constexpr uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

}  // namespace

std::vector<Stroke> SevenSegmentStrokes(int digit, float width, float height, float thick) {
    const float w = width, h = height, t = thick, mid = height / 2;
    // a top, b upper right, c lower right, d bottom, e lower left, f upper left, g middle
    const Stroke kLayout[7] = {{0, h - t, w, h},         {w - t, mid, w, h}, {w - t, 0, w, mid}, {0, 0, w, t},
                               {0, 0, t, mid},           {0, mid, t, h},     {0, mid - t / 2, w, mid + t / 2}};
    std::vector<Stroke> strokes;
    for (int s = 0; s < 7; ++s)
        if (kSegments[((digit % 10) + 10) % 10] >> s & 1) strokes.push_back(kLayout[s]);
    return strokes;
}

PartAsset DigitPart(int modelId, int index, int digit) {
    MeshBuilder mesh;
    // Solid, bright and bold: the speed reads at a glance over any panel.
    const Ink lit = AddInk(mesh, GlowMaterial({1, 0.93f, 0.6f}));
    for (const Stroke& s : SevenSegmentStrokes(digit, 1.6f, 2.6f, 0.38f))
        mesh.FacingQuad((s.x0 + s.x1) / 2, (s.y0 + s.y1) / 2, (s.x1 - s.x0) / 2, (s.y1 - s.y0) / 2, lit.material, lit.argb);
    mesh.SetDefaultTexture(ModelTextureFile(modelId, "SKIN"));
    char name[32];
    std::snprintf(name, sizeof name, "DIGIT%d_%02d", digit % 10, index);
    return MakePart(name, mesh);
}

}  // namespace content
