/*
 * Lays out text as screen-space quads in fixed-capacity groups and draws each group with one
 * textured triangle-list call. Glyph rectangles on 32-pixel, 8-per-row texture grids are fixed at
 * compile time for three font types; Init turns them into sizes and half-texel-inset texture
 * coordinates. A CFontGroupSet holds slots of groups, each with a font type, six in-memory
 * vertices per character, a device vertex buffer and string records. CreateGroup makes a group
 * current, the setters and PrintString act on the current group, MoveString shifts a printed
 * string by its handle, and Flush uploads and draws. Init must come before CreateGroup.
 */
#include "render/font_group.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/app.h"
#include "render/render_device.h"
#include "render/render_frame.h"
#include "render/sprite_queue.h"
#include "render/texture_archive.h"

namespace {

// An x of -1 marks a character with no glyph; BuildGlyphTables tests x < 0.
constexpr FontGlyphRect kNoGlyph{-1, 0, 0, 0};
constexpr int kCell = 32, kCellsPerRow = 8;

// Cell(12) is column 4, row 1: the 32x32 square at (128, 32).
constexpr FontGlyphRect Cell(int n) { return {kCell * (n % kCellsPerRow), kCell * (n / kCellsPerRow), kCell, kCell}; }

constexpr std::array<FontGlyphRect, kFontGlyphCount> EmptyTable() {
    std::array<FontGlyphRect, kFontGlyphCount> t{};
    for (auto& g : t) g = kNoGlyph;
    return t;
}
// Printable ASCII maps to table slots, with space at 0; c must be at least 32.
constexpr size_t Slot(char c) { return size_t(c - 32); }

// The large font: digits, letters (lower case drawn as upper case) and a few signs.
constexpr std::array<FontGlyphRect, kFontGlyphCount> kLargeGlyphs = [] {
    auto t = EmptyTable();
    for (int d = 0; d < 10; ++d) t[Slot(char('0' + d))] = Cell(d);
    // Both cases share one cell, so 'a' and 'A' draw alike.
    for (int l = 0; l < 26; ++l) t[Slot(char('A' + l))] = t[Slot(char('a' + l))] = Cell(10 + l);
    constexpr char kSigns[] = "-/#$.,_@'\"";
    // The ten signs take cells 36 to 45; the last is at (160, 160), inside the 256x256 texture.
    for (int i = 0; kSigns[i]; ++i) t[Slot(kSigns[i])] = Cell(36 + i);
    return t;
}();

// The HUD font: digits, "-", ":" and "A"-"J".
constexpr std::array<FontGlyphRect, kFontGlyphCount> kHudGlyphs = [] {
    auto t = EmptyTable();
    for (int d = 0; d < 10; ++d) t[Slot(char('0' + d))] = Cell(d);
    t[Slot('-')] = Cell(10);
    t[Slot(':')] = Cell(11);
    // Letters take cells 15 to 24, leaving 12 to 14 empty. Cell 24, at (0, 96), ends at the
    // 128-pixel texture height.
    for (int l = 0; l < 10; ++l) t[Slot(char('A' + l))] = Cell(15 + l);
    return t;
}();

// The small figures and the lap and time labels.
constexpr std::array<FontGlyphRect, kFontGlyphCount> kSmallGlyphs = [] {
    auto t = EmptyTable();
    for (int d = 0; d < 10; ++d) t[Slot(char('0' + d))] = {128 + 8 * d, 32, 9, 17};
    t[Slot('.')] = {212, 32, 4, 17};
    t[Slot('l')] = {32, 96, 96, 16};
    t[Slot('t')] = {128, 96, 96, 16};
    t[Slot('L')] = {32, 112, 96, 16};
    t[Slot('T')] = {128, 112, 96, 16};
    return t;
}();

// type: cell width, cell height, texture width, height, texture handle (group 0), glyphs
constexpr FontTypeDesc kFontTypes[kFontTypeCount] = {
    {21.12f, 32, 256, 256, MakeTextureHandle(0, 80), &kLargeGlyphs},
    {21.12f, 32, 256, 128, MakeTextureHandle(0, 81), &kHudGlyphs},
    {5.28f, 16, 256, 128, MakeTextureHandle(0, 81), &kSmallGlyphs},
};

// Each PrintString multiplies the group's w by this, giving successive strings w of 1, 0.85,
// 0.7225 and so on, until ResetAttributes sets it back to 1.
constexpr float kWShrink = 0.85f;
// Two triangles per character with no index buffer, so a 256-character group needs 1,536 vertices.
constexpr int kVerticesPerChar = 6;
constexpr const char* kErrorCaption = "Error";

// Start-up groups of the main set: font type, characters, strings. Group 5 takes the race's
// save menu, whose eleven rows (a slot's number, time, machine and a name of up to 12 characters
// each) run past 256 characters on a page of used slots; it has room for all of them.
struct StandardGroupRow {
    int fontType, chars, strings;
};
constexpr StandardGroupRow kStandardGroups[kStandardFontGroupCount] = {
    {0, 256, 32}, {0, 128, 8}, {1, 32, 8}, {2, 256, 32}, {0, 256, 32},
    {0, 512, 32}, {0, 8, 2},   {0, 768, 128}, {0, 20, 1}, {0, 200, 40},
};
// The single group of the second set, which lands in its slot 0.
constexpr StandardGroupRow kSecondSetGroup{0, 128, 8};

CFontGroupSet g_main, g_second;
// -1 marks a standard group that has not been made.
std::array<int, kStandardFontGroupCount> g_standard = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// Set only after all ten main-set groups were made; ReleaseStandardFontGroups frees them one by
// one only then.
bool g_standardCreated = false;

void Box(const char* text) { ShowMessage(text, kErrorCaption, platform::MessageStyle::Error); }

// Only these characters count toward the width used for centring.
bool Measurable(unsigned char c) { return c >= 32 && c <= 126; }

}  // namespace

