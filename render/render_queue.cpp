/*
 * Collects the frame's model parts into 19 fixed buckets, each entry a part handle plus a copy of
 * the matrix-stack top. Side arrays indexed by the same entry number hold the flag word (bucket
 * 7), the UV offset (bucket 8) and the intensity (bucket 17). The queue functions route items into
 * buckets. The pass functions walk the buckets in ascending order, wrapping each non-empty one in
 * BeginDrawType and EndDrawType, which apply its preset row and set the technique index that
 * DrawEntry reads to choose between the effect and fixed-function drawing. EndFrameQueues zeroes
 * the counts for the next frame, and UpdateFog sets fog from the shared fog state.
 */
#include "render/render_queue.h"

#include <array>
#include <cmath>

#include "core/app.h"
#include "core/effect_options.h"
#include "core/game_options.h"
#include "core/scene_state.h"
#include "render/matrix_stack.h"
#include "render/model_library.h"
#include "render/projection.h"
#include "render/render_device.h"
#include "render/render_frame.h"
#include "render/texture_archive.h"

namespace {

struct Bucket {
    // The next free slot, which is also the number of valid entries from 0.
    int count = 0;
    std::array<uint32_t, kBucketCapacity> parts{};
    std::array<Matrix, kBucketCapacity> matrices{};
};

// The side arrays are indexed by the entry number Append returned for their own bucket, so only
// that bucket's entries use them.
struct Queues {
    std::array<Bucket, kDrawTypeCount> buckets;
    std::array<uint32_t, kBucketCapacity> flags{};    // flagged bucket
    std::array<Vec2, kBucketCapacity> offsets{};      // scrolling bucket
    std::array<float, kBucketCapacity> alphas{};      // glare bucket
};
Queues g_queues;

// Starts set, is set again when a 0x8003 item is queued, and EndFrameQueues clears it.
uint32_t g_glareSourceMark = 1;
uint8_t g_viewPass = 0;
// Lets consecutive kPlain rows set the plain state once per pass. Each pass and kPlainForced reset
// it.
uint8_t g_plainMark = 0;
// Index into both technique tables; 0 means fixed-function in DrawEntry. Only BeginDrawType sets
// it, and EndDrawType clears it back to 0.
int g_technique = 0;
Matrix g_environment = MatrixIdentity();

// The boost tail's glow: model 92, part 10.
constexpr uint32_t kBoostTailPart = MakePartHandle(92, 10);
// Replaces the boost tail's intensity when the boost-tail switch is off or the glare option is 2.
constexpr float kBoostTailDimmed = 0.01f;

constexpr const char* kTechniqueNames[] = {"Default", "TNoShader", "TPerPixelShader", "TRoadShader",
                                           "TEnvironmentMapShader", "TUVAnimationShader"};
// The device's technique for each table index (the unused ones draw fixed-function).
constexpr gfx::Technique kDeviceTechniques[] = {gfx::Technique::None, gfx::Technique::None,
                                                gfx::Technique::PerPixel, gfx::Technique::Road,
                                                gfx::Technique::None, gfx::Technique::UvAnimation};
// DrawEntry sends the per-entry UV offset only for this technique, which only preset row 8
// selects.
constexpr int kTechniqueUvAnimation = 5;
// Used with the screen's width/height aspect in BeginDrawType.
constexpr float kOverlayFieldOfView = 45.0f;  // degrees

// ---- presets ----

enum : int8_t { kKeep = -1 };
enum BeginExtra : uint8_t { kNone, kPlain, kPlainAlphaRef254, kPlainForced, kEnvironment, kAdditive, kOverlayProjection };
enum EndAction : uint8_t {
    kEndFogBack = 1, kEndTechnique0 = 2, kEndEnvironment = 4, kEndAdditive = 8, kEndAlphaRef = 16, kEndSolid = 32,
};

// type: fill (1 wireframe), lighting, specular, z, z write, fog off, technique, begin extra, end actions.
struct Preset {
    // A value of kKeep (-1) leaves that device state as the previous bucket left it; 0 and 1 set
    // it off or on. The end field is a mask of EndAction bits.
    int8_t wireframe, lighting, specular, zEnable, zWrite;
    bool fogOff;
    uint8_t technique;
    BeginExtra extra;
    uint8_t end;
};
// For example, row 3 is lit, depth tested without depth writes, unfogged and environment-mapped,
// and its end bits undo the mapping and restore fog. Row 15 draws wireframe and returns to solid
// at its end. Row 18 turns depth testing off and sets its own projection, which nothing here
// restores.
constexpr Preset kPresets[kDrawTypeCount] = {
    /* 0 */ {0, 0, 0, 1, 1, true, 0, kNone, kEndFogBack},
    /* 1 */ {0, 1, 0, 1, 1, false, 0, kNone, 0},
    /* 2 */ {0, 1, 0, 1, 1, true, 2, kNone, kEndTechnique0 | kEndFogBack},
    /* 3 */ {0, 1, 0, 1, 0, true, 0, kEnvironment, kEndEnvironment | kEndFogBack},
    /* 4 */ {0, 0, 0, 1, 1, true, 0, kNone, kEndFogBack},
    /* 5 */ {0, 1, 0, 1, 1, false, 0, kNone, 0},
    /* 6 */ {kKeep, kKeep, kKeep, kKeep, kKeep, false, 0, kPlain, 0},
    /* 7 */ {kKeep, kKeep, kKeep, kKeep, kKeep, false, 0, kPlain, 0},
    /* 8 */ {kKeep, kKeep, kKeep, kKeep, kKeep, false, 5, kPlain, kEndTechnique0},
    /* 9 */ {kKeep, kKeep, kKeep, kKeep, kKeep, false, 0, kPlainAlphaRef254, kEndAlphaRef},
    /* 10 */ {0, 1, 1, 1, 0, false, 3, kNone, kEndTechnique0},
    /* 11 */ {0, 0, 0, 1, 1, true, 0, kNone, kEndFogBack},
    /* 12 */ {kKeep, kKeep, kKeep, kKeep, kKeep, false, 0, kPlainForced, 0},
    /* 13 */ {0, 1, 0, 1, 1, false, 0, kNone, 0},
    /* 14 */ {0, 0, 0, 1, 0, true, 0, kAdditive, kEndAdditive},
    /* 15 */ {1, 0, 0, kKeep, 0, false, 0, kNone, kEndSolid},
    /* 16 */ {0, 1, 0, 1, 1, false, 0, kNone, 0},
    /* 17 */ {0, kKeep, 0, 1, 0, true, 0, kAdditive, kEndAdditive},
    /* 18 */ {0, 0, 0, 0, 0, true, 0, kOverlayProjection, kEndFogBack},
};

void SetIf(bool& state, int8_t value) {
    if (value != kKeep) state = value != 0;
}

// Solid, unlit, depth tested and written: the state draw types 6-9 and 12 share.
void SetPlainState(gfx::RenderStates& s) {
    s.fill = gfx::FillMode::Solid;
    s.lighting = false;
    s.specularEnable = false;
    s.zEnable = true;
    s.zWrite = true;
}

void PlainOnce(gfx::RenderStates& s) {
    // Only the first plain row of a pass writes these states; later plain rows rely on them still
    // being set.
    if (!g_plainMark) SetPlainState(s);
    g_plainMark = 1;
}

void FogOff(gfx::RenderStates& s) {
    s.fogEnable = false;
    s.rangeFog = false;
}

void EnvironmentOff(gfx::Device& device) {
    device.Stage().textureTransform = false;
    device.Stage().texCoord = gfx::TexCoordSource::Vertex;
}

bool EffectReady() {
    const gfx::Device* device = RenderDevice();
    // All three must hold; otherwise every entry falls back to fixed-function drawing.
    return device && EffectBindings().loaded && device->EffectLoaded();
}

bool Append(int bucket, uint32_t part, int& index) {
    // Rejects an out-of-range bucket or a handle that names no loaded part.
    if (bucket < 0 || bucket >= kDrawTypeCount || !GetModelPartByHandle(part)) return false;
    Bucket& b = g_queues.buckets[size_t(bucket)];
    // A full bucket returns false, so callers skip the side arrays. The 257th entry of a frame is
    // dropped.
    if (b.count >= kBucketCapacity) return false;
    index = b.count++;
    b.parts[size_t(index)] = part;
    // The matrix is copied at queue time, so later matrix-stack changes do not move the entry.
    b.matrices[size_t(index)] = *GetTopMatrix();
    return true;
}

// Keeps the sign: 2.5 gives 0.5 and -1.25 gives -0.25.
float Fraction(float x) { return x - std::trunc(x); }

void DrawEntry(gfx::Device& device, int type, int index) {
    const Bucket& b = g_queues.buckets[size_t(type)];
    const CModelPart* part = GetModelPartByHandle(b.parts[size_t(index)]);
    if (!part) return;
    const Matrix& m = b.matrices[size_t(index)];
    // The fixed path is used when the effect is not ready, the technique is 0, or the view pass is
    // drawing types 0-5.
    if (!EffectReady() || g_technique == 0 || (g_viewPass && type < 6)) {
        device.SetTransform(gfx::TransformKind::World, ToDeviceMatrix(m));
        part->Draw(device);
        return;
    }
    const CEffectBindings& bind = EffectBindings();
    if (bind.world) device.SetEffectMatrix(bind.world->matrix, ToDeviceMatrix(m));
    // The scene light direction goes out per entry, since the race may change it between frames.
    if (bind.color[3]) device.SetEffectVector(bind.color[3]->vector, SceneLight().direction);
    if (g_technique == kTechniqueUvAnimation) {
        const Vec2 uv = g_queues.offsets[size_t(index)];
        device.SetEffectVector(gfx::EffectParam::UvAdd, {uv.x, uv.y, 0, 0});
    }
    device.SetTechnique(kDeviceTechniques[g_technique]);
    part->Draw(device);
    // The technique is dropped after each part so fixed-function draws that follow are unaffected.
    device.SetTechnique(gfx::Technique::None);
}

void DrawBucketEntries(gfx::Device& device, int type) {
    for (int i = 0; i < g_queues.buckets[size_t(type)].count; ++i) DrawEntry(device, type, i);
}

// Uses only the stored transform, ignoring the technique, offsets and intensities.
void DrawBucketPlain(gfx::Device& device, int type) {
    const Bucket& b = g_queues.buckets[size_t(type)];
    for (int i = 0; i < b.count; ++i) {
        const CModelPart* part = GetModelPartByHandle(b.parts[size_t(i)]);
        if (!part) continue;
        device.SetTransform(gfx::TransformKind::World, ToDeviceMatrix(b.matrices[size_t(i)]));
        part->Draw(device);
    }
}

void DrawSmokeBatches() {
    // An unset callback draws nothing.
    if (FrameEffects().drawSmokeBatches) FrameEffects().drawSmokeBatches();
}
void DrawSmokeTrails(bool glareMode) {
    if (FrameEffects().drawSmokeTrails) FrameEffects().drawSmokeTrails(glareMode);
}

// The animation of a flagged surface: every period fixed steps the next of its looks.
struct FlaggedLook {
    uint32_t flags;
    int period, phases;
    // The phase is (frame counter / period) % phases. Slots at or past phases are never read.
    int entries[4];  // texture group 3 entry per phase; -1 = the part's own textures
};
constexpr FlaggedLook kFlaggedLooks[] = {
    {0x8001, 80, 3, {-1, 42, 43, -1}}, {0x8002, 80, 4, {-1, 49, 50, 51}}, {0x8004, 80, 3, {-1, 40, 41, -1}},
    {0x8005, 80, 2, {39, 38, -1, -1}}, {0x8006, 60, 2, {-1, 44, -1, -1}}, {0x8007, 80, 3, {-1, 45, 46, -1}},
    {0x8003, 80, 4, {-1, 52, 53, 54}},
};
constexpr int kAnimationGroup = 3;

const FlaggedLook* FindLook(uint32_t flags) {
    // A linear search. A flag word not in the table gives null, and DrawFlaggedBucket skips that
    // entry.
    for (const FlaggedLook& look : kFlaggedLooks)
        if (look.flags == flags) return &look;
    return nullptr;
}

}  // namespace

