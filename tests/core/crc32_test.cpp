/*
 * Checks ComputeCrc in its pointer and span forms, entries of kCrcTable, and known checksums,
 * among them that input made only of zero bytes sums to 0.
 */
#include "core/crc32.h"

#include <string_view>

#include <gtest/gtest.h>

namespace {

uint32_t CrcOf(std::string_view text) {
    return ComputeCrc(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(Crc32, KnownValues) {
    struct Case {
        std::string_view text;
        uint32_t crc;
    };
    // Empty input gives 0, so the checksum register starts at zero and no final XOR is applied.
    const Case cases[] = {{"", 0u}, {"abc", 0x2136E025u}, {"123456789", 0x13FC5AF6u}};
    for (const Case& c : cases) EXPECT_EQ(CrcOf(c.text), c.crc) << '"' << c.text << '"';
}

TEST(Crc32, TableEntries) {
    EXPECT_EQ(kCrcTable[0], 0u);
    EXPECT_EQ(kCrcTable[1], 0x1007ED04u);
    EXPECT_EQ(kCrcTable[128], 0x28240882u);
    EXPECT_EQ(kCrcTable[255], 0x0FFD5B03u);
}

TEST(Crc32, SpanOverloadAgrees) {
    const uint8_t bytes[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(ComputeCrc(std::span<const uint8_t>(bytes)), 0x13FC5AF6u);
}

// Since the register starts at zero, zero bytes leave it at zero however many of them come first.
TEST(Crc32, NoFinalXorSoLeadingZerosDoNotChangeIt) {
    const uint8_t zeros[16] = {};
    EXPECT_EQ(ComputeCrc(zeros, sizeof zeros), 0u);
}

}  // namespace
