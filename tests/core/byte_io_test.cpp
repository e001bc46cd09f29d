/*
 * Checks that ByteWriter and ByteReader move integers little-endian over a fixed buffer, and that
 * once an access would pass the end the object fails, stays failed and touches no further bytes.
 */
#include "core/byte_io.h"

#include <gtest/gtest.h>

#include <array>

TEST(ByteIo, WritesAndReadsLittleEndian) {
    std::array<uint8_t, 9> buffer{};
    ByteWriter writer(buffer);
    writer.U8(0xAB);
    writer.I32(-2);
    writer.U32(0x11223344);
    ASSERT_TRUE(writer.ok());
    // The int32 -2 is stored as FE FF FF FF, and 0x11223344 is stored with its low byte 0x44
    // first.
    EXPECT_EQ(buffer, (std::array<uint8_t, 9>{0xAB, 0xFE, 0xFF, 0xFF, 0xFF, 0x44, 0x33, 0x22, 0x11}));

    ByteReader reader(buffer);
    EXPECT_EQ(reader.U8(), 0xAB);
    EXPECT_EQ(reader.I32(), -2);
    EXPECT_EQ(reader.U32(), 0x11223344u);
    EXPECT_TRUE(reader.ok());
    EXPECT_EQ(reader.remaining(), 0u);
}

TEST(ByteIo, ReadOrWritePastTheEndFailsAndStaysFailed) {
    const std::array<uint8_t, 5> bytes{1, 2, 3, 4, 5};
    ByteReader reader(bytes);
    EXPECT_EQ(reader.U16(), 0x0201);
    EXPECT_EQ(reader.U32(), 0u) << "only three bytes are left";
    EXPECT_FALSE(reader.ok());
    EXPECT_EQ(reader.U8(), 0) << "a failed reader reads nothing more";
    // The refused U32 consumed nothing, so the position is still 2, just after the U16.
    EXPECT_EQ(reader.position(), 2u);

    std::array<uint8_t, 3> small{};
    ByteWriter writer(small);
    writer.U32(0xFFFFFFFF);
    EXPECT_FALSE(writer.ok());
    EXPECT_EQ(small, (std::array<uint8_t, 3>{}));
}
