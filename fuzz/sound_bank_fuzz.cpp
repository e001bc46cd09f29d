// The two sound banks of the build ("data820.dat", the effects; "data176.dat", the looped clips)
// with any bytes patched into them: loaded as start-up loads them, every effect segment and every
// clip must then lie inside its bank. Short inputs reach the whole layout through patches.
//
// Input: [shape] [cut: 4 bytes] then patches (fuzz_patches.h) on the descrambled bank.
// shape bit 0: the looped clips (else the effects); bit 1: the bank ends at cut (modulo its size).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "core/byte_io.h"
#include "core/data_file.h"
#include "fuzz/fuzz_patches.h"
#include "sound/sound_effects.h"

namespace {

std::vector<uint8_t> Bank(const char* path, uint32_t key) {
    const std::string name = std::string(ZBVN_FUZZ_DATA_DIR) + "/" + (std::string(path).substr(5));
    auto image = ReadDataFile(name.c_str(), key);
    if (!image) std::abort();  // the build's data is missing
    return std::move(*image);
}

bool Inside(const void* p, size_t n, std::span<const uint8_t> bank) {
    const auto* b = static_cast<const uint8_t*>(p);
    return b >= bank.data() && n <= size_t(bank.data() + bank.size() - b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> effects = Bank(kEffectArchivePath, kEffectArchiveKey);
    static const std::vector<uint8_t> looped = Bank(kSoundBufferPath, kSoundBufferKey);
    std::span<const uint8_t> input(data, size);
    const uint8_t shape = input.empty() ? 0 : input[0];
    const bool loopedBank = (shape & 1) != 0;
    // One buffer for every run (the effects take it and give it back): a fresh 1.4 MB a run
    // would cost more in page faults than the load itself.
    static std::vector<uint8_t> bank;
    const std::vector<uint8_t>& base = loopedBank ? looped : effects;
    bank.assign(base.begin(), base.end());
    if ((shape & 2) != 0 && input.size() >= 5) bank.resize(LoadLe32(input.data() + 1) % (bank.size() + 1));
    ApplyPatches(input.subspan(std::min<size_t>(input.size(), 5)), bank);

    CSoundSystem& s = SoundSystem();
    if (loopedBank) {
        for (auto& clip : s.clips) clip.reset();
        s.device.Initialize(2, 44100, 16, SoundOutput::None);
        if (LoadLoopedClips(bank) < 0) return 0;
        for (const auto& clip : s.clips)
            if (!clip || clip->Count() != 1) std::abort();
        return 0;
    }
    for (CSoundSegment& segment : s.segments) segment = {};
    const bool loaded = LoadEffectSegments(std::move(bank)) >= 0;
    for (int i = 0; loaded && i < kEffectCount; ++i) {
        const CSoundSegment& segment = s.segments[size_t(i)];
        const size_t bytes = size_t(segment.pcm.frames) * segment.pcm.channels * segment.pcm.bits / 8;
        if (segment.pcm.frames == 0 || !Inside(segment.pcm.data, bytes, s.effectArchive)) std::abort();
        if (segment.lengthTicks < 0) std::abort();
    }
    for (CSoundSegment& segment : s.segments) segment = {};
    bank = std::move(s.effectArchive);
    s.effectArchive.clear();
    return 0;
}
