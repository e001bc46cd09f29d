/*
 * Parses in-memory WAVE images with a bounds-checked chunk walk and builds the mixer-backed sound
 * objects on top of them: the device owns the mixer and hands out voice ids in consecutive blocks,
 * while clips and segments bind those voices to PCM data. The loaders fill segments from the
 * effect archive and create the looped clips; they depend on the device being initialised first,
 * because without a mixer the clips are only validated. Effect cues (`g_effects`) and looped
 * channels (`g_looped`) keep per-frame state in this file, and every sound object is reached
 * through the single `SoundSystem()` instance.
 */
#include "sound/sound_effects.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "core/byte_io.h"
#include "core/game_random.h"
#include "sound/music.h"
#include "platform/sdl_audio.h"
#include "core/data_file.h"

// ---- WAVE images ----

namespace {

// The size check comes before `memcmp`, so a tag position near the end of a short image is treated
// as a mismatch instead of being read out of bounds.
bool TagIs(std::span<const uint8_t> bytes, size_t at, const char (&tag)[5]) {
    return at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

// The chunks of a RIFF/WAVE image, checked against its size: each is called with its tag
// position and body; stop by returning false. False when the image is not a RIFF/WAVE or a
// chunk reaches past the RIFF body.
template <typename Visit>
bool WalkWaveChunks(std::span<const uint8_t> image, Visit&& visit) {
    // Succeeding here means the image has at least 12 bytes, so `image.size() - 8` on the next
    // line cannot wrap.
    if (!TagIs(image, 0, "RIFF") || !TagIs(image, 8, "WAVE")) return false;
    const uint32_t riffSize = LoadLe32(image.data() + 4);
    // A RIFF size below 4 could not hold the "WAVE" form tag; one above the bytes present would
    // let chunks reach past the image.
    if (riffSize < 4 || riffSize > image.size() - 8) return false;
    const size_t end = 8 + size_t(riffSize);
    for (size_t at = 12; at + 8 <= end;) {
        const uint32_t size = LoadLe32(image.data() + at + 4);
        // The check is written as `end - at - 8` rather than `at + 8 + size` so that a huge chunk
        // size cannot overflow the sum. Example: `end` 100, `at` 12, size 90 gives 90 > 80, so the
        // image is rejected.
        if (size > end - at - 8) return false;
        // A visitor that returns false ends the walk early, and that still counts as success.
        if (!visit(at, image.subspan(at + 8, size))) return true;
        at += 8 + size_t(size) + (size & 1);  // chunks are word-aligned
    }
    return true;
}

}  // namespace

bool CWaveReader::Open(std::span<const uint8_t> image) {
    Close();
    image_ = image;
    return ReadHeader();
}

bool CWaveReader::ReadHeader() {
    open_ = false;
    format_ = {};
    extra_ = data_ = {};
    bool haveFormat = false, haveData = false, formatOk = true;
    // Only the first "fmt " chunk and the first "data" chunk are used; the walk stops once both
    // have been seen.
    const bool walked = WalkWaveChunks(image_, [&](size_t at, std::span<const uint8_t> body) {
        if (TagIs(image_, at, "fmt ") && !haveFormat) {
            haveFormat = true;
            // `return formatOk = false` both records the failure and stops the walk.
            if (body.size() < 16) return formatOk = false;
            ByteReader r(body);
            format_.formatTag = r.U16();
            format_.channels = r.U16();
            format_.samplesPerSec = r.U32();
            format_.avgBytesPerSec = r.U32();
            format_.blockAlign = r.U16();
            format_.bitsPerSample = r.U16();
            if (format_.formatTag != kWaveFormatPcm) {
                // Formats other than PCM must have the 18-byte form, and their declared extra
                // bytes must fit inside the chunk body.
                if (body.size() < 18) return formatOk = false;
                format_.extraSize = r.U16();
                if (format_.extraSize > body.size() - 18) return formatOk = false;
                extra_ = body.subspan(18, format_.extraSize);
            }
        } else if (TagIs(image_, at, "data") && !haveData) {
            haveData = true;
            data_ = body;
        }
        return !(haveFormat && haveData);
    });
    // On failure the fields are cleared again, so `Format()` and `Data()` never expose a
    // half-parsed header.
    open_ = walked && formatOk && haveFormat && haveData;
    if (!open_) {
        format_ = {};
        extra_ = data_ = {};
    }
    position_ = 0;
    return open_;
}

void CWaveReader::Rewind() { position_ = 0; }

size_t CWaveReader::Read(std::span<uint8_t> out) {
    if (!open_) return 0;
    // The position never exceeds `data_.size()`, so this subtraction cannot wrap. A closed reader
    // has empty data and copies nothing.
    const size_t n = std::min(out.size(), data_.size() - position_);
    if (n) std::memcpy(out.data(), data_.data() + position_, n);
    position_ += n;
    return n;
}

void CWaveReader::Close() {
    open_ = false;
    image_ = {};
    format_ = {};
    extra_ = data_ = {};
    position_ = 0;
}

bool IsPlayableWave(const CWaveFormat& f) {
    // Example: stereo 16-bit needs a `blockAlign` of 4, and mono 8-bit needs 1.
    return f.formatTag == kWaveFormatPcm && (f.channels == 1 || f.channels == 2) &&
           (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.samplesPerSec > 0 &&
           f.blockAlign == f.channels * f.bitsPerSample / 8;
}

bool OpenPlayableWave(CWaveReader& reader, std::span<const uint8_t> image) {
    // The whole-frame check guarantees that the mixer source built from this data has at least one
    // frame.
    return reader.Open(image) && IsPlayableWave(reader.Format()) && reader.DataSize() >= reader.Format().blockAlign;
}

platform::PcmSource PcmFromWave(const CWaveFormat& f, std::span<const uint8_t> data) {
    platform::PcmSource pcm;
    pcm.data = data.data();
    // A trailing partial frame is dropped. Example: 10 data bytes with `blockAlign` 4 give 2
    // frames.
    pcm.frames = f.blockAlign ? uint32_t(data.size() / f.blockAlign) : 0;
    pcm.channels = f.channels;
    pcm.bits = f.bitsPerSample;
    pcm.rate = f.samplesPerSec;
    return pcm;
}

// Unlike `ReadHeader`, this uses the last "fmt " chunk seen before the walk stops and reads no
// extra bytes.
int64_t GetWaveLengthTicks(std::span<const uint8_t> file) {
    CWaveFormat format{};
    bool haveFormat = false, haveData = false, haveFact = false;
    uint64_t dataSize = 0, factSamples = 0;
    const bool walked = WalkWaveChunks(file, [&](size_t at, std::span<const uint8_t> body) {
        if (TagIs(file, at, "fmt ") && body.size() >= 16) {
            ByteReader r(body);
            format.formatTag = r.U16();
            format.channels = r.U16();
            format.samplesPerSec = r.U32();
            r.Skip(6);
            format.bitsPerSample = r.U16();
            haveFormat = true;
        } else if (TagIs(file, at, "data")) {
            dataSize = body.size();
            haveData = true;
        } else if (TagIs(file, at, "fact") && body.size() >= 4) {
            factSamples = LoadLe32(body.data());
            haveFact = true;
        }
        // The walk continues until the format is known and its length source has been found:
        // "data" for PCM, "fact" for other formats.
        if (!haveFormat) return true;
        return format.formatTag == kWaveFormatPcm ? !haveData : !haveFact;
    });
    if (!walked || !haveFormat || format.samplesPerSec == 0) return 1;
    uint64_t samples = 0;
    if (format.formatTag == kWaveFormatPcm) {
        // The block size comes from channels and bits, not from the `blockAlign` field, which was
        // skipped along with the byte rate.
        const uint64_t blockBytes = uint64_t(format.channels) * format.bitsPerSample / 8;
        if (!haveData || blockBytes == 0) return 1;
        samples = dataSize / blockBytes;
    } else {
        if (!haveFact) return 1;
        samples = factSamples;
    }
    // Example: 44,100 Hz mono 16-bit with 88,200 data bytes gives 44,100 samples, so 44,100 ×
    // 1,536 / 44,100 = 1,536 ticks (one second).
    return int64_t(samples * uint64_t(kMusicTicksPerSecond) / format.samplesPerSec);
}

// ---- Device and clips ----

CSoundDevice::CSoundDevice() = default;
CSoundDevice::~CSoundDevice() { Shutdown(); }

// Any earlier mixer and output are released first, so calling this twice starts from scratch and
// the voice allocation restarts at 0.
int CSoundDevice::Initialize(int channels, int rate, int bits, SoundOutput output) {
    Shutdown();
    if (rate <= 0) return kSoundInvalidArg;
    mixer_ = std::make_unique<platform::Mixer>(rate);
    if (output == SoundOutput::Device) {
        output_ = platform::OpenAudioOutput(*mixer_);
        // Nothing would ever take the mixer's commands: they would fill its ring and the game's
        // sound calls would then be refused. Without a mixer they do nothing.
        if (!output_) {
            mixer_.reset();
            return kSoundOk;
        }
    }
    // Set only on the paths that keep a mixer; this is what `Rendered()` reports for test
    // rendering.
    renderedByCaller_ = output == SoundOutput::None;
    return SetPrimaryFormat(channels, rate, bits);
}

int CSoundDevice::SetPrimaryFormat(int channels, int rate, int bits) {
    if (!mixer_) return kSoundNotInitialized;
    // The mixer always produces 16-bit stereo; the output converts to what the device takes.
    if (channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate <= 0) return kSoundInvalidArg;
    return kSoundOk;
}

int CSoundDevice::CreateClipFromMemory(std::unique_ptr<CSoundClip>* dest, std::span<const uint8_t> image,
                                       uint32_t flags, int count) {
    (void)flags;  // every voice takes volume and frequency changes
    if (!dest || image.empty() || count <= 0) return kSoundInvalidArg;
    if (!mixer_) return kSoundNotInitialized;
    // The image is validated before any voices are allocated, so a broken image uses up none of
    // the mixer's voices.
    CWaveReader reader;
    if (!OpenPlayableWave(reader, image)) return kSoundFail;
    const int first = AllocateVoices(count);
    if (first < 0) return kSoundOutOfMemory;
    *dest = std::make_unique<CSoundClip>(*mixer_, first, count, image);
    return kSoundOk;
}

void CSoundDevice::StopOutput() {
    output_.reset();
    renderedByCaller_ = false;
}

void CSoundDevice::Shutdown() {
    StopOutput();
    mixer_.reset();
    nextVoice_ = 0;
}

int CSoundDevice::AllocateVoices(int count) {
    // A bump allocator: voices are never returned singly, only all at once by `Shutdown`.
    // Comparing against `kMixerVoices - nextVoice_` avoids overflowing `nextVoice_ + count`.
    if (!mixer_ || count <= 0 || count > platform::kMixerVoices - nextVoice_) return -1;
    const int first = nextVoice_;
    nextVoice_ += count;
    return first;
}

// Relies on the caller having already checked the image with `OpenPlayableWave`, as
// `CreateClipFromMemory` does. The reader and every voice refer to the clip's own members, so the
// clip must outlive its voices' playback.
CSoundClip::CSoundClip(platform::Mixer& mixer, int firstVoice, int count, std::span<const uint8_t> image)
    : mixer_(mixer), firstVoice_(firstVoice), count_(count), image_(image.begin(), image.end()) {
    reader_.Open(image_);
    // The buffer is exactly the data size, so the fill below copies the wave once with no silence
    // padding.
    buffer_.resize(reader_.DataSize());
    FillBuffer(false);
    const platform::PcmSource pcm = PcmFromWave(reader_.Format(), buffer_);
    // All duplicate voices share the single buffer as their source on the effects bus.
    for (int i = 0; i < count_; ++i) mixer_.SetSource(firstVoice_ + i, pcm, platform::Bus::Effects);
}

CSoundClip::~CSoundClip() { StopAll(); }

int CSoundClip::Play(int priority, uint32_t flags) {
    (void)priority;
    const int index = GetFreeBuffer();
    // Refilling and rewinding happen only when `RestoreBuffer` reports true.
    if (RestoreBuffer(index)) {
        FillBuffer(false);
        RewindAll();
    }
    return mixer_.Play(firstVoice_ + index, (flags & kPlayLooping) != 0) ? kSoundOk : kSoundFail;
}

int CSoundClip::GetFreeBuffer() {
    for (int i = 0; i < count_; ++i)
        if (!mixer_.IsPlaying(firstVoice_ + i)) return i;
    // `count_` is positive here because `CreateClipFromMemory` rejects a count of zero or less.
    return GameRand() % count_;
}

bool CSoundClip::RestoreBuffer(int index) {
    (void)index;
    return false;
}

int CSoundClip::FillBuffer(bool repeat) {
    reader_.Rewind();
    size_t filled = reader_.Read(buffer_);
    // 8-bit samples are unsigned, so their silence is 0x80; 16-bit samples are signed, so theirs
    // is 0.
    const uint8_t silence = reader_.Format().bitsPerSample == 8 ? 0x80 : 0;
    while (filled < buffer_.size()) {
        // The `DataSize` check ensures each repeat copies at least one byte, so the loop always
        // ends.
        if (repeat && reader_.DataSize() > 0) {
            reader_.Rewind();
            filled += reader_.Read(std::span(buffer_).subspan(filled));
        } else {
            std::fill(buffer_.begin() + std::ptrdiff_t(filled), buffer_.end(), silence);
            filled = buffer_.size();
        }
    }
    return kSoundOk;
}

int CSoundClip::StopAll() {
    for (int i = 0; i < count_; ++i) mixer_.Stop(firstVoice_ + i);
    return kSoundOk;
}

int CSoundClip::RewindAll() {
    for (int i = 0; i < count_; ++i) mixer_.Rewind(firstVoice_ + i);
    return kSoundOk;
}

int CSoundClip::GetBuffer(int index) const { return index >= 0 && index < count_ ? firstVoice_ + index : -1; }

int CSoundClip::SetVolume(int index, int mB) {
    const int voice = GetBuffer(index);
    return voice >= 0 && mixer_.SetVoiceVolume(voice, mB) ? kSoundOk : kSoundFail;
}

int CSoundClip::SetFrequency(int index, uint32_t hz) {
    const int voice = GetBuffer(index);
    return voice >= 0 && mixer_.SetVoiceFrequency(voice, hz) ? kSoundOk : kSoundFail;
}

// ---- Segments ----

bool AttachSegment(CSoundSegment& segment, int voices, platform::Bus bus) {
    platform::Mixer* mixer = SoundSystem().device.Mixer();
    const int first = SoundSystem().device.AllocateVoices(voices);
    // `AllocateVoices` already returns -1 without a mixer; testing `mixer` as well keeps the
    // dereference below guarded.
    if (!mixer || first < 0) return false;
    segment.firstVoice = first;
    segment.voices = voices;
    segment.nextVoice = 0;
    // `segment.pcm` must be set before this call, because each voice takes it as its source here.
    for (int i = 0; i < voices; ++i) mixer->SetSource(first + i, segment.pcm, bus);
    return true;
}

void PlaySegment(CSoundSegment& segment) {
    platform::Mixer* mixer = SoundSystem().device.Mixer();
    if (!mixer || !segment.Loaded()) return;
    const int voice = segment.firstVoice + segment.nextVoice;
    // Voices are used in turn. With 2 voices, successive plays use voice 0, 1, 0, so the oldest
    // sound is cut. `voices` is positive whenever `Loaded()` is true after `AttachSegment`.
    segment.nextVoice = (segment.nextVoice + 1) % segment.voices;
    // Stopping and rewinding first makes a reused voice start from the beginning.
    mixer->Stop(voice);
    mixer->Rewind(voice);
    mixer->Play(voice, segment.repeat);
}

void StopSegment(CSoundSegment& segment) {
    platform::Mixer* mixer = SoundSystem().device.Mixer();
    if (!mixer || !segment.Loaded()) return;
    mixer->StopRange(segment.firstVoice, segment.voices);
}

// ---- Loading ----

CSoundSystem& SoundSystem() {
    // Created on first use. Its destructor ends the output before the segments and archive that
    // the mixer reads are freed.
    static CSoundSystem system;
    return system;
}

namespace {

// The image of a row inside a file, or nothing when the row reaches past the file.
std::optional<std::span<const uint8_t>> RowImage(std::span<const uint8_t> file, uint64_t offset, uint64_t length) {
    // A length of zero is rejected. The length is tested against `file.size() - offset` only after
    // `offset <= size` has been checked, so the test cannot wrap.
    if (length == 0 || offset > file.size() || length > file.size() - offset) return std::nullopt;
    return file.subspan(size_t(offset), size_t(length));
}

}  // namespace

int LoadEffectSegments() {
    auto archive = ReadDataFile(kEffectArchivePath, kEffectArchiveKey);
    if (!archive) return kSoundFail;
    return LoadEffectSegments(std::move(*archive));
}

int LoadEffectSegments(std::vector<uint8_t> archive) {
    CSoundSystem& s = SoundSystem();
    if (archive.empty()) return kSoundFail;
    // The archive is stored before any spans are taken, so every effect segment's `pcm` points
    // into bytes the system keeps. Replacing `effectArchive` later would leave them dangling.
    s.effectArchive = std::move(archive);
    const auto rows = EffectArchiveRows();
    if (rows.size() != size_t(kEffectCount)) return kSoundFail;
    for (int i = 0; i < kEffectCount; ++i) {
        const CEffectArchiveRow& row = rows[size_t(i)];
        const auto image = RowImage(s.effectArchive, row.offset, row.length);
        CWaveReader reader;
        if (!image || !OpenPlayableWave(reader, *image)) return kSoundFail;
        CSoundSegment& segment = s.segments[size_t(i)];
        // Only the samples, repeat flag and length are set; `firstVoice` stays as it was, so
        // `Loaded()` remains false until `AttachSegment` gives the segment voices. A failure
        // partway leaves the earlier segments already filled.
        segment.pcm = PcmFromWave(reader.Format(), reader.Data());
        segment.repeat = row.repeat != 0;
        segment.lengthTicks = GetWaveLengthTicks(*image);
    }
    return kSoundOk;
}

int LoadLoopedClips() {
    auto data = ReadDataFile(kSoundBufferPath, kSoundBufferKey);
    if (!data) return kSoundFail;
    return LoadLoopedClips(*data);
}

int LoadLoopedClips(std::span<const uint8_t> data) {
    CSoundSystem& s = SoundSystem();
    if (data.empty()) return kSoundFail;
    const auto rows = LoopedSoundRows();
    if (rows.size() != size_t(kLoopedSoundCount)) return kSoundFail;
    for (int i = 0; i < kLoopedSoundCount; ++i) {
        const CLoopedSoundRow& row = rows[size_t(i)];
        // Offsets and lengths are signed in the row data, so negative values are refused before
        // the unsigned conversion.
        if (row.offset < 0 || row.length < 0) return kSoundFail;
        const auto image = RowImage(data, uint64_t(row.offset), uint64_t(row.length));
        if (!image) return kSoundFail;
        // Without sound output the clip is only checked: there is nothing to play it on.
        if (!s.device.Mixer()) {
            if (CWaveReader reader; !OpenPlayableWave(reader, *image)) return kSoundFail;
            continue;
        }
        // Each looped clip gets one voice over its own copy of the image, so `data` need not
        // outlive this call.
        if (s.device.CreateClipFromMemory(&s.clips[size_t(i)], *image, kClipCtrlVolume | kClipCtrlFrequency, 1) < 0)
            return kSoundFail;
    }
    return kSoundOk;
}

// ---- Effect cues ----

namespace {

struct EffectState {
    // Frames left before each effect stops counting as in flight.
    std::array<int, kEffectCount> cooldown{};
    // Effects started since the last tick, plus those still cooling; `TickSoundEffects` replaces
    // it with the number still cooling.
    int inFlight = 0;
    bool muted = false;
};
EffectState g_effects;

}  // namespace

void PlaySoundEffect(int index) {
    CSoundSystem& s = SoundSystem();
    // This runs before the index and mute checks, so it applies even when the cue is ignored.
    if (platform::Mixer* mixer = s.device.Mixer()) mixer->SetBusVolume(platform::Bus::Effects, 0, 0);
    if (index < 0 || index >= kEffectCount) return;
    // The test is `>` rather than `>=`. With 8 in flight a ninth still starts and raises the count
    // to 9; a tenth is then dropped until the next tick.
    if (g_effects.muted || g_effects.inFlight > kMaxEffectsInFlight) return;
    PlaySegment(s.segments[size_t(index)]);
    // Replaying an effect that is still cooling restarts its cool-down but adds to the count again
    // only until the next tick.
    g_effects.cooldown[size_t(index)] = kEffectCooldownFrames;
    ++g_effects.inFlight;
}

// The script and music update run first, then the cool-downs, once per frame in that order.
void TickSoundEffects() {
    RunSoundScriptFrame();
    UpdateUserMusic();
    int cooling = 0;
    for (int& c : g_effects.cooldown) {
        if (c > 0) {
            --c;
            ++cooling;
        }
    }
    // An effect counts for exactly 20 ticks after it is played. Example: effects 3 and 7 played
    // this frame leave `inFlight` at 2 after the tick (both cool-downs at 19); on the tick where
    // they go from 1 to 0 they are still counted.
    g_effects.inFlight = cooling;
}

void StopSoundEffect(int index) {
    // Unlike `PlaySoundEffect`, this accepts any segment index 0..167, so music segments can be
    // stopped here too.
    if (index >= 0 && index < kSegmentCount) StopSegment(SoundSystem().segments[size_t(index)]);
}

void MuteSoundEffects() { g_effects.muted = true; }
void UnmuteSoundEffects() { g_effects.muted = false; }
void ResetSoundEffects() { g_effects = {}; }
int EffectsInFlight() { return g_effects.inFlight; }
int EffectCooldown(int index) { return index >= 0 && index < kEffectCount ? g_effects.cooldown[size_t(index)] : 0; }

// ---- Looped channels ----

namespace {

struct LoopedChannel {
    LoopState state = LoopState::Idle;
    int value = 0;
};
struct LoopedState {
    std::array<LoopedChannel, kLoopedSoundCount> channels{};
    int roundRobin = 0;
};
LoopedState g_looped;

// Null for an out-of-range index, and also for a clip that was never created (no mixer at load
// time), so every caller below does nothing in that case.
CSoundClip* Clip(int clip) {
    if (clip < 0 || clip >= kLoopedSoundCount) return nullptr;
    return SoundSystem().clips[size_t(clip)].get();
}

// Engine layers by machine type: a low and a high layer that cross-fade along the engine level.
// Clips 5..19 are the low layers and 30..44 the high ones.
constexpr int kEngineLayers[kLoopedSoundGroupCount][2] = {
    {5, 30}, {6, 31}, {7, 32}, {8, 33}, {9, 34}, {10, 35}, {11, 36}, {12, 37},
    {13, 38}, {14, 39}, {15, 40}, {16, 41}, {17, 42}, {18, 43}, {19, 44},
};
constexpr CLoopedSoundGroup kGroups[kLoopedSoundGroupCount] = {
    {kEngineLayers[0], 2},  {kEngineLayers[1], 2},  {kEngineLayers[2], 2},  {kEngineLayers[3], 2},
    {kEngineLayers[4], 2},  {kEngineLayers[5], 2},  {kEngineLayers[6], 2},  {kEngineLayers[7], 2},
    {kEngineLayers[8], 2},  {kEngineLayers[9], 2},  {kEngineLayers[10], 2}, {kEngineLayers[11], 2},
    {kEngineLayers[12], 2}, {kEngineLayers[13], 2}, {kEngineLayers[14], 2},
};
constexpr CLoopedSoundGroup kNoGroup{nullptr, 0};

}  // namespace

const CLoopedSoundGroup& LoopedSoundGroup(int group) {
    // Out-of-range groups get an empty group, so the group loops below run zero times.
    return group >= 0 && group < kLoopedSoundGroupCount ? kGroups[group] : kNoGroup;
}

int LoopedVolumeMb(int v) {
    if (v <= 0) return platform::kSilentMb;
    // Values are capped at 127, giving -0.15 × (200 - v)² truncated. Example: v 127 gives d 73 and
    // -799 mB; v 1 gives d 199 and -5,940 mB.
    const int d = 200 - std::min(v, 127);
    return int(double(d * d) * -0.15);
}

uint32_t LoopedFrequencyHz(int f) {
    // Capped to -160..160, which gives 100 Hz per unit around 18,050 Hz. Example: -160 and
    // anything below give 2,050 Hz, 0 gives 18,050 Hz, and 160 gives 34,050 Hz.
    if (f < -160) return 2050;
    return uint32_t(std::min(f, 160) * 100 + 18050);
}

int CurveValue(const int32_t (&p)[8], int x) {
    if (x <= p[0]) return p[1];
    // Expects the x values in ascending order. It finds the first point whose x is at least the
    // input and interpolates back from it to the previous point. Example: points (0,0) and
    // (100,50) at x 40 give 50 - 50/100 × 60 = 20.
    for (int i = 1; i <= 3; ++i) {
        const int64_t xi = p[2 * i], yi = p[2 * i + 1], xp = p[2 * i - 2], yp = p[2 * i - 1];
        if (xi < x) continue;
        // Two points with equal x would divide by zero, so the right point's y is used instead.
        if (xi == xp) return int(yi);
        // Truncated toward zero, as the whole expression is.
        return int(double(yi) - double(yi - yp) / double(xi - xp) * double(xi - x));
    }
    return p[7];
}

int GetSoundCurveValue(int clip, SoundCurve curve, int x) {
    const auto rows = LoopedSoundRows();
    if (clip < 0 || size_t(clip) >= rows.size()) return 0;
    const CLoopedSoundRow& row = rows[size_t(clip)];
    return CurveValue(curve == SoundCurve::Volume ? row.volume : row.frequency, x);
}

void StartLoopSilent(int clip) {
    CSoundClip* c = Clip(clip);
    if (!c) return;
    // The voice starts looping and is then set to silence; the channel's real volume comes from a
    // later `UpdateSoundBuffer`.
    c->Play(0, kPlayLooping);
    c->SetVolume(0, platform::kSilentMb);
}

void MuteSoundBuffer(int clip) {
    if (CSoundClip* c = Clip(clip)) c->SetVolume(0, platform::kSilentMb);
}

void StopSoundBuffer(int clip) {
    if (CSoundClip* c = Clip(clip)) {
        // Rewinding after the stop makes the next start play from the beginning of the loop.
        c->StopAll();
        c->RewindAll();
    }
}

void UpdateSoundBuffer(int clip, int value) {
    CSoundClip* c = Clip(clip);
    if (!c) return;
    c->SetVolume(0, LoopedVolumeMb(GetSoundCurveValue(clip, SoundCurve::Volume, value)));
    c->SetFrequency(0, LoopedFrequencyHz(GetSoundCurveValue(clip, SoundCurve::Frequency, value)));
}

void ResetLoopedSounds() {
    g_looped = {};
    UnmuteSoundEffects();
}

void StartLoopedSound(int clip) {
    if (clip < 0 || clip >= kLoopedSoundCount) return;
    // Sets the frequency for value 0 before the voice starts; `StartLoopSilent` then overrides the
    // volume with silence.
    UpdateSoundBuffer(clip, 0);
    StartLoopSilent(clip);
    g_looped.channels[size_t(clip)] = {LoopState::Playing, 0};
}

void StartLoopedSoundGroup(int group) {
    const CLoopedSoundGroup& g = LoopedSoundGroup(group);
    for (int i = 0; i < g.count; ++i) StartLoopedSound(g.clips[i]);
}

void SetLoopedSoundValue(int clip, int value) {
    if (clip >= 0 && clip < kLoopedSoundCount) g_looped.channels[size_t(clip)].value = value;
}

void SetLoopedSoundGroupValue(int group, int value) {
    const CLoopedSoundGroup& g = LoopedSoundGroup(group);
    for (int i = 0; i < g.count; ++i) SetLoopedSoundValue(g.clips[i], value);
}

// Each round advances the cursor to the next channel that is not idle. A muted channel uses up its
// turn without an update. Example: with only channels 5 and 30 active and the cursor at 5, round
// one updates 30 and round two wraps round to update 5.
void UpdateLoopedSounds() {
    for (int round = 0; round < 2; ++round) {
        for (int tries = 0; tries < kLoopedSoundCount; ++tries) {
            g_looped.roundRobin = (g_looped.roundRobin + 1) % kLoopedSoundCount;
            const LoopedChannel& ch = g_looped.channels[size_t(g_looped.roundRobin)];
            // With every channel idle, each round advances the cursor 50 steps, bringing it back
            // to where it started.
            if (ch.state == LoopState::Idle) continue;
            if (ch.state == LoopState::Playing) UpdateSoundBuffer(g_looped.roundRobin, ch.value);
            break;
        }
    }
}

// Stored values are kept, so that `ResumeLoopedSounds` can restore each channel's level.
void PauseLoopedSounds() {
    for (int i = 0; i < kLoopedSoundCount; ++i) {
        LoopedChannel& ch = g_looped.channels[size_t(i)];
        if (ch.state == LoopState::Idle) continue;
        MuteSoundBuffer(i);
        ch.state = LoopState::Muted;
    }
}

// Values are applied at once rather than waiting for a round-robin turn.
void ResumeLoopedSounds() {
    for (int i = 0; i < kLoopedSoundCount; ++i) {
        LoopedChannel& ch = g_looped.channels[size_t(i)];
        if (ch.state != LoopState::Muted) continue;
        UpdateSoundBuffer(i, ch.value);
        ch.state = LoopState::Playing;
    }
}

void StopLoopedSounds() {
    for (int i = 0; i < kLoopedSoundCount; ++i) {
        LoopedChannel& ch = g_looped.channels[size_t(i)];
        if (ch.state == LoopState::Idle) continue;
        StopSoundBuffer(i);
        ch.state = LoopState::Idle;
    }
}

LoopState LoopedChannelState(int clip) {
    return clip >= 0 && clip < kLoopedSoundCount ? g_looped.channels[size_t(clip)].state : LoopState::Idle;
}

int LoopedRoundRobin() { return g_looped.roundRobin; }
