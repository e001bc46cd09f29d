#pragma once
// A window on the offscreen video driver and the OpenGL device on it (llvmpipe when headless), made
// the render device at the given size with the default states and light, and the game's data
// directory current (the benchmarks run from the build directory or from its game directory).
// error says why when there is no device; the destructor releases the models and texture groups
// the benchmark loaded, then the device and the window.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/app.h"
#include "platform/gfx_device.h"
#include "platform/sdl_platform.h"
#include "render/model_library.h"
#include "render/render_device.h"
#include "render/render_frame.h"
#include "render/texture_archive.h"

namespace bench {

inline void EnterGameDirectory() {
    if (!std::filesystem::exists("data") && std::filesystem::exists("game/data")) std::filesystem::current_path("game");
}

struct HeadlessDevice {
    std::unique_ptr<platform::SdlPlatform> platform;
    std::unique_ptr<gfx::Device> device;
    std::string error;

    HeadlessDevice(const char* title, int width, int height) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        EnterGameDirectory();
        platform = platform::CreateSdlPlatform("ZBVN");
        if (!platform || !platform->services().system.CreateMainWindow({title, 0, 0, width, height})) {
            error = "no SDL window";
            return;
        }
        device = platform->services().system.CreateDevice(gfx::DeviceDesc{width, height, false, false}, error);
        if (!device) return;
        SetRenderDevice(device.get());
        ScreenWidth = width;
        ScreenHeight = height;
        SetDefaultRenderStates();
        SetupLights();
    }
    ~HeadlessDevice() {
        UnloadAllModels();
        ReleaseAllTextureGroups();
        SetRenderDevice(nullptr);
        device.reset();
        platform.reset();
    }
    HeadlessDevice(const HeadlessDevice&) = delete;
    HeadlessDevice& operator=(const HeadlessDevice&) = delete;
};

}  // namespace bench
