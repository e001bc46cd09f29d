// Frames presented to a real X window on a virtual display, read back from the display's own
// screen. On a software rasteriser a frame is queued to go up once it is drawn while the next one
// is drawn: the window must still show every frame as it was drawn, in order.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gfx_device.h"
#include "platform/sdl_platform.h"
#include "tests/support/gl_required.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_display.h"

// SDL's X11 video starts its input-method support, whose D-Bus library keeps a buffer of its
// session-bus connection to the end of the process: the leak checker leaves that library out.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

constexpr int kWidth = 64, kHeight = 48;

// The colour at the window's centre on the screen, as 0xRRGGBB (0xFFFFFFFF when unreadable).
uint32_t ScreenCentre(const std::filesystem::path& frameDir) {
    const std::string bgrx = ScreenPixels(frameDir, kWidth / 2, kHeight / 2, 1, 1);
    if (bgrx.size() != 4) return 0xFFFFFFFF;
    const auto byte = [&](size_t i) { return uint32_t(uint8_t(bgrx[i])); };
    return byte(2) << 16 | byte(1) << 8 | byte(0);
}

class GfxWindowPresent : public ::testing::Test {
protected:
    void SetUp() override {
        const std::optional<std::filesystem::path> xvfb = FindProgram("Xvfb");
        if (!xvfb) ZBVN_NO_GL_DEVICE("no Xvfb (package xvfb)");
        std::filesystem::create_directory(frameDir_);
        display_ = std::make_unique<VirtualDisplay>(*xvfb, frameDir_);
        if (!display_->ready()) ZBVN_NO_GL_DEVICE("Xvfb did not start a display");
        setenv("DISPLAY", display_->name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        platform_ = platform::CreateSdlPlatform("ZBVN");
        if (!platform_ || !platform_->services().system.CreateMainWindow({"present", 0, 0, kWidth, kHeight}))
            ZBVN_NO_GL_DEVICE("no SDL window on the virtual display");
        platform_->services().system.ShowMainWindow();
        std::string error;
        gfx::DeviceDesc desc;
        desc.width = kWidth;
        desc.height = kHeight;
        desc.vsync = false;
        device_ = platform_->services().system.CreateDevice(desc, error);
        if (!device_) ZBVN_NO_GL_DEVICE("no OpenGL device on the virtual display: " << error);
    }
    void TearDown() override {
        device_.reset();
        platform_.reset();
    }

    ScopedTempDir dir_;
    const std::filesystem::path frameDir_ = dir_.path() / "screen";
    std::unique_ptr<VirtualDisplay> display_;
    std::unique_ptr<platform::SdlPlatform> platform_;
    std::unique_ptr<gfx::Device> device_;
};

TEST_F(GfxWindowPresent, AQueuedFrameGoesUpAsDrawnWhileTheNextIsDrawn) {
    gfx::Device& dev = *device_;
    dev.Clear(gfx::ClearTarget, 0xFFC00000, 1.0f);
    dev.QueuePresent();
    // The next frame, drawn and finished before the queued one goes up.
    dev.Clear(gfx::ClearTarget, 0xFF00C000, 1.0f);
    const std::vector<uint8_t> next = dev.ReadSurface(dev.BackBuffer());
    ASSERT_EQ(next.size(), size_t(kWidth * kHeight * 4));
    EXPECT_EQ(next[1], 0xC0) << "the next frame is drawn where it was asked for";

    EXPECT_TRUE(dev.ShowQueuedFrame(std::chrono::seconds(10)));
    EXPECT_EQ(ScreenCentre(frameDir_), 0xC00000u) << "the queued frame, not the one drawn after it";
    dev.Present();
    EXPECT_EQ(ScreenCentre(frameDir_), 0x00C000u) << "a present shows its own frame at once";

    // A present after a queued frame shows the newest frame; showing again has nothing to do.
    dev.Clear(gfx::ClearTarget, 0xFF0000C0, 1.0f);
    dev.QueuePresent();
    dev.Clear(gfx::ClearTarget, 0xFFC0C000, 1.0f);
    dev.Present();
    EXPECT_EQ(ScreenCentre(frameDir_), 0xC0C000u);
    EXPECT_TRUE(dev.ShowQueuedFrame(std::chrono::microseconds(0)));
    EXPECT_EQ(ScreenCentre(frameDir_), 0xC0C000u);
}

}  // namespace
