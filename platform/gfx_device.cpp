/*
 * Supplies the effect parameter defaults, the case-insensitive lookup from semantic names to
 * effect parameters, and the identity gamma ramp.
 */
#include "platform/gfx_device.h"

#include <cctype>

namespace gfx {

// Only the vectors are set here; the matrices keep Matrix's identity default. The lambda indexes
// the array by the enum's value.
EffectParams::EffectParams() {
    auto set = [this](EffectParam p, Vec4 v) { vectors[static_cast<size_t>(p)] = v; };
    set(EffectParam::AmbientIntensity, {0.5f, 0.5f, 0.5f, 1});
    set(EffectParam::DiffuseIntensity, {0.8f, 0.8f, 0.8f, 1});
    set(EffectParam::SpecularIntensity, {1, 1, 1, 1});
    set(EffectParam::LightDirection, {0.577f, -0.577f, 0.577f, 0});
    set(EffectParam::RoadAmbient, {1, 1, 1, 1});
    set(EffectParam::RoadDiffuse, {1, 1, 1, 1});
    set(EffectParam::RoadSpecular, {0.3f, 0.3f, 0.3f, 0.3f});
    set(EffectParam::MaterialAmbient, {1, 1, 1, 1});
    set(EffectParam::MaterialDiffuse, {1, 1, 1, 1});
    set(EffectParam::MaterialSpecular, {1, 1, 1, 1});
    set(EffectParam::MaterialPower, {32, 0, 0, 0});
    set(EffectParam::UvAdd, {0, 0, 0, 0});
}

namespace {

// Lengths are compared first, so no index goes past either view. The casts to unsigned char keep
// bytes above 127 within the range std::tolower accepts.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

struct SemanticRow {
    std::string_view semantic;
    EffectBinding binding;
};

using K = EffectBinding::Kind;
// semantic, {kind, vector parameter, matrix parameter}
constexpr SemanticRow kSemantics[] = {
    {"WORLD", {K::Matrix, EffectParam::Count, EffectMatrix::World}},
    {"VIEW", {K::Matrix, EffectParam::Count, EffectMatrix::View}},
    {"PROJECTION", {K::Matrix, EffectParam::Count, EffectMatrix::Projection}},
    {"COLOR0", {K::Vector, EffectParam::SpecularIntensity, EffectMatrix::Count}},
    {"COLOR1", {K::Vector, EffectParam::DiffuseIntensity, EffectMatrix::Count}},
    {"COLOR2", {K::Vector, EffectParam::AmbientIntensity, EffectMatrix::Count}},
    {"COLOR3", {K::Vector, EffectParam::LightDirection, EffectMatrix::Count}},
    {"MATERIALAMBIENT", {K::Vector, EffectParam::MaterialAmbient, EffectMatrix::Count}},
    {"MATERIALDIFFUSE", {K::Vector, EffectParam::MaterialDiffuse, EffectMatrix::Count}},
    {"MATERIALSPECULAR", {K::Vector, EffectParam::MaterialSpecular, EffectMatrix::Count}},
    {"MATERIALPOWER", {K::Vector, EffectParam::MaterialPower, EffectMatrix::Count}},
};

}  // namespace

// Scans the table in order and returns the first match, so "color3" gives Vector/LightDirection.
// Matrix rows carry EffectParam::Count and vector rows EffectMatrix::Count, so callers must check
// kind before indexing. RoadAmbient, RoadDiffuse, RoadSpecular and UvAdd have no row and cannot be
// found by a semantic.
std::optional<EffectBinding> FindEffectSemantic(std::string_view semantic) {
    for (const SemanticRow& row : kSemantics)
        if (EqualNoCase(row.semantic, semantic)) return row.binding;
    return std::nullopt;
}

GammaRamp GammaRamp::Identity() {
    GammaRamp ramp;
    for (int i = 0; i < 256; ++i) {
        // The value is truncated, not rounded. The end points are exact: i = 0 gives 0, and i =
        // 255 gives 255 / 255 x 65535 = 65535.
        const auto v = static_cast<uint16_t>(static_cast<double>(i) / 255.0 * 65535.0);
        ramp.red[static_cast<size_t>(i)] = ramp.green[static_cast<size_t>(i)] = ramp.blue[static_cast<size_t>(i)] = v;
    }
    return ramp;
}

}  // namespace gfx
