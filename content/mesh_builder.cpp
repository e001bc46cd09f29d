/*
 * Builds a mesh from primitives and writes it as a DirectX text .x file. Each vertex pushes its
 * position, colour and texture coordinate onto three parallel vectors, so one index names all
 * three. Normals live in their own vector, and each face holds a position index and a normal index
 * per corner, plus a material index from AddMaterial. Polygon, Box and Cylinder check each face's
 * winding against an outward direction and reverse it to clockwise seen from outside, while
 * FacingQuad lays its corners in that order itself. ToX reads every vector, so it comes after the
 * last primitive.
 */
#include "content/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace content {

namespace {

V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Normalise(V3 a) {
    const float len = std::sqrt(Dot(a, a));
    // A zero vector becomes straight up, so a degenerate normal still writes a unit vector.
    return len > 0 ? V3{a.x / len, a.y / len, a.z / len} : V3{0, 1, 0};
}

void Append(std::string& out, const char* format, auto... values) {
    // Each piece is formatted into a fixed buffer before it is appended.
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, values...);
    out += buffer;
}

}  // namespace

int MeshBuilder::AddMaterial(MaterialDesc material) {
    materials_.push_back(std::move(material));
    // This is the index a face passes as its material, counting from 0 in call order.
    return int(materials_.size()) - 1;
}

uint32_t MeshBuilder::AddPosition(V3 p, uint32_t colour, float u, float v) {
    positions_.push_back(p);
    colours_.push_back(colour);
    uvs_.push_back({u, v});
    // Returns the shared index into positions_, colours_ and uvs_.
    return uint32_t(positions_.size() - 1);
}

uint32_t MeshBuilder::AddNormal(V3 n) {
    normals_.push_back(Normalise(n));
    return uint32_t(normals_.size() - 1);
}

void MeshBuilder::Polygon(std::vector<V3> corners, V3 outward, int material, uint32_t colour) {
    // One colour for every corner.
    std::vector<uint32_t> colours(corners.size(), colour);
    Polygon(std::move(corners), outward, material, std::move(colours));
}

void MeshBuilder::Polygon(std::vector<V3> corners, V3 outward, int material, std::vector<uint32_t> colours) {
    // Too few colours are padded with the last one, or with opaque white if none are given; extra
    // colours are cut. At least three corners are needed, because the winding check reads the
    // first three.
    colours.resize(corners.size(), colours.empty() ? 0xFFFFFFFFu : colours.back());
    // Clockwise from outside means the corner cross product points inwards.
    if (Dot(Cross(Sub(corners[1], corners[0]), Sub(corners[2], corners[0])), outward) > 0) {
        // Colours are reversed with the corners so that each keeps its corner.
        std::reverse(corners.begin(), corners.end());
        std::reverse(colours.begin(), colours.end());
    }
    const V3 n = Normalise(outward);
    // Planar texture coordinates across the two axes the face spans most.
    const bool alongX = std::fabs(n.x) > 0.7f;
    const bool alongY = std::fabs(n.y) > 0.7f;
    Face face{{}, {}, material};
    // One normal serves all corners, so the face shades flat. Each call adds its own vertices and
    // shares none with other faces.
    const uint32_t normal = AddNormal(n);
    for (size_t i = 0; i < corners.size(); ++i) {
        const V3& c = corners[i];
        const float u = alongX ? c.z : c.x;
        const float v = alongY ? c.z : c.y;
        face.positions.push_back(AddPosition(c, colours[i], u * 0.05f, -v * 0.05f));
        face.normals.push_back(normal);
    }
    faces_.push_back(std::move(face));
}