// ---- queue ----

void QueueMesh(uint32_t part) {
    const CModelPart* p = GetModelPartByHandle(part);
    // Parts of the glare draw type need an intensity, so they go in only through QueueAlphaMesh.
    if (!p || p->DrawType() == kBucketGlare) return;
    int index;
    Append(p->DrawType(), part, index);
}

void QueueMeshInBucket(uint32_t part, int bucket) {
    int index;
    Append(bucket, part, index);
}

void QueueMeshWithFlags(uint32_t part, uint32_t flags) {
    int index;
    if (!Append(kBucketFlagged, part, index)) return;
    g_queues.flags[size_t(index)] = flags;
    // Only the exact word 0x8003 marks a glare source.
    if (flags == kFlagsGlareSource) g_glareSourceMark = 1;
}

void QueueScrollingMesh(uint32_t part, float u, float v) {
    int index;
    if (Append(kBucketScrolling, part, index)) g_queues.offsets[size_t(index)] = {u, v};
}

void QueueAlphaMesh(uint32_t part, float alpha) {
    int index;
    if (!Append(kBucketGlare, part, index)) return;
    // Only the boost tail part is dimmed, and the caller's alpha is replaced rather than scaled.
    if (part == kBoostTailPart &&
        (!GameOptions().IsFeatureOn(CGameOptions::kSwitchBoostTail) ||
         GetEffectOptionEx().value[CEffectOptionEx::Glare] == 2))
        alpha = kBoostTailDimmed;
    g_queues.alphas[size_t(index)] = alpha;
}

