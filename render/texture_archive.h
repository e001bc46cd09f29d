#pragma once
// Texture archives: each built-in archive row names a scrambled data file holding a list of
// images; once loaded, the archive is a texture group stored at its group id. A texture handle
// (group id << 24 | entry index) names one texture for sprites, fonts and effects; models find
// their textures by name in the group their table row names.
//
// Textures are counted: an entry, and every model part that took the texture by name, hold a
// reference, so releasing a group never leaves a part with a dead texture. With no render device
// (a platform without a display), archives are still read and every image decoded and checked;
// the entries then hold no texture.
//
// The large pictures of the menu archives are held as their images, checked when the group loads,
// and get their textures at their first draw; a texture made so goes again once it has not been
// drawn for a while and the held pictures' textures pass a small budget. Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/asset_tables.h"
#include "render/device_resources.h"

// The picture archives only the menus draw: they load with the menus, a race releases them before
// it loads its own, and their large pictures are held as images until drawn.
inline constexpr int kMenuPictureGroups[] = {1, 2, 112};

constexpr uint32_t MakeTextureHandle(int groupId, int entryIndex) {
    return uint32_t(groupId) << 24 | (uint32_t(entryIndex) & 0xFFFFFF);
}

// RGBA8 bytes from which a menu picture is held until drawn.
constexpr size_t kHeldPictureMinBytes = size_t(128) << 10;
// Held pictures' textures kept when not drawn lately: room for the pictures of two screens (the
// largest, a select screen's 512x1200 and 128x1200 pair, is 3 MiB).
constexpr size_t kHeldPictureBudget = size_t(6) << 20;
// Frames a held picture's texture stays undrawn before it may go: never one drawn in this frame or
// the one before, and a picture that blinks or comes back within half a second is not remade.
constexpr uint32_t kHeldPictureAge = 30;
static_assert(kHeldPictureAge >= 2, "the pictures of a frame and the one before always stay");

class CTextureEntry {
public:
    SharedTexture texture;  // null when there is no device or its creation failed, or held and not made
    std::string name;
    // A held picture's image (empty for every other entry), its texture's RGBA8 size and the
    // frame of its last draw.
    std::vector<uint8_t> heldImage;
    size_t heldBytes = 0;
    uint32_t lastDrawnFrame = 0;

    // Decodes the image and creates its texture on device when there is one, with its mipmaps
    // when asked. False, with the entry unchanged, when the bytes are not an image.
    bool LoadFromMemory(gfx::Device* device, std::span<const uint8_t> image, std::string_view entryName,
                        bool mipmaps = true);
    // Decodes the image to check it; one of at least minBytes is kept as it is, without texture,
    // for TextureForDraw to make when it is first drawn, a smaller one is made at once as
    // LoadFromMemory (without mipmaps) makes it.
    bool HoldFromMemory(gfx::Device* device, std::span<const uint8_t> image, std::string_view entryName,
                        size_t minBytes = kHeldPictureMinBytes);
};

class CTextureGroup {
public:
    CTextureGroup(std::string name, size_t fileSize) : name_(std::move(name)), fileSize_(fileSize) {}

    // Stores the entry at index, growing the list when needed.
    void AddEntry(size_t index, CTextureEntry entry);
    // Empties a valid entry.
    void ClearEntry(size_t index);

    const std::vector<CTextureEntry>& Entries() const { return entries_; }
    std::vector<CTextureEntry>& MutableEntries() { return entries_; }
    const std::string& Name() const { return name_; }  // "The Tex Manager[SPR0]"
    size_t FileSize() const { return fileSize_; }

private:
    std::vector<CTextureEntry> entries_;
    std::string name_;
    size_t fileSize_;
};

// Entry name to texture, as models look their material textures up.
using TextureNameMap = std::map<std::string, SharedTexture, std::less<>>;

// Reads, descrambles and decodes the group's archive and stores the group at its id (a group
// already there is replaced). False, with the slot as it was, when the id has no row, the file
// cannot be read, an entry lies outside the file or any image fails to decode.
bool LoadTextureArchive(int groupId);
// The same with only the listed entries decoded and made (when the list is not empty); the
// others stay empty, without texture or name.
bool LoadTextureArchiveEntries(int groupId, std::span<const int> only);
// The same from the row's data file already read and descrambled.
bool LoadTextureArchiveImage(const ArchiveTableRow& row, std::span<const uint8_t> image,
                             std::span<const int> only = {});
// Deletes a loaded group; textures still used by model parts live on with them.
void ReleaseTextureGroup(int groupId);
// Deletes every group (renderer shutdown, before the device goes).
void ReleaseAllTextureGroups();
// After groups were released or loaded (a switch between menus and races): the device gives
// back the room their textures left and the memory freed meanwhile.
void CompactTextureMemory();
bool IsTextureGroupLoaded(int groupId);
const CTextureGroup* GetTextureGroup(int groupId);

// The entry a handle names; null when its group is outside the table or not loaded, or the
// entry index is not below the entry count.
const CTextureEntry* GetTextureByHandle(uint32_t handle);

// The texture a handle names, for a draw now: a held picture's texture is made first when it has
// none, and the picture counts as drawn in this frame. Null when the handle names no entry of a
// loaded group or the entry has no texture (no device, or its creation failed).
gfx::TextureId TextureForDraw(uint32_t handle);
// Once a frame is presented: held pictures' textures undrawn for kHeldPictureAge frames go, the
// least recently drawn first, while all made ones together pass kHeldPictureBudget (the device
// then gives their room back); the next frame begins.
void EndTextureFrame();
// The RGBA8 bytes of the held pictures' textures made now.
size_t HeldPictureBytes();

// Whether an entry's texture gets its mipmaps: every model texture does; of the sprite archives
// (names "SPR..."), whose pictures are drawn at their size, only the few entries drawn on 3D
// surfaces or through the scene's sampler: the streak of sparks and the screen burst, the font
// sheets, the animated looks of flagged surfaces and the smoke trails.
bool TextureEntryHasMipmaps(const ArchiveTableRow& row, int entry);

// The archive row of a group id; null when there is none.
const ArchiveTableRow* FindArchiveRow(int groupId);
// The data file of the group's archive; null when the id has no row.
const char* ArchiveFile(int groupId);

// Adds every entry of a loaded group to names (a name already there keeps its texture); false
// when the group is not loaded.
bool RegisterGroupTextureNames(TextureNameMap& names, int groupId);
