/*
 * Keeps a small fixed queue of notice lines, whose front is the line on screen, and draws that
 * line over a dark band. ShowTopNotice appends and numbers lines. TopNoticeText drops the front
 * line once its shown time has passed on the game clock. DrawTopNotice starts a line's time at its
 * first draw, then lays the band out through a sprite batch and the text through the font group
 * set. CreateTopNotice must have made the font group before anything is drawn.
 */
#include "render/top_notice.h"

#include <algorithm>

#include "core/app.h"
#include "core/frame_timer.h"
#include "render/font_group.h"
#include "render/render_device.h"
#include "render/sprite_queue.h"
#include "render/texture_archive.h"

namespace {

constexpr int kLargeFont = 0;
constexpr float kGlyphHeight = 32;
// The band is this square scaled up and tinted, so the notice needs no texture of its own.
constexpr uint32_t kWhiteSquare = MakeTextureHandle(0, 36);  // 32x32 texels of opaque white
constexpr float kWhiteSquareSize = 32;
constexpr gfx::Argb kBandColour = 0xD8000000;  // the scene shows through only dimly
constexpr gfx::Argb kEdgeColour = 0xFFFF4444;  // a thin red rule along the band's lower edge
constexpr gfx::Argb kTextColour = 0xFFFFFFFF;
constexpr float kEdgeHeight = 2;

constexpr int64_t kShownMicroseconds = int64_t(kTopNoticeSeconds) * 1'000'000;

struct Notice {
    char text[kTopNoticeLength + 1] = {};
    uint32_t number = 0;
    bool shown = false;  // its time runs from the first frame that draws it
    int64_t until = 0;   // microseconds on the clock below
};
// The line shown now first, then those waiting for it.
Notice g_lines[kTopNoticeQueue];
int g_lineCount = 0;
uint32_t g_newest = 0;
CFontGroupSet g_fonts;
int g_group = -1;
CSpriteBatch g_batch;

void DrawRect(gfx::TextureId square, float x, float y, float w, float h, gfx::Argb colour) {
    // The 32-texel square is scaled to w by h and moved to (x, y); for example, a 640x32 band
    // scales it by 20 across and 1 down.
    const Matrix m = MatrixTransformation2D({0, 0}, 0, {w / kWhiteSquareSize, h / kWhiteSquareSize}, {0, 0}, 0, {x, y});
    g_batch.Draw(square, m, colour);
}

// The game's clock once the frame timer runs on it (tests drive a fake one).
int64_t NowMicroseconds() {
    CFrameTimer* timer = FrameTimer();
    return timer ? timer->ClockMicroseconds() : platform::MonotonicClock().NowMicroseconds();
}

void DropFrontLine() {
    // Shifts the waiting lines forward and clears the freed last slot, so no stale number remains
    // for TopNoticePending to match.
    std::move(g_lines + 1, g_lines + g_lineCount, g_lines);
    g_lines[--g_lineCount] = Notice{};
}

}  // namespace

void ShowTopNotice(std::string_view text) {
    if (text.empty()) return;
    // A line that has been drawn gives way at once to the new one, whatever time it has left.
    if (g_lineCount > 0 && g_lines[0].shown) DropFrontLine();
    // With all slots waiting, the last one is overwritten; its number is still used up, so
    // TopNoticePending reports it gone.
    if (g_lineCount == kTopNoticeQueue) --g_lineCount;  // the newest waiting line gives way
    Notice& line = g_lines[g_lineCount++];
    line = Notice{};
    line.number = ++g_newest;
    // Text longer than the buffer is cut; the zeroed array keeps the copy terminated.
    const size_t n = std::min(text.size(), size_t(kTopNoticeLength));
    std::copy_n(text.data(), n, line.text);
}

std::string_view TopNoticeText() {
    while (g_lineCount > 0 && g_lines[0].shown && NowMicroseconds() >= g_lines[0].until) DropFrontLine();
    return g_lineCount > 0 ? std::string_view(g_lines[0].text) : std::string_view();
}

uint32_t NewestTopNotice() { return g_newest; }

bool TopNoticePending(uint32_t number) {
    TopNoticeText();  // a line whose time is over goes first
    // Numbers start at 1, so 0 never names a line.
    return number != 0 &&
           std::any_of(g_lines, g_lines + g_lineCount, [&](const Notice& n) { return n.number == number; });
}

void ClearTopNotice() {
    while (g_lineCount > 0) DropFrontLine();
}

bool CreateTopNotice() {
    ReleaseTopNotice();
    g_fonts.Init(1);
    g_group = g_fonts.CreateGroup(kLargeFont, kTopNoticeLength + 2, 1);
    return g_group >= 0;
}

void ReleaseTopNotice() {
    g_fonts.Release();
    g_group = -1;
}

float TopNoticeTextWidth(std::string_view text) {
    const FontTypeDesc& font = FontType(kLargeFont);
    const float scale = kTopNoticeScale * LayoutScale().x;
    float width = 0;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Characters outside the glyph range, or glyphs with a negative x, take the cell width.
        const bool present = u >= 32 && u < 32 + kFontGlyphCount && (*font.glyphs)[u - 32].x >= 0;
        width += ((present ? float((*font.glyphs)[u - 32].width) : font.cellWidth) + kTopNoticeSpacing) * scale;
    }
    // Spacing follows every character, so one trailing spacing is taken back; with layout scale 1
    // and two 20-pixel glyphs, (20 - 9) x 0.55 x 2 = 12.1, plus 4.95 gives 17.05.
    return text.empty() ? 0 : width - kTopNoticeSpacing * scale;
}

const CFontGroupSet& TopNoticeFonts() { return g_fonts; }

void DrawTopNotice() {
    const std::string_view text = TopNoticeText();
    if (text.empty()) return;
    Notice& notice = g_lines[0];
    // The time starts even when the font group is missing below, so a line still expires without
    // being drawn.
    if (!notice.shown) {
        notice.shown = true;
        notice.until = NowMicroseconds() + kShownMicroseconds;
    }
    if (g_group < 0 || g_fonts.Select(g_group) != 1) return;
    const Vec2 s = LayoutScale();
    const float top = kTopNoticeTop * s.y, height = kTopNoticeHeight * s.y;

    g_fonts.ResetAttributes();
    g_fonts.SetScale(kTopNoticeScale * s.x, kTopNoticeScale * s.y);
    g_fonts.SetSpacing(kTopNoticeSpacing);
    g_fonts.SetColour(kTextColour);
    // Centred across the back buffer and centred vertically in the band at the glyph's scaled
    // height.
    g_fonts.SetPos((float(ScreenWidth) - TopNoticeTextWidth(text)) / 2,
                   top + (height - kGlyphHeight * kTopNoticeScale * s.y) / 2);
    g_fonts.PrintString(notice.text);

    gfx::Device* device = RenderDevice();
    if (!device) return;
    if (const gfx::TextureId square = TextureForDraw(kWhiteSquare)) {
        g_batch.Begin();
        DrawRect(square, 0, top, float(ScreenWidth), height, kBandColour);
        DrawRect(square, 0, top + height - kEdgeHeight * s.y, float(ScreenWidth), kEdgeHeight * s.y,
                 kEdgeColour);
        g_batch.End();
    }
    // The text was queued before the band, but flushing it after the band's batch ends lays it on
    // top.
    g_fonts.Flush();
}
