#pragma once
// An RGBA image the builder paints placeholders into, and its PNG encoding.

#include <cstdint>
#include <string_view>
#include <vector>

namespace content {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

class Image {
public:
    Image() = default;
    Image(int width, int height, Rgba fill = {0, 0, 0, 0});

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

    Rgba Get(int x, int y) const;
    void Set(int x, int y, Rgba c);
    // Source-over blend of c at coverage 0..1.
    void Blend(int x, int y, Rgba c, float coverage);

    void FillRect(int x, int y, int w, int h, Rgba c);
    void Outline(int x, int y, int w, int h, int thickness, Rgba c);
    // Vertical gradient from top to bottom colour.
    void Gradient(int x, int y, int w, int h, Rgba top, Rgba bottom);
    // A disc with a soft edge; falloff 0 gives a hard edge, 1 a glow to the centre.
    void Disc(float cx, float cy, float radius, Rgba c, float falloff);
    void Ring(float cx, float cy, float inner, float outer, Rgba c);
    // The w x h pixels from (x, y): a picture cut into the pieces the game draws it from.
    Image Region(int x, int y, int w, int h) const;
    // The smallest box holding every pixel that is not fully transparent (x1, y1 one past the
    // end); an empty image gives x1 <= x0.
    struct Box {
        int x0, y0, x1, y1;
    };
    Box InkBox() const;
    // A copy with a dark rim under its ink: every pixel within radius of the ink takes the rim
    // colour (softened over its last pixel), and the ink is drawn over it. What the ink covers
    // half or more counts as ink, so that the rim stays solid round anti-aliased strokes.
    Image WithRim(float radius, Rgba rim) const;

    // Deterministic PNG bytes.
    std::vector<uint8_t> EncodePng() const;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
};

// Colours by index for placeholders that should look different from their neighbours.
Rgba PaletteColour(int index);

}  // namespace content
