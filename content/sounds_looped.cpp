// The 50 looped clips and their curves. A curve maps the value the game drives (0..127: an
// engine level, a squeal or rumble level, the cheer level) to the volume input (0 silent, 127
// loudest) and the frequency input (0 plays at 18,050 Hz, 40 at the clip's own 22,050 Hz).
//
// Channels: 0, 1 brake squeal; 2, 3 tyre squeal; 4 crowd cheer; 5..19 engine low layers of
// machines 0..14; 20..27 wind and air; 28 surface rumble; 29 grate rumble; 30..44 engine high
// layers of machines 0..14; 45..47 hums; 48 tyre on wet ground; 49 spare air.

#include "content/sounds.h"
#include "content/sounds_synth.h"

namespace content {

namespace {

using namespace synth;

constexpr double kLoopSeconds = 0.5;
constexpr size_t kFade = 1024;

// A buffer of whole periods of f over about kLoopSeconds, so that tones loop cleanly.
size_t LoopLength(double f) {
    const double periods = std::max(1.0, std::round(f * kLoopSeconds));
    return size_t(std::round(periods * kSoundRate / f));
}

Buffer Engine(int machine, bool high) {
    // Machines differ in firing pitch and roughness.
    const double base = 45.0 + 4.0 * machine + (high ? 35.0 : 0.0);
    // An even count of periods, so that the half-rate undertone loops too.
    const double periods = 2 * std::max(1.0, std::round(base * kLoopSeconds / 2));
    const size_t n = size_t(std::round(periods * kSoundRate / base));
    const double f = periods * kSoundRate / double(n);
    Buffer out(n);
    Noise noise(uint32_t(100 + machine + (high ? 50 : 0)));
    for (size_t i = 0; i < n; ++i) {
        const double phase = f * double(i) / kSoundRate;
        double s = Oscillator(Wave::Saw, phase) * 0.6 + Oscillator(Wave::Square, 2 * phase) * (high ? 0.35 : 0.2) +
                   Oscillator(Wave::Sine, 0.5 * phase) * (high ? 0.1 : 0.5);
        // A firing pulse on each cycle.
        const double p = phase - std::floor(phase);
        s *= 0.7 + 0.3 * std::exp(-p * 6);
        s += noise.Next() * (0.05 + 0.01 * (machine % 5));
        out[i] = float(s);
    }
    Normalise(out, 0.7f);
    return out;
}

Buffer Squeal(double f, uint32_t seed, double noiseLevel) {
    Buffer out = Tone(Wave::Triangle, f, f, kLoopSeconds + double(kFade) / kSoundRate, 0.0);
    Noise noise(seed);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSoundRate;
        out[i] = float(out[i] * (0.8 + 0.2 * std::sin(2 * kPi * 7 * t)) + noise.Next() * noiseLevel);
    }
    MakeLoop(out, kFade);
    Normalise(out, 0.6f);
    return out;
}

Buffer NoiseLoop(uint32_t seed, double cutoff, double wobbleHz, double wobbleDepth) {
    Buffer out(Samples(kLoopSeconds * 2) + kFade);
    Noise noise(seed);
    float low = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        low += float(cutoff) * (noise.Next() - low);
        const double t = double(i) / kSoundRate;
        out[i] = float(low * (1 - wobbleDepth + wobbleDepth * std::sin(2 * kPi * wobbleHz * t)));
    }
    MakeLoop(out, kFade);
    Normalise(out, 0.6f);
    return out;
}

Buffer Cheer() {
    // A crowd: broad noise with many slow swells, and a few voices on top.
    Buffer out = NoiseLoop(4, 0.35, 1.0, 0.3);
    for (int v = 0; v < 6; ++v) {
        const double f = 300 + 70 * v;
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = double(i) / kSoundRate;
            out[i] += float(0.05 * std::sin(2 * kPi * f * t + v) * (0.5 + 0.5 * std::sin(2 * kPi * (2 + v % 3) * t)));
        }
    }
    Normalise(out, 0.6f);
    return out;
}

