#include "platform/user_music.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

namespace platform {

namespace {

bool NameMatchesSlot(const std::string& name, int slot) {
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "bgm%02d.", slot);
    const size_t n = std::char_traits<char>::length(prefix);
    if (name.size() <= n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
    return true;
}

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

constexpr sf_count_t kPieceFrames = 4096;

// The file open for reading, or null when it cannot be opened or its format is out of bounds.
std::unique_ptr<SNDFILE, SndfileCloser> OpenSound(const std::string& path, SF_INFO& info) {
    constexpr int kMaxRate = 192'000;
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file || info.channels < 1 || info.samplerate < 1 || info.samplerate > kMaxRate) return nullptr;
    return file;
}

// libsndfile reads an integer sample s of n bits as s / 2^(n-1), so 16-bit files come back exactly.
int16_t SampleFromFloat(float x) {
    if (std::isnan(x)) return 0;
    const float scaled = x * 32768.0f;
    if (scaled <= -32768.0f) return -32768;
    if (scaled >= 32767.0f) return 32767;
    return int16_t(std::lrint(scaled));
}

}  // namespace

std::vector<std::string> FindUserMusicFiles(const std::string& dir, int slot) {
    std::vector<std::string> found;
    if (slot < 1 || slot > 99) return found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        if (NameMatchesSlot(name, slot)) found.push_back(it->path().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::optional<DecodedAudio> DecodeAudioFile(const std::string& path) {
    // Decoded in pieces, keeping at most two channels, up to the time cap and a memory budget per
    // file: the header's counts are only a hint, bounded by the budget.
    constexpr size_t kMaxBytes = size_t(64) << 20;
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, SndfileCloser> file = OpenSound(path, info);
    if (!file) return std::nullopt;

    DecodedAudio audio;
    audio.rate = uint32_t(info.samplerate);
    audio.channels = uint16_t(std::min(info.channels, 2));
    const size_t channels = size_t(info.channels);
    const size_t frameBytes = sizeof(int16_t) * audio.channels;
    const size_t maxFrames = std::min(size_t(info.samplerate) * kMaxUserMusicSeconds, kMaxBytes / frameBytes);
    try {
        if (info.frames > 0) audio.bytes.reserve(std::min(size_t(info.frames), maxFrames) * frameBytes);
        std::vector<float> piece(size_t(kPieceFrames) * channels);
        size_t frames = 0;
        while (frames < maxFrames) {
            const sf_count_t want = sf_count_t(std::min<size_t>(size_t(kPieceFrames), maxFrames - frames));
            const sf_count_t got = sf_readf_float(file.get(), piece.data(), want);
            if (got < 1) break;
            for (sf_count_t f = 0; f < got; ++f) {
                for (size_t c = 0; c < audio.channels; ++c) {
                    const auto sample = uint16_t(SampleFromFloat(piece[size_t(f) * channels + c]));
                    audio.bytes.push_back(uint8_t(sample));
                    audio.bytes.push_back(uint8_t(sample >> 8));
                }
            }
            frames += size_t(got);
        }
        // A header that promised far more than the file held leaves no big unused reserve behind.
        if (audio.bytes.capacity() / 2 > audio.bytes.size()) audio.bytes.shrink_to_fit();
        audio.frames = uint32_t(frames);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    if (audio.frames == 0) return std::nullopt;
    return audio;
}

bool CanDecodeAudioFile(const std::string& path) {
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, SndfileCloser> file = OpenSound(path, info);
    if (!file) return false;
    std::vector<float> piece(size_t(kPieceFrames) * size_t(info.channels));
    return sf_readf_float(file.get(), piece.data(), kPieceFrames) > 0;
}

}  // namespace platform