void MeshBuilder::Box(V3 c, V3 h, int material, uint32_t colour, float topScale) {
    uint32_t corner[8];
    for (int i = 0; i < 8; ++i) {
        // Corner bits: 1 picks +x, 2 the top, 4 +z. Top corners are pulled in by topScale in x and
        // z, so 1 gives a plain box and 0.5 a top half as wide.
        const bool top = i & 2;
        const float sx = (i & 1 ? 1.0f : -1.0f) * (top ? topScale : 1.0f);
        const float sz = (i & 4 ? 1.0f : -1.0f) * (top ? topScale : 1.0f);
        const V3 p{c.x + sx * h.x, c.y + (top ? h.y : -h.y), c.z + sz * h.z};
        // u runs 0..1 across x on the bottom. Along z, v puts the top corners at 0..0.5 and the
        // bottom corners at 1..1.5.
        corner[i] = AddPosition(p, colour, (sx + 1) * 0.5f, (top ? 0.0f : 1.0f) + (sz + 1) * 0.25f);
    }
    // Each face: four corner bits in a cycle, and its outward direction.
    struct FaceDef {
        int a, b, c, d;
        V3 out;
    };
    const FaceDef faces[] = {
        {0, 2, 3, 1, {0, 0, -1}}, {4, 5, 7, 6, {0, 0, 1}}, {0, 4, 6, 2, {-1, 0, 0}},
        {1, 3, 7, 5, {1, 0, 0}},  {2, 6, 7, 3, {0, 1, 0}}, {0, 1, 5, 4, {0, -1, 0}},
    };
    for (const FaceDef& f : faces) {
        // The eight corners are shared by all six faces, so a box adds only eight vertices.
        std::vector<uint32_t> ids{corner[f.a], corner[f.b], corner[f.c], corner[f.d]};
        const V3 p0 = positions_[ids[0]], p1 = positions_[ids[1]], p2 = positions_[ids[2]];
        if (Dot(Cross(Sub(p1, p0), Sub(p2, p0)), f.out) > 0) std::reverse(ids.begin(), ids.end());
        // The sloped sides of a tapered box lean with it.
        V3 normal = f.out;
        // Example: topScale 0.6 gives y = 0.2, so the +x side's normal is (1, 0.2, 0) before
        // AddNormal normalises it. A top wider than the base tilts the normal downward.
        if (topScale != 1.0f && f.out.y == 0) normal.y = (1 - topScale) * 0.5f;
        const uint32_t n = AddNormal(normal);
        faces_.push_back({ids, {n, n, n, n}, material});
    }
}

void MeshBuilder::Cylinder(V3 c, float radius, float halfWidth, int segments, int material, uint32_t colour) {
    std::vector<uint32_t> left, right, radial;
    constexpr float kTwoPi = 6.2831853f;
    // Rings of segments vertices sit at x - halfWidth and x + halfWidth around an axis along x.
    // segments must be at least 3 for the caps' winding check.
    for (int s = 0; s < segments; ++s) {
        const float a = kTwoPi * float(s) / float(segments);
        const float y = std::cos(a) * radius, z = std::sin(a) * radius;
        const float u = float(s) / float(segments);
        left.push_back(AddPosition({c.x - halfWidth, c.y + y, c.z + z}, colour, u, 0));
        right.push_back(AddPosition({c.x + halfWidth, c.y + y, c.z + z}, colour, u, 1));
        // One radial normal per angle is shared by the two quads that meet there, so the side
        // shades smooth.
        radial.push_back(AddNormal({0, std::cos(a), std::sin(a)}));
    }
    for (int s = 0; s < segments; ++s) {
        // The last quad wraps from segment segments - 1 back to segment 0.
        const int t = (s + 1) % segments;
        std::vector<uint32_t> ids{left[size_t(s)], left[size_t(t)], right[size_t(t)], right[size_t(s)]};
        std::vector<uint32_t> ns{radial[size_t(s)], radial[size_t(t)], radial[size_t(t)], radial[size_t(s)]};
        const V3 out = normals_[radial[size_t(s)]];
        const V3 p0 = positions_[ids[0]], p1 = positions_[ids[1]], p2 = positions_[ids[2]];
        // The winding is tested against the first corner's radial normal, and the normal indexes
        // are reversed together with the positions.
        if (Dot(Cross(Sub(p1, p0), Sub(p2, p0)), out) > 0) {
            std::reverse(ids.begin(), ids.end());
            std::reverse(ns.begin(), ns.end());
        }
        faces_.push_back({ids, ns, material});
    }
    for (const float side : {-1.0f, 1.0f}) {
        // Each cap is one polygon over a whole ring; it reuses the ring's vertices and gets a flat
        // normal along x.
        std::vector<uint32_t> ids = side < 0 ? left : right;
        const V3 out{side, 0, 0};
        const V3 p0 = positions_[ids[0]], p1 = positions_[ids[1]], p2 = positions_[ids[2]];
        if (Dot(Cross(Sub(p1, p0), Sub(p2, p0)), out) > 0) std::reverse(ids.begin(), ids.end());
        const uint32_t n = AddNormal(out);
        faces_.push_back({ids, std::vector<uint32_t>(ids.size(), n), material});
    }
}

void MeshBuilder::FacingQuad(float cx, float cy, float hw, float hh, int material, uint32_t colour) {
    // Lies in the z = 0 plane facing +z, with texture coordinates 0..1 over the quad and v growing
    // downward.
    const uint32_t n = AddNormal({0, 0, 1});
    // Clockwise seen from +z: top left, top right, bottom right, bottom left.
    const uint32_t a = AddPosition({cx - hw, cy + hh, 0}, colour, 0, 0);
    const uint32_t b = AddPosition({cx + hw, cy + hh, 0}, colour, 1, 0);
    const uint32_t c = AddPosition({cx + hw, cy - hh, 0}, colour, 1, 1);
    const uint32_t d = AddPosition({cx - hw, cy - hh, 0}, colour, 0, 1);
    faces_.push_back({{a, b, c, d}, {n, n, n, n}, material});
}

