// The sprite archives: menu and HUD pictures, the font sheets, loading pictures and the effect
// textures that the game addresses by group and entry number.

#include <algorithm>
#include <cmath>
#include <string>

#include "content/content.h"
#include "content/font_rasterizer.h"
#include "content/front_end_art.h"
#include "content/race_sprites.h"
#include "layouts/hud_sprites.h"
#include "layouts/menu_art.h"

namespace content {

namespace {

constexpr Rgba kWhite{255, 255, 255, 255};

// A labelled tile for entries without a look of their own: it names its group and entry.
Image Tile(const FontRasterizer& font, int group, int entry, int w = 64, int h = 32) {
    Image image(w, h);
    const Rgba base = PaletteColour(group * 7 + entry);
    image.Gradient(0, 0, w, h, base, {uint8_t(base.r / 3), uint8_t(base.g / 3), uint8_t(base.b / 3), 230});
    image.Outline(0, 0, w, h, 2, {255, 255, 255, 200});
    font.DrawCentred(image, std::to_string(group) + ":" + std::to_string(entry), 0, 0, w, h, h * 6 / 10, kWhite, true);
    return image;
}

// The streak of sparks and lines: a soft white bar along u with rounded ends, brightest across its
// middle in v. Lines sample u 0.2 to 0.8 and v across their width; the burst's quads the whole of it.
Image Streak(int size) {
    Image image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / float(size), v = (float(y) + 0.5f) / float(size);
            const float across = std::pow(std::max(0.0f, 1 - std::fabs(2 * v - 1)), 1.5f);
            const float end = std::min(u, 1 - u) / 0.15f;  // ends fade over the outer 15%
            const float along = std::clamp(end, 0.0f, 1.0f);
            image.Set(x, y, {255, 255, 255, uint8_t(255 * across * along * (3 - 2 * along) * along)});
        }
    return image;
}

// Value noise on a lattice of cells x cells, wrapping in x so that a tube's texture meets itself
// round its circumference.
float WrappedNoise(float x, float y, int cells, uint32_t seed) {
    auto lattice = [&](int i, int j) {
        uint32_t h = uint32_t((i % cells + cells) % cells) * 0x9E3779B1u ^ uint32_t(j) * 0x85EBCA77u ^ seed;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 12;
        return float(h & 0xFFFF) / 65535.0f;
    };
    const int i = int(std::floor(x)), j = int(std::floor(y));
    float fx = x - float(i), fy = y - float(j);
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const float top = lattice(i, j) + (lattice(i + 1, j) - lattice(i, j)) * fx;
    const float bottom = lattice(i, j + 1) + (lattice(i + 1, j + 1) - lattice(i, j + 1)) * fx;
    return top + (bottom - top) * fy;
}

// Exhaust smoke for the trails' tubes: wisps that wrap round the tube (u) and stretch along it (v).
// stretch draws the wisps out along the tube; grey is the smoke's brightness.
Image Smoke(int size, uint32_t seed, float stretch, uint8_t grey) {
    Image image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = float(x) / float(size), v = float(y) / float(size);
            const float n = 0.65f * WrappedNoise(u * 6, v * 6 / stretch, 6, seed) +
                            0.35f * WrappedNoise(u * 12, v * 12 / stretch, 12, seed * 7 + 1);
            const float alpha = std::clamp((n - 0.2f) * 1.6f, 0.15f, 1.0f);
            const uint8_t shade = uint8_t(float(grey) * (0.8f + 0.2f * n));
            image.Set(x, y, {shade, shade, shade, uint8_t(230 * alpha)});
        }
    return image;
}

Image Panel(const FontRasterizer& font, int w, int h, Rgba top, Rgba bottom, const std::string& text) {
    Image image(w, h);
    image.Gradient(0, 0, w, h, top, bottom);
    for (int y = 16; y < h; y += 32) image.FillRect(0, y, w, 1, {255, 255, 255, 40});
    if (!text.empty()) font.DrawCentred(image, text, 0, 0, w, std::min(h, 96), 40, {255, 255, 255, 160}, false);
    return image;
}

Image Group0(const FontRasterizer& font, int entry) {
    switch (entry) {
    case 5: return Streak(32);  // sparks, lines and screen-burst quads
    case 36: return Image(32, 32, kWhite);      // screen tint
    case 37: {
        Image logo(256, 128);
        logo.Gradient(0, 24, 256, 80, {30, 60, 160, 230}, {10, 20, 60, 230});
        logo.Outline(0, 24, 256, 80, 3, {240, 200, 40, 255});
        font.DrawCentred(logo, "ZEMBRAVOLTANIX", 4, 24, 248, 80, 30, kWhite, true);
        return logo;
    }
    case 52: {
        Image minus(16, 32);
        font.DrawCentred(minus, "-", 0, 0, 16, 32, 24, kWhite, true);
        return minus;
    }
    default: break;
    }
    if (entry >= 40 && entry <= 49) {  // frame-rate digits
        Image digit(16, 32);
        font.DrawCentred(digit, std::string(1, char('0' + entry - 40)), 0, 0, 16, 32, 24, kWhite, true);
        return digit;
    }
    return Tile(font, 0, entry, 32, 32);
}

Image Group3(const FontRasterizer& font, int entry) {
    if (entry >= 38 && entry <= 54) {  // animated surfaces of the flagged list
        Image image(64, 64);
        const Rgba a = PaletteColour(entry), b{20, 20, 20, 255};
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) image.Set(x, y, ((x / 8 + y / 8 + entry) % 2) ? a : b);
        return image;
    }
    if (entry == 132) {  // the low-frame-rate warning, 256 x 32
        Image warning(256, 32);
        warning.FillRect(0, 0, 256, 32, {160, 20, 20, 200});
        font.DrawCentred(warning, "LOW FRAME RATE", 0, 0, 256, 32, 20, kWhite, true);
        return warning;
    }
    return Tile(font, 3, entry);
}

