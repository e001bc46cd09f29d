#include "sound/music.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "core/game_options.h"
#include "core/game_random.h"
#include "platform/user_music.h"

namespace {

// Samples of a stopped song or track, kept until the audio thread has applied the stop.
struct StoppedSamples {
    std::vector<uint8_t> bytes;
    uint32_t mark;      // the mixer's command mark after the stop
    bool user = true;   // a player's song; false for a built-in track
};

// A player's song being decoded off the main thread: a long song takes the better part of a
// second, too long to hold the frame. It starts once decoded, if it is still the one wanted.
struct SongDecode {
    int slot = -1;
    std::future<std::optional<platform::DecodedAudio>> audio;
    bool Ready() const {
        return audio.valid() && audio.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
};

struct MusicState {
    int current = kMusicNone;
    int currentUserSlot = 0;
    int volumeMb = 0;
    int volumeLevelSetting = kDefaultMusicVolumeLevel;
    int course = 0;
    MusicPathLevel path;
    // Per slot, the player's file that plays there (decoded only while it plays); empty for none.
    std::array<std::string, kUserSegmentCount> userFiles;
    std::vector<StoppedSamples> stopped;  // room for every track and song taken at start-up
    std::array<bool, kMusicTrackCount> held{};  // tracks kept read while stopped
    SongDecode decoding;              // the song asked for last, while it decodes
    std::vector<SongDecode> dropped;  // songs no longer wanted whose decoding has not yet ended
};
MusicState g_music;

struct ScriptLine {
    int frame;
    enum class Kind { Effect, Music, StopAll } kind;
    int value;
};
struct SoundScript {
    std::vector<ScriptLine> lines;
    size_t next = 0;
    int frame = 0;
};
SoundScript g_script;

constexpr int kMusicChannels = 2;
constexpr int kSoundRate = 44100;

platform::Mixer* MixerOrNull() { return SoundSystem().device.Mixer(); }

void SetMusicPath(int fromMb, int toMb, int fadeMs) {
    g_music.path = {fromMb, toMb, fadeMs};
    platform::Mixer* mixer = MixerOrNull();
    if (!mixer) return;
    mixer->SetBusVolume(platform::Bus::Music, fromMb, 0);
    if (fadeMs > 0) mixer->SetBusVolume(platform::Bus::Music, toMb, fadeMs);
}

void LoadSoundScript() {
    g_script = {};
    const char* path = std::getenv("ZBVN_SOUND_SCRIPT");
    if (!path) return;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        ScriptLine s{};
        std::string kind;
        if (!(words >> s.frame >> kind)) continue;
        if (kind == "effect" && words >> s.value) s.kind = ScriptLine::Kind::Effect;
        else if (kind == "music" && words >> s.value) s.kind = ScriptLine::Kind::Music;
        else if (kind == "stopall") s.kind = ScriptLine::Kind::StopAll;
        else continue;
        g_script.lines.push_back(s);
    }
    std::stable_sort(g_script.lines.begin(), g_script.lines.end(),
                     [](const ScriptLine& a, const ScriptLine& b) { return a.frame < b.frame; });
}

// The tracks, checked by reading each whole; a failure names its file in damagedFile.
int LoadMusicSegments(std::string& damagedFile) {
    CSoundSystem& s = SoundSystem();
    CMusicLoader loader;
    const auto rows = MusicFileRows();
    if (rows.size() != size_t(kMusicTrackCount)) return kSoundFail;
    for (int i = 0; i < kMusicTrackCount; ++i) {
        loader.SetPendingKey(rows[size_t(i)].key);
        CSoundSegment& segment = s.segments[size_t(kFirstMusicSegment + i)];
        if (loader.GetObject(rows[size_t(i)].file, segment) < 0) {
            damagedFile = rows[size_t(i)].file;
            return kSoundFail;
        }
        // Checked whole; the samples are read again when the track starts, and no voice has them.
        segment.DropSamples();
        segment.repeat = rows[size_t(i)].repeat != 0;
    }
    return kSoundOk;
}

// The first file of each slot whose start decodes; missing or unreadable files are no failure.
// The songs are decoded when they are about to play, not here: twenty long ones would take
// seconds and more than a gigabyte.
void FindUserMusic() {
    for (int n = 1; n <= kUserSegmentCount; ++n) {
        std::string& chosen = g_music.userFiles[size_t(n - 1)];
        chosen.clear();
        for (const std::string& path : platform::FindUserMusicFiles(".", n)) {
            if (!platform::CanDecodeAudioFile(path)) continue;
            chosen = path;
            break;
        }
    }
}

// Starts decoding the slot's song on a worker unless that is under way already; a song that was
// decoding for another slot is let go (its worker cannot be interrupted).
void StartUserSongDecode(int slot) {
    if (g_music.decoding.audio.valid()) {
        if (g_music.decoding.slot == slot) return;
        g_music.dropped.push_back(std::move(g_music.decoding));
    }
    g_music.decoding.slot = slot;
    const std::string path = g_music.userFiles[size_t(slot)];
    try {
        g_music.decoding.audio = std::async(std::launch::async, [path] { return platform::DecodeAudioFile(path); });
    } catch (const std::system_error&) {
        // No thread to be had: decode here rather than go without the song.
        std::promise<std::optional<platform::DecodedAudio>> now;
        now.set_value(platform::DecodeAudioFile(path));
        g_music.decoding.audio = now.get_future();
    }
}

bool IsTrack(int index) { return index >= kFirstMusicSegment && index < kFirstMusicSegment + kMusicTrackCount; }

// Keeps samples that the audio thread may still read until it has applied every command sent so
// far (the one that stopped their voice or gave it other samples).
void KeepUntilApplied(std::vector<uint8_t>&& bytes, const platform::Mixer& mixer, bool user) {
    if (bytes.empty()) return;
    g_music.stopped.push_back({std::move(bytes), mixer.CommandMark(), user});
}

// Hands the segment's voice samples that lie in bytes, which the segment then owns; false when
// there is no mixer or it refuses them (its command ring is full: the audio thread has not kept
// up), which is said naming the file whose samples these are. Samples the segment still holds
// (their stop was refused, so the voice may be playing them) are kept until the audio thread has
// taken the new ones.
bool GiveSamples(CSoundSegment& segment, const platform::PcmSource& pcm, std::vector<uint8_t>&& bytes,
                 const std::string& file, bool user) {
    platform::Mixer* mixer = MixerOrNull();
    if (!mixer || segment.firstVoice < 0) return false;
    if (!mixer->SetSource(segment.firstVoice, pcm, platform::Bus::Music)) {
        std::fprintf(stderr, "music: the mixer's command queue is full: %s does not start\n", file.c_str());
        return false;
    }
    KeepUntilApplied(std::move(segment.owned), *mixer, user);
    segment.owned = std::move(bytes);  // the buffer moves; pcm.data stays valid
    segment.pcm = pcm;
    return true;
}

// Stops the segment's voice and lets its samples go once the audio thread has applied the stop.
// A stop the mixer refuses (its command ring full) is said, naming the file, and keeps the
// samples, which may still be playing.
void LetGoOnceStopped(CSoundSegment& segment, bool user, const std::string& file) {
    platform::Mixer* mixer = MixerOrNull();
    if (!mixer || !segment.pcm.data) return;
    if (!mixer->Stop(segment.firstVoice)) {
        std::fprintf(stderr, "music: the mixer's command queue is full: %s does not stop\n", file.c_str());
        return;
    }
    KeepUntilApplied(std::move(segment.owned), *mixer, user);
    segment.DropSamples();
    FreeStoppedUserMusic();
}

// Built-in tracks are read from their files (checked at start-up) when they start, and let go
// when the music stops: they would hold 7 MB while one at a time plays. A file that no longer
// reads is said and the track stays silent.
bool LoadTrack(int index) {
    CSoundSegment& segment = SoundSystem().segments[size_t(index)];
    if (segment.pcm.data) return true;
    if (!MixerOrNull() || segment.firstVoice < 0) return false;  // no sound: nothing to read it for
    const CMusicFileRow& row = MusicFileRows()[size_t(index - kFirstMusicSegment)];
    CMusicLoader loader;
    loader.SetPendingKey(row.key);
    CSoundSegment read;
    if (loader.GetObject(row.file, read) < 0) {
        std::fprintf(stderr, "music: %s no longer reads as a playable track\n", row.file);
        return false;
    }
    return GiveSamples(segment, read.pcm, std::move(read.owned), row.file, false);
}

// A held track only stops.
void ReleaseTrack(int index) {
    CSoundSegment& segment = SoundSystem().segments[size_t(index)];
    if (g_music.held[size_t(index - kFirstMusicSegment)]) StopSegment(segment);
    else LetGoOnceStopped(segment, false, MusicFileRows()[size_t(index - kFirstMusicSegment)].file);
}

void ReleaseTracks() {
    for (int i = 0; i < kMusicTrackCount; ++i) ReleaseTrack(kFirstMusicSegment + i);
}

// Plays a built-in segment, reading it first when it is a track.
void PlayBuiltIn(int index) {
    if (IsTrack(index) && !LoadTrack(index)) return;
    PlaySegment(SoundSystem().segments[size_t(index)]);
}

// Gives the slot's voice the decoded samples; false when the file no longer decoded or the mixer
// refuses the samples.
bool InstallUserSegment(int slot, std::optional<platform::DecodedAudio> audio) {
    CSoundSegment& segment = SoundSystem().userSegments[size_t(slot)];
    if (!audio) return false;
    const platform::PcmSource pcm = {audio->bytes.data(), audio->frames, audio->channels, 16, audio->rate};
    if (!GiveSamples(segment, pcm, std::move(audio->bytes), g_music.userFiles[size_t(slot)], true)) return false;
    segment.repeat = true;
    segment.lengthTicks = int64_t(uint64_t(pcm.frames) * kMusicTicksPerSecond / pcm.rate);
    return true;
}

// Starts the decoded song if it is still wanted; when it no longer decodes, the course's own
// track plays in its place, as when the choice has no file.
void StartDecodedUserSong() {
    SongDecode done = std::move(g_music.decoding);
    g_music.decoding = {};
    std::optional<platform::DecodedAudio> audio = done.audio.get();
    if (g_music.current != kUserMusic || g_music.currentUserSlot != done.slot) return;
    if (InstallUserSegment(done.slot, std::move(audio))) {
        PlaySegment(SoundSystem().userSegments[size_t(done.slot)]);
        return;
    }
    const int track = g_music.course + kCourseMusicBase;
    g_music.current = kMusicNone;
    if (track >= 0 && track < kSegmentCount) {
        PlayBuiltIn(track);
        g_music.current = track;
    }
}

void ReleaseUserSegment(int slot) {
    LetGoOnceStopped(SoundSystem().userSegments[size_t(slot)], true, g_music.userFiles[size_t(slot)]);
}

// Gives every loaded segment, and every slot with a player's file, its voices: effects may
// overlap themselves, music may not.
int AttachSegments() {
    CSoundSystem& s = SoundSystem();
    s.segmentVoiceFirst = -1;
    s.segmentVoiceCount = 0;
    if (!s.device.Mixer()) return kSoundOk;  // no sound output: nothing plays, nothing has voices
    int voices = 0;
    const auto attach = [&](CSoundSegment& segment, bool present, int count, platform::Bus bus) {
        if (!present) return true;
        if (!AttachSegment(segment, count, bus)) return false;
        if (s.segmentVoiceFirst < 0) s.segmentVoiceFirst = segment.firstVoice;
        voices = segment.firstVoice + count - s.segmentVoiceFirst;
        return true;
    };
    // Every segment is loaded: the effects hold their samples, the tracks get theirs when they start.
    for (int i = 0; i < kSegmentCount; ++i) {
        if (!attach(s.segments[size_t(i)], true, i < kEffectCount ? kEffectSegmentVoices : 1,
                    i < kEffectCount ? platform::Bus::Effects : platform::Bus::Music))
            return kSoundFail;
    }
    for (int i = 0; i < kUserSegmentCount; ++i)
        if (!attach(s.userSegments[size_t(i)], !g_music.userFiles[size_t(i)].empty(), 1, platform::Bus::Music))
            return kSoundFail;
    s.segmentVoiceCount = voices;
    return kSoundOk;
}

// Every sound file read and checked; a missing or damaged one is named in damagedFile.
int LoadSoundData(std::string& damagedFile) {
    if (LoadEffectSegments() < 0) {
        damagedFile = kEffectArchivePath;
        return kSoundFail;
    }
    if (LoadMusicSegments(damagedFile) < 0) return kSoundFail;
    FindUserMusic();
    if (AttachSegments() < 0) return kSoundFail;
    g_music.held = {};
    g_music.stopped.reserve(kMusicTrackCount + kUserSegmentCount);
    if (LoadLoopedClips() < 0) {
        damagedFile = kSoundBufferPath;
        return kSoundFail;
    }
    return kSoundOk;
}

void ReleaseSegments() {
    CSoundSystem& s = SoundSystem();
    for (CSoundSegment& segment : s.segments) segment = {};
    for (CSoundSegment& segment : s.userSegments) segment = {};
    g_music.stopped.clear();
    s.effectArchive.clear();
    s.segmentVoiceFirst = s.segmentVoiceCount = 0;
}

CSoundSegment* CurrentSegment() {
    CSoundSystem& s = SoundSystem();
    if (g_music.current == kUserMusic) return &s.userSegments[size_t(g_music.currentUserSlot)];
    if (g_music.current >= 0 && g_music.current < kSegmentCount) return &s.segments[size_t(g_music.current)];
    return nullptr;
}

}  // namespace

