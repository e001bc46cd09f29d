#pragma once
// The SDL implementation of platform::Input. Created by the SDL platform after SDL's video and
// event subsystems are up; it relies on the platform's event pump to refresh SDL's key state.
//
// Test-only scripted keyboard: when the environment variable ZBVN_INPUT_SCRIPT names a file, the
// keyboard reads come from that script instead of the real keyboard (see sdl_input.cpp).

#include <cstdint>
#include <memory>

#include "platform/input_devices.h"

namespace platform {

std::unique_ptr<Input> CreateSdlInput();

// Test hook: puts into SDL's event queue the event of a key (a DirectInput key code of our key
// table) going down, or up, as SDL itself does; repeat marks an autorepeat of a held key. False
// when the code is not in the table or SDL refuses the event.
bool PostKeyEvent(uint8_t code, bool down, bool repeat = false);

}  // namespace platform
