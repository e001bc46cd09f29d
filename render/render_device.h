#pragma once
// The one graphics device the renderer draws with, reachable from every drawer and loader.
// `InitRenderer` sets it after creating the device and clears it before destroying it; tests set
// a recording device of their own. Main thread only.
//
// Objects made on a device (textures, meshes) remember the device generation they were made in:
// once the device is replaced or cleared they no longer touch it, since destroying a device
// releases everything it made.

#include <cstdint>

#include "platform/gfx_device.h"

// The current device; null before `InitRenderer`, after `ShutdownRenderer` and on platforms
// without a display.
gfx::Device* RenderDevice();

// Makes device current (null clears it) and starts a new generation.
void SetRenderDevice(gfx::Device* device);

// Changes with every SetRenderDevice.
uint32_t RenderDeviceGeneration();

// Sets a device for the lifetime of the object and restores the previous one afterwards (tests).
class ScopedRenderDevice {
public:
    explicit ScopedRenderDevice(gfx::Device* device) : previous_(RenderDevice()) { SetRenderDevice(device); }
    ~ScopedRenderDevice() { SetRenderDevice(previous_); }
    ScopedRenderDevice(const ScopedRenderDevice&) = delete;
    ScopedRenderDevice& operator=(const ScopedRenderDevice&) = delete;

private:
    gfx::Device* previous_;
};
