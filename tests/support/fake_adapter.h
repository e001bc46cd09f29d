#pragma once
// A display adapter for tests of the mode selection and the renderer's start-up.

#include <algorithm>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "platform/gfx_adapter.h"
#include "render/display_mode.h"

namespace fake {

using gfx::AdapterResult;
using F = gfx::SurfaceFormat;

// An adapter that lists the modes it is given under the format asked for, and answers every check
// with Ok unless told otherwise.
class Adapter final : public gfx::Adapter {
public:
    AdapterResult capsResult = AdapterResult::Ok;
    gfx::AdapterCaps caps{gfx::DeviceType::Hardware, 2, 0, 2, 0};
    uint32_t adapterCount = 1;
    AdapterResult modeAtResult = AdapterResult::Ok;
    std::map<F, std::vector<gfx::DisplayMode>> modes;       // by the format asked for
    std::map<F, AdapterResult> deviceTypeResults;           // by display format
    std::map<std::pair<F, F>, AdapterResult> depthResults;  // by (display, depth) format
    std::map<std::pair<F, F>, AdapterResult> matchResults;  // by (display, depth) format

    void Add(F listedUnder, int width, int height, int refresh, F format) {
        modes[listedUnder].push_back({width, height, refresh, format});
    }
    void Add(int width, int height, int refresh, F format) { Add(format, width, height, refresh, format); }
    // Only the given depth formats pass for the display format.
    void OnlyDepths(F display, std::initializer_list<F> depths) {
        for (F depth : kDepthFormatPreference)
            if (std::find(depths.begin(), depths.end(), depth) == depths.end())
                depthResults[{display, depth}] = AdapterResult::NotAvailable;
    }

    AdapterResult GetCaps(uint32_t, gfx::DeviceType, gfx::AdapterCaps& out) override {
        out = caps;
        return capsResult;
    }
    uint32_t AdapterCount() override { return adapterCount; }
    uint32_t ModeCount(uint32_t, F format) override {
        const auto it = modes.find(format);
        return it == modes.end() ? 0 : uint32_t(it->second.size());
    }
    AdapterResult ModeAt(uint32_t, F format, uint32_t index, gfx::DisplayMode& out) override {
        if (modeAtResult != AdapterResult::Ok) return modeAtResult;
        out = modes.at(format).at(index);
        return AdapterResult::Ok;
    }
    AdapterResult CheckDeviceType(uint32_t, gfx::DeviceType, F display, F backBuffer, bool) override {
        if (display != backBuffer) return AdapterResult::Failed;
        return Lookup(deviceTypeResults, display);
    }
    AdapterResult CheckDepthFormat(uint32_t, gfx::DeviceType, F display, F depth) override {
        return Lookup(depthResults, std::pair{display, depth});
    }
    AdapterResult CheckDepthStencilMatch(uint32_t, gfx::DeviceType, F display, F target, F depth) override {
        if (display != target) return AdapterResult::Failed;
        return Lookup(matchResults, std::pair{display, depth});
    }

private:
    template <typename Map, typename Key>
    static AdapterResult Lookup(const Map& map, const Key& key) {
        const auto it = map.find(key);
        return it == map.end() ? AdapterResult::Ok : it->second;
    }
};

}  // namespace fake
