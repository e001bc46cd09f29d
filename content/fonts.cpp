// The bitmap-font sheets of sprite group 0: entry 80 holds the large font (type 0) and entry 81
// the HUD fonts (types 1 and 2). Every glyph is rasterised into the exact cell the font tables
// of the game read, from the fixed-pitch face, with a dark rim baked in so that text printed
// once reads over snow and sky as well as over the night.
//
// A printed glyph is a quad as wide as its cell, but the pen moves on by the cell's width plus
// the group's spacing: with the large font's 32-texel cells and the screens' tightest spacing of
// -12, that is 20 texels. So each large glyph keeps, rim and all, to the same 20 columns of its
// cell, narrowed where it would be wider (W, M), and the small figures keep clear of the column
// each shares with its neighbours.

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "content/content.h"
#include "content/font_rasterizer.h"

namespace content {

namespace {

constexpr int kCell = 32;
constexpr int kCellsPerRow = 8;

// Large font: cell n holds the character at index n.
constexpr char kLargeCells[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-/#$.,_@'\"";

// HUD font cells: {cell, character}.
struct HudCell {
    int cell;
    char c;
};
constexpr HudCell kHudCells[] = {
    {0, '0'},  {1, '1'},  {2, '2'},  {3, '3'},  {4, '4'},  {5, '5'},  {6, '6'},  {7, '7'},
    {8, '8'},  {9, '9'},  {10, '-'}, {11, ':'}, {15, 'A'}, {16, 'B'}, {17, 'C'}, {18, 'D'},
    {19, 'E'}, {20, 'F'}, {21, 'G'}, {22, 'H'}, {23, 'I'}, {24, 'J'},
};

// Small figures: "0"-"9" 9x17 at x = 128 + 8 x digit, y = 32 (each shares its first and last
// column with its neighbours); "." 4x17 at (212, 32).
constexpr int kSmallDigitX = 128, kSmallDigitPitch = 8, kSmallDigitWidth = 9, kSmallY = 32, kSmallHeight = 17;
constexpr int kSmallDotX = 212, kSmallDotWidth = 4;

// Word labels, 96x16: {x, y, text, colour index}.
struct Label {
    int x, y;
    const char* text;
    bool bright;
};
constexpr Label kLabels[] = {
    {32, 96, "lap", false},  {128, 96, "time", false},  // characters "l" and "t"
    {32, 112, "LAP", true},  {128, 112, "TIME", true},  // characters "L" and "T"
};
constexpr int kLabelWidth = 96, kLabelHeight = 16;

constexpr Rgba kRim{8, 8, 14, 255};

// Where a glyph keeps to in its cell, rim included: columns left..left + width, rows
// top..top + height, its baseline on row baseline.
struct GlyphBox {
    int left, width, top, height, baseline;
};
// How it is drawn: pixel size, extra stroke weight, rim radius (pixels) and colour.
struct GlyphLook {
    int size;
    float bold;
    float rim;
    Rgba colour;
};

// The large fonts: one 20-texel advance about the cell's middle, rows 4 to 31, capitals within the name
// entry's character boxes.
constexpr GlyphBox kLargeBox{5, 20, 4, 27, 26};
constexpr GlyphLook kLargeLook{27, 1.0f, 2.0f, {255, 255, 255, 255}};
constexpr GlyphLook kHudLook{27, 1.0f, 2.0f, {255, 236, 120, 255}};
// The small figures: the seven columns between the shared ones.
constexpr GlyphBox kSmallDigitBox{1, 7, 1, 15, 13};
constexpr GlyphLook kSmallLook{11, 0.0f, 1.5f, {255, 255, 255, 255}};
constexpr GlyphBox kLabelBox{0, kLabelWidth, 0, kLabelHeight, 12};

// Pixels the rim reaches beyond the ink.
int RimReach(float rim) { return int(std::ceil(rim + 0.5f)) - 1; }

// Text drawn into a picture of the cell's size so that, rim included, it keeps to the box:
// narrowed where it would be wider than the box, made smaller where it would be taller (the
// dollar sign), centred across the box, on its baseline, and moved up or down only where it
// would leave the box's rows (the underscore, the comma).
Image FittedGlyph(const FontRasterizer& font, std::string_view text, int cellW, int cellH, const GlyphBox& box,
                  const GlyphLook& look) {
    const int reach = RimReach(look.rim);
    const int room = box.width - 2 * reach, headroom = box.height - 2 * reach;
    // The glyph is drawn with room to spare on every side, then cut to the cell.
    const int marginX = cellW, marginY = cellH;
    Image scratch;
    Image::Box ink{};
    for (int size = look.size; size > 1; --size) {
        for (int width = size; width > 1; --width) {
            scratch = Image(cellW + 2 * marginX, cellH + 2 * marginY);
            font.Draw(scratch, text, marginX, marginY + box.baseline, size, look.colour, width, look.bold);
            ink = scratch.InkBox();
            if (ink.x1 - ink.x0 <= room) break;
        }
        if (ink.y1 - ink.y0 <= headroom) break;
    }
    Image cell(cellW, cellH);
    if (ink.x1 <= ink.x0) return cell;
    const int dx = box.left + reach + (room - (ink.x1 - ink.x0)) / 2 - ink.x0;
    int dy = -marginY;
    dy = std::min(dy, box.top + box.height - reach - ink.y1);
    dy = std::max(dy, box.top + reach - ink.y0);
    for (int y = ink.y0; y < ink.y1; ++y)
        for (int x = ink.x0; x < ink.x1; ++x) cell.Set(x + dx, y + dy, scratch.Get(x, y));
    return cell.WithRim(look.rim, kRim);
}

// Copies a glyph picture's inked pixels onto the sheet at (x, y).
void Place(Image& sheet, const Image& glyph, int x, int y) {
    for (int j = 0; j < glyph.Height(); ++j)
        for (int i = 0; i < glyph.Width(); ++i)
            if (glyph.Get(i, j).a != 0) sheet.Set(x + i, y + j, glyph.Get(i, j));
}

void DrawCell(const FontRasterizer& font, Image& sheet, int cell, char c, const GlyphLook& look) {
    const Image glyph = FittedGlyph(font, std::string_view(&c, 1), kCell, kCell, kLargeBox, look);
    Place(sheet, glyph, kCell * (cell % kCellsPerRow), kCell * (cell / kCellsPerRow));
}

}  // namespace

Image BuildFontSheetLarge(const FontRasterizer& fixedFont) {
    Image sheet(256, 256);
    for (int n = 0; kLargeCells[n] != '\0'; ++n) DrawCell(fixedFont, sheet, n, kLargeCells[n], kLargeLook);
    return sheet;
}

Image BuildFontSheetSmall(const FontRasterizer& fixedFont) {
    Image sheet(256, 128);
    for (const HudCell& cell : kHudCells) DrawCell(fixedFont, sheet, cell.cell, cell.c, kHudLook);
    for (int d = 0; d <= 9; ++d) {
        const char digit = char('0' + d);
        Place(sheet,
              FittedGlyph(fixedFont, std::string_view(&digit, 1), kSmallDigitWidth, kSmallHeight, kSmallDigitBox,
                          kSmallLook),
              kSmallDigitX + kSmallDigitPitch * d, kSmallY);
    }
    // The point: a square on the figures' baseline, its rim filling the narrow cell.
    Image dot(kSmallDotWidth, kSmallHeight);
    dot.FillRect(1, kSmallDigitBox.baseline - 2, 2, 2, kSmallLook.colour);
    Place(sheet, dot.WithRim(kSmallLook.rim, kRim), kSmallDotX, kSmallY);
    for (const Label& label : kLabels) {
        const GlyphLook look{14, 0.0f, 1.5f, label.bright ? Rgba{255, 210, 60, 255} : Rgba{230, 230, 230, 255}};
        Place(sheet, FittedGlyph(fixedFont, label.text, kLabelWidth, kLabelHeight, kLabelBox, look), label.x, label.y);
    }
    return sheet;
}

}  // namespace content
