// Any bytes as a WAVE image: the reader either refuses it or reads only inside it, its format is
// playable only when the mixer can take it, and the length in ticks is computed without a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "sound/sound_effects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input, so that any read past it is caught.
    const std::vector<uint8_t> image(data, data + size);
    CWaveReader reader;
    if (reader.Open(image)) {
        const auto in = [&](std::span<const uint8_t> part) {
            return part.empty() || (part.data() >= image.data() && part.data() + part.size() <= image.data() + image.size());
        };
        if (!in(reader.Data()) || !in(reader.Extra())) std::abort();
        std::vector<uint8_t> out(reader.DataSize() + 3);
        if (reader.Read(out) != reader.DataSize()) std::abort();
        if (IsPlayableWave(reader.Format())) {
            const platform::PcmSource pcm = PcmFromWave(reader.Format(), reader.Data());
            if (size_t(pcm.frames) * reader.Format().blockAlign > reader.DataSize()) std::abort();
        }
    }
    if (GetWaveLengthTicks(image) < 0) std::abort();
    return 0;
}
