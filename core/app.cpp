/*
 * Holds the frame-wide values with their start-up defaults, maps resolution indices to back-buffer
 * sizes, and keeps the platform services pointer that ShowMessage sends message boxes through.
 */
#include "core/app.h"

#include <cstdio>

int QuitRequested = 0;
int StepsThisFrame = 1;
int ScreenWidth = 640;
int ScreenHeight = 480;
float CameraFieldOfView = 45.0f;
int DisplayModeFlag = 1;

namespace {
platform::Services* g_services = nullptr;

// index → back-buffer size
constexpr Resolution kResolutions[] = {
    {640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1600, 1200},
};
}  // namespace

Resolution ResolutionSize(int index) {
    if (index < 0 || index >= int(std::size(kResolutions))) return kResolutions[0];
    return kResolutions[index];
}

platform::Services* PlatformServices() { return g_services; }
void SetPlatformServices(platform::Services* services) { g_services = services; }

void ShowMessage(std::string_view text, std::string_view caption, platform::MessageStyle style) {
    if (g_services) {
        g_services->system.ShowMessageBox(text, caption, style);
        return;
    }
    // With no services set, the message is printed as "caption: text"; the %.*s form prints each
    // view by its length, because a string_view need not end in a null.
    std::fprintf(stderr, "%.*s: %.*s\n", int(caption.size()), caption.data(), int(text.size()), text.data());
}
