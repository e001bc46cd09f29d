#pragma once
// The software mixer that all game sound plays through. Voices read PCM sample data (8-bit
// unsigned or 16-bit signed, mono or stereo, any rate) that the caller owns and keeps alive while
// the mixer exists. Each voice belongs to one of two buses (effects, music); bus gains ramp for
// fades; a master gain applies last. Volumes are in hundredths of a decibel (mB): 0 is full
// level, -10000 or below is silence.
//
// Threads: the game thread configures voices through the command calls, which only push onto a
// fixed single-producer ring and never block; the audio thread drains the ring inside Render.
// Nothing is allocated after construction. A command that finds the ring full is dropped and
// reported by false, and changes nothing (IsPlaying included).

#include <array>
#include <atomic>
#include <cstdint>

namespace platform {

struct PcmSource {
    const uint8_t* data = nullptr;  // interleaved frames, 16-bit little-endian or 8-bit unsigned
    uint32_t frames = 0;
    uint16_t channels = 1;          // 1 or 2
    uint16_t bits = 16;             // 8 or 16
    uint32_t rate = 22050;          // Hz
};

enum class Bus : uint8_t { Effects = 0, Music = 1 };

constexpr int kMixerVoices = 512;
constexpr int kSilentMb = -10000;

// Linear gain of a level in hundredths of a decibel; 0 at kSilentMb or below.
float GainFromMb(float mB);

class Mixer {
public:
    explicit Mixer(int outputRate = 44100);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int OutputRate() const { return outputRate_; }

    // Game thread. A voice id is 0..kMixerVoices-1; other ids are refused.
    // Gives the voice new sample data and bus; the voice stops, rewinds, and keeps its volume and
    // frequency. A source that is empty or not 8/16-bit mono/stereo is refused.
    bool SetSource(int voice, const PcmSource& source, Bus bus);
    bool Play(int voice, bool loop);   // from the current position
    bool Stop(int voice);              // keeps the position
    bool Rewind(int voice);
    bool SetVoiceVolume(int voice, int mB);
    bool SetVoiceFrequency(int voice, uint32_t hz);  // 0: the source's own rate
    bool StopRange(int firstVoice, int count);
    // Moves the bus gain to mB over rampMs milliseconds (at once when rampMs <= 0).
    bool SetBusVolume(Bus bus, int mB, int rampMs);
    bool SetMasterVolume(int mB);
    // Whether the voice plays: set when Play is pushed, cleared by Stop or by the audio thread when
    // a voice played once reaches its end.
    bool IsPlaying(int voice) const;
    // A mark after every command sent so far. Once Applied(mark), the audio thread has applied
    // them all and never again reads sample data that they stopped or replaced, so it may be freed
    // (as long as no later command plays it).
    uint32_t CommandMark() const { return head_.load(std::memory_order_relaxed); }
    bool Applied(uint32_t mark) const { return int32_t(tail_.load(std::memory_order_acquire) - mark) >= 0; }

    // Audio thread: applies the waiting commands, then mixes frames of interleaved stereo.
    void Render(int16_t* out, int frames);

private:
    enum class Op : uint8_t { SetSource, Play, Stop, Rewind, Volume, Frequency, StopRange, BusVolume, Master };
    struct Command {
        Op op;
        uint8_t flag;
        int32_t voice;
        int32_t a;
        int32_t b;
        PcmSource source;
    };
    struct Voice {
        PcmSource source;
        Bus bus = Bus::Effects;
        bool playing = false;
        bool loop = false;
        uint32_t ticket = 0;    // of the Play that started it
        uint64_t position = 0;  // frames, 32.32 fixed point
        uint32_t frequency = 0;
        float gain = 1.0f;
    };
    struct BusState {
        float mB = 0, targetMb = 0, stepMb = 0;  // step per output frame
    };
    static constexpr uint32_t kRingSize = 4096;  // a power of two
    static constexpr int kChunk = 64;

    // With one producer, a command that changes what IsPlaying reports checks HasRoom first, then
    // sets the state, then pushes: a refused command leaves the state as it was.
    bool HasRoom() const;
    void Push(const Command& command);  // after HasRoom
    bool Send(const Command& command);  // HasRoom, then Push
    void Apply(const Command& command);
    void MixVoice(Voice& voice, float gainL, float gainR, float* mix, int frames);

    const int outputRate_;
    std::array<Command, kRingSize> ring_{};
    std::atomic<uint32_t> head_{0};  // written by the game thread
    std::atomic<uint32_t> tail_{0};  // written by the audio thread
    // What IsPlaying reports, per voice: the ticket of the voice's latest command (shifted left by
    // one) and the playing bit. The game thread sets it when it sends Play, Stop or a new source;
    // the audio thread only clears the bit when a one-shot ends, and only if no newer command has
    // been sent since the Play it ended, so the report never depends on when the audio thread ran.
    std::array<std::atomic<uint32_t>, kMixerVoices> state_{};
    uint32_t nextTicket_ = 0;  // game thread
    void SetState(int voice, bool playing, uint32_t ticket);
    void EndVoice(size_t voice, uint32_t ticket);
    std::array<Voice, kMixerVoices> voices_{};
    std::array<BusState, 2> buses_{};
    float masterGain_ = 1.0f;
    std::array<float, 2 * kChunk> mix_{};
};

}  // namespace platform
