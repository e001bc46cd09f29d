/*
 * Carries out the mixer's two-thread design. Game-thread calls check their arguments and ring
 * room, update the voice's `state_` word with a fresh ticket when they change what `IsPlaying`
 * reports, then push a command. `Render` on the audio thread drains every waiting command through
 * `Apply`, then mixes in chunks of `kChunk` frames. For each chunk it ramps bus levels, resamples
 * each playing voice by linear interpolation in 32.32 fixed point, and saturates the sum to
 * 16-bit. `state_` is the only shared per-voice data: the game thread writes it, and the audio
 * thread only clears its playing bit through `EndVoice`.
 */
#include "platform/mixer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

bool ValidSource(const PcmSource& s) {
    // Frames and rate above zero keep `MixVoice` sound: `end` is then never zero, so the `%=` wrap
    // cannot divide by zero.
    return s.data && s.frames > 0 && s.rate > 0 && (s.channels == 1 || s.channels == 2) && (s.bits == 8 || s.bits == 16);
}

// One sample as -1..1.
float SampleAt(const PcmSource& s, uint32_t frame, int channel) {
    // The index counts samples, not bytes. Stereo frame 3, channel 1 gives 7; for 16-bit data that
    // reads bytes 14 and 15.
    const size_t index = size_t(frame) * s.channels + size_t(channel);
    // Unsigned 8-bit centres on 128: byte 0 gives -1.0 and byte 255 gives about 0.992.
    if (s.bits == 8) return (float(s.data[index]) - 128.0f) / 128.0f;
    const uint8_t* p = s.data + 2 * index;
    // The two bytes are joined little-endian, then read as signed. For example, bytes 0x00, 0x80
    // give -32768, which becomes -1.0.
    return float(int16_t(uint16_t(p[0] | p[1] << 8))) / 32768.0f;
}

}  // namespace

float GainFromMb(float mB) {
    // For example, -2000 mB gives 10^-1 = 0.1, and -600 mB gives about 0.5.
    if (mB <= float(kSilentMb)) return 0.0f;
    return std::pow(10.0f, mB / 2000.0f);
}

// A non-positive rate falls back to 44100, so `outputRate_` is never zero in the divisions in
// `Apply` and `MixVoice`.
Mixer::Mixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : 44100) {}

// Unsigned subtraction keeps the count right after the 32-bit counters wrap. The ring is full once
// `head_` is `kRingSize` ahead of `tail_`.
bool Mixer::HasRoom() const {
    // Only the game thread adds commands, so room found here stays until its Push.
    return head_.load(std::memory_order_relaxed) - tail_.load(std::memory_order_acquire) < kRingSize;
}

void Mixer::Push(const Command& command) {
    const uint32_t head = head_.load(std::memory_order_relaxed);
    // Masking works only because `kRingSize` is a power of two.
    ring_[head & (kRingSize - 1)] = command;
    // The release store publishes the filled slot before `Render`'s acquire load of `head_` can
    // see it.
    head_.store(head + 1, std::memory_order_release);
}

bool Mixer::Send(const Command& command) {
    if (!HasRoom()) return false;
    Push(command);
    return true;
}

static bool ValidVoice(int voice) { return voice >= 0 && voice < kMixerVoices; }

void Mixer::SetState(int voice, bool playing, uint32_t ticket) {
    // The ticket sits above bit 0, which is the playing bit. Ticket 5 while playing gives 11.
    state_[size_t(voice)].store(ticket << 1 | uint32_t(playing), std::memory_order_release);
}

void Mixer::EndVoice(size_t voice, uint32_t ticket) {
    // This succeeds only while the word still holds this Play's ticket with the bit set. Any later
    // `SetState` makes it fail, so the newer report stands.
    uint32_t expected = ticket << 1 | 1u;
    state_[voice].compare_exchange_strong(expected, ticket << 1, std::memory_order_acq_rel);
}

bool Mixer::SetSource(int voice, const PcmSource& source, Bus bus) {
    if (!ValidVoice(voice) || !ValidSource(source) || !HasRoom()) return false;
    SetState(voice, false, ++nextTicket_);
    Push({Op::SetSource, uint8_t(bus), voice, 0, 0, source});
    return true;
}

