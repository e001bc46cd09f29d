#pragma once
// The model library: every 3D model is a numbered row of the built-in model table, loaded from
// one scrambled data file as a list of mesh parts. Callers hold part handles (model id << 24 |
// part index), never model objects, and queue them for drawing.
//
// Parts share their meshes and textures by reference: unloading a model, or releasing the
// texture group it took its textures from, never leaves another part holding a dead texture.
// With no render device (a platform without a display), models are still read and every mesh
// parsed and checked; the parts then hold no device mesh and draw nothing. Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx_device.h"
#include "render/asset_tables.h"
#include "render/device_resources.h"
#include "render/texture_archive.h"

constexpr uint32_t MakePartHandle(int modelId, int partIndex) {
    return uint32_t(modelId) << 24 | (uint32_t(partIndex) & 0xFFFFFF);
}

// The draw type whose parts are drawn unlit with vertex colours (except the team base bodies).
constexpr int kVertexColourDrawType = 6;

class CModelPart {
public:
    // Parses one mesh image and, with a device, creates its mesh. Each material's ambient colour
    // is its diffuse colour; a material's texture file is looked up in textures by its upper-case
    // name cut at the last "." (a missing one draws untextured). False, with the part unchanged,
    // when the image is refused or the mesh does not fit the device's 16-bit indices.
    bool LoadFromMemory(gfx::Device* device, const TextureNameMap& textures, std::span<const uint8_t> image,
                        int drawType, std::string_view partName);

    // Draws every subset with its material and its own texture.
    void Draw(gfx::Device& device) const;
    // The same with the texture of a handle in place of the part's own; handle 0, or a handle
    // that names no loaded texture entry, draws with the part's own textures.
    void DrawWithTexture(gfx::Device& device, uint32_t textureHandle) const;

    const std::string& Name() const { return name_; }
    int DrawType() const { return drawType_; }
    gfx::VertexFormat Format() const { return format_; }
    const std::vector<gfx::Material>& Materials() const { return materials_; }
    const std::vector<SharedTexture>& Textures() const { return textures_; }
    const SharedMesh& Mesh() const { return mesh_; }
    size_t TriangleCount() const { return triangles_; }

private:
    SharedMesh mesh_;
    std::vector<gfx::Material> materials_;
    std::vector<SharedTexture> textures_;  // one per material; null without a texture
    std::string name_;
    int drawType_ = 0;
    gfx::VertexFormat format_ = gfx::VertexFormat::PositionNormalTex;
    size_t triangles_ = 0;
};

class CModel {
public:
    CModel(std::string name, size_t fileSize) : name_(std::move(name)), fileSize_(fileSize) {}

    // Stores a copy at index (sharing its mesh and textures), growing the list when needed.
    void AddPart(size_t index, const CModelPart& part);
    // Empties a valid part.
    void ResetPart(size_t index);
    const CModelPart* GetPart(size_t index) const { return index < parts_.size() ? &parts_[index] : nullptr; }
    size_t PartCount() const { return parts_.size(); }
    const std::string& Name() const { return name_; }  // "The Mdl Manager[MDL48]"
    size_t FileSize() const { return fileSize_; }

private:
    std::vector<CModelPart> parts_;
    std::string name_;
    size_t fileSize_;
};

// Loads the model's texture group when the row names one and it is not loaded, then the model
// from its data file, replacing a model already loaded at the id. False, with the slot as it
// was, when the id has no row, the file cannot be read, a part lies outside the file or a part
// fails to load.
bool LoadModel(int modelId);
// LoadModel, telling whether the model's textures loaded too: true when both did. Otherwise
// damagedFile names the data file at fault (the model's own, or that of the texture archive its
// parts take their textures from: the model is then loaded, untextured), or is null when the id
// has no row.
bool LoadModelFully(int modelId, const char*& damagedFile);

// The message box text of a model or its data that did not load (MessageNamingFile adds the file).
constexpr std::string_view kModelLoadFailedMessage = "モデルのロードに失敗しました。";
// The model's parts from the row's data file already read and descrambled, their materials
// finding their textures in textures.
bool LoadModelImage(const ModelTableRow& row, const TextureNameMap& textures, std::span<const uint8_t> image);
// Deletes the model and releases the texture group its row names.
void UnloadModel(int modelId);
// Deletes every model (renderer shutdown, before the device goes).
void UnloadAllModels();
bool IsModelLoaded(int modelId);
const CModel* GetModel(int modelId);
// Textures are uploaded when they are created on our device, so there is nothing left to bring
// into video memory ahead of drawing; kept for the callers that ask.
void PreloadModelTextures(int modelId);

// The part a handle names; null when the model id is outside the table or not loaded, or the
// part index is not below the part count.
const CModelPart* GetModelPartByHandle(uint32_t handle);

// The model row of an id; null when there is none.
const ModelTableRow* FindModelEntry(int modelId);