void XorMusicBytes(std::span<uint8_t> bytes, uint32_t key, uint64_t filePosition) {
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= uint8_t(key >> (8 * ((filePosition + i) % 4)));
}

int CScrambledFileStream::Open(const std::string& path, uint32_t key) {
    file_.reset(std::fopen(path.c_str(), "rb"));
    position_ = 0;
    key_ = key;
    path_ = path;
    return file_ ? kSoundOk : kSoundFail;
}

int CScrambledFileStream::Read(std::span<uint8_t> out) {
    if (!file_) return kSoundFail;
    const size_t got = std::fread(out.data(), 1, out.size(), file_.get());
    if (got < out.size()) {
        std::fseek(file_.get(), long(position_), SEEK_SET);
        return kSoundFail;
    }
    XorMusicBytes(out, key_, position_);
    position_ += got;
    return kSoundOk;
}

int64_t CScrambledFileStream::Seek(int64_t offset, int origin) {
    if (!file_ || origin < 0 || origin > 2) return -1;
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    if (std::fseek(file_.get(), long(offset), whence) != 0) return -1;
    const long at = std::ftell(file_.get());
    if (at < 0) return -1;
    position_ = uint64_t(at);
    return at;
}

std::unique_ptr<CScrambledFileStream> CScrambledFileStream::Clone() const {
    auto clone = std::make_unique<CScrambledFileStream>();
    if (clone->Open(path_, key_) < 0 || clone->Seek(int64_t(position_), 0) < 0) return nullptr;
    return clone;
}

