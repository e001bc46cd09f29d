#pragma once
// Frame rendering: the default device states, the fog state, the directional light, the effect
// and the frame's single render call, which draws the effects between the scene and the sprites.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/gfx_device.h"
#include "core/math.h"

// Fog of the current course; the colour 0xFF000020 marks fog that camera distance does not stretch.
struct CFogState {
    uint8_t enabled;
    gfx::Argb color;
    float start, end;
};
CFogState& FogState();
constexpr gfx::Argb kUnstretchedFogColor = 0xFF000020;

// Device states every frame starts from.
void SetDefaultRenderStates();
// Texture stage 0 with colour and alpha both texture x diffuse.
void ModulateTextureByDiffuse(gfx::TextureStage& stage);
// White in every component and no highlight: lit draws keep their vertex and texture colours.
inline constexpr gfx::Material kWhiteMaterial{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, 0};
// Fog state off, white, 4000 to 10000, and the device's fog states from it.
void ResetFogStates();
// FOGENABLE and RANGEFOGENABLE from the fog state's enabled byte.
void RestoreFogEnable();
// Light 0 with the post-processing object, and without it (brighter, to make up for no glare).
void SetupLights();
void SetupLightsNoPost();
// Light 0 directional along the game's light direction with the given intensities.
void SetDirectionalLight(float diffuse, float specular, float ambient);

// The effect's parameters found by semantic when it was loaded.
struct CEffectBindings {
    bool loaded = false;
    std::optional<gfx::EffectBinding> world, view, projection, viewProjection;
    std::optional<gfx::EffectBinding> color[4];
};
const CEffectBindings& EffectBindings();
// Builds the effect's techniques and binds its parameters by semantic; false with the reason.
bool LoadEffect(std::string& error);
void ReleaseEffect();
// The constant sent to COLOR3: the light direction, read by the effect.
constexpr gfx::Vec4 kEffectLightDirection{0.577f, -0.577f, 0.577f, 2770.0f};

// The scene's light as the race sets it each step: scales of the three light colours the effect
// reads (COLOR0 specular, COLOR1 diffuse, COLOR2 ambient) and the light direction sent as COLOR3
// (view space). Outside a race every scale is 1 and the direction kEffectLightDirection.
struct CSceneLight {
    gfx::Vec4 colourScale[3];
    gfx::Vec4 direction;
};
CSceneLight& SceneLight();
void ResetSceneLight();

// Forwarders to the post-processing object (render/post_effects.h); without it they do nothing
// (false).
bool IsPostViewRequested();
bool IsPostViewActive();
void SetPostGlareMode(int mode);
// Glare and after-image on or off as the options say.
void ApplyPostEffectOptions();

// Set by the race screen each frame: its view flag is on and its camera mode shows the inset view
// (5 or less, or 8). The frame asks for the inset view only while the race screen is current.
uint8_t& RaceWantsInsetView();

// Draws and presents the frame in its fixed order, then empties every queue; returns 0. The
// frame may go up only once it is drawn: at the next frame's present or at ShowQueuedFrame.
int RenderFrame();
// Shows the frame RenderFrame queued if it is drawn within the given time; otherwise it goes up
// with the next frame's present.
void ShowQueuedFrame(int64_t waitMicroseconds);
