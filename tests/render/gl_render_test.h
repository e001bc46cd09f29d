#pragma once
// The renderer on the real OpenGL device, headless (SDL_VIDEODRIVER=offscreen): one window for a
// suite and a fresh device for each test, made the render device, with the game's data directory
// current, the highest quality preset, the effect techniques loaded and a camera at the origin
// looking down -z. Tests skip where no window or device can be made. With ZBVN_GFX_PNG_DIR set,
// WritePng keeps pictures there to look at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "core/app.h"
#include "core/effect_options.h"
#include "core/game_options.h"
#include "core/scene_state.h"
#include "platform/sdl_platform.h"
#include "render/model_library.h"
#include "render/projection.h"
#include "render/render_device.h"
#include "render/render_frame.h"
#include "render/render_queue.h"
#include "render/texture_archive.h"
#include "tests/support/game_data.h"
#include "tests/support/gl_required.h"

template <int Width, int Height>
class GlRenderTest : public ::testing::Test {
protected:
    static constexpr int kWidth = Width, kHeight = Height;

    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        platform_ = platform::CreateSdlPlatform("ZBVN");
        if (platform_ && !platform_->services().system.CreateMainWindow({"render test", 0, 0, kWidth, kHeight}))
            platform_.reset();
    }
    static void TearDownTestSuite() { platform_.reset(); }

    // Derived fixtures call this first and stop when the test was skipped.
    void SetUp() override {
        if (!platform_) ZBVN_NO_GL_DEVICE("no SDL window on the offscreen video driver");
        std::string error;
        device_ = platform_->services().system.CreateDevice(gfx::DeviceDesc{kWidth, kHeight, false, false}, error);
        if (!device_) ZBVN_NO_GL_DEVICE("no OpenGL device: " << error);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(GameDataDir().parent_path());
        SetRenderDevice(device_.get());
        ScreenWidth = kWidth;
        ScreenHeight = kHeight;
        GameOptions().SetDefaults();  // the highest quality preset, the straight gamma lookup
        GameOptions().SetShaderFlag(1);
        GetEffectOptionEx().SetDefaults();
        SceneState() = CSceneState{};
        ClearDrawQueues();
        SetDefaultRenderStates();
        SetupLights();
        ASSERT_TRUE(LoadEffect(error)) << error;
        FrameCamera() = CFrameCamera{};
        SetProjection(45, float(kWidth) / float(kHeight));
        device_->SetTransform(gfx::TransformKind::View, gfx::Matrix{});
    }

    // Derived fixtures call this last.
    void TearDown() override {
        if (!device_) return;
        ReleaseEffect();
        EndFrameQueues();
        UnloadAllModels();
        ReleaseAllTextureGroups();
        SetRenderDevice(nullptr);
        device_.reset();
        std::filesystem::current_path(previous_);
        ScreenWidth = 640;
        ScreenHeight = 480;
        GameOptions().SetDefaults();
        GameOptions().SetShaderFlag(0);
        SceneState() = CSceneState{};
    }

    // Writes an RGBA picture of the suite's size as <name>.png, opaque as a window shows it.
    static void WritePng(const std::string& name, std::vector<uint8_t> rgba) {
        const char* dir = std::getenv("ZBVN_GFX_PNG_DIR");
        if (!dir) return;
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
        stbi_write_png((std::string(dir) + "/" + name + ".png").c_str(), kWidth, kHeight, 4, rgba.data(), kWidth * 4);
    }

    static inline std::unique_ptr<platform::SdlPlatform> platform_;
    std::unique_ptr<gfx::Device> device_;
    std::filesystem::path previous_;
};
