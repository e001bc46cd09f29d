#pragma once
// The content builder's description of the game data: texture archives, models and the images
// built into the program. Each kind of content is made in its own file; builder_main.cpp turns
// the description into data files and the generated table sources.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "content/image.h"

namespace content {

struct TextureAsset {
    std::string name;  // upper-case, without extension
    Image image;
};

struct ArchiveAsset {
    int groupId = 0;
    std::string name;  // "SPR0", "MDL48"
    std::vector<TextureAsset> entries;
};

struct PartAsset {
    std::string name;
    std::string meshText;  // a text .x image
};

struct ModelAsset {
    int id = 0;
    int textureGroup = 0;  // kNoGroup for none
    int drawType = 0;
    std::vector<PartAsset> parts;
};

struct ResourceAsset {
    std::string name;  // "IDB_INTRO_L"
    Image image;
};

constexpr int kModelCount = 124;
constexpr int kArchiveCount = 115;
constexpr int kNoGroup = 116;

// Sprite archives (never named by a model row) and their names.
struct SpriteArchiveRow {
    int groupId;
    const char* name;
};
inline constexpr SpriteArchiveRow kSpriteArchives[] = {
    {0, "SPR0"}, {1, "SPR1"}, {2, "SPR2"}, {3, "SPR3"}, {4, "SPR4"},
    {5, "SPR_P5"}, {55, "SPR55"}, {107, "SPR_P107"}, {112, "SPR112"},
};
bool IsSpriteArchive(int groupId);

// The model texture archive that serves a model, or kNoGroup.
int ModelTextureGroup(int modelId);

// Every archive, in group id order (textures_sprites.cpp, textures_models.cpp); the font sheets are
// drawn from the fixed-pitch face, every other picture's text from the text face.
std::vector<ArchiveAsset> BuildSpriteArchives(const class FontRasterizer& font, const FontRasterizer& fixedFont);
std::vector<ArchiveAsset> BuildModelArchives(const FontRasterizer& font);
// The front end's sprite groups 1 and 2 (menu_sprites.cpp).
std::vector<TextureAsset> BuildMenuSprites(const FontRasterizer& font, int groupId);
// The two bitmap-font sheets of sprite group 0, entries 80 and 81 (fonts.cpp).
Image BuildFontSheetLarge(const FontRasterizer& fixedFont);
Image BuildFontSheetSmall(const FontRasterizer& fixedFont);
// Every model, in id order (models_*.cpp).
std::vector<ModelAsset> BuildModels();
// The loading-screen images (loading_images.cpp).
std::vector<ResourceAsset> BuildLoadingImages(const FontRasterizer& font);

}  // namespace content
