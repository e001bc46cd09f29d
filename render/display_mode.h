#pragma once
// The display modes the adapter offers the game, and the choice of one by a fixed preference of
// display and depth-stencil formats. Both classes dump what they found as text for the renderer's
// log.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx_adapter.h"

// Display formats, most preferred first.
inline constexpr gfx::SurfaceFormat kDisplayFormatPreference[] = {
    gfx::SurfaceFormat::A8R8G8B8, gfx::SurfaceFormat::X8R8G8B8, gfx::SurfaceFormat::A2R10G10B10,
    gfx::SurfaceFormat::R5G6B5,   gfx::SurfaceFormat::X1R5G5B5, gfx::SurfaceFormat::A1R5G5B5,
};

// Depth-stencil formats, most preferred first.
inline constexpr gfx::SurfaceFormat kDepthFormatPreference[] = {
    gfx::SurfaceFormat::D32,  gfx::SurfaceFormat::D24X8,        gfx::SurfaceFormat::D24S8, gfx::SurfaceFormat::D24X4S4,
    gfx::SurfaceFormat::D16,  gfx::SurfaceFormat::D16_LOCKABLE, gfx::SurfaceFormat::D15S1,
};

// The display modes of one adapter and device type, each with the depth-stencil formats it can
// be used with. The adapter must outlive the object.
class CDevCaps {
public:
    struct Mode {
        int width = 0, height = 0, refreshRate = 0;
        gfx::SurfaceFormat format = gfx::SurfaceFormat::Unknown;
        std::vector<gfx::SurfaceFormat> depthFormats;  // in the order of the depth-format list
    };

    CDevCaps(gfx::Adapter& adapter, std::string name, uint32_t adapterNumber = 0,
             gfx::DeviceType deviceType = gfx::DeviceType::Hardware, bool windowed = false);
    virtual ~CDevCaps() = default;

    // Replaces the mode list with every mode of the display formats, in list order, that the device
    // type can show and that passes at least one of the depth formats. Combinations the adapter
    // reports as not available are left out; any other failure throws CDXError.
    void Enumerate(std::span<const gfx::SurfaceFormat> displayFormats,
                   std::span<const gfx::SurfaceFormat> depthFormats);

    const std::vector<Mode>& Modes() const { return modes_; }
    const std::string& Name() const { return name_; }

    // The header and the mode list, one item a line.
    std::string Dump() const;

protected:
    gfx::Adapter& adapter_;
    uint32_t adapterNumber_;
    gfx::DeviceType deviceType_;
    bool windowed_;
    std::vector<Mode> modes_;
    std::string name_;
};

// Chooses the display mode for a screen size: every (mode, depth format) pair of that size, best
// display format first, then best depth format, otherwise in enumeration order.
class CDisplayModeSelecter : public CDevCaps {
public:
    struct SelectableMode {
        int width = 0, height = 0, refreshRate = 0;
        gfx::SurfaceFormat format = gfx::SurfaceFormat::Unknown;
        gfx::SurfaceFormat depthFormat = gfx::SurfaceFormat::Unknown;
    };

    using CDevCaps::CDevCaps;

    // Enumerates with the two preference lists and sorts the modes of width x height. Throws
    // CDXError as Enumerate does.
    void Build(int width, int height);

    const std::vector<SelectableMode>& SelectableModes() const { return selectable_; }
    // The best mode, or null when the adapter offers none of the size.
    const SelectableMode* Chosen() const { return selectable_.empty() ? nullptr : &selectable_.front(); }

    // The mode list followed by the sorted selectable modes.
    std::string Dump() const;

private:
    std::vector<SelectableMode> selectable_;
};
