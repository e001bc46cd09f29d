#pragma once
// Code-page-932 text (Japanese names, chat and lobby lines) drawn with the system's gothic font:
// a screen sets a pen and a colour, adds strings during the frame, and the owner draws the list
// inside the frame's sprite batch, which empties it. Glyphs are rasterised once into an atlas
// texture. The list holds fixed buffers from Create to Release.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/gfx_device.h"
#include "render/device_resources.h"

namespace platform {
class FontFace;
}
class CSpriteBatch;

class CTextList {
public:
    static constexpr int kFail = -1;

    struct Item {
        int32_t left, top, right, bottom;
        int32_t text;    // offset of the text in the buffer
        int32_t length;  // bytes
        gfx::Argb colour;
    };
    static_assert(sizeof(Item) == 28);

    CTextList();
    ~CTextList();
    CTextList(const CTextList&) = delete;
    CTextList& operator=(const CTextList&) = delete;

    // Releases what the list held, then makes the font and the buffers: 0, or kFail with nothing
    // held. Heights and capacities of 0 or below become 16, 16 and 1.
    int Create(int fontHeight, int textCapacity, int itemCapacity);
    void SetPen(int x, int y) { penX_ = x, penY_ = y; }
    void SetColour(gfx::Argb colour) { colour_ = colour; }
    // Records the text at the pen, len x (height / 2 + 1) pixels wide; refused when the items are
    // full or bytes used + length + 1 is not below the text capacity. The pen does not move.
    void Add(const char* text);
    // Draws every item into the batch, then empties the list: pen (0, 0), colour white.
    void DrawAll(CSpriteBatch& batch);
    void Release();

    int FontHeight() const { return fontHeight_; }
    int ItemCount() const { return itemCount_; }
    int BytesUsed() const { return bytesUsed_; }
    const Item& ItemAt(int index) const { return items_.at(size_t(index)); }
    std::string_view ItemText(int index) const {
        const Item& item = ItemAt(index);
        return {text_.data() + item.text, size_t(item.length)};
    }

private:
    // Glyphs by code page 932 character (lead << 8 | trail), so text is decoded only once.
    struct CachedGlyph {
        uint32_t code = 0;   // 0: an empty slot
        bool present = false;
        int16_t x = 0, y = 0, width = 0, height = 0, left = 0, top = 0, advance = 0;
    };
    const CachedGlyph* FindGlyph(uint32_t code);
    void ResetAtlas();
    void UploadAtlas();

    std::unique_ptr<platform::FontFace> font_;
    std::vector<Item> items_;
    std::vector<char> text_;
    int fontHeight_ = 0;
    int bytesUsed_ = 0, textCapacity_ = 0;
    int itemCount_ = 0, itemCapacity_ = 0;
    int penX_ = 0, penY_ = 0;
    gfx::Argb colour_ = 0xFFFFFFFF;

    // The glyph atlas: rows of glyphs packed left to right.
    static constexpr int kAtlasSize = 512;
    static constexpr int kCacheSlots = 1024;
    std::vector<uint8_t> atlas_;   // RGBA
    std::array<CachedGlyph, kCacheSlots> cache_{};
    int cached_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool atlasDirty_ = false;
    CSpriteBatch* drawing_ = nullptr;  // the batch holding quads on the atlas, while DrawAll runs
    SharedTexture texture_;
};