bool Mixer::Play(int voice, bool loop) {
    if (!ValidVoice(voice) || !HasRoom()) return false;
    const uint32_t ticket = ++nextTicket_;
    SetState(voice, true, ticket);
    // The ticket travels in `a`, so the audio thread can end the voice under the same ticket the
    // game thread set.
    Push({Op::Play, uint8_t(loop), voice, int32_t(ticket), 0, {}});
    return true;
}

bool Mixer::Stop(int voice) {
    if (!ValidVoice(voice) || !HasRoom()) return false;
    SetState(voice, false, ++nextTicket_);
    Push({Op::Stop, 0, voice, 0, 0, {}});
    return true;
}

bool Mixer::Rewind(int voice) { return ValidVoice(voice) && Send({Op::Rewind, 0, voice, 0, 0, {}}); }

bool Mixer::SetVoiceVolume(int voice, int mB) { return ValidVoice(voice) && Send({Op::Volume, 0, voice, mB, 0, {}}); }

bool Mixer::SetVoiceFrequency(int voice, uint32_t hz) {
    // Capping at 1,000,000 keeps the rate within the `int32_t` field `a`.
    return ValidVoice(voice) && Send({Op::Frequency, 0, voice, int32_t(std::min<uint32_t>(hz, 1'000'000)), 0, {}});
}

bool Mixer::StopRange(int firstVoice, int count) {
    // Both ends are clamped to 0..`kMixerVoices`. For example, `StopRange(510, 10)` covers voices
    // 510 and 511 only. The exclusive end travels in `a`.
    const int first = std::max(firstVoice, 0);
    const int end = std::min(firstVoice + std::max(count, 0), kMixerVoices);
    if (first >= end || !HasRoom()) return false;
    const uint32_t ticket = ++nextTicket_;
    for (int v = first; v < end; ++v) SetState(v, false, ticket);
    Push({Op::StopRange, 0, first, end, 0, {}});
    return true;
}

bool Mixer::SetBusVolume(Bus bus, int mB, int rampMs) { return Send({Op::BusVolume, uint8_t(bus), 0, mB, rampMs, {}}); }

bool Mixer::SetMasterVolume(int mB) { return Send({Op::Master, 0, 0, mB, 0, {}}); }

bool Mixer::IsPlaying(int voice) const {
    return ValidVoice(voice) && (state_[size_t(voice)].load(std::memory_order_acquire) & 1u) != 0;
}

void Mixer::Apply(const Command& c) {
    if (c.op == Op::BusVolume || c.op == Op::Master) {
        // Levels below `kSilentMb` are raised to it, so a ramp never runs below the silence floor.
        const float target = float(std::max(c.a, kSilentMb));
        if (c.op == Op::Master) {
            masterGain_ = GainFromMb(target);
            return;
        }
        BusState& bus = buses_[c.flag & 1];
        bus.targetMb = target;
        if (c.b <= 0) {
            bus.mB = target;
            bus.stepMb = 0;
        } else {
            // For example, a 500 ms fade at 44100 Hz spans 22050 frames. Going from 0 to -10000
            // mB, that is a step of about -0.45 mB per frame.
            const float frames = float(c.b) * float(outputRate_) / 1000.0f;
            bus.stepMb = (target - bus.mB) / std::max(frames, 1.0f);
        }
        return;
    }
    if (c.op == Op::StopRange) {
        for (int v = c.voice; v < c.a; ++v) voices_[size_t(v)].playing = false;
        return;
    }
    Voice& v = voices_[size_t(c.voice)];
    switch (c.op) {
    case Op::SetSource:
        v.source = c.source;
        v.bus = Bus(c.flag & 1);
        v.playing = false;
        v.position = 0;
        break;
    case Op::Play:
        // Play on a voice with no source leaves it stopped and at once clears `IsPlaying` for this
        // ticket.
        v.playing = v.source.data != nullptr;
        v.loop = c.flag != 0;
        v.ticket = uint32_t(c.a);
        if (!v.playing) EndVoice(size_t(c.voice), v.ticket);
        break;
    case Op::Stop: v.playing = false; break;
    case Op::Rewind: v.position = 0; break;
    case Op::Volume: v.gain = GainFromMb(float(c.a)); break;
    case Op::Frequency: v.frequency = uint32_t(c.a); break;
    default: break;
    }
}

