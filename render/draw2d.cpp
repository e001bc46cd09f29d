/*
 * Queues 2D sprites for fades, tints, letterbox bars, sprite-digit numbers and the frame-rate
 * readouts, places three-digit mesh numbers in camera space, and swaps texture groups and models
 * between the menu and race sets. Nothing is drawn here; everything goes through QueueSprite and
 * QueueMesh. Each resource switch releases one set, drops state programs and compacts texture
 * memory before loading the other, so the new loads get the freed room.
 */
#include "render/draw2d.h"

#include <algorithm>
#include <cstdio>

#include "core/app.h"
#include "core/frame_timer.h"
#include "core/game_options.h"
#include "render/matrix_stack.h"
#include "render/model_library.h"
#include "render/post_effects.h"
#include "render/projection.h"
#include "render/render_device.h"
#include "render/render_queue.h"
#include "render/smoke_trail.h"
#include "render/sprite_queue.h"
#include "render/texture_archive.h"

namespace {

constexpr uint32_t kTint = MakeTextureHandle(0, 36);  // 32x32 white
constexpr float kTintSize = 32;
// The warning texture's width, used to centre it horizontally.
constexpr uint32_t kLowRateWarning = MakeTextureHandle(3, 132);
constexpr int kLowRateWarningWidth = 256;
constexpr gfx::Argb kWhite = 0xFFFFFFFF, kOpaqueBlack = 0xFF000000;

// The alpha byte is the top eight bits, so adding this raises alpha by one.
constexpr uint32_t kAlphaUnit = 1u << 24;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF, kClearWhite = 0x00FFFFFF;

constexpr int kDigitPitch = 10;
constexpr size_t kMaxDigitChars = 16;
constexpr int kSpriteDigitZero = 40, kSpriteMinus = 52;

constexpr int kMenuModels[] = {1};
constexpr int kRaceModels[] = {81, 120};
constexpr int kRaceGroups[] = {3, 107};

void QueueSpriteAt(uint32_t texture, float x, float y, float sx, float sy, gfx::Argb colour) {
    QueueSprite(texture, x, y, sx, sy, 0, 0, 0, colour);
}

// The programs of the states the other side drew; the ones drawn next are made again.
void ReleaseStatePrograms() {
    if (gfx::Device* device = RenderDevice()) device->ReleaseStatePrograms();
}

}  // namespace

void StepFade(uint32_t& colour, int step) {
    if (step == 0) return;
    // The magnitude is capped at 255 and shifted into the alpha byte. Going down, 0x05FFFFFF with
    // step -10 is below 0x0AFFFFFF, so it clamps to 0x00FFFFFF instead of wrapping.
    const uint32_t amount = uint32_t(std::min(step > 0 ? step : -step, 255)) * kAlphaUnit;
    // The limit is tested before adding, so the word never wraps. 0x80FFFFFF with step 16 becomes
    // 0x90FFFFFF, while 0xF8FFFFFF would pass 0xFFFFFFFF and saturates instead.
    if (step > 0)
        colour = colour > kOpaqueWhite - amount ? kOpaqueWhite : colour + amount;
    else
        colour = colour < amount + kClearWhite ? kClearWhite : colour - amount;
}

void DrawFullscreenOverlay(uint32_t left, uint32_t right, gfx::Argb colour) {
    const Vec2 scale = LayoutScale();
    QueueSpriteAt(left, 0, 0, scale.x, scale.y, colour);
    // The left part covers 512 of 640 layout pixels, so the right part starts at 0.8 of the screen
    // width, 1024 on a 1280-wide screen.
    QueueSpriteAt(right, 0.8f * float(ScreenWidth), 0, scale.x, scale.y, colour);
}

void DrawScreenTint(gfx::Argb colour) {
    // The 32-pixel white sprite is stretched to the screen: 20 by 15 times on 640x480.
    QueueSpriteAt(kTint, 0, 0, float(ScreenWidth) / kTintSize, float(ScreenHeight) / kTintSize, colour);
}

void DrawLetterboxBars() {
    const float sx = float(ScreenWidth) / kTintSize, sy = float(ScreenHeight) / 192.0f;
    QueueSpriteAt(kTint, 0, 0, sx, sy, kOpaqueBlack);
    QueueSpriteAt(kTint, 0, float(ScreenHeight * 5 / 6), sx, sy, kOpaqueBlack);
}

uint32_t SpriteCharacter(char c) {
    if (c >= '0' && c <= '9') return MakeTextureHandle(0, kSpriteDigitZero + (c - '0'));
    if (c == '-') return MakeTextureHandle(0, kSpriteMinus);
    return 0;
}

void DrawSpriteDigits(int x, int y, int value) {
    char text[kMaxDigitChars + 1];
    std::snprintf(text, sizeof text, "%d", value);
    const int count = int(std::char_traits<char>::length(text));
    for (int i = 0; i < count; ++i) {
        const uint32_t sprite = SpriteCharacter(text[i]);
        if (!sprite) continue;
        // Characters are placed leftward from x: for -42 the sign is at x - 30, the 4 at x - 20
        // and the 2 at x - 10, each at half width.
        QueueSpriteAt(sprite, float(x - kDigitPitch * (count - i)), float(y), 0.5f, 1.0f, kWhite);
    }
}

