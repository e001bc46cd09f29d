/*
 * Holds an RGBA image as a row-major vector of four bytes per pixel and paints into it. Every
 * drawing call writes through Set, which clips, so shapes may run off the edges; the soft shapes
 * go through Blend with a coverage. Get answers transparent black outside the image, which lets
 * WithRim and Region read past the edges without checks. EncodePng hands the bytes to
 * stb_image_write, and PaletteColour picks from a fixed cycle of twelve colours.
 */
#include "content/image.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace content {

// Every pixel starts at the fill colour, painted through FillRect.
Image::Image(int width, int height, Rgba fill) : width_(width), height_(height), pixels_(size_t(width * height) * 4) {
    FillRect(0, 0, width, height, fill);
}

Rgba Image::Get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const size_t i = (size_t(y) * size_t(width_) + size_t(x)) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
}

void Image::Set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const size_t i = (size_t(y) * size_t(width_) + size_t(x)) * 4;
    pixels_[i] = c.r;
    pixels_[i + 1] = c.g;
    pixels_[i + 2] = c.b;
    pixels_[i + 3] = c.a;
}

void Image::Blend(int x, int y, Rgba c, float coverage) {
    // The effective alpha is coverage times the colour's own alpha, and zero leaves the pixel
    // untouched. Example: opaque white at coverage 0.5 over a transparent pixel gives a = 0.5, da
    // = 0 and outA = 0.5, so the result is colour 255 with alpha 128.
    const float a = std::clamp(coverage, 0.0f, 1.0f) * float(c.a) / 255.0f;
    if (a <= 0) return;
    const Rgba d = Get(x, y);
    const float da = float(d.a) / 255.0f;
    const float outA = a + da * (1 - a);
    // Colour channels are weighted by their share of the result's alpha and divided back out, so a
    // colour laid over a transparent pixel keeps its full value instead of darkening.
    auto mix = [&](uint8_t s, uint8_t t) {
        return uint8_t(std::lround((float(s) * a + float(t) * da * (1 - a)) / std::max(outA, 1e-6f)));
    };
    Set(x, y, {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), uint8_t(std::lround(outA * 255.0f))});
}

Image Image::WithRim(float radius, Rgba rim) const {
    Image out(width_, height_);
    // The search goes one pixel beyond the radius so that the softened last pixel is found.
    const int reach = int(std::ceil(radius)) + 1;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            float coverage = 0;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    // Alpha 128 or more counts as full ink.
                    const float ink = std::min(1.0f, 2.0f * float(Get(x + dx, y + dy).a) / 255.0f);
                    // Falls from 1 to 0 over the pixel whose distance passes radius + 0.5. For
                    // radius 2, the offset (2, 1) lies at 2.24 and gives 0.26.
                    const float near = std::clamp(radius + 0.5f - std::hypot(float(dx), float(dy)), 0.0f, 1.0f);
                    coverage = std::max(coverage, ink * near);
                }
            // The rim goes down first, then the source pixel is drawn opaque with its own alpha as
            // coverage, so the ink lands over the rim as a source-over blend would.
            out.Blend(x, y, rim, coverage);
            const Rgba c = Get(x, y);
            out.Blend(x, y, {c.r, c.g, c.b, 255}, float(c.a) / 255.0f);
        }
    return out;
}

void Image::FillRect(int x, int y, int w, int h, Rgba c) {
    // Clipped to the image; a zero or negative width or height paints nothing.
    for (int j = std::max(0, y); j < std::min(height_, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(width_, x + w); ++i) Set(i, j, c);
}

void Image::Outline(int x, int y, int w, int h, int t, Rgba c) {
    // The four strips lie inside the rectangle and overlap at its corners.
    FillRect(x, y, w, t, c);
    FillRect(x, y + h - t, w, t, c);
    FillRect(x, y, t, h, c);
    FillRect(x + w - t, y, t, h, c);
}

void Image::Gradient(int x, int y, int w, int h, Rgba top, Rgba bottom) {
    for (int j = 0; j < h; ++j) {
        // The first row is exactly top and the last exactly bottom; a one-row gradient takes top.
        const float t = h > 1 ? float(j) / float(h - 1) : 0;
        auto lerp = [t](uint8_t a, uint8_t b) { return uint8_t(std::lround(float(a) + (float(b) - float(a)) * t)); };
        FillRect(x, y + j, w, 1, {lerp(top.r, bottom.r), lerp(top.g, bottom.g), lerp(top.b, bottom.b), lerp(top.a, bottom.a)});
    }
}

void Image::Disc(float cx, float cy, float radius, Rgba c, float falloff) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            // The distance from the pixel centre, in units of the radius.
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) / radius;
            if (d >= 1) continue;
            // edge ramps over the last pixel of the radius for anti-aliasing. soft raises 1 - d to
            // the power 1 + 2 × falloff, so falloff 1 at half the radius gives 0.125.
            const float edge = std::clamp((1 - d) * radius, 0.0f, 1.0f);
            const float soft = falloff > 0 ? std::pow(1 - d, 1.0f + 2.0f * falloff) : 1.0f;
            Blend(x, y, c, edge * soft);
        }
}

void Image::Ring(float cx, float cy, float inner, float outer, Rgba c) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
            // Each edge ramps over one pixel, and the smaller of the two values wins.
            const float coverage = std::min(std::clamp(outer - d, 0.0f, 1.0f), std::clamp(d - inner, 0.0f, 1.0f));
            Blend(x, y, c, coverage);
        }
}

std::vector<uint8_t> Image::EncodePng() const {
    std::vector<uint8_t> out;
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(context);
        const auto* p = static_cast<const uint8_t*>(data);
        bytes->insert(bytes->end(), p, p + size);
    };
    // The callback may run several times, and each call appends. The row stride is four bytes per
    // pixel.
    stbi_write_png_to_func(append, &out, width_, height_, 4, pixels_.data(), width_ * 4);
    return out;
}

Image Image::Region(int x, int y, int w, int h) const {
    // Pixels outside the source come out transparent, because Get answers that way there.
    Image part(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) part.Set(i, j, Get(x + i, y + j));
    return part;
}

Image::Box Image::InkBox() const {
    // Starts inverted so that the first ink pixel sets all four sides; with no ink it stays
    // {width, height, 0, 0}.
    Box box{width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (Get(x, y).a != 0) box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1), std::max(box.y1, y + 1)};
    return box;
}

Rgba PaletteColour(int index) {
    static constexpr Rgba kPalette[] = {
        {220, 40, 40, 255},  {40, 110, 230, 255}, {245, 200, 30, 255}, {40, 180, 80, 255},
        {230, 120, 20, 255}, {150, 60, 200, 255}, {30, 190, 200, 255}, {235, 235, 235, 255},
        {90, 90, 100, 255},  {200, 80, 150, 255}, {120, 200, 40, 255}, {160, 110, 60, 255},
    };
    // Indexes cycle, so 12 gives the same colour as 0.
    return kPalette[size_t(index) % std::size(kPalette)];
}

}  // namespace content