// Out-of-range types clamp to the nearest one: 5 gives type 2, -1 gives type 0.
const FontTypeDesc& FontType(int type) { return kFontTypes[std::clamp(type, 0, kFontTypeCount - 1)]; }

void CFontGroupSet::BuildGlyphTables() {
    for (int type = 0; type < kFontTypeCount; ++type) {
        const FontTypeDesc& desc = kFontTypes[type];
        for (int i = 0; i < kFontGlyphCount; ++i) {
            const FontGlyphRect& r = (*desc.glyphs)[size_t(i)];
            FontGlyph& g = glyphs_[size_t(type)][size_t(i)];
            // An absent glyph keeps the cell size, so text without it still advances; its texture
            // coordinates are zero.
            if (r.x < 0) {
                g = {false, desc.cellWidth, desc.cellHeight, 0, 0, 0, 0};
                continue;
            }
            g.present = true;
            g.width = float(r.width);
            g.height = float(r.height);
            // Coordinates are pulled in half a texel on each side. The large-font '0' at (0, 0,
            // 32, 32) maps u from 0.5/256 to 31.5/256.
            g.u0 = (float(r.x) + 0.5f) / desc.textureWidth;
            g.v0 = (float(r.y) + 0.5f) / desc.textureHeight;
            g.u1 = (float(r.x + r.width) - 0.5f) / desc.textureWidth;
            g.v1 = (float(r.y + r.height) - 0.5f) / desc.textureHeight;
        }
    }
}

const FontGlyph& CFontGroupSet::Glyph(int fontType, char c) const {
    static const FontGlyph kNone{};
    const unsigned char u = static_cast<unsigned char>(c);
    // Characters 32 to 127 map to slots 0 to 95; any other character, or a bad type, gets a
    // default glyph.
    if (fontType < 0 || fontType >= kFontTypeCount || u < 32 || u > 127) return kNone;
    return glyphs_[size_t(fontType)][u - 32u];
}

int CFontGroupSet::Init(int capacity) {
    // Buffers from an earlier Init are freed before the slots are replaced.
    Release();
    // Up to 16 gives that many slots, anything larger gives 128, and a negative capacity gives
    // none. Init(16) makes 16 slots, Init(17) makes 128.
    const int slots = capacity > 16 ? 128 : std::max(capacity, 0);
    slots_.assign(size_t(slots), CFontGroup{});
    initialised_ = true;
    inUse_ = 0;
    current_ = -1;
    BuildGlyphTables();
    return 1;
}

