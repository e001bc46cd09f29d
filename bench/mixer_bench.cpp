// The software mixer's cost: 32 looping voices of 22,050 Hz mono 16-bit, each at its own pitch and
// volume, mixed to 44.1 kHz stereo. "real_time_fraction" is the time spent per second of sound
// produced: 0.01 means the mixer takes 1% of one core.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/mixer.h"

namespace {

void MixerThirtyTwoVoices(benchmark::State& state) {
    constexpr int kRate = 44100;
    constexpr int kVoices = 32;
    constexpr int kBlock = 1024;  // frames per audio callback
    std::vector<uint8_t> pcm(22050 * 2);
    for (size_t i = 0; i < pcm.size() / 2; ++i) {
        const auto v = uint16_t(int16_t(8000 * std::sin(double(i) * 0.05)));
        pcm[2 * i] = uint8_t(v);
        pcm[2 * i + 1] = uint8_t(v >> 8);
    }
    platform::Mixer mixer(kRate);
    for (int v = 0; v < kVoices; ++v) {
        mixer.SetSource(v, {pcm.data(), 22050, 1, 16, 22050}, v % 2 ? platform::Bus::Music : platform::Bus::Effects);
        mixer.SetVoiceFrequency(v, uint32_t(12000 + 700 * v));
        mixer.SetVoiceVolume(v, -100 * v);
        mixer.Play(v, true);
    }
    std::vector<int16_t> out(kBlock * 2);
    for (auto _ : state) {
        mixer.Render(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    // Seconds of sound per second of work, inverted: seconds of work per second of sound.
    state.counters["real_time_fraction"] = benchmark::Counter(double(state.iterations()) * kBlock / kRate,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MixerThirtyTwoVoices);

}  // namespace
