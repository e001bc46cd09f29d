// The sprite queue on the recording device at 1024x768: placement from the 640x480 layout, the
// queue limit, missing textures, the banner and the quick present.

#include "render/sprite_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/loading_screen.h"
#include "tests/render/render_test_scene.h"

namespace {

// The fixture loads group 0, so this handle resolves. Its 32x32 size is what every vertex position
// below is derived from.
constexpr uint32_t kSquare = MakeTextureHandle(0, 36);  // 32x32

// Reads a recorded draw's raw vertex bytes back as screen vertices. The integer division drops a
// trailing partial vertex, if there is one.
std::vector<gfx::VertexScreen> Vertices(const fake::RecordingDevice::DrawCall& draw) {
    std::vector<gfx::VertexScreen> v(draw.vertices.size() / sizeof(gfx::VertexScreen));
    std::memcpy(v.data(), draw.vertices.data(), v.size() * sizeof(gfx::VertexScreen));
    return v;
}

class SpriteQueueTest : public RenderScene {
protected:
    SpriteQueueTest() : RenderScene(1024, 768) {}
    // Only groups 0 and 3 are loaded. Group 2 stays unloaded so that a sprite can be queued whose
    // texture is missing.
    void SetUp() override { LoadGroups({0, 3}); }
    // Draws whatever a test left queued, which empties the queue so no sprite carries over.
    void TearDown() override { DrawSpriteQueue(); }
};

// The layout space is 640x480, so the extra space is 384 by 288. Layout (0, 0) lands at x 192
// (half of 384) and y 86.4. The second sprite sits exactly (100, 50) further on, so layout
// coordinates are shifted but not scaled.
TEST_F(SpriteQueueTest, CentredSpritesTakeHalfTheExtraWidthAndAThirdOfTheExtraHeight) {
    QueueSpriteCentered(kSquare, 0, 0, 1, 1, 0, 0, 0, 0xFFFFFFFF);
    QueueSpriteCentered(kSquare, 100, 50, 1, 1, 0, 0, 0, 0xFFFFFFFF);
    ASSERT_EQ(SpriteQueueCount(), 2);
    EXPECT_FLOAT_EQ(SpriteQueueEntry(0).x, 192);
    EXPECT_FLOAT_EQ(SpriteQueueEntry(0).y, 86.4f);
    EXPECT_FLOAT_EQ(SpriteQueueEntry(1).x, 292);
    EXPECT_FLOAT_EQ(SpriteQueueEntry(1).y, 136.4f);
}

TEST_F(SpriteQueueTest, SpritesAreScaledRotatedAndColouredOnTheBackBuffer) {
    // Scale 2 by 3 turns the 32x32 texture into 64x96. Vertex 0 is its top-left corner and vertex
    // 5 its bottom-right, each moved up and left by half a pixel.
    QueueSprite(kSquare, 100, 200, 2, 3, 0, 0, 0, 0x80FF0000);
    // A quarter turn about the texture's centre (16, 16): the square stays where it was.
    QueueSprite(kSquare, 10, 10, 1, 1, 16, 16, 3.14159265f / 2, 0xFFFFFFFF);
    // Clears the log so that draws holds only what DrawSpriteQueue records.
    device.ClearLog();
    DrawSpriteQueue();
    ASSERT_EQ(device.draws.size(), 1u) << "one texture: one batched draw";
    // Each quad has six vertices: 0-5 belong to the scaled sprite and 6-11 to the rotated one.
    const auto v = Vertices(device.draws[0]);
    ASSERT_EQ(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[0].x, 99.5f);
    EXPECT_FLOAT_EQ(v[0].y, 199.5f);
    EXPECT_FLOAT_EQ(v[5].x, 100 + 64 - 0.5f);
    EXPECT_FLOAT_EQ(v[5].y, 200 + 96 - 0.5f);
    EXPECT_EQ(v[0].diffuse, 0x80FF0000u);
    float minX = 1e9f, maxX = -1e9f;
    // Before the half-pixel shift the rotated square spans 10..42 whichever corner lands where, so
    // only the extremes are compared.
    for (size_t i = 6; i < 12; ++i) minX = std::min(minX, v[i].x), maxX = std::max(maxX, v[i].x);
    EXPECT_NEAR(minX, 9.5f, 1e-3);
    EXPECT_NEAR(maxX, 41.5f, 1e-3);
    EXPECT_TRUE(device.draws[0].states.alphaBlend && !device.draws[0].states.zEnable);
    EXPECT_EQ(SpriteQueueCount(), 0) << "drawing empties the queue";
}

TEST_F(SpriteQueueTest, The513thSpriteAndSpritesWithoutTextureAreNotDrawn) {
    // This sprite is queued first, so it takes one of the 512 slots but yields no quad. The result
    // is 512 queued, the 513th dropped, and 511 drawn.
    QueueSprite(MakeTextureHandle(2, 0), 0, 0, 1, 1, 0, 0, 0, 0xFFFFFFFF);  // group 2 not loaded
    for (int i = 0; i < 512; ++i) QueueSprite(kSquare, float(i), 0, 1, 1, 0, 0, 0, 0xFFFFFFFF);
    EXPECT_EQ(SpriteQueueCount(), 512);
    device.ClearLog();
    DrawSpriteQueue();
    size_t quads = 0;
    // The count is summed over all draws, so it holds however the batch is split.
    for (const auto& d : device.draws) quads += Vertices(d).size() / 6;
    EXPECT_EQ(quads, 511u) << "the missing texture is skipped and the 513th was dropped";
}

TEST_F(SpriteQueueTest, NowLoadingBannerAndQuickPresentShowAtOnce) {
    ASSERT_EQ(CreateSpriteLayer(), 0);
    device.ClearLog();
    DrawNowLoading();
    EXPECT_EQ(device.presents, 1);
    ASSERT_EQ(device.draws.size(), 1u);
    // The 256x64 banner is centred and lifted 40 pixels: x = 384 - 0.5 = 383.5, and y = 352 - 40 -
    // 0.5 = 311.5.
    EXPECT_FLOAT_EQ(Vertices(device.draws[0])[0].x, (1024 - 256) / 2 - 0.5f);
    EXPECT_FLOAT_EQ(Vertices(device.draws[0])[0].y, (768 - 64) / 2 - 40 - 0.5f);

    QueueSprite(kSquare, 0, 0, 1, 1, 0, 0, 0, 0xFFFFFFFF);
    device.ClearLog();
    // The queued sprite is drawn and presented twice, one draw per present, and the queue ends
    // empty.
    PresentSpriteQueue();
    EXPECT_EQ(device.presents, 2) << "both buffers";
    EXPECT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(SpriteQueueCount(), 0);
    ReleaseSpriteLayer();
    device.ClearLog();
    DrawNowLoading();
    // Once the layer is released, the banner neither draws nor presents.
    EXPECT_EQ(device.presents, 0) << "no banner, nothing shown";
}

}  // namespace
