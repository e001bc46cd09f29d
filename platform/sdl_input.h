#pragma once
// The SDL implementation of platform::Input. Created by the SDL platform after SDL's video and
// event subsystems are up; it relies on the platform's event pump to refresh SDL's key state.
//
// Test-only scripted keyboard: when the environment variable ZBVN_INPUT_SCRIPT names a file, the
// keyboard reads come from that script instead of the real keyboard (see sdl_input.cpp).

#include <memory>

#include "platform/input.h"

namespace platform {

std::unique_ptr<Input> CreateSdlInput();

}  // namespace platform
