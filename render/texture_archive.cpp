/*
 * Loads archive rows into texture groups kept in one handle table, one slot per group id, and
 * resolves handles and names to their textures. A load builds the whole group first and only then
 * swaps it into its slot, so a failing entry leaves the old group in place. Menu groups' large
 * pictures keep their file bytes and get a texture only at the first TextureForDraw, which stamps
 * the frame number. EndTextureFrame uses that stamp to drop old textures over the budget, then
 * advances the frame, so it must run once after each presented frame.
 */
#include "render/texture_archive.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/image_decode.h"
#include "core/data_file.h"
#include "render/handle_table.h"
#include "render/render_device.h"

namespace {

// A function-local static, built on first use, so every function here shares one table whatever
// the order of start-up.
CHandleTable<CTextureGroup>& Groups() {
    static CHandleTable<CTextureGroup> table("The Tex Manager");
    return table;
}

// Guards every slot index taken from a caller; kArchiveTableSize bounds the table's slots.
bool ValidGroupId(int groupId) { return groupId >= 0 && groupId < kArchiveTableSize; }

// Sprite-archive entries drawn on 3D surfaces or through the scene's sampler: group, first and
// last entry.
struct MipmappedSprites {
    int group, first, last;
};
constexpr MipmappedSprites kMipmappedSprites[] = {
    {0, 5, 5},     // the streak of spark lines and the screen burst
    {0, 80, 81},   // the font sheets
    {3, 38, 54},   // the flagged surfaces' animated looks
    {55, 0, 255},  // the smoke trails
};

// Only the menus' archives hold their large pictures, so no race frame ever makes one.
bool HoldsLargePictures(const ArchiveTableRow& row) {
    // Picture holding is decided per group, by id, not per entry; TakeImage still keeps small
    // pictures of these groups as textures made at once.
    return std::find(std::begin(kMenuPictureGroups), std::end(kMenuPictureGroups), row.groupId) !=
           std::end(kMenuPictureGroups);
}

// Frames presented so far, from 1: a held picture's last draw is stamped with it.
uint32_t g_textureFrame = 1;

SharedTexture MakeTexture(gfx::Device& device, const platform::DecodedImage& decoded, bool mipmaps) {
    const gfx::ImageView view{decoded.width, decoded.height, decoded.rgba};
    const gfx::TextureId id = device.CreateTexture(view, mipmaps);
    return id ? std::make_shared<const DeviceTexture>(device, id) : nullptr;
}

// Calls visit(entry) for every held picture whose texture is made.
template <class Visit>
void ForEachMadePicture(Visit visit) {
    // Visits only the menu groups and only entries that hold an image and have a made texture, so
    // unmade or released pictures add nothing to the budget count.
    for (int groupId : kMenuPictureGroups)
        if (CTextureGroup* group = Groups().Get(size_t(groupId)))
            for (CTextureEntry& entry : group->MutableEntries())
                if (!entry.heldImage.empty() && entry.texture) visit(entry);
}

}  // namespace

namespace {

// Decodes the image into the entry: held as it is when its RGBA8 size reaches holdFrom, otherwise
// made into a texture at once (when there is a device). False, the entry unchanged, when the bytes
// are not an image.
bool TakeImage(CTextureEntry& entry, gfx::Device* device, std::span<const uint8_t> image, std::string_view entryName,
               bool mipmaps, size_t holdFrom) {
    // The image is always decoded, even when it is held, so a broken held picture fails the load
    // instead of a later draw.
    const std::optional<platform::DecodedImage> decoded = platform::DecodeImage(image);
    if (!decoded) return false;
    // For example, a 512x1200 picture is 2,457,600 RGBA8 bytes and is held at the default 128 KiB
    // threshold, while a 128x128 one (65,536) is made at once. LoadFromMemory passes SIZE_MAX,
    // which no image reaches, so it never holds.
    const bool hold = decoded->rgba.size() >= holdFrom;
    // A held picture starts without a texture, and a previous texture of a reused entry is
    // dropped.
    entry.texture = device && !hold ? MakeTexture(*device, *decoded, mipmaps) : nullptr;
    if (hold) entry.heldImage.assign(image.begin(), image.end());
    else entry.heldImage.clear();
    entry.heldBytes = hold ? decoded->rgba.size() : 0;
    entry.name = std::string(entryName);
    return true;
}

}  // namespace

