/*
 * Reads a text DirectX file in two passes: Tokenise cuts the body after the 16-byte header into
 * words, strings, GUIDs and braces, and Parser walks those tokens by recursive descent. Frames
 * pass their combined transform down to nested objects. Each Mesh is read into a RawMesh, checked
 * against its own counts, and merged at once into the parser's shared vertex, material and
 * triangle lists. Materials declared by name are kept so that later material lists can refer to
 * them. After the last top-level object, Finish sorts the triangles by material and moves
 * everything into the XMesh, with one subset per material.
 */
#include "render/x_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <unordered_map>

namespace {

// End is never stored; Peek hands it out once the tokens run out.
enum class Tok : uint8_t { Word, String, Open, Close, Guid, End };

struct Token {
    Tok kind;
    // A view into the source text, so that text must outlive the tokens; strings and GUIDs exclude
    // their delimiters.
    std::string_view text;
};

// The header: "xof ", a four-digit version, the format "txt " and the float size.
constexpr size_t kHeaderSize = 16;
// No single list in a placeholder-sized or real game mesh comes near this; it bounds allocations.
constexpr uint32_t kMaxCount = 1u << 22;
// Bounds one face's corner list; a face of n corners yields n - 2 triangles.
constexpr uint32_t kMaxCornersPerFace = 256;
// Bounds the recursion through nested frames, so a deeply nested file fails with a message before
// the call stack grows without limit.
constexpr int kMaxDepth = 32;

// Commas and semicolons count as blanks, so "3;1.0,2.0;" becomes the three words 3, 1.0 and 2.0.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';'; }
// Characters that end a bare word; a slash ends one only when doubled, which Tokenise tests
// separately.
bool IsDelimiter(char c) { return IsSpace(c) || c == '{' || c == '}' || c == '"' || c == '<' || c == '#'; }

// Splits the body into tokens; commas and semicolons only separate values. False on an unclosed
// string or GUID.
bool Tokenise(std::string_view text, std::vector<Token>& out) {
    size_t i = 0;
    while (i < text.size()) {
        // Every branch below advances i by at least one character, so the loop always ends; a
        // comment runs to the newline, which is then skipped as a blank.
        const char c = text[i];
        if (IsSpace(c)) {
            ++i;
        } else if (c == '#' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '{') {
            out.push_back({Tok::Open, text.substr(i, 1)});
            ++i;
        } else if (c == '}') {
            out.push_back({Tok::Close, text.substr(i, 1)});
            ++i;
        } else if (c == '"') {
            // A string has no escapes: it ends at the next double quote, newlines included.
            const size_t end = text.find('"', i + 1);
            if (end == std::string_view::npos) return false;
            out.push_back({Tok::String, text.substr(i + 1, end - i - 1)});
            i = end + 1;
        } else if (c == '<') {
            const size_t end = text.find('>', i + 1);
            if (end == std::string_view::npos) return false;
            // The GUID text between the angle brackets is kept but never checked; OpenObject only
            // steps over it.
            out.push_back({Tok::Guid, text.substr(i + 1, end - i - 1)});
            i = end + 1;
        } else {
            const size_t start = i;
            // A word also ends where a double-slash comment starts, so "1.0" followed directly by
            // such a comment still yields the word 1.0.
            while (i < text.size() && !IsDelimiter(text[i]) && !(text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/'))
                ++i;
            out.push_back({Tok::Word, text.substr(start, i - start)});
        }
    }
    return true;
}

using Matrix4 = std::array<float, 16>;  // row vectors: p' = p x M
// Row-major identity; with row vectors the translation sits in elements 12 to 14, where Merge
// reads it.
constexpr Matrix4 kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Row-major product a × b; with row vectors a point is moved by a first and then by b, so
// Multiply(local, parent) places a child in its own frame and then in the parent's.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 r{};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[size_t(row * 4 + k)] * b[size_t(k * 4 + col)];
            r[size_t(row * 4 + col)] = sum;
        }
    return r;
}

// Maps a channel to 0..255 with rounding: 0.5 gives 128, while zero, negatives and NaN all fail v
// > 0 and give 0.
uint8_t ColorByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

// Corner indices of one polygon, at least three, into either the positions or the normals.
struct Face {
    std::vector<uint32_t> corners;
};

// One mesh object as read, before it is merged.
struct RawMesh {
    std::vector<std::array<float, 3>> positions;
    std::vector<Face> faces;
    std::vector<std::array<float, 3>> normals;
    std::vector<Face> normalFaces;  // empty without normals
    std::vector<std::array<float, 2>> uvs;  // empty or one per position
    std::vector<uint32_t> colors;           // empty or one per position
    // Set once a MeshMaterialList was read; Merge then uses the mesh's own materials instead of
    // one default.
    bool hasMaterialList = false;
    std::vector<uint32_t> faceMaterials;    // one per face with a material list
    std::vector<XMaterial> materials;
};

// Holds the token cursor, the first error, the materials named so far and the merged output; one
// instance parses one file, and Finish moves the output out.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    // Reads top-level objects until the tokens end; the first failure stops the loop and leaves
    // its reason in Error.
    bool Run(XMesh& out) {
        while (Peek().kind != Tok::End) {
            if (!TopLevelObject()) return false;
        }
        return Finish(out);
    }

