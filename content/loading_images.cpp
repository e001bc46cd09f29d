// The images built into the program: the start-up picture in two halves, the two progress cells
// and the now-loading banner.

#include "content/content.h"
#include "content/font_rasterizer.h"

namespace content {

namespace {

// The start-up picture is drawn whole, then cut into a 512-wide left half and a 128-wide right
// half.
constexpr int kPictureWidth = 640, kPictureHeight = 480, kLeftWidth = 512;

// A gradient sky sits above the horizon at row 240. Below it runs a road whose half width grows
// from 20 to about 320 pixels toward the bottom, with a centre dash on every other band of 12
// rows.
Image StartupPicture(const FontRasterizer& font) {
    Image picture(kPictureWidth, kPictureHeight);
    picture.Gradient(0, 0, kPictureWidth, kPictureHeight, {10, 20, 70, 255}, {0, 0, 0, 255});
    // A road running into the distance.
    for (int y = 240; y < kPictureHeight; ++y) {
        const float t = float(y - 240) / float(kPictureHeight - 240);
        const int half = int(20 + 300 * t);
        picture.FillRect(320 - half, y, 2 * half, 1, {60, 60, 70, 255});
        if ((y / 12) % 2 == 0) picture.FillRect(320 - int(2 + 4 * t), y, int(4 + 8 * t), 1, {240, 220, 80, 255});
    }
    // A two-row horizon line covers rows 239 and 240.
    picture.FillRect(0, 239, kPictureWidth, 2, {120, 180, 255, 255});
    font.DrawCentred(picture, "ZEMBRAVOLTANIX", 0, 90, kPictureWidth, 90, 64, {255, 255, 255, 255}, true);
    font.DrawCentred(picture, "Ver 2.10C", 0, 180, kPictureWidth, 30, 20, {200, 210, 255, 255}, false);
    return picture;
}

// A 12-pixel square inside a clear 2-pixel margin, outlined one pixel wide in a lighter shade; the
// lit cell is amber.
Image Cell(bool lit) {
    Image cell(16, 16);
    cell.FillRect(2, 2, 12, 12, lit ? Rgba{255, 200, 40, 255} : Rgba{60, 60, 70, 255});
    cell.Outline(2, 2, 12, 12, 1, lit ? Rgba{255, 250, 200, 255} : Rgba{110, 110, 120, 255});
    return cell;
}

}  // namespace

std::vector<ResourceAsset> BuildLoadingImages(const FontRasterizer& font) {
    const Image picture = StartupPicture(font);
    Image banner(256, 64);
    // The band covers rows 8 to 55 at alpha 230, leaving the top and bottom 8 rows clear.
    banner.Gradient(0, 8, 256, 48, {20, 40, 120, 230}, {5, 10, 40, 230});
    font.DrawCentred(banner, "NOW LOADING", 0, 8, 256, 48, 28, {255, 255, 255, 255}, true);
    std::vector<ResourceAsset> images;
    // Both halves come from one painting, so the road and the title join at x = 512.
    images.push_back({"IDB_INTRO_L", picture.Region(0, 0, kLeftWidth, picture.Height())});
    images.push_back({"IDB_INTRO_R", picture.Region(kLeftWidth, 0, kPictureWidth - kLeftWidth, picture.Height())});
    images.push_back({"IDB_LOADING_ON", Cell(true)});
    images.push_back({"IDB_LOADING_OFF", Cell(false)});
    images.push_back({"IDB_NOWLOADING", std::move(banner)});
    return images;
}

}  // namespace content
