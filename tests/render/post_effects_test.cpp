// Post-processing on the recording device: which groups are made and how, groups that cannot be
// made, the glare mode, the after-image's fade, what each pass draws into which target, and that
// each pass leaves the device's states, targets and viewport as it found them.

#include "render/post_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "core/app.h"
#include "core/effect_options.h"
#include "core/game_options.h"
#include "core/scene_state.h"
#include "render/model_library.h"
#include "render/projection.h"
#include "render/render_frame.h"
#include "render/render_queue.h"
#include "tests/render/render_test_scene.h"

namespace {

using Draw = fake::RecordingDevice::DrawCall;

// Everything a pass must leave as it found it.
struct DeviceSnapshot {
    // Together the fields cover every device state a pass could touch, and the defaulted ==
    // compares all of them.
    gfx::RenderStates states;
    gfx::TextureStage stage;
    gfx::SamplerStates sampler;
    gfx::Matrix world, view, projection;
    gfx::TextureId texture;
    gfx::SurfaceId target;
    gfx::DepthId depth;
    gfx::Viewport viewport;
    gfx::EffectParams effect;
    // Reads each state from the device at construction, so a snapshot taken before a pass can be
    // compared with one taken after.
    explicit DeviceSnapshot(const gfx::Device& d)
        : states(d.States()), stage(d.Stage()), sampler(d.Sampler()), world(d.Transform(gfx::TransformKind::World)),
          view(d.Transform(gfx::TransformKind::View)), projection(d.Transform(gfx::TransformKind::Projection)),
          texture(d.Texture()), target(d.RenderTarget()), depth(d.DepthSurface()), viewport(d.GetViewport()),
          effect(d.Effect()) {}
    bool operator==(const DeviceSnapshot&) const = default;
};

// States no pass sets back to by accident: culling and addressing other than the defaults, a
// narrower viewport, a camera of its own.
void MakeUnusual(gfx::Device& d) {
    d.States().cull = gfx::CullMode::Cw;
    d.States().alphaBlend = true;
    d.States().srcBlend = gfx::Blend::One;
    d.States().destBlend = gfx::Blend::SrcColor;
    d.States().lighting = true;
    d.Sampler().addressU = gfx::Address::Clamp;
    d.Sampler().magFilter = gfx::Filter::Linear;
    d.Stage().alphaOp = gfx::TextureOp::Add;
    d.SetTransform(gfx::TransformKind::View, ToDeviceMatrix(MatrixTranslation(1, 2, 3)));
    // A 300 × 200 viewport at (4, 5) is not the full 640 × 480 screen, so a pass that sets the
    // full screen back instead of the previous viewport is caught.
    d.SetViewport({4, 5, 300, 200, 0, 1});
}

int VertexAlpha(const Draw& d, int vertex = 0) {
    gfx::VertexPct v{};
    // The recorded vertices are raw bytes, and memcpy reads one vertex out without relying on
    // their alignment.
    std::memcpy(&v, d.vertices.data() + size_t(vertex) * sizeof v, sizeof v);
    // The diffuse colour keeps alpha in its top byte, so 0xE0FFFFFF gives 224.
    return int(v.diffuse >> 24);
}

class PostEffectsTest : public RenderScene {
protected:
    void SetUp() override {
        GameOptions().SetDefaults();  // quality preset 4: glare (fine), after-image, boost tail
        GetEffectOptionEx().SetDefaults();
        // Cleared so that no test inherits a pause-menu state.
        SceneState().raceInPauseMenu = 0;
    }
    void TearDown() override {
        // The post effects are global, so each test releases them and sets the options back.
        ReleasePostEffects();
        GameOptions().SetDefaults();
        GetEffectOptionEx().SetDefaults();
    }

