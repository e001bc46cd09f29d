#pragma once
// Reading back what the real game presented: its screenshots (ZBVN_SCREENSHOT_DIR/AT) decoded to
// pixels, colour tests, and a save that runs the game at 1024x768 with the straight gamma ramp so
// that colours come out as drawn.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "core/game_options.h"
#include "core/input.h"
#include "frame/save_file.h"
#include "platform/image_decode.h"
#include "tests/support/temp_dir.h"

struct Rgb {
    int r, g, b;
};
inline std::ostream& operator<<(std::ostream& out, Rgb c) {
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

class Screenshot {
public:
    static constexpr int kWidth = 1024, kHeight = 768;

    explicit Screenshot(const std::filesystem::path& path) {
        const auto bytes = ReadFileBytes(path);
        image_ = platform::DecodeImage(bytes);
    }
    bool Valid() const { return image_ && image_->width == kWidth && image_->height == kHeight; }
    Rgb At(int x, int y) const {
        const uint8_t* p = &image_->rgba[(size_t(y) * size_t(image_->width) + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    // Pixels of the box for which the test holds.
    template <class Test>
    int Count(int x0, int y0, int x1, int y1, Test test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(At(x, y)) ? 1 : 0;
        return n;
    }

private:
    std::optional<platform::DecodedImage> image_;
};

inline bool Near(Rgb c, Rgb want, int tolerance = 12) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}
inline bool Black(Rgb c) { return c.r < 8 && c.g < 8 && c.b < 8; }

// Pixels of the box that differ between two frames by more than a little (summed over the
// channels).
inline int CountDiffering(const Screenshot& a, const Screenshot& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgb p = a.At(x, y), q = b.At(x, y);
            n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 48 ? 1 : 0;
        }
    return n;
}

// Writes a save in the working directory whose options run the game at 1024x768 with the straight
// gamma ramp; the process's own options are left as they were.
inline bool WriteSaveFor1024() {
    constexpr int kResolution1024 = 2;
    constexpr int kIdentityBrightness = 3;
    const CGameOptions saved = GameOptions();
    LoadSaveOrDefaults();
    GameOptions().SetResolution(kResolution1024);
    GameOptions().SetBrightness(kIdentityBrightness);
    const bool written = SaveGameData() == platform::SaveResult::Saved;
    DisarmSaveOnExit();
    GameOptions() = saved;
    return written;
}

// Writes "save.dat" in the working directory: the defaults (or the save already there) changed
// by edit. The process's own options are left as they were.
inline void WriteSave(const std::function<void(CGameOptions&)>& edit) {
    const CGameOptions saved = GameOptions();
    LoadSaveOrDefaults();
    edit(GameOptions());
    const bool written = SaveGameData() == platform::SaveResult::Saved;
    DisarmSaveOnExit();
    GameOptions() = saved;
    if (!written) throw std::runtime_error("save.dat could not be written");
}

// The options and button map of the "save.dat" in the working directory; the process's own are
// left as they were.
struct SavedSettings {
    CGameOptions options;
    int32_t buttonMap[kButtonMapSize];
};
inline SavedSettings ReadSave() {
    const CGameOptions savedOptions = GameOptions();
    int32_t savedMap[kButtonMapSize];
    std::copy(std::begin(InputState().buttonMap), std::end(InputState().buttonMap), savedMap);
    LoadSaveOrDefaults();
    DisarmSaveOnExit();
    SavedSettings out{GameOptions(), {}};
    std::copy(std::begin(InputState().buttonMap), std::end(InputState().buttonMap), out.buttonMap);
    GameOptions() = savedOptions;
    std::copy(std::begin(savedMap), std::end(savedMap), InputState().buttonMap);
    return out;
}
