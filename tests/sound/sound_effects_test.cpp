// Effect cues (cap, cool-downs, ignored indices), the looped-channel formulas and curves, clips,
// and the looped channels over the built sound data, heard through the mixer.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "sound/music.h"
#include "sound/sound_effects.h"
#include "tests/support/game_data.h"
#include "tests/support/heard_level.h"
#include "tests/support/temp_dir.h"

namespace {

// Ten effects in one frame start nine, so nine is the cap on effects in flight. The tenth gets no
// cool-down and is never heard.
TEST(SoundEffects, TenInOneFrameStartNineAndTheCapHoldsWhileTheyCool) {
    // Effect cool-downs and the in-flight count carry over between tests, so each test resets them
    // first.
    ResetSoundEffects();
    for (int i = 0; i < 10; ++i) PlaySoundEffect(i);
    // A started effect's cool-down is kEffectCooldownFrames. A cool-down of 0 means the effect did
    // not start.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(EffectCooldown(i), kEffectCooldownFrames) << i;
    EXPECT_EQ(EffectCooldown(9), 0) << "the tenth is dropped";
    EXPECT_EQ(EffectsInFlight(), 9);

    TickSoundEffects();
    EXPECT_EQ(EffectsInFlight(), 9);
    PlaySoundEffect(20);
    EXPECT_EQ(EffectCooldown(20), 0) << "still nine in flight in the next frame";

    // Each effect counts for the 20 frames after its start, then leaves.
    for (int frame = 2; frame <= 20; ++frame) {
        TickSoundEffects();
        EXPECT_EQ(EffectsInFlight(), 9) << "frame " << frame;
    }
    // This is the 21st tick since the start: tick 1 above and ticks 2 to 20 in the loop. All nine
    // started in the same frame, so all nine leave together.
    TickSoundEffects();
    EXPECT_EQ(EffectsInFlight(), 0);
    PlaySoundEffect(20);
    EXPECT_EQ(EffectCooldown(20), kEffectCooldownFrames);
}

TEST(SoundEffects, IndicesOutsideTheEffectsAndMutedEffectsDoNothing) {
    ResetSoundEffects();
    // Indices below 0 and from 128 upward, as far as the int limits, start nothing.
    for (int index : {-1, -128, INT_MIN, 128, 167, 168, INT_MAX}) {
        PlaySoundEffect(index);
        EXPECT_EQ(EffectsInFlight(), 0) << index;
    }
    // While muted, a play sets no cool-down. After unmuting, the same index starts normally.
    MuteSoundEffects();
    PlaySoundEffect(5);
    EXPECT_EQ(EffectCooldown(5), 0);
    UnmuteSoundEffects();
    PlaySoundEffect(5);
    EXPECT_EQ(EffectCooldown(5), kEffectCooldownFrames);
    // Reset here so the effect state this test leaves behind does not reach the next test.
    ResetSoundEffects();
}

TEST(SoundEffects, LoopedVolumeAndFrequencyFormulas) {
    // curve output, hundredths of a decibel
    constexpr int kVolume[][2] = {{127, -799}, {500, -799}, {100, -1500}, {1, -5940}, {0, -10000}, {-5, -10000}};
    // Inputs above 127 give 127's -799, and inputs of 0 or below give the -10000 floor.
    for (const auto& [v, mB] : kVolume) EXPECT_EQ(LoopedVolumeMb(v), mB) << v;
    // curve output, hertz
    constexpr int kFrequency[][2] = {{-161, 2050}, {-500, 2050}, {-160, 2050}, {0, 18050},
                                     {40, 22050}, {160, 34050}, {1000, 34050}};
    // The output is flat at 2050 below -160 and at 34050 above 160, and it rises through 18050 at
    // 0 and 22050 at 40.
    for (const auto& [f, hz] : kFrequency) EXPECT_EQ(LoopedFrequencyHz(f), uint32_t(hz)) << f;
}

TEST(SoundEffects, CurvesAreFlatOutsideAndStraightBetweenPoints) {
    // The curve is four (x, y) points: (10,0), (20,100), (40,50), (60,60). For example, x=30 lies
    // halfway from (20,100) to (40,50), giving 75. At x=59 the result is 50+10*19/20 = 59.5, cut
    // to 59.
    constexpr int32_t kCurve[8] = {10, 0, 20, 100, 40, 50, 60, 60};
    // input, output
    constexpr int kCases[][2] = {{-50, 0}, {10, 0}, {15, 50}, {20, 100}, {30, 75}, {59, 59}, {60, 60}, {61, 60}};
    for (const auto& [x, y] : kCases) EXPECT_EQ(CurveValue(kCurve, x), y) << x;
    // Fractions are cut toward zero on both sides.
    constexpr int32_t kDown[8] = {0, 0, 3, -10, 6, 10, 9, 10};
    // The points are (0,0), (3,-10), (6,10), (9,10). At x=1 the value is -10/3, which becomes -3.
    // At x=4 it is -10+20/3, which also becomes -3. At x=5 it is -10+40/3, which becomes 3.
    EXPECT_EQ(CurveValue(kDown, 1), -3);
    EXPECT_EQ(CurveValue(kDown, 4), -3);
    EXPECT_EQ(CurveValue(kDown, 5), 3);
}

TEST(SoundEffects, ClipsRefuseBadArgumentsAndShareVoices) {
    CSoundDevice device;
    std::unique_ptr<CSoundClip> clip;
    const std::vector<uint8_t> none;
    // Both calls refuse with kSoundNotInitialized until Initialize has succeeded.
    EXPECT_EQ(device.SetPrimaryFormat(2, 44100, 16), kSoundNotInitialized);
    EXPECT_EQ(device.CreateClipFromMemory(&clip, std::vector<uint8_t>(64, 1), 0, 1), kSoundNotInitialized);
    ASSERT_EQ(device.Initialize(2, 44100, 16, SoundOutput::None), kSoundOk);

    // A 16-bit mono wave of four frames.
    const std::vector<uint8_t> wave = {'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                       1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0,
                                       'd', 'a', 't', 'a', 8, 0, 0, 0, 0, 0x40, 0, 0x40, 0, 0x40, 0, 0x40};
    EXPECT_EQ(device.CreateClipFromMemory(nullptr, wave, 0, 1), kSoundInvalidArg);
    EXPECT_EQ(device.CreateClipFromMemory(&clip, none, 0, 1), kSoundInvalidArg);
    EXPECT_EQ(device.CreateClipFromMemory(&clip, wave, 0, 0), kSoundInvalidArg);
    // The first 40 bytes end just after the "data" tag, before the chunk's length, so decoding
    // fails instead of refusing the arguments.
    EXPECT_EQ(device.CreateClipFromMemory(&clip, std::span(wave).first(40), 0, 1), kSoundFail);
    // The last argument is the voice count, and 0 was refused just above. The clip holds the data
    // chunk's 8 bytes: 4 frames of 2 bytes each.
    ASSERT_EQ(device.CreateClipFromMemory(&clip, wave, kClipCtrlVolume, 3), kSoundOk);
    EXPECT_EQ(clip->BufferBytes(), 8u);
    // With three voices the valid indices are 0 to 2.
    EXPECT_EQ(clip->GetBuffer(3), -1);
    EXPECT_EQ(clip->GetBuffer(-1), -1);

    // Overlapping plays take the free voices in turn.
    EXPECT_EQ(clip->GetFreeBuffer(), 0);
    // A looping play holds its voice, so the next free voice moves up by one.
    clip->Play(0, kPlayLooping);
    EXPECT_EQ(clip->GetFreeBuffer(), 1);
    clip->Play(0, kPlayLooping);
    EXPECT_EQ(clip->GetFreeBuffer(), 2);
    // StopAll frees every voice, and voice 0 is free again.
    clip->StopAll();
    EXPECT_EQ(clip->GetFreeBuffer(), 0);
}

// The real sound data, loaded without an output; tests render the mixer themselves.
class SoundData : public ::testing::Test {
protected:
    // Each test gets the game data linked into its own temp directory and the default music
    // volume. Sound is started with no output.
    void SetUp() override {
        LinkGameData(dir_.path());
        ResetMusicVolumeSetting();
        ASSERT_EQ(InitSound(SoundOutput::None), kSoundOk);
    }
    void TearDown() override { ShutdownSound(); }


