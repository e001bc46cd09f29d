// The mixer with a real audio thread: the game thread sends commands and frees sample data once the
// audio thread has applied the stop, while the audio thread renders without pause. Sample data is
// overwritten with a loud level just before it is freed, so a voice still reading it is heard.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/mixer.h"

namespace {

using platform::Bus;
using platform::Mixer;

constexpr int16_t kQuiet = 2'000;    // what every voice plays
constexpr int16_t kPoison = 30'000;  // what freed sample data holds
constexpr int kLoudest = 12'000;     // four quiet voices stay below; one poisoned voice goes above

struct Samples {
    std::vector<uint8_t> bytes;
    explicit Samples(size_t frames) : bytes(2 * frames) { Fill(kQuiet); }
    void Fill(int16_t level) {
        for (size_t i = 0; i < bytes.size(); i += 2) {
            bytes[i] = uint8_t(uint16_t(level));
            bytes[i + 1] = uint8_t(uint16_t(level) >> 8);
        }
    }
    platform::PcmSource Source() const { return {bytes.data(), uint32_t(bytes.size() / 2), 1, 16, 22050}; }
};

// Retries a command that a full ring refused; the audio thread drains it meanwhile.
template <typename Command>
void Send(Command command) {
    while (!command()) std::this_thread::yield();
}

TEST(MixerThreads, SampleDataFreedAfterItsStopIsAppliedIsNeverHeard) {
    Mixer mixer(44100);
    std::atomic<bool> stop{false};
    std::atomic<int> loudest{0};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        std::vector<int16_t> out(2 * 128);
        while (!stop.load(std::memory_order_relaxed)) {
            mixer.Render(out.data(), 128);
            int peak = 0;
            for (int16_t s : out) peak = std::max(peak, std::abs(int(s)));
            if (peak > loudest.load(std::memory_order_relaxed)) loudest.store(peak, std::memory_order_relaxed);
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
    });

    constexpr int kVoices = 4;
    constexpr int kRounds = 300;
    std::unique_ptr<Samples> playing[kVoices];
    for (int round = 0; round < kRounds; ++round) {
        const int voice = round % kVoices;
        if (playing[voice]) {
            Send([&] { return mixer.Stop(voice); });
            const uint32_t mark = mixer.CommandMark();
            while (!mixer.Applied(mark)) std::this_thread::yield();
            playing[voice]->Fill(kPoison);
            playing[voice].reset();
        }
        playing[voice] = std::make_unique<Samples>(500 + 37 * size_t(round % 11));
        Send([&] { return mixer.SetSource(voice, playing[voice]->Source(), voice % 2 ? Bus::Music : Bus::Effects); });
                Send([&] { return mixer.SetVoiceFrequency(voice, 11025 + 1000 * uint32_t(round % 20)); });
        Send([&] { return mixer.Play(voice, round % 3 != 0); });
        EXPECT_TRUE(mixer.IsPlaying(voice)) << "round " << round;
        if (round % 50 == 0) Send([&] { return mixer.SetBusVolume(Bus::Music, -150 * (round % 3), 20); });
    }
    const uint32_t mark = mixer.CommandMark();
    while (!mixer.Applied(mark)) std::this_thread::yield();
    stop.store(true);
    audio.join();

    EXPECT_GT(blocks.load(), 0);
    EXPECT_LT(loudest.load(), kLoudest) << "a voice read sample data after it was freed";
}

}  // namespace
