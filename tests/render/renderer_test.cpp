// The renderer's start-up and shutdown on a fake adapter and the recording device.

#include "render/renderer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/app.h"
#include "core/game_options.h"
#include "platform/text.h"
#include "render/post_effects.h"
#include "render/render_device.h"
#include "render/render_frame.h"
#include "tests/support/fake_adapter.h"
#include "tests/support/fake_input.h"
#include "tests/support/fake_platform.h"
#include "tests/support/temp_dir.h"

namespace {

using F = gfx::SurfaceFormat;

// Each test gets fake platform services and a fake adapter with three modes: 640x480 in X8R8G8B8,
// and 800x600 in both X8R8G8B8 and A8R8G8B8. The screen is set to 800x600 so that a matching mode
// exists. SetUp and TearDown both reset the game options, so option changes made by one test do
// not reach the next.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The services go in first because the renderer reaches the system, clock and input
        // through them. TearDown takes them out last, after ShutdownRenderer.
        SetPlatformServices(&services);
        GameOptions().SetDefaults();
        ScreenWidth = 800;
        ScreenHeight = 600;
        adapter.Add(640, 480, 60, F::X8R8G8B8);
        adapter.Add(800, 600, 60, F::X8R8G8B8);
        adapter.Add(800, 600, 60, F::A8R8G8B8);
        // OnlyDepths limits the depth-stencil formats offered for each surface format. X8R8G8B8
        // gets D24S8 alone, and A8R8G8B8 gets D24X8 then D16, which is why the first test expects
        // D24X8.
        adapter.OnlyDepths(F::X8R8G8B8, {F::D24S8});
        adapter.OnlyDepths(F::A8R8G8B8, {F::D24X8, F::D16});
    }
    void TearDown() override {
        // Shutdown runs here even after tests that already shut down or never started; the last
        // test shows that a repeated shutdown is allowed.
        ShutdownRenderer();
        // Puts back the 640x480 size that the screen burst tests' centre at 320, 240 relies on.
        ScreenWidth = 640;
        ScreenHeight = 480;
        GameOptions().SetDefaults();
        SetPlatformServices(nullptr);
    }

    // The log as UTF-8.
    std::string Log() const {
        // The path is relative, so the log is read from the current directory; a stream that fails
        // to open yields an empty string.
        std::ifstream in("render_err.txt", std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The log is written in code page 932. If the bytes do not convert, they come back raw
        // behind a marker prefix, so a failing expectation still prints them.
        return platform::Cp932ToUtf8(bytes).value_or("(not code page 932) " + bytes);
    }

    // Members are built in declaration order, so system, clock and input exist before services is
    // initialised from them. Moving services above them would hand it objects that are not yet
    // constructed.
    ScopedTempDir dir;
    fake::System system;
    fake::Clock clock;
    fake::Input input;
    platform::Services services{system, clock, input};
    fake::Adapter adapter;
};

TEST_F(RendererTest, StartsOnTheBestModeAndShowsTwoClearedFrames) {
    // Zero means success; the tests that expect a failure check for kRendererFailed instead.
    ASSERT_EQ(InitRenderer(system, adapter), 0);
    ASSERT_NE(system.device, nullptr);
    EXPECT_EQ(RenderDevice(), system.device);
    EXPECT_EQ(GetDepthStencilFormat(), F::D24X8) << "A8R8G8B8 comes first, then its best depth format";
    EXPECT_EQ(system.deviceDesc.width, 800);
    EXPECT_EQ(system.deviceDesc.height, 600);
    EXPECT_TRUE(system.deviceDesc.fullScreen);
    EXPECT_FALSE(system.cursorShown);
    // The two presents, each preceded by a clear, are the two cleared frames in the test name; the
    // first clear is black with zero alpha.
    EXPECT_EQ(system.device->presents, 2);
    ASSERT_EQ(system.device->clears.size(), 2u);
    EXPECT_EQ(system.device->clears[0].color, 0x00000000u);

    // With the fake adapter's pixel shader caps, the default options end with the shader flag at 1
    // and the effect loaded. A later test lowers the caps and sees both drop.
    EXPECT_EQ(GameOptions().GetShaderFlag(), 1);
    EXPECT_TRUE(system.device->effectLoaded);
    const gfx::RenderStates& s = system.device->States();
    EXPECT_TRUE(s.alphaTest);
    EXPECT_EQ(s.alphaFunc, gfx::Compare::GreaterEqual);
    EXPECT_EQ(s.alphaRef, 1);
    EXPECT_EQ(s.cull, gfx::CullMode::Ccw);
    EXPECT_FALSE(s.fogEnable);
    // These are the states the start leaves on the device: alpha test passing at alpha 1 or more,
    // counter-clockwise culling, fog off, lighting on and a mip LOD bias of -2.
    EXPECT_EQ(system.device->Sampler().mipLodBias, -2.0f);
    EXPECT_TRUE(s.lightEnable);
    ASSERT_NE(PostEffects(), nullptr);
    // Masking with the three ready bits keeps any other flag bits from affecting the comparison.
    EXPECT_EQ(PostEffects()->Flags() & (CPostEffects::kGlareReady | CPostEffects::kBlurReady | CPostEffects::kViewReady),
              CPostEffects::kGlareReady | CPostEffects::kBlurReady | CPostEffects::kViewReady);
    EXPECT_FLOAT_EQ(s.light.diffuse.r, 1.0f) << "with the glare the light is the plain one";

    const std::string log = Log();
    // The log must hold both the adapter selection banner and the mode list heading.
    EXPECT_NE(log.find("<==== selecter hal ====>"), std::string::npos) << log;
    EXPECT_NE(log.find("<Display Mode Selecter List>"), std::string::npos) << log;

    ShutdownRenderer();
    // Shutdown releases the device and the post effects and shows the cursor again.
    EXPECT_EQ(RenderDevice(), nullptr);
    EXPECT_EQ(PostEffects(), nullptr);
    EXPECT_TRUE(system.cursorShown);
}