    CPostEffects& Made() {
        // Creates the global post effects from the current options and returns them.
        CreatePostEffects();
        return *PostEffects();
    }
    gfx::SurfaceId SurfaceSized(int w, int h) {
        for (const auto& [id, t] : device.textures)
            if (t.renderTarget && t.width == w && t.height == h) return gfx::SurfaceId{id};
        return {};
    }
};

TEST(PostEffectsGroups, GlareIsFineOrRoughBySwitchAndOptionAndSizedByTheScreen) {
    struct Case {
        int preset, glareOption, width, height;
        bool fine;
        int size;
    };
    // At 640 wide the fine glare target is 256 and at 800 wide it is 512; glare option 2, or
    // preset 3, gives the rough glare at 128.
    const Case kCases[] = {
        {4, 3, 640, 480, true, 256}, {4, 3, 800, 600, true, 512}, {4, 2, 800, 600, false, 128},
        {3, 3, 1024, 768, false, 128},  // boost-tail switch off
    };
    for (const Case& c : kCases) {
        // Not a fixture: each case makes its own device at the case's size and its own
        // CPostEffects.
        fake::RecordingDevice device(c.width, c.height);
        ScopedRenderDevice scoped(&device);
        // The screen globals and options are set to match the device before Create reads them, and
        // they are set back after the loop.
        ScreenWidth = c.width;
        ScreenHeight = c.height;
        GameOptions().SetDefaults();
        GameOptions().SetQualityPreset(c.preset);
        GetEffectOptionEx().value[CEffectOptionEx::Glare] = c.glareOption;
        CPostEffects post;
        post.Create();
        EXPECT_EQ(post.Fine(), c.fine) << c.preset << "/" << c.glareOption << " at " << c.width;
        EXPECT_EQ(post.GlareSize(), c.size) << c.preset << "/" << c.glareOption << " at " << c.width;
        // All three groups are ready after Create, but none of their effects is switched on yet.
        EXPECT_EQ(post.Flags(), CPostEffects::kGlareReady | CPostEffects::kBlurReady | CPostEffects::kViewReady);
        post.Release();
        // Release frees every render target and depth surface the groups made.
        EXPECT_TRUE(device.textures.empty() && device.depthSurfaces.empty()) << "every target released";
    }
    ScreenWidth = 640;
    ScreenHeight = 480;
    GameOptions().SetDefaults();
    GetEffectOptionEx().SetDefaults();
}

TEST_F(PostEffectsTest, AGroupThatCannotBeMadeLeavesOnlyItsEffectOff) {
    device.refuseDepthSurfaces = true;  // the glare and the inset view need depth surfaces
    CPostEffects& post = Made();
    // The after-image needs no depth surface, so its group is the only one ready.
    EXPECT_EQ(post.Flags(), CPostEffects::kBlurReady);
    post.BeginGlare();
    post.BeginView();
    post.BeginBlur();
    // The Begin calls turn on only the effects whose group exists.
    EXPECT_EQ(post.Flags(), CPostEffects::kBlurReady | CPostEffects::kBlurOn);
    post.SetGlareMode(5);  // kept for a glare that does not exist: nothing is written
    EXPECT_EQ(post.GlareMode(), 5);
    device.ClearLog();
    post.RequestGlare();
    post.RequestView();
    post.RenderGlare();
    post.RenderView();
    // With no glare group and no view group, nothing is drawn.
    EXPECT_TRUE(device.draws.empty());
    EXPECT_FALSE(post.IsViewRequested()) << "a view that is not on cannot be asked for";
}

TEST_F(PostEffectsTest, TheGlareModeIsKeptAndPicksItsRowFromTheGlaresTable) {
    ReleasePostEffects();
    CPostEffects post;
    // The mode is stored even before Create.
    post.SetGlareMode(5);  // before the glare exists
    post.Create();
    ASSERT_TRUE(post.Fine());
    struct Case {
        int set, mode, alpha1;
        float radius;
    };
    // −1, 0 and 6 leave the mode at 5, while 1 and 4 are taken and pick their own rows.
    const Case kCases[] = {{-1, 5, 26, 0.006f}, {0, 5, 26, 0.006f}, {6, 5, 26, 0.006f}, {1, 1, 16, 0.003f},
                           {4, 4, 22, 0.005f}};
    for (const Case& c : kCases) {
        post.SetGlareMode(c.set);
        EXPECT_EQ(post.GlareMode(), c.mode) << "set " << c.set;
        EXPECT_EQ(post.CurrentGlareRow().alpha1, c.alpha1) << "set " << c.set;
        EXPECT_FLOAT_EQ(post.CurrentGlareRow().radius, c.radius) << "set " << c.set;
        // Quad 1's vertices carry alpha1 over white, so alpha 26 gives 0x1AFFFFFF.
        EXPECT_EQ(post.GlareQuad(1)[0].diffuse, uint32_t(c.alpha1) << 24 | 0xFFFFFF);
    }
    post.Release();
}

TEST_F(PostEffectsTest, TheAfterImageFadesOverFortyFramesInFortiethsAndNeverBelowNone) {
    GameOptions().SetQualityPreset(3);  // rough: the after-image laid straight over the frame
    CPostEffects& post = Made();
    post.BeginBlur();
    // Starting at 224 sets 40 frames to fade over.
    post.StartBlur(224);
    post.BeginBlurCapture();
    post.RenderBlur();
    EXPECT_EQ(post.BlurFrames(), 40);
    std::vector<int> alphas;
    for (int frame = 0; frame < 45; ++frame) {
        // Each tick takes one frame off before the frame is drawn.
        post.TickBlur();
        device.ClearLog();
        post.BeginBlurCapture();
        post.RenderBlur();
        if (!device.draws.empty()) alphas.push_back(VertexAlpha(device.draws[0]));
    }
    EXPECT_EQ(post.BlurFrames(), 0);
    // There are 39 draws: after the first tick 39 frames remain, and once the count reaches 0
    // nothing is drawn.
    ASSERT_EQ(alphas.size(), 39u) << "drawn while frames remain";
    for (size_t i = 0; i < alphas.size(); ++i)
        EXPECT_EQ(alphas[i], int(float(39 - int(i)) * 224 * 0.025f)) << "frame " << i;
    post.StartBlur(224);
    // A new start resets the alpha to its full value.
    EXPECT_FLOAT_EQ(post.BlurAlpha(), 224);
}

TEST_F(PostEffectsTest, TheAfterImageTargetsAreDroppedOutsideRacesAndMadeAgainEmpty) {
    GameOptions().SetQualityPreset(3);
    CPostEffects& post = Made();
    post.BeginBlur();
    // Counts render targets the size of the back buffer; the after-image owns two of them.
    auto screenTargets = [&] {
        int n = 0;
        for (const auto& [id, t] : device.textures)
            n += t.renderTarget && t.width == device.BackBufferWidth() && t.height == device.BackBufferHeight();
        return n;
    };
    const int made = screenTargets();
    auto frame = [&] {
        post.BeginBlurCapture();
        post.RenderBlur();
    };
    post.StartBlur(224);
    frame();
    ASSERT_EQ(post.BlurFrames(), 40);

    // The two screen-sized targets are freed.
    post.DropBlurTargets();
    EXPECT_EQ(screenTargets(), made - 2);
    EXPECT_EQ(post.Flags() & (CPostEffects::kBlurReady | CPostEffects::kBlurOn),
              CPostEffects::kBlurReady | CPostEffects::kBlurOn) << "the effect and its switch are kept";
    EXPECT_EQ(post.BlurFrames(), 0) << "the after-image in progress ends";
    const gfx::SurfaceId target = device.RenderTarget();
    device.ClearLog();
    post.StartBlur(224);
    frame();
    // With no targets, a started after-image draws nothing, and the capture leaves the render
    // target as it was.
    EXPECT_TRUE(device.draws.empty());
    EXPECT_EQ(device.RenderTarget(), target);
    // Ends the after-image so that the remade targets start empty.
    post.StopBlur();

    post.RemakeBlurTargets();
    // The second remake finds the targets present and makes no more.
    post.RemakeBlurTargets();
    EXPECT_EQ(screenTargets(), made) << "made once";
    post.StartBlur(224);
    frame();
    EXPECT_EQ(post.BlurFrames(), 40);

    post.DropBlurTargets();
    device.refuseRenderTargets = true;
    // When the device refuses a remake, the effect is switched off entirely.
    post.RemakeBlurTargets();
    EXPECT_EQ(post.Flags() & (CPostEffects::kBlurReady | CPostEffects::kBlurOn), 0) << "off, as at creation";
    EXPECT_EQ(screenTargets(), made - 2);
}

TEST_F(PostEffectsTest, TheGlareTargetsAreDroppedOutsideRacesAndMadeAgainByARaceOrTheFirstGlareDrawn) {
    LoadModels({92});
    SetDefaultRenderStates();
    CPostEffects& post = Made();
    ASSERT_TRUE(post.Fine());
    post.BeginGlare();
    const int made = int(device.textures.size());
    // Queues one glare source, renders the glare, and returns how many draws it made.
    auto glareWithSource = [&] {
        QueueAlphaMesh(MakePartHandle(92, 1), 0.8f);
        device.ClearLog();
        post.RenderGlare();
        EndFrameQueues();
        return device.draws.size();
    };
    const size_t drawn = glareWithSource();
    ASSERT_GT(drawn, 0u);

    post.DropGlareTargets();
    EXPECT_EQ(int(device.textures.size()), made - 3) << "the screen-sized target and the two small ones";
    EXPECT_TRUE(post.IsGlareOn()) << "the effect and its switch are kept";
    device.ClearLog();
    // A frame with no queued source does not remake the dropped targets.
    post.RenderGlare();
    EXPECT_TRUE(device.draws.empty());
    EXPECT_EQ(int(device.textures.size()), made - 3) << "a frame without glare makes nothing";
    EXPECT_EQ(glareWithSource(), drawn) << "the first glare drawn makes them again";
    EXPECT_EQ(int(device.textures.size()), made);

    post.DropGlareTargets();
    post.RemakeGlareTargets();
    post.RemakeGlareTargets();
    EXPECT_EQ(int(device.textures.size()), made) << "made once, as on the way into a race";

    post.DropGlareTargets();
    device.refuseRenderTargets = true;
    // With the device refusing, the first glare drawn cannot remake its targets, so it draws
    // nothing and the effect is switched off.
    EXPECT_EQ(glareWithSource(), 0u);
    EXPECT_EQ(post.Flags() & (CPostEffects::kGlareReady | CPostEffects::kGlareOn), 0) << "off, as at creation";
}

TEST_F(PostEffectsTest, TheFineAfterImageTakesTheModesStrengthAndDrawsARadialFrame) {
    CPostEffects& post = Made();
    ASSERT_TRUE(post.Fine());
    post.SetGlareMode(1);
    // In glare mode 1 the fine after-image starts at 0.8 of the given alpha, so 200 gives 160.
    post.StartBlur(200);
    EXPECT_FLOAT_EQ(post.BlurAlpha(), 160);
    const auto radial = post.RadialVertices(200);
    int outer = 0, inner = 0, centre = 0;
    // The frame has 48 vertices: four at the centre, some at ±0.1 in both x and y, and the rest on
    // the outside.
    for (const gfx::VertexPct& v : radial) {
        const int alpha = int(v.diffuse >> 24);
        // Each vertex samples the screen where it lies, scaled by 0.97, so x = 0.97 gives u = 1.
        EXPECT_NEAR(v.u, (v.x / 0.97f + 1) / 2, 1e-6f) << "every point samples its own place";
        EXPECT_NEAR(v.v, (1 - v.y / 0.97f) / 2, 1e-6f);
        if (v.x == 0 && v.y == 0) {
            ++centre;
            EXPECT_EQ(alpha, 0);
        } else if (std::fabs(v.x) == 0.1f && std::fabs(v.y) == 0.1f) {
            ++inner;
            // Inner points take 0.2509804 of the alpha, so 200 gives 50.
            EXPECT_EQ(alpha, int(200 * 0.2509804f));
        } else {
            ++outer;
            EXPECT_EQ(alpha, 200);
        }
    }
    EXPECT_EQ(centre, 4);
    EXPECT_EQ(inner + outer + centre, 48);
}

TEST_F(PostEffectsTest, EachPassLeavesTheDeviceAsItFoundIt) {
    // Both the rough path and the fine path run every pass.
    for (int preset : {3, 4}) {  // rough and fine
        GameOptions().SetQualityPreset(preset);
        ReleasePostEffects();
        CPostEffects& post = Made();
        post.BeginGlare();
        post.BeginBlur();
        post.BeginView();
        post.StartBlur(224);
        post.RequestGlare();
        post.RequestView();
        // The unusual states are set after the effects begin, so each pass must put them back
        // rather than leave fixed values.
        MakeUnusual(device);
        const DeviceSnapshot before(device);
        device.ClearLog();

        post.RenderGlare();
        EXPECT_FALSE(device.draws.empty());
        EXPECT_TRUE(DeviceSnapshot(device) == before) << "glare, preset " << preset;

        post.BeginBlurCapture();
        EXPECT_NE(device.RenderTarget(), before.target) << "the scene goes to the capture target";
        // The viewport is set back before rendering, so only RenderBlur's own changes are
        // compared.
        device.SetViewport(before.viewport);
        post.RenderBlur();
        EXPECT_TRUE(DeviceSnapshot(device) == before) << "after-image, preset " << preset;
        // The second round draws a fading after-image.
        post.TickBlur();
        post.BeginBlurCapture();
        device.SetViewport(before.viewport);
        post.RenderBlur();
        EXPECT_TRUE(DeviceSnapshot(device) == before) << "fading after-image, preset " << preset;

        post.RenderView();
        EXPECT_TRUE(DeviceSnapshot(device) == before) << "inset view, preset " << preset;
        // By the end of the view pass, the glare request made above is gone.
        EXPECT_FALSE(post.IsGlareRequested()) << "no glare in a frame with the inset view";
    }
}

TEST_F(PostEffectsTest, GlareDrawsVisibleSourcesThenShrinksBlursAndAddsThemOntoTheFrame) {
    LoadModels({92});
    CPostEffects& post = Made();
    post.BeginGlare();
    QueueAlphaMesh(MakePartHandle(92, 1), 0.8f);
    device.ClearLog();
    post.RenderGlare();

    ASSERT_FALSE(device.clears.empty());
    // The glare renders its sources into its own scene target, not into the back buffer.
    const gfx::SurfaceId scene = device.clears[0].target;
    EXPECT_NE(scene, device.BackBuffer());
    EXPECT_EQ(device.clears[0].flags, gfx::ClearTarget) << "the scene's depth is kept to hide covered sources";
    const Draw& source = device.draws.front();
    EXPECT_EQ(source.target, scene);
    // Sources are drawn against the back buffer's depth, so a source behind scene geometry stays
    // hidden.
    EXPECT_EQ(source.depth, device.BackBufferDepth());
    EXPECT_TRUE(source.states.zEnable);
    EXPECT_FLOAT_EQ(source.states.light.ambient.r, 0.8f) << "lit at the source's own intensity";

    // Quad 0 and the persistence quad into one small target, nine blur taps of it into the other,
    // which is added onto the frame.
    std::vector<const Draw*> quads;
    for (const Draw& d : device.draws)
        if (d.kind == fake::RecordingDevice::DrawKind::Memory) quads.push_back(&d);
    // There are twelve quads: quad 0, the persistence quad, nine blur taps and the composite.
    ASSERT_EQ(quads.size(), 12u);
    EXPECT_EQ(quads[0]->states.destBlend, gfx::Blend::One);
    // The persistence quad is alpha-tested at 32.
    EXPECT_EQ(quads[1]->states.alphaRef, 32);
    const gfx::TextureId blurred = quads[1]->texture, shrunk = quads[2]->texture;
    EXPECT_NE(blurred, shrunk);
    // Quads 2 to 10 are the taps, and all of them sample the shrunk target.
    for (int i = 2; i < 11; ++i) EXPECT_EQ(quads[size_t(i)]->texture, shrunk) << "tap " << i - 2;
    const Draw& composite = *quads.back();
    EXPECT_EQ(composite.texture, blurred);
    EXPECT_EQ(composite.target, device.BackBuffer());
    // The composite covers the full 640 × 480 screen.
    EXPECT_EQ(composite.viewport, gfx::Viewport(0, 0, 640, 480, 0, 1));
    EXPECT_EQ(composite.states.destBlend, gfx::Blend::One) << "added onto the frame";
    EXPECT_FALSE(composite.states.zEnable);
    EXPECT_EQ(composite.sampler.addressU, gfx::Address::Clamp);
    // The pass leaves the glare source mark at 0 for the next frame.
    EXPECT_EQ(GlareSourceMark(), 0u);
}

// The fine glare keeps nothing from frame to frame (its persistence quad never passes the alpha
// test): a frame without glare sources would add nothing, so nothing is drawn, and the next glare
// shimmers as it would have. The rough glare's persistence is drawn in every frame.
TEST_F(PostEffectsTest, AFineGlareWithoutSourcesDrawsNothingAndKeepsItsShimmer) {
    LoadModels({92});
    SetDefaultRenderStates();  // the alpha test passes alphas from its reference up
    // Queues one source, renders, ends the frame, and returns the world matrices of the memory
    // quads, whose changes show the shimmer.
    auto tapsOfNextGlare = [this](CPostEffects& post) {
        QueueAlphaMesh(MakePartHandle(92, 1), 0.8f);
        device.ClearLog();
        post.RenderGlare();
        EndFrameQueues();
        std::vector<gfx::Matrix> taps;
        for (const Draw& d : device.draws)
            if (d.kind == fake::RecordingDevice::DrawKind::Memory) taps.push_back(d.world);
        return taps;
    };
    CPostEffects& post = Made();
    ASSERT_TRUE(post.Fine());
    post.BeginGlare();
    const std::vector<gfx::Matrix> first = tapsOfNextGlare(post);
    // A frame with a source draws all twelve quads.
    ASSERT_EQ(first.size(), 12u);
    device.ClearLog();
    // No source is queued in this frame.
    post.RenderGlare();
    EXPECT_TRUE(device.draws.empty());
    // Not even the glare's own target is cleared.
    EXPECT_TRUE(device.clears.empty());
    const std::vector<gfx::Matrix> afterSkip = tapsOfNextGlare(post);

    // The same three frames with a source in each: the third's taps are where the skip left them.
    ReleasePostEffects();
    CPostEffects& again = Made();
    again.BeginGlare();
    tapsOfNextGlare(again);
    tapsOfNextGlare(again);
    // The third frame of the run with a skipped frame matches the third frame of a run with a
    // source in every frame.
    EXPECT_EQ(tapsOfNextGlare(again), afterSkip);

    GameOptions().SetQualityPreset(3);
    ReleasePostEffects();
    CPostEffects& rough = Made();
    ASSERT_FALSE(rough.Fine());
    rough.BeginGlare();
    // A mark of zero means no source in this frame.
    GlareSourceMark() = 0;
    device.ClearLog();
    rough.RenderGlare();
    EXPECT_FALSE(device.draws.empty()) << "the rough glare lays last frame's glare on again";
}

TEST_F(PostEffectsTest, TheInsetViewDrawsTheSceneFromTheSecondCameraIntoAStripNearTheTop) {
    std::string error;
    // The techniques need the effect, and the load error is printed if it fails.
    ASSERT_TRUE(LoadEffect(error)) << error;
    LoadModels({1});
    // The scrolling mesh is drawn by a technique, so the inset's technique draws are checked as
    // well.
    QueueScrollingMesh(MakePartHandle(1, 0), 0.25f, 0);  // drawn by a technique
    CPostEffects& post = Made();
    post.BeginView();
    post.RequestView();
    // The second camera's view, which the inset must use.
    FrameCamera().secondaryView = MatrixTranslation(0, 0, -77);
    device.ClearLog();
    post.RenderView();
    ASSERT_EQ(device.clears.size(), 1u);
    const gfx::SurfaceId inset = device.clears[0].target;
    // The inset target is 384 × 86.
    EXPECT_EQ(device.textures.at(inset.value).width, 384);
    EXPECT_EQ(device.textures.at(inset.value).height, 86);
    ASSERT_GE(device.draws.size(), 2u);
    const Draw& scene = device.draws.front();
    EXPECT_EQ(scene.target, inset);
    EXPECT_EQ(scene.technique, gfx::Technique::UvAnimation);
    // The technique gets the second camera's view matrix, not the frame's.
    EXPECT_EQ(scene.effect.matrices[size_t(gfx::EffectMatrix::View)], ToDeviceMatrix(FrameCamera().secondaryView));
    EXPECT_EQ(scene.effect.matrices[size_t(gfx::EffectMatrix::Projection)], ToDeviceMatrix(post.ViewProjection()))
        << "the techniques see the second camera's projection too";
    const Draw& strip = device.draws.back();
    EXPECT_EQ(strip.target, device.BackBuffer());
    // (640 − 384) / 2 = 128 centres the strip, which sits 9 pixels from the top.
    EXPECT_EQ(strip.viewport, gfx::Viewport(128, 9, 384, 86, 0, 1));
    // The strip replaces the pixels beneath it rather than blending with them.
    EXPECT_FALSE(strip.states.alphaBlend);
    EXPECT_FALSE(strip.states.zEnable);
    const Matrix projection = post.ViewProjection();
    // The projection's vertical scale stands to its horizontal scale as 0.6 to 0.18.
    EXPECT_FLOAT_EQ(projection.m[1][1] / projection.m[0][0], 0.6f / 0.18f);
    // Releases the effect loaded above so that later tests start without it.
    ReleaseEffect();
}

// A frame that shows the inset view has no glare; the next frame without it has its glare again.
TEST_F(PostEffectsTest, TheFrameRunsTheGlareInEveryFrameWithoutTheInsetView) {
    // These options let ApplyPostEffectOptions switch the glare on, which the assert below checks.
    GameOptions().SetShaderFlag(1);
    GameOptions().CycleValue(1);
    // The frame is drawn as a race scene.
    SceneState().current = kSceneRace;
    CPostEffects& post = Made();
    ApplyPostEffectOptions();
    ASSERT_TRUE(post.IsGlareOn());
    auto glareRan = [this, &post] {
        device.ClearLog();
        RenderFrame();
        // Only the glare clears an off-screen target's colour alone (its sources keep the scene's depth).
        for (const auto& c : device.clears)
            if (c.target != device.BackBuffer() && c.flags == gfx::ClearTarget) return true;
        return false;
    };
    // The race asks for the inset view in this frame.
    RaceWantsInsetView() = 1;
    EXPECT_FALSE(glareRan()) << "the inset view's frame";
    EXPECT_TRUE(post.IsViewRequested());
    RaceWantsInsetView() = 0;
    EXPECT_TRUE(glareRan()) << "the frame after it";
    // The globals are set back for later tests.
    SceneState().current = 0;
    GameOptions().SetShaderFlag(0);
}

}  // namespace
