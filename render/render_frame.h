#pragma once
// Frame rendering: the default device states, the fog state, the directional light, the effect
// and the frame's single render call, with the interfaces of the effects it draws between.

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

// The post-processing object as the frame drives it; set by its owner while it exists.
class CPostProcess {
public:
    virtual ~CPostProcess() = default;
    virtual bool GlareRequested() const = 0;
    virtual void RequestGlare() = 0;
    virtual void CancelGlare() = 0;
    virtual void RunGlarePass() = 0;
    virtual void BeginBlurCapture() = 0;
    virtual void SetViewOn(bool on) = 0;
    virtual void SetViewRequest(bool requested) = 0;
    virtual void RunViewPass() = 0;
    virtual void RunBlurPass() = 0;
    virtual bool IsViewRequested() const = 0;
    virtual bool IsViewActive() const = 0;
    virtual void SetGlareMode(int mode, int effectLevel) = 0;
    virtual void SetGlareOn(bool on) = 0;
    virtual void BeginBlur() = 0;
    virtual void ClearBlurOn() = 0;
    virtual Viewport ViewViewport() const = 0;
    virtual Matrix ViewProjection() const = 0;
};
CPostProcess* PostProcess();
void SetPostProcess(CPostProcess* post);

// Forwarders to the post-processing object; without it they do nothing (false).
bool IsPostViewRequested();
bool IsPostViewActive();
void SetPostGlareMode(int mode);
void ApplyPostEffectOptions();

// The screen burst's flash as the frame plays it.
struct CScreenFlash {
    bool active = false;
    int counter = 0;
    bool restorePending = false;
};

// Drawing of effects that their own systems own; each hook left null draws nothing.
struct CFrameEffects {
    void (*drawSmokeBatches)() = nullptr;           // the second, then the first billboard smoke
    void (*clearSmokeBatches)() = nullptr;
    void (*drawSmokeTrails)(bool glareMode) = nullptr;
    void (*drawSparkTrails)() = nullptr;
    void (*drawScreenBurst)() = nullptr;
    bool (*raceViewWanted)() = nullptr;             // the race screen asks for the view pass
    CScreenFlash* flash = nullptr;
};
CFrameEffects& FrameEffects();

// Draws and presents the frame in its fixed order, then empties every queue; returns 0.
int RenderFrame();
