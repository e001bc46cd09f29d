#pragma once
// The game's sounds, synthesised: 128 effect cues, 50 looped clips with their curves, and 40
// music tracks, all 22,050 Hz mono 16-bit WAVE images, and the packing of them into the data
// files the sound loaders read, with the generated table of their rows.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace content {

constexpr int kSoundRate = 22050;

struct EffectSound {
    std::string id;  // what the cue is, for people
    std::vector<float> samples;  // -1..1
    bool repeat = false;
};

struct LoopedSound {
    std::vector<float> samples;  // loops seamlessly
    std::array<int32_t, 8> volumeCurve;     // value -> volume input, four (x, y) points
    std::array<int32_t, 8> frequencyCurve;  // value -> frequency input
};

struct MusicTrack {
    std::vector<float> samples;
    bool repeat = true;
};

// A PCM WAVE image of the samples at kSoundRate (sounds_synth.cpp).
std::vector<uint8_t> EncodeWave(const std::vector<float>& samples);

std::vector<EffectSound> BuildEffectSounds();  // 128 (sounds_effects.cpp)
std::vector<LoopedSound> BuildLoopedSounds();  // 50 (sounds_looped.cpp)
std::vector<MusicTrack> BuildMusicTracks();    // 40, segments 128..167 (music_tracks.cpp)

// Writes "data820", "data176" and the music files into dataDir and sound_tables.cpp into
// genDir (sounds_pack.cpp). Files whose bytes are unchanged are not rewritten.
void WriteSoundData(const std::filesystem::path& dataDir, const std::filesystem::path& genDir);

}  // namespace content
