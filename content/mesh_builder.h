#pragma once
// Low-poly meshes for the placeholder models, written as text .x images. Faces are stored as
// polygons (quads and caps), normals with their own face indices, one texture coordinate and one
// vertex colour per position, and a material list naming texture files.
//
// Winding: a face's corners run clockwise when seen from outside, the side culling keeps.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace content {

struct V3 {
    float x = 0, y = 0, z = 0;
};

struct MaterialDesc {
    std::array<float, 4> diffuse{1, 1, 1, 1};
    float power = 0;
    std::array<float, 3> specular{0, 0, 0};
    std::array<float, 3> emissive{0, 0, 0};
    std::string textureFile;  // empty: untextured
};

// ARGB from 0..255 channels.
constexpr uint32_t Argb(int a, int r, int g, int b) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

class MeshBuilder {
public:
    int AddMaterial(MaterialDesc material);

    // A flat polygon; corners are put in clockwise order as seen from the side outward points to.
    void Polygon(std::vector<V3> corners, V3 outward, int material, uint32_t colour);
    // The same with a colour per corner (a glow that fades along a flame).
    void Polygon(std::vector<V3> corners, V3 outward, int material, std::vector<uint32_t> colours);
    // A box sharing its eight corners between faces, one normal per face. topScale narrows the
    // top face (a cabin or a tapered pillar).
    void Box(V3 centre, V3 half, int material, uint32_t colour, float topScale = 1.0f);
    // A cylinder along X (a wheel) with smooth sides and flat n-gon caps sharing the rim corners.
    void Cylinder(V3 centre, float radius, float halfWidth, int segments, int material, uint32_t colour);
    // A quad in the XY plane facing +z (towards a camera-facing viewer).
    void FacingQuad(float cx, float cy, float halfW, float halfH, int material, uint32_t colour);

    // Gives every material that names no texture file this one (empty: leaves them untextured).
    void SetDefaultTexture(const std::string& file);

    bool Empty() const { return faces_.empty(); }
    std::string ToX(std::string_view name) const;

private:
    struct Face {
        std::vector<uint32_t> positions, normals;
        int material;
    };
    uint32_t AddPosition(V3 p, uint32_t colour, float u, float v);
    uint32_t AddNormal(V3 n);

    std::vector<V3> positions_;
    std::vector<std::array<float, 2>> uvs_;
    std::vector<uint32_t> colours_;
    std::vector<V3> normals_;
    std::vector<Face> faces_;
    std::vector<MaterialDesc> materials_;
};

}  // namespace content
