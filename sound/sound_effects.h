#pragma once
// Sound effects on the software mixer: the sound device, clips of duplicate voices filled from
// in-memory WAVE images, the WAVE reader, the sound segments (effects 0..127, music 128..167,
// the player's files), the numbered effect cues with their cool-downs and the cap on effects in
// flight, and the 50 looped channels (engines, tyres, cheers) whose volume and frequency follow
// a per-step value through small curves. Main thread only; music and start-up are in music.h.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/mixer.h"

namespace platform {
class AudioOutput;
}

// Result codes: 0, or negative on failure.
constexpr int kSoundOk = 0;
constexpr int kSoundFail = int(0x80004005u);
constexpr int kSoundNotInitialized = int(0x800401F0u);
constexpr int kSoundInvalidArg = int(0x80070057u);
constexpr int kSoundOutOfMemory = int(0x8007000Eu);

// ---- WAVE images ----

constexpr uint16_t kWaveFormatPcm = 1;

struct CWaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;  // bytes after the 18-byte format, 0 for PCM
};

// Reads a RIFF/WAVE image held in memory; the image must outlive the reader. Every chunk size is
// checked against the bytes given: nothing is read past them.
class CWaveReader {
public:
    // Open and ReadHeader: true when the image is "RIFF" of form "WAVE" with a "fmt " chunk of at
    // least 16 bytes and a "data" chunk, all inside the image; the read position is then the start
    // of the data.
    bool Open(std::span<const uint8_t> image);
    bool ReadHeader();
    void Rewind();
    // Copies up to the data that remains; the count copied.
    size_t Read(std::span<uint8_t> out);
    void Close();

    bool IsOpen() const { return open_; }
    const CWaveFormat& Format() const { return format_; }
    std::span<const uint8_t> Extra() const { return extra_; }
    std::span<const uint8_t> Data() const { return data_; }
    uint32_t DataSize() const { return uint32_t(data_.size()); }

private:
    std::span<const uint8_t> image_;
    CWaveFormat format_{};
    std::span<const uint8_t> extra_, data_;
    size_t position_ = 0;
    bool open_ = false;
};

// Whether the mixer can play the format: PCM, 8 or 16 bits, 1 or 2 channels, a rate, and a block
// alignment of channels x bits / 8.
bool IsPlayableWave(const CWaveFormat& format);
// Opens reader on image: true when it is a WAVE the mixer can play with at least one whole frame.
bool OpenPlayableWave(CWaveReader& reader, std::span<const uint8_t> image);
// The mixer's view of whole frames of data in format (which must be playable).
platform::PcmSource PcmFromWave(const CWaveFormat& format, std::span<const uint8_t> data);

// The length of a WAVE file in music ticks (1,536 a second): for PCM the data size over the block
// size, otherwise the "fact" sample count, times 1,536 over the rate. 1 when the bytes are not a
// WAVE file or a divisor is 0.
constexpr int64_t kMusicTicksPerSecond = 1536;
int64_t GetWaveLengthTicks(std::span<const uint8_t> file);

// ---- Device and clips ----

enum class SoundOutput { Device, None };  // None: mix only on request (tests)

// Clip buffer flags.
constexpr uint32_t kClipCtrlVolume = 0x80;
constexpr uint32_t kClipCtrlFrequency = 0x20;
// Play flags.
constexpr uint32_t kPlayLooping = 1;

class CSoundClip;

class CSoundDevice {
public:
    CSoundDevice();
    ~CSoundDevice();
    // Makes the mixer at rate and, for SoundOutput::Device, opens the audio output. When no device
    // opens there is no mixer either (Mixer() is null): the game runs silently and its sound calls
    // do nothing, since nothing would ever take the mixer's commands. Releases anything made before.
    int Initialize(int channels, int rate, int bits, SoundOutput output);
    // Checks the output format; kSoundNotInitialized before Initialize.
    int SetPrimaryFormat(int channels, int rate, int bits);
    // A clip of count voices over a copy of the image's wave data.
    int CreateClipFromMemory(std::unique_ptr<CSoundClip>* dest, std::span<const uint8_t> image, uint32_t flags,
                             int count);
    // Ends the output: after it, the mixer reads no sample data (which may then be freed).
    void StopOutput();
    void Shutdown();

