#pragma once
// The real platform on SDL2. Creating it starts SDL's video and event subsystems; destroying it
// shuts them down. Game code reaches the parts through the interfaces of services() only.

#include <memory>

#include "platform/services.h"

namespace platform {

class SdlPlatform {
public:
    virtual ~SdlPlatform() = default;
    virtual Services services() = 0;
};

// Null when SDL cannot start (the reason goes to standard error).
std::unique_ptr<SdlPlatform> CreateSdlPlatform();

}  // namespace platform
