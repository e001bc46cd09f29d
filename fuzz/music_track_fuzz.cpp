// Any bytes as a music track file: unscrambled with a track's key as the music loader's stream
// does (in two pieces, the split chosen by the input, which must not matter) and loaded into a
// segment, which then plays only from inside its own bytes.
//
// Input: [track: 1 byte] [split: 2 bytes] then the scrambled file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "sound/music.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const auto rows = MusicFileRows();
    const uint32_t key = rows[data[0] % rows.size()].key;
    const std::span<const uint8_t> file(data + 3, size - 3);

    std::vector<uint8_t> bytes(file.begin(), file.end());
    const size_t split = std::min(size_t(data[1] | data[2] << 8), bytes.size());
    XorMusicBytes(std::span(bytes).first(split), key, 0);
    XorMusicBytes(std::span(bytes).subspan(split), key, split);
    std::vector<uint8_t> whole(file.begin(), file.end());
    XorMusicBytes(whole, key, 0);
    if (whole != bytes) std::abort();

    CSoundSegment segment;
    if (LoadMusicImage(std::move(bytes), segment) < 0) {
        if (segment.pcm.data != nullptr || !segment.owned.empty()) std::abort();
        return 0;
    }
    const uint8_t* begin = segment.owned.data();
    const uint8_t* end = begin + segment.owned.size();
    const size_t pcmBytes = size_t(segment.pcm.frames) * segment.pcm.channels * segment.pcm.bits / 8;
    if (segment.pcm.data < begin || pcmBytes > size_t(end - segment.pcm.data) || segment.pcm.frames == 0) std::abort();
    if (segment.lengthTicks < 0) std::abort();
    return 0;
}
