/*
 * Draws one frame in a fixed order. It clears the target, feeds the camera matrices and the scaled
 * light colours to the loaded effect, sets the fog, draws the queued buckets, then draws the
 * sparks, the burst, the sprites, the fonts and the top notice, queues the present and empties the
 * queues. The fog state, effect bindings, inset-view flag and scene light live here and are
 * reached by other files through the accessor functions. LoadEffect must succeed before the frame
 * uses the effect; until then the matrix and colour uploads are skipped. RestoreFogEnable puts the
 * fog flags back after a bucket preset has switched them off.
 */
#include "render/render_frame.h"

#include <chrono>
#include <string>

#include "core/frame_timer.h"
#include "core/game_options.h"
#include "render/font_group.h"
#include "core/scene_state.h"
#include "render/gamma_ramp.h"
#include "render/post_effects.h"
#include "render/projection.h"
#include "render/render_device.h"
#include "render/render_queue.h"
#include "render/screen_burst.h"
#include "render/smoke_effect.h"
#include "render/spark_trails.h"
#include "render/sprite_queue.h"
#include "render/texture_archive.h"
#include "render/top_notice.h"

namespace {

// Read by UpdateFog each frame through FogState(). ResetFogStates overwrites it with the defaults
// below, and so does SetDefaultRenderStates through it.
CFogState g_fog{};
CEffectBindings g_effect;
uint8_t g_raceWantsInsetView = 0;
// Unit colour scales, so the effect colours go out unchanged until the race writes its own scales.
constexpr CSceneLight kDefaultSceneLight{{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}, kEffectLightDirection};
CSceneLight g_sceneLight = kDefaultSceneLight;

constexpr gfx::Argb kFogColor = 0xFFFFFFFF;
// Only the defaults ResetFogStates writes. UpdateFog may push both further out with camera
// distance.
constexpr float kFogStart = 4000, kFogEnd = 10000;

// Light 0: directional, shared by every set-up.
constexpr gfx::Vec3 kLightDirection{0.577f, -0.577f, 0.577f};

// The light intensities the effect reads: COLOR0 specular, COLOR1 diffuse, COLOR2 ambient.
constexpr gfx::Vec4 kEffectColours[3] = {{1, 1, 1, 1}, {0.8f, 0.8f, 0.8f, 1}, {0.5f, 0.5f, 0.5f, 1}};

// Binding i of CEffectBindings::color matches semantic i. RenderFrame fills 0-2 from
// kEffectColours, and the queue's DrawEntry sends COLOR3 per entry.
constexpr const char* kColourSemantics[4] = {"COLOR0", "COLOR1", "COLOR2", "COLOR3"};

void MarkPhase(int mark) {
    // Does nothing when no frame timer exists.
    if (CFrameTimer* timer = FrameTimer()) timer->MarkPhase(mark);
}

void SetMatrixParam(gfx::Device& device, const std::optional<gfx::EffectBinding>& binding, const Matrix& m) {
    // A semantic the effect lacks, or one bound to a non-matrix parameter, leaves that parameter
    // untouched.
    if (binding && binding->kind == gfx::EffectBinding::Kind::Matrix) device.SetEffectMatrix(binding->matrix, ToDeviceMatrix(m));
}

// The screen burst's flash: an inverted gamma lookup while its counter runs, the stored one once
// it ends. The glare is asked for in every frame the inversion does not run.
void PlayScreenFlash() {
    bool inverted = false;
    CGammaRamp* ramp = GammaRamp();
    if (CScreenBurst* burst = ScreenBurst()) {
        if (burst->Active() && burst->Counter() > 0) {
            // The flash counts as inverted only when the ramp exists and accepts the step. Without
            // a ramp the glare is still requested.
            inverted = ramp && ramp->SetInvertStep(burst->Counter());
        } else if (burst->RestorePending()) {
            // The stored ramp is applied once, and the pending flag is cleared even without a
            // ramp, so the restore never repeats.
            if (ramp) ramp->Apply();
            burst->ClearRestorePending();
        }
    }
    if (CPostEffects* post = PostEffects()) {
        if (inverted)
            post->CancelGlare();
        else
            post->RequestGlare();
    }
}

// Picks one of three paths. With shaders and a post-processing object, buckets 0-17 take their
// techniques and the overlay bucket is drawn plainly after the view and blur. With shaders alone,
// all 19 buckets take their techniques. Without shaders, every bucket uses the fixed-function
// path. ClearSmokeEffects follows the bucket passes in each path.
void DrawScenePasses() {
    const bool shaders = GameOptions().GetShaderFlag() != 0;
    CPostEffects* post = PostEffects();
    if (shaders && post) {
        post->BeginBlurCapture();
        // The inset view is settled before the scene: a frame that shows it has no glare.
        if (GameOptions().GetCycleValue() == 1)
            post->BeginView();
        else
            post->EndView();
        if (SceneState().current == kSceneRace && g_raceWantsInsetView)
            post->RequestView();
        else
            post->CancelView();
        // Glare is dropped only when the view is both switched on and requested this frame.
        if (post->IsViewOn() && post->IsViewRequested()) post->CancelGlare();
        DrawTechniquePasses(true);
        ClearSmokeEffects();
        // While set, draw types 0-5 skip the effect and the overlay bucket is skipped. It is
        // cleared right after, so the blur and later draws use the normal path.
        ViewPassFlag() = 1;
        post->RenderView();
        ViewPassFlag() = 0;
        post->RenderBlur();
        DrawOverlayBucketPlain();
    } else if (shaders) {
        DrawTechniquePasses(false);
        ClearSmokeEffects();
    } else {
        DrawBucketsFixed();
        ClearSmokeEffects();
    }
}

}  // namespace

