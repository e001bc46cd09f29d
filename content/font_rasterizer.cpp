/*
 * Draws 8-bit strings into an Image with one FreeType face, looking up each byte as its own
 * character code and blending glyph coverage into the pixels. Impl holds the library and face for
 * the object's lifetime. TextWidth and Draw each set the face's pixel size first, because that
 * size is state kept on the shared face. DrawCentred builds on both: it measures, shrinks, then
 * draws. Positions are carried in FreeType's 26.6 fixed point and turned into pixels by shifting
 * six bits.
 */
#include "content/font_rasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <stdexcept>

namespace content {

struct FontRasterizer::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face is released before the library it was created from.
    ~Impl() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

FontRasterizer::FontRasterizer(const std::string& fontPath) : impl_(std::make_unique<Impl>()) {
    if (FT_Init_FreeType(&impl_->library) != 0) throw std::runtime_error("FreeType does not start");
    // If this throws, impl_ is already built, so its destructor still shuts the library down.
    if (FT_New_Face(impl_->library, fontPath.c_str(), 0, &impl_->face) != 0)
        throw std::runtime_error("cannot open font " + fontPath);
}

FontRasterizer::~FontRasterizer() = default;

int FontRasterizer::TextWidth(std::string_view text, int pixelSize, int pixelWidth) const {
    FT_Set_Pixel_Sizes(impl_->face, FT_UInt(pixelWidth), FT_UInt(pixelSize));
    long width = 0;
    for (unsigned char c : text) {
        // A character that fails to load adds nothing to the width.
        if (FT_Load_Char(impl_->face, c, FT_LOAD_DEFAULT) != 0) continue;
        width += impl_->face->glyph->advance.x;
    }
    return int(width >> 6);
}

void FontRasterizer::Draw(Image& image, std::string_view text, int x, int baseline, int pixelSize, Rgba colour,
                          int pixelWidth, float embolden) const {
    FT_Set_Pixel_Sizes(impl_->face, FT_UInt(pixelWidth), FT_UInt(pixelSize));
    // Pixels become 26.6 units: an embolden of 1.5 gives 96.
    const FT_Pos extra = FT_Pos(embolden * 64.0f);
    long pen = long(x) << 6;
    for (unsigned char c : text) {
        // Emboldening works on the outline, so the glyph is loaded unrendered and rendered after
        // thickening; a glyph with no outline is then skipped without moving the pen.
        if (FT_Load_Char(impl_->face, c, extra > 0 ? FT_LOAD_NO_BITMAP : FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = impl_->face->glyph;
        if (extra > 0) {  // thicker strokes, grown evenly around the outline's middle
            if (g->format != FT_GLYPH_FORMAT_OUTLINE) continue;
            FT_Outline_Embolden(&g->outline, extra);
            FT_Outline_Translate(&g->outline, -extra / 2, -extra / 2);
            if (FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL) != 0) continue;
        }
        const int left = int(pen >> 6) + g->bitmap_left;
        // bitmap_top counts upwards from the baseline, so it is subtracted to reach the bitmap's
        // top row.
        const int top = baseline - g->bitmap_top;
        for (unsigned row = 0; row < g->bitmap.rows; ++row)
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                const uint8_t v = g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col];
                if (v) image.Blend(left + int(col), top + int(row), colour, float(v) / 255.0f);
            }
        pen += g->advance.x;
    }
}

void FontRasterizer::DrawCentred(Image& image, std::string_view text, int x, int y, int w, int h, int pixelSize,
                                 Rgba colour, bool outline) const {
    int size = pixelSize;
    while (size > 6 && TextWidth(text, size) > w - 2) --size;
    const int textX = x + (w - TextWidth(text, size)) / 2;
    // Cap height is about 0.72 of the pixel size for the fonts used here.
    const int baseline = y + (h + size * 72 / 100) / 2;
    if (outline) {
        const Rgba dark{0, 0, 0, colour.a};
        // The eight one-pixel offsets are drawn first in black at the colour's alpha; the coloured
        // text then covers the middle and leaves a dark rim.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy) Draw(image, text, textX + dx, baseline + dy, size, dark);
    }
    Draw(image, text, textX, baseline, size, colour);
}

}  // namespace content
