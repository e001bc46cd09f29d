// The post-processing passes on the real OpenGL device, headless, read back from the back buffer:
// the glare haloes a source the camera sees and not one hidden behind a wall, and the after-image
// fades out in fortieths. Set ZBVN_GFX_PNG_DIR to a folder to get the frames as PNG files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "render/matrix_stack.h"
#include "render/post_effects.h"
#include "tests/render/gl_render_test.h"

namespace {

constexpr uint32_t kGlow = MakePartHandle(92, 1);    // a round glow, drawn unlit in the scene
constexpr uint32_t kWall = MakePartHandle(1, 0);     // an opaque box

struct Box {
    int x0, y0, x1, y1;  // pixels, x1 and y1 excluded
};

class EffectsPixelTest : public GlRenderTest<320, 240> {
protected:
    void SetUp() override {
        GlRenderTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        GameOptions().SetQualityPreset(3);  // the rough glare and the after-image
        ASSERT_TRUE(LoadModel(92));
        ASSERT_TRUE(LoadModel(1));
        CreatePostEffects();
        post_ = PostEffects();
    }

    void TearDown() override {
        ReleasePostEffects();
        GlRenderTest::TearDown();
    }

    // Queues a part at (x, y, z) scaled by s, into its own bucket and, with glare, the glare bucket.
    static void Place(uint32_t part, float x, float y, float z, float s, float glare = 0) {
        PushMatrix();
        TranslateTop(x, y, z);
        ScaleTopUniform(s);
        QueueMesh(part);
        if (glare > 0) QueueAlphaMesh(part, glare);
        PopMatrix();
    }

    std::vector<uint8_t> Frame(const std::string& name) {
        RenderFrame();
        std::vector<uint8_t> pixels = device_->ReadSurface(device_->BackBuffer());
        WritePng(name, pixels);
        return pixels;
    }

    static double Mean(const std::vector<uint8_t>& px, const Box& b) {
        double sum = 0;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x) {
                const size_t i = (size_t(y) * kWidth + size_t(x)) * 4;
                sum += px[i] + px[i + 1] + px[i + 2];
            }
        return sum / (3.0 * (b.x1 - b.x0) * (b.y1 - b.y0));
    }

    CPostEffects* post_ = nullptr;
};

// The band of pixels just outside a glow's square at screen centre (cx, cy), half size h.
std::vector<Box> Ring(int cx, int cy, int h, int width) {
    return {{cx - h - width, cy - h - width, cx + h + width, cy - h},
            {cx - h - width, cy + h, cx + h + width, cy + h + width},
            {cx - h - width, cy - h, cx - h, cy + h},
            {cx + h, cy - h, cx + h + width, cy + h}};
}

TEST_F(EffectsPixelTest, GlareHaloesAVisibleSourceButNotOneBehindAWall) {
    ASSERT_TRUE(post_->Flags() & CPostEffects::kGlareReady);
    post_->ClearBlurOn();
    // Two glows at the same depth, left and right of the middle; a wall in front of the right one.
    auto scene = [] {
        ResetMatrixStack();
        Place(kGlow, -40, 0, -100, 6, 1.0f);
        Place(kGlow, 40, 0, -100, 6, 1.0f);
        PushMatrix();
        TranslateTop(24, 1, -60);  // on the line of sight of the right glow, 36 units square
        RotateTopX(kPiF / 2);
        ScaleTopUniform(0.6f);
        QueueMesh(kWall);
        PopMatrix();
    };
    post_->EndGlare();
    scene();
    const std::vector<uint8_t> plain = Frame("glare_off");
    post_->BeginGlare();
    std::vector<uint8_t> glared;
    for (int frame = 0; frame < 4; ++frame) {  // the glare of earlier frames is laid on again
        scene();
        glared = Frame("glare_on_" + std::to_string(frame));
    }
    // The glows' centres, 40 units either side at depth 100 under a 45-degree view; the band from 22
    // to 30 pixels out is where the soft glow itself has faded to nearly nothing.
    const float unitsToPixels = float(kHeight) / 2 / (100 * 0.41421356f);
    const int left = kWidth / 2 - int(40 * unitsToPixels), right = kWidth / 2 + int(40 * unitsToPixels);
    double gainLeft = 0, gainRight = 0, plainLeft = 0;
    for (const Box& b : Ring(left, kHeight / 2, 22, 8)) {
        gainLeft += (Mean(glared, b) - Mean(plain, b)) / 4;
        plainLeft += Mean(plain, b) / 4;
    }
    for (const Box& b : Ring(right, kHeight / 2, 22, 8)) gainRight += (Mean(glared, b) - Mean(plain, b)) / 4;
    EXPECT_LT(plainLeft, 10.0) << "the glow's own edge";
    EXPECT_GT(gainLeft, 20.0) << "a halo round the visible glow";
    EXPECT_LT(std::abs(gainRight), 1.0) << "none round the hidden one";
    const int half = int(12 * unitsToPixels);
    const Box behindWall{right - half, kHeight / 2 - half, right + half, kHeight / 2 + half};
    EXPECT_LT(std::abs(Mean(glared, behindWall) - Mean(plain, behindWall)), 1.0) << "the wall shows unchanged";
}

TEST_F(EffectsPixelTest, AfterImageFadesOutInFortiethsOfItsStrength) {
    ASSERT_TRUE(post_->Flags() & CPostEffects::kBlurReady);
    post_->EndGlare();
    post_->BeginBlur();
    // A box on the left while the boost runs; then it is gone and the after-image fades.
    const int cx = kWidth / 2 - 60;
    const Box block{cx - 6, kHeight / 2 - 6, cx + 6, kHeight / 2 + 6};
    ResetMatrixStack();
    PushMatrix();
    TranslateTop(-25, 0, -100);
    RotateTopX(kPiF / 2);
    ScaleTopUniform(0.5f);
    QueueMesh(kWall);
    PopMatrix();
    post_->StartBlur(224);
    const double lit = Mean(Frame("after_image_0"), block);
    ASSERT_GT(lit, 40) << "the box is on screen";
    for (int frame = 1; frame <= 41; ++frame) {
        post_->TickBlur();
        const double seen = Mean(Frame("after_image_" + std::to_string(frame)), block);
        const double expected = lit * std::max(0, int(float(40 - frame) * 224 * 0.025f)) / 255.0;
        EXPECT_NEAR(seen, expected, 3.0) << "frame " << frame;
    }
}

}  // namespace