void QueueModelPart(const CDrawItem& item) {
    const uint32_t f = item.flags;
    // The intensity-only flag is checked before the flag-word bit. Flag words 0x8001-0x8007 never
    // have it set, so they reach the flagged branch even though some share bits with kItemScroll
    // and kItemAlphaTest.
    if (f == 0) {
        QueueMesh(item.part);
    } else if (f & kItemGlareOnly) {
        QueueAlphaMesh(item.part, item.alpha);
    } else if (f & kItemFlagged) {
        QueueMeshWithFlags(item.part, f);
        // 0x8001 items also go into the glare bucket at their own intensity.
        if (f == 0x8001) QueueAlphaMesh(item.part, item.alpha);
    } else {
        if (f & kItemScroll) {
            const float t = float(SceneState().frameCounter);
            // For example, at frame 250 with uRate 0.01 the offset is Fraction(2.5) = 0.5.
            QueueScrollingMesh(item.part, Fraction(t * item.uRate), Fraction(t * item.vRate));
        } else if (f & kItemAlphaTest) {
            // Scroll wins over the alpha-test and plain bits. Only kItemAlsoGlare adds a second
            // entry, so 0x9 lands in both the scrolling and glare buckets.
            QueueMeshInBucket(item.part, kBucketAlphaTest);
        } else if (f & kItemPlain) {
            QueueMeshInBucket(item.part, kBucketPlainForced);
        } else {
            QueueMesh(item.part);
        }
        if (f & kItemAlsoGlare) QueueAlphaMesh(item.part, item.alpha);
    }
}

