// The sprite archives: menu and HUD pictures, the font sheets, loading pictures and the effect
// textures that the game addresses by group and entry number.

#include <string>

#include "content/content.h"
#include "content/font_rasterizer.h"
#include "content/race_sprites.h"
#include "screens/race/hud_sprites.h"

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

Image SoftDot(int size, Rgba colour, float falloff) {
    Image image(size, size);
    image.Disc(float(size) / 2, float(size) / 2, float(size) / 2, colour, falloff);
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
    case 5: return SoftDot(32, kWhite, 1.0f);  // sparks, lines and screen-burst quads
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
    case 80: return BuildFontSheetLarge(font);
    case 81: return BuildFontSheetSmall(font);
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
    if (entry == 132) {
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

Image Group55(const FontRasterizer& font, int entry) {
    if (entry >= 3 && entry <= 5) {
        const uint8_t grey = uint8_t(200 + 20 * (entry - 3));
        return SoftDot(64, {grey, grey, grey, 230}, 0.6f);
    }
    return Tile(font, 55, entry, 32, 32);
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
        if (entry >= 6 && entry < 6 + 15) {
            const int machine = entry - 6;
            Image label(128, 16);
            label.FillRect(0, 2, 12, 12, PaletteColour(machine * 3 + 1));
            font.DrawCentred(label, "MACHINE " + std::to_string(machine + 1), 16, 0, 112, 16, 13, kWhite, true);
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

std::vector<ArchiveAsset> BuildSpriteArchives(const FontRasterizer& font) {
    std::vector<ArchiveAsset> archives;
    for (const SpriteArchiveRow& row : kSpriteArchives) {
        ArchiveAsset archive{row.groupId, row.name, {}};
        if (row.groupId == 1 || row.groupId == 2) archive.entries = BuildMenuSprites(font, row.groupId);  // menu_art.cpp
        for (const GroupLook& look : kLooks) {
            if (look.groupId != row.groupId) continue;
            for (int e = 0; e < look.entries; ++e)
                archive.entries.push_back({row.name + std::string("_") + std::to_string(e),
                                           IsRaceSprite(look.groupId, e) ? RaceSprite(font, look.groupId, e)
                                                                         : look.make(font, e)});
        }
        archives.push_back(std::move(archive));
    }
    return archives;
}

}  // namespace content
