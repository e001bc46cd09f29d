// Music over the built sound data: PlayMusic's choices (built-in tracks, the player's files by
// slot, fallbacks), volumes and fades, stopping, the music volume levels, and start-up failing on
// broken sound data.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/game_options.h"
#include "sound/music.h"
#include "sound/sound_effects.h"
#include "tests/support/game_data.h"
#include "tests/support/heard_level.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A short 16-bit mono WAVE of a steady level.
std::vector<uint8_t> SmallWave() {
    std::vector<uint8_t> w = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                              1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a'};
    const uint32_t frames = 2205;
    for (int i = 0; i < 4; ++i) w.push_back(uint8_t((frames * 2) >> (8 * i)));
    for (uint32_t f = 0; f < frames; ++f) {
        w.push_back(0x00);
        w.push_back(0x30);
    }
    const uint32_t riff = uint32_t(w.size() - 8);
    for (int i = 0; i < 4; ++i) w[size_t(4 + i)] = uint8_t(riff >> (8 * i));
    return w;
}

// A 16-bit WAVE of a square tone, frames long, of channels interleaved.
std::vector<uint8_t> ToneWave(uint32_t frames, uint16_t channels) {
    const uint32_t dataBytes = frames * channels * 2;
    std::vector<uint8_t> w;
    const auto le = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) w.push_back(uint8_t(v >> (8 * i)));
    };
    for (char c : std::string("RIFF")) w.push_back(uint8_t(c));
    le(36 + dataBytes, 4);
    for (char c : std::string("WAVEfmt ")) w.push_back(uint8_t(c));
    le(16, 4);
    le(1, 2);
    le(channels, 2);
    le(44100, 4);
    le(44100u * channels * 2, 4);
    le(channels * 2u, 2);
    le(16, 2);
    for (char c : std::string("data")) w.push_back(uint8_t(c));
    le(dataBytes, 4);
    for (uint32_t f = 0; f < frames; ++f)
        for (uint16_t c = 0; c < channels; ++c) le(f / 50 % 2 ? 0x3000u : 0xD000u, 2);
    return w;
}

// Course 4 reads the options' music choice at index 0 (see GetUserMusicSlot).
constexpr int kCourse = 4;
constexpr int kChoiceIndex = 0;

class Music : public ::testing::Test {
protected:
    // Starts sound in a fresh directory holding the given player's files.
    void Start(std::initializer_list<const char*> userFiles) {
        for (const char* name : userFiles) WriteFileBytes(name, SmallWave());
        LinkGameData(dir_.path());
        ResetMusicVolumeSetting();
        ASSERT_EQ(InitSound(SoundOutput::None), kSoundOk);
        SetUserMusicChoice(kCourse);
    }
    void TearDown() override {
        ShutdownSound();
        GameOptions().SetSoundValue(kChoiceIndex, 0);
    }

    ScopedTempDir dir_;
};

TEST_F(Music, UserSlotsAreFoundWithoutRegardToCaseAndBgm20Fits) {
    // A slot's file that does not decode is passed over for the next one; one that is all there
    // is leaves the slot empty.
    WriteFileBytes("BGM05.aaa", {'n', 'o', 't', ' ', 'm', 'u', 's', 'i', 'c'});
    WriteFileBytes("BGM07.wav", {'R', 'I', 'F', 'F', 0xFF, 0xFF, 0, 0, 'W', 'A', 'V', 'E'});
    Start({"bgm02.WAV", "BGM05.wav", "BGM20.wav", "BGM21.wav", "BGM3.wav"});
    for (int slot = 0; slot < kUserSegmentCount; ++slot)
        EXPECT_EQ(UserMusicLoaded(slot), slot == 1 || slot == 4 || slot == 19) << "BGM" << slot + 1;
}

