/*
 * Loads numbered models described by the model table and keeps them in one handle table of slots.
 * LoadModelAndTextures finds a model's row, fills a name map from its texture group, then opens
 * the row's data file and passes each part's bytes to LoadModelParts. LoadModelParts parses every
 * part into a new CModel, which goes into its slot only when all parts loaded.
 * CModelPart::LoadFromMemory turns a parsed mesh into materials, one texture per material and,
 * when a render device exists, a device mesh whose subsets are cut into chunks. Parts are reached
 * later through 32-bit handles holding the model id and the part index.
 */
#include "render/model_library.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>

#include "core/data_file.h"
#include "render/handle_table.h"
#include "render/render_device.h"
#include "render/team_bodies.h"
#include "render/x_file.h"

namespace {

// The table is a function-local static, built on first use. Its name is the prefix of every
// model's name.
CHandleTable<CModel>& Models() {
    static CHandleTable<CModel> table("The Mdl Manager");
    return table;
}

// Valid ids run from 0 to kModelTableSize - 1.
bool ValidModelId(int modelId) { return modelId >= 0 && modelId < kModelTableSize; }

// Indices on the device are 16-bit.
constexpr size_t kMaxMeshVertices = 65536;

gfx::ColorF ToColor(const std::array<float, 4>& c) { return {c[0], c[1], c[2], c[3]}; }
// Three-component colours get alpha 1.
gfx::ColorF ToColor(const std::array<float, 3>& c) { return {c[0], c[1], c[2], 1}; }

// The lookup key of a material's texture file: upper case, cut at the last ".".
std::string TextureKey(std::string_view file) {
    // rfind gives npos when there is no ".", and the min then keeps the whole name. So "car01.bmp"
    // gives "CAR01", "a.b.tga" gives "A.B" and "tex" gives "TEX". The cast to unsigned char keeps
    // toupper defined for bytes above 127.
    std::string key(file.substr(0, std::min(file.size(), file.rfind('.'))));
    for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

bool IsTeamBaseBody(std::string_view name) {
    return std::find(kTeamBaseBodyNames.begin(), kTeamBaseBodyNames.end(), name) != kTeamBaseBodyNames.end();
}

// The vertex-colour draw type drops normals so the part draws unlit, except for team base bodies.
// A mesh without normals can only use the colour format. Otherwise the format keeps normals and
// adds colour only when the mesh has it.
gfx::VertexFormat ChooseFormat(const XMesh& mesh, int drawType, std::string_view partName) {
    if (drawType == kVertexColourDrawType && !IsTeamBaseBody(partName)) return gfx::VertexFormat::PositionColorTex;
    if (!mesh.hasNormals) return gfx::VertexFormat::PositionColorTex;
    return mesh.hasColors ? gfx::VertexFormat::PositionNormalColorTex : gfx::VertexFormat::PositionNormalTex;
}

// Appends each vertex's struct, byte for byte and in vertex order, in the layout the format names.
// ScreenColorTex appends nothing, so such a format yields an empty buffer.
std::vector<std::byte> BuildVertices(const XMesh& mesh, gfx::VertexFormat format) {
    std::vector<std::byte> bytes;
    bytes.reserve(mesh.vertices.size() * size_t(gfx::VertexStride(format)));
    auto append = [&bytes](const auto& v) {
        const auto raw = std::as_bytes(std::span(&v, 1));
        bytes.insert(bytes.end(), raw.begin(), raw.end());
    };
    for (const XVertex& x : mesh.vertices) {
        const auto& p = x.position;
        const auto& n = x.normal;
        switch (format) {
        case gfx::VertexFormat::PositionColorTex:
            append(gfx::VertexPct{p[0], p[1], p[2], x.color, x.uv[0], x.uv[1]});
            break;
        case gfx::VertexFormat::PositionNormalTex:
            append(gfx::VertexPnt{p[0], p[1], p[2], n[0], n[1], n[2], x.uv[0], x.uv[1]});
            break;
        case gfx::VertexFormat::PositionNormalColorTex:
            append(gfx::VertexPnct{p[0], p[1], p[2], n[0], n[1], n[2], x.color, x.uv[0], x.uv[1]});
            break;
        case gfx::VertexFormat::ScreenColorTex:
            break;
        }
    }
    return bytes;
}

// Returns null for a mesh without vertices or without indices. Positions are copied out so
// ChunkSubset can box each run of triangles before any device buffer exists.
SharedMesh CreateDeviceMesh(gfx::Device& device, const XMesh& mesh, gfx::VertexFormat format) {
    const int vertexCount = int(mesh.vertices.size());
    const int indexCount = int(mesh.indices.size());
    if (vertexCount == 0 || indexCount == 0) return nullptr;
    std::vector<std::array<float, 3>> positions;
    positions.reserve(mesh.vertices.size());
    for (const XVertex& v : mesh.vertices) positions.push_back(v.position);
    std::vector<MeshSubset> subsets;
    for (const XSubset& s : mesh.subsets)
        subsets.push_back({int(s.firstIndex), int(s.triangleCount),
                           ChunkSubset(positions, mesh.indices, int(s.firstIndex), int(s.triangleCount))});

    const gfx::VertexBufferId vb = device.CreateVertexBuffer(format, vertexCount);
    const gfx::IndexBufferId ib = device.CreateIndexBuffer(indexCount);
    // Owned from here on, so a failed write releases both.
    auto owned = std::make_shared<const DeviceMesh>(device, format, vb, ib, std::move(subsets));
    // A failed buffer creation returns null, dropping the only reference to owned.
    if (!vb || !ib) return nullptr;
    // Indices are narrowed to the device's 16-bit type. With at most 65536 vertices, checked by
    // the caller, every index that names a vertex fits.
    std::vector<uint16_t> indices(mesh.indices.begin(), mesh.indices.end());
    if (!device.WriteVertices(vb, 0, BuildVertices(mesh, format)) || !device.WriteIndices(ib, 0, indices))
        return nullptr;
    return owned;
}

}  // namespace

// Every check and the device mesh come before any member is assigned, so a false return leaves the
// part as it was.
bool CModelPart::LoadFromMemory(gfx::Device* device, const TextureNameMap& textures, std::span<const uint8_t> image,
                                int drawType, std::string_view partName) {
    const XParseResult parsed =
        ParseXFile(std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    if (!parsed.mesh) {
        std::fprintf(stderr, "mesh %.*s: %s\n", int(partName.size()), partName.data(), parsed.error.c_str());
        return false;
    }
    const XMesh& mesh = *parsed.mesh;
    // 65536 vertices is the most that 16-bit indices can reach (0 to 65535).
    if (mesh.vertices.size() > kMaxMeshVertices) {
        std::fprintf(stderr, "mesh %.*s: %zu vertices is too many\n", int(partName.size()), partName.data(),
                     mesh.vertices.size());
        return false;
    }

    std::vector<gfx::Material> materials;
    std::vector<SharedTexture> partTextures;
    for (const XMaterial& m : mesh.materials) {
        gfx::Material material;
        material.diffuse = ToColor(m.diffuse);
        material.ambient = material.diffuse;
        material.specular = ToColor(m.specular);
        material.emissive = ToColor(m.emissive);
        material.power = m.power;
        materials.push_back(material);
        SharedTexture texture;
        // An empty file name, or a key missing from the map, leaves a null texture, which keeps
        // textures_ one entry per material.
        if (!m.textureFile.empty())
            if (const auto it = textures.find(TextureKey(m.textureFile)); it != textures.end()) texture = it->second;
        partTextures.push_back(std::move(texture));
    }

    const gfx::VertexFormat format = ChooseFormat(mesh, drawType, partName);
    SharedMesh created;
    if (device) {
        created = CreateDeviceMesh(*device, mesh, format);
        // A null mesh from an empty index list is accepted and the part draws nothing. A null mesh
        // for a mesh with indices fails the load.
        if (!created && !mesh.indices.empty()) return false;
    }
    mesh_ = std::move(created);
    materials_ = std::move(materials);
    textures_ = std::move(partTextures);
    name_ = std::string(partName);
    drawType_ = drawType;
    format_ = format;
    // Counted from the parsed indices, so it is set even without a device mesh.
    triangles_ = mesh.indices.size() / 3;
    return true;
}

void CModelPart::Draw(gfx::Device& device) const {
    if (!mesh_) return;
    // Built once per draw and handed to every subset draw.
    const gfx::Matrix clip = DrawClipMatrix(device);
    for (size_t i = 0; i < materials_.size(); ++i) {
        device.States().material = materials_[i];
        // Subset i is drawn with material i and texture i. A null texture sets the default
        // TextureId, so that subset draws untextured.
        device.SetTexture(textures_[i] ? textures_[i]->Id() : gfx::TextureId{});
        mesh_->DrawSubset(i, &clip);
    }
}

void CModelPart::DrawWithTexture(gfx::Device& device, uint32_t textureHandle) const {
    // A zero handle, or one naming no loaded texture, falls back to the part's own textures.
    if (textureHandle == 0 || !GetTextureByHandle(textureHandle)) {
        Draw(device);
        return;
    }
    if (!mesh_) return;
    // Set once before the loop, so every subset shares this texture. Only the materials change per
    // subset.
    device.SetTexture(TextureForDraw(textureHandle));
    const gfx::Matrix clip = DrawClipMatrix(device);
    for (size_t i = 0; i < materials_.size(); ++i) {
        device.States().material = materials_[i];
        mesh_->DrawSubset(i, &clip);
    }
}

void CModel::AddPart(size_t index, const CModelPart& part) {
    // Growing fills the gap with empty parts. For example, index 3 on an empty list gives four
    // parts, with 0 to 2 empty.
    if (index >= parts_.size()) parts_.resize(index + 1);
    parts_[index] = part;
}

void CModel::ResetPart(size_t index) {
    // An index past the end is ignored.
    if (index < parts_.size()) parts_[index] = CModelPart{};
}

const ModelTableRow* FindModelEntry(int modelId) {
    // A linear scan that returns the first row with the id.
    for (const ModelTableRow& row : ModelTable())
        if (row.modelId == modelId) return &row;
    return nullptr;
}

namespace {

// Loads the model's parts, each part's bytes from partBytes (nothing when the part does not lie
// inside the file of fileSize bytes), into its slot.
bool LoadModelParts(const ModelTableRow& row, const TextureNameMap& textures, size_t fileSize,
                    const std::function<std::optional<std::vector<uint8_t>>(const AssetFileEntry&)>& partBytes) {
    // The new model is built apart from the table. Any early return destroys it and leaves the
    // slot as it was.
    if (!ValidModelId(row.modelId)) return false;
    auto model = std::make_unique<CModel>(Models().Name() + "[" + row.name + "]", fileSize);
    // May be null; parts are then parsed and checked but hold no device mesh.
    gfx::Device* device = RenderDevice();
    for (size_t i = 0; i < row.parts.size(); ++i) {
        const AssetFileEntry& file = row.parts[i];
        const std::optional<std::vector<uint8_t>> bytes = partBytes(file);
        CModelPart part;
        if (!bytes) {
            std::fprintf(stderr, "model %s: part %zu (%s) lies outside %s\n", row.name, i, file.name, row.path);
            return false;
        }
        if (!part.LoadFromMemory(device, textures, *bytes, row.drawType, file.name)) {
            std::fprintf(stderr, "model %s: part %zu (%s) of %s does not load\n", row.name, i, file.name, row.path);
            return false;
        }
        // Stores a copy; the copy shares the mesh and textures with the local part.
        model->AddPart(i, part);
    }
    // Replaces and frees any model already in the slot.
    Models().SetSlot(size_t(row.modelId), std::move(model));
    return true;
}

}  // namespace

namespace {

struct ModelLoadResult {
    bool loaded = false;              // the model is in its slot
    const char* damagedFile = nullptr;  // the data file that failed: the model's or its textures'
};

ModelLoadResult LoadModelAndTextures(int modelId) {
    ModelLoadResult result;
    const ModelTableRow* row = FindModelEntry(modelId);
    // An id with no row gives loaded false and damagedFile null.
    if (!row) return result;
    TextureNameMap textures;
    if (row->textureGroup != kNoTextureGroup) {
        // Without its textures the model still loads (drawn untextured); the archive is named.
        if (!IsTextureGroupLoaded(row->textureGroup) && !LoadTextureArchive(row->textureGroup))
            result.damagedFile = ArchiveFile(row->textureGroup);
        // Names are registered even when the archive failed to load.
        RegisterGroupTextureNames(textures, row->textureGroup);
    }
    // A part at a time: the largest files are tens of megabytes of text.
    CDataFileReader file;
    if (!file.Open(row->path, row->key)) {
        std::fprintf(stderr, "model %s: cannot read %s\n", row->name, row->path);
    } else {
        result.loaded = LoadModelParts(*row, textures, size_t(file.Size()),
                                       [&file](const AssetFileEntry& entry) { return file.Entry(entry); });
    }
    // A model that failed names its own file, replacing any texture archive named above.
    if (!result.loaded) result.damagedFile = row->path;
    return result;
}

}  // namespace

bool LoadModel(int modelId) { return LoadModelAndTextures(modelId).loaded; }

bool LoadModelFully(int modelId, const char*& damagedFile) {
    const ModelLoadResult result = LoadModelAndTextures(modelId);
    damagedFile = result.damagedFile;
    // A model loaded without its textures still returns false, with damagedFile naming the
    // archive.
    return result.loaded && !result.damagedFile;
}

bool LoadModelImage(const ModelTableRow& row, const TextureNameMap& textures, std::span<const uint8_t> image) {
    return LoadModelParts(row, textures, image.size(),
                          [image](const AssetFileEntry& entry) -> std::optional<std::vector<uint8_t>> {
                              const auto bytes = EntryBytes(image, entry);
                              if (!bytes) return std::nullopt;
                              return std::vector<uint8_t>(bytes->begin(), bytes->end());
                          });
}

void UnloadModel(int modelId) {
    const ModelTableRow* row = FindModelEntry(modelId);
    if (!row) return;
    // Only reached for ids that have a row.
    Models().ClearSlot(size_t(modelId));
    if (row->textureGroup != kNoTextureGroup) ReleaseTextureGroup(row->textureGroup);
}

void UnloadAllModels() { Models().ClearAll(); }

bool IsModelLoaded(int modelId) { return ValidModelId(modelId) && Models().Get(size_t(modelId)) != nullptr; }

const CModel* GetModel(int modelId) { return ValidModelId(modelId) ? Models().Get(size_t(modelId)) : nullptr; }

void PreloadModelTextures(int) {}

const CModelPart* GetModelPartByHandle(uint32_t handle) {
    // The top 8 bits are the model id and the low 24 bits are the part index. For example,
    // MakePartHandle(48, 97) is 0x30000061, which gives model 48, part 97.
    const CModel* model = GetModel(int(handle >> 24));
    return model ? model->GetPart(handle & 0xFFFFFF) : nullptr;
}
