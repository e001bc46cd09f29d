/*
 * Holds the current device pointer and a counter bumped on every set, even when the same pointer
 * is set again.
 */
#include "render/render_device.h"

namespace {

gfx::Device* g_device = nullptr;
uint32_t g_generation = 0;

}  // namespace

gfx::Device* RenderDevice() { return g_device; }

void SetRenderDevice(gfx::Device* device) {
    g_device = device;
    ++g_generation;
}

uint32_t RenderDeviceGeneration() { return g_generation; }
