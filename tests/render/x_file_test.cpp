// The text .x reader on small fixtures: triangulation, split normals, materials to subsets,
// texture names, frames, skipped templates, and malformed input refused.

#include "render/x_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every accepted text must begin with this text-format header. A "bin" format token is refused.
constexpr const char* kHeader = "xof 0303txt 0032\n";

// Prefixes the header, so fixtures hold only the body under test.
std::string X(const std::string& body) { return kHeader + body; }

// One quad and one triangle; the quad's normals differ at one corner.
const std::string kQuadAndTriangle = X(R"(
template Mesh { <3D82AB44-62DA-11cf-AB39-0020AF71E433> DWORD nVertices; array Vector vertices[nVertices]; }
Header { 1; 0; 1; }
Mesh square {
  5;
  0.0;0.0;0.0;, 1.0;0.0;0.0;, 1.0;1.0;0.0;, 0.0;1.0;0.0;, 2.0;0.0;0.0;;
  2;
  4;0,1,2,3;,
  3;1,4,2;;
  MeshNormals {
    2;
    0.0;0.0;1.0;, 0.0;1.0;0.0;;
    2;
    4;0,0,0,1;,
    3;0,0,0;;
  }
  MeshTextureCoords { 5; 0.0;0.0;, 1.0;0.0;, 1.0;1.0;, 0.0;1.0;, 0.5;0.5;; }
  MeshVertexColors { 1; 4;1.0;0.0;0.0;0.5;;; }
  VertexDuplicationIndices { 5; 5; 0,1,2,3,4;; }
  MeshMaterialList {
    2; 2; 1, 0;;
    Material { 1.0;0.0;0.0;1.0;; 10.0; 0.5;0.5;0.5;; 0.0;0.0;0.0;; TextureFilename { "body.tga"; } }
    Material { 0.0;1.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
  }
}
)");

// Face 0 is the quad and face 1 the triangle. The material list "2; 2; 1, 0;;" gives face 0
// material 1 and face 1 material 0.
TEST(XFile, FanTriangulatesSplitsNormalsAndGroupsFacesByMaterial) {
    const XParseResult r = ParseXFile(kQuadAndTriangle);
    ASSERT_TRUE(r.mesh) << r.error;
    const XMesh& m = *r.mesh;
    // All three flags are set because the fixture has normals, texture coordinates and a colour
    // section.
    EXPECT_TRUE(m.hasNormals && m.hasTexCoords && m.hasColors);
    // Position 1 and 2 are shared by both faces with the same normal; corner 3 of the quad has a
    // normal of its own: 5 positions, 5 vertices, 3 triangles.
    EXPECT_EQ(m.vertices.size(), 5u);
    // Nine indices make three triangles: one for the triangle and two for the fanned quad.
    ASSERT_EQ(m.indices.size(), 9u);
    ASSERT_EQ(m.subsets.size(), 2u);
    // Material 0 holds the triangle (face 1), material 1 the quad's two fan triangles.
    EXPECT_EQ(m.subsets[0].firstIndex, 0u);
    EXPECT_EQ(m.subsets[0].triangleCount, 1u);
    EXPECT_EQ(m.subsets[1].firstIndex, 3u);
    EXPECT_EQ(m.subsets[1].triangleCount, 2u);

    // Maps an index-buffer slot to the position of the vertex it points at.
    auto position = [&](size_t i) { return m.vertices[m.indices[i]].position; };
    // The quad's fan: (0, 1, 2) and (0, 2, 3).
    EXPECT_EQ(position(3), (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(position(4), (std::array<float, 3>{1, 0, 0}));
    EXPECT_EQ(position(5), (std::array<float, 3>{1, 1, 0}));
    // Slot 8 is the third corner of the fan's second triangle (0, 2, 3), which is position 3.
    EXPECT_EQ(position(8), (std::array<float, 3>{0, 1, 0}));
    // Quad corner 3 uses normal 1, while its other corners use normal 0.
    EXPECT_EQ(m.vertices[m.indices[8]].normal, (std::array<float, 3>{0, 1, 0}));
    EXPECT_EQ(m.vertices[m.indices[3]].normal, (std::array<float, 3>{0, 0, 1}));
    // Slot 1 is the triangle's second corner, position 4. Its colour (1, 0, 0, 0.5) packs with
    // alpha in the top byte as 0x80FF0000.
    EXPECT_EQ(m.vertices[m.indices[1]].color, 0x80FF0000u) << "position 4 carries the only vertex colour";
    // Vertices without a colour entry default to opaque white.
    EXPECT_EQ(m.vertices[m.indices[0]].color, 0xFFFFFFFFu);
    // Slot 2 is the triangle's third corner, position 2, whose coordinate is (1, 1).
    EXPECT_EQ(m.vertices[m.indices[2]].uv, (std::array<float, 2>{1, 1}));

    // Materials keep the order in which they appear in the list. The first one carries the texture
    // name and a power of 10.
    EXPECT_EQ(m.materials[0].textureFile, "body.tga");
    EXPECT_EQ(m.materials[0].power, 10.0f);
    EXPECT_TRUE(m.materials[1].textureFile.empty());
}

// Each of the 8 cube positions lies on three faces with different normals, giving 8 x 3 = 24
// vertices. Six quads make 12 triangles and 36 indices.
TEST(XFile, SharedCornersWithOneNormalPerFaceBecomeOneVertexPerFaceCorner) {
    // A cube of 8 positions and 6 face normals: every corner is split three ways.
    const XParseResult r = ParseXFile(X(R"(
Mesh cube {
  8; -1;-1;-1;, 1;-1;-1;, -1;1;-1;, 1;1;-1;, -1;-1;1;, 1;-1;1;, -1;1;1;, 1;1;1;;
  6; 4;0,2,3,1;, 4;4,5,7,6;, 4;0,4,6,2;, 4;1,3,7,5;, 4;2,6,7,3;, 4;0,1,5,4;;
  MeshNormals { 6; 0;0;-1;, 0;0;1;, -1;0;0;, 1;0;0;, 0;1;0;, 0;-1;0;;
                6; 4;0,0,0,0;, 4;1,1,1,1;, 4;2,2,2,2;, 4;3,3,3,3;, 4;4,4,4,4;, 4;5,5,5,5;; }
})"));
    ASSERT_TRUE(r.mesh) << r.error;
    EXPECT_EQ(r.mesh->vertices.size(), 24u);
    EXPECT_EQ(r.mesh->indices.size(), 36u);
    // A mesh with no MeshMaterialList still gets one material and one subset covering all 12
    // triangles.
    ASSERT_EQ(r.mesh->materials.size(), 1u) << "a mesh without a material list draws with one white material";
    EXPECT_EQ(r.mesh->subsets[0].triangleCount, 12u);
}

// The material is defined at the top level and referenced by name as { Red } inside the mesh's
// list.
TEST(XFile, AppliesFrameTransformsAndResolvesNamedMaterials) {
    const XParseResult r = ParseXFile(X(R"(
// comment
Material Red { 1.0;0.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { "ab.c.tga"; } }
Frame Root {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,20,30,1;; }
  Frame Child {
    FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1;; }
    Mesh { 3; 1;0;0;, 0;1;0;, 0;0;1;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 0;; { Red } } }
  }
})"));
    ASSERT_TRUE(r.mesh) << r.error;
    // Child scale first, then the parent's translation.
    EXPECT_EQ(r.mesh->vertices[0].position, (std::array<float, 3>{12, 20, 30}));
    // The texture name keeps both of its dots.
    EXPECT_EQ(r.mesh->materials.at(0).textureFile, "ab.c.tga");
}

TEST(XFile, RefusesMalformedInput) {
    // A mesh left open on purpose: most cases append a section plus the closing brace, and
    // "unclosed mesh" uses it as it stands.
    const std::string kMesh = "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; ";
    struct Case {
        const char* what;
        std::string text;
    };
    // Every case must be refused: the count cases give values far beyond the data actually
    // present, and the rest break one cross-reference or token each.
    const Case kCases[] = {
        {"empty", ""},
        {"no header", "Mesh { }"},
        {"binary format", "xof 0303bin 0032"},
        {"index past the vertices", X("Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }")},
        {"face of two corners", X("Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 2;0,1;; }")},
        {"vertex count beyond the data", X("Mesh { 4000000; 0;0;0;; }")},
        {"huge face count", X("Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 4294967295; }")},
        {"bad number", X("Mesh { 3; 0;0;zero;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }")},
        {"unclosed mesh", X(kMesh)},
        {"unclosed string", X(kMesh + "MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; "
                                      "TextureFilename { \"a.png; } } } }")},
        {"normal faces of another count", X(kMesh + "MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0,0;; } }")},
        {"normal face of other corners", X(kMesh + "MeshNormals { 1; 0;0;1;; 1; 4;0,0,0,0;; } }")},
        {"normal index past the normals", X(kMesh + "MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; } }")},
        {"texture coordinates of another count", X(kMesh + "MeshTextureCoords { 2; 0;0;, 1;1;; } }")},
        {"vertex colour index past the vertices", X(kMesh + "MeshVertexColors { 1; 3;1;1;1;1;;; } }")},
        {"face material past the materials", X(kMesh + "MeshMaterialList { 1; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }")},
        {"fewer materials than counted", X(kMesh + "MeshMaterialList { 2; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }")},
        {"unknown material reference", X(kMesh + "MeshMaterialList { 1; 1; 0;; { Nothing } } }")},
    };
    for (const Case& c : kCases) {
        const XParseResult r = ParseXFile(c.text);
        // A refusal has to give both a missing mesh and a non-empty reason.
        EXPECT_FALSE(r.mesh) << c.what << ": expected a refusal";
        EXPECT_FALSE(r.error.empty()) << c.what << ": a refusal gives a reason";
    }
}

}  // namespace