TEST_F(Music, PlayMusicChoosesTrackOrPlayerFile) {
    Start({"BGM02.wav", "BGM20.wav"});
    struct Case {
        const char* what;
        int choice;      // the options' music choice for the course
        int index;       // asked for
        int current;     // what plays
        int userSlot;    // when the player's file plays
    };
    const Case cases[] = {
        {"a built-in track", 0, 162, 162, -1},
        {"the course's own track", 0, kUserMusic, kCourse + kCourseMusicBase, -1},
        {"choice 3 is BGM02", 3, kUserMusic, kUserMusic, 1},
        {"choice 21 is BGM20", 21, kUserMusic, kUserMusic, 19},
        {"choice 4 has no file: the course's track", 4, kUserMusic, kCourse + kCourseMusicBase, -1},
        {"random among the loaded", 1, kUserMusic, kUserMusic, -2},
        {"outside the segments", 0, 168, kMusicNone, -1},
        {"negative", 0, -5, kMusicNone, -1},
    };
    for (const Case& c : cases) {
        GameOptions().SetSoundValue(kChoiceIndex, c.choice);
        StopMusic();
        PlayMusic(c.index, 0, -9600);
        WaitForUserMusic();
        EXPECT_EQ(CurrentMusic(), c.current) << c.what;
        if (c.userSlot >= 0) {
            EXPECT_EQ(CurrentUserSlot(), c.userSlot) << c.what;
        }
        if (c.userSlot == -2) {
            EXPECT_TRUE(CurrentUserSlot() == 1 || CurrentUserSlot() == 19) << c.what;
        }
        if (c.current != kMusicNone) {
            EXPECT_GT(HeardLevel(), 0.005) << c.what;
        }
    }
}

// A player's song is decoded, a built-in track read from its file, only while it plays; either is
// kept after a stop until the mixer has rendered it, then freed, and plays again when asked.
TEST_F(Music, SongsAndTracksAreHeldOnlyWhileTheyPlayAndFreedOnceTheMixerHasStoppedThem) {
    Start({"BGM01.wav", "BGM02.wav", "BGM03.wav"});
    struct Case {
        const char* what;
        int choice;         // the options' music choice for the course
        int index;          // asked for
        size_t (*held)();   // the bytes of its kind in memory
        size_t bytes;       // while it plays; 0: any
    };
    const Case cases[] = {
        {"the player's BGM02", 3, kUserMusic, UserMusicBytesHeld, 2205 * 2},  // SmallWave's samples, held once
        {"built-in track 162", 0, 162, TrackBytesHeld, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.held(), 0u) << c.what << ": nothing is held at start-up";
        GameOptions().SetSoundValue(kChoiceIndex, c.choice);
        for (void (*stop)() : {StopMusic, StopAllMusic, StopMusic}) {
            PlayMusic(c.index, 0, 0);
            WaitForUserMusic();
            ASSERT_EQ(CurrentMusic(), c.index) << c.what;
            const size_t held = c.held();
            EXPECT_GT(held, 0u) << c.what;
            if (c.bytes) {
                EXPECT_EQ(held, c.bytes) << c.what;
            }
            EXPECT_GT(HeardLevel(), 0.005) << c.what;
            stop();
            TickSoundEffects();
            EXPECT_EQ(c.held(), held) << c.what << ": kept until the mixer has rendered the stop";
            EXPECT_LT(HeardLevel(), 1e-4) << c.what;
            TickSoundEffects();
            EXPECT_EQ(c.held(), 0u) << c.what;
        }
    }
}

// A race holds the tracks it may play: they stay read through stops, so that starting one reads no
// file, and go once let go.
TEST_F(Music, HeldTracksStayReadThroughStopsUntilLetGo) {
    Start({});
    const int tracks[] = {162, 166};
    HoldTracks(tracks);
    const size_t held = TrackBytesHeld();
    EXPECT_GT(held, 0u);
    for (void (*stop)() : {StopMusic, StopAllMusic}) {
        PlayMusic(166, 0, 0);
        EXPECT_GT(HeardLevel(), 0.005);
        stop();
        TickSoundEffects();
        EXPECT_LT(HeardLevel(), 1e-4);
        TickSoundEffects();
        EXPECT_EQ(TrackBytesHeld(), held);
    }
    ReleaseHeldTracks();
    TickSoundEffects();
    EXPECT_LT(HeardLevel(), 1e-4);
    TickSoundEffects();
    EXPECT_EQ(TrackBytesHeld(), 0u);
}

