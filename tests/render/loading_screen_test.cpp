// The loading screen on the recording device: the picture, the row of cells and the present.

#include "render/loading_screen.h"

#include <gtest/gtest.h>

#include <cstring>

#include "render/render_device.h"
#include "tests/support/recording_device.h"

namespace {

// The first vertex's bytes are copied out of the recorded draw, so the vertex data need not be
// aligned as a VertexScreen.
gfx::VertexScreen FirstVertex(const fake::RecordingDevice::DrawCall& draw) {
    gfx::VertexScreen v{};
    std::memcpy(&v, draw.vertices.data(), sizeof v);
    return v;
}

TEST(LoadingScreen, DrawsThePictureAndLightsTheFirstCellsThenRestoresTheStates) {
    fake::RecordingDevice device(1024, 768);
    ScopedRenderDevice scoped(&device);
    ReleaseLoadingTextures();
    // Without loaded textures, the call returns 0 and neither clears nor presents.
    EXPECT_EQ(DrawLoadingScreen(24, 3), 0);
    EXPECT_EQ(device.presents, 0) << "nothing is drawn before the textures exist";

    ASSERT_TRUE(LoadLoadingTextures());
    // zEnable is switched on first, so the check below shows the screen restores the caller's
    // states after turning depth off for its cells.
    device.States().zEnable = true;
    const gfx::RenderStates before = device.States();
    DrawLoadingScreen(24, 5);
    ASSERT_EQ(device.clears.size(), 1u);
    EXPECT_EQ(device.clears[0].color, 0xFF000000u);
    EXPECT_EQ(device.presents, 1);
    // Two picture halves are drawn, then one quad per cell for all 24 cells.
    ASSERT_EQ(device.draws.size(), 2u + 24u);

    // The picture's left half at ((1024 - 640) / 2, (768 - 480) / 2), the right half 512 to the right.
    EXPECT_FLOAT_EQ(FirstVertex(device.draws[0]).x, 192 - 0.5f);
    EXPECT_FLOAT_EQ(FirstVertex(device.draws[0]).y, 144 - 0.5f);
    EXPECT_FLOAT_EQ(FirstVertex(device.draws[1]).x, 192 + 512 - 0.5f);
    // Cells from x = 512 - 24 x 8, 16 apart, at y = 384 + 144.
    const gfx::TextureId lit = device.draws[2].texture;
    for (int i = 0; i < 24; ++i) {
        const auto& cell = device.draws[size_t(2 + i)];
        // The first cell is at 512 - 24 x 8 = 320. Every coordinate is shifted half a pixel back.
        EXPECT_FLOAT_EQ(FirstVertex(cell).x, float(320 + 16 * i) - 0.5f) << "cell " << i;
        EXPECT_FLOAT_EQ(FirstVertex(cell).y, 528 - 0.5f) << "cell " << i;
        // Only the first 5 cells, the second argument, use the lit texture.
        EXPECT_EQ(cell.texture == lit, i < 5) << "cell " << i;
        EXPECT_TRUE(cell.states.alphaBlend && !cell.states.zEnable);
    }
    EXPECT_EQ(device.States(), before) << "the caller's states come back";

    ReleaseLoadingTextures();
    EXPECT_TRUE(device.textures.empty()) << "the four textures are released";
}

}  // namespace
