#pragma once
// Platform-internal: the OpenGL 3.3 core device on an SDL window. Game code creates the device
// through platform::System::CreateDevice.

#include <memory>
#include <string>

#include "platform/gfx_device.h"

struct SDL_Window;

namespace gfx {

// Makes a GL context on the window (which must have been created for OpenGL) and the device on
// it. Null with the reason in error (no context, a shader that does not compile, with its log).
// The device must be destroyed before the window. With ZBVN_GFX_NO_CLIP_CONTROL set in the
// environment the device remaps depth in its shaders as on a plain 3.3 context (for tests).
std::unique_ptr<Device> CreateGlDevice(SDL_Window* window, const DeviceDesc& desc, std::string& error);

// True when SDL's video driver shows its windows on a display (not the offscreen or dummy driver
// of headless runs).
bool VideoDriverShowsWindows();

}  // namespace gfx
