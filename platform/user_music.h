#pragma once
// The player's own music files: finding a slot's files and decoding them to 16-bit PCM. WAVE
// always; every other format libsndfile reads (OGG, FLAC, MP3 with a recent libsndfile) too.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct DecodedAudio {
    std::vector<int16_t> samples;  // interleaved frames
    uint16_t channels = 0;         // 1 or 2
    uint32_t rate = 0;             // Hz
};

// The files of directory dir named "BGMnn.<anything>" for slot nn (1..20, two digits), matched
// without regard to case, sorted by name. Empty when there are none or dir cannot be read.
std::vector<std::string> FindUserMusicFiles(const std::string& dir, int slot);

// The whole file decoded, with only its first two channels when it has more, cut after
// kMaxUserMusicSeconds or 64 MiB of samples, whichever comes first (about six minutes and twenty
// seconds of 44.1 kHz stereo). Nothing when the file cannot be read or holds no frames.
constexpr int kMaxUserMusicSeconds = 600;
std::optional<DecodedAudio> DecodeAudioFile(const std::string& path);

}  // namespace platform
