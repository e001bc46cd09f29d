#include "platform/user_music.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>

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
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file || info.channels < 1 || info.samplerate < 1 || info.frames < 1) return std::nullopt;
    const sf_count_t maxFrames = sf_count_t(info.samplerate) * kMaxUserMusicSeconds;
    const sf_count_t frames = std::min(info.frames, maxFrames);
    std::vector<int16_t> all(size_t(frames) * size_t(info.channels));
    const sf_count_t got = sf_readf_short(file.get(), all.data(), frames);
    if (got < 1) return std::nullopt;

    DecodedAudio audio;
    audio.rate = uint32_t(info.samplerate);
    audio.channels = uint16_t(std::min(info.channels, 2));
    if (info.channels <= 2) {
        all.resize(size_t(got) * size_t(info.channels));
        audio.samples = std::move(all);
        return audio;
    }
    // More than two channels: keep the first two.
    audio.samples.resize(size_t(got) * 2);
    for (sf_count_t f = 0; f < got; ++f) {
        audio.samples[size_t(f) * 2] = all[size_t(f) * size_t(info.channels)];
        audio.samples[size_t(f) * 2 + 1] = all[size_t(f) * size_t(info.channels) + 1];
    }
    return audio;
}

}  // namespace platform