int CFontGroupSet::CreateGroup(int fontType, int charCapacity, int stringCapacity) {
    if (!initialised_) {
        Box("Font group not init!");
        return -1;
    }
    if (fontType < 0 || fontType >= kFontTypeCount) {
        Box("Font Type error!");
        return -1;
    }
    if (charCapacity < 1 || stringCapacity < 1) return -1;
    // The first freed slot below inUse_ is reused, otherwise the one at inUse_. With slots 0 to 2
    // in use and 1 released, the next group takes 1.
    int index = inUse_;
    for (int i = 0; i < inUse_; ++i)
        if (slots_[size_t(i)].fontType < 0) {
            index = i;
            break;
        }
    if (index >= int(slots_.size())) {
        Box("Font group is max!");
        return -1;
    }
    // Only the string count is capped; the character count is not.
    stringCapacity = std::min(stringCapacity, kFontStringCapacityMax);

    gfx::Device* device = RenderDevice();
    gfx::VertexBufferId buffer;
    // Without a device the group has no buffer; it still takes text, but Flush skips it.
    if (device) {
        buffer = device->CreateVertexBuffer(gfx::VertexFormat::ScreenColorTex, charCapacity * kVerticesPerChar);
        // The buffer is made before the slot is touched, so a failure leaves the slot as it was.
        if (!buffer) {
            Box("FontGroup create : cannot create VB!");
            return -1;
        }
    }
    CFontGroup& g = slots_[size_t(index)];
    g = CFontGroup{};
    g.enabled = 1;
    g.fontType = fontType;
    g.charCapacity = charCapacity;
    g.stringCapacity = stringCapacity;
    g.strings.assign(size_t(stringCapacity), FontStringRecord{});
    g.vertices.assign(size_t(charCapacity) * kVerticesPerChar, gfx::VertexScreen{});
    g.buffer = buffer;
    // The device and its generation tag the buffer, so a buffer from a replaced device is neither
    // destroyed nor drawn.
    g.bufferDevice = device;
    g.bufferGeneration = RenderDeviceGeneration();
    inUse_ = std::max(inUse_, index + 1);
    current_ = index;
    return index;
}

void CFontGroupSet::FreeSlot(CFontGroup& g) {
    // A buffer from another device or an older generation is dropped without a destroy call.
    if (g.buffer && g.bufferDevice == RenderDevice() && g.bufferGeneration == RenderDeviceGeneration())
        g.bufferDevice->DestroyVertexBuffer(g.buffer);
    g = CFontGroup{};
}

int CFontGroupSet::ReleaseGroup(int index) {
    // Checked against the slot count, not inUse_; releasing a free slot just resets it.
    if (index < 0 || index >= int(slots_.size())) {
        Box("Font group release error!");
        return 0;
    }
    FreeSlot(slots_[size_t(index)]);
    // Afterwards trailing free slots are trimmed: with inUse_ at 5 and slot 3 already free,
    // releasing 4 leaves inUse_ at 3.
    if (current_ == index) current_ = -1;
    while (inUse_ > 0 && slots_[size_t(inUse_ - 1)].fontType < 0) --inUse_;
    return 1;
}

void CFontGroupSet::Release() {
    for (CFontGroup& g : slots_) FreeSlot(g);
    slots_.clear();
    initialised_ = false;
    inUse_ = 0;
    current_ = -1;
}

int CFontGroupSet::Select(int index) {
    // A negative index points current at slot 0 whether or not it holds a group, and returns 0;
    // CurrentGroup still refuses a free slot.
    if (index < 0) {
        current_ = 0;
        return 0;
    }
    // An unknown or free slot leaves the current group unchanged.
    if (index >= int(slots_.size()) || slots_[size_t(index)].fontType < 0) return 0;
    current_ = index;
    return 1;
}

const CFontGroup* CFontGroupSet::Group(int index) const {
    return index >= 0 && index < int(slots_.size()) ? &slots_[size_t(index)] : nullptr;
}

CFontGroup* CFontGroupSet::CurrentGroup() {
    if (current_ < 0 || current_ >= int(slots_.size())) return nullptr;
    CFontGroup& g = slots_[size_t(current_)];
    return g.fontType < 0 ? nullptr : &g;
}