TEST_F(Music, APlayerSongDecodesOffTheFrameAndStartsOnlyIfStillWanted) {
    Start({"BGM02.wav"});
    GameOptions().SetSoundValue(kChoiceIndex, 3);  // BGM02

    // Stopped before its decoding ends: it never sounds and nothing of it is kept.
    PlayMusic(kUserMusic, 0, 0);
    EXPECT_EQ(CurrentMusic(), kUserMusic) << "current while it decodes";
    StopMusic();
    WaitForUserMusic();
    EXPECT_EQ(CurrentMusic(), kMusicNone);
    EXPECT_LT(HeardLevel(), 1e-4);
    EXPECT_EQ(UserMusicBytesHeld(), 0u);

    // Ticked frames start it once decoded.
    PlayMusic(kUserMusic, 0, 0);
    for (int frame = 0; frame < 600 && UserMusicBytesHeld() == 0; ++frame) {
        TickSoundEffects();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(CurrentMusic(), kUserMusic);
    EXPECT_GT(HeardLevel(), 0.005);
    StopMusic();

    // A file gone since start-up: the course's own track plays in its place.
    fs::remove("BGM02.wav");
    PlayMusic(kUserMusic, 0, 0);
    WaitForUserMusic();
    EXPECT_EQ(CurrentMusic(), kCourse + kCourseMusicBase);
    EXPECT_GT(HeardLevel(), 0.005);
}

TEST_F(Music, RandomChoiceWithoutFilesPlaysTheCourseTrack) {
    Start({});
    GameOptions().SetSoundValue(kChoiceIndex, 1);
    PlayMusic(kUserMusic, 0, 0);
    EXPECT_EQ(CurrentMusic(), kCourse + kCourseMusicBase);
    StopMusic();
    SetUserMusicChoice(11);  // no choice for this course
    PlayMusic(kUserMusic, 0, 0);
    EXPECT_EQ(CurrentMusic(), 11 + kCourseMusicBase);
}

TEST_F(Music, VolumeFadeAndPlayWhileCurrent) {
    Start({});
    SetMusicVolume(8);
    ASSERT_EQ(GetMusicVolume(), -300);
    PlayMusic(145, 1000, -9600);
    EXPECT_EQ(CurrentMusic(), 145);
    EXPECT_EQ(LastMusicPathLevel().fromMb, -9900);
    EXPECT_EQ(LastMusicPathLevel().toMb, -300);
    EXPECT_EQ(LastMusicPathLevel().fadeMs, 1000);
    const double start = HeardLevel(441);
    HeardLevel(44100);
    EXPECT_GT(HeardLevel(), start * 10) << "fades in";

    PlayMusic(162, 0, 0);
    EXPECT_EQ(CurrentMusic(), 145) << "while music is current only the volume changes";
    EXPECT_EQ(LastMusicPathLevel().fromMb, -300);
    EXPECT_EQ(LastMusicPathLevel().fadeMs, 0);

    StopMusic();
    PlayMusic(161, 0, 0);
    EXPECT_EQ(LastMusicPathLevel().toMb, 0) << "track 161 plays 300 louder, up to 0";
    SetMusicVolume(5);
    StopMusic();
    PlayMusic(161, 0, 0);
    EXPECT_EQ(LastMusicPathLevel().toMb, -450);

    FadeOutMusic(500);
    EXPECT_EQ(CurrentMusic(), 161) << "a fade-out keeps the track current";
    HeardLevel(44100);
    EXPECT_LT(HeardLevel(), 1e-3);
    FadeOutMusic(0);
    EXPECT_EQ(CurrentMusic(), kMusicNone);
}

TEST_F(Music, VolumeLevels) {
    Start({});
    // level, hundredths of a decibel
    constexpr int kCases[][2] = {{0, -9600}, {-3, -9600}, {1, -1350}, {8, -300}, {10, 0}, {12, 0}};
    for (const auto& [level, mB] : kCases) {
        SetMusicVolume(level);
        EXPECT_EQ(GetMusicVolume(), mB) << level;
    }
    SetMusicVolumeSetting(3);
    EXPECT_EQ(MusicVolumeSetting(), 3);
    ResetMusicVolumeSetting();
    EXPECT_EQ(MusicVolumeSetting(), kDefaultMusicVolumeLevel);
}

TEST_F(Music, StopAllMusicSilencesMusicAndEffects) {
    Start({});
    PlayMusic(162, 0, 0);
    PlaySoundEffect(86);
    EXPECT_GT(HeardLevel(), 0.01);
    StopAllMusic();
    EXPECT_EQ(CurrentMusic(), kMusicNone);
    EXPECT_LT(HeardLevel(), 1e-4);
}

TEST_F(Music, PlayerSongsChangeWhileTheAudioThreadPlaysThem) {
    // SDL's dummy driver pulls from the mixer on its own thread, as a sound card would.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const char* name : {"BGM01.wav", "BGM02.wav", "BGM03.wav"}) WriteFileBytes(name, SmallWave());
    LinkGameData(dir_.path());
    ASSERT_EQ(InitSound(SoundOutput::Device), kSoundOk);
    SetUserMusicChoice(kCourse);
    for (int round = 0; round < 60; ++round) {
        GameOptions().SetSoundValue(kChoiceIndex, 2 + round % 3);  // BGM01..BGM03 in turn
        PlayMusic(kUserMusic, 0, 0);
        EXPECT_EQ(CurrentMusic(), kUserMusic) << "round " << round;
        PlaySoundEffect(86);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (round % 2) StopMusic(); else StopAllMusic();
        TickSoundEffects();
    }
    // The last song is let go once the audio thread has applied its stop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (UserMusicBytesHeld() != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        TickSoundEffects();
    }
    EXPECT_EQ(UserMusicBytesHeld(), 0u);
}

