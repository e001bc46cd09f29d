// The text list: its capacity and width rules, and the Japanese glyphs it draws into the sprite
// batch from its atlas.

#include "render/text_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/text.h"
#include "render/render_device.h"
#include "render/sprite_queue.h"
#include "tests/support/recording_device.h"

namespace {

class TextListTest : public ::testing::Test {
protected:
    fake::RecordingDevice device;
    ScopedRenderDevice scoped{&device};
    CTextList list;

    // Draws the list in one sprite batch, with the device's log holding only that.
    void DrawList() {
        device.ClearLog();
        CSpriteBatch batch;
        batch.Begin();
        list.DrawAll(batch);
        batch.End();
    }
};

TEST_F(TextListTest, AcceptsTextOnlyWhileItFitsBelowTheCapacity) {
    ASSERT_EQ(list.Create(16, 16, 4), 0);
    list.Add("123456");  // 7 bytes with its terminator... of which 6 are text
    ASSERT_EQ(list.BytesUsed(), 7);
    list.Add("12345678");  // 7 + 8 + 1 = 16: not below 16
    EXPECT_EQ(list.ItemCount(), 1);

    CTextList other;
    ASSERT_EQ(other.Create(16, 16, 4), 0);
    other.Add("12345");  // 6 bytes used
    other.Add("12345678");  // 6 + 8 + 1 = 15
    EXPECT_EQ(other.ItemCount(), 2);

    CTextList oneItem;
    ASSERT_EQ(oneItem.Create(0, 0, 0), 0);
    EXPECT_EQ(oneItem.FontHeight(), 16);
    oneItem.Add("a");
    oneItem.Add("b");
    EXPECT_EQ(oneItem.ItemCount(), 1) << "item capacity 0 becomes 1";
}

TEST_F(TextListTest, ItemsTakeThePenColourAndHalfWidthRule) {
    ASSERT_EQ(list.Create(16, 256, 8), 0);
    list.SetPen(30, 40);
    list.SetColour(0xFF00FF00);
    list.Add("0123456789");
    const CTextList::Item& item = list.ItemAt(0);
    EXPECT_EQ(item.left, 30);
    EXPECT_EQ(item.top, 40);
    EXPECT_EQ(item.right - item.left, 90);
    EXPECT_EQ(item.bottom, 56);
    EXPECT_EQ(item.colour, 0xFF00FF00u);

    DrawList();
    list.Add("x");
    EXPECT_EQ(list.ItemAt(0).left, 0) << "after drawing the pen is back at (0, 0)";
    EXPECT_EQ(list.ItemAt(0).colour, 0xFFFFFFFFu) << "in white";
}

TEST_F(TextListTest, JapaneseTextIsDrawnFromTheGlyphAtlas) {
    ASSERT_EQ(list.Create(16, 256, 8), 0);
    const auto text = platform::Utf8ToCp932("日本A");
    ASSERT_TRUE(text);
    list.SetPen(100, 200);
    list.SetColour(0xFFFFFF00);
    list.Add(text->c_str());
    DrawList();
    ASSERT_EQ(device.draws.size(), 1u);
    const auto& draw = device.draws[0];
    std::vector<gfx::VertexScreen> v(draw.vertices.size() / sizeof(gfx::VertexScreen));
    std::memcpy(v.data(), draw.vertices.data(), draw.vertices.size());
    ASSERT_EQ(v.size(), 18u) << "three glyph quads";
    EXPECT_EQ(v[0].diffuse, 0xFFFFFF00u);
    // Full-width glyphs advance by an em, the half-width one follows them.
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& p : v) minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    EXPECT_GE(minX, 99.0f);
    EXPECT_LE(maxX, 100 + 16 + 16 + 8 + 1.0f);
    // The atlas holds coverage where the quads sample it.
    const auto& atlas = device.textures.at(draw.texture.value);
    int covered = 0;
    for (size_t i = 3; i < atlas.rgba.size(); i += 4) covered += atlas.rgba[i] > 128;
    EXPECT_GT(covered, 40);
    EXPECT_EQ(list.ItemCount(), 0);
}

TEST_F(TextListTest, ALeadByteWithoutItsTrailIsOneCharacterAndNothingIsReadPastTheText) {
    ASSERT_EQ(list.Create(16, 64, 4), 0);
    list.Add("A\x93");
    DrawList();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_LE(device.draws[0].vertices.size() / sizeof(gfx::VertexScreen), 12u) << "at most two glyphs";
}

TEST_F(TextListTest, UnderscoresDrawAtEveryChatFontSize) {
    // The input method's converted clause is underlined with '_', a stroke thin enough for hinting
    // to take away.
    for (int height : {12, 14, 16, 18, 20}) {
        ASSERT_EQ(list.Create(height, 64, 4), 0);
        list.Add("__");
        DrawList();
        ASSERT_EQ(device.draws.size(), 1u) << height;
        EXPECT_EQ(device.draws[0].vertices.size() / sizeof(gfx::VertexScreen), 12u) << "two quads at " << height;
    }
}

TEST_F(TextListTest, WithoutADeviceCreationFailsAndAddingDoesNothing) {
    ScopedRenderDevice none(nullptr);
    EXPECT_EQ(list.Create(16, 64, 4), CTextList::kFail);
    list.Add("abc");
    EXPECT_EQ(list.ItemCount(), 0);
}

}  // namespace
