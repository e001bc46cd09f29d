#pragma once
// The real platform on SDL2. Creating it starts SDL's video and event subsystems; destroying it
// shuts them down. Game code reaches the parts through the interfaces of services() only.

#include <memory>
#include <string_view>

#include "platform/services.h"

namespace platform {

class SdlPlatform {
public:
    virtual ~SdlPlatform() = default;
    virtual Services services() = 0;
};

// Null when SDL cannot start (the reason goes to standard error). Every window gets the X11
// class name windowClass.
std::unique_ptr<SdlPlatform> CreateSdlPlatform(std::string_view windowClass);

}  // namespace platform
