#pragma once
// Two batches of camera-facing smoke quads reserved at start-up. The frame draws both after draw
// type 14 and empties them once a frame; nothing in the game queues quads into them, so drawing
// always finds them empty. What they hold is their start-up buffer (and its failure, which ends
// the start). Main thread only.

#include <cstdint>
#include <vector>

#include "platform/gfx_device.h"
#include "render/device_resources.h"

class CSmokeEffect {
public:
    static constexpr int kVerticesPerQuad = 6;

    CSmokeEffect() = default;

    // Room for capacity quads (a negative capacity takes the batch's default); false after its
    // message box when the vertex buffer cannot be made.
    bool Create(int capacity);
    void Release();
    // Draws nothing from an empty batch (or a count beyond the capacity, which empties it).
    void Draw();
    void Clear() { count_ = 0; }

    int Capacity() const { return capacity_; }
    int Count() const { return count_; }

protected:
    explicit CSmokeEffect(int defaultCapacity) : defaultCapacity_(defaultCapacity) {}

private:
    UniqueDeviceObject<gfx::VertexBufferId> buffer_;
    std::vector<gfx::VertexPct> vertices_;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    int32_t defaultCapacity_ = 1024;
};

// The second batch: the same with a default of 512 quads.
class CSmokeEffect2 : public CSmokeEffect {
public:
    CSmokeEffect2() : CSmokeEffect(512) {}
};

CSmokeEffect& GetSmokeEffect();
CSmokeEffect2& GetSmokeEffect2();

// Start-up: the second batch with its default capacity, then the first with 1024; false when
// either fails. Release frees both, the second first.
bool CreateSmokeEffects();
void ReleaseSmokeEffects();
// What the frame does with both after draw type 14, and once a frame after the scene.
void DrawSmokeEffects();
void ClearSmokeEffects();
