// The front end's pictures: the title and press-start prompt, the wheel menus' backdrop, caption
// letters and items (sprite group 1), and the machine and course select panels, names, variants
// and title letters (sprite group 2). Entry numbers and texts come from layouts/menu_art.h.

#include <algorithm>
#include <cmath>
#include <string>

#include "content/content.h"
#include "content/font_rasterizer.h"
#include "layouts/menu_art.h"

namespace content {

namespace {

namespace art = menu_art;

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kGold{250, 200, 60, 255};
constexpr Rgba kClear{0, 0, 0, 0};
constexpr int kWheelTextLeft = 14;  // where a wheel item's text starts in its picture

// Lines that stream from the right, for the feeling of speed.
void SpeedLines(Image& image, int y0, int y1, Rgba colour, int seed) {
    uint32_t h = uint32_t(seed) * 2654435761u;
    for (int k = 0; k < 40; ++k) {
        h = h * 1664525u + 1013904223u;
        const int y = y0 + int(h >> 8) % std::max(1, y1 - y0);
        const int length = 60 + int(h >> 20) % 240;
        const int x = image.Width() - int(h >> 4) % (image.Width() + length);
        for (int i = 0; i < length; ++i) image.Blend(x + i, y, colour, float(i) / float(length));
    }
}

// The title picture: a night sky over a lit horizon, the game's name and a road vanishing to it.
Image TitlePicture(const FontRasterizer& font) {
    Image title(640, 480);
    title.Gradient(0, 0, 640, 300, {8, 10, 40, 255}, {70, 30, 90, 255});
    title.Gradient(0, 300, 640, 180, {250, 120, 40, 255}, {20, 10, 30, 255});
    title.Disc(320, 300, 260, {255, 170, 80, 120}, 1.0f);
    for (int y = 300; y < 480; ++y) {  // the road: widening to the bottom
        const float t = float(y - 300) / 180.0f;
        const int half = int(10 + 300 * t);
        for (int x = 320 - half; x < 320 + half; ++x) title.Blend(x, y, {40, 40, 50, 255}, 0.9f);
        if ((y / 12) % 2 == 0) title.FillRect(318 - int(3 * t), y, 4 + int(6 * t), 1, {240, 230, 200, 255});
    }
    SpeedLines(title, 40, 280, {150, 180, 255, 160}, 1);
    font.DrawCentred(title, "ZEMBRAVOLTANIX", 0, 110, 640, 80, 58, kGold, true);
    font.DrawCentred(title, "HIGH SPEED MACHINE RACING", 0, 185, 640, 30, 20, {220, 220, 255, 255}, true);
    return title;
}

Image Prompt(const FontRasterizer& font, bool text) {
    constexpr int kW = 640 - 2 * 117, kH = 34;
    Image image(kW, kH);
    if (text) {
        font.DrawCentred(image, "PRESS START BUTTON", 0, 0, kW, kH, 24, kWhite, true);
    } else {
        // Opaque: the road's centre dash runs under the box and must not show through the prompt.
        image.Gradient(0, 0, kW, kH, {10, 20, 60, 255}, {30, 10, 50, 255});
        image.Outline(0, 0, kW, kH, 2, kGold);
    }
    return image;
}

// The wheel menus' frame: a bar at the top with the game's name and one at the bottom.
Image MenuFrame(const FontRasterizer& font) {
    Image frame(640, 480);
    frame.Gradient(0, 0, 640, 44, {20, 30, 80, 230}, {10, 15, 40, 200});
    frame.FillRect(0, 44, 640, 2, kGold);
    frame.Gradient(0, 440, 640, 40, {10, 15, 40, 200}, {20, 30, 80, 230});
    frame.FillRect(0, 438, 640, 2, kGold);
    font.DrawCentred(frame, "ZEMBRAVOLTANIX", 400, 6, 230, 32, 22, {220, 230, 255, 255}, true);
    return frame;
}

// A triangle, its point up or down.
Image Arrow(bool up) {
    Image arrow(32, 32);
    for (int y = 0; y < 16; ++y) {
        const int row = up ? 8 + y : 23 - y;
        for (int x = 16 - y; x <= 16 + y; ++x) arrow.Blend(x, row, kWhite, x == 16 - y || x == 16 + y ? 0.5f : 1.0f);
    }
    return arrow;
}

Image Backdrop(const FontRasterizer& font, int piece) {
    switch (piece) {
    case 0: {
        Image background(16, 15);
        background.Gradient(0, 0, 16, 15, {25, 45, 120, 255}, {5, 8, 35, 255});
        return background;
    }
    case 1: {
        Image glow(384, 480);
        glow.Disc(157, 240, 220, {120, 180, 255, 200}, 1.0f);
        return glow;
    }
    case 2: {
        constexpr float c = art::kRingSize / 2.0f;
        Image ring(art::kRingSize, art::kRingSize);
        ring.Ring(c, c, 112, 128, {200, 220, 255, 220});
        ring.Ring(c, c, 88, 93, {200, 220, 255, 150});
        for (int k = 0; k < 24; ++k) {  // ticks that show the ring's turn
            const float a = float(k) * 6.2831853f / 24;
            for (float r = 96; r < 110; r += 0.5f)
                ring.Blend(int(c + r * std::cos(a)), int(c + r * std::sin(a)), kGold, k % 6 == 0 ? 1.0f : 0.6f);
        }
        return ring;
    }
    case 3: return MenuFrame(font).Region(0, 0, 512, 480);
    case 4: return MenuFrame(font).Region(512, 0, 128, 480);
    default: return Arrow(piece == 6);
    }
}

// Every caption letter has the same height; a letter wider than its cell is narrowed, never made
// smaller, and keeps the cell's last column and row clear so that letters and lines never touch.
Image CaptionLetter(const FontRasterizer& font, char letter) {
    constexpr int kW = art::kCaptionLetterWidth, kH = art::kCaptionLetterHeight, kSize = 12, kBaseline = kH - 2;
    const std::string text(1, letter);
    for (int width = kSize;; --width) {
        Image scratch(3 * kW, kH);
        font.Draw(scratch, text, kW, kBaseline, kSize, kWhite, width);
        const Image::Box ink = scratch.InkBox();
        if (ink.x1 - ink.x0 > kW - 1 && width > 4) continue;
        const int left = ink.x0 - (kW - 1 - (ink.x1 - ink.x0)) / 2;  // centred in the first kW - 1 columns
        Image image = scratch.Region(left, 0, kW, kH);
        for (int x = 0; x < kW; ++x) image.Set(x, kH - 1, kClear);
        for (int y = 0; y < kH; ++y) image.Set(kW - 1, y, kClear);
        return image;
    }
}

// The largest text size (at most 26) at which each of the menu's texts fits its room.
int WheelItemTextSize(const FontRasterizer& font, const art::WheelMenuItems& menu) {
    int size = 26;
    for (std::string_view text : menu.texts)
        while (size > 12 && font.TextWidth(text, size) > art::WheelItemRoom(menu.x) - kWheelTextLeft - 4) --size;
    return size;
}

// A band from the item's left edge to the end of its room, the text on it.
Image WheelItem(const FontRasterizer& font, std::string_view text, int room, int size) {
    constexpr int kW = art::kWheelItemWidth, kH = art::kWheelItemHeight;
    Image item(kW, kH);
    item.Gradient(0, 14, std::min(kW, room), 36, {255, 255, 255, 70}, {255, 255, 255, 10});
    item.FillRect(0, 14, 4, 36, kWhite);
    font.Draw(item, text, kWheelTextLeft, 32 + size * 10 / 26, size, kWhite);
    return item;
}

Image MenuGroupSprite(const FontRasterizer& font, int entry) {
    if (entry == art::kTitleLeft) return TitlePicture(font).Region(0, 0, 512, 480);
    if (entry == art::kTitleRight) return TitlePicture(font).Region(512, 0, 128, 480);
    if (entry == art::kPromptText || entry == art::kPromptFrame) return Prompt(font, entry == art::kPromptText);
    if (entry < art::kBackdrop + art::kBackdropCount) return Backdrop(font, entry - art::kBackdrop);
    if (entry < art::kWheelItems) return CaptionLetter(font, char('A' + entry - art::kCaptionLetters));
    for (const art::WheelMenuItems& menu : art::kWheelMenus) {
        const int item = entry - menu.firstSprite;
        if (item >= 0 && item < int(menu.texts.size()))
            return WheelItem(font, menu.texts[size_t(item)], art::WheelItemRoom(menu.x), WheelItemTextSize(font, menu));
    }
    return Image(1, 1, kClear);
}

// A select screen's panel: a band across the top, clear below it so that the 3D scene shows.
Image SelectPanel(const FontRasterizer& font, int w, Rgba top, Rgba bottom, std::string_view label) {
    Image panel(w, art::kPanelHeight, kClear);
    panel.Gradient(0, 0, w, 60, top, bottom);
    panel.FillRect(0, 60, w, 3, kGold);
    if (!label.empty()) font.Draw(panel, label, 24, 42, 28, kWhite);
    return panel;
}

Image NameBanner(const FontRasterizer& font, int w, int h, std::string_view text, int size) {
    Image banner(w, h);
    banner.Gradient(0, 0, w, h, {0, 0, 0, 60}, {0, 0, 0, 150});
    banner.FillRect(0, 0, w, 2, kGold);
    banner.FillRect(0, h - 2, w, 2, kGold);
    font.DrawCentred(banner, text, 0, 0, w, h, size, kWhite, true);
    return banner;
}

Image SelectGroupSprite(const FontRasterizer& font, int entry) {
    const Rgba machineTop{150, 40, 20, 230}, machineBottom{60, 10, 10, 200};
    const Rgba courseTop{20, 110, 60, 230}, courseBottom{5, 40, 20, 200};
    switch (entry) {
    case art::kMachinePanelLeft: return SelectPanel(font, art::kPanelWidthLeft, machineTop, machineBottom, "MACHINE");
    case art::kMachinePanelRight: return SelectPanel(font, art::kPanelWidthRight, machineTop, machineBottom, "");
    case art::kCoursePanelLeft: return SelectPanel(font, art::kPanelWidthLeft, courseTop, courseBottom, "COURSE");
    case art::kCoursePanelRight: return SelectPanel(font, art::kPanelWidthRight, courseTop, courseBottom, "");
    default: break;
    }
    if (entry >= art::kMachineNames && entry < art::kVariantSprites)
        return NameBanner(font, art::kMachineNameWidth, art::kMachineNameHeight,
                          art::kMachineNameTexts[size_t(entry - art::kMachineNames)], 34);
    if (entry >= art::kVariantSprites && entry < art::kCourseNames) {
        Image variant(art::kVariantWidth, art::kVariantHeight);
        variant.Gradient(0, 0, art::kVariantWidth, art::kVariantHeight, {40, 40, 60, 200}, {10, 10, 20, 200});
        variant.Outline(0, 0, art::kVariantWidth, art::kVariantHeight, 2, kGold);
        font.DrawCentred(variant, art::kVariantTexts[size_t(entry - art::kVariantSprites)], 0, 0, art::kVariantWidth,
                         art::kVariantHeight, 28, kWhite, true);
        return variant;
    }
    if (entry >= art::kCourseNames && entry < art::kTitleLetters) {
        const int course = entry - art::kCourseNames;
        return NameBanner(font, art::CourseNameWidth(course), art::kCourseNameHeight,
                          art::kCourseNameTexts[size_t(course)], 28);
    }
    if (entry >= art::kTitleLetters && entry < art::kTitleLetters + int(art::kTitleLetterSet.size())) {
        Image letter(art::kTitleLetterSize, art::kTitleLetterSize);
        font.DrawCentred(letter, std::string(1, art::kTitleLetterSet[size_t(entry - art::kTitleLetters)]), 0, 0,
                         art::kTitleLetterSize, art::kTitleLetterSize, 24, kGold, true);
        return letter;
    }
    return Image(1, 1, kClear);
}

}  // namespace

std::vector<TextureAsset> BuildMenuSprites(const FontRasterizer& font, int groupId) {
    std::vector<TextureAsset> entries;
    const bool menu = groupId == art::kMenuGroup;
    const int count = menu ? art::kMenuGroupEntries : art::kSelectGroupEntries;
    const std::string prefix = "SPR" + std::to_string(groupId) + "_";
    for (int e = 0; e < count; ++e)
        entries.push_back({prefix + std::to_string(e), menu ? MenuGroupSprite(font, e) : SelectGroupSprite(font, e)});
    return entries;
}

}  // namespace content
