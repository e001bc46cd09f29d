#pragma once
// Glyph rasterising with the system's Japanese gothic font (IPAGothic from fonts-ipafont-gothic),
// for the text list: half-width characters are half an em wide, full-width ones a whole em.

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

struct GlyphBitmap {
    int width = 0, height = 0;   // pixels of coverage
    int left = 0, top = 0;       // offset of the bitmap from the pen: right, and up from the baseline
    int advance = 0;             // pixels to the next pen position
    std::vector<uint8_t> coverage;  // width x height, 0..255, first row at the top
};

class FontFace {
public:
    virtual ~FontFace() = default;
    // Pixels from the top of a line to its baseline.
    virtual int Ascent() const = 0;
    // The glyph of a Unicode code point; false when the font has none.
    virtual bool Render(char32_t codePoint, GlyphBitmap& out) = 0;
};

// The gothic font at a pixel height (the em); null when the font file cannot be opened.
std::unique_ptr<FontFace> OpenGothicFont(int pixelHeight);

}  // namespace platform
