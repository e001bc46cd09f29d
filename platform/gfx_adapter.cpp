/*
 * Implements the single OpenGL adapter as fixed tables instead of driver queries: adapter 0 only,
 * hardware only, five sizes at 60 Hz in two colour formats, and three depth formats. The mode
 * queries index the size table once per accepted colour format, and ModeAt bounds its index
 * through ModeCount. The Check methods all test the adapter number first, then the device type and
 * table membership. OpenGLAdapter hands every caller the same stateless instance.
 */
#include "platform/gfx_adapter.h"

#include <algorithm>
#include <iterator>

namespace gfx {

// Any integer is cast to the enum, so a code outside the four results, such as 7, falls through
// the switch to "UNKNOWN".
const char* AdapterResultName(int32_t code) {
    switch (AdapterResult(code)) {
    case AdapterResult::Ok: return "OK";
    case AdapterResult::NotAvailable: return "NOTAVAILABLE";
    case AdapterResult::InvalidCall: return "INVALIDCALL";
    case AdapterResult::Failed: return "FAILED";
    }
    return "UNKNOWN";
}

namespace {

struct Size {
    int width, height;
};

// The game's resolution table.
constexpr Size kSizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1600, 1200}};
constexpr int kRefreshRate = 60;
// The only display and back-buffer formats offered; any other colour format gets no modes and
// NotAvailable from the checks.
constexpr SurfaceFormat kColourFormats[] = {SurfaceFormat::X8R8G8B8, SurfaceFormat::A8R8G8B8};
// Only membership is tested, so the order of this list does not rank the depth formats.
constexpr SurfaceFormat kDepthFormats[] = {SurfaceFormat::D24S8, SurfaceFormat::D24X8, SurfaceFormat::D16};

template <size_t N>
bool Contains(const SurfaceFormat (&formats)[N], SurfaceFormat f) {
    return std::find(std::begin(formats), std::end(formats), f) != std::end(formats);
}

class OpenGLAdapterImpl final : public Adapter {
public:
    AdapterResult GetCaps(uint32_t adapter, DeviceType type, AdapterCaps& out) override {
        if (adapter != 0) return AdapterResult::InvalidCall;
        // The adapter is tested before the type, so adapter 1 with DeviceType::Reference gives
        // InvalidCall, not NotAvailable.
        if (type != DeviceType::Hardware) return AdapterResult::NotAvailable;
        // The fixed-function emulation and the effect programs are GLSL; they stand in for
        // shader model 2.0 programs.
        out = AdapterCaps{DeviceType::Hardware, 2, 0, 2, 0};
        return AdapterResult::Ok;
    }

    uint32_t AdapterCount() override { return 1; }

    uint32_t ModeCount(uint32_t adapter, SurfaceFormat format) override {
        if (adapter != 0 || !Contains(kColourFormats, format)) return 0;
        // Both colour formats list the same five sizes: ModeCount(0, X8R8G8B8) is 5, while
        // ModeCount(0, R5G6B5) is 0.
        return uint32_t(std::size(kSizes));
    }

    AdapterResult ModeAt(uint32_t adapter, SurfaceFormat format, uint32_t index, DisplayMode& out) override {
        // Going through ModeCount means an unknown adapter or format also gives InvalidCall here,
        // because its count is 0. For example, ModeAt(0, A8R8G8B8, 2) yields 1024x768 at 60 Hz in
        // A8R8G8B8.
        if (index >= ModeCount(adapter, format)) return AdapterResult::InvalidCall;
        out = DisplayMode{kSizes[index].width, kSizes[index].height, kRefreshRate, format};
        return AdapterResult::Ok;
    }

    // The windowed flag is ignored, so the answer is the same for windowed and full-screen use.
    AdapterResult CheckDeviceType(uint32_t adapter, DeviceType type, SurfaceFormat displayFormat,
                                  SurfaceFormat backBufferFormat, bool) override {
        if (adapter != 0) return AdapterResult::InvalidCall;
        if (type != DeviceType::Hardware || !Contains(kColourFormats, displayFormat) ||
            !Contains(kColourFormats, backBufferFormat))
            return AdapterResult::NotAvailable;
        return AdapterResult::Ok;
    }

    AdapterResult CheckDepthFormat(uint32_t adapter, DeviceType type, SurfaceFormat displayFormat,
                                   SurfaceFormat depthFormat) override {
        if (adapter != 0) return AdapterResult::InvalidCall;
        if (type != DeviceType::Hardware || !Contains(kColourFormats, displayFormat) ||
            !Contains(kDepthFormats, depthFormat))
            return AdapterResult::NotAvailable;
        return AdapterResult::Ok;
    }

    AdapterResult CheckDepthStencilMatch(uint32_t adapter, DeviceType type, SurfaceFormat displayFormat,
                                         SurfaceFormat renderTargetFormat, SurfaceFormat depthFormat) override {
        // The render-target format is tested before the adapter number, so adapter 3 with an
        // R5G6B5 target gives NotAvailable, not InvalidCall. Apart from that test, any listed
        // depth format pairs with either colour format.
        if (!Contains(kColourFormats, renderTargetFormat)) return AdapterResult::NotAvailable;
        return CheckDepthFormat(adapter, type, displayFormat, depthFormat);
    }
};

}  // namespace

Adapter& OpenGLAdapter() {
    // A function-local static is built on the first call and then shared by all callers; it holds
    // no state.
    static OpenGLAdapterImpl adapter;
    return adapter;
}

}  // namespace gfx
