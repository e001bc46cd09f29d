// Decoding the player's music files: integer files come back exactly, float files at their level,
// and samples beyond full scale clip instead of wrapping round.

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/user_music.h"
#include "tests/support/temp_dir.h"

namespace {

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// A mono WAVE at 22,050 Hz: 16-bit integer samples (format 1) or 32-bit floats (format 3).
std::vector<uint8_t> MonoWave(uint16_t formatTag, const std::vector<double>& samples) {
    const uint32_t bytesPerSample = formatTag == 3 ? 4 : 2;
    const uint32_t dataSize = uint32_t(samples.size()) * bytesPerSample;
    std::vector<uint8_t> w = {'R', 'I', 'F', 'F'};
    PutLe(w, 36 + dataSize, 4);
    for (char c : std::string_view("WAVEfmt ")) w.push_back(uint8_t(c));
    PutLe(w, 16, 4);
    PutLe(w, formatTag, 2);
    PutLe(w, 1, 2);
    PutLe(w, 22050, 4);
    PutLe(w, 22050 * bytesPerSample, 4);
    PutLe(w, bytesPerSample, 2);
    PutLe(w, bytesPerSample * 8, 2);
    for (char c : std::string_view("data")) w.push_back(uint8_t(c));
    PutLe(w, dataSize, 4);
    for (double s : samples) {
        if (formatTag == 3) PutLe(w, std::bit_cast<uint32_t>(float(s)), 4);
        else PutLe(w, uint16_t(int16_t(s)), 2);
    }
    return w;
}

std::vector<int16_t> Samples(const platform::DecodedAudio& audio) {
    std::vector<int16_t> out;
    for (size_t i = 0; i + 1 < audio.bytes.size(); i += 2) out.push_back(int16_t(audio.bytes[i] | audio.bytes[i + 1] << 8));
    return out;
}

TEST(UserMusicDecode, IntegerFilesComeBackExactlyFloatFilesAtTheirLevelClipped) {
    struct Case {
        const char* what;
        uint16_t formatTag;
        std::vector<double> written;
        std::vector<int16_t> decoded;
    };
    const Case cases[] = {
        {"16-bit", 1, {-32768, -12345, -1, 0, 1, 12345, 32767}, {-32768, -12345, -1, 0, 1, 12345, 32767}},
        {"float", 3, {0.5, -0.5, 0.25, 0.999, -1.0}, {16384, -16384, 8192, 32735, -32768}},
        {"float beyond full scale", 3, {1.0, 1.25, -1.25, 7.0, -7.0}, {32767, 32767, -32768, 32767, -32768}},
    };
    ScopedTempDir dir;
    for (const Case& c : cases) {
        WriteFileBytes("BGM01.wav", MonoWave(c.formatTag, c.written));
        ASSERT_TRUE(platform::CanDecodeAudioFile("BGM01.wav")) << c.what;
        const auto audio = platform::DecodeAudioFile("BGM01.wav");
        ASSERT_TRUE(audio.has_value()) << c.what;
        EXPECT_EQ(audio->channels, 1) << c.what;
        EXPECT_EQ(audio->rate, 22050u) << c.what;
        EXPECT_EQ(audio->frames, c.decoded.size()) << c.what;
        EXPECT_EQ(Samples(*audio), c.decoded) << c.what;
    }
}

TEST(UserMusicDecode, ALoudLossyFileClipsWithoutWrapping) {
    // loud_square.ogg: one second of a 220 Hz square wave at 0.99 of full scale, 22,050 Hz mono,
    // Vorbis at quality 0.1; about half its decoded samples overshoot full scale.
    const auto audio = platform::DecodeAudioFile(std::string(ZBVN_TEST_DATA_DIR) + "/loud_square.ogg");
    ASSERT_TRUE(audio.has_value());
    const std::vector<int16_t> samples = Samples(*audio);
    ASSERT_GT(samples.size(), 20000u);
    // A run of wrapped samples starts with a jump across most of the range and ends with one back
    // a few samples later; the square's own edges lie fifty samples apart.
    int wraps = 0, clipped = 0, lastJump = -100, lastDirection = 0;
    for (int i = 1; i < int(samples.size()); ++i) {
        const int step = int(samples[size_t(i)]) - int(samples[size_t(i) - 1]);
        clipped += samples[size_t(i)] == 32767 || samples[size_t(i)] == -32768;
        if (std::abs(step) <= 49152) continue;
        const int direction = step > 0 ? 1 : -1;
        wraps += i - lastJump <= 10 && direction != lastDirection;
        lastJump = i;
        lastDirection = direction;
    }
    EXPECT_EQ(wraps, 0);
    EXPECT_GT(clipped, 1000) << "the overshoot is held at full scale";
}

TEST(UserMusicDecode, FilesThatHoldNoAudioAreRefused) {
    ScopedTempDir dir;
    WriteFileBytes("BGM01.wav", {'n', 'o', 't', ' ', 'm', 'u', 's', 'i', 'c'});
    WriteFileBytes("BGM02.wav", MonoWave(1, {}));
    for (const char* name : {"BGM01.wav", "BGM02.wav", "BGM03.wav"}) {
        EXPECT_FALSE(platform::CanDecodeAudioFile(name)) << name;
        EXPECT_FALSE(platform::DecodeAudioFile(name).has_value()) << name;
    }
}

// The fuzz target decodes from memory: it must see what the game sees from the file.
TEST(UserMusicDecode, BytesInMemoryDecodeAsTheFileDoes) {
    ScopedTempDir dir;
    WriteFileBytes("BGM01.wav", MonoWave(1, {-32768, -1, 0, 1, 32767}));
    for (const std::string& path : {std::string("BGM01.wav"), std::string(ZBVN_TEST_DATA_DIR) + "/loud_square.ogg"}) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto fromFile = platform::DecodeAudioFile(path);
        const auto fromBytes = platform::DecodeAudioBytes(bytes);
        ASSERT_TRUE(fromFile.has_value() && fromBytes.has_value()) << path;
        EXPECT_TRUE(platform::CanDecodeAudioBytes(bytes)) << path;
        EXPECT_EQ(fromBytes->bytes, fromFile->bytes) << path;
        EXPECT_EQ(fromBytes->frames, fromFile->frames) << path;
        EXPECT_EQ(fromBytes->rate, fromFile->rate) << path;
        EXPECT_EQ(fromBytes->channels, fromFile->channels) << path;
    }
    EXPECT_FALSE(platform::DecodeAudioBytes(std::vector<uint8_t>{'n', 'o'}).has_value());
}

}  // namespace
