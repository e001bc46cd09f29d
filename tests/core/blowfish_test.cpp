/*
 * Checks two Blowfish ciphers against each other and against known answers. CBlowfish reads each
 * 4-byte half of a block little-endian, so published vectors match it only through SwapHalves;
 * platform::Blowfish matches them directly. The buffer-level Encrypt and Decrypt of CBlowfish are
 * checked for zero padding up to whole 8-byte blocks, refusal of short destinations, in-place use
 * and ECB behaviour. FromHex, BlockFromHex and Hex convert between the hex strings of the tables
 * and raw bytes.
 */
#include "core/blowfish.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/save_file.h"

namespace {

using Block = std::array<uint8_t, 8>;

// Parses two digits at a time; the loop needs i + 1 < size, so an odd trailing digit is dropped.
// For example, "F0" gives the single key byte 0xF0 of the one-byte-key vector.
std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Starts from a zeroed block, so a shorter hex string leaves the trailing bytes zero.
Block BlockFromHex(const std::string& hex) {
    Block b{};
    const auto bytes = FromHex(hex);
    std::copy(bytes.begin(), bytes.end(), b.begin());
    return b;
}

// Writes uppercase two-digit hex so results compare directly with the uppercase table strings;
// digits holds two characters plus the terminator.
std::string Hex(std::span<const uint8_t> bytes) {
    std::string text;
    char digits[3];
    for (uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", b);
        text += digits;
    }
    return text;
}

// The game reads each 4-byte half little-endian; a published (big-endian) vector therefore holds
// only when each half is byte-reversed before and after the block operation.
Block SwapHalves(Block b) {
    // For example, 01 23 45 67 89 AB CD EF becomes 67 45 23 01 EF CD AB 89. Applying it twice
    // gives the block back, so the same function serves before and after the cipher.
    std::reverse(b.begin(), b.begin() + 4);
    std::reverse(b.begin() + 4, b.end());
    return b;
}

// The key is hex of any even length; plain and cipher are each 16 hex digits, one 8-byte block.
struct KnownAnswer {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Published Blowfish vectors (Eric Young's set), including variable key lengths.
constexpr KnownAnswer kKnownAnswers[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
    {"F0E1D2C3B4A5968778", "FEDCBA9876543210", "15750E7A4F4EC577"},
    {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
};

// Encrypt and decrypt run in place on the same block, so the second check also shows DecryptBlock
// inverts EncryptBlock under one key schedule.
TEST(Blowfish, PublishedVectorsHoldWithEachHalfByteReversed) {
    for (const KnownAnswer& v : kKnownAnswers) {
        SCOPED_TRACE(std::string("key ") + v.key + " plain " + v.plain);
        CBlowfish bf;
        ASSERT_TRUE(bf.SetKey(FromHex(v.key)));

        Block block = SwapHalves(BlockFromHex(v.plain));
        bf.EncryptBlock(block);
        EXPECT_EQ(Hex(SwapHalves(block)), v.cipher);

        bf.DecryptBlock(block);
        EXPECT_EQ(Hex(SwapHalves(block)), v.plain);
    }
}

// Every input byte is 0x11, so reversing the halves cannot change the input; only the byte order
// of the output differs from the vector.
TEST(Blowfish, PublishedVectorDoesNotHoldOnTheRawBlock) {
    CBlowfish bf;
    ASSERT_TRUE(bf.SetKey(FromHex("0123456789ABCDEF")));
    Block block = BlockFromHex("1111111111111111");
    bf.EncryptBlock(block);  // a palindromic plain block, so only the output order differs
    EXPECT_NE(Hex(block), "61F9C3802281B096");
    EXPECT_EQ(Hex(SwapHalves(block)), "61F9C3802281B096");
}

// This cipher takes a pointer and a length and works on the raw block, so the vector holds with no
// swapping.
TEST(Blowfish, PlatformCipherIsStandardBigEndian) {
    platform::Blowfish bf;
    const auto key = FromHex("FEDCBA9876543210");
    ASSERT_TRUE(bf.SetKey(key.data(), key.size()));
    Block block = BlockFromHex("0123456789ABCDEF");
    bf.EncryptBlock(block.data());
    EXPECT_EQ(Hex(block), "0ACEAB0FC6A0A28D");
    bf.DecryptBlock(block.data());
    EXPECT_EQ(Hex(block), "0123456789ABCDEF");
}

// SetKey refuses a length of 0 or 57 and leaves the cipher without a key, in which case
// EncryptBlock returns the block unchanged; the last line shows that 56 bytes are accepted.
TEST(Blowfish, RefusesKeysOfNoBytesOrMoreThan56) {
    platform::Blowfish bf;
    const std::vector<uint8_t> key(57, 0x41);
    EXPECT_FALSE(bf.SetKey(key.data(), 0));
    EXPECT_FALSE(bf.SetKey(key.data(), 57));
    EXPECT_FALSE(bf.HasKey());
    Block block = BlockFromHex("0123456789ABCDEF");
    bf.EncryptBlock(block.data());
    EXPECT_EQ(Hex(block), "0123456789ABCDEF") << "an unkeyed cipher leaves the block alone";
    EXPECT_TRUE(bf.SetKey(key.data(), 56));
}

// Computed with an independent Blowfish implementation under the 25-byte key, halves reversed.
TEST(Blowfish, SaveKeyEnciphersTheFirstRecordBlock) {
    // The block holds four tag characters followed by the 32-bit value 123 stored low byte first.
    CBlowfish bf;
    ASSERT_TRUE(bf.SetKey(kSaveKey));
    Block block = {'K', 'T', 'R', 'M', 123, 0, 0, 0};
    bf.EncryptBlock(block);
    EXPECT_EQ(Hex(block), "F11554D19E00498D");
    Block zeros{};
    bf.EncryptBlock(zeros);
    EXPECT_EQ(Hex(zeros), "803D486AAF8F1AF0");
}

// RoundUpToBlock rounds up to a multiple of 8 and leaves 0 at 0; for example, 21892 is 8 × 2736 +
// 4, so it rounds up to 8 × 2737 = 21896.
TEST(Blowfish, RoundUpToBlock) {
    const std::pair<size_t, size_t> cases[] = {{0, 0}, {1, 8}, {7, 8}, {8, 8}, {9, 16}, {21892, 21896}};
    for (auto [count, rounded] : cases) EXPECT_EQ(RoundUpToBlock(count), rounded) << count;
}

// Byte i is i × 37 + 11 truncated to 8 bits (11, 48, 85, …), so neighbouring bytes differ and a
// misplaced byte shows.
std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 37 + 11);
    return bytes;
}

// The lengths sit on both sides of the 8- and 16-byte edges, along with 0 and 100. The 0xEE guard
// bytes beyond the padded length catch writes past it, and the zero bytes after n in the decrypted
// copy show that Encrypt padded with zeros.
TEST(Blowfish, RoundTripsEveryLengthWithZeroPadding) {
    CBlowfish bf;
    ASSERT_TRUE(bf.SetKey(kSaveKey));
    for (size_t n : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(15), size_t(16), size_t(100)}) {
        SCOPED_TRACE(n);
        const auto plain = Pattern(n);
        std::vector<uint8_t> cipher(RoundUpToBlock(n) + 5, 0xEE);  // 5 guard bytes
        ASSERT_EQ(bf.Encrypt(plain, cipher), RoundUpToBlock(n));
        for (size_t i = RoundUpToBlock(n); i < cipher.size(); ++i) EXPECT_EQ(cipher[i], 0xEE) << "wrote past";

        std::vector<uint8_t> back(RoundUpToBlock(n), 0xCC);
        ASSERT_EQ(bf.Decrypt(std::span(cipher).first(RoundUpToBlock(n)), back), RoundUpToBlock(n));
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), back.begin()));
        for (size_t i = n; i < back.size(); ++i) EXPECT_EQ(back[i], 0) << "padding byte " << i;
    }
}

