#pragma once
// The player's own music files: finding a slot's files and decoding them to 16-bit PCM. WAVE
// always; every other format libsndfile reads (OGG, FLAC, MP3 with a recent libsndfile) too.
// Samples are read as floats: integer files come back exactly, float files at their level, and
// samples beyond full scale (lossy decoders overshoot on loud music) are clipped, never wrapped.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct DecodedAudio {
    std::vector<uint8_t> bytes;  // interleaved frames of 16-bit little-endian samples
    uint32_t frames = 0;
    uint16_t channels = 0;       // 1 or 2
    uint32_t rate = 0;           // Hz
};

// The files of directory dir named "BGMnn.<anything>" for slot nn (1..20, two digits), matched
// without regard to case, sorted by name. Empty when there are none or dir cannot be read.
std::vector<std::string> FindUserMusicFiles(const std::string& dir, int slot);

// The whole file decoded, with only its first two channels when it has more, cut after
// kMaxUserMusicSeconds or 64 MiB of samples, whichever comes first (about six minutes and twenty
// seconds of 44.1 kHz stereo). Nothing when the file cannot be read or holds no frames.
constexpr int kMaxUserMusicSeconds = 600;
std::optional<DecodedAudio> DecodeAudioFile(const std::string& path);

// Whether DecodeAudioFile would give something: the file opens and its first frames decode. Cheap:
// only the start of the file is read.
bool CanDecodeAudioFile(const std::string& path);

// The same two for a file's bytes held in memory.
std::optional<DecodedAudio> DecodeAudioBytes(std::span<const uint8_t> bytes);
bool CanDecodeAudioBytes(std::span<const uint8_t> bytes);

}  // namespace platform
