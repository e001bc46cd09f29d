/*
 * Loads a gothic font from the first of a few fixed paths that FreeType can open, sizes it to a
 * pixel height, and renders single code points into one-byte-per-pixel coverage bitmaps.
 * OpenGothicFont rejects heights of zero or less and returns null when no path opens or sizing
 * fails, so Ascent and Render only ever run on a face Open has set up. The destructor frees the
 * face and then the library.
 */
#include "platform/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <string>

namespace platform {
namespace {

// Fixed places of the font: no font-matching service is consulted.
constexpr const char* kGothicFontPaths[] = {
    "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/ipafont-gothic/ipag.ttf",
    "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
};

class FreeTypeFace final : public FontFace {
public:
    ~FreeTypeFace() override {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }

    bool Open(int pixelHeight) {
        if (FT_Init_FreeType(&library_) != 0) return false;
        for (const char* path : kGothicFontPaths)
            if (FT_New_Face(library_, path, 0, &face_) == 0) break;
        // face_ stays null when none of the paths opened.
        if (!face_ || FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixelHeight)) != 0) return false;
        // The em box's top: ascender scaled so that ascender + descender fill the em.
        const FT_Size_Metrics& m = face_->size->metrics;
        // Metrics are 26.6 fixed point, so the shift gives whole pixels; FreeType's descender is
        // negative, hence the negation.
        const long ascender = m.ascender >> 6, descender = -(m.descender >> 6);
        const long total = std::max(1L, ascender + descender);
        // Rounded division: ascender 14, descender 4, height 16 gives (224 + 9) / 18 = 12.
        ascent_ = int((ascender * pixelHeight + total / 2) / total);
        return true;
    }

    int Ascent() const override { return ascent_; }

    bool Render(char32_t codePoint, GlyphBitmap& out) override {
        const FT_UInt index = FT_Get_Char_Index(face_, FT_ULong(codePoint));
        // Light hinting: full hinting collapses thin strokes such as '_' (the composition's
        // underline) to no pixels at all at these sizes.
        if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return false;
        const FT_GlyphSlot slot = face_->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // A glyph with no rows, such as a space, passes whatever its mode and yields empty
        // coverage.
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0) return false;
        out.width = int(bitmap.width);
        out.height = int(bitmap.rows);
        out.left = slot->bitmap_left;
        out.top = slot->bitmap_top;
        out.advance = int(slot->advance.x >> 6);
        out.coverage.assign(size_t(out.width) * size_t(out.height), 0);
        for (int y = 0; y < out.height; ++y)
            std::copy_n(bitmap.buffer + y * bitmap.pitch, out.width, out.coverage.begin() + y * out.width);
        return true;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    int ascent_ = 0;
};

}  // namespace

std::unique_ptr<FontFace> OpenGothicFont(int pixelHeight) {
    auto face = std::make_unique<FreeTypeFace>();
    if (pixelHeight <= 0 || !face->Open(pixelHeight)) return nullptr;
    return face;
}

}  // namespace platform