int CMusicLoader::GetObject(const std::string& file, CSoundSegment& segment) {
    const uint32_t key = pendingKey_;
    pendingKey_ = 0;
    CScrambledFileStream stream;
    if (stream.Open(directory_ + file, key) < 0) return kSoundFail;
    const int64_t size = stream.Seek(0, 2);
    if (size <= 0 || stream.Seek(0, 0) != 0) return kSoundFail;
    // The size says how much to expect, not how much to allocate: a directory opened as a file
    // reports a size no file has. Reading in pieces holds only what is really read.
    constexpr uint64_t kPiece = uint64_t(1) << 20;
    std::vector<uint8_t> bytes;
    while (bytes.size() < uint64_t(size)) {
        const size_t have = bytes.size();
        bytes.resize(have + size_t(std::min(kPiece, uint64_t(size) - have)));
        if (stream.Read(std::span(bytes).subspan(have)) < 0) return kSoundFail;
    }
    return LoadMusicImage(std::move(bytes), segment);
}

int LoadMusicImage(std::vector<uint8_t> bytes, CSoundSegment& segment) {
    CWaveReader reader;
    if (!OpenPlayableWave(reader, bytes)) return kSoundFail;
    segment.lengthTicks = GetWaveLengthTicks(bytes);
    // The reader's spans point into bytes, whose buffer moves into the segment unchanged.
    const CWaveFormat format = reader.Format();
    const size_t dataOffset = size_t(reader.Data().data() - bytes.data());
    const size_t dataSize = reader.DataSize();
    segment.owned = std::move(bytes);
    segment.pcm = PcmFromWave(format, std::span<const uint8_t>(segment.owned).subspan(dataOffset, dataSize));
    return kSoundOk;
}