void CFontGroupSet::SetEnabled(uint8_t on) {
    // Each setter does nothing while no group is current.
    if (CFontGroup* g = CurrentGroup()) g->enabled = on;
}
void CFontGroupSet::SetPos(float x, float y) {
    if (CFontGroup* g = CurrentGroup()) g->penX = x, g->penY = y;
}
void CFontGroupSet::SetPosCentred(float x, float y) {
    const Vec2 at = CentredLayoutPoint(x, y);
    SetPos(at.x, at.y);
}
void CFontGroupSet::SetScale(float x, float y) {
    if (CFontGroup* g = CurrentGroup()) g->scaleX = x, g->scaleY = y;
}
void CFontGroupSet::SetSpacing(float spacing) {
    if (CFontGroup* g = CurrentGroup()) g->spacing = spacing;
}
void CFontGroupSet::SetColour(gfx::Argb colour) {
    if (CFontGroup* g = CurrentGroup()) g->colour = colour;
}
void CFontGroupSet::SetCentring(uint8_t on) {
    if (CFontGroup* g = CurrentGroup()) g->centring = on;
}

void CFontGroupSet::ResetAttributes() {
    CFontGroup* g = CurrentGroup();
    if (!g) return;
    // The text and string records are cleared, along with w, scale, directions, centring and
    // colour. The pen, spacing, font and enabled flag are kept.
    g->charsUsed = 0;
    g->stringCount = 0;
    g->w = 1.0f;
    g->scaleX = g->scaleY = 1;
    // Advance runs along +x and down along +y, so text runs right and glyphs hang below the pen.
    g->advanceX = 1, g->advanceY = 0;
    g->downX = 0, g->downY = 1;
    g->centring = 0;
    g->colour = 0xFFFFFFFF;
}

int CFontGroupSet::PrintString(const char* text) {
    CFontGroup* g = CurrentGroup();
    if (!g || !text) return -1;
    const size_t length = std::strlen(text);
    // Every character counts, drawn or not, plus one. With charCapacity 8 and none used, 6
    // characters fit and 7 are refused.
    if (size_t(g->charsUsed) + length + 1 >= size_t(g->charCapacity)) return -1;

    const FontTypeDesc& font = kFontTypes[g->fontType];
    // The pen is copied, not moved, so two prints without SetPos start at the same point.
    float px = g->penX, py = g->penY, offX = 0, offY = 0;
    if (g->centring) {
        float width = 0;
        for (size_t i = 0; i < length; ++i)
            if (Measurable(static_cast<unsigned char>(text[i]))) width += font.cellWidth;
        if (length > 0) width += g->spacing * float(length - 1);
        // The start moves back half the width along the advance and half the cell height along the
        // down direction. "AB" in the large font, scale 1, no spacing and default directions
        // starts at (-21.12, -16) from the pen.
        const float along = -(width * g->scaleX * 0.5f), down = -(g->scaleY * font.cellHeight * 0.5f);
        offX = along * g->advanceX + down * g->downX;
        offY = along * g->advanceY + down * g->downY;
        px += offX;
        py += offY;
    }

    // With one scale negative the quad is mirrored, so the triangles take the opposite corner
    // order to keep their winding.
    const bool mirrored = g->scaleX * g->scaleY < 0;
    const int first = g->charsUsed;
    int drawn = 0;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const FontGlyph& glyph = Glyph(g->fontType, char(c));
        float advance = font.cellWidth * g->scaleX;
        // Character 127 and characters without a glyph write no vertices and advance by the scaled
        // cell width.
        if (c <= 126 && glyph.present) {
            const float a = glyph.width * g->scaleX, b = glyph.height * g->scaleY;
            const float ax = a * g->advanceX, ay = a * g->advanceY, bx = b * g->downX, by = b * g->downY;
            auto vertex = [&](float x, float y, float u, float v) {
                return gfx::VertexScreen{x, y, 0, g->w, g->colour, u, v};
            };
            // p0 is the pen, p1 is one glyph width along the advance, p2 is one glyph height down,
            // and p3 is both.
            const gfx::VertexScreen p0 = vertex(px, py, glyph.u0, glyph.v0);
            const gfx::VertexScreen p1 = vertex(px + ax, py + ay, glyph.u1, glyph.v0);
            const gfx::VertexScreen p2 = vertex(px + bx, py + by, glyph.u0, glyph.v1);
            const gfx::VertexScreen p3 = vertex(px + ax + bx, py + ay + by, glyph.u1, glyph.v1);
            // Only drawn glyphs take vertex slots, so a string's vertices are contiguous from
            // first.
            gfx::VertexScreen* out = &g->vertices[size_t(first + drawn) * kVerticesPerChar];
            if (!mirrored) {
                out[0] = p0, out[1] = p1, out[2] = p2, out[3] = p2, out[4] = p1, out[5] = p3;
            } else {
                out[0] = p0, out[1] = p2, out[2] = p1, out[3] = p2, out[4] = p3, out[5] = p1;
            }
            ++drawn;
            advance = a;
        }
        // Scaled spacing follows every character, drawn or not.
        const float step = advance + g->spacing * g->scaleX;
        px += step * g->advanceX;
        py += step * g->advanceY;
    }
    // Shrinks even when the string gets no record below.
    g->w *= kWShrink;

    int result = -1;
    // With the string records full, the text is still drawn and counted but no handle is returned.
    if (g->stringCount < g->stringCapacity) {
        const int index = g->stringCount++;
        // The record keeps the uncentred pen and the centring offsets.
        g->strings[size_t(index)] = {first, drawn, g->penX, g->penY, g->scaleX, g->scaleY, offX, offY};
        // The handle holds the group in bits 16 to 23 and the string in the low 16: group 3,
        // string 5 gives 0x30005.
        result = int((uint32_t(current_) << 16) & 0xFFFFFFu) | index;
    }
    g->charsUsed += drawn;
    return result;
}

