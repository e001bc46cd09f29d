#pragma once
// The renderer's start-up and shutdown: picks the display mode for the configured screen size,
// creates the device on the game window, sets the default states, loads the effect and the light,
// and writes what it found to "render_err.txt".

#include "platform/gfx_adapter.h"
#include "platform/system.h"

// The failure code of InitRenderer.
constexpr int kRendererFailed = int(0x80004005u);

// Start-up on the platform's main window and our OpenGL adapter: 0, or kRendererFailed after its
// message box.
int InitRenderer();
int InitRenderer(platform::System& system, gfx::Adapter& adapter);

// Releases what InitRenderer made; safe after a failed or partial start and when called twice.
void ShutdownRenderer();

// The depth-stencil format of the chosen display mode (Unknown before InitRenderer).
gfx::SurfaceFormat GetDepthStencilFormat();
