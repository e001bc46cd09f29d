#pragma once
// The platform services the game is given at start: the real ones on SDL, or fakes in tests.

#include "platform/clock.h"
#include "platform/input_devices.h"
#include "platform/system.h"

namespace platform {

struct Services {
    System& system;
    Clock& clock;
    Input& input;
};

}  // namespace platform
