// Any bytes as one of the player's music files (WAVE, OGG, FLAC, MP3 or whatever libsndfile
// reads): checked and decoded as the music player does, either refused or 16-bit samples of one
// or two channels at a sane rate, as many bytes as frames say.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/user_music.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input, so that any read past it is caught.
    const std::vector<uint8_t> file(data, data + size);
    platform::CanDecodeAudioBytes(file);
    const auto audio = platform::DecodeAudioBytes(file);
    if (!audio) return 0;
    if (audio->channels < 1 || audio->channels > 2 || audio->rate < 1 || audio->rate > 192'000) std::abort();
    if (audio->frames == 0 || audio->bytes.size() != size_t(audio->frames) * audio->channels * 2) std::abort();
    return 0;
}