CFogState& FogState() { return g_fog; }
const CEffectBindings& EffectBindings() { return g_effect; }
uint8_t& RaceWantsInsetView() { return g_raceWantsInsetView; }

void SetDefaultRenderStates() {
    gfx::Device* device = RenderDevice();
    if (!device) return;
    gfx::RenderStates& s = device->States();
    s.lighting = true;
    s.cull = gfx::CullMode::Ccw;
    s.specularEnable = true;
    // Also resets the fog state, so course fog set before this call is lost.
    ResetFogStates();
    s.alphaBlend = true;
    s.srcBlend = gfx::Blend::SrcAlpha;
    s.destBlend = gfx::Blend::InvSrcAlpha;
    // An alpha reference of 1 with GreaterEqual rejects only texels whose alpha is 0.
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
    // A negative bias picks sharper mip levels.
    sampler.mipLodBias = -2.0f;
    sampler.maxMipLevel = 0;
}

void ModulateTextureByDiffuse(gfx::TextureStage& stage) {
    stage.colorOp = stage.alphaOp = gfx::TextureOp::Modulate;
    stage.colorArg1 = stage.alphaArg1 = gfx::TextureArg::Texture;
    stage.colorArg2 = stage.alphaArg2 = gfx::TextureArg::Diffuse;
}

void ResetFogStates() {
    g_fog = CFogState{0, kFogColor, kFogStart, kFogEnd};
    gfx::Device* device = RenderDevice();
    if (!device) return;
    gfx::RenderStates& s = device->States();
    s.fogEnable = false;
    s.fogStart = g_fog.start;
    s.fogEnd = g_fog.end;
    // The fog state was just zeroed, so range fog ends up off here.
    s.rangeFog = g_fog.enabled != 0;
}

CSceneLight& SceneLight() { return g_sceneLight; }
void ResetSceneLight() { g_sceneLight = kDefaultSceneLight; }

void RestoreFogEnable() {
    gfx::Device* device = RenderDevice();
    if (!device) return;
    // Only the enable flags are restored; start, end and colour stay as UpdateFog last set them.
    device->States().fogEnable = g_fog.enabled != 0;
    device->States().rangeFog = g_fog.enabled != 0;
}

void SetDirectionalLight(float diffuse, float specular, float ambient) {
    gfx::Device* device = RenderDevice();
    if (!device) return;
    gfx::Light& light = device->States().light;
    light.direction = kLightDirection;
    // Each colour has w set to 0, and every channel takes the same intensity.
    light.diffuse = {diffuse, diffuse, diffuse, 0};
    light.specular = {specular, specular, specular, 0};
    light.ambient = {ambient, ambient, ambient, 0};
    device->States().lightEnable = true;
}

void SetupLights() { SetDirectionalLight(1.0f, 0.8f, 0.5f); }
// Twice the diffuse and specular of SetupLights, with the same ambient.
void SetupLightsNoPost() { SetDirectionalLight(2.0f, 1.0f, 0.5f); }

