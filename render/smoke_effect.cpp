#include "render/smoke_effect.h"

#include "core/app.h"
#include "render/render_device.h"

bool CSmokeEffect::Create(int capacity) {
    Release();
    capacity_ = capacity < 0 ? defaultCapacity_ : capacity;
    if (gfx::Device* device = RenderDevice()) {
        const gfx::VertexBufferId vb =
            device->CreateVertexBuffer(gfx::VertexFormat::PositionColorTex, capacity_ * kVerticesPerQuad);
        if (!vb) {
            ShowMessage("Smoke effect create : cannot create VB!", "Error", platform::MessageStyle::Error);
            capacity_ = 0;
            return false;
        }
        buffer_ = UniqueDeviceObject<gfx::VertexBufferId>(*device, vb);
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
