// The race models: which family makes each model id, and the flames inside the effects model.

#include "content/race_models.h"

#include <cstdio>

#include "content/models.h"
#include "content/race_shapes.h"
#include "layouts/car_model_set.h"

namespace content {

bool IsRaceModel(int modelId) { return IsCarModel(modelId) || IsPanelModel(modelId) || IsSceneryModel(modelId); }

int RaceModelPartCount(int modelId) {
    if (IsCarModel(modelId)) return CarModelPartCount(modelId);
    if (IsPanelModel(modelId)) return PanelModelPartCount(modelId);
    return SceneryModelPartCount(modelId);
}

int RaceModelDrawType(int modelId) {
    if (IsCarModel(modelId)) return CarModelDrawType(modelId);
    if (IsPanelModel(modelId)) return 18;
    return SceneryModelDrawType(modelId);
}

PartAsset RaceModelPart(int modelId, int index) {
    if (IsCarModel(modelId)) return CarModelPart(modelId, index);
    if (IsPanelModel(modelId)) return PanelModelPart(modelId, index);
    return SceneryModelPart(modelId, index);
}

bool IsFlamePart(int index) {
    for (int c = 0; c < kFlameColours; ++c) {
        const int first = FirstFlamePart(FlameColour(c));
        if (index >= first && index < first + 9) return true;
    }
    return false;
}

// A flame along +z from its nozzle: two crossed blades that fade to the tip, and a bright disc at
// the nozzle for the view from behind. Layer 0 is a short flare, 1 a hot core, 2 the long plume.
PartAsset FlamePart(int modelId, int index) {
    struct Tint {
        Colour hot, edge;
    };
    constexpr Tint kTints[kFlameColours] = {{{1, 0.85f, 0.5f}, {1, 0.35f, 0.05f}},
                                            {{0.7f, 0.9f, 1}, {0.15f, 0.35f, 1}},
                                            {{0.95f, 0.7f, 1}, {0.55f, 0.15f, 1}},
                                            {{0.8f, 1, 0.7f}, {0.15f, 0.85f, 0.3f}}};
    int colour = 0;
    for (int c = 0; c < kFlameColours; ++c)
        if (index >= FirstFlamePart(FlameColour(c)) && index < FirstFlamePart(FlameColour(c)) + 9) colour = c;
    const int offset = index - FirstFlamePart(FlameColour(colour));
    const int layer = offset / 3, variant = offset % 3;
    const Tint& tint = kTints[colour];
    const float length = (layer == 0 ? 9.0f : layer == 1 ? 13.0f : 18.0f) * (1 + 0.12f * float(variant));
    const float radius = layer == 0 ? 1.8f : layer == 1 ? 1.1f : 1.6f;
    MeshBuilder m;
    const int blade = m.AddMaterial(GlowMaterial(tint.edge));
    MaterialDesc disc = GlowMaterial(tint.hot);
    disc.textureFile = ModelTextureFile(modelId, "GLOW");
    const int glow = m.AddMaterial(disc);
    const uint32_t base = ToArgb({tint.hot.r, tint.hot.g, tint.hot.b, 0.9f});
    const uint32_t side = ToArgb({tint.edge.r, tint.edge.g, tint.edge.b, 0.55f});
    const uint32_t tip = ToArgb({tint.edge.r, tint.edge.g, tint.edge.b, 0.0f});
    // Blades in the x/z and y/z planes, widest a third of the way along, seen from both sides.
    const float w = radius, z1 = length * 0.3f;
    const std::vector<uint32_t> fade = {base, side, tip, side};
    for (const float facing : {1.0f, -1.0f}) {
        m.Polygon({{0, 0, 0}, {w, 0, z1}, {0, 0, length}, {-w, 0, z1}}, {0, facing, 0}, blade, fade);
        m.Polygon({{0, 0, 0}, {0, w, z1}, {0, 0, length}, {0, -w, z1}}, {facing, 0, 0}, blade, fade);
    }
    m.FacingQuad(0, 0, radius * 1.5f, radius * 1.5f, glow, base);
    char name[40];
    std::snprintf(name, sizeof name, "FLAME%d_%d_%02d", colour, layer, index);
    return MakeRacePart(modelId, name, m);
}

}  // namespace content