// With the mixer's command ring full (its audio thread has not kept up), a track that cannot be
// handed to it is said as the mixer's refusal, never as a fault of the track's file; once the
// ring has drained the same track plays.
TEST_F(Music, AMixerRefusalIsSaidAsTheMixersNotTheTracks) {
    Start({});
    platform::Mixer& mixer = *SoundSystem().device.Mixer();
    while (mixer.SetMasterVolume(0)) {
    }
    const std::string file = MusicFileRows()[162 - kFirstMusicSegment].file;
    testing::internal::CaptureStderr();
    PlayMusic(162, 0, 0);
    const std::string refused = testing::internal::GetCapturedStderr();
    EXPECT_NE(refused.find("music: the mixer's command queue is full: " + file + " does not start"), std::string::npos)
        << refused;
    EXPECT_EQ(refused.find("no longer reads"), std::string::npos) << refused;
    StopMusic();
    EXPECT_LT(HeardLevel(), 1e-4);  // renders: the ring drains

    testing::internal::CaptureStderr();
    PlayMusic(162, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_GT(HeardLevel(), 0.005);
}

// A stop refused with the ring full leaves the song playing from its samples. When the same slot
// is chosen again while the audio thread mixes a long buffer from them, the old samples must stay
// until the audio thread has taken the new source: freed earlier, the mix reads freed memory.
TEST_F(Music, ASongChosenAgainAfterARefusedStopKeepsTheOldSamplesUntilTheAudioThreadLetsGo) {
    constexpr uint32_t kSongFrames = 2 * 44100;  // 2 s of 16-bit stereo: 352,800 bytes
    WriteFileBytes("BGM01.wav", ToneWave(kSongFrames, 2));
    Start({});
    GameOptions().SetSoundValue(kChoiceIndex, 2);  // BGM01
    platform::Mixer& mixer = *SoundSystem().device.Mixer();
    PlayMusic(kUserMusic, 0, 0);
    WaitForUserMusic();
    ASSERT_GT(HeardLevel(), 0.005);
    const size_t song = UserMusicBytesHeld();
    ASSERT_EQ(song, size_t(kSongFrames) * 4);

    while (mixer.SetMasterVolume(0)) {
    }
    testing::internal::CaptureStderr();
    StopMusic();  // refused: the song plays on from its samples
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("music: the mixer's command queue is full: ./BGM01.wav does not stop"), std::string::npos)
        << said;
    EXPECT_EQ(UserMusicBytesHeld(), song);

    // The audio side takes the waiting commands, then mixes a minute of the song in one buffer.
    const uint32_t queued = mixer.CommandMark();
    std::vector<int16_t> buffer(size_t(60 * 44100) * 2);
    std::atomic<bool> mixing{true};
    std::thread audio([&] {
        mixer.Render(buffer.data(), int(buffer.size() / 2));
        mixing = false;
    });
    while (!mixer.Applied(queued)) std::this_thread::yield();

    PlayMusic(kUserMusic, 0, 0);  // the same slot again: its new source is accepted
    WaitForUserMusic();
    const bool chosenWhileMixing = mixing;
    const size_t heldWhileMixing = UserMusicBytesHeld();
    TickSoundEffects();
    const size_t heldAfterATick = UserMusicBytesHeld();
    audio.join();
    EXPECT_TRUE(chosenWhileMixing) << "the buffer was mixed before the song was chosen again: make it longer";
    EXPECT_EQ(heldWhileMixing, 2 * song) << "the old samples are kept beside the new ones";
    EXPECT_EQ(heldAfterATick, 2 * song) << "until the audio thread has taken the new source";
    EXPECT_GT(HeardLevel(), 0.005) << "the song plays again";
    TickSoundEffects();
    EXPECT_EQ(UserMusicBytesHeld(), song) << "then the old ones go";
}