bool LoadEffect(std::string& error) {
    // Bindings are cleared first, so any failure below leaves loaded false and the frame draws
    // without the effect.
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
        // A semantic found with the wrong kind counts as absent, so SetMatrixParam and DrawEntry
        // skip it.
        return b && b->kind == gfx::EffectBinding::Kind::Matrix ? b : std::nullopt;
    };
    g_effect.world = matrix("world");
    g_effect.view = matrix("view");
    g_effect.projection = matrix("projection");
    g_effect.viewProjection = matrix("viewprojection");
    for (int i = 0; i < 4; ++i) {
        auto b = gfx::FindEffectSemantic(kColourSemantics[i]);
        // COLOR slots of any kind other than Vector stay empty.
        if (b && b->kind == gfx::EffectBinding::Kind::Vector) g_effect.color[i] = b;
    }
    // Set only after every lookup, so it means the device effect loaded and the search ran.
    g_effect.loaded = true;
    return true;
}

void ReleaseEffect() { g_effect = {}; }

bool IsPostViewRequested() { return PostEffects() && PostEffects()->IsViewRequested(); }
bool IsPostViewActive() { return PostEffects() && PostEffects()->IsViewOn(); }
void SetPostGlareMode(int mode) {
    if (CPostEffects* post = PostEffects()) post->SetGlareMode(mode);
}
void ApplyPostEffectOptions() {
    CPostEffects* post = PostEffects();
    if (!post) return;
    if (GameOptions().IsGlareOn())
        post->BeginGlare();
    else
        post->EndGlare();
    if (GameOptions().IsBlurOn())
        post->BeginBlur();
    else
        post->ClearBlurOn();
}

int RenderFrame() {
    gfx::Device* device = RenderDevice();
    // No device means nothing is drawn and the queues are not emptied.
    if (!device) return 0;
    PlayScreenFlash();

    // Cleared at frame start so the whole scene can use the effect unless DrawScenePasses sets it
    // again.
    ViewPassFlag() = 0;
    // Target to opaque black and depth to 1.0, the farthest value.
    device->Clear(gfx::ClearTarget | gfx::ClearDepth, 0xFF000000, 1.0f);
    MarkPhase(2);

    if (g_effect.loaded) {
        const CFrameCamera& camera = FrameCamera();
        SetMatrixParam(*device, g_effect.view, camera.view);
        SetMatrixParam(*device, g_effect.projection, camera.projection);
        // View times projection, in that order.
        SetMatrixParam(*device, g_effect.viewProjection, camera.view * camera.projection);
        for (int i = 0; i < 3; ++i) {
            const gfx::Vec4& base = kEffectColours[i];
            const gfx::Vec4& scale = g_sceneLight.colourScale[i];
            // Each RGB channel is the base times the race's scale, while w keeps the base. For
            // example, diffuse base 0.8 with scale 0.5 sends 0.4.
            const gfx::Vec4 colour{base.x * scale.x, base.y * scale.y, base.z * scale.z, base.w};
            if (g_effect.color[i]) device->SetEffectVector(g_effect.color[i]->vector, colour);
        }
    }
    // Runs before the scene passes, which turn fog off per preset and restore it from the values
    // set here.
    UpdateFog();
    DrawScenePasses();
    if (CSparkTrails* sparks = SparkTrails()) sparks->Draw();
    if (CScreenBurst* burst = ScreenBurst()) burst->Draw();

    MarkPhase(3);
    // Everything drawn from here on (sprites, fonts, the notice) is unfogged.
    device->States().fogEnable = false;
    device->States().rangeFog = false;
    DrawSpriteQueue();
    MainFontGroups().Flush();
    DrawTopNotice();
    MarkPhase(4);
    MarkPhase(5);
    // Only queued here; ShowQueuedFrame or the next frame's present puts it up.
    device->QueuePresent();
    EndTextureFrame();

    // Counts are zeroed only after the present is queued, so the passes above saw every entry.
    EndFrameQueues();
    MarkPhase(6);
    return 0;
}

void ShowQueuedFrame(int64_t waitMicroseconds) {
    if (gfx::Device* device = RenderDevice()) device->ShowQueuedFrame(std::chrono::microseconds(waitMicroseconds));
}