void Mixer::MixVoice(Voice& v, float gainL, float gainR, float* mix, int frames) {
    const PcmSource& s = v.source;
    const uint32_t rate = v.frequency ? v.frequency : s.rate;
    // The step is source frames per output frame in 32.32. A 22050 Hz source at 44100 Hz output
    // gives 0x80000000, half a frame.
    const uint64_t step = (uint64_t(rate) << 32) / uint64_t(outputRate_);
    const uint64_t end = uint64_t(s.frames) << 32;
    const int right = s.channels == 2 ? 1 : 0;
    for (int i = 0; i < frames; ++i) {
        // A one-shot stops here and adds nothing for the rest of the chunk. A loop wraps and keeps
        // its fractional overshoot.
        if (v.position >= end) {
            if (!v.loop) {
                v.playing = false;
                return;
            }
            v.position %= end;
        }
        const uint32_t frame = uint32_t(v.position >> 32);
        const float t = float(uint32_t(v.position)) * (1.0f / 4294967296.0f);
        uint32_t next = frame + 1;
        // The interpolation partner wraps to frame 0 when looping; otherwise it repeats the last
        // frame, so reads stay inside the data.
        if (next >= s.frames) next = v.loop ? 0 : frame;
        const float l = SampleAt(s, frame, 0) + (SampleAt(s, next, 0) - SampleAt(s, frame, 0)) * t;
        // Mono sources feed the same sample to both sides.
        const float r = right ? SampleAt(s, frame, 1) + (SampleAt(s, next, 1) - SampleAt(s, frame, 1)) * t : l;
        mix[2 * i] += l * gainL;
        mix[2 * i + 1] += r * gainR;
        v.position += step;
    }
}

void Mixer::Render(int16_t* out, int frames) {
    // Every command waiting now is applied; later ones wait for the next call.
    const uint32_t head = head_.load(std::memory_order_acquire);
    uint32_t tail = tail_.load(std::memory_order_relaxed);
    for (; tail != head; ++tail) Apply(ring_[tail & (kRingSize - 1)]);
    // The release store tells `HasRoom` and `Applied` on the game thread that these slots are
    // consumed.
    tail_.store(tail, std::memory_order_release);

    for (int done = 0; done < frames;) {
        const int n = std::min(kChunk, frames - done);
        std::fill(mix_.begin(), mix_.begin() + 2 * n, 0.0f);
        std::array<float, 2> busGain{};
        for (size_t b = 0; b < buses_.size(); ++b) {
            BusState& bus = buses_[b];
            // Ramps advance once per chunk by `n` frames' worth of steps, snapping to the target
            // once they reach or pass it.
            if (bus.stepMb != 0) {
                bus.mB += bus.stepMb * float(n);
                if ((bus.stepMb > 0 && bus.mB >= bus.targetMb) || (bus.stepMb < 0 && bus.mB <= bus.targetMb)) {
                    bus.mB = bus.targetMb;
                    bus.stepMb = 0;
                }
            }
            busGain[b] = GainFromMb(bus.mB) * masterGain_;
        }
        for (size_t i = 0; i < voices_.size(); ++i) {
            Voice& v = voices_[i];
            if (!v.playing) continue;
            const float gain = v.gain * busGain[size_t(v.bus)];
            MixVoice(v, gain, gain, mix_.data(), n);
            // A voice that ran out inside `MixVoice` ends under its Play's ticket.
            if (!v.playing) EndVoice(i, v.ticket);
        }
        for (int i = 0; i < 2 * n; ++i) {
            // Clamping before the conversion makes sums beyond full scale saturate instead of
            // overflowing `int16_t`.
            const float s = std::clamp(mix_[size_t(i)] * 32767.0f, -32768.0f, 32767.0f);
            out[2 * done + i] = int16_t(std::lrint(s));
        }
        done += n;
    }
}

}  // namespace platform
