// The WAVE reader on good and malformed images, wave lengths in music ticks, and the two
// scramblings (word XOR of the archives, byte-stream XOR of the music files).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sound/music.h"
#include "sound/sound_effects.h"
#include "core/data_file.h"
#include "tests/support/temp_dir.h"

namespace {

// Writes the low byte first (little-endian), so 0x1234 becomes 34 12, the byte order RIFF sizes
// and format fields use.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Writes the low half first, so the four bytes are also little-endian.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Copies exactly four characters and no terminator, since RIFF chunk tags are four bytes.
void PutTag(std::vector<uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}

// The defaults describe a valid PCM image: tag 1, mono, 22050 Hz, 16-bit, eight data bytes and a
// 16-byte format chunk.
struct WaveShape {
    uint16_t tag = 1, channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    uint32_t dataBytes = 8;
    uint32_t fmtSize = 16;
    int factSamples = -1;  // no "fact" chunk when negative
    // When set, a LIST chunk comes before the format chunk, so the reader has to skip a chunk it
    // does not know.
    bool junkFirst = false;
};

// Builds the body first so that the RIFF size can be its length. With the defaults, the format
// fields start at byte 20, the "data" tag is at 36, its size at 40 and the samples at 44, making
// 52 bytes. With fmtSize 18, the extra-size word sits at 36.
std::vector<uint8_t> MakeWave(const WaveShape& s) {
    std::vector<uint8_t> body;
    PutTag(body, "WAVE");
    if (s.junkFirst) {
        PutTag(body, "LIST");
        Put32(body, 3);
        body.insert(body.end(), {1, 2, 3, 0});  // odd size, padded
    }
    PutTag(body, "fmt ");
    Put32(body, s.fmtSize);
    Put16(body, s.tag);
    Put16(body, s.channels);
    Put32(body, s.rate);
    // Byte rate is rate × channels × bits / 8; for example 44100 × 2 × 16 / 8 = 176400.
    Put32(body, s.rate * s.channels * s.bits / 8);
    // Block align is channels × bits / 8, which gives 4 for 16-bit stereo, as checked below.
    Put16(body, uint16_t(s.channels * s.bits / 8));
    Put16(body, s.bits);
    // Bytes past the 16 standard ones are zero, so a size of 18 carries an extra-size word of 0. A
    // size under 16 still writes all 16 bytes and only declares fewer.
    for (uint32_t i = 16; i < s.fmtSize; ++i) body.push_back(0);
    if (s.factSamples >= 0) {
        PutTag(body, "fact");
        Put32(body, 4);
        Put32(body, uint32_t(s.factSamples));
    }
    PutTag(body, "data");
    Put32(body, s.dataBytes);
    // Data byte i holds i + 1, so a read can be checked against its position in the data.
    for (uint32_t i = 0; i < s.dataBytes; ++i) body.push_back(uint8_t(i + 1));
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // The size counts the "WAVE" tag and every chunk after it, but not the first eight bytes.
    Put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TEST(SoundWave, ReaderFindsFormatAndDataPastOtherChunks) {
    const auto image = MakeWave({.channels = 2, .rate = 44100, .dataBytes = 12, .junkFirst = true});
    CWaveReader reader;
    ASSERT_TRUE(reader.Open(image));
    EXPECT_EQ(reader.Format().channels, 2);
    EXPECT_EQ(reader.Format().samplesPerSec, 44100u);
    EXPECT_EQ(reader.Format().blockAlign, 4);
    EXPECT_EQ(reader.Format().extraSize, 0);
    EXPECT_TRUE(IsPlayableWave(reader.Format()));
    EXPECT_EQ(reader.DataSize(), 12u);

    // Twelve data bytes are split into reads of 5 and 7. The last byte read is data byte 12, held
    // in rest[6], and a read after the end returns 0.
    uint8_t part[5];
    EXPECT_EQ(reader.Read(part), 5u);
    EXPECT_EQ(part[0], 1);
    uint8_t rest[20];
    EXPECT_EQ(reader.Read(rest), 7u) << "only what remains of the data";
    EXPECT_EQ(rest[6], 12);
    EXPECT_EQ(reader.Read(rest), 0u);
    // Rewind goes back to the start of the data, so the next read again begins with byte value 1.
    reader.Rewind();
    EXPECT_EQ(reader.Read(part), 5u);
    EXPECT_EQ(part[0], 1);
}

TEST(SoundWave, ReaderRefusesMalformedImages) {
    const auto good = MakeWave({});
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"too short for a header", std::vector<uint8_t>(good.begin(), good.begin() + 10)},
        {"data chunk cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"format of 14 bytes", MakeWave({.fmtSize = 14})},
    };
    // Keeps the header and format chunk (36 bytes) and sets the RIFF size to 36 − 8 = 28. The
    // sizes then agree, and only the missing data chunk is wrong.
    auto noData = std::vector<uint8_t>(good.begin(), good.begin() + 36);
    noData[4] = 28;
    cases.push_back({"no data chunk", noData});
    auto notRiff = good;
    notRiff[0] = 'X';
    cases.push_back({"not RIFF", notRiff});
    auto notWave = good;
    notWave[8] = 'X';
    cases.push_back({"not WAVE", notWave});
    auto riffTooLong = good;
    // With bytes 4 and 7 set, the RIFF size becomes 0x7F0000FF, far beyond the 52-byte image.
    riffTooLong[4] = 0xFF;
    riffTooLong[7] = 0x7F;
    cases.push_back({"RIFF size past the end", riffTooLong});
    auto chunkTooLong = good;
    // Bytes 40 and 43 make the data size 0xFF0000FF while the RIFF size stays correct, so only the
    // chunk overruns.
    chunkTooLong[40] = 0xFF;  // the data chunk's size
    chunkTooLong[43] = 0xFF;
    cases.push_back({"chunk size past the RIFF body", chunkTooLong});
    auto extraTooLong = MakeWave({.tag = 2, .fmtSize = 18});
    // The word declares 40 extra bytes, but an 18-byte format chunk has none left after it.
    extraTooLong[36] = 40;  // extra size word: more than the chunk holds
    cases.push_back({"extra bytes past the format chunk", extraTooLong});

    for (const Case& c : cases) {
        CWaveReader reader;
        EXPECT_FALSE(reader.Open(c.image)) << c.what;
        uint8_t out[4];
        // After a failed Open, Read yields nothing.
        EXPECT_EQ(reader.Read(out), 0u) << c.what;
    }

    // A non-PCM format is read with its extra bytes but is not playable.
    CWaveReader reader;
    auto adpcm = MakeWave({.tag = 2, .fmtSize = 20});
    // With a 20-byte format chunk, the word at 36 declaring 2 covers exactly the two bytes left in
    // the chunk.
    adpcm[36] = 2;
    ASSERT_TRUE(reader.Open(adpcm));
    EXPECT_EQ(reader.Format().extraSize, 2);
    EXPECT_EQ(reader.Extra().size(), 2u);
    EXPECT_FALSE(IsPlayableWave(reader.Format()));
    // The same reader opens a second image; 24-bit PCM is read but not playable.
    ASSERT_TRUE(reader.Open(MakeWave({.bits = 24})));
    EXPECT_FALSE(IsPlayableWave(reader.Format())) << "24-bit";
}

TEST(SoundWave, LengthInMusicTicks) {
    struct Case {
        const char* what;
        WaveShape shape;
        int64_t ticks;
    };
    // One second is 1536 ticks. For example, 16000 bytes of 16-bit mono at 8000 Hz is 8000
    // samples, which gives 1536 ticks, and stereo halves that to 768. Compressed formats take the
    // sample count from the fact chunk. Every case with no usable length gives 1.
    const Case cases[] = {
        {"one second of 16-bit mono", {.rate = 8000, .dataBytes = 16000}, 1536},
        {"half a second of 16-bit stereo", {.channels = 2, .rate = 8000, .dataBytes = 16000}, 768},
        // 1,440,000 samples x 1,536 does not fit in 32 bits.
        {"three minutes of 8-bit mono", {.rate = 8000, .bits = 8, .dataBytes = 1'440'000}, 276'480},
        {"compressed: the fact count", {.tag = 2, .rate = 8000, .fmtSize = 18, .factSamples = 0x7FFFFFFF},
         int64_t(0x7FFFFFFF) * 1536 / 8000},
        {"compressed without a fact chunk", {.tag = 2, .fmtSize = 18}, 1},
        {"no channels", {.channels = 0}, 1},
        {"no bits", {.bits = 0}, 1},
        {"no rate", {.rate = 0}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(GetWaveLengthTicks(MakeWave(c.shape)), c.ticks) << c.what;
    const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e', '!', '!'};
    // Twelve bytes that are not RIFF also give 1.
    EXPECT_EQ(GetWaveLengthTicks(text), 1);
}

TEST(SoundWave, WordAndByteScramblingDifferOnlyInTrailingBytes) {
    // The key's bytes, low end first, are 3F 1C 46 72.
    constexpr uint32_t kKey = 0x72461C3F;
    std::vector<uint8_t> plain(11);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(0x10 + i);
    auto words = plain, bytes = plain;
    // Of 11 bytes, the word XOR covers two whole words (bytes 0 to 7) and leaves three.
    DescrambleBuffer(words, kKey);
    XorMusicBytes(bytes, kKey, 0);
    const std::vector<uint8_t> firstWord = {0x10 ^ 0x3F, 0x11 ^ 0x1C, 0x12 ^ 0x46, 0x13 ^ 0x72};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), firstWord) << "key bytes from the low end";
    EXPECT_EQ(std::vector<uint8_t>(words.begin(), words.begin() + 8), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8));
    EXPECT_EQ(std::vector<uint8_t>(words.begin() + 8, words.end()), std::vector<uint8_t>(plain.begin() + 8, plain.end()))
        << "word XOR leaves the tail";
    // The byte stream keeps cycling through the key: byte 8 is 8 mod 4 = 0, so 0x3F, and byte 10
    // is 2, so 0x46.
    EXPECT_EQ(bytes[8], plain[8] ^ 0x3F);
    EXPECT_EQ(bytes[10], plain[10] ^ 0x46);
}

TEST(SoundWave, ScrambledStreamReadsTheSameInPieces) {
    ScopedTempDir dir;
    constexpr uint32_t kKey = 0xA1B2C3D4;
    std::vector<uint8_t> plain(31);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 7);
    auto file = plain;
    XorMusicBytes(file, kKey, 0);
    WriteFileBytes("music.dat", file);

