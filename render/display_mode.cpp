/*
 * Lists the display modes an adapter offers and picks those of a requested size.
 * CDevCaps::Enumerate walks each display format in the given list and keeps each mode the device
 * type supports in that format. It attaches the depth formats that are supported and match it, and
 * drops modes left with none. CDisplayModeSelecter::Build enumerates with the built-in preference
 * lists and keeps every pair of mode and depth format with the asked width and height. It orders
 * them by display format rank, then depth format rank. Adapter results other than Ok and
 * NotAvailable are thrown as CDXError, and Dump renders the lists as text.
 */
#include "render/display_mode.h"

#include <algorithm>
#include <iomanip>
#include <sstream>
#include <utility>

#include "render/dx_error.h"

namespace {

// Where enumeration errors are reported from, as the log has always named it.
constexpr const char* kSourceName = ".\\src\\dev_caps";

using gfx::AdapterResult;
using gfx::SurfaceFormat;

// The format's numeric value, as the log and error messages print it.
int Number(SurfaceFormat f) { return int(f); }

// The position of f in a preference list; formats not in it rank after all its entries.
template <size_t N>
size_t Rank(const SurfaceFormat (&preference)[N], SurfaceFormat f) {
    // find returns the end when f is absent, so the rank is N, after every listed format. Example:
    // a list of two formats gives 2 for a third.
    return size_t(std::find(std::begin(preference), std::end(preference), f) - std::begin(preference));
}

// The part of a log line both dumps share: width padded to four places, height, refresh rate and
// display format number.
void WriteModeStart(std::ostream& out, int width, int height, int refreshRate, SurfaceFormat format) {
    out << '(' << std::setw(4) << width << ", " << height << ") " << refreshRate << "Hz "
        << "Depth : " << Number(format) << ", ";
}

}  // namespace

CDevCaps::CDevCaps(gfx::Adapter& adapter, std::string name, uint32_t adapterNumber, gfx::DeviceType deviceType,
                   bool windowed)
    : adapter_(adapter),
      adapterNumber_(adapterNumber),
      deviceType_(deviceType),
      windowed_(windowed),
      name_(std::move(name)) {}

void CDevCaps::Enumerate(std::span<const SurfaceFormat> displayFormats, std::span<const SurfaceFormat> depthFormats) {
    // Cleared first, so a repeated call replaces the list rather than appending to it.
    modes_.clear();
    const char* name = name_.c_str();
    const int deviceType = int(deviceType_);

    gfx::AdapterCaps caps;
    if (const AdapterResult r = adapter_.GetCaps(adapterNumber_, deviceType_, caps); r != AdapterResult::Ok)
        throw CDXError(kSourceName, 41, int32_t(r), "%s::GetDeviceCaps() Error", name);

    const uint32_t adapterCount = adapter_.AdapterCount();
    // The adapter number must be below the adapter count; the count goes into the message.
    if (adapterNumber_ >= adapterCount)
        throw CDXError(kSourceName, 47, 0, "%s::GetAdapterCount() Error: %d", name, int(adapterCount));

    for (const SurfaceFormat displayFormat : displayFormats) {
        const uint32_t count = adapter_.ModeCount(adapterNumber_, displayFormat);
        for (uint32_t j = 0; j < count; ++j) {
            gfx::DisplayMode found;
            // A mode that cannot be read aborts the whole enumeration rather than being skipped.
            if (const AdapterResult r = adapter_.ModeAt(adapterNumber_, displayFormat, j, found); r != AdapterResult::Ok)
                throw CDXError(kSourceName, 61, int32_t(r), "%s::EnumAdapterModes() Error", name);
            Mode mode{found.width, found.height, found.refreshRate, found.format, {}};

            // The mode's own format serves as both the display and the back-buffer format.
            const AdapterResult typeResult =
                adapter_.CheckDeviceType(adapterNumber_, deviceType_, mode.format, mode.format, windowed_);
            // NotAvailable only skips this mode; any other failure throws.
            if (typeResult == AdapterResult::NotAvailable) continue;
            if (typeResult != AdapterResult::Ok)
                throw CDXError(kSourceName, 70, int32_t(typeResult),
                               "%s::CheckDeviceType() Error: devtype(%d) format(%d) bwindow(%d)", name, deviceType,
                               Number(mode.format), int(windowed_));

            for (const SurfaceFormat depth : depthFormats) {
                const AdapterResult formatResult =
                    adapter_.CheckDepthFormat(adapterNumber_, deviceType_, mode.format, depth);
                // As with the device type, NotAvailable drops just this depth format.
                if (formatResult == AdapterResult::NotAvailable) continue;
                if (formatResult != AdapterResult::Ok)
                    throw CDXError(kSourceName, 82, int32_t(formatResult),
                                   "%s::CheckDeviceFormat() Error: devtype(%d) format(%d) depth(%d)", name,
                                   deviceType, Number(mode.format), Number(depth));

                // A depth format is listed only if it is both supported and matches the mode's
                // format.
                const AdapterResult matchResult =
                    adapter_.CheckDepthStencilMatch(adapterNumber_, deviceType_, mode.format, mode.format, depth);
                if (matchResult == AdapterResult::NotAvailable) continue;
                if (matchResult != AdapterResult::Ok)
                    throw CDXError(kSourceName, 92, int32_t(matchResult),
                                   "%s::CheckDepthStencilMatch() Error: devtype(%d) format(%d) depth(%d)", name,
                                   deviceType, Number(mode.format), Number(depth));

                mode.depthFormats.push_back(depth);
            }
            if (!mode.depthFormats.empty()) modes_.push_back(std::move(mode));
        }
    }
}

