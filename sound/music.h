#pragma once
// Music and the player's own music, and the start and end of the whole sound system. Forty music
// tracks (segments 128..167) are WAVE files scrambled with a byte-stream XOR, read through the
// program's own loader; the player's files "BGM01.*".."BGM20.*" in the working directory play
// when the sound settings choose them for a course. Main thread only.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/file_ptr.h"
#include "sound/sound_effects.h"

constexpr int kMusicNone = -1;
constexpr int kUserMusic = 10000;       // the player's music chosen for the music course
constexpr int kFirstMusicSegment = 128;
constexpr int kMusicTrackCount = 40;
constexpr int kCourseMusicBase = 130;   // a course's own track: course + 130
constexpr int kMusicSilentMb = -9600;
constexpr int kDefaultMusicVolumeLevel = 8;

// One music track file: name under the loader's directory, its 32-bit key, repeat (0 once, 1
// for ever). Generated with the data.
struct CMusicFileRow {
    const char* file;
    uint32_t key;
    int32_t repeat;
};
std::span<const CMusicFileRow> MusicFileRows();  // 40 rows, segment 128 + i

// XORs bytes that lie at filePosition onward in a scrambled file: the byte at position k takes
// key byte k mod 4, counted from the least significant. Trailing bytes are included.
void XorMusicBytes(std::span<uint8_t> bytes, uint32_t key, uint64_t filePosition);

// A read-only file whose bytes are unscrambled as they are read.
class CScrambledFileStream {
public:
    // 0, or kSoundFail when the file cannot be opened.
    int Open(const std::string& path, uint32_t key);
    // Reads exactly out.size() bytes; kSoundFail (position unchanged) when fewer remain.
    int Read(std::span<uint8_t> out);
    // origin 0 from the start, 1 from the position, 2 from the end; the new position, -1 on failure.
    int64_t Seek(int64_t offset, int origin);
    std::unique_ptr<CScrambledFileStream> Clone() const;
    uint64_t Position() const { return position_; }

private:
    FilePtr file_;
    std::string path_;
    uint64_t position_ = 0;
    uint32_t key_ = 0;
};

// The program's loader of music files: joins names to its search directory and reads them
// through a scrambled stream under the pending key (used once, then 0).
class CMusicLoader {
public:
    void SetSearchDirectory(std::string dir) { directory_ = std::move(dir); }
    void SetPendingKey(uint32_t key) { pendingKey_ = key; }
    // Loads the WAVE file into segment (which then owns its bytes); kSoundFail when the file is
    // missing, short, or not a playable WAVE.
    int GetObject(const std::string& file, CSoundSegment& segment);

private:
    std::string directory_ = "./";
    uint32_t pendingKey_ = 0;
};

// A music track's unscrambled bytes into segment (which then owns them); kSoundFail when they are
// not a playable WAVE.
int LoadMusicImage(std::vector<uint8_t> bytes, CSoundSegment& segment);

// Creates the sound system, loads every sound and track and the player's music, and sets the
// music volume from the setting. 0, or kSoundFail when sound data is missing or broken (start-up
// then stops with the sound message); damagedFile, when given, then names the file ("" when the
// failure was not a file's). The data is checked whether or not there is sound output. With
// SoundOutput::None nothing is heard; tests render the mixer themselves.
int InitSound(SoundOutput output = SoundOutput::Device, std::string* damagedFile = nullptr);
void ShutdownSound();

// Sets the music volume (for index 161, 300 mB louder, never above 0) at once, or from volume +
// startMb fading to it over fadeMs; then, unless music is current, starts index: 0..167 a
// segment, kUserMusic the player's music for the music course (the course's own track when the
// choice has no loaded file). The player's song is decoded on a worker and starts a moment later,
// at the UpdateUserMusic that finds it ready; CurrentMusic() says kUserMusic meanwhile.
void PlayMusic(int index, int fadeMs, int startMb);
void StopMusic();
// Fades the music to silence over ms (it keeps playing and stays current); StopMusic when ms <= 0.
void FadeOutMusic(int ms);
// Stops every segment, effects included.
void StopAllMusic();

// Level 0..10 (clamped): 0 is -9,600 mB, n is -1,500 + 150 n.
void SetMusicVolume(int level);
int GetMusicVolume();
void SetMusicVolumeSetting(int level);
void ResetMusicVolumeSetting();
int MusicVolumeSetting();

void SetUserMusicChoice(int course);
// The options' music choice for course 2..10 (0 default, 1 random, n >= 2 the file BGM(n-1));
// 0 for other courses.
int GetUserMusicSlot(int course);
// The index 0..8 of the options' music choice that course 2..10 reads; -1 for other courses.
int UserMusicChoiceIndex(int course);

int CurrentMusic();
int CurrentUserSlot();  // 0..19, while CurrentMusic() is kUserMusic
// Whether the slot has a file of the player's that plays (it is decoded only while it plays).
bool UserMusicLoaded(int slotIndex);
// The bytes of the player's music in memory: the song that plays, and stopped ones that the
// audio thread may still be reading.
size_t UserMusicBytesHeld();
// The bytes of built-in tracks in memory: the one that plays (read from its file when it started),
// and stopped ones that the audio thread may still be reading.
size_t TrackBytesHeld();
// Reads the built-in tracks now and keeps them, however often they stop, until ReleaseHeldTracks:
// a race holds those it may play, so that starting one mid-race reads no file and takes no memory.
void HoldTracks(std::span<const int> indices);
void ReleaseHeldTracks();
// Once per frame (TickSoundEffects): frees stopped songs and tracks that the audio thread has let go, and
// starts the player's song once it is decoded.
void UpdateUserMusic();
void FreeStoppedUserMusic();
// Waits for the player's song that is decoding and starts it (or the course's track in its place).
void WaitForUserMusic();
// The music path's last setting: from fromMb to toMb over fadeMs (0: at once).
struct MusicPathLevel {
    int fromMb = 0;
    int toMb = 0;
    int fadeMs = 0;
};
MusicPathLevel LastMusicPathLevel();

// Test hook: ZBVN_SOUND_SCRIPT names a file of lines "<frame> effect <n>", "<frame> music <n>"
// or "<frame> stopall", run by TickSoundEffects once per frame. Loaded by InitSound.
void RunSoundScriptFrame();
