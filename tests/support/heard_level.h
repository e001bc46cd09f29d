#pragma once
// What the sound system's mixer plays next, as a mean level 0..1 over a number of frames.

#include <cmath>
#include <cstdint>
#include <vector>

#include "sound/sound_effects.h"

inline double HeardLevel(int frames = 4410) {
    std::vector<int16_t> out(size_t(frames) * 2);
    SoundSystem().device.Mixer()->Render(out.data(), frames);
    double sum = 0;
    for (int16_t s : out) sum += std::fabs(s);
    return sum / double(out.size()) / 32767.0;
}
