// The software mixer rendered into a buffer: voice gain in hundredths of a decibel, playing once
// and looping, pitch by resampling, bus fades, formats, and a full command ring.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/mixer.h"

namespace {

using platform::Bus;
using platform::Mixer;
using platform::PcmSource;

// The output rate is twice Pcm16's 22,050 Hz, so each source frame spans two output frames.
constexpr int kRate = 44100;

// 16-bit mono samples at 22,050 Hz.
struct Pcm16 {
    std::vector<uint8_t> bytes;
    PcmSource source;
    // Each value is scaled by 32767, rounded and stored low byte first; Half gives lround(16383.5)
    // = 16384 = 0x4000, stored as bytes 0x00, 0x40.
    Pcm16(size_t frames, double (*f)(size_t)) : bytes(frames * 2) {
        for (size_t i = 0; i < frames; ++i) {
            const auto v = uint16_t(int16_t(std::lround(f(i) * 32767.0)));
            bytes[2 * i] = uint8_t(v);
            bytes[2 * i + 1] = uint8_t(v >> 8);
        }
        source = {bytes.data(), uint32_t(frames), 1, 16, 22050};
    }
};

double Half(size_t) { return 0.5; }
double Sine1k(size_t i) { return 0.5 * std::sin(2 * 3.14159265358979 * 1000.0 * double(i) / 22050.0); }

// Output is interleaved stereo, two int16 values per frame: left at index 2*i, right at 2*i+1.
std::vector<int16_t> Render(Mixer& mixer, int frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    mixer.Render(out.data(), frames);
    return out;
}

// Mean absolute value of the left channel over the range, scaled so that full scale is 1.0; a
// steady 0.5 source reads 0.5.
double Level(const std::vector<int16_t>& out, size_t firstFrame, size_t frames) {
    double sum = 0;
    for (size_t i = firstFrame; i < firstFrame + frames; ++i) sum += std::fabs(out[2 * i]);
    return sum / double(frames) / 32767.0;
}

// Gain is 10^(mB/2000): -600 gives 10^-0.3 ≈ 0.501 and -2000 gives 0.1, while -10000 and below are
// silent rather than 10^-5. The level window, frames 100 to 899, skips the start of playback.
TEST(Mixer, VoiceVolumeIsInHundredthsOfADecibel) {
    // volume in mB, expected linear gain of a 0.5 level
    constexpr struct { int mB; double gain; } kCases[] = {
        {0, 1.0}, {-600, 0.501187}, {-2000, 0.1}, {-4000, 0.01}, {-10000, 0.0}, {-12000, 0.0},
    };
    const Pcm16 pcm(4000, Half);
    for (const auto& c : kCases) {
        Mixer mixer(kRate);
        ASSERT_TRUE(mixer.SetSource(3, pcm.source, Bus::Effects));
        mixer.SetVoiceVolume(3, c.mB);
        mixer.Play(3, false);
        const auto out = Render(mixer, 1000);
        EXPECT_NEAR(Level(out, 100, 800), 0.5 * c.gain, 0.002) << c.mB << " mB";
        // Indices 200 and 201 are the left and right samples of output frame 100.
        EXPECT_EQ(out[201], out[200]) << "mono plays on both channels";
    }
}

TEST(Mixer, OnceStopsAtTheEndAndLoopWraps) {
    const Pcm16 pcm(100, Half);  // 100 frames at 22,050 Hz are 200 output frames
    Mixer mixer(kRate);
    mixer.SetSource(0, pcm.source, Bus::Effects);
    mixer.SetSource(1, pcm.source, Bus::Effects);
    mixer.Play(0, false);
    EXPECT_TRUE(mixer.IsPlaying(0)) << "playing as soon as asked";
    auto out = Render(mixer, 1000);
    // The frames around 200, where the 100 source frames run out, are left out of both windows.
    EXPECT_NEAR(Level(out, 0, 190), 0.5, 0.01);
    EXPECT_EQ(Level(out, 210, 790), 0.0);
    EXPECT_FALSE(mixer.IsPlaying(0)) << "a voice played once ends by itself";

    mixer.Play(1, true);
    out = Render(mixer, 1000);
    EXPECT_NEAR(Level(out, 0, 1000), 0.5, 0.01) << "a looping voice never falls silent";
    EXPECT_TRUE(mixer.IsPlaying(1));

    // Stop keeps the position; Play goes on from there; Rewind starts over.
    mixer.Stop(1);
    EXPECT_FALSE(mixer.IsPlaying(1));
    EXPECT_EQ(Level(Render(mixer, 200), 0, 200), 0.0);
    mixer.Play(0, false);  // voice 0 stopped at its end: nothing is left to play
    EXPECT_EQ(Level(Render(mixer, 200), 0, 200), 0.0);
    mixer.Rewind(0);
    mixer.Play(0, false);
    EXPECT_NEAR(Level(Render(mixer, 200), 0, 190), 0.5, 0.01);
}

// Counts sign changes between neighbouring left samples. A sine crosses zero twice per cycle, so
// over one second of output half the count is the tone in Hz.
int ZeroCrossings(const std::vector<int16_t>& out) {
    int n = 0;
    for (size_t i = 2; i < out.size(); i += 2) n += (out[i - 2] < 0) != (out[i] < 0);
    return n;
}

// A frequency of 0 keeps the source's own rate. 44,100 Hz plays the source twice as fast, doubling
// 1 kHz to 2 kHz, and 11,025 Hz halves it to 500 Hz.
TEST(Mixer, FrequencyResamples) {
    // voice frequency, output tone in Hz (the source is 1 kHz at 22,050 Hz)
    constexpr struct { uint32_t hz; double tone; } kCases[] = {{0, 1000}, {22050, 1000}, {44100, 2000}, {11025, 500}};
    const Pcm16 pcm(22050, Sine1k);
    for (const auto& c : kCases) {
        Mixer mixer(kRate);
        mixer.SetSource(7, pcm.source, Bus::Music);
        mixer.SetVoiceFrequency(7, c.hz);
        mixer.Play(7, true);
        const auto out = Render(mixer, kRate);
        EXPECT_NEAR(ZeroCrossings(out) / 2.0, c.tone, c.tone * 0.01) << c.hz << " Hz";
    }
}

TEST(Mixer, BusFadesRampAndTouchOnlyTheirBus) {
    const Pcm16 pcm(4000, Half);
    Mixer mixer(kRate);
    mixer.SetSource(0, pcm.source, Bus::Music);
    mixer.SetSource(1, pcm.source, Bus::Effects);
    // With a time of 0 the bus jumps to -9600 mB at once; the second call then ramps linearly in
    // mB back to 0.
    mixer.SetBusVolume(Bus::Music, -9600, 0);
    mixer.SetBusVolume(Bus::Music, 0, 100);  // 4,410 frames
    mixer.Play(0, true);
    const auto out = Render(mixer, 6000);
    EXPECT_LT(Level(out, 0, 64), 0.001) << "starts from silence";
    // Half-way the ramp is at -4,800 mB.
    EXPECT_NEAR(Level(out, 2180, 64), 0.5 * std::pow(10.0, -4800 / 2000.0), 0.002);
    EXPECT_NEAR(Level(out, 4500, 1500), 0.5, 0.002) << "and ends at full level";

    // This silences the music bus at once while voice 0 keeps looping, so the next level comes
    // from voice 1 on the effects bus alone.
    mixer.SetBusVolume(Bus::Music, -10000, 0);
    mixer.Play(1, true);
    EXPECT_NEAR(Level(Render(mixer, 1000), 0, 1000), 0.5, 0.002) << "the effects bus is untouched";
    mixer.SetMasterVolume(-2000);
    // -2000 mB of master gain is 0.1, and 0.5 × 0.1 = 0.05.
    EXPECT_NEAR(Level(Render(mixer, 1000), 0, 1000), 0.05, 0.002) << "the master gain applies to all";
}

TEST(Mixer, EightBitAndStereoSources) {
    // 8-bit samples are unsigned with 0x80 as zero, so 0xC0 is +64/128 = +0.5; the 16-bit samples
    // below are little-endian, 0x4000 = +0.5 and 0xC000 = -0.5.
    const uint8_t eight[] = {0xC0, 0xC0, 0xC0, 0xC0};      // +0.5
    const uint8_t stereo[] = {0x00, 0x40, 0x00, 0xC0,      // L +0.5, R -0.5
                              0x00, 0x40, 0x00, 0xC0};
    Mixer mixer(kRate);
    mixer.SetSource(0, {eight, 4, 1, 8, 44100}, Bus::Effects);
    mixer.Play(0, true);
    auto out = Render(mixer, 8);
    EXPECT_NEAR(out[4] / 32767.0, 0.5, 0.01);
    mixer.Stop(0);
    mixer.SetSource(1, {stereo, 2, 2, 16, 44100}, Bus::Effects);
    mixer.Play(1, true);
    // At 44,100 Hz the source matches the output rate, so there is no resampling; indices 4 and 5
    // are frame 2's left and right, and voice 0 was stopped first so only voice 1 is heard.
    out = Render(mixer, 8);
    EXPECT_NEAR(out[4] / 32767.0, 0.5, 0.01);
    EXPECT_NEAR(out[5] / 32767.0, -0.5, 0.01);
}

TEST(Mixer, RefusesBadVoicesAndSourcesAndReportsAFullRing) {
    const Pcm16 pcm(10, Half);
    Mixer mixer(kRate);
    // A bad voice number or source format is refused at the call: a negative voice, one at
    // kMixerVoices, three channels, 24 bits, no data or a zero rate.
    EXPECT_FALSE(mixer.SetSource(-1, pcm.source, Bus::Effects));
    EXPECT_FALSE(mixer.Play(platform::kMixerVoices, false));
    EXPECT_FALSE(mixer.SetSource(0, {pcm.bytes.data(), 10, 3, 16, 22050}, Bus::Effects)) << "three channels";
    EXPECT_FALSE(mixer.SetSource(0, {pcm.bytes.data(), 10, 1, 24, 22050}, Bus::Effects)) << "24-bit";
    EXPECT_FALSE(mixer.SetSource(0, {nullptr, 10, 1, 16, 22050}, Bus::Effects));
    EXPECT_FALSE(mixer.SetSource(0, {pcm.bytes.data(), 10, 1, 16, 0}, Bus::Effects)) << "no rate";

    // Accepted commands wait in a ring until Render consumes them, so this loop fills the ring and
    // counts the commands it accepted before the first refusal.
    int accepted = 0;
    while (mixer.SetVoiceVolume(0, 0)) ++accepted;
    EXPECT_GT(accepted, 1000);
    Render(mixer, 16);
    EXPECT_TRUE(mixer.SetVoiceVolume(0, 0)) << "rendering drains the ring";
}

TEST(Mixer, ACommandRefusedByAFullRingChangesNothing) {
    // A refused command must leave IsPlaying telling what the audio thread will really do.
    const Pcm16 pcm(4000, Half);
    struct Case {
        const char* name;
        bool startPlaying;
        bool (*command)(Mixer&, const PcmSource&);
    };
    // Each case fills the ring with voice-1 commands and then tries a voice-0 command. The refused
    // command must leave both IsPlaying and the sound as they were: playing for Stop, StopRange
    // and SetSource, silent for Play.
    const Case kCases[] = {
        {"Stop", true, [](Mixer& m, const PcmSource&) { return m.Stop(0); }},
        {"StopRange", true, [](Mixer& m, const PcmSource&) { return m.StopRange(0, 4); }},
        {"SetSource", true, [](Mixer& m, const PcmSource& s) { return m.SetSource(0, s, Bus::Effects); }},
        {"Play", false, [](Mixer& m, const PcmSource&) { return m.Play(0, true); }},
    };
    for (const Case& c : kCases) {
        Mixer mixer(kRate);
        mixer.SetSource(0, pcm.source, Bus::Effects);
        if (c.startPlaying) mixer.Play(0, true);
        // Rendering first applies the setup commands, so the ring holds only the filler when the
        // tested command is refused.
        Render(mixer, 16);
        while (mixer.SetVoiceVolume(1, 0)) {
        }
        EXPECT_FALSE(c.command(mixer, pcm.source)) << c.name << " with a full ring";
        EXPECT_EQ(mixer.IsPlaying(0), c.startPlaying) << c.name;
        const double level = Level(Render(mixer, 1000), 0, 1000);
        EXPECT_EQ(level > 0.4, c.startPlaying) << c.name << ": what sounds matches what was reported";
        EXPECT_EQ(mixer.IsPlaying(0), c.startPlaying) << c.name;
    }
}

}  // namespace