    platform::Mixer* Mixer() { return mixer_.get(); }
    // Whether anything renders the mixer: the audio output's thread, or with SoundOutput::None
    // the caller. Without it, sample data the mixer was told to stop may be freed at once.
    bool Rendered() const { return output_ != nullptr || renderedByCaller_; }
    // count consecutive voice ids; -1 when the mixer has too few left.
    int AllocateVoices(int count);

private:
    std::unique_ptr<platform::Mixer> mixer_;
    std::unique_ptr<platform::AudioOutput> output_;
    bool renderedByCaller_ = false;
    int nextVoice_ = 0;
};

// One sound with duplicate voices for overlapping playback, over one buffer filled from a wave.
class CSoundClip {
public:
    CSoundClip(platform::Mixer& mixer, int firstVoice, int count, std::span<const uint8_t> image);
    ~CSoundClip();
    CSoundClip(const CSoundClip&) = delete;
    CSoundClip& operator=(const CSoundClip&) = delete;

    int Play(int priority, uint32_t flags);
    // The first voice that is not playing; when all play, one chosen at random.
    int GetFreeBuffer();
    // Buffers in memory are never lost, so there is nothing to restore: one check, false.
    bool RestoreBuffer(int index);
    // Fills the buffer from the start of the wave data; any rest is silence, or repeats of the
    // wave when repeat is set.
    int FillBuffer(bool repeat);
    int StopAll();
    int RewindAll();
    int GetBuffer(int index) const;  // the voice id, -1 when out of range
    int SetVolume(int index, int mB);
    int SetFrequency(int index, uint32_t hz);
    int Count() const { return count_; }
    uint32_t BufferBytes() const { return uint32_t(buffer_.size()); }

private:
    platform::Mixer& mixer_;
    int firstVoice_;
    int count_;
    std::vector<uint8_t> image_;  // the clip's own copy of the WAVE image
    CWaveReader reader_;
    std::vector<uint8_t> buffer_;
};

// ---- Segments ----

constexpr int kEffectCount = 128;
constexpr int kSegmentCount = 168;      // effects 0..127, music 128..167
constexpr int kUserSegmentCount = 20;   // BGM01..BGM20 at 0..19
constexpr int kEffectSegmentVoices = 2; // an effect may overlap itself once

struct CSoundSegment {
    std::vector<uint8_t> owned;  // the WAVE bytes or samples when the segment holds its own
    platform::PcmSource pcm{};
    int firstVoice = -1;
    int voices = 0;
    int nextVoice = 0;
    bool repeat = false;
    int64_t lengthTicks = 0;
    bool Loaded() const { return firstVoice >= 0 && pcm.data != nullptr; }
    void DropSamples() {
        owned = {};
        pcm = {};
    }
};

// Gives the segment its voices on the bus; false when the mixer has none left.
bool AttachSegment(CSoundSegment& segment, int voices, platform::Bus bus);
void PlaySegment(CSoundSegment& segment);
void StopSegment(CSoundSegment& segment);

// ---- Rows of the data files (generated with the data) ----

// One effect of the effect archive "data/data820.dat".
struct CEffectArchiveRow {
    uint32_t offset;
    uint32_t length;
    const char* id;  // a name, for people
    int32_t repeat;  // 0 once, 1 for ever
};
// One looped clip of "data/data176.dat": 19 words.
struct CLoopedSoundRow {
    int32_t offset;
    int32_t length;
    int32_t volume[8];     // x0, y0 .. x3, y3
    int32_t frequency[8];  // likewise
    int32_t unused;
};
static_assert(sizeof(CLoopedSoundRow) == 76);

std::span<const CEffectArchiveRow> EffectArchiveRows();  // 128 rows
std::span<const CLoopedSoundRow> LoopedSoundRows();      // 50 rows