int InitSound(SoundOutput output, std::string* damagedFile) {
    CSoundSystem& s = SoundSystem();
    ShutdownSound();
    s.device.Initialize(kMusicChannels, kSoundRate, 16, output);
    LoadSoundScript();
    std::string damaged;
    if (LoadSoundData(damaged) < 0) {
        ShutdownSound();
        if (damagedFile) *damagedFile = damaged;
        return kSoundFail;
    }
    g_music.current = kMusicNone;
    g_music.course = 0;
    ResetSoundEffects();
    SetMusicVolume(g_music.volumeLevelSetting);
    return kSoundOk;
}

void ShutdownSound() {
    CSoundSystem& s = SoundSystem();
    if (platform::Mixer* mixer = s.device.Mixer()) mixer->StopRange(0, platform::kMixerVoices);
    g_music.current = kMusicNone;
    // The output goes first so that the audio thread is done with the sample data below; songs
    // still decoding are waited for.
    s.device.StopOutput();
    g_music.decoding = {};
    g_music.dropped.clear();
    ReleaseSegments();
    for (auto& clip : s.clips) clip.reset();
    s.device.Shutdown();
}

void PlayMusic(int index, int fadeMs, int startMb) {
    int v = g_music.volumeMb;
    if (index == 161) v = std::min(v + 300, 0);
    if (fadeMs < 1) SetMusicPath(v, v, 0);
    else SetMusicPath(v + startMb, v, fadeMs);
    if (g_music.current >= 0) return;

    if (index == kUserMusic) {
        const int choice = GetUserMusicSlot(g_music.course);
        int chosen = -1;
        if (choice == 1) {
            int loaded[kUserSegmentCount];
            int count = 0;
            for (int i = 0; i < kUserSegmentCount; ++i)
                if (UserMusicLoaded(i)) loaded[count++] = i;
            if (count > 0) chosen = loaded[GameRand() % count];
        } else if (choice >= 2 && UserMusicLoaded(choice - 2)) {
            chosen = choice - 2;
        }
        FreeStoppedUserMusic();
        if (chosen >= 0) {
            StartUserSongDecode(chosen);
            g_music.current = kUserMusic;
            g_music.currentUserSlot = chosen;
            return;
        }
        index = g_music.course + kCourseMusicBase;
    }
    if (index < 0 || index >= kSegmentCount) {
        g_music.current = kMusicNone;
        return;
    }
    PlayBuiltIn(index);
    g_music.current = index;
}