    CScrambledFileStream whole;
    ASSERT_EQ(whole.Open("music.dat", kKey), kSoundOk);
    std::vector<uint8_t> all(plain.size());
    ASSERT_EQ(whole.Read(all), kSoundOk);
    EXPECT_EQ(all, plain);

    CScrambledFileStream pieces;
    ASSERT_EQ(pieces.Open("music.dat", kKey), kSoundOk);
    std::vector<uint8_t> joined;
    // Ten 3-byte reads end at byte 30. Since 3 is not a multiple of 4, each read starts at a
    // different key byte, so the stream must carry the phase across calls.
    for (int i = 0; i < 10; ++i) {
        uint8_t three[3];
        ASSERT_EQ(pieces.Read(three), kSoundOk);
        joined.insert(joined.end(), three, three + 3);
    }
    uint8_t three[3];
    // The failed read leaves the position at 30, so the final byte can still be read alone.
    EXPECT_EQ(pieces.Read(three), kSoundFail) << "one byte is left, three were asked";
    EXPECT_EQ(pieces.Position(), 30u);
    joined.push_back(0);
    ASSERT_EQ(pieces.Read(std::span(joined).last(1)), kSoundOk);
    EXPECT_EQ(joined, plain);

    // Seek and a clone keep the key phase of the file position.
    ASSERT_EQ(pieces.Seek(5, 0), 5);
    const auto clone = pieces.Clone();
    ASSERT_NE(clone, nullptr);
    uint8_t two[2];
    ASSERT_EQ(clone->Read(two), kSoundOk);
    EXPECT_EQ(two[0], plain[5]);
    EXPECT_EQ(two[1], plain[6]);
    CScrambledFileStream missing;
    // Opening a file that does not exist fails.
    EXPECT_EQ(missing.Open("absent.dat", kKey), kSoundFail);
}

}  // namespace