// The adapter has no 1024x768 mode. The start fails, resolution option 2 falls back to 0, exactly
// one error box appears, its text is also logged, and no device is made.
TEST_F(RendererTest, SizeWithoutAModeResetsTheResolutionAndFails) {
    ScreenWidth = 1024;
    ScreenHeight = 768;
    GameOptions().SetResolution(2);
    EXPECT_EQ(InitRenderer(system, adapter), kRendererFailed);
    EXPECT_EQ(GameOptions().GetResolution(), 0);
    ASSERT_EQ(system.messages.size(), 1u);
    EXPECT_EQ(system.messages[0].text, "使用できない解像度が設定されています。\nデフォルト設定に戻します。");
    EXPECT_EQ(system.messages[0].caption, "Error");
    EXPECT_NE(Log().find("使用できない解像度が設定されています"), std::string::npos);
    EXPECT_EQ(system.device, nullptr);
}

TEST_F(RendererTest, AdapterErrorIsLoggedWithWhereItCameFrom) {
    // With the caps query failing, the log follows the box text with the source file and line in
    // parentheses. The search stops at the comma, so whatever comes after it is not checked.
    adapter.capsResult = fake::AdapterResult::Failed;
    EXPECT_EQ(InitRenderer(system, adapter), kRendererFailed);
    ASSERT_EQ(system.messages.size(), 1u);
    EXPECT_EQ(system.messages[0].text, "デバイス情報の取得に失敗しました");
    const std::string log = Log();
    EXPECT_NE(log.find("デバイス情報の取得に失敗しました (.\\src\\dev_caps(41), "), std::string::npos) << log;
    EXPECT_NE(log.find("selecter hal::GetDeviceCaps() Error"), std::string::npos) << log;
}

TEST_F(RendererTest, DeviceThatCannotBeMadeFailsWithTheWindowClassCaption) {
    // The fake refuses to make a device. The box caption is the window class name, and the fake's
    // own failure text reaches the log.
    system.failDevice = true;
    EXPECT_EQ(InitRenderer(system, adapter), kRendererFailed);
    ASSERT_EQ(system.messages.size(), 1u);
    EXPECT_EQ(system.messages[0].text, "Direct3D の初期化に失敗しました。");
    EXPECT_EQ(system.messages[0].caption, "ZBVN");
    EXPECT_NE(Log().find("no device for this test"), std::string::npos);
}

TEST_F(RendererTest, NoPixelShaderTurnsTheEffectOffAndLowersTheQuality) {
    // Pixel shader version 1.0 turns the shader flag off, lowers quality preset 4 to 2, skips the
    // effect and the post effects, and raises the light's diffuse red to 2.
    adapter.caps.pixelShaderMajor = 1;
    adapter.caps.pixelShaderMinor = 0;
    GameOptions().SetQualityPreset(4);
    ASSERT_EQ(InitRenderer(system, adapter), 0);
    EXPECT_EQ(GameOptions().GetShaderFlag(), 0);
    EXPECT_EQ(GameOptions().GetQualityPreset(), 2);
    EXPECT_FALSE(system.device->effectLoaded);
    EXPECT_EQ(PostEffects(), nullptr);
    EXPECT_FLOAT_EQ(system.device->States().light.diffuse.r, 2.0f) << "without the glare the light is brighter";
}

TEST_F(RendererTest, TheSavedEffectLevelPicksTheGlareFromTheStart) {
    // The saved effect level becomes the glare mode at start, and a later SetEffectLevel reaches
    // the post effects while they exist.
    GameOptions().SetEffectLevel(5);
    ASSERT_EQ(InitRenderer(system, adapter), 0);
    ASSERT_NE(PostEffects(), nullptr);
    EXPECT_EQ(PostEffects()->GlareMode(), 5);
    EXPECT_TRUE(PostEffects()->IsGlareOn()) << "the highest preset turns the glare on";
    GameOptions().SetEffectLevel(2);
    EXPECT_EQ(PostEffects()->GlareMode(), 2) << "and the options reach it while it exists";
}

TEST_F(RendererTest, EffectThatDoesNotBuildFailsTheStart) {
    // An effect that fails to load fails the start with its own error box. A shutdown after that
    // must still leave no device.
    system.failLoadEffect = true;
    EXPECT_EQ(InitRenderer(system, adapter), kRendererFailed);
    ASSERT_EQ(system.messages.size(), 1u);
    EXPECT_EQ(system.messages[0].text, "effectの初期化に失敗しました。");
    EXPECT_EQ(system.messages[0].caption, "Error");
    ShutdownRenderer();
    EXPECT_EQ(RenderDevice(), nullptr);
}

TEST_F(RendererTest, ShutdownIsSafeWithoutAStartAndTwice) {
    // Calling shutdown twice with nothing started must leave no device and must not fail.
    ShutdownRenderer();
    ShutdownRenderer();
    EXPECT_EQ(RenderDevice(), nullptr);
}

}  // namespace