Buffer Hum(double f) {
    const size_t n = LoopLength(f);
    Buffer out(n);
    const double fr = double(kSoundRate) * std::round(f * double(n) / kSoundRate) / double(n);
    for (size_t i = 0; i < n; ++i) {
        const double phase = fr * double(i) / kSoundRate;
        out[i] = float(Oscillator(Wave::Sine, phase) * 0.5 + Oscillator(Wave::Sine, 3 * phase) * 0.15);
    }
    return out;
}

Buffer Clatter() {
    // A grate under the wheels: evenly spaced knocks.
    Buffer out(Samples(kLoopSeconds));
    for (int k = 0; k < 8; ++k)
        MixInto(out, NoiseBurst(uint32_t(290 + k), 0.03, 0.7, 0.006), 0.8f, size_t(k) * out.size() / 8);
    out.resize(Samples(kLoopSeconds));
    Normalise(out, 0.6f);
    return out;
}

// Rising with the value from silence (for squeals, rumbles, the cheer).
constexpr std::array<int32_t, 8> kRisingVolume = {0, 0, 1, 70, 64, 110, 127, 127};
constexpr std::array<int32_t, 8> kSteadyPitch = {0, 40, 42, 40, 84, 40, 127, 40};
constexpr std::array<int32_t, 8> kRisingPitch = {0, 20, 42, 34, 84, 48, 127, 60};
// Engines: the low layer leads at low levels, the high layer takes over at high ones.
constexpr std::array<int32_t, 8> kEngineLowVolume = {0, 100, 50, 110, 90, 80, 127, 40};
constexpr std::array<int32_t, 8> kEngineHighVolume = {0, 0, 40, 30, 90, 110, 127, 127};
constexpr std::array<int32_t, 8> kEnginePitch = {0, -30, 42, 30, 84, 90, 127, 150};

}  // namespace

std::vector<LoopedSound> BuildLoopedSounds() {
    std::vector<LoopedSound> loops(50);
    for (int i = 0; i < 50; ++i) loops[size_t(i)] = {NoiseLoop(uint32_t(200 + i), 0.2, 0.5, 0.2), kRisingVolume, kRisingPitch};
    loops[0] = {Squeal(2300, 1, 0.1), kRisingVolume, kSteadyPitch};
    loops[1] = {Squeal(2650, 2, 0.1), kRisingVolume, kSteadyPitch};
    loops[2] = {Squeal(1400, 3, 0.3), kRisingVolume, kRisingPitch};
    loops[3] = {Squeal(1650, 5, 0.3), kRisingVolume, kRisingPitch};
    loops[4] = {Cheer(), kRisingVolume, kSteadyPitch};
    for (int m = 0; m < 15; ++m) {
        loops[size_t(5 + m)] = {Engine(m, false), kEngineLowVolume, kEnginePitch};
        loops[size_t(30 + m)] = {Engine(m, true), kEngineHighVolume, kEnginePitch};
    }
    for (int i = 20; i < 28; ++i) loops[size_t(i)] = {NoiseLoop(uint32_t(i), 0.08 + 0.05 * (i - 20), 0.7, 0.4), kRisingVolume, kRisingPitch};
    loops[28] = {NoiseLoop(28, 0.04, 6.0, 0.3), kRisingVolume, kRisingPitch};
    loops[29] = {Clatter(), kRisingVolume, kRisingPitch};
    loops[45] = {Hum(110), kRisingVolume, kRisingPitch};
    loops[46] = {Hum(165), kRisingVolume, kRisingPitch};
    loops[47] = {Hum(220), kRisingVolume, kRisingPitch};
    loops[48] = {NoiseLoop(48, 0.5, 3.0, 0.5), kRisingVolume, kSteadyPitch};
    return loops;
}

}  // namespace content
