#pragma once
// What the graphics adapter offers before a device exists: its display modes per format, and
// which depth-stencil formats go with a display format. The renderer picks its mode from this.
// Every check answers Ok, NotAvailable (the combination is not offered; the caller moves on) or
// an error.

#include <cstdint>

namespace gfx {

// Surface formats, named by their channels from the high bits down (X: unused bits, D: depth,
// S: stencil). The numbers are this project's own; they appear in the renderer's log.
enum class SurfaceFormat : int32_t {
    Unknown = 0,
    A8R8G8B8 = 1,
    X8R8G8B8 = 2,
    A2R10G10B10 = 3,
    R5G6B5 = 4,
    X1R5G5B5 = 5,
    A1R5G5B5 = 6,
    D32 = 7,
    D24X8 = 8,
    D24S8 = 9,
    D24X4S4 = 10,
    D16 = 11,
    D16_LOCKABLE = 12,
    D15S1 = 13,
};

enum class DeviceType : int32_t {
    Hardware = 1,
    Reference = 2,
    Software = 3,
};

enum class AdapterResult : int32_t {
    Ok = 0,
    NotAvailable = 1,  // a valid question whose answer is no
    InvalidCall = 2,   // an adapter, index or format that does not exist
    Failed = 3,        // the driver could not answer
};

// The symbolic name of a result, for logs ("OK", "NOTAVAILABLE", ...); "UNKNOWN" for other codes.
const char* AdapterResultName(int32_t code);

// Shader versions the device will run, as major.minor.
struct AdapterCaps {
    DeviceType deviceType = DeviceType::Hardware;
    int vertexShaderMajor = 0, vertexShaderMinor = 0;
    int pixelShaderMajor = 0, pixelShaderMinor = 0;
};

struct DisplayMode {
    int width = 0, height = 0;
    int refreshRate = 0;  // Hz
    SurfaceFormat format = SurfaceFormat::Unknown;
};

class Adapter {
public:
    virtual ~Adapter() = default;

    virtual AdapterResult GetCaps(uint32_t adapter, DeviceType type, AdapterCaps& out) = 0;
    virtual uint32_t AdapterCount() = 0;
    // Modes of one display format, listed by index 0 .. ModeCount - 1.
    virtual uint32_t ModeCount(uint32_t adapter, SurfaceFormat format) = 0;
    // out.format is the format the mode is shown in: normally the one asked for.
    virtual AdapterResult ModeAt(uint32_t adapter, SurfaceFormat format, uint32_t index, DisplayMode& out) = 0;
    // Whether a device of this type can show the display format with this back-buffer format.
    virtual AdapterResult CheckDeviceType(uint32_t adapter, DeviceType type, SurfaceFormat displayFormat,
                                          SurfaceFormat backBufferFormat, bool windowed) = 0;
    // Whether depthFormat can be a depth-stencil surface while the display shows displayFormat.
    virtual AdapterResult CheckDepthFormat(uint32_t adapter, DeviceType type, SurfaceFormat displayFormat,
                                           SurfaceFormat depthFormat) = 0;
    // Whether depthFormat can be used together with a render target of renderTargetFormat.
    virtual AdapterResult CheckDepthStencilMatch(uint32_t adapter, DeviceType type, SurfaceFormat displayFormat,
                                                 SurfaceFormat renderTargetFormat, SurfaceFormat depthFormat) = 0;
};

// The adapter of our OpenGL device: one adapter, hardware only. The game draws into an off-screen
// target of the chosen size that is scaled to the window, so every size of the game's resolution
// table is offered, whatever the desktop.
Adapter& OpenGLAdapter();

}  // namespace gfx