Image Group4(const FontRasterizer& font, int entry) {
    // Course loading pictures in 512 + 128 pixel pairs, then the round banners.
    if (entry < 18) {
        const int course = entry / 2;
        const Rgba top = PaletteColour(course), bottom{10, 10, 20, 255};
        return entry % 2 == 0 ? Panel(font, 512, 512, top, bottom, "COURSE " + std::to_string(course + 1))
                              : Panel(font, 128, 512, top, bottom, "");
    }
    Image banner(256, 64);
    banner.Gradient(0, 0, 256, 64, {240, 200, 40, 230}, {140, 90, 10, 230});
    font.DrawCentred(banner, "ROUND " + std::to_string(entry - 17), 0, 0, 256, 64, 32, kWhite, true);
    return banner;
}

Image Group5(const FontRasterizer& font, int entry) {
    constexpr int kSizes[4][2] = {{512, 512}, {128, 512}, {512, 128}, {128, 128}};
    if (entry < 4)
        return Panel(font, kSizes[entry][0], kSizes[entry][1], {70, 30, 110, 255}, {15, 5, 30, 255},
                     entry == 0 ? "NETWORK" : "");
    return Tile(font, 5, entry, 128, 32);
}

// Group 55: the smoke trails' textures at entries 3-5 (light wisps, dense smoke, long streaks).
Image Group55(const FontRasterizer& font, int entry) {
    switch (entry) {
    case 3: return Smoke(64, 3, 1.0f, 240);
    case 4: return Smoke(64, 4, 0.6f, 200);
    case 5: return Smoke(64, 5, 3.0f, 255);
    default: return Tile(font, 55, entry, 32, 32);
    }
}

struct GroupLook {
    int groupId;
    int entries;
    Image (*make)(const FontRasterizer&, int);
};

Image Group107(const FontRasterizer& font, int entry) { return Tile(font, 107, entry); }
// The course-records screen: backdrop in four pieces, the two headings, the machine labels.
Image Group112(const FontRasterizer& font, int entry) {
    const Rgba top{30, 50, 110, 255}, bottom{5, 8, 30, 255};
    switch (entry) {
    case 0: return Panel(font, 512, 128, {60, 80, 150, 255}, top, "");
    case 1: return Panel(font, 128, 128, {60, 80, 150, 255}, top, "");
    case 2: return Panel(font, 512, 512, top, bottom, "");
    case 3: return Panel(font, 128, 512, top, bottom, "");
    case 4:
    case 5: {
        Image heading(128, 16);
        font.DrawCentred(heading, entry == 4 ? "BEST RACE" : "BEST LAP", 0, 0, 128, 16, 14, {255, 220, 80, 255}, true);
        return heading;
    }
    default:
        if (entry >= 6 && entry < 6 + 15) {  // a square of the machine's paint and its name, 192 x 24
            const int machine = entry - 6;
            Image label(192, 24);
            label.FillRect(0, 4, 16, 16, {10, 10, 14, 255});
            label.FillRect(1, 5, 14, 14, MachinePaint(machine, false));
            font.Draw(label, menu_art::kMachineNameTexts[size_t(machine)], 24, 19, 18, kWhite);
            return label;
        }
        return Tile(font, 112, entry, 128, 32);
    }
}

// group, entry count, painter
constexpr GroupLook kLooks[] = {
    {0, 96, Group0}, {3, hud::kEnd, Group3},  {4, kLoadingPictureEntries, Group4},
    {5, 8, Group5},  {55, 8, Group55}, {107, 16, Group107}, {112, 21, Group112},
};

}  // namespace

bool IsSpriteArchive(int groupId) {
    for (const SpriteArchiveRow& row : kSpriteArchives)
        if (row.groupId == groupId) return true;
    return false;
}

std::vector<ArchiveAsset> BuildSpriteArchives(const FontRasterizer& font, const FontRasterizer& fixedFont) {
    constexpr int kFontSheetLarge = 80, kFontSheetSmall = 81;  // of group 0
    std::vector<ArchiveAsset> archives;
    for (const SpriteArchiveRow& row : kSpriteArchives) {
        ArchiveAsset archive{row.groupId, row.name, {}};
        if (row.groupId == 1 || row.groupId == 2) archive.entries = BuildMenuSprites(font, row.groupId);  // menu_sprites.cpp
        if (row.groupId == 1) {  // front_end_art.cpp
            std::vector<TextureAsset> more = BuildFrontEndPictures(font, row.name + std::string("_"));
            for (TextureAsset& entry : more) archive.entries.push_back(std::move(entry));
        }
        for (const GroupLook& look : kLooks) {
            if (look.groupId != row.groupId) continue;
            for (int e = 0; e < look.entries; ++e) {
                Image image = look.groupId == 0 && e == kFontSheetLarge   ? BuildFontSheetLarge(fixedFont)
                              : look.groupId == 0 && e == kFontSheetSmall ? BuildFontSheetSmall(fixedFont)
                              : IsRaceSprite(look.groupId, e)             ? RaceSprite(font, look.groupId, e)
                                                                          : look.make(font, e);
                archive.entries.push_back({row.name + std::string("_") + std::to_string(e), std::move(image)});
            }
        }
        archives.push_back(std::move(archive));
    }
    return archives;
}

}  // namespace content
