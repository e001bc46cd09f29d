#pragma once
// Reader of text DirectX mesh files ("xof 0303txt 0032"): every mesh of the file, in the frames
// that hold it or at the top level, merged into one triangle list with the frames' transforms
// applied. Polygons are fan-triangulated; normals with their own face indices split vertices
// where a corner's normal differs; one set of texture coordinates and vertex colours are read
// per position. Triangles come grouped by material (subset i draws with material i). Templates
// and data objects the reader does not know are skipped. Every count and index is checked:
// input that does not fit is refused with a reason, never read past.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct XMaterial {
    std::array<float, 4> diffuse{1, 1, 1, 1};  // r, g, b, a
    float power = 0;
    std::array<float, 3> specular{0, 0, 0};
    std::array<float, 3> emissive{0, 0, 0};
    std::string textureFile;  // as written in the file; empty without a texture
};

struct XVertex {
    std::array<float, 3> position{};
    std::array<float, 3> normal{};
    std::array<float, 2> uv{};
    uint32_t color = 0xFFFFFFFF;  // ARGB; opaque white when the mesh has no vertex colours
};

struct XSubset {
    uint32_t firstIndex = 0;
    uint32_t triangleCount = 0;
};

struct XMesh {
    std::vector<XVertex> vertices;
    std::vector<uint32_t> indices;        // triangle list, grouped by subset
    std::vector<XSubset> subsets;         // one per material, in material order
    std::vector<XMaterial> materials;     // a mesh without a material list gets one white material
    bool hasNormals = false;
    bool hasTexCoords = false;
    bool hasColors = false;
};

struct XParseResult {
    std::optional<XMesh> mesh;
    std::string error;  // why the input was refused
};

XParseResult ParseXFile(std::string_view text);
