#pragma once
// Text drawn into builder images with FreeType from a font file of the system.

#include <memory>
#include <string>
#include <string_view>

#include "content/image.h"

namespace content {

class FontRasterizer {
public:
    // Throws std::runtime_error when the font cannot be opened.
    explicit FontRasterizer(const std::string& fontPath);
    ~FontRasterizer();
    FontRasterizer(const FontRasterizer&) = delete;
    FontRasterizer& operator=(const FontRasterizer&) = delete;

    // Pixel width of text at a pixel size (advances). A pixelWidth other than 0 narrows or widens
    // the glyphs to that width while their height stays pixelSize.
    int TextWidth(std::string_view text, int pixelSize, int pixelWidth = 0) const;
    // Draws text with its baseline at y, starting at x; embolden thickens every stroke by that
    // many pixels.
    void Draw(Image& image, std::string_view text, int x, int baseline, int pixelSize, Rgba colour,
              int pixelWidth = 0, float embolden = 0) const;
    // Draws text centred in a box, with a one-pixel dark outline when outline is set.
    void DrawCentred(Image& image, std::string_view text, int x, int y, int w, int h, int pixelSize, Rgba colour,
                     bool outline) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace content
