/*
 * Checks conversion between UTF-8 and code page 932 in both directions, the test for a double-byte
 * lead byte, and ParseLeadingInt32. Each table pair is encoded and decoded separately against its
 * stored bytes, long input must convert whole, and malformed or unmappable input gives nullopt
 * rather than a partial string. Lead bytes are checked against the two ranges for all 256 values,
 * and the integer parser is checked for skipped whitespace, signs, clamping at the int32 limits
 * and text with no digits.
 */
#include "platform/text.h"

#include <cstdint>
#include <limits>
#include <string_view>

#include <gtest/gtest.h>

namespace {

using platform::Cp932ToUtf8;
using platform::ParseLeadingInt32;
using platform::Utf8ToCp932;

struct TextPair {
    std::string_view utf8;
    std::string_view cp932;
};

// utf8, cp932
constexpr TextPair kPairs[] = {
    {"■", "\x81\xA1"},
    {"□", "\x81\xA0"},
    {"拡", "\x8A\x67"},
    {"ア", "\x83\x41"},                    // katakana
    {"ｱ", "\xB1"},                         // half-width katakana: one byte
    {"A z0=\\~\t\n", "A z0=\\~\t\n"},      // ASCII, backslash and tilde included, is unchanged
    {"# ■□ 拡張", "# \x81\xA1\x81\xA0 \x8A\x67\x92\xA3"},
    {"", ""},
};

// Both directions are compared with the table, not with each other, so a conversion that
// round-trips but yields wrong bytes still fails.
TEST(Cp932Text, ConvertsBothWaysByteExact) {
    for (const TextPair& pair : kPairs) {
        std::optional<std::string> encoded = Utf8ToCp932(pair.utf8);
        ASSERT_TRUE(encoded.has_value()) << "Utf8ToCp932 refused \"" << pair.utf8 << "\"";
        EXPECT_EQ(*encoded, pair.cp932) << "code page 932 bytes of \"" << pair.utf8 << "\"";

        std::optional<std::string> decoded = Cp932ToUtf8(pair.cp932);
        ASSERT_TRUE(decoded.has_value()) << "Cp932ToUtf8 refused the bytes of \"" << pair.utf8 << "\"";
        EXPECT_EQ(*decoded, pair.utf8);
    }
}

// 5000 double-byte plus 5000 single-byte characters give 5000 × 2 + 5000 × 1 = 15000 bytes; any
// shorter output means the text was cut.
TEST(Cp932Text, ConvertsLongTextWhole) {
    std::string utf8;
    for (int i = 0; i < 5000; ++i) utf8 += "拡a";
    std::optional<std::string> encoded = Utf8ToCp932(utf8);
    ASSERT_TRUE(encoded.has_value());
    EXPECT_EQ(encoded->size(), 15000u) << "5000 double-byte and 5000 single-byte characters";
    EXPECT_EQ(Cp932ToUtf8(*encoded), utf8);
}

// Any bad byte anywhere, including a truncated sequence at the end, must refuse the whole input.
TEST(Cp932Text, RefusesInvalidInput) {
    constexpr std::string_view kBadUtf8[] = {
        "\xFF",          // not UTF-8
        "abc\xE6\x8B",   // truncated sequence at the end
        "€",             // no code page 932 form
        "😀",
    };
    // The message gives the input's size rather than its text, since invalid bytes would not print
    // readably.
    for (std::string_view text : kBadUtf8)
        EXPECT_EQ(Utf8ToCp932(text), std::nullopt) << "UTF-8 input of " << text.size() << " bytes";

    constexpr std::string_view kBadCp932[] = {
        "abc\x81",       // lead byte with nothing after it
        "\x81\x20",      // lead byte before a byte that cannot follow it
        "\xFF",
    };
    for (std::string_view text : kBadCp932)
        EXPECT_EQ(Cp932ToUtf8(text), std::nullopt) << "code page 932 input of " << text.size() << " bytes";
}

TEST(Cp932Text, LeadBytesAreTheDoubleByteRanges) {
    for (int byte = 0; byte < 256; ++byte) {
        bool expected = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        EXPECT_EQ(platform::IsCp932LeadByte(static_cast<unsigned char>(byte)), expected) << "byte " << byte;
    }
}

// Leading whitespace is skipped and trailing text ignored; values past the int32 range clamp to
// its limits instead of wrapping, and nullopt comes back when no digit follows the whitespace and
// optional sign, as with a sign and a space before the digit.
TEST(ParseLeadingInt32, ReadsLikePercentDWithoutOverflow) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        std::string_view text;
        std::optional<int32_t> expected;
    };
    const Case cases[] = {
        {"42", 42},
        {"  \t-17xyz", -17},
        {"+8", 8},
        {"007\r\n", 7},
        {"2147483647", kMax},
        {"2147483648", kMax},
        {"99999999999999999999999", kMax},
        {"-2147483648", kMin},
        {"-99999999999999999999999", kMin},
        {"", std::nullopt},
        {"x1", std::nullopt},
        {"-", std::nullopt},
        {"- 1", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseLeadingInt32(c.text), c.expected) << "text \"" << c.text << "\"";
}

}  // namespace