// SDL_AUDIODRIVER naming a driver that does not exist: no device opens on any machine.
class NoAudioDevice {
public:
    NoAudioDevice() {
        if (const char* driver = std::getenv("SDL_AUDIODRIVER")) saved_ = driver;
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    }
    ~NoAudioDevice() {
        if (saved_.empty()) unsetenv("SDL_AUDIODRIVER");
        else setenv("SDL_AUDIODRIVER", saved_.c_str(), 1);
    }

private:
    std::string saved_;
};

// Without any sound output nothing would take the mixer's commands, so there is no mixer: however
// long the game runs, its sound calls never pile up, nothing is refused or blamed, and effects
// still leave the count in flight as their cool-downs end (nothing waits for a sound to end).
TEST(MusicWithoutOutput, ALongSessionCommandsNothingAndBlamesNoFile) {
    ScopedTempDir dir;
    WriteFileBytes("BGM01.wav", SmallWave());
    LinkGameData(dir.path());
    const NoAudioDevice noDevice;
    ASSERT_EQ(InitSound(SoundOutput::Device), kSoundOk);
    EXPECT_EQ(SoundSystem().device.Mixer(), nullptr);
    testing::internal::CaptureStderr();
    // More than the ring's 4,096 commands many times over: a race's looped sounds alone send four
    // a step.
    const int tracks[] = {162, 166};
    for (int step = 0; step < 20'000; ++step) {
        if (step % 600 == 0) {
            HoldTracks(tracks);
            SetUserMusicChoice(step / 600 % 12);
            PlayMusic(step % 1200 ? kFirstMusicSegment + step / 600 % kMusicTrackCount : kUserMusic, 0, -9600);
            StartLoopedSoundGroup(step / 600 % kLoopedSoundGroupCount);
        }
        PlaySoundEffect(step % kEffectCount);
        SetLoopedSoundValue(5, step % 127);
        UpdateLoopedSounds();
        TickSoundEffects();
        if (step % 600 == 599) {
            StopLoopedSounds();
            StopMusic();
            ReleaseHeldTracks();
            SetMusicVolume(step % 11);
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (int i = 0; i <= kEffectCooldownFrames; ++i) TickSoundEffects();
    EXPECT_EQ(EffectsInFlight(), 0);
    ShutdownSound();
}

TEST(MusicStart, BrokenSoundDataFailsStartUp) {
    // Each case copies the built data and breaks one file.
    struct Case {
        const char* what;
        const char* file;
        long keep;  // bytes kept; -1 removes the file, -2 puts a directory in its place
    };
    const Case cases[] = {
        {"no effect archive", "data820.dat", -1},
        {"effect archive cut short", "data820.dat", 1000},
        {"looped clips cut short", "data176.dat", 5000},
        {"no music file", "data705.dat", -1},
        {"music file cut inside its data", "data739.dat", 60},
        {"music file is a directory", "data712.dat", -2},
    };
    for (const Case& c : cases) {
        ScopedTempDir dir;
        fs::create_directory("data");
        for (const char* name : {"data820.dat", "data176.dat"}) fs::copy_file(GameDataDir() / name, fs::path("data") / name);
        for (int n = 700; n < 740; ++n) {
            const std::string name = "data" + std::to_string(n) + ".dat";
            fs::copy_file(GameDataDir() / name, fs::path("data") / name);
        }
        const fs::path broken = fs::path("data") / c.file;
        if (c.keep < 0) fs::remove(broken);
        else fs::resize_file(broken, uintmax_t(c.keep));
        if (c.keep == -2) fs::create_directory(broken);
        // The data is checked, and the file named, with sound output and without.
        for (const bool output : {true, false}) {
            std::optional<NoAudioDevice> noDevice;
            if (!output) noDevice.emplace();
            std::string damaged;
            EXPECT_EQ(InitSound(output ? SoundOutput::None : SoundOutput::Device, &damaged), kSoundFail) << c.what;
            EXPECT_EQ(damaged, "data/" + std::string(c.file)) << c.what;
            ShutdownSound();
        }
    }
    ScopedTempDir intact;
    LinkGameData(intact.path());
    EXPECT_EQ(InitSound(SoundOutput::None), kSoundOk);
    ShutdownSound();
}

}  // namespace
