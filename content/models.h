#pragma once
// Shared pieces of the model makers (models_*.cpp).

#include <string>
#include <string_view>
#include <vector>

#include "content/content.h"
#include "content/mesh_builder.h"

namespace content {

// The texture slots every model texture archive holds, entry names "M<id>_<slot>".
inline constexpr const char* kModelTextureSlots[] = {"SKIN", "TRIM", "GLOW"};

// The file name a material of the model gives for a slot ("m48_glow.png"): lower case and with
// an extension, as exported meshes name their textures. Empty when the model has no archive.
std::string ModelTextureFile(int modelId, std::string_view slot);

// A material of a colour, textured with the model's slot when it has an archive.
MaterialDesc Paint(int modelId, std::string_view slot, float r, float g, float b, float a = 1.0f);

PartAsset MakePart(std::string name, const MeshBuilder& mesh);
// The name of part index of a model: kind, model id and index ("BODY_M3_07").
std::string PartName(const char* kind, int modelId, int index);

// models_digits.cpp: the lit strokes {x0, y0, x1, y1} of a seven-segment figure width x height
// from its lower left corner, strokes thick units wide; and a digit part of them facing +z, 1.6
// wide and 2.6 high.
struct Stroke {
    float x0, y0, x1, y1;
};
std::vector<Stroke> SevenSegmentStrokes(int digit, float width, float height, float thick);
inline constexpr int kDigitsModel = 0;
PartAsset DigitPart(int modelId, int index, int digit);
// models_cars.cpp
PartAsset CarBodyPart(int modelId, int index);
PartAsset NearDetailPart(int modelId, int index);
PartAsset LowDetailPart(int modelId, int index);
PartAsset AttachmentPart(int modelId, int index);
PartAsset TeamBodyPart(int modelId, int index, std::string_view name);
// models_effects.cpp
PartAsset EffectPart(int modelId, int index);
PartAsset GlowPart(int modelId, int index);
// menu_models.cpp
PartAsset CoursePart(int modelId, int course);
// models_scenery.cpp
PartAsset PanelPart(int modelId, int index);
PartAsset SceneryPart(int modelId, int index);
PartAsset PassingPart(int modelId, int index);
PartAsset MarkerPart(int modelId, int index);

}  // namespace content
