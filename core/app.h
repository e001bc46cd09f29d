#pragma once
// Process-wide values of the application frame (main thread only), and the platform services the
// game was started on.

#include <string_view>

#include "platform/services.h"

extern int QuitRequested;      // non-zero ends the main loop at the top of the next pass
extern int StepsThisFrame;     // fixed steps in this frame, 1..11
extern int ScreenWidth;        // pixel size of the back buffer, from the resolution option
extern int ScreenHeight;
extern float CameraFieldOfView;  // degrees
extern int DisplayModeFlag;

// Pixel size of resolution index 0..4; an index outside the table gives 640x480.
struct Resolution { int width, height; };
Resolution ResolutionSize(int index);

// The services set by GameMain (or a test); null outside a run.
platform::Services* PlatformServices();
void SetPlatformServices(platform::Services* services);

// A message box through the platform; when no platform is set the text goes to standard error.
void ShowMessage(std::string_view text, std::string_view caption, platform::MessageStyle style);

// The caption of the game's own message boxes (the window class name).
constexpr std::string_view kWindowClass = "ZBVN";
