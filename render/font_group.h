#pragma once
// Bitmap-font text: retained font groups of screen-space glyph quads in one of three fonts of the
// sprite sheets. What is printed into a group stays there, drawn every flush, until the group is
// reset; each printed string gets a handle (group index << 16 | string index) to move it by.
//
// Storage is made when a group is created (at start-up); printing never allocates. Main thread only.

#include <array>
#include <cstdarg>
#include <cstdint>
#include <vector>

#include "platform/gfx_device.h"

constexpr int kFontTypeCount = 3;
constexpr int kFontGlyphCount = 96;     // characters 32-127
constexpr int kFontStringCapacityMax = 1024;
constexpr int kFontPrintfBufferSize = 2048;

// A glyph's rectangle in the font texture (texels); x < 0 when the font has no glyph.
struct FontGlyphRect {
    int32_t x, y, width, height;
};

struct FontTypeDesc {
    float cellWidth, cellHeight;
    float textureWidth, textureHeight;
    uint32_t texture;  // texture handle
    const std::array<FontGlyphRect, kFontGlyphCount>* glyphs;
};
const FontTypeDesc& FontType(int type);

// A glyph ready to lay out: texel size and the texture corners (inset by half a texel).
struct FontGlyph {
    bool present = false;
    float width = 0, height = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// What a printed string remembers to be moved later.
struct FontStringRecord {
    int32_t firstChar, charCount;
    float penX, penY;
    float scaleX, scaleY;
    float offsetX, offsetY;  // centring offset
};
static_assert(sizeof(FontStringRecord) == 32);

struct CFontGroup {
    uint8_t enabled = 0;
    int32_t fontType = -1;  // -1: a free slot
    int32_t charCapacity = 0, charsUsed = 0;
    float spacing = 0;      // extra advance per character, unscaled texels
    gfx::Argb colour = 0xFFFFFFFF;
    uint8_t centring = 0;
    float penX = 100, penY = 100;
    float scaleX = 1, scaleY = 1;
    float advanceX = 1, advanceY = 0;
    float downX = 0, downY = 1;
    int32_t stringCapacity = 0, stringCount = 0;
    float w = -1.0f;        // the reciprocal w written into every vertex
    std::vector<FontStringRecord> strings;
    std::vector<gfx::VertexScreen> vertices;  // 6 per character
    gfx::VertexBufferId buffer;
    gfx::Device* bufferDevice = nullptr;
    uint32_t bufferGeneration = 0;
};

class CFontGroupSet {
public:
    CFontGroupSet() = default;
    ~CFontGroupSet() { Release(); }
    CFontGroupSet(const CFontGroupSet&) = delete;
    CFontGroupSet& operator=(const CFontGroupSet&) = delete;

    // Slots for capacity groups (above 16 gives 128), all free; 1 on success.
    int Init(int capacity);
    // The slot index of a new group of the font type (which becomes current), or -1.
    int CreateGroup(int fontType, int charCapacity, int stringCapacity);
    // 1, or 0 after a message for an index outside the slots.
    int ReleaseGroup(int index);
    void Release();
    // A used slot becomes current (1); a negative index makes group 0 current (0); a free slot 0.
    int Select(int index);

    // Setters of the current group; nothing without one.
    void SetEnabled(uint8_t on);
    void SetPos(float x, float y);
    // The pen from the 640x480 layout: x + half the extra width, y + 0.3 of the extra height.
    void SetPosCentred(float x, float y);
    void SetScale(float x, float y);
    void SetSpacing(float spacing);
    void SetColour(gfx::Argb colour);
    void SetCentring(uint8_t on);
    // Empties the current group and resets its look; the pen, spacing and enabled byte stay.
    void ResetAttributes();

    // Lays text out into the current group: a string handle, or -1 when it does not fit (nothing
    // is laid out) or when the group's string records are full (the text is still drawn).
    int PrintString(const char* text);
    // The width text would take printed into the current group with its scale and spacing, from
    // the pen to the end of the last glyph; 0 without a current group.
    float TextWidth(const char* text) const;
    // Formats into a 2,048-byte buffer (longer text is cut) and prints it.
    int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void MoveString(int handle, float x, float y);
    // Draws every enabled, non-empty group.
    void Flush();

    int Current() const { return current_; }
    int SlotsInUse() const { return inUse_; }
    const CFontGroup* Group(int index) const;
    const FontGlyph& Glyph(int fontType, char c) const;

private:
    CFontGroup* CurrentGroup();
    void BuildGlyphTables();
    void FreeSlot(CFontGroup& g);

    std::vector<CFontGroup> slots_;
    bool initialised_ = false;
    int inUse_ = 0;
    int current_ = -1;
    std::array<std::array<FontGlyph, kFontGlyphCount>, kFontTypeCount> glyphs_{};
};

// The two sets: the main one, flushed by the frame after the sprites, and a second with one group.
CFontGroupSet& MainFontGroups();
CFontGroupSet& SecondFontGroups();

constexpr int kStandardFontGroupCount = 10;
// Slot index of standard group 0-9 of the main set; -1 when it does not exist.
int StandardFontGroup(int which);
bool CreateStandardFontGroups();
void ReleaseStandardFontGroups();

// Start-up: both sets with 16 slots and their standard groups; false after its message.
bool CreateFontGroupRenderers();
void ReleaseFontGroupRenderers();