    const std::string& Error() const { return error_; }

private:
    // Past the last token a static End token is returned, so lookahead never reads out of range.
    const Token& Peek() const {
        static const Token kEnd{Tok::End, {}};
        return pos_ < tokens_.size() ? tokens_[pos_] : kEnd;
    }
    const Token& Next() {
        const Token& t = Peek();
        if (pos_ < tokens_.size()) ++pos_;
        return t;
    }
    // Tokens not yet consumed; ReadCount and ReadFaces use it to refuse counts that the rest of
    // the file cannot hold.
    size_t Remaining() const { return tokens_.size() - pos_; }

    // Keeps only the first message, so an outer failure cannot hide the inner cause; always
    // returns false so callers can return it directly.
    bool Fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }

    bool Expect(Tok kind, const char* what) {
        if (Next().kind != kind) return Fail(std::string("expected ") + what);
        return true;
    }

    bool ReadFloat(float& out) {
        const Token& t = Next();
        if (t.kind != Tok::Word) return Fail("expected a number");
        const char* first = t.text.data();
        const char* last = first + t.text.size();
        // std::from_chars takes a leading minus but not a plus, so a plus is dropped first;
        // trailing characters, infinities and NaN are refused.
        if (first != last && *first == '+') ++first;
        const auto [ptr, ec] = std::from_chars(first, last, out);
        if (ec != std::errc() || ptr != last || !std::isfinite(out)) return Fail("bad number '" + std::string(t.text) + "'");
        return true;
    }

    bool ReadUint(uint32_t& out) {
        const Token& t = Next();
        if (t.kind != Tok::Word) return Fail("expected a whole number");
        // For an unsigned target from_chars refuses any sign, so "-1", "+1", "3x" and values above
        // UINT32_MAX all fail here.
        const auto [ptr, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), out);
        if (ec != std::errc() || ptr != t.text.data() + t.text.size())
            return Fail("bad whole number '" + std::string(t.text) + "'");
        return true;
    }

    // A count of items that each take at least tokensPerItem tokens: refused when the rest of
    // the file cannot hold them.
    bool ReadCount(uint32_t& out, size_t tokensPerItem, const char* what) {
        if (!ReadUint(out)) return false;
        // kMaxCount is tested first, so the product cannot overflow; 1000 vertices need at least
        // 3000 tokens left, or the count is refused before anything is allocated.
        if (out > kMaxCount || size_t(out) * tokensPerItem > Remaining())
            return Fail(std::string(what) + " count " + std::to_string(out) + " exceeds the data");
        return true;
    }

    bool ReadFloats(float* out, int n) {
        for (int i = 0; i < n; ++i)
            if (!ReadFloat(out[i])) return false;
        return true;
    }

    // After the opening brace of an object: skips to its closing brace.
    bool SkipObjectBody() {
        // Counts braces only, so everything inside, nested objects included, is passed over
        // unread.
        int depth = 1;
        while (depth > 0) {
            const Token& t = Next();
            if (t.kind == Tok::End) return Fail("unclosed object");
            if (t.kind == Tok::Open) ++depth;
            if (t.kind == Tok::Close) --depth;
        }
        return true;
    }

    // Reads "Type [name] {" [<guid>] and leaves the body next. The type must already be taken.
    bool OpenObject(std::string_view& name) {
        name = {};
        // The name is an optional word; a word followed by anything but '{' fails the Expect.
        if (Peek().kind == Tok::Word) name = Next().text;
        if (!Expect(Tok::Open, "'{'")) return false;
        if (Peek().kind == Tok::Guid) Next();
        return true;
    }

    // Templates are skipped whole; every other top-level object starts with the identity transform
    // at depth 0.
    bool TopLevelObject() {
        const Token& type = Next();
        if (type.kind != Tok::Word) return Fail("expected an object");
        if (type.text == "template") {
            std::string_view name;
            return OpenObject(name) && SkipObjectBody();
        }
        std::string_view name;
        if (!OpenObject(name)) return false;
        return ObjectBody(type.text, name, kIdentity, 0);
    }

    bool ObjectBody(std::string_view type, std::string_view name, const Matrix4& transform, int depth) {
        // FrameBody raises the depth by one for each nested object, so only nesting through frames
        // can reach this limit.
        if (depth > kMaxDepth) return Fail("objects nested too deep");
        if (type == "Frame") return FrameBody(transform, depth);
        if (type == "Mesh") return MeshBody(transform);
        if (type == "Material") {
            XMaterial material;
            if (!MaterialBody(material)) return false;
            // A later material of the same name replaces the earlier one; only material lists read
            // after this point can refer to it.
            namedMaterials_[std::string(name)] = std::move(material);
            return true;
        }
        // Object types not handled above are skipped together with everything nested in them.
        return SkipObjectBody();
    }

    bool FrameBody(const Matrix4& parent, int depth) {
        // The frame's matrix starts as identity and only affects child objects read after its
        // FrameTransformMatrix.
        Matrix4 local = kIdentity;
        for (;;) {
            const Token& t = Next();
            if (t.kind == Tok::Close) return true;
            if (t.kind == Tok::Open) {  // a reference to a named object
                if (!SkipObjectBody()) return false;
                continue;
            }
            if (t.kind != Tok::Word) return Fail("unexpected token in a frame");
            std::string_view name;
            if (!OpenObject(name)) return false;
            // The 16 floats are stored row by row into local; children get local × parent, so
            // nested frames compose from the innermost outwards.
            if (t.text == "FrameTransformMatrix") {
                if (!ReadFloats(local.data(), 16) || !Expect(Tok::Close, "'}' after a frame matrix")) return false;
            } else if (!ObjectBody(t.text, name, Multiply(local, parent), depth + 1)) {
                return false;
            }
        }
    }

    // Reads a face count, then for each face a corner count and its indices, each below
    // indexLimit; a face takes at least four tokens, hence the 4 given to ReadCount.
    bool ReadFaces(std::vector<Face>& faces, uint32_t indexLimit, const char* what) {
        uint32_t count = 0;
        if (!ReadCount(count, 4, what)) return false;
        faces.resize(count);
        for (Face& face : faces) {
            uint32_t corners = 0;
            if (!ReadUint(corners)) return false;
            // Fewer than three corners gives no triangle, and the Remaining test stops a huge
            // corner count before the resize.
            if (corners < 3 || corners > kMaxCornersPerFace || corners > Remaining())
                return Fail(std::string(what) + ": a face of " + std::to_string(corners) + " corners");
            face.corners.resize(corners);
            for (uint32_t& index : face.corners) {
                if (!ReadUint(index)) return false;
                if (index >= indexLimit)
                    return Fail(std::string(what) + ": index " + std::to_string(index) + " of " + std::to_string(indexLimit));
            }
        }
        return true;
    }

    // Positions and faces are required and come first; the optional child objects after them may
    // appear in any order.
    bool MeshBody(const Matrix4& transform) {
        RawMesh mesh;
        uint32_t count = 0;
        if (!ReadCount(count, 3, "vertex")) return false;
        mesh.positions.resize(count);
        for (auto& p : mesh.positions)
            if (!ReadFloats(p.data(), 3)) return false;
        // Face indices are checked against the vertex count just read, so Merge can index
        // positions without further checks.
        if (!ReadFaces(mesh.faces, count, "faces")) return false;

        for (;;) {
            const Token& t = Next();
            if (t.kind == Tok::Close) break;
            if (t.kind == Tok::Open) {
                if (!SkipObjectBody()) return false;
                continue;
            }
            if (t.kind != Tok::Word) return Fail("unexpected token in a mesh");
            std::string_view name;
            if (!OpenObject(name)) return false;
            bool ok = true;
            if (t.text == "MeshNormals") ok = NormalsBody(mesh);
            else if (t.text == "MeshTextureCoords") ok = TexCoordsBody(mesh);
            else if (t.text == "MeshVertexColors") ok = ColorsBody(mesh);
            else if (t.text == "MeshMaterialList") ok = MaterialListBody(mesh);
            else ok = SkipObjectBody();
            if (!ok) return false;
        }
        // The mesh is merged at once under the transform its frames built, so the RawMesh is not
        // needed afterwards.
        Merge(mesh, transform);
        return true;
    }

    bool NormalsBody(RawMesh& mesh) {
        uint32_t count = 0;
        if (!ReadCount(count, 3, "normal")) return false;
        mesh.normals.resize(count);
        for (auto& n : mesh.normals)
            if (!ReadFloats(n.data(), 3)) return false;
        if (!ReadFaces(mesh.normalFaces, count, "normal faces")) return false;
        // Merge pairs corner c of face f with corner c of normal face f, so both lists must match
        // face for face and corner for corner.
        if (mesh.normalFaces.size() != mesh.faces.size()) return Fail("normal faces do not match the faces");
        for (size_t f = 0; f < mesh.faces.size(); ++f)
            if (mesh.normalFaces[f].corners.size() != mesh.faces[f].corners.size())
                return Fail("normal face " + std::to_string(f) + " has another corner count");
        return Expect(Tok::Close, "'}' after normals");
    }

    bool TexCoordsBody(RawMesh& mesh) {
        uint32_t count = 0;
        if (!ReadCount(count, 2, "texture coordinate")) return false;
        // Texture coordinates belong to positions, not corners, so their count must equal the
        // vertex count.
        if (count != mesh.positions.size()) return Fail("texture coordinates do not match the vertices");
        mesh.uvs.resize(count);
        for (auto& uv : mesh.uvs)
            if (!ReadFloats(uv.data(), 2)) return false;
        return Expect(Tok::Close, "'}' after texture coordinates");
    }

    bool ColorsBody(RawMesh& mesh) {
        uint32_t count = 0;
        // Each entry is an index and four floats, hence five tokens; vertices left unlisted keep
        // opaque white.
        if (!ReadCount(count, 5, "vertex colour")) return false;
        mesh.colors.assign(mesh.positions.size(), 0xFFFFFFFF);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t index = 0;
            float rgba[4];
            if (!ReadUint(index) || !ReadFloats(rgba, 4)) return false;
            if (index >= mesh.positions.size()) return Fail("vertex colour index " + std::to_string(index) + " out of range");
            // Packs ARGB from the file's r, g, b, a order: alpha 1, red 1, green 0 and blue 0 give
            // 0xFFFF0000.
            mesh.colors[index] = uint32_t(ColorByte(rgba[3])) << 24 | uint32_t(ColorByte(rgba[0])) << 16 |
                                 uint32_t(ColorByte(rgba[1])) << 8 | ColorByte(rgba[2]);
        }
        return Expect(Tok::Close, "'}' after vertex colours");
    }

    bool MaterialListBody(RawMesh& mesh) {
        uint32_t materialCount = 0, faceCount = 0;
        if (!ReadCount(materialCount, 1, "material") || !ReadCount(faceCount, 1, "face material")) return false;
        if (faceCount > mesh.faces.size()) return Fail("more face materials than faces");
        // Zero entries are allowed only for a mesh without faces, since the fill below copies the
        // entry at faceCount - 1.
        if (faceCount == 0 && !mesh.faces.empty()) return Fail("faces without materials");
        mesh.hasMaterialList = true;
        mesh.faceMaterials.resize(mesh.faces.size());
        for (uint32_t i = 0; i < faceCount; ++i) {
            if (!ReadUint(mesh.faceMaterials[i])) return false;
            if (mesh.faceMaterials[i] >= materialCount)
                return Fail("face material " + std::to_string(mesh.faceMaterials[i]) + " of " + std::to_string(materialCount));
        }
        // A short list repeats its last entry for the remaining faces.
        for (size_t i = faceCount; i < mesh.faceMaterials.size(); ++i) mesh.faceMaterials[i] = mesh.faceMaterials[faceCount - 1];

        for (;;) {
            const Token& t = Next();
            if (t.kind == Tok::Close) break;
            if (t.kind == Tok::Open) {
                // A braced reference names a material read earlier; a copy is appended, so list
                // order follows the file.
                const Token& ref = Next();
                const auto it = namedMaterials_.find(std::string(ref.text));
                if (ref.kind != Tok::Word || it == namedMaterials_.end())
                    return Fail("reference to an unknown material '" + std::string(ref.text) + "'");
                mesh.materials.push_back(it->second);
                if (!Expect(Tok::Close, "'}' after a material reference")) return false;
                continue;
            }
            if (t.kind != Tok::Word) return Fail("unexpected token in a material list");
            std::string_view name;
            if (!OpenObject(name)) return false;
            // Inline materials are not added to namedMaterials_, so nothing else can refer to
            // them.
            if (t.text == "Material") {
                XMaterial material;
                if (!MaterialBody(material)) return false;
                mesh.materials.push_back(std::move(material));
            } else if (!SkipObjectBody()) {
                return false;
            }
        }
        // References and inline materials together must match the declared count, which keeps
        // every checked face material index in range.
        if (mesh.materials.size() != materialCount)
            return Fail("material list names " + std::to_string(materialCount) + " materials but holds " +
                        std::to_string(mesh.materials.size()));
        return true;
    }

    bool MaterialBody(XMaterial& material) {
        // Diffuse RGBA, specular power, specular RGB and emissive RGB: eleven floats before any
        // child object.
        if (!ReadFloats(material.diffuse.data(), 4) || !ReadFloat(material.power) ||
            !ReadFloats(material.specular.data(), 3) || !ReadFloats(material.emissive.data(), 3))
            return false;
        for (;;) {
            const Token& t = Next();
            if (t.kind == Tok::Close) return true;
            if (t.kind == Tok::Open) {
                if (!SkipObjectBody()) return false;
                continue;
            }
            if (t.kind != Tok::Word) return Fail("unexpected token in a material");
            std::string_view name;
            if (!OpenObject(name)) return false;
            // Both spellings of the texture object are accepted; other children of a material are
            // skipped.
            if (t.text == "TextureFilename" || t.text == "TextureFileName") {
                const Token& file = Next();
                if (file.kind != Tok::String) return Fail("expected a texture file name");
                material.textureFile = std::string(file.text);
                if (!Expect(Tok::Close, "'}' after a texture file name")) return false;
            } else if (!SkipObjectBody()) {
                return false;
            }
        }
    }

    // Appends one mesh to the shared output: its materials are numbered from materialBase on, its
    // corners become shared vertices, and its polygons become triangles.
    void Merge(const RawMesh& mesh, const Matrix4& m) {
        const uint32_t materialBase = uint32_t(materials_.size());
        // Without a material list the mesh gets one default XMaterial, and every face uses it.
        if (!mesh.hasMaterialList) {
            materials_.emplace_back();
        } else {
            materials_.insert(materials_.end(), mesh.materials.begin(), mesh.materials.end());
        }
        // The flags are OR-ed across meshes; vertices from a mesh lacking a part keep XVertex's
        // defaults for it.
        hasNormals_ |= !mesh.normalFaces.empty();
        hasTexCoords_ |= !mesh.uvs.empty();
        hasColors_ |= !mesh.colors.empty();

        // One output vertex per distinct (position, normal) pair of the face corners.
        std::unordered_map<uint64_t, uint32_t> vertexOf;
        auto vertex = [&](uint32_t position, uint32_t normal) {
            // Position in the high 32 bits, normal in the low; UINT32_MAX marks a corner with no
            // normal. Corners sharing position 5 but with normals 2 and 7 become two vertices.
            const uint64_t key = uint64_t(position) << 32 | normal;
            // The new vertex's index is taken as the current size before it is pushed, so the map
            // entry is right once push_back runs.
            const auto [it, inserted] = vertexOf.emplace(key, uint32_t(vertices_.size()));
            if (!inserted) return it->second;
            XVertex v;
            const auto& p = mesh.positions[position];
            for (int c = 0; c < 3; ++c)
                v.position[size_t(c)] = p[0] * m[size_t(c)] + p[1] * m[size_t(4 + c)] + p[2] * m[size_t(8 + c)] + m[size_t(12 + c)];
            if (normal != UINT32_MAX) {
                const auto& n = mesh.normals[normal];
                std::array<float, 3> t{};
                for (int c = 0; c < 3; ++c)
                    t[size_t(c)] = n[0] * m[size_t(c)] + n[1] * m[size_t(4 + c)] + n[2] * m[size_t(8 + c)];
                const float len = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
                if (len > 0)
                    for (float& c : t) c /= len;
                v.normal = t;
            }
            // Texture coordinates and colours are indexed by position, as TexCoordsBody and
            // ColorsBody sized them.
            if (!mesh.uvs.empty()) v.uv = mesh.uvs[position];
            if (!mesh.colors.empty()) v.color = mesh.colors[position];
            vertices_.push_back(v);
            return it->second;
        };

        for (size_t f = 0; f < mesh.faces.size(); ++f) {
            const auto& corners = mesh.faces[f].corners;
            // Shifts the mesh-local material index into the shared material list.
            const uint32_t material = materialBase + (mesh.hasMaterialList ? mesh.faceMaterials[f] : 0);
            auto corner = [&](size_t c) {
                const uint32_t normal = mesh.normalFaces.empty() ? UINT32_MAX : mesh.normalFaces[f].corners[c];
                return vertex(corners[c], normal);
            };
            // Fan triangulation from corner 0: the quad 0,1,2,3 yields 0,1,2 and 0,2,3.
            const uint32_t first = corner(0);
            for (size_t c = 1; c + 1 < corners.size(); ++c)
                triangles_.push_back({material, {first, corner(c), corner(c + 1)}});
        }
    }

    // Moves the output into out, so the parser's lists are spent afterwards.
    bool Finish(XMesh& out) {
        if (!error_.empty()) return false;
        // stable_sort keeps file order within each material. Materials 1,0,1 sort to 0,1,1: subset
        // 0 gets firstIndex 0 and one triangle, subset 1 gets firstIndex 3 and two.
        std::stable_sort(triangles_.begin(), triangles_.end(),
                         [](const Triangle& a, const Triangle& b) { return a.material < b.material; });
        out.vertices = std::move(vertices_);
        out.materials = std::move(materials_);
        out.subsets.assign(out.materials.size(), {});
        out.indices.reserve(triangles_.size() * 3);
        for (const Triangle& t : triangles_) {
            XSubset& s = out.subsets[t.material];
            if (s.triangleCount == 0) s.firstIndex = uint32_t(out.indices.size());
            ++s.triangleCount;
            out.indices.insert(out.indices.end(), t.corners.begin(), t.corners.end());
        }
        // A material with no triangles gets a count of zero and a firstIndex at the end of the
        // index list.
        for (size_t i = 0; i < out.subsets.size(); ++i)
            if (out.subsets[i].triangleCount == 0) out.subsets[i].firstIndex = uint32_t(out.indices.size());
        out.hasNormals = hasNormals_;
        out.hasTexCoords = hasTexCoords_;
        out.hasColors = hasColors_;
        return true;
    }

    struct Triangle {
        uint32_t material;
        std::array<uint32_t, 3> corners;
    };

    std::vector<Token> tokens_;
    size_t pos_ = 0;
    std::string error_;
    // Materials declared by name, kept for braced references in material lists read later.
    std::map<std::string, XMaterial> namedMaterials_;
    std::vector<XVertex> vertices_;
    std::vector<XMaterial> materials_;
    // Triangles of all meshes in file order, each tagged with its shared material index, until
    // Finish sorts them.
    std::vector<Triangle> triangles_;
    bool hasNormals_ = false, hasTexCoords_ = false, hasColors_ = false;
};

}  // namespace

// Checks the 16-byte header for "xof " at offset 0 and "txt " at offset 8; the version and float
// size are not checked. On any failure result.mesh stays empty and error holds the reason.
XParseResult ParseXFile(std::string_view text) {
    XParseResult result;
    if (text.size() < kHeaderSize || text.substr(0, 4) != "xof ") {
        result.error = "not a DirectX file";
        return result;
    }
    if (text.substr(8, 4) != "txt ") {
        result.error = "not a text DirectX file";
        return result;
    }
    std::vector<Token> tokens;
    if (!Tokenise(text.substr(kHeaderSize), tokens)) {
        result.error = "unclosed string or GUID";
        return result;
    }
    Parser parser(std::move(tokens));
    XMesh mesh;
    if (parser.Run(mesh)) {
        result.mesh = std::move(mesh);
    } else {
        result.error = parser.Error();
    }
    return result;
}
