#include "render/render_frame.h"

#include <string>

#include "core/frame_timer.h"
#include "core/game_options.h"
#include "render/font_group.h"
#include "render/gamma_ramp.h"
#include "render/projection.h"
#include "render/render_device.h"
#include "render/render_queue.h"
#include "render/sprite_queue.h"

namespace {

CFogState g_fog{};
CEffectBindings g_effect;
CPostProcess* g_post = nullptr;
CFrameEffects g_effects;
constexpr CSceneLight kDefaultSceneLight{{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}, kEffectLightDirection};
CSceneLight g_sceneLight = kDefaultSceneLight;

constexpr gfx::Argb kFogColor = 0xFFFFFFFF;
constexpr float kFogStart = 4000, kFogEnd = 10000;

// Light 0: directional, shared by every set-up.
constexpr gfx::Vec3 kLightDirection{0.577f, -0.577f, 0.577f};

// The light intensities the effect reads: COLOR0 specular, COLOR1 diffuse, COLOR2 ambient.
constexpr gfx::Vec4 kEffectColours[3] = {{1, 1, 1, 1}, {0.8f, 0.8f, 0.8f, 1}, {0.5f, 0.5f, 0.5f, 1}};

constexpr const char* kColourSemantics[4] = {"COLOR0", "COLOR1", "COLOR2", "COLOR3"};

void MarkPhase(int mark) {
    if (CFrameTimer* timer = FrameTimer()) timer->MarkPhase(mark);
}

void SetMatrixParam(gfx::Device& device, const std::optional<gfx::EffectBinding>& binding, const Matrix& m) {
    if (binding && binding->kind == gfx::EffectBinding::Kind::Matrix) device.SetEffectMatrix(binding->matrix, ToDeviceMatrix(m));
}

void ClearSmokeBatches() {
    if (g_effects.clearSmokeBatches) g_effects.clearSmokeBatches();
}

// The screen burst's flash: inverted ramps while it counts, the stored ramp once it ends.
void PlayScreenFlash() {
    CScreenFlash* flash = g_effects.flash;
    if (!flash || !flash->active) return;
    if (flash->counter > 0) {
        if (CGammaRamp* ramp = GammaRamp(); ramp && ramp->SetInvertStep(flash->counter) && g_post) g_post->CancelGlare();
    } else {
        if (flash->restorePending) {
            if (CGammaRamp* ramp = GammaRamp()) ramp->Apply();
            flash->restorePending = false;
        }
        if (g_post) g_post->RequestGlare();
    }
}

void DrawScenePasses() {
    const bool shaders = GameOptions().GetShaderFlag() != 0;
    if (shaders && g_post) {
        g_post->BeginBlurCapture();
        DrawTechniquePasses(true);
        ClearSmokeBatches();
        g_post->SetViewOn(GameOptions().GetCycleValue() == 1);
        g_post->SetViewRequest(g_effects.raceViewWanted && g_effects.raceViewWanted());
        ViewPassFlag() = 1;
        g_post->RunViewPass();
        ViewPassFlag() = 0;
        g_post->RunBlurPass();
        DrawOverlayBucketPlain();
    } else if (shaders) {
        DrawTechniquePasses(false);
        ClearSmokeBatches();
    } else {
        DrawBucketsFixed();
        ClearSmokeBatches();
    }
}

}  // namespace

CFogState& FogState() { return g_fog; }
const CEffectBindings& EffectBindings() { return g_effect; }
CPostProcess* PostProcess() { return g_post; }
void SetPostProcess(CPostProcess* post) {
    g_post = post;
    OptionListeners().effectLevel = post ? SetPostGlareMode : nullptr;
    OptionListeners().postEffects = post ? ApplyPostEffectOptions : nullptr;
}
CFrameEffects& FrameEffects() { return g_effects; }

void SetDefaultRenderStates() {
    gfx::Device* device = RenderDevice();
    if (!device) return;
    gfx::RenderStates& s = device->States();
    s.lighting = true;
    s.cull = gfx::CullMode::Ccw;
    s.specularEnable = true;
    ResetFogStates();
    s.alphaBlend = true;
    s.srcBlend = gfx::Blend::SrcAlpha;
    s.destBlend = gfx::Blend::InvSrcAlpha;
    s.alphaRef = 1;
    s.alphaTest = true;
    s.alphaFunc = gfx::Compare::GreaterEqual;

    gfx::TextureStage& stage = device->Stage();
    stage.colorOp = gfx::TextureOp::Modulate;
    stage.colorArg1 = gfx::TextureArg::Texture;
    stage.colorArg2 = gfx::TextureArg::Diffuse;
    stage.alphaOp = gfx::TextureOp::SelectArg1;
    stage.alphaArg1 = gfx::TextureArg::Texture;

    gfx::SamplerStates& sampler = device->Sampler();
    sampler.magFilter = sampler.minFilter = sampler.mipFilter = gfx::Filter::Point;
    sampler.mipLodBias = -2.0f;
    sampler.maxMipLevel = 0;
}