// Nine bytes pad to 16, one more than the 15-byte destination holds, so Encrypt returns 0 and
// leaves every byte as it was; Decrypt also returns 0 for the same pair of spans.
TEST(Blowfish, EncryptRefusesADestinationShorterThanThePaddedLength) {
    CBlowfish bf;
    ASSERT_TRUE(bf.SetKey(kSaveKey));
    const auto plain = Pattern(9);
    std::vector<uint8_t> dst(15, 0xEE);
    EXPECT_EQ(bf.Encrypt(plain, dst), 0u);
    EXPECT_TRUE(std::all_of(dst.begin(), dst.end(), [](uint8_t b) { return b == 0xEE; })) << "nothing written";
    EXPECT_EQ(bf.Decrypt(plain, dst), 0u);
}

// Here the source is the first 13 bytes of the destination itself, with 0x55 in bytes 13 to 15.
// Matching the separate encryption shows that those bytes are zeroed before the last block is
// enciphered.
TEST(Blowfish, InPlaceEncryptZeroesThePaddingFirst) {
    CBlowfish bf;
    ASSERT_TRUE(bf.SetKey(kSaveKey));
    const auto plain = Pattern(13);

    std::vector<uint8_t> separate(16);
    bf.Encrypt(plain, separate);

    std::vector<uint8_t> buffer = plain;
    buffer.resize(16, 0x55);  // stale bytes after the count
    ASSERT_EQ(bf.Encrypt(std::span(buffer).first(13), buffer), 16u);
    EXPECT_EQ(buffer, separate);
}

// Sixteen equal bytes make two equal blocks, and with no chaining between blocks their ciphertexts
// match.
TEST(Blowfish, EcbEnciphersEqualBlocksAlike) {
    CBlowfish bf;
    ASSERT_TRUE(bf.SetKey(kSaveKey));
    const std::vector<uint8_t> plain(16, 0x42);
    std::vector<uint8_t> cipher(16);
    bf.Encrypt(plain, cipher);
    EXPECT_TRUE(std::equal(cipher.begin(), cipher.begin() + 8, cipher.begin() + 8));
}

}  // namespace
