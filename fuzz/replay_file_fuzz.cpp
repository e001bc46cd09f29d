// Any bytes as a replay file, mapped onto the whole 25.6 MB layout so that short inputs reach
// every part of it: the input's header and its eight track heads sit where the file has them,
// patches put bytes anywhere else (frames included), all other bytes are zero, and the file ends
// after one or eight tracks or wherever the input cuts it. The bank reads it from memory, as the
// viewer, the demo scan or the slot list does; no file is written.
//
// Input: [shape] [cut: 4 bytes] [header: 320 bytes] [8 track heads: 24 bytes each]
//        then patches [offset: 4 bytes, modulo the file's length] [length: 1 byte] [bytes].
// shape bit 0: eight tracks (else one); bit 1: cut the file; bits 2-3: whole load, demo scan,
// slot list.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "core/byte_io.h"
#include "race/replay_bank.h"

namespace {

struct Piece {
    uint64_t at;
    std::span<const uint8_t> bytes;
};

class SparseReplay final : public CReplaySource {
public:
    explicit SparseReplay(std::span<const uint8_t> input) {
        const uint8_t shape = input.empty() ? 0 : input[0];
        const int tracks = (shape & 1) != 0 ? kReplayTracks : 1;
        size_ = kReplayHeaderSize + uint64_t(tracks) * kReplayTrackSize;
        if ((shape & 2) != 0 && input.size() >= 5) size_ = LoadLe32(input.data() + 1) % (size_ + 1);
        input = input.subspan(std::min<size_t>(input.size(), 5));

        const auto take = [&](uint64_t at, size_t n) {
            n = std::min(n, input.size());
            pieces_.push_back({at, input.first(n)});
            input = input.subspan(n);
        };
        take(0, kReplayHeaderSize);
        for (int i = 0; i < kReplayTracks; ++i) take(kReplayHeaderSize + uint64_t(i) * kReplayTrackSize, kReplayTrackHeadSize);
        const uint64_t span = kReplayHeaderSize + uint64_t(kReplayTracks) * kReplayTrackSize;
        while (input.size() >= 5) {
            const uint64_t at = LoadLe32(input.data()) % span;
            const size_t n = input[4];
            input = input.subspan(5);
            take(at, n);
        }
    }

    bool Read(uint64_t offset, std::span<uint8_t> out) override {
        if (offset > size_ || out.size() > size_ - offset) return false;
        std::memset(out.data(), 0, out.size());
        for (const Piece& p : pieces_) {
            const uint64_t begin = std::max(p.at, offset);
            const uint64_t end = std::min(p.at + p.bytes.size(), offset + out.size());
            if (begin < end) std::memcpy(out.data() + (begin - offset), p.bytes.data() + (begin - p.at), end - begin);
        }
        return true;
    }
    uint64_t Size() override { return size_; }

private:
    uint64_t size_ = 0;
    std::vector<Piece> pieces_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::unique_ptr<CReplayBank> bank = std::make_unique<CReplayBank>();
    const std::span<const uint8_t> input(data, size);
    SparseReplay file(input);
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