float CFontGroupSet::TextWidth(const char* text) const {
    const CFontGroup* g = Group(current_);
    if (!g || g->fontType < 0 || !text) return 0;
    const FontTypeDesc& font = kFontTypes[g->fontType];
    float width = 0, last = 0;
    for (const char* c = text; *c; ++c) {
        const FontGlyph& glyph = Glyph(g->fontType, *c);
        // Drawn glyphs count their own width and others the cell width, both by the absolute x
        // scale. "AB" in the large font at scale 1 with spacing 2 gives 32 + 2 + 32 + 2, minus the
        // trailing 2, so 66.
        last = (static_cast<unsigned char>(*c) <= 126 && glyph.present ? glyph.width : font.cellWidth) * std::fabs(g->scaleX);
        width += last + g->spacing * std::fabs(g->scaleX);
    }
    // The trailing spacing is removed; an empty string measures 0.
    return *text ? width - g->spacing * std::fabs(g->scaleX) : 0;
}

int CFontGroupSet::Printf(const char* format, ...) {
    char buffer[kFontPrintfBufferSize];
    va_list args;
    va_start(args, format);
    // Longer output is cut to the buffer size; a formatting error returns -1.
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return -1;
    return PrintString(buffer);
}

void CFontGroupSet::MoveString(int handle, float x, float y) {
    if (handle < 0) return;
    // Decodes the handle built by PrintString.
    const int groupIndex = (handle >> 16) & 0xFF, stringIndex = handle & 0xFFFF;
    if (groupIndex >= inUse_) return;
    CFontGroup& g = slots_[size_t(groupIndex)];
    if (g.fontType < 0 || stringIndex >= g.stringCount) return;
    FontStringRecord& s = g.strings[size_t(stringIndex)];
    // Vertices move by the change in the stored pen, keeping the centring offset. A stored pen of
    // (100, 50) moved to (120, 50) shifts every vertex 20 to the right.
    const float dx = x - s.penX, dy = y - s.penY;
    const size_t begin = size_t(s.firstChar) * kVerticesPerChar;
    const size_t end = std::min(g.vertices.size(), size_t(s.firstChar + s.charCount) * kVerticesPerChar);
    // Only the in-memory copy changes; the next Flush uploads it.
    for (size_t v = begin; v < end; ++v) {
        g.vertices[v].x += dx;
        g.vertices[v].y += dy;
    }
    s.penX = x;
    s.penY = y;
}

