#pragma once
// The render queue: 19 draw buckets of 256 model parts, each with a copy of the matrix-stack top
// at queue time, drawn once a frame in bucket order with the render-state preset and effect
// technique of each draw type.
//
// Handles that name no loaded part are ignored and a full bucket drops new entries silently.
// Fixed storage only: queuing copies a matrix and never allocates. Main thread only.

#include <cstdint>

#include "core/math.h"

constexpr int kDrawTypeCount = 19;
constexpr int kBucketCapacity = 256;

// Buckets with a meaning of their own.
constexpr int kBucketFlagged = 7;     // texture-animated surfaces, with a flag word
constexpr int kBucketScrolling = 8;   // texture offset per entry
constexpr int kBucketAlphaTest = 9;
constexpr int kBucketPlainForced = 12;
constexpr int kBucketAdditive = 14;
constexpr int kBucketGlare = 17;      // glare sources, with an intensity
constexpr int kBucketOverlay = 18;    // drawn with its own projection, over the scene

// What a model drawer passes to QueueModelPart.
struct CDrawItem {
    uint32_t part;    // part handle
    uint32_t flags;   // routing bits, or a flag word 0x8001-0x8007
    float uRate, vRate;  // texture scroll per fixed step
    float alpha;      // glare intensity
};
static_assert(sizeof(CDrawItem) == 20);

// Flag bits of CDrawItem::flags.
constexpr uint32_t kItemScroll = 0x1, kItemAlphaTest = 0x2, kItemPlain = 0x4, kItemAlsoGlare = 0x8,
                   kItemGlareOnly = 0x10, kItemFlagged = 0x8000;
constexpr uint32_t kFlagsGlareSource = 0x8003;

// Into the bucket of the part's own draw type (a part of draw type 17 is not queued).
void QueueMesh(uint32_t part);
void QueueMeshInBucket(uint32_t part, int bucket);
// Into the flagged bucket; 0x8003 also marks that a glare source was queued this frame.
void QueueMeshWithFlags(uint32_t part, uint32_t flags);
void QueueScrollingMesh(uint32_t part, float u, float v);
void QueueAlphaMesh(uint32_t part, float alpha);
// Routes an item by its flags to the operations above.
void QueueModelPart(const CDrawItem& item);

// Counts, handles and extra values to zero, every stored matrix to the identity.
void ClearDrawQueues();
// The end of a presented frame: every count to 0 and the glare-source mark cleared.
void EndFrameQueues();

// What is queued (tests, the post-processing passes).
int DrawBucketCount(int bucket);
uint32_t DrawBucketPart(int bucket, int index);
const Matrix& DrawBucketMatrix(int bucket, int index);
float DrawBucketAlpha(int index);          // glare bucket
uint32_t DrawBucketFlags(int index);       // flagged bucket
Vec2 DrawBucketOffset(int index);          // scrolling bucket

// Set when a glare source was queued; the glare pass reads and clears it. Starts set.
uint32_t& GlareSourceMark();
// Set only while the post-processing view pass draws the scene: types 0-5 then draw without the
// effect and the overlay bucket is skipped.
uint8_t& ViewPassFlag();

// The texture matrix draw type 3 reflects the environment through.
void SetEnvironmentTextureMatrix(const Matrix& m);

// Technique table index: 0 "Default", 1 "TNoShader", 2 "TPerPixelShader", 3 "TRoadShader",
// 4 "TEnvironmentMapShader", 5 "TUVAnimationShader".
const char* TechniqueName(int index);
int CurrentTechniqueIndex();

// The render-state preset of a draw type; values outside 0-18 do nothing.
void BeginDrawType(int type);
void EndDrawType(int type);

// Every bucket with its preset and technique (to 17 when without18 is set: the frame then draws
// the overlay bucket after the post-processing passes).
void DrawTechniquePasses(bool without18);
// Every bucket with plain transforms and draws: no animation, offsets or intensities.
void DrawBucketsFixed();
// The overlay bucket, plainly (after the post-processing passes).
void DrawOverlayBucketPlain();
// The flagged bucket, animated by flag word; lit draws glare sources with ambient light only.
void DrawFlaggedBucket(bool lit);
// The glare bucket, each entry lit at its own intensity (the glare pass).
void DrawGlareSources();

// Fog states from the fog state, stretched by the camera's distance to its target.
void UpdateFog();
