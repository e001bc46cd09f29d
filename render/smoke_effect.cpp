/*
 * Both batches are function-local statics made on first use and share CSmokeEffect's logic. Create
 * releases first, so a second call replaces the buffer, and a failed one leaves capacity 0 and no
 * vertex store.
 */
#include "render/smoke_effect.h"

#include "render/render_device.h"

bool CSmokeEffect::Create(int capacity) {
    Release();
    // On CSmokeEffect2, -1 gives 512 quads, which is 3072 vertices.
    capacity_ = capacity < 0 ? defaultCapacity_ : capacity;
    if (!CreateEffectVertexBuffer(buffer_, gfx::VertexFormat::PositionColorTex, capacity_ * kVerticesPerQuad,
                                  "Smoke effect create : cannot create VB!")) {
        capacity_ = 0;
        return false;
    }
    vertices_.assign(size_t(capacity_) * kVerticesPerQuad, gfx::VertexPct{});
    return true;
}

void CSmokeEffect::Release() {
    buffer_.Reset();
    vertices_ = {};
    count_ = 0;
}

void CSmokeEffect::Draw() {
    // No operation of the game queues quads, so this always finds the batch empty.
    if (count_ < 1 || count_ > capacity_) count_ = 0;
}

CSmokeEffect& GetSmokeEffect() {
    static CSmokeEffect batch;
    return batch;
}

CSmokeEffect2& GetSmokeEffect2() {
    static CSmokeEffect2 batch;
    return batch;
}

// The && stops at the first failure, so the first batch is never created when the second fails.
bool CreateSmokeEffects() { return GetSmokeEffect2().Create(-1) && GetSmokeEffect().Create(1024); }

void ReleaseSmokeEffects() {
    GetSmokeEffect2().Release();
    GetSmokeEffect().Release();
}

void DrawSmokeEffects() {
    GetSmokeEffect2().Draw();
    GetSmokeEffect().Draw();
}

void ClearSmokeEffects() {
    GetSmokeEffect2().Clear();
    GetSmokeEffect().Clear();
}