// Unlike EndFrameQueues, this also wipes handles, matrices and side values.
void ClearDrawQueues() {
    for (Bucket& b : g_queues.buckets) {
        b.count = 0;
        b.parts.fill(0);
        b.matrices.fill(MatrixIdentity());
    }
    g_queues.flags.fill(0);
    g_queues.offsets.fill({});
    g_queues.alphas.fill(0);
}

void EndFrameQueues() {
    // Stored handles and matrices stay in place and are overwritten by the next frame's queuing.
    for (Bucket& b : g_queues.buckets) b.count = 0;
    g_glareSourceMark = 0;
}

int DrawBucketCount(int bucket) {
    // Out-of-range buckets read as empty. The getters below use at(), which throws
    // std::out_of_range instead.
    return bucket >= 0 && bucket < kDrawTypeCount ? g_queues.buckets[size_t(bucket)].count : 0;
}
uint32_t DrawBucketPart(int bucket, int index) { return g_queues.buckets.at(size_t(bucket)).parts.at(size_t(index)); }
const Matrix& DrawBucketMatrix(int bucket, int index) {
    return g_queues.buckets.at(size_t(bucket)).matrices.at(size_t(index));
}
float DrawBucketAlpha(int index) { return g_queues.alphas.at(size_t(index)); }
uint32_t DrawBucketFlags(int index) { return g_queues.flags.at(size_t(index)); }
Vec2 DrawBucketOffset(int index) { return g_queues.offsets.at(size_t(index)); }

uint32_t& GlareSourceMark() { return g_glareSourceMark; }
uint8_t& ViewPassFlag() { return g_viewPass; }

void SetEnvironmentTextureMatrix(const Matrix& m) { g_environment = m; }

const char* TechniqueName(int index) {
    // Any index outside 0-5 gives an empty name.
    return index >= 0 && index < int(std::size(kTechniqueNames)) ? kTechniqueNames[index] : "";
}
int CurrentTechniqueIndex() { return g_technique; }

// ---- presets ----

