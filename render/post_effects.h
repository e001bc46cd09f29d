#pragma once
// Three screen effects on the race picture: a glare (a blurred, additive copy of the bright scene
// laid over the frame), an after-image (earlier frames fading over the current one while the car
// boosts) and an inset view (the scene from a second camera in a strip near the top).
//
// The renderer creates one object when the effect techniques run and the frame calls its passes;
// the race step starts, ticks and stops the after-image. Each effect has its own render targets
// (its group): a group that cannot be made leaves that effect off. Every pass leaves the device
// states, targets and viewport as it found them. Main thread only.

#include <array>
#include <cstdint>

#include "platform/gfx_device.h"
#include "render/device_resources.h"
#include "core/math.h"

class CPostEffects {
public:
    enum Flag : int32_t {
        kGlareReady = 1, kGlareOn = 2, kBlurReady = 4, kBlurOn = 8, kViewReady = 16, kViewOn = 32,
    };
    // Alpha of the first two glare quads and the offset radius of the blur taps.
    struct GlareRow {
        int32_t alpha0, alpha1;
        float radius;
    };
    static constexpr int kBlurFrames = 40;  // frames the after-image fades over
    static constexpr int kRadialVertices = 48;

    // Every group made for the options: a fine glare (feature switch 7 on and GLARE not 2) or a
    // rough one, the after-image and the inset view. Always 0: an effect whose group failed never
    // runs.
    int Create();
    void Release();

    void BeginGlare();  // on only when ready
    void EndGlare();
    // Asked for frame by frame by the renderer.
    void RequestGlare() { glareRequested_ = true; }
    void CancelGlare() { glareRequested_ = false; }
    bool IsGlareRequested() const { return glareRequested_; }
    bool IsGlareOn() const { return (flags_ & kGlareOn) != 0; }
    // Glare mode 1-5 (the effect level); -1 keeps the mode; other values change nothing. The mode
    // is kept whether or not the glare exists and applies whenever it draws.
    void SetGlareMode(int mode);
    int GlareMode() const { return glareMode_; }
    GlareRow CurrentGlareRow() const;
    bool Fine() const { return fine_; }
    int GlareSize() const { return glareSize_; }

    void BeginBlur();   // on only when ready; the after-image starts empty
    // The after-image shows in races only: its two screen-sized targets are dropped on the way to
    // the menus (the effect stays ready and keeps its switch; nothing is captured meanwhile) and
    // made again, empty, on the way into a race. A target that cannot be made then leaves the
    // after-image off, as at creation.
    void DropBlurTargets();
    void RemakeBlurTargets();
    // The glare's targets (a screen-sized one and the two small ones) go the same way to the
    // menus and come back on the way into a race, or at the first glare drawn outside a race
    // (the selection screens' machines); the glare stays ready meanwhile. Made again they start
    // empty; a target that cannot be made leaves the glare off, as at creation.
    void DropGlareTargets();
    void RemakeGlareTargets();
    void ClearBlurOn() { flags_ &= ~kBlurOn; }
    // A boost runs this step, at this strength (0-255; the fine variant scales it by the mode).
    void StartBlur(float alpha);
    // No boost this step: the after-image fades one step (never below none).
    void TickBlur();
    void StopBlur();
    bool BlurStarted() const { return blurStarted_; }
    int BlurFrames() const { return blurFrames_; }
    float BlurAlpha() const { return blurAlpha_; }
    // Before the scene: while the after-image shows, the scene is drawn into the capture target.
    void BeginBlurCapture();
    // After the scene: the after-image composite, and the frame back onto the saved target.
    void RenderBlur();

    void BeginView();   // on only when ready
    void EndView();
    bool IsViewOn() const { return (flags_ & kViewOn) != 0; }
    void RequestView();  // only while the view is on
    void CancelView() { viewRequested_ = false; }
    bool IsViewRequested() const { return viewRequested_; }

    // The glare pass, in place of draw type 17: only when on and requested.
    void RenderGlare();
    // The inset view: only when on and requested; it turns the glare off for the frame.
    void RenderView();

    int Flags() const { return flags_; }
    // Where the inset view's labels project to: its target's viewport and projection.
    Viewport ViewViewport() const;
    Matrix ViewProjection() const;

    // The quad vertices the passes draw (tests).
    std::array<gfx::VertexPct, 4> GlareQuad(int index) const;
    std::array<gfx::VertexPct, kRadialVertices> RadialVertices(int strength) const;

private:
    bool CreateGlare(gfx::Device& device);
    bool CreateBlur(gfx::Device& device);
    bool CreateView(gfx::Device& device);
    void ReleaseGlare();
    void ReleaseBlur();
    void ReleaseView();
    void DrawQuad(gfx::Device& device, const std::array<gfx::VertexPct, 4>& quad, gfx::TextureId texture,
                  const Matrix& world);
    float NextJitter();

    using Texture = UniqueDeviceObject<gfx::TextureId>;
    using Depth = UniqueDeviceObject<gfx::DepthId>;

    int32_t flags_ = 0;
    bool glareRequested_ = false;
    int32_t glareMode_ = 3;
    bool fine_ = false;
    int32_t glareSize_ = 128;
    float glareTexelStep_ = 1.0f / 64;
    float glareOrtho_ = 1.94f;
    Texture sceneTarget_;
    std::array<Texture, 2> glareTargets_;
    Depth glareDepth_;

    Texture captureTarget_, afterImage_;
    gfx::SurfaceId savedSurface_;
    bool capturing_ = false;
    bool blurStarted_ = false;
    int32_t blurFrames_ = 0;
    float blurAlpha_ = 0;
    float backWidth_ = 0, backHeight_ = 0;

    Texture viewTarget_;
    Depth viewDepth_;
    int32_t viewWidth_ = 0, viewHeight_ = 0;
    bool viewRequested_ = false;

    uint32_t jitterState_ = 1;  // the glare's own random numbers: the game's stay with the race
};

// The object of the run; null when the effect techniques do not run.
CPostEffects* PostEffects();
// Makes and creates it (InitRenderer, after the effect); Release destroys it.
void CreatePostEffects();
void ReleasePostEffects();
