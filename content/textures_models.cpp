// The model texture archives: one per textured model, holding its skin, trim and glow.

#include <string>

#include "content/font_rasterizer.h"
#include "content/models.h"
#include "content/race_models.h"

namespace content {

namespace {

// Gradient from white to light grey, a stripe in the model's palette colour over rows 26..37, and
// the model id drawn in dark grey, centred in the 26 rows above the stripe.
Image Skin(const FontRasterizer& font, int modelId) {
    Image image(64, 64);
    const Rgba c = PaletteColour(modelId);
    image.Gradient(0, 0, 64, 64, {255, 255, 255, 255}, {200, 200, 200, 255});
    image.FillRect(0, 26, 64, 12, c);  // racing stripe
    font.DrawCentred(image, std::to_string(modelId), 0, 0, 64, 26, 18, {40, 40, 40, 255}, false);
    return image;
}

Image Trim() {
    Image image(32, 32);
    // A checkerboard of 4-pixel squares: an odd x/4 + y/4 gives the lighter grey, so x=5, y=0
    // gives 1 and is light.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.Set(x, y, (x / 4 + y / 4) % 2 ? Rgba{230, 230, 230, 255} : Rgba{170, 170, 175, 255});
    return image;
}

Image Glow() {
    Image image(32, 32);
    image.Disc(16, 16, 16, {255, 255, 255, 255}, 0.8f);
    return image;
}

}  // namespace

std::vector<ArchiveAsset> BuildModelArchives(const FontRasterizer& font) {
    std::vector<ArchiveAsset> archives;
    for (int id = 0; id < kModelCount; ++id) {
        const int group = ModelTextureGroup(id);
        // Models with no texture group get no archive at all.
        if (group == kNoGroup) continue;
        // Model 12, for example, gets the archive "MDL12" with entries named "M12_" followed by
        // the slot name.
        const std::string prefix = "M" + std::to_string(id) + "_";
        ArchiveAsset archive{group, "MDL" + std::to_string(id), {}};
        if (auto race = RaceModelTextures(id)) {
            for (size_t slot = 0; slot < race->size(); ++slot)
                archive.entries.push_back({prefix + kModelTextureSlots[slot], std::move((*race)[slot])});
        } else if (id == kDigitsModel) {  // the cockpit digits: solid strokes, their colour their own
            // Every slot gets an opaque white 8x8 image.
            for (const char* slot : kModelTextureSlots) archive.entries.push_back({prefix + slot, Image(8, 8, {255, 255, 255, 255})});
        } else {
            // Models that are neither race models nor the digits model fill only the first three
            // slots: skin, trim and glow.
            archive.entries.push_back({prefix + kModelTextureSlots[0], Skin(font, id)});
            archive.entries.push_back({prefix + kModelTextureSlots[1], Trim()});
            archive.entries.push_back({prefix + kModelTextureSlots[2], Glow()});
        }
        archives.push_back(std::move(archive));
    }
    return archives;
}

}  // namespace content