constexpr const char* kEffectArchivePath = "data/data820.dat";
constexpr uint32_t kEffectArchiveKey = 0x71C3;
constexpr const char* kSoundBufferPath = "data/data176.dat";
constexpr uint32_t kSoundBufferKey = 0x72461C3F;

// ---- The process-wide sound state ----

constexpr int kLoopedSoundCount = 50;

struct CSoundSystem {
    // The output ends before the sample data below is freed.
    ~CSoundSystem() { device.StopOutput(); }

    CSoundDevice device;
    std::vector<uint8_t> effectArchive;  // descrambled; effect segments play from it
    std::array<CSoundSegment, kSegmentCount> segments;
    std::array<CSoundSegment, kUserSegmentCount> userSegments;
    std::array<std::unique_ptr<CSoundClip>, kLoopedSoundCount> clips;
    int segmentVoiceFirst = 0;  // every segment voice lies in this range
    int segmentVoiceCount = 0;
};
CSoundSystem& SoundSystem();

// Loads the effect archive into segments 0..127 (first half of the sound data).
int LoadEffectSegments();
// The same from the archive's bytes already read and descrambled.
int LoadEffectSegments(std::vector<uint8_t> archive);
// Loads the 50 looped clips (last half of the sound data).
int LoadLoopedClips();
// The same from the sound data's bytes already read and descrambled.
int LoadLoopedClips(std::span<const uint8_t> data);

// ---- Effect cues ----

constexpr int kEffectCooldownFrames = 20;
constexpr int kMaxEffectsInFlight = 8;  // a ninth may start; a tenth is dropped

// Plays effect index (0..127; others are ignored) unless muted or too many are in flight.
void PlaySoundEffect(int index);
// Once per frame: cool-downs count down; the in-flight count becomes the number still cooling.
void TickSoundEffects();
void StopSoundEffect(int index);
void MuteSoundEffects();
void UnmuteSoundEffects();
// Resets cool-downs, the in-flight count and the mute flag.
void ResetSoundEffects();
int EffectsInFlight();
int EffectCooldown(int index);

// ---- Looped channels ----

enum class LoopState : uint8_t { Idle = 0, Playing = 1, Muted = 2 };
enum class SoundCurve { Volume = 0, Frequency = 1 };

// A list of looped clips driven together. Group m is machine type m's engine: a low layer
// (clip 5 + m) and a high layer (clip 30 + m) that cross-fade along the engine level. The other
// channels: 0, 1 brake squeal; 2, 3 tyre squeal; 4 crowd cheer; 28 surface rumble; 29 grate
// rumble; 48 tyres on wet ground; 20..27, 45..47 and 49 wind, air and hums.
struct CLoopedSoundGroup {
    const int* clips;
    int count;
};
constexpr int kLoopedSoundGroupCount = 15;  // one per machine type
const CLoopedSoundGroup& LoopedSoundGroup(int group);

// Hundredths of a decibel for a volume-curve output, hertz for a frequency-curve output.
int LoopedVolumeMb(int v);
uint32_t LoopedFrequencyHz(int f);
// The curve through four (x, y) points at x: flat outside, straight lines between.
int CurveValue(const int32_t (&points)[8], int x);
int GetSoundCurveValue(int clip, SoundCurve curve, int x);

void StartLoopSilent(int clip);
void MuteSoundBuffer(int clip);
void StopSoundBuffer(int clip);
void UpdateSoundBuffer(int clip, int value);

void ResetLoopedSounds();
void StartLoopedSound(int clip);
void StartLoopedSoundGroup(int group);
void SetLoopedSoundValue(int clip, int value);
void SetLoopedSoundGroupValue(int group, int value);
// Once per race step: refreshes two playing channels, round robin.
void UpdateLoopedSounds();
void PauseLoopedSounds();
// Paused channels play again at their values (the race's pause menu was left).
void ResumeLoopedSounds();
void StopLoopedSounds();

LoopState LoopedChannelState(int clip);
int LoopedRoundRobin();