void CFontGroupSet::Flush() {
    gfx::Device* device = RenderDevice();
    if (!device) return;
    gfx::RenderStates& s = device->States();
    // Every group is drawn with no fog, source-alpha blending, an alpha test with reference 1 and
    // a white material.
    s.fogEnable = false;
    s.rangeFog = false;
    s.alphaBlend = true;
    s.srcBlend = gfx::Blend::SrcAlpha;
    s.destBlend = gfx::Blend::InvSrcAlpha;
    s.alphaRef = 1;
    s.alphaTest = true;
    s.material = kWhiteMaterial;
    ModulateTextureByDiffuse(device->Stage());
    // Clamp addressing holds for the glyph draws; Wrap and no texture are restored at the end.
    device->Sampler().addressU = device->Sampler().addressV = gfx::Address::Clamp;
    device->SetTransform(gfx::TransformKind::World, gfx::Matrix{});

    uint32_t lastTexture = 0;
    bool textureSet = false;
    for (int i = 0; i < inUse_; ++i) {
        const CFontGroup& g = slots_[size_t(i)];
        // Free, disabled, empty and bufferless groups are skipped, as are buffers from another
        // device or generation.
        if (g.fontType < 0 || !g.enabled || g.charsUsed == 0 || !g.buffer) continue;
        if (g.bufferDevice != device || g.bufferGeneration != RenderDeviceGeneration()) continue;
        const std::span<const gfx::VertexScreen> used(g.vertices.data(), size_t(g.charsUsed) * kVerticesPerChar);
        // Each flush rewrites the buffer from its start with only the used vertices; text stays
        // until ResetAttributes clears it.
        device->WriteVertices(g.buffer, 0, std::as_bytes(used));
        const uint32_t handle = kFontTypes[g.fontType].texture;
        // Types 1 and 2 share a texture, so consecutive groups of either type bind it once.
        if (!textureSet || handle != lastTexture) {
            device->SetTexture(TextureForDraw(handle));
            lastTexture = handle;
            textureSet = true;
        }
        // Groups are drawn in slot order, two triangles per drawn character.
        device->Draw(g.buffer, gfx::Primitive::TriangleList, 0, g.charsUsed * 2);
    }
    device->Sampler().addressU = device->Sampler().addressV = gfx::Address::Wrap;
    device->SetTexture({});
}

// ---- the two sets and the standard groups ----

CFontGroupSet& MainFontGroups() { return g_main; }
CFontGroupSet& SecondFontGroups() { return g_second; }

int StandardFontGroup(int which) {
    return which >= 0 && which < kStandardFontGroupCount ? g_standard[size_t(which)] : -1;
}

bool CreateStandardFontGroups() {
    for (int i = 0; i < kStandardFontGroupCount; ++i) {
        const StandardGroupRow& row = kStandardGroups[i];
        // On a freshly initialised set the groups fill slots 0 to 9 in row order.
        g_standard[size_t(i)] = g_main.CreateGroup(row.fontType, row.chars, row.strings);
        // A failure returns with g_standardCreated still false; groups already made remain until
        // the set is released.
        if (g_standard[size_t(i)] < 0) return false;
    }
    g_standardCreated = true;
    // All standard groups start disabled; slot 0 is then selected and enabled, leaving it current.
    for (int index : g_standard) {
        g_main.Select(index);
        g_main.SetEnabled(0);
    }
    g_main.Select(0);
    g_main.SetEnabled(1);
    // The second set gets one group in slot 0, selected and enabled.
    if (g_second.CreateGroup(kSecondSetGroup.fontType, kSecondSetGroup.chars, kSecondSetGroup.strings) < 0) return false;
    g_second.Select(0);
    g_second.SetEnabled(1);
    return true;
}

void ReleaseStandardFontGroups() {
    // After a failed creation the sets' own release frees what was made.
    if (g_standardCreated) {
        for (int index : g_standard)
            if (index >= 0) g_main.ReleaseGroup(index);
        g_second.ReleaseGroup(0);
    }
    g_standard.fill(-1);
    g_standardCreated = false;
}

bool CreateFontGroupRenderers() {
    constexpr int kSlots = 16;
    if (!g_main.Init(kSlots) || !g_second.Init(kSlots)) {
        Box("フォントグループの初期化に失敗しました。");
        return false;
    }
    return CreateStandardFontGroups();
}

void ReleaseFontGroupRenderers() {
    // Standard groups go first; then each set frees its remaining slots and becomes uninitialised.
    ReleaseStandardFontGroups();
    g_main.Release();
    g_second.Release();
}