    ScopedTempDir dir_;
};

TEST_F(SoundData, RoundRobinRefreshesTwoPlayingChannelsPerStep) {
    ResetLoopedSounds();
    UpdateLoopedSounds();
    EXPECT_EQ(LoopedRoundRobin(), 0) << "with every channel idle the index comes back where it was";
    EXPECT_LT(HeardLevel(), 1e-4);

    StartLoopedSound(4);
    StartLoopedSoundGroup(2);  // machine 2's engine layers
    const CLoopedSoundGroup& group = LoopedSoundGroup(2);
    ASSERT_EQ(group.count, 2);
    EXPECT_EQ(LoopedChannelState(group.clips[0]), LoopState::Playing);
    EXPECT_LT(HeardLevel(), 1e-4) << "a started loop is silent until its value is applied";

    SetLoopedSoundValue(4, 127);
    UpdateLoopedSounds();
    // One update refreshes two playing channels, and the index rests on the last one refreshed.
    EXPECT_EQ(LoopedRoundRobin(), group.clips[0]) << "channel 4, then the group's first clip";
    EXPECT_GT(HeardLevel(), 0.01) << "the cheer at its loudest";
    UpdateLoopedSounds();
    EXPECT_EQ(LoopedRoundRobin(), 4) << "the group's second clip, then round to 4";

    PauseLoopedSounds();
    EXPECT_EQ(LoopedChannelState(4), LoopState::Muted);
    // Muted channels are skipped, so nothing is heard while paused.
    UpdateLoopedSounds();  // muted channels are passed over without a refresh
    EXPECT_LT(HeardLevel(), 1e-4);

    ResumeLoopedSounds();
    EXPECT_EQ(LoopedChannelState(4), LoopState::Playing);
    EXPECT_GT(HeardLevel(), 0.01) << "the cheer comes back at its value";
    // Pause again so that the stop below acts on muted channels.
    PauseLoopedSounds();

    StopLoopedSounds();
    EXPECT_EQ(LoopedChannelState(4), LoopState::Idle);
    // The voice is read before rendering. Rendering 64 frames then lets the mixer apply the stop.
    const int voice = SoundSystem().clips[4]->GetBuffer(0);
    HeardLevel(64);
    EXPECT_FALSE(SoundSystem().device.Mixer()->IsPlaying(voice));
}

TEST_F(SoundData, EffectsAreHeardAndStopAllMusicSilencesThem) {
    ResetSoundEffects();
    PlaySoundEffect(85);  // the start sign
    EXPECT_GT(HeardLevel(), 0.01);
    // StopAllMusic silences effects as well as music.
    StopAllMusic();
    EXPECT_LT(HeardLevel(), 1e-4);
}

}  // namespace