void BeginDrawType(int type) {
    gfx::Device* device = RenderDevice();
    if (!device || type < 0 || type >= kDrawTypeCount) return;
    const Preset& p = kPresets[type];
    gfx::RenderStates& s = device->States();
    // The extra step runs before the generic fields, so a row with explicit values overrides what
    // the plain state wrote.
    switch (p.extra) {
    case kPlain: PlainOnce(s); break;
    case kPlainAlphaRef254:
        s.alphaTest = true;
        // Alpha 254 or more passes; EndDrawType puts the reference back to 1.
        s.alphaRef = 254;
        PlainOnce(s);
        break;
    case kPlainForced:
        g_plainMark = 0;
        PlainOnce(s);
        break;
    case kOverlayProjection:
        SetProjection(kOverlayFieldOfView, float(ScreenWidth) / float(ScreenHeight));
        break;
    default: break;
    }
    if (p.wireframe != kKeep) s.fill = p.wireframe ? gfx::FillMode::Wireframe : gfx::FillMode::Solid;
    SetIf(s.lighting, p.lighting);
    SetIf(s.specularEnable, p.specular);
    SetIf(s.zEnable, p.zEnable);
    SetIf(s.zWrite, p.zWrite);
    if (p.fogOff) FogOff(s);
    if (p.extra == kEnvironment) {
        device->SetTransform(gfx::TransformKind::Texture0, ToDeviceMatrix(g_environment));
        device->Stage().textureTransform = true;
        device->Stage().texCoord = gfx::TexCoordSource::CameraSpaceReflection;
    } else if (p.extra == kAdditive) {
        s.srcBlend = gfx::Blend::SrcAlpha;
        // Adds source times alpha to the target without darkening it.
        s.destBlend = gfx::Blend::One;
    }
    g_technique = p.technique;
}

void EndDrawType(int type) {
    gfx::Device* device = RenderDevice();
    if (!device || type < 0 || type >= kDrawTypeCount) return;
    const uint8_t end = kPresets[type].end;
    gfx::RenderStates& s = device->States();
    // Bits are handled independently, so one type can undo several states.
    if (end & kEndTechnique0) g_technique = 0;
    if (end & kEndEnvironment) EnvironmentOff(*device);
    if (end & kEndSolid) s.fill = gfx::FillMode::Solid;
    if (end & kEndAlphaRef) {
        s.alphaTest = true;
        s.alphaRef = 1;
    }
    if (end & kEndAdditive) {
        EnvironmentOff(*device);
        s.srcBlend = gfx::Blend::SrcAlpha;
        s.destBlend = gfx::Blend::InvSrcAlpha;
        s.alphaRef = 1;
        s.alphaTest = true;
    }
    // Fog returns from the fog state, restoring whatever UpdateFog set for this frame.
    if (end & (kEndFogBack | kEndAdditive)) RestoreFogEnable();
}

// ---- passes ----

void DrawTechniquePasses(bool without18) {
    gfx::Device* device = RenderDevice();
    if (!device) return;
    // Each pass begins with the plain state not yet written.
    g_plainMark = 0;
    const int last = without18 ? kBucketGlare : kBucketOverlay;
    for (int type = 0; type <= last; ++type) {
        const bool filled = g_queues.buckets[size_t(type)].count > 0;
        CPostProcess* post = PostProcess();
        // When glare is on and requested, the glare bucket runs the glare pass instead of its
        // entries. The preset begins only if the bucket is filled, but it always ends.
        if (type == kBucketGlare && post && GameOptions().IsGlareOn() && post->GlareRequested()) {
            if (filled) BeginDrawType(type);
            post->RunGlarePass();
            EndDrawType(type);
            continue;
        }
        if (type == kBucketOverlay && g_viewPass) continue;
        if (type == kBucketFlagged) {
            // The flagged bucket brackets itself with its own preset, drawn unlit here.
            if (filled) DrawFlaggedBucket(false);
            continue;
        }
        if (filled) {
            BeginDrawType(type);
            DrawBucketEntries(*device, type);
        }
        if (type == kBucketAdditive) {
            // Smoke draws after the additive entries, inside that preset only when the bucket is
            // filled.
            DrawSmokeBatches();
            DrawSmokeTrails(false);
        }
        if (filled) EndDrawType(type);
    }
}

