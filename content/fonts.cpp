// The bitmap-font sheets of sprite group 0: entry 80 holds the large font (type 0) and entry 81
// the HUD fonts (types 1 and 2). Every glyph is rasterised into the exact cell the font tables
// of the game read.

#include <string>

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

// Small figures: "0"-"9" 9x17 at x = 128 + 8 x digit, y = 32; "." 4x17 at (212, 32).
constexpr int kSmallDigitX = 128, kSmallDigitPitch = 8, kSmallY = 32, kSmallHeight = 17;
constexpr int kSmallDotX = 212;  // a 4x17 cell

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

void DrawCell(const FontRasterizer& font, Image& sheet, int cell, char c, int size, Rgba colour) {
    const int x = kCell * (cell % kCellsPerRow), y = kCell * (cell / kCellsPerRow);
    font.DrawCentred(sheet, std::string(1, c), x, y, kCell, kCell, size, colour, true);
}

}  // namespace

Image BuildFontSheetLarge(const FontRasterizer& font) {
    Image sheet(256, 256);
    for (int n = 0; kLargeCells[n] != '\0'; ++n) DrawCell(font, sheet, n, kLargeCells[n], 26, {255, 255, 255, 255});
    return sheet;
}

Image BuildFontSheetSmall(const FontRasterizer& font) {
    Image sheet(256, 128);
    for (const HudCell& cell : kHudCells) DrawCell(font, sheet, cell.cell, cell.c, 28, {255, 236, 120, 255});
    for (int d = 0; d <= 9; ++d)
        font.DrawCentred(sheet, std::string(1, char('0' + d)), kSmallDigitX + kSmallDigitPitch * d, kSmallY,
                         kSmallDigitPitch, kSmallHeight, 13, {255, 255, 255, 255}, false);
    // The point's cell is narrower than the font's own advance for it: a square on the baseline.
    sheet.FillRect(kSmallDotX + 1, kSmallY + kSmallHeight - 5, 2, 2, {255, 255, 255, 255});
    for (const Label& label : kLabels)
        font.DrawCentred(sheet, label.text, label.x, label.y, 96, 16, 14,
                         label.bright ? Rgba{255, 210, 60, 255} : Rgba{230, 230, 230, 255}, true);
    return sheet;
}

}  // namespace content