void StopMusic() {
    if (g_music.current == kUserMusic) ReleaseUserSegment(g_music.currentUserSlot);
    else if (IsTrack(g_music.current)) ReleaseTrack(g_music.current);
    else if (CSoundSegment* segment = CurrentSegment()) StopSegment(*segment);
    g_music.current = kMusicNone;
}

void FadeOutMusic(int ms) {
    if (ms > 0 && MixerOrNull()) {
        g_music.path = {g_music.path.toMb, kMusicSilentMb, ms};
        MixerOrNull()->SetBusVolume(platform::Bus::Music, kMusicSilentMb, ms);
        return;
    }
    StopMusic();
}

void StopAllMusic() {
    const CSoundSystem& s = SoundSystem();
    if (g_music.current == kUserMusic) ReleaseUserSegment(g_music.currentUserSlot);
    if (platform::Mixer* mixer = MixerOrNull()) mixer->StopRange(s.segmentVoiceFirst, s.segmentVoiceCount);
    ReleaseTracks();
    g_music.current = kMusicNone;
}

void SetMusicVolume(int level) {
    level = std::clamp(level, 0, 10);
    g_music.volumeMb = level == 0 ? kMusicSilentMb : -1500 + 150 * level;
    SetMusicPath(g_music.volumeMb, g_music.volumeMb, 0);
    if (platform::Mixer* mixer = MixerOrNull()) mixer->SetMasterVolume(0);
}

