/*
 * Collects strings of code page 932 bytes, each with a pen position and colour, into a fixed text
 * buffer and item list. DrawAll then turns them into sprite quads. Glyphs are rasterised from the
 * font into an RGBA atlas texture, packed on shelves, and found through an open-addressing cache
 * keyed by the character number. When either the cache or the atlas fills, both start again empty.
 * Create must succeed before Add or DrawAll do anything, and each DrawAll empties the list.
 */
#include "render/text_list.h"

#include <algorithm>
#include <cstring>

#include "platform/font_face.h"
#include "platform/text.h"
#include "render/render_device.h"
#include "render/sprite_queue.h"

namespace {

// These are used in place of any zero or negative argument to Create.
constexpr int kDefaultHeight = 16, kDefaultTextCapacity = 16, kDefaultItemCapacity = 1;
constexpr gfx::Argb kWhite = 0xFFFFFFFF;
constexpr char32_t kReplacement = 0xFFFD;

// The first code point of UTF-8 text.
char32_t FirstCodePoint(const std::string& utf8) {
    // Continuation bytes missing at the end of the string read as 0 through b.
    if (utf8.empty()) return kReplacement;
    const auto b = [&](size_t i) { return i < utf8.size() ? char32_t(static_cast<unsigned char>(utf8[i])) : 0; };
    const char32_t c = b(0);
    if (c < 0x80) return c;
    // For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    if ((c & 0xE0) == 0xC0) return (c & 0x1F) << 6 | (b(1) & 0x3F);
    if ((c & 0xF0) == 0xE0) return (c & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    // Four-byte leads, and any other byte that is not a valid lead, are decoded here.
    return (c & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
}

// The code page 932 character at text[i] as one number (lead << 8 | trail for a double-byte
// one) and its size in bytes; a lead byte at the very end stands alone.
uint32_t Cp932Character(const char* text, int length, int i, int& bytes) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // A lead byte 0x82 followed by 0xA0 gives 0x82A0 with bytes 2.
    bytes = platform::IsCp932LeadByte(lead) && i + 1 < length ? 2 : 1;
    return bytes == 2 ? uint32_t(lead) << 8 | static_cast<unsigned char>(text[i + 1]) : lead;
}

// Its Unicode code point; kReplacement when it does not decode.
char32_t DecodeCp932(uint32_t character) {
    if (character < 0x80) return character;
    char bytes[2] = {char(character >> 8), char(character & 0xFF)};
    // Single-byte characters above 0x7F are converted as their one low byte, which is held in
    // bytes[1].
    const std::string_view view = character > 0xFF ? std::string_view(bytes, 2) : std::string_view(bytes + 1, 1);
    const auto utf8 = platform::Cp932ToUtf8(view);
    return utf8 ? FirstCodePoint(*utf8) : kReplacement;
}

}  // namespace

CTextList::CTextList() = default;
CTextList::~CTextList() { Release(); }

int CTextList::Create(int fontHeight, int textCapacity, int itemCapacity) {
    // Create can be called again: it releases first, and any failure leaves the list released and
    // returns kFail.
    Release();
    if (fontHeight <= 0) fontHeight = kDefaultHeight;
    if (textCapacity <= 0) textCapacity = kDefaultTextCapacity;
    if (itemCapacity <= 0) itemCapacity = kDefaultItemCapacity;
    gfx::Device* device = RenderDevice();
    font_ = device ? platform::OpenGothicFont(fontHeight) : nullptr;
    if (!font_) {
        Release();
        return kFail;
    }
    // The atlas holds 4 bytes per texel. It is zeroed and becomes the texture's first contents.
    atlas_.assign(size_t(kAtlasSize) * kAtlasSize * 4, 0);
    const gfx::TextureId id = device->CreateTexture({kAtlasSize, kAtlasSize, atlas_}, false);
    if (!id) {
        Release();
        return kFail;
    }
    texture_ = std::make_shared<const DeviceTexture>(*device, id);
    ResetAtlas();
    items_.assign(size_t(itemCapacity), Item{});
    text_.assign(size_t(textCapacity) + 1, 0);
    fontHeight_ = fontHeight;
    textCapacity_ = textCapacity;
    itemCapacity_ = itemCapacity;
    return 0;
}

void CTextList::Add(const char* text) {
    if (!text || !font_ || itemCount_ >= itemCapacity_) return;
    const size_t length = std::strlen(text);
    // The string and its terminator must fit strictly inside the capacity. With capacity 16 and an
    // empty list, 15 characters give 0 + 15 + 1 = 16 and are refused, so at most 14 fit.
    if (size_t(bytesUsed_) + length + 1 >= size_t(textCapacity_)) return;
    std::memcpy(text_.data() + bytesUsed_, text, length + 1);
    const int len = int(length);
    // The right edge is an estimate of fontHeight / 2 + 1 pixels per byte; five bytes at height 16
    // give 45. DrawAll draws no glyph whose pen starts at or past it.
    items_[size_t(itemCount_++)] = {penX_, penY_, penX_ + len * (fontHeight_ / 2 + 1), penY_ + fontHeight_,
                                    bytesUsed_, len, colour_};
    bytesUsed_ += len + 1;
}

void CTextList::ResetAtlas() {
    if (drawing_) drawing_->Flush();  // quads already gathered still point at the old glyphs
    std::fill(atlas_.begin(), atlas_.end(), uint8_t(0));
    // Cached positions point into the wiped atlas, so every entry is dropped too.
    cache_.fill(CachedGlyph{});
    cached_ = 0;
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    atlasDirty_ = true;
}

void CTextList::UploadAtlas() {
    gfx::Device* device = RenderDevice();
    if (!atlasDirty_ || !device || !texture_) return;
    device->UpdateTexture(texture_->Id(), {kAtlasSize, kAtlasSize, atlas_});
    atlasDirty_ = false;
}

const CTextList::CachedGlyph* CTextList::FindGlyph(uint32_t code) {
    if (code == 0) return nullptr;
    // The character is hashed multiplicatively and then probed linearly. Nothing is ever removed
    // except by a full reset, so an empty slot proves the code is absent. Code 0 marks an empty
    // slot, which is why code 0 is never cached.
    size_t slot = size_t(code * 2654435761u) % kCacheSlots;
    for (int probe = 0; probe < kCacheSlots; ++probe, slot = (slot + 1) % kCacheSlots) {
        if (cache_[slot].code == code) return &cache_[slot];
        if (cache_[slot].code == 0) break;
    }
    // A new glyph; a full cache or atlas starts again empty.
    platform::GlyphBitmap bitmap;
    // A glyph that is not rendered, or is as wide or tall as the atlas, is still cached as absent
    // so it is not tried again; it advances by the fallback width.
    const bool present = font_->Render(DecodeCp932(code), bitmap) && bitmap.width < kAtlasSize && bitmap.height < kAtlasSize;
    // A one-texel gap to the right, and one row under each shelf, keeps linear filtering from
    // mixing neighbouring glyphs.
    const int padded = bitmap.width + 1;
    if (present && shelfX_ + padded > kAtlasSize) {
        shelfX_ = 0;
        shelfY_ += shelfHeight_ + 1;
        shelfHeight_ = 0;
    }
    // The cache is kept at most half full, which leaves empty slots for probing. After the reset
    // the glyph fits at (0, 0), so the retry does not reset again.
    if (cached_ * 2 >= kCacheSlots || (present && shelfY_ + bitmap.height > kAtlasSize)) {
        ResetAtlas();
        return FindGlyph(code);
    }
    slot = size_t(code * 2654435761u) % kCacheSlots;
    while (cache_[slot].code != 0) slot = (slot + 1) % kCacheSlots;
    CachedGlyph& g = cache_[slot];
    g.code = code;
    g.present = present;
    if (present) {
        g.x = int16_t(shelfX_), g.y = int16_t(shelfY_);
        g.width = int16_t(bitmap.width), g.height = int16_t(bitmap.height);
        g.left = int16_t(bitmap.left), g.top = int16_t(bitmap.top), g.advance = int16_t(bitmap.advance);
        for (int y = 0; y < bitmap.height; ++y)
            for (int x = 0; x < bitmap.width; ++x) {
                // The texels are white with coverage as alpha; the item's colour supplies the tint
                // when drawn.
                uint8_t* px = &atlas_[(size_t(shelfY_ + y) * kAtlasSize + size_t(shelfX_ + x)) * 4];
                px[0] = px[1] = px[2] = 255;
                px[3] = bitmap.coverage[size_t(y) * size_t(bitmap.width) + size_t(x)];
            }
        shelfX_ += padded;
        shelfHeight_ = std::max(shelfHeight_, bitmap.height);
        atlasDirty_ = true;
    }
    ++cached_;
    return &g;
}

void CTextList::DrawAll(CSpriteBatch& batch) {
    if (!font_ || !texture_) return;
    // The glyph's top lies ascent minus its own top above the item's top line, which aligns every
    // glyph on one baseline.
    const int ascent = font_->Ascent();
    // Every glyph of the list first and one upload; then the quads. A glyph that still has to be
    // added while drawing (more distinct glyphs than the cache holds) is uploaded before its quad,
    // and a reset of the atlas draws the gathered quads before their glyphs go.
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 only fills the cache. Because drawing_ is null then, a reset during that pass has
        // no gathered quads to flush.
        drawing_ = pass == 1 ? &batch : nullptr;
        for (int i = 0; i < itemCount_; ++i) {
            const Item& item = items_[size_t(i)];
            const char* text = text_.data() + item.text;
            int pen = item.left;
            // bytes is set through Cp932Character before the step, so a double-byte character
            // moves c on by 2.
            for (int c = 0, bytes = 1; c < item.length; c += bytes) {
                const CachedGlyph* g = FindGlyph(Cp932Character(text, item.length, c, bytes));
                // A character with no glyph advances half the font height per byte, for example 16
                // pixels for a double-byte character at height 16.
                const int fallback = bytes * fontHeight_ / 2;
                if (pass == 1 && g && g->present && g->width > 0 && pen < item.right) {
                    // This uploads only when a glyph was added after pass 0's upload.
                    UploadAtlas();
                    const Matrix at = MatrixTranslation(float(pen + g->left), float(item.top + ascent - g->top), 0);
                    batch.Draw(texture_->Id(), at, g->x, g->y, g->width, g->height, item.colour);
                }
                pen += g && g->present ? g->advance : fallback;
            }
        }
        if (pass == 0) UploadAtlas();
    }
    drawing_ = nullptr;
    // The list empties after every draw, and the pen and colour go back to their defaults.
    itemCount_ = 0;
    bytesUsed_ = 0;
    penX_ = penY_ = 0;
    colour_ = kWhite;
}

void CTextList::Release() {
    font_.reset();
    texture_.reset();
    items_.clear();
    text_.clear();
    atlas_.clear();
    fontHeight_ = bytesUsed_ = textCapacity_ = itemCount_ = itemCapacity_ = 0;
    penX_ = penY_ = 0;
    colour_ = kWhite;
}
