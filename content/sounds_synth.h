#pragma once
// Small synthesis helpers for the content builder's sounds: oscillators, noise, envelopes and
// mixing on float buffers at kSoundRate.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/sounds.h"

namespace content::synth {

constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

inline size_t Samples(double seconds) { return size_t(std::max(0.0, seconds) * kSoundRate); }

// A deterministic noise source.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    float Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return float(int32_t(state_ >> 8) - (1 << 23)) / float(1 << 23);
    }

private:
    uint32_t state_;
};

enum class Wave { Sine, Square, Saw, Triangle };

inline float Oscillator(Wave wave, double phase) {  // phase in cycles
    const double p = phase - std::floor(phase);
    switch (wave) {
    case Wave::Sine: return float(std::sin(2 * kPi * p));
    case Wave::Square: return p < 0.5 ? 0.6f : -0.6f;
    case Wave::Saw: return float(2 * p - 1) * 0.7f;
    case Wave::Triangle: return float(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
    }
    return 0;
}

// A tone gliding from f0 to f1 Hz (exponentially) over its length, with an attack and an
// exponential decay.
inline Buffer Tone(Wave wave, double f0, double f1, double seconds, double attack = 0.005, double decay = 0) {
    Buffer out(Samples(seconds));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSoundRate;
        const double f = f0 * std::pow(f1 / f0, t / seconds);
        phase += f / kSoundRate;
        double env = std::min(1.0, t / std::max(attack, 1e-4));
        if (decay > 0) env *= std::exp(-t / decay);
        env *= std::min(1.0, (seconds - t) / 0.01);  // no click at the end
        out[i] = float(Oscillator(wave, phase) * env);
    }
    return out;
}

// Noise through a one-pole low-pass (cutoff 0..1 of the band), with an exponential decay.
inline Buffer NoiseBurst(uint32_t seed, double seconds, double cutoff, double decay) {
    Noise noise(seed);
    Buffer out(Samples(seconds));
    float low = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / kSoundRate;
        low += float(cutoff) * (noise.Next() - low);
        double env = decay > 0 ? std::exp(-t / decay) : 1.0;
        env *= std::min(1.0, (seconds - t) / 0.01) * std::min(1.0, t / 0.002);
        out[i] = float(low * env * (1.5 - cutoff));
    }
    return out;
}

// Adds src (times gain) into dst from sample at, growing dst as needed.
inline void MixInto(Buffer& dst, const Buffer& src, float gain = 1.0f, size_t at = 0) {
    if (dst.size() < at + src.size()) dst.resize(at + src.size());
    for (size_t i = 0; i < src.size(); ++i) dst[at + i] += src[i] * gain;
}

// Scales the buffer so its peak is peak.
inline void Normalise(Buffer& b, float peak) {
    float top = 0;
    for (float s : b) top = std::max(top, std::fabs(s));
    if (top > 0)
        for (float& s : b) s *= peak / top;
}

// Makes a buffer loop without a click: its last fade samples cross-fade into its head, which
// they then replace.
inline void MakeLoop(Buffer& b, size_t fade) {
    if (b.size() <= 2 * fade) return;
    const size_t n = b.size() - fade;
    for (size_t i = 0; i < fade; ++i) {
        const float w = float(i) / float(fade);
        b[i] = b[i] * w + b[n + i] * (1 - w);
    }
    b.resize(n);
}

// Semitones above A4 as hertz.
inline double Note(double semitones) { return 440.0 * std::pow(2.0, semitones / 12.0); }

}  // namespace content::synth