bool CTextureEntry::LoadFromMemory(gfx::Device* device, std::span<const uint8_t> image, std::string_view entryName,
                                   bool mipmaps) {
    return TakeImage(*this, device, image, entryName, mipmaps, SIZE_MAX);
}

bool CTextureEntry::HoldFromMemory(gfx::Device* device, std::span<const uint8_t> image, std::string_view entryName,
                                   size_t minBytes) {
    return TakeImage(*this, device, image, entryName, false, minBytes);
}

void CTextureGroup::AddEntry(size_t index, CTextureEntry entry) {
    // The gap is filled with default entries, so indices stay aligned with the archive's entry
    // order.
    if (index >= entries_.size()) entries_.resize(index + 1);
    entries_[index] = std::move(entry);
}

void CTextureGroup::ClearEntry(size_t index) {
    if (index < entries_.size()) entries_[index] = CTextureEntry{};
}

bool TextureEntryHasMipmaps(const ArchiveTableRow& row, int entry) {
    // Only sprite archive rows are filtered; every other row gets mipmaps.
    if (!std::string_view(row.name).starts_with("SPR")) return true;
    for (const MipmappedSprites& m : kMipmappedSprites)
        if (m.group == row.groupId && entry >= m.first && entry <= m.last) return true;
    return false;
}

const ArchiveTableRow* FindArchiveRow(int groupId) {
    // Linear search; the first row with the id wins.
    for (const ArchiveTableRow& row : ArchiveTable())
        if (row.groupId == groupId) return &row;
    return nullptr;
}

const char* ArchiveFile(int groupId) {
    const ArchiveTableRow* row = FindArchiveRow(groupId);
    return row ? row->path : nullptr;
}

bool LoadTextureArchive(int groupId) { return LoadTextureArchiveEntries(groupId, {}); }

bool LoadTextureArchiveEntries(int groupId, std::span<const int> only) {
    const ArchiveTableRow* row = FindArchiveRow(groupId);
    if (!row) return false;
    const std::optional<std::vector<uint8_t>> image = ReadDataFile(row->path, row->key);
    if (!image) {
        std::fprintf(stderr, "texture archive %s: cannot read %s\n", row->name, row->path);
        return false;
    }
    return LoadTextureArchiveImage(*row, *image, only);
}

bool LoadTextureArchiveImage(const ArchiveTableRow& row, std::span<const uint8_t> image,
                             std::span<const int> only) {
    if (!ValidGroupId(row.groupId)) return false;
    // The new group is not yet in the table; on any failure below it is discarded and the slot
    // keeps what it had.
    auto group = std::make_unique<CTextureGroup>(Groups().Name() + "[" + row.name + "]", image.size());
    gfx::Device* device = RenderDevice();
    for (size_t i = 0; i < row.entries.size(); ++i) {
        // Skipped entries still get an empty placeholder at their index, so handles to later
        // entries keep pointing at the right one.
        if (!only.empty() && std::find(only.begin(), only.end(), int(i)) == only.end()) {
            group->AddEntry(i, CTextureEntry{});
            continue;
        }
        const AssetFileEntry& file = row.entries[i];
        const auto bytes = EntryBytes(image, file);
        // Pictures are held only when the whole group loads: a listed entry is wanted now.
        const bool mipmaps = TextureEntryHasMipmaps(row, int(i));
        // Only a full load holds pictures, and never a mipmapped entry, since held pictures are
        // made without mipmaps.
        const bool hold = only.empty() && !mipmaps && HoldsLargePictures(row);
        CTextureEntry entry;
        if (!bytes || !(hold ? entry.HoldFromMemory(device, *bytes, file.name)
                             : entry.LoadFromMemory(device, *bytes, file.name, mipmaps))) {
            std::fprintf(stderr, "texture archive %s: entry %zu (%s) is not a valid image in %s\n", row.name, i,
                         file.name, row.path);
            return false;
        }
        group->AddEntry(i, std::move(entry));
    }
    // Replacing the slot releases the previous group; model parts that took its textures keep
    // their own references.
    Groups().SetSlot(size_t(row.groupId), std::move(group));
    return true;
}