void DrawFrameRate(int x, int y) {
    if (!GameOptions().GetFpsDisplay()) return;
    const CFrameTimer* timer = FrameTimer();
    const int measured = timer ? int(timer->GetFrameRate()) : 0;
    // With no timer the measured rate shows 0 and sits 26 pixels further left. The target is 60
    // divided by the limit plus one, so a limit of 1 shows 30.
    DrawSpriteDigits(x - 26, y, measured);
    DrawSpriteDigits(x, y, 60 / (GameOptions().GetFpsLimit() + 1));
}

void DrawLowFrameRateWarning() {
    const CFrameTimer* timer = FrameTimer();
    if (!timer || !timer->IsLowRateWarning()) return;
    // Integer centring: on a 640-wide screen the sprite starts at 192.
    QueueSpriteAt(kLowRateWarning, float((ScreenWidth - kLowRateWarningWidth) / 2), float(ScreenHeight - 32), 1, 1,
                  kWhite);
}

uint32_t DigitMesh(DigitTable table, int digit) {
    // Digits outside 0-9 clamp to 0 or 9 before the part is chosen.
    digit = std::clamp(digit, 0, 9);
    switch (table) {
    case DigitTable::A: return MakePartHandle(0, digit);
    case DigitTable::B: return MakePartHandle(10, 46 + digit);
    case DigitTable::C: return MakePartHandle(10, 56 + digit);
    }
    return 0;
}

void DrawMeshNumber(float x, float y, float z, float step, DigitTable table, int value) {
    value = std::clamp(value, 0, 999);
    PushMatrix();
    // The inverse view puts the origin at the camera, so (x, y, z) is a camera-space point.
    LoadTopMatrix(FrameCamera().inverseView);
    TranslateTop(x, y, z);
    if (value > 99) QueueMesh(DigitMesh(table, value / 100));
    // The step is taken even when a digit is skipped, so digits keep right-aligned columns. A
    // value of 7 puts only its units mesh, at x + 2 * step.
    TranslateTop(step, 0, 0);
    if (value > 9) QueueMesh(DigitMesh(table, value / 10 % 10));
    TranslateTop(step, 0, 0);
    QueueMesh(DigitMesh(table, value % 10));
    PopMatrix();
}

void DrawMeshNumberA(float x, float y, float z, int value) { DrawMeshNumber(x, y, z, 2.0f, DigitTable::A, value); }
void DrawMeshNumberB(float x, float y, float z, int value) { DrawMeshNumber(x, y, z, 2.0f, DigitTable::B, value); }
void DrawMeshNumberC(float x, float y, float z, int value) { DrawMeshNumber(x, y, z, 2.0f, DigitTable::C, value); }

void SwitchToMenuResources() {
    if (CPostEffects* post = PostEffects()) {
        post->DropBlurTargets();
        post->DropGlareTargets();
    }
    GetSmokeTrailManager().RenewVertexStores();
    for (int group : kRaceGroups)
        if (IsTextureGroupLoaded(group)) ReleaseTextureGroup(group);
    for (int model : kRaceModels)
        if (IsModelLoaded(model)) UnloadModel(model);
    ReleaseStatePrograms();
    CompactTextureMemory();  // before the menu art comes in
    bool bannerShown = false;
    // The now-loading banner is drawn before the first load only, and not at all when every menu
    // group and model is already resident.
    auto showBannerOnce = [&] {
        if (!bannerShown) DrawNowLoading();
        bannerShown = true;
    };
    for (int group : kMenuPictureGroups)
        if (!IsTextureGroupLoaded(group)) {
            showBannerOnce();
            LoadTextureArchive(group);
            CompactTextureMemory();  // each group's slack and freed heap gone before the next
        }
    for (int model : kMenuModels)
        if (!IsModelLoaded(model)) {
            showBannerOnce();
            LoadModel(model);
        }
    CompactTextureMemory();
}

std::span<const int> MenuResourceModels() { return kMenuModels; }

void ReleaseMenuResources() {
    bool released = false;
    for (int model : kMenuModels)
        if (IsModelLoaded(model)) {
            UnloadModel(model);
            released = true;
        }
    for (int group : kMenuPictureGroups)
        if (IsTextureGroupLoaded(group)) {
            ReleaseTextureGroup(group);
            released = true;
        }
    // Compaction is skipped when nothing was loaded.
    if (released) CompactTextureMemory();
}

const char* SwitchToRaceResources() {
    ReleaseMenuResources();
    ReleaseStatePrograms();
    CompactTextureMemory();  // before the race art comes in (machine models may have gone too)
    const char* damagedFile = nullptr;
    for (int group : kRaceGroups)
        if (!IsTextureGroupLoaded(group) && !LoadTextureArchive(group) && !damagedFile) damagedFile = ArchiveFile(group);
    for (int model : kRaceModels) {
        const char* modelFile = nullptr;
        // LoadModelFully reports the model's data file through modelFile; the first failure across
        // groups and models wins.
        if (!IsModelLoaded(model) && !LoadModelFully(model, modelFile) && !damagedFile) damagedFile = modelFile;
    }
    if (CPostEffects* post = PostEffects()) {
        // The after-image targets return after the race art has loaded, in the reverse of their
        // release order in SwitchToMenuResources.
        post->RemakeGlareTargets();
        post->RemakeBlurTargets();
    }
    return damagedFile;
}
