// Any bytes as a replay file held in memory, laid out as the file is: the header, then each track's
// head and the frames a playback reads (frame 0 to the header's last frame). Every other byte of
// the 25.6 MB layout reads as zero and is never made, so an input costs what the reader reads. The
// bank reads it as the viewer, the demo scan or the slot list does; no file is written.
//
// Input: [shape] [cut: 4 bytes] [header: 320 bytes] [the rest, split evenly between the tracks:
// each a 24-byte head and its frames].
// shape bit 0: eight tracks (else one); bit 1: the file ends at the cut word (modulo its length);
// bits 2-3: whole load, demo scan, slot list.
// A last frame inside the tracks but past the frames the input holds is lowered to the last one it
// holds: the frames after it would read as zeros at length, on no new path.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "core/byte_io.h"
#include "race/replay_bank.h"

namespace {

constexpr size_t kLastFrameAt = 292;  // the header's last frame word

uint64_t TrackAt(int track) { return kReplayHeaderSize + uint64_t(track) * kReplayTrackSize; }

class MemoryReplay final : public CReplaySource {
public:
    explicit MemoryReplay(std::span<const uint8_t> input) {
        const uint8_t shape = input.empty() ? 0 : input[0];
        tracks_ = (shape & 1) != 0 ? kReplayTracks : 1;
        size_ = TrackAt(tracks_);
        if ((shape & 2) != 0 && input.size() >= 5) size_ = LoadLe32(input.data() + 1) % (size_ + 1);
        input = input.subspan(std::min<size_t>(input.size(), 5));

        const size_t headerBytes = std::min(input.size(), kReplayHeaderSize);
        std::copy_n(input.data(), headerBytes, header_.data());
        input = input.subspan(headerBytes);
        share_ = input.size() / size_t(tracks_);
        rest_ = input;

        const size_t frames = share_ > kReplayTrackHeadSize ? (share_ - kReplayTrackHeadSize) / kReplayFrameSize : 0;
        const int32_t last = int32_t(LoadLe32(header_.data() + kLastFrameAt));
        if (last >= 0 && last < kReplayFrames && size_t(last) + 1 > frames)
            StoreLe32(header_.data() + kLastFrameAt, uint32_t(frames > 0 ? frames - 1 : 0));
    }

    bool Read(uint64_t offset, std::span<uint8_t> out) override {
        if (offset > size_ || out.size() > size_ - offset) return false;
        std::memset(out.data(), 0, out.size());
        Copy(0, header_, offset, out);
        for (int i = 0; i < tracks_; ++i) Copy(TrackAt(i), rest_.subspan(size_t(i) * share_, share_), offset, out);
        return true;
    }
    uint64_t Size() override { return size_; }

private:
    static void Copy(uint64_t at, std::span<const uint8_t> piece, uint64_t offset, std::span<uint8_t> out) {
        const uint64_t begin = std::max(at, offset), end = std::min(at + piece.size(), offset + out.size());
        if (begin < end) std::memcpy(out.data() + (begin - offset), piece.data() + (begin - at), end - begin);
    }

    std::array<uint8_t, kReplayHeaderSize> header_{};
    std::span<const uint8_t> rest_;
    size_t share_ = 0;
    int tracks_ = 1;
    uint64_t size_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::unique_ptr<CReplayBank> bank = std::make_unique<CReplayBank>();
    MemoryReplay file(std::span<const uint8_t>(data, size));
    const int mode = size > 0 ? (data[0] >> 2) & 3 : 0;
    const bool headerOnly = mode != 0;
    const ReplayTarget target = mode >= 2 ? ReplayTarget::Listing : ReplayTarget::Playback;

    const CReplayBlock& block = target == ReplayTarget::Listing ? bank->Listing() : bank->Playback();
    const CReplayHeader before = block.header;
    if (!bank->LoadReplay(file, headerOnly, target)) {
        // A refused file changes nothing.
        const CReplayHeader& after = block.header;
        if (after.valid != before.valid || after.version != before.version || after.carCount != before.carCount ||
            after.course != before.course || after.lastFrame != before.lastFrame)
            std::abort();
        return 0;
    }
    const CReplayHeader& h = block.header;
    if (h.lastFrame < 0 || h.lastFrame >= kReplayFrames || h.course < 0 || h.course >= kReplayCourses) std::abort();
    if (h.carCount != 1 && h.carCount != kReplayTracks) std::abort();
    if (block.tracks[0].machine < 0 || block.tracks[0].machine >= kReplayMachines) std::abort();
    if (std::memchr(block.tracks[0].name, 0, kReplayNameSize) == nullptr) std::abort();
    return 0;
}