void ResetFogStates() {
    g_fog = CFogState{0, kFogColor, kFogStart, kFogEnd};
    gfx::Device* device = RenderDevice();
    if (!device) return;
    gfx::RenderStates& s = device->States();
    s.fogEnable = false;
    s.fogStart = g_fog.start;
    s.fogEnd = g_fog.end;
    s.rangeFog = g_fog.enabled != 0;
}

CSceneLight& SceneLight() { return g_sceneLight; }
void ResetSceneLight() { g_sceneLight = kDefaultSceneLight; }

void RestoreFogEnable() {
    gfx::Device* device = RenderDevice();
    if (!device) return;
    device->States().fogEnable = g_fog.enabled != 0;
    device->States().rangeFog = g_fog.enabled != 0;
}

void SetDirectionalLight(float diffuse, float specular, float ambient) {
    gfx::Device* device = RenderDevice();
    if (!device) return;
    gfx::Light& light = device->States().light;
    light.direction = kLightDirection;
    light.diffuse = {diffuse, diffuse, diffuse, 0};
    light.specular = {specular, specular, specular, 0};
    light.ambient = {ambient, ambient, ambient, 0};
    device->States().lightEnable = true;
}

void SetupLights() { SetDirectionalLight(1.0f, 0.8f, 0.5f); }
void SetupLightsNoPost() { SetDirectionalLight(2.0f, 1.0f, 0.5f); }

bool LoadEffect(std::string& error) {
    g_effect = {};
    gfx::Device* device = RenderDevice();
    if (!device) {
        error = "no device";
        return false;
    }
    if (!device->LoadEffect(error)) return false;
    // Matrices bind to the matrix semantics only, vectors to COLOR0-COLOR3.
    auto matrix = [](const char* semantic) -> std::optional<gfx::EffectBinding> {
        auto b = gfx::FindEffectSemantic(semantic);
        return b && b->kind == gfx::EffectBinding::Kind::Matrix ? b : std::nullopt;
    };
    g_effect.world = matrix("world");
    g_effect.view = matrix("view");
    g_effect.projection = matrix("projection");
    g_effect.viewProjection = matrix("viewprojection");
    for (int i = 0; i < 4; ++i) {
        auto b = gfx::FindEffectSemantic(kColourSemantics[i]);
        if (b && b->kind == gfx::EffectBinding::Kind::Vector) g_effect.color[i] = b;
    }
    g_effect.loaded = true;
    return true;
}

void ReleaseEffect() { g_effect = {}; }

bool IsPostViewRequested() { return g_post && g_post->IsViewRequested(); }
bool IsPostViewActive() { return g_post && g_post->IsViewActive(); }
void SetPostGlareMode(int mode) {
    if (g_post) g_post->SetGlareMode(mode, GameOptions().GetEffectLevel());
}
void ApplyPostEffectOptions() {
    if (!g_post) return;
    g_post->SetGlareOn(GameOptions().IsGlareOn());
    if (GameOptions().IsBlurOn())
        g_post->BeginBlur();
    else
        g_post->ClearBlurOn();
}

int RenderFrame() {
    gfx::Device* device = RenderDevice();
    if (!device) return 0;
    PlayScreenFlash();

    ViewPassFlag() = 0;
    device->Clear(gfx::ClearTarget | gfx::ClearDepth, 0xFF000000, 1.0f);
    MarkPhase(2);

    if (g_effect.loaded) {
        const CFrameCamera& camera = FrameCamera();
        SetMatrixParam(*device, g_effect.view, camera.view);
        SetMatrixParam(*device, g_effect.projection, camera.projection);
        SetMatrixParam(*device, g_effect.viewProjection, camera.view * camera.projection);
        for (int i = 0; i < 3; ++i) {
            const gfx::Vec4& base = kEffectColours[i];
            const gfx::Vec4& scale = g_sceneLight.colourScale[i];
            const gfx::Vec4 colour{base.x * scale.x, base.y * scale.y, base.z * scale.z, base.w};
            if (g_effect.color[i]) device->SetEffectVector(g_effect.color[i]->vector, colour);
        }
    }
    UpdateFog();
    DrawScenePasses();
    if (g_effects.drawSparkTrails) g_effects.drawSparkTrails();
    if (g_effects.drawScreenBurst) g_effects.drawScreenBurst();

    MarkPhase(3);
    device->States().fogEnable = false;
    device->States().rangeFog = false;
    DrawSpriteQueue();
    MainFontGroups().Flush();
    MarkPhase(4);
    MarkPhase(5);
    device->Present();

    EndFrameQueues();
    MarkPhase(6);
    return 0;
}
