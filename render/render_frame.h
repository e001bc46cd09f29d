#pragma once
// Frame rendering: the default device states, the fog state, the directional light, the effect
// and the frame's single render call.

#include <cstdint>
#include <string>

#include "platform/gfx_device.h"

// Fog of the current course; the colour 0xFF000020 marks fog that camera distance does not stretch.
struct CFogState {
    uint8_t enabled;
    gfx::Argb color;
    float start, end;
};
CFogState& FogState();

// Device states every frame starts from.
void SetDefaultRenderStates();
// Fog state off, white, 4000 to 10000, and the device's fog states from it.
void ResetFogStates();
// Light 0 with the post-processing object, and without it (brighter, to make up for no glare).
void SetupLights();
void SetupLightsNoPost();
// Builds the effect's techniques and binds its parameters by semantic; false with the reason.
bool LoadEffect(std::string& error);

// Draws and presents the frame; 0 (a negative result would end the main loop).
int RenderFrame();
