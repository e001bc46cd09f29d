// Bitmap font groups: glyph tables and their texture corners, layout and advances, the capacity
// rules, string handles, Printf's bound, and the flush.

#include "render/font_group.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/render/render_test_scene.h"

namespace {

// Only the first and sixth of a glyph's six vertices are kept, which are the quad's opposite
// corners and their texture coordinates.
struct Quad {
    float x0, y0, x1, y1;  // corners P and P + aD + bN
    float u0, v0, u1, v1;
};
// Here c counts the quads drawn into the group, not character codes. A space makes no quad, so it
// takes no six-vertex block.
Quad QuadOf(const CFontGroup& g, int c) {
    const gfx::VertexScreen* v = &g.vertices[size_t(c) * 6];
    return {v[0].x, v[0].y, v[5].x, v[5].y, v[0].u, v[0].v, v[5].u, v[5].v};
}

// The fixture loads texture group 0 and gives the set 16 group slots, which the capacity test
// fills up to index 15.
class FontGroupTest : public RenderScene {
protected:
    void SetUp() override {
        LoadGroups({0});
        ASSERT_EQ(set.Init(16), 1);
    }
    // PrintString writes into this group, and in these tests each CreateGroup makes its new group
    // current.
    const CFontGroup& Current() { return *set.Group(set.Current()); }
    CFontGroupSet set;
};

// Corners are inset half a texel on every side. For 'A' at x 64 with width 32 on a 256-wide
// texture, u0 is 64.5 / 256 and u1 is 95.5 / 256. Type 2 has glyphs of their own widths instead of
// a fixed 32 cell.
TEST_F(FontGroupTest, GlyphTablesGiveTexelSizesAndHalfTexelInsetCorners) {
    struct Case {
        int type;
        char c;
        int x, y, w, h;
        float texW, texH;
    };
    constexpr Case kCases[] = {
        {0, '0', 0, 0, 32, 32, 256, 256},    {0, 'A', 64, 32, 32, 32, 256, 256},
        {0, 'z', 96, 128, 32, 32, 256, 256}, {0, '"', 160, 160, 32, 32, 256, 256},
        {1, ':', 96, 32, 32, 32, 256, 128},  {1, 'J', 0, 96, 32, 32, 256, 128},
        {2, '7', 184, 32, 9, 17, 256, 128},  {2, '.', 212, 32, 4, 17, 256, 128},
        {2, 'T', 128, 112, 96, 16, 256, 128},
    };
    for (const Case& c : kCases) {
        const FontGlyph& g = set.Glyph(c.type, c.c);
        ASSERT_TRUE(g.present) << c.type << " '" << c.c << "'";
        EXPECT_FLOAT_EQ(g.width, float(c.w));
        EXPECT_FLOAT_EQ(g.height, float(c.h));
        EXPECT_FLOAT_EQ(g.u0, (c.x + 0.5f) / c.texW) << c.c;
        EXPECT_FLOAT_EQ(g.v0, (c.y + 0.5f) / c.texH) << c.c;
        EXPECT_FLOAT_EQ(g.u1, (c.x + c.w - 0.5f) / c.texW) << c.c;
        EXPECT_FLOAT_EQ(g.v1, (c.y + c.h - 0.5f) / c.texH) << c.c;
    }
    // A missing glyph falls back to its type's cell width and zero texture corners. char(127)
    // probes the end of the table.
    for (auto [type, c] : {std::pair{0, '!'}, {1, 'K'}, {2, 'a'}, {2, char(127)}}) {
        const FontGlyph& g = set.Glyph(type, c);
        EXPECT_FALSE(g.present) << type << " " << int(c);
        EXPECT_FLOAT_EQ(g.width, FontType(type).cellWidth);
        EXPECT_FLOAT_EQ(g.u1, 0);
    }
}

TEST_F(FontGroupTest, LayoutPlacesGlyphQuadsAndAdvancesByWidthOrCell) {
    set.CreateGroup(0, 64, 4);
    set.ResetAttributes();
    set.SetPos(10, 20);
    set.SetScale(2, 1);
    set.SetSpacing(1);
    set.SetColour(0x80102030);
    // The first string in group 0 gets handle 0, meaning group 0 in the high 16 bits and string 0
    // in the low bits.
    EXPECT_EQ(set.PrintString("a b"), 0);
    const CFontGroup& g = Current();
    ASSERT_EQ(g.charsUsed, 2) << "the space makes no quad";
    const Quad a = QuadOf(g, 0), b = QuadOf(g, 1);
    const FontGlyph& upperA = set.Glyph(0, 'A');
    EXPECT_FLOAT_EQ(a.u0, upperA.u0) << "lower case draws the upper-case glyph";
    EXPECT_FLOAT_EQ(a.x0, 10);
    EXPECT_FLOAT_EQ(a.y0, 20);
    // A 32-texel glyph under an x scale of 2 spans 64 across, while y stays 32 at a scale of 1.
    EXPECT_FLOAT_EQ(a.x1, 10 + 64);
    EXPECT_FLOAT_EQ(a.y1, 20 + 32);
    // 'a' advances 64 + 2, the space 21.12 x 2 + 2.
    EXPECT_FLOAT_EQ(b.x0, 10 + 66 + 42.24f + 2);
    EXPECT_EQ(g.vertices[0].diffuse, 0x80102030u);
    EXPECT_FLOAT_EQ(g.vertices[0].rhw, 1.0f);
    EXPECT_FLOAT_EQ(g.w, 0.85f) << "every string shrinks w";

    // A mirrored scale reverses the winding.
    set.SetScale(-1, 1);
    set.PrintString("A");
    // The two glyphs of "a b" took blocks 0 and 1, so the mirrored 'A' is block 2.
    const gfx::VertexScreen* m = &Current().vertices[2 * 6];
    EXPECT_FLOAT_EQ(m[1].y, m[0].y + 32) << "second corner is the down corner";
}

// The quad moves back in x by half the measured width, here 21.12. It moves up in y by half the
// 32-texel cell, which is 16.
TEST_F(FontGroupTest, CentringShiftsByHalfTheMeasuredWidthAndHalfACell) {
    set.CreateGroup(0, 64, 4);
    set.ResetAttributes();
    set.SetPos(300, 200);
    set.SetCentring(1);
    set.PrintString("AB");
    const Quad a = QuadOf(Current(), 0);
    EXPECT_FLOAT_EQ(a.x0, 300 - 21.12f);
    EXPECT_FLOAT_EQ(a.y0, 200 - 16);
}

TEST_F(FontGroupTest, CapacityRulesRefuseWhatDoesNotFit) {
    EXPECT_EQ(set.CreateGroup(0, 8, 4), 0);
    EXPECT_EQ(set.PrintString("1234567"), -1) << "7 + 1 is not below 8";
    EXPECT_EQ(Current().charsUsed, 0);
    // 6 + 1 = 7 is below 8, so this string fits.
    EXPECT_EQ(set.PrintString("123456"), 0);
    EXPECT_EQ(Current().charsUsed, 6);

    EXPECT_EQ(set.CreateGroup(0, 0, 4), -1);
    EXPECT_EQ(set.CreateGroup(0, 8, 0), -1) << "a group that can hold no string is refused";
    // Type 3 lies outside the font types shown, 0 to 2.
    EXPECT_EQ(set.CreateGroup(3, 8, 4), -1);
    // Refused groups take no slot.
    EXPECT_EQ(set.SlotsInUse(), 1);

    const int index = set.CreateGroup(1, 256, 10);
    ASSERT_EQ(index, 1);
    // Each handle packs the group index above bit 16 and the string's number below it.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(set.PrintString("12"), (1 << 16) | i);
    EXPECT_EQ(set.PrintString("12"), -1) << "the eleventh string has no handle";
    // Eleven strings of 2 characters give 22 quads, even though the last has no handle.
    EXPECT_EQ(Current().charsUsed, 22) << "but is drawn";

    for (int i = 2; i < 16; ++i) ASSERT_EQ(set.CreateGroup(0, 4, 1), i);
    // The seventeenth group is refused with a message on stderr, which is captured only to keep
    // the test output quiet.
    testing::internal::CaptureStderr();
    EXPECT_EQ(set.CreateGroup(0, 4, 1), -1);
    testing::internal::GetCapturedStderr();
}

TEST_F(FontGroupTest, PrintfCutsLongTextToItsBuffer) {
    set.CreateGroup(0, 4096, 4);
    const std::string longText(3000, '7');
    EXPECT_EQ(set.Printf("%s", longText.c_str()), 0);
    // Printf formats into a fixed buffer, so 3000 characters are cut to the buffer size less its
    // terminator.
    EXPECT_EQ(Current().charsUsed, kFontPrintfBufferSize - 1);
    set.ResetAttributes();
    EXPECT_EQ(set.Printf("%d-%s", 42, "A"), 0);
    // After ResetAttributes the group holds only the 4 characters of "42-A", not the earlier count
    // plus 4.
    EXPECT_EQ(Current().charsUsed, 4);
}

TEST_F(FontGroupTest, MoveStringShiftsOnlyItsCharacters) {
    set.CreateGroup(0, 64, 4);
    set.SetPos(10, 10);
    const int first = set.PrintString("AB");
    set.SetPos(10, 100);
    const int second = set.PrintString("C");
    // The string is placed at (50, 30) rather than shifted by it, so 'A' starts at x 50, not 60.
    set.MoveString(first, 50, 30);
    EXPECT_FLOAT_EQ(QuadOf(Current(), 0).x0, 50);
    EXPECT_FLOAT_EQ(QuadOf(Current(), 1).y0, 30);
    EXPECT_FLOAT_EQ(QuadOf(Current(), 2).x0, 10) << "the other string stays";
    // A negative handle, a string number never issued and a group index never created are all
    // ignored.
    for (int bad : {-1, second + 1, (5 << 16)}) set.MoveString(bad, 0, 0);
    EXPECT_FLOAT_EQ(QuadOf(Current(), 0).x0, 50);
    EXPECT_FLOAT_EQ(QuadOf(Current(), 2).x0, 10);
}

TEST_F(FontGroupTest, FlushDrawsEachEnabledFilledGroupFromItsBuffer) {
    set.CreateGroup(0, 64, 4);
    set.PrintString("AB");
    set.CreateGroup(2, 64, 4);  // empty
    set.CreateGroup(1, 64, 4);
    set.PrintString("12");
    // SetEnabled acts on the current group, here the type 1 group just printed into. That leaves
    // only the type 0 group to draw, since the type 2 group is empty.
    set.SetEnabled(0);
    device.ClearLog();
    set.Flush();
    ASSERT_EQ(device.draws.size(), 1u);
    const auto& d = device.draws[0];
    // Two glyphs make four triangles.
    EXPECT_EQ(d.primitiveCount, 4);
    EXPECT_EQ(d.texture, GetTextureByHandle(FontType(0).texture)->texture->Id());
    EXPECT_EQ(d.sampler.addressU, gfx::Address::Clamp);
    EXPECT_EQ(d.stage.alphaOp, gfx::TextureOp::Modulate);
    // The flush draws with clamped addressing, then puts back wrap and unbinds the texture.
    EXPECT_EQ(device.Sampler().addressU, gfx::Address::Wrap) << "addressing back after the flush";
    EXPECT_FALSE(device.Texture());
}

TEST_F(FontGroupTest, StandardGroupsExistWithOnlyTheFirstEnabled) {
    ASSERT_TRUE(CreateFontGroupRenderers());
    for (int i = 0; i < kStandardFontGroupCount; ++i) {
        const CFontGroup* g = MainFontGroups().Group(StandardFontGroup(i));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->enabled, i == 0 ? 1 : 0) << i;
    }
    EXPECT_EQ(MainFontGroups().Group(StandardFontGroup(7))->charCapacity, 768);
    EXPECT_EQ(SecondFontGroups().Group(0)->charCapacity, 128);
    const size_t buffers = device.vertexBuffers.size();
    ReleaseFontGroupRenderers();
    // Releasing the renderers frees 11 vertex buffers.
    EXPECT_EQ(device.vertexBuffers.size(), buffers - 11);
    // After release, standard group lookups give -1.
    EXPECT_EQ(StandardFontGroup(0), -1);
}

}  // namespace