std::string CDevCaps::Dump() const {
    std::ostringstream out;
    out << "<==== " << name_ << " ====>\n"
        << "Adapter Num : " << adapterNumber_ << '\n'
        << "Device Type : " << int(deviceType_) << '\n'
        << "Is Window   : " << (windowed_ ? "true" : "false") << '\n'
        << "<Display Mode List>\n";
    for (const Mode& mode : modes_) {
        WriteModeStart(out, mode.width, mode.height, mode.refreshRate, mode.format);
        out << '(';
        for (const SurfaceFormat depth : mode.depthFormats) out << Number(depth) << ' ';
        out << ")\n";
    }
    return out.str();
}

// Enumerates afresh on each call, so the selectable list follows the adapter's current modes.
void CDisplayModeSelecter::Build(int width, int height) {
    selectable_.clear();
    Enumerate(kDisplayFormatPreference, kDepthFormatPreference);

    for (const Mode& mode : modes_) {
        if (mode.width != width || mode.height != height) continue;
        for (const SurfaceFormat depth : mode.depthFormats)
            selectable_.push_back({mode.width, mode.height, mode.refreshRate, mode.format, depth});
    }

    // stable_sort keeps the enumeration order among equal ranks. Example: modes of one size and
    // format pair that differ only in refresh rate stay in the order the adapter listed them.
    std::stable_sort(selectable_.begin(), selectable_.end(), [](const SelectableMode& a, const SelectableMode& b) {
        const size_t displayA = Rank(kDisplayFormatPreference, a.format);
        const size_t displayB = Rank(kDisplayFormatPreference, b.format);
        if (displayA != displayB) return displayA < displayB;
        return Rank(kDepthFormatPreference, a.depthFormat) < Rank(kDepthFormatPreference, b.depthFormat);
    });
}

std::string CDisplayModeSelecter::Dump() const {
    std::ostringstream out;
    // The base dump comes first, then one line per selectable pair ending in its depth format
    // number.
    out << CDevCaps::Dump() << "<Display Mode Selecter List>\n";
    for (const SelectableMode& mode : selectable_) {
        WriteModeStart(out, mode.width, mode.height, mode.refreshRate, mode.format);
        out << Number(mode.depthFormat) << '\n';
    }
    return out.str();
}
