// Any bytes as "replay00.dat": loaded whole into the playback block and header-only into both
// blocks, as the viewer, the demo scan and the slot list do. Inputs whose first byte is odd are
// stretched with zeros to one full track, so the frame reader and the track checks run too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "race/replay_bank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = std::filesystem::temp_directory_path() / "zbvn-replay-fuzz";
        std::filesystem::create_directories(d);
        std::filesystem::current_path(d);
        return d;
    }();
    static std::unique_ptr<CReplayBank> bank = std::make_unique<CReplayBank>();

    {
        std::ofstream out("replay00.dat", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    if (size > 0 && (data[0] & 1) != 0 && size < kReplayHeaderSize + kReplayTrackSize)
        std::filesystem::resize_file("replay00.dat", kReplayHeaderSize + kReplayTrackSize);

    const bool whole = bank->LoadReplay(0, false, ReplayTarget::Playback);
    bank->LoadReplay(0, true, ReplayTarget::Playback);
    bank->LoadReplay(0, true, ReplayTarget::Listing);
    if (whole && (bank->GetRecordCount() < 0 || bank->GetRecordCount() >= kReplayFrames)) std::abort();
    if (whole && (bank->GetFirstTrackCar() < 0 || bank->GetFirstTrackCar() >= kReplayMachines)) std::abort();
    return 0;
}