void MeshBuilder::SetDefaultTexture(const std::string& file) {
    // Only materials without a texture take the file, and only those already added.
    for (MaterialDesc& m : materials_)
        if (m.textureFile.empty()) m.textureFile = file;
}

std::string MeshBuilder::ToX(std::string_view name) const {
    std::string out = "xof 0303txt 0032\n";
    const std::string frame(name);
    // The single frame has an identity transform.
    out += "Frame " + frame + " {\n FrameTransformMatrix {\n  1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;\n }\n";
    out += " Mesh " + frame + "_MESH {\n";
    Append(out, "  %zu;\n", positions_.size());
    for (size_t i = 0; i < positions_.size(); ++i)
        Append(out, "  %.4f;%.4f;%.4f;%s\n", double(positions_[i].x), double(positions_[i].y), double(positions_[i].z),
               i + 1 < positions_.size() ? "," : ";");
    auto faceList = [&](bool normals) {
        Append(out, "  %zu;\n", faces_.size());
        for (size_t f = 0; f < faces_.size(); ++f) {
            const auto& ids = normals ? faces_[f].normals : faces_[f].positions;
            // Each face is written as its corner count, then comma-separated indexes, closed by
            // ';,' or by ';;' after the last face.
            Append(out, "  %zu;", ids.size());
            for (size_t k = 0; k < ids.size(); ++k) Append(out, "%u%s", ids[k], k + 1 < ids.size() ? "," : "");
            out += f + 1 < faces_.size() ? ";,\n" : ";;\n";
        }
    };
    faceList(false);

    out += "  MeshNormals {\n";
    Append(out, "  %zu;\n", normals_.size());
    for (size_t i = 0; i < normals_.size(); ++i)
        Append(out, "  %.4f;%.4f;%.4f;%s\n", double(normals_[i].x), double(normals_[i].y), double(normals_[i].z),
               i + 1 < normals_.size() ? "," : ";");
    // The same faces are written again, this time indexing normals_ instead of positions_.
    faceList(true);
    out += "  }\n";

    out += "  MeshTextureCoords {\n";
    Append(out, "  %zu;\n", uvs_.size());
    for (size_t i = 0; i < uvs_.size(); ++i)
        Append(out, "  %.4f;%.4f;%s\n", double(uvs_[i][0]), double(uvs_[i][1]), i + 1 < uvs_.size() ? "," : ";");
    out += "  }\n";

    out += "  MeshVertexColors {\n";
    Append(out, "  %zu;\n", colours_.size());
    for (size_t i = 0; i < colours_.size(); ++i) {
        const uint32_t c = colours_[i];
        // Colours are packed with alpha in the top byte and red, green and blue below it. They are
        // written as index, red, green, blue, alpha in 0..1, so 0xFF808080 gives 0.5020 for each
        // colour and 1.0 alpha.
        Append(out, "  %zu;%.4f;%.4f;%.4f;%.4f;;%s\n", i, double((c >> 16) & 255) / 255.0, double((c >> 8) & 255) / 255.0,
               double(c & 255) / 255.0, double(c >> 24) / 255.0, i + 1 < colours_.size() ? "," : ";");
    }
    out += "  }\n";

    out += "  MeshMaterialList {\n";
    // The material count and face count come first, then one material index per face in face
    // order.
    Append(out, "  %zu;\n  %zu;\n  ", materials_.size(), faces_.size());
    for (size_t f = 0; f < faces_.size(); ++f) Append(out, "%d%s", faces_[f].material, f + 1 < faces_.size() ? "," : ";;\n");
    for (const MaterialDesc& m : materials_) {
        out += "  Material {\n";
        Append(out, "   %.4f;%.4f;%.4f;%.4f;;\n", double(m.diffuse[0]), double(m.diffuse[1]), double(m.diffuse[2]),
               double(m.diffuse[3]));
        Append(out, "   %.4f;\n", double(m.power));
        Append(out, "   %.4f;%.4f;%.4f;;\n", double(m.specular[0]), double(m.specular[1]), double(m.specular[2]));
        Append(out, "   %.4f;%.4f;%.4f;;\n", double(m.emissive[0]), double(m.emissive[1]), double(m.emissive[2]));
        // Written only when set, so a material that SetDefaultTexture left untextured names no
        // file.
        if (!m.textureFile.empty()) out += "   TextureFilename {\n    \"" + m.textureFile + "\";\n   }\n";
        out += "  }\n";
    }
    out += "  }\n }\n}\n";
    return out;
}

}  // namespace content