void DrawBucketsFixed() {
    gfx::Device* device = RenderDevice();
    if (!device) return;
    g_plainMark = 0;
    // All 19 buckets, including the flagged and glare ones, are drawn plainly; smoke trails are
    // not drawn on this path.
    for (int type = 0; type < kDrawTypeCount; ++type) {
        const bool filled = g_queues.buckets[size_t(type)].count > 0;
        if (filled) {
            BeginDrawType(type);
            DrawBucketPlain(*device, type);
        }
        if (type == kBucketAdditive) DrawSmokeBatches();
        if (filled) EndDrawType(type);
    }
}

void DrawOverlayBucketPlain() {
    gfx::Device* device = RenderDevice();
    if (!device) return;
    if (g_queues.buckets[kBucketOverlay].count > 0) {
        BeginDrawType(kBucketOverlay);
        DrawBucketPlain(*device, kBucketOverlay);
    }
    // Stands in for EndDrawType, since row 18 only restores fog at its end.
    RestoreFogEnable();
}

void DrawFlaggedBucket(bool lit) {
    gfx::Device* device = RenderDevice();
    if (!device) return;
    BeginDrawType(kBucketFlagged);
    const Bucket& b = g_queues.buckets[kBucketFlagged];
    const int t = SceneState().frameCounter;
    for (int i = 0; i < b.count; ++i) {
        const CModelPart* part = GetModelPartByHandle(b.parts[size_t(i)]);
        const FlaggedLook* look = FindLook(g_queues.flags[size_t(i)]);
        if (!part || !look) continue;
        device->SetTransform(gfx::TransformKind::World, ToDeviceMatrix(b.matrices[size_t(i)]));
        const bool glareSource = look->flags == kFlagsGlareSource;
        if (glareSource) {
            if (lit) {
                device->States().lighting = true;
                // A glare source drawn lit gets ambient 0.1 and no diffuse or specular;
                // SetupLights below restores the light afterwards.
                SetDirectionalLight(0, 0, 0.1f);
            }
            FogOff(device->States());
        }
        // For example, 0x8001 at frame 170 gives (170/80)%3 = 2, which draws texture 43 of group
        // 3.
        const int entry = look->entries[(t / look->period) % look->phases];
        if (entry < 0)
            part->Draw(*device);
        else
            part->DrawWithTexture(*device, MakeTextureHandle(kAnimationGroup, entry));
        if (glareSource) {
            if (lit) SetupLights();
            RestoreFogEnable();
        }
    }
    EndDrawType(kBucketFlagged);
}

void DrawGlareSources() {
    gfx::Device* device = RenderDevice();
    if (!device) return;
    BeginDrawType(kBucketGlare);
    // Forced on here, since each entry's intensity is carried by the light.
    device->States().lighting = true;
    const Bucket& b = g_queues.buckets[kBucketGlare];
    for (int i = 0; i < b.count; ++i) {
        const CModelPart* part = GetModelPartByHandle(b.parts[size_t(i)]);
        if (!part) continue;
        const float value = g_queues.alphas[size_t(i)];
        // The entry's intensity drives all three light terms, so a boost tail dimmed to 0.01 draws
        // almost black.
        SetDirectionalLight(value, value, value);
        device->SetTransform(gfx::TransformKind::World, ToDeviceMatrix(b.matrices[size_t(i)]));
        part->Draw(*device);
    }
    // Undoes the glare preset by hand (light, texture transform, blend, fog, alpha test), since
    // EndDrawType is not called here.
    DrawSmokeTrails(true);
    SetupLights();
    EnvironmentOff(*device);
    gfx::RenderStates& s = device->States();
    s.srcBlend = gfx::Blend::SrcAlpha;
    s.destBlend = gfx::Blend::InvSrcAlpha;
    RestoreFogEnable();
    s.alphaRef = 1;
    s.alphaTest = true;
}

void UpdateFog() {
    gfx::Device* device = RenderDevice();
    if (!device) return;
    const CFogState& fog = FogState();
    gfx::RenderStates& s = device->States();
    s.fogEnable = fog.enabled != 0;
    s.fogColor = fog.color;
    float start = fog.start, end = fog.end;
    if (fog.color != kUnstretchedFogColor) {
        const CFrameCamera& camera = FrameCamera();
        // Only distance beyond 1000 stretches the fog: start moves by half of it and end by twice
        // it. For example, 3000 from the target with 4000/10000 gives 5000/14000.
        const float d = Length(camera.eye - camera.target) - 1000.0f;
        if (d > 0) {
            start += d * 0.5f;
            end += d * 2.0f;
        }
    }
    s.fogStart = start;
    s.fogEnd = end;
    s.rangeFog = fog.enabled != 0;
}