int GetMusicVolume() { return g_music.volumeMb; }
void SetMusicVolumeSetting(int level) { g_music.volumeLevelSetting = level; }
void ResetMusicVolumeSetting() { g_music.volumeLevelSetting = kDefaultMusicVolumeLevel; }
int MusicVolumeSetting() { return g_music.volumeLevelSetting; }
void SetUserMusicChoice(int course) { g_music.course = course; }

int UserMusicChoiceIndex(int course) {
    // The options' choice index of courses 2..10.
    constexpr int kChoiceIndex[] = {4, 8, 0, 7, 6, 5, 3, 1, 2};
    return course < 2 || course > 10 ? -1 : kChoiceIndex[course - 2];
}

int GetUserMusicSlot(int course) {
    const int index = UserMusicChoiceIndex(course);
    return index < 0 ? 0 : GameOptions().GetSoundValue(index);
}

int CurrentMusic() { return g_music.current; }
int CurrentUserSlot() { return g_music.currentUserSlot; }

bool UserMusicLoaded(int slotIndex) {
    return slotIndex >= 0 && slotIndex < kUserSegmentCount && !g_music.userFiles[size_t(slotIndex)].empty() &&
           SoundSystem().userSegments[size_t(slotIndex)].firstVoice >= 0;
}

size_t UserMusicBytesHeld() {
    size_t bytes = 0;
    for (const CSoundSegment& segment : SoundSystem().userSegments) bytes += segment.owned.size();
    for (const StoppedSamples& stopped : g_music.stopped)
        if (stopped.user) bytes += stopped.bytes.size();
    return bytes;
}

void HoldTracks(std::span<const int> indices) {
    for (int index : indices)
        if (IsTrack(index) && LoadTrack(index)) g_music.held[size_t(index - kFirstMusicSegment)] = true;
}

void ReleaseHeldTracks() {
    for (int i = 0; i < kMusicTrackCount; ++i) {
        if (!g_music.held[size_t(i)]) continue;
        g_music.held[size_t(i)] = false;
        ReleaseTrack(kFirstMusicSegment + i);
    }
}

size_t TrackBytesHeld() {
    size_t bytes = 0;
    for (int i = 0; i < kMusicTrackCount; ++i) bytes += SoundSystem().segments[size_t(kFirstMusicSegment + i)].owned.size();
    for (const StoppedSamples& stopped : g_music.stopped)
        if (!stopped.user) bytes += stopped.bytes.size();
    return bytes;
}

void UpdateUserMusic() {
    FreeStoppedUserMusic();
    std::erase_if(g_music.dropped, [](const SongDecode& d) { return d.Ready(); });
    if (g_music.decoding.Ready()) StartDecodedUserSong();
}

void WaitForUserMusic() {
    if (g_music.decoding.audio.valid()) StartDecodedUserSong();
}

void FreeStoppedUserMusic() {
    // Without anything rendering the mixer, nothing reads the samples.
    CSoundSystem& s = SoundSystem();
    platform::Mixer* mixer = s.device.Mixer();
    const bool rendered = mixer && s.device.Rendered();
    std::erase_if(g_music.stopped,
                  [&](const StoppedSamples& stopped) { return !rendered || mixer->Applied(stopped.mark); });
}

MusicPathLevel LastMusicPathLevel() { return g_music.path; }

void RunSoundScriptFrame() {
    while (g_script.next < g_script.lines.size() && g_script.lines[g_script.next].frame <= g_script.frame) {
        const ScriptLine& line = g_script.lines[g_script.next++];
        switch (line.kind) {
        case ScriptLine::Kind::Effect: PlaySoundEffect(line.value); break;
        case ScriptLine::Kind::Music: PlayMusic(line.value, 0, 0); break;
        case ScriptLine::Kind::StopAll: StopAllMusic(); break;
        }
    }
    ++g_script.frame;
}
