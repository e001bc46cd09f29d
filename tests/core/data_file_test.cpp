// Descrambling and the bounds of entries inside a data file image.

#include "core/data_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// Each whole 4-byte word is XORed with the key laid out low byte first, so 0x0000BEEF acts as EF
// BE 00 00. Bytes 8 to 10 do not fill a word and stay as they were, and XOR makes a second pass
// undo the first.
TEST(DescrambleBuffer, XorsWholeLittleEndianWordsAndLeavesTheTailAlone) {
    std::vector<uint8_t> image{0x00, 0x00, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB, 0xCC};
    ASSERT_TRUE(DescrambleBuffer(image, 0x0000BEEF));
    const std::vector<uint8_t> expected{0xEF, 0xBE, 0x00, 0x00, 0x11 ^ 0xEF, 0x22 ^ 0xBE, 0x33, 0x44, 0xAA, 0xBB, 0xCC};
    EXPECT_EQ(image, expected);

    ASSERT_TRUE(DescrambleBuffer(image, 0x0000BEEF));
    EXPECT_EQ(image, (std::vector<uint8_t>{0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0xAA, 0xBB, 0xCC}))
        << "the same key twice gives the image back";

    std::vector<uint8_t> empty;
    // An empty buffer returns false, while a 3-byte buffer returns true and is left unchanged.
    EXPECT_FALSE(DescrambleBuffer(empty, 1));
    std::vector<uint8_t> short3{1, 2, 3};
    EXPECT_TRUE(DescrambleBuffer(short3, 0xFFFF));
    EXPECT_EQ(short3, (std::vector<uint8_t>{1, 2, 3}));
}

// An entry is accepted when offset + size ≤ 100, with no 32-bit wraparound: 0xFFFFFFF0 + 0x20
// would wrap to 0x10 but is refused, while {100, 0}, an empty entry at the very end, is accepted.
TEST(EntryBytes, AcceptsOnlyEntriesInsideTheImage) {
    const std::vector<uint8_t> image(100);
    struct Case {
        uint32_t offset, size;
        bool inside;
    };
    constexpr Case kCases[] = {
        {0, 100, true}, {99, 1, true}, {100, 0, true}, {100, 1, false}, {101, 0, false}, {50, 51, false},
        {1, 0xFFFFFFFF, false}, {0xFFFFFFF0, 0x20, false},
    };
    for (const Case& c : kCases) {
        const auto bytes = EntryBytes(image, {c.offset, c.size, "E"});
        EXPECT_EQ(bytes.has_value(), c.inside) << "offset " << c.offset << " size " << c.size;
        if (bytes) {
            EXPECT_EQ(bytes->size(), c.size);
        }
    }
}

// Entries read one at a time come out as the same bytes of the whole file descrambled, the
// file's trailing partial word included, and entries beyond the file give nothing.
TEST(CDataFileReader, ReadsEachEntryAsTheWholeFileDescrambledHasIt) {
    ScopedTempDir dir;
    // 23 bytes make five whole words and a 3-byte tail; {21, 2} lies in the tail, {1, 6} starts
    // partway through a word, and {6, 17} ends at the last byte.
    std::vector<uint8_t> file(23);
    for (size_t i = 0; i < file.size(); ++i) file[i] = uint8_t(i * 37 + 5);
    WriteFileBytes("d.dat", file);
    std::vector<uint8_t> whole = file;
    DescrambleBuffer(whole, 0xA1B2C3D4);

    CDataFileReader reader;
    ASSERT_TRUE(reader.Open("d.dat", 0xA1B2C3D4));
    EXPECT_EQ(reader.Size(), file.size());
    struct Case {
        uint32_t offset, size;
        bool inside;
    };
    constexpr Case kCases[] = {{0, 23, true}, {1, 6, true}, {6, 17, true}, {21, 2, true}, {23, 0, true},
                               {22, 2, false}, {24, 0, false}, {5, 0xFFFFFFFF, false}};
    for (const Case& c : kCases) {
        const auto bytes = reader.Entry({c.offset, c.size, "E"});
        ASSERT_EQ(bytes.has_value(), c.inside) << "offset " << c.offset << " size " << c.size;
        if (bytes) {
            const auto expected = EntryBytes(whole, {c.offset, c.size, "E"});
            ASSERT_TRUE(expected);
            EXPECT_EQ(*bytes, std::vector<uint8_t>(expected->begin(), expected->end()))
                << "offset " << c.offset << " size " << c.size;
        }
    }
    // Opening a file that does not exist returns false.
    EXPECT_FALSE(CDataFileReader().Open("missing.dat", 1));
}

}  // namespace
