#include "platform/sdl_platform.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gfx_gl_device.h"
#include "platform/sdl_input.h"
#include "platform/sdl_text_entry.h"

namespace platform {
namespace {

class SdlSystem final : public System {
public:
    ~SdlSystem() override { DestroyMainWindow(); }

    bool CreateMainWindow(const WindowDesc& desc) override {
        if (window_) return true;
        const std::string title(desc.title);
        // A full-screen window is made at the desktop's size from the start: a drawable that is
        // resized later (or never, as an off-screen surface or a display without a window
        // manager) would show only a corner of the scaled frame.
        // Its windowed size is the desktop's too, for displays where nothing honours the request.
        int x = desc.x, y = desc.y, width = desc.width, height = desc.height;
        SDL_DisplayMode desktop{};
        if (desc.fullScreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
            x = y = 0;
            width = desktop.w;
            height = desktop.h;
        }
        // The scene draws into the device's own back buffer with its own depth buffer; the
        // window's framebuffer only receives the finished picture and needs none (on a software
        // renderer it would be another screen-sized buffer in memory).
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        const Uint32 flags =
            SDL_WINDOW_SHOWN | SDL_WINDOW_OPENGL | (desc.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        window_ = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
        if (!window_) {
            std::fprintf(stderr, "window: %s\n", SDL_GetError());
            return false;
        }
        text_.SetWindow(window_);
        return true;
    }

    void ShowMainWindow() override {
        if (window_) SDL_ShowWindow(window_);
    }

    void DestroyMainWindow() override {
        text_.SetWindow(nullptr);
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
    }

    TextEntry* GetTextEntry() override { return &text_; }
    // Before SDL quits.
    void StopTextEntry() { text_.Stop(); }

    void ShowCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

    std::unique_ptr<gfx::Device> CreateDevice(const gfx::DeviceDesc& desc, std::string& error) override {
        return gfx::CreateGlDevice(window_, desc, error);
    }

    bool PumpOneEvent() override {
        SDL_Event event;
        if (!SDL_PollEvent(&event)) return false;
        text_.HandleEvent(event);
        switch (event.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
            break;
        default:
            break;
        }
        return true;
    }

    bool QuitPosted() const override { return quit_; }

    void ShowMessageBox(std::string_view text, std::string_view caption, MessageStyle style) override {
        const std::string t(text), c(caption);
        const Uint32 flags = style == MessageStyle::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        // Headless runs (no display, the offscreen driver) cannot show a box: the text goes to
        // standard error, where the player or the test sees it.
        if (!gfx::VideoDriverShowsWindows() || SDL_ShowSimpleMessageBox(flags, c.c_str(), t.c_str(), nullptr) != 0)
            std::fprintf(stderr, "[%s] %s\n", c.c_str(), t.c_str());
    }

private:
    SDL_Window* window_ = nullptr;
    bool quit_ = false;
    SdlTextEntry text_;
};

class SdlPlatformImpl final : public SdlPlatform {
public:
    SdlPlatformImpl() : input_(CreateSdlInput()) {}
    ~SdlPlatformImpl() override {
        input_.reset();
        system_.StopTextEntry();
        system_.DestroyMainWindow();
        SDL_Quit();
    }
    Services services() override { return Services{system_, MonotonicClock(), *input_}; }

private:
    SdlSystem system_;
    std::unique_ptr<Input> input_;
};

}  // namespace

std::unique_ptr<SdlPlatform> CreateSdlPlatform(std::string_view windowClass) {
    // SDL takes the X11 class name of its windows from the environment when its video starts.
    setenv("SDL_VIDEO_X11_WMCLASS", std::string(windowClass).c_str(), 1);
    // A composition longer than the editing event's fixed buffer comes whole, in one extended event.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return nullptr;
    }
    return std::make_unique<SdlPlatformImpl>();
}

}  // namespace platform
