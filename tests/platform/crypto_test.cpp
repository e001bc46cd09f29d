/*
 * Checks the SHA-1 and DES-CBC routines against published answers and against their padding rules.
 * Sha1 takes a byte span and its digest is compared as hex. EncryptCbc works in place: it takes
 * the plaintext length apart from a buffer that has room for padding, and returns the ciphertext
 * length or nullopt. DecryptCbc deciphers that buffer in place and returns the plaintext length,
 * or nullopt when the length or the padding is refused. The cases below show the padding adds one
 * to eight bytes, each equal to that count.
 */
#include "platform/crypto.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace {

// Views the string's own bytes without copying, so the span is valid only while the string it came
// from lives.
std::span<const uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Copies the decoded bytes into a zero-filled array; every hex string passed here has 16 digits,
// exactly 8 bytes.
template <size_t N>
std::array<uint8_t, N> ArrayFromHex(std::string_view hex) {
    std::array<uint8_t, N> out{};
    const auto bytes = FromHex(hex);
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

TEST(Sha1, PublishedDigests) {
    struct Case {
        std::string message;
        const char* digest;
    };
    // The million-byte case pushes the digest through many blocks, not just the one or two of the
    // short messages.
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const Case& c : cases) {
        // The trace shows only the first 20 characters, so the million-byte message is never
        // printed.
        SCOPED_TRACE(c.message.substr(0, 20));
        EXPECT_EQ(ToHex(platform::Sha1(Bytes(c.message))), c.digest);
    }
}

struct DesCase {
    const char* name;
    const char* key;
    const char* iv;
    std::string_view plaintext;
    const char* ciphertext;  // padding block included
};

// The first block of the one-block case is the published single-block answer (IV zero); the
// "Now is the time" case is the published CBC example, then its padding block.
const DesCase kDesCases[] = {
    {"one block", "133457799bbcdff1", "0000000000000000", "\x01\x23\x45\x67\x89\xab\xcd\xef",
     "85e813540f0ab40577a2a9308f18d27b"},
    {"published CBC example", "0123456789abcdef", "1234567890abcdef", "Now is the time for all ",
     "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f662c16a27e4fcf277"},
    {"empty plaintext is one padding block", "0123456789abcdef", "1234567890abcdef", "", "c21106448c1e13c5"},
};

TEST(Des, CbcKnownAnswersAndRoundTrip) {
    for (const DesCase& c : kDesCases) {
        SCOPED_TRACE(c.name);
        platform::Des des;
        des.SetKey(ArrayFromHex<8>(c.key));
        const auto iv = ArrayFromHex<8>(c.iv);
        std::vector<uint8_t> buffer(c.plaintext.begin(), c.plaintext.end());
        // Eight more bytes give room for padding, which can be a whole block; the plaintext length
        // is passed separately from the buffer size.
        buffer.resize(buffer.size() + 8);
        const auto length = des.EncryptCbc(iv, buffer, c.plaintext.size());
        ASSERT_TRUE(length.has_value());
        // Cut to the returned length before comparing; decryption then works on this exact
        // ciphertext and its result is a length into the same buffer.
        buffer.resize(*length);
        EXPECT_EQ(ToHex(buffer), c.ciphertext);
        const auto plain = des.DecryptCbc(iv, buffer);
        ASSERT_TRUE(plain.has_value());
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(buffer.data()), *plain), c.plaintext);
    }
}

TEST(Des, PaddingTakesOneToEightBytes) {
    platform::Des des;
    des.SetKey(ArrayFromHex<8>("0123456789abcdef"));
    const platform::Des::Block iv{};
    // plaintext length, ciphertext length
    const std::pair<size_t, size_t> cases[] = {{0, 8}, {1, 8}, {7, 8}, {8, 16}, {69, 72}, {504, 512}};
    for (const auto& [plain, cipher] : cases) {
        std::vector<uint8_t> buffer(cipher, 0x5A);
        EXPECT_EQ(des.EncryptCbc(iv, buffer, plain), cipher) << plain;
        EXPECT_EQ(des.DecryptCbc(iv, buffer), plain) << plain;
        // One byte short of the needed length gives nullopt; the plaintext length is clamped to
        // the buffer, so for 0 the call is (7-byte buffer, length 0).
        std::vector<uint8_t> tight(cipher - 1, 0x5A);
        EXPECT_EQ(des.EncryptCbc(iv, tight, std::min(plain, tight.size())), std::nullopt) << "no room for " << plain;
    }
}

TEST(Des, DecryptRefusesBadLengthsAndPadding) {
    platform::Des des;
    des.SetKey(ArrayFromHex<8>("0123456789abcdef"));
    const platform::Des::Block iv{};
    // Single enciphered blocks: their own last bytes are what the padding check sees.
    struct Case {
        const char* name;
        std::vector<uint8_t> plainBlock;  // empty: the ciphertext below as given
        std::vector<uint8_t> ciphertext;
        std::optional<size_t> expected;
    };
    // With a zero IV the first ciphertext block depends only on the first plaintext block, so
    // keeping those 8 bytes gives a block that deciphers to exactly the chosen bytes, last bytes
    // included.
    const auto seal = [&](std::vector<uint8_t> block) {
        // Encrypting a whole block adds a padding block; the first block alone deciphers to block.
        block.resize(16);
        des.EncryptCbc(iv, block, 8);
        block.resize(8);
        return block;
    };
    // The empty and 12-byte inputs are refused because they are not a whole, non-zero number of
    // blocks; the rest are refused or accepted by their last bytes alone.
    const Case cases[] = {
        {"empty", {}, {}, std::nullopt},
        {"12 bytes", {}, std::vector<uint8_t>(12), std::nullopt},
        {"last byte 0", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 0}, {}, std::nullopt},
        {"last byte 9", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 9}, {}, std::nullopt},
        {"padding bytes differ", {'A', 'B', 'C', 'D', 'E', 'F', 2, 3}, {}, std::nullopt},
        {"two padding bytes", {'A', 'B', 'C', 'D', 'E', 'F', 2, 2}, {}, 6},
        {"a whole block of padding", {8, 8, 8, 8, 8, 8, 8, 8}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> buffer = c.plainBlock.empty() ? c.ciphertext : seal(c.plainBlock);
        EXPECT_EQ(des.DecryptCbc(iv, buffer), c.expected);
    }
}

}  // namespace