void ReleaseTextureGroup(int groupId) {
    if (ValidGroupId(groupId)) Groups().ClearSlot(size_t(groupId));
}

void ReleaseAllTextureGroups() { Groups().ClearAll(); }

void CompactTextureMemory() {
    if (gfx::Device* device = RenderDevice()) device->CompactTextures();
}

bool IsTextureGroupLoaded(int groupId) { return ValidGroupId(groupId) && Groups().Get(size_t(groupId)) != nullptr; }

const CTextureGroup* GetTextureGroup(int groupId) {
    return ValidGroupId(groupId) ? Groups().Get(size_t(groupId)) : nullptr;
}

const CTextureEntry* GetTextureByHandle(uint32_t handle) {
    // The top 8 bits are the group id and the low 24 bits the entry index; for example,
    // MakeTextureHandle(0, 36) is 0x24, group 0, entry 36.
    const CTextureGroup* group = GetTextureGroup(int(handle >> 24));
    const size_t index = handle & 0xFFFFFF;
    if (!group || index >= group->Entries().size()) return nullptr;
    return &group->Entries()[index];
}

gfx::TextureId TextureForDraw(uint32_t handle) {
    CTextureGroup* group = Groups().Get(size_t(handle >> 24));
    const size_t index = handle & 0xFFFFFF;
    if (!group || index >= group->Entries().size()) return {};
    CTextureEntry& entry = group->MutableEntries()[index];
    // Only held pictures are stamped and made lazily; other entries return their texture as
    // loaded.
    if (!entry.heldImage.empty()) {
        // Stamped before making, so a picture made in this frame counts as drawn now and cannot be
        // released at this frame's end.
        entry.lastDrawnFrame = g_textureFrame;
        gfx::Device* device = RenderDevice();
        if (!entry.texture && device) {
            // Checked when the group loaded: only a device that refuses the texture fails here.
            if (const std::optional<platform::DecodedImage> decoded = platform::DecodeImage(entry.heldImage))
                entry.texture = MakeTexture(*device, *decoded, false);
            if (!entry.texture) {
                std::fprintf(stderr, "texture archive: picture %s could not be made\n", entry.name.c_str());
                // Dropping the held image stops the decode and creation being retried on every
                // draw, and takes the entry out of the held-picture accounting.
                entry.heldImage = {};
                entry.heldBytes = 0;
            }
        }
    }
    return entry.texture ? entry.texture->Id() : gfx::TextureId{};
}

size_t HeldPictureBytes() {
    size_t bytes = 0;
    ForEachMadePicture([&](const CTextureEntry& entry) { bytes += entry.heldBytes; });
    return bytes;
}

void EndTextureFrame() {
    // Only made textures count, so pictures still waiting for their first draw never trigger a
    // release.
    size_t made = HeldPictureBytes();
    bool released = false;
    while (made > kHeldPictureBudget) {
        CTextureEntry* oldest = nullptr;
        ForEachMadePicture([&](CTextureEntry& entry) {
            // Unsigned difference of frame counts; for example, a picture drawn at frame 100 is
            // kept through frame 129 and may go from frame 130.
            if (g_textureFrame - entry.lastDrawnFrame < kHeldPictureAge) return;
            if (!oldest || entry.lastDrawnFrame < oldest->lastDrawnFrame) oldest = &entry;
        });
        // When every made picture is too recent, the budget is left exceeded rather than dropping
        // one in use.
        if (!oldest) break;
        // Only the texture goes; the held image stays, so a later draw remakes it. With the
        // texture gone, the next pass skips this entry, which ends the loop.
        oldest->texture.reset();
        made -= oldest->heldBytes;
        released = true;
    }
    // The device is asked to compact only when something was released.
    if (released) CompactTextureMemory();
    ++g_textureFrame;
}

bool RegisterGroupTextureNames(TextureNameMap& names, int groupId) {
    const CTextureGroup* group = GetTextureGroup(groupId);
    if (!group) return false;
    // emplace leaves an existing name's texture as it is, so the group registered first wins.
    for (const CTextureEntry& entry : group->Entries()) names.emplace(entry.name, entry.texture);
    return true;
}
