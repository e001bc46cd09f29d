// The ranking record: text encoding, sealing, and "record.txt" against a golden file made by an
// independent script (tests/data/make_record_golden.py).

#include "race/ranking_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/game_options.h"
#include "platform/durable_file.h"
#include "tests/support/temp_dir.h"

namespace {

using T = CBestTimeTable;

// Each byte gives eight bits, which are cut into five-bit groups from the top, and a last partial
// group is padded with zero bits. So n bytes give ceil(8n / 5) characters: one byte gives two, two
// bytes give four, five bytes give eight.
TEST(EncodeBytesAsText, FiveBitGroupsMostSignificantFirst) {
    struct Case { std::vector<uint8_t> bytes; const char* text; };
    const Case kCases[] = {
        {{}, ""},
        {{0x00}, "qq"},
        {{0xFF}, "6l"},                     // 11111 111(00)
        {{0x08, 0x42}, "777q"},             // 00001 00001 00001 0(0000)
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "66666666"},
    };
    for (const Case& c : kCases) EXPECT_EQ(EncodeBytesAsText(c.bytes), c.text);
}

// A name longer than eight bytes encodes as its first eight, while a seven-byte name encodes
// differently. Every output is kRecordTextLength characters.
TEST(EncodeRecord, NameKeepsItsFirstEightBytesAndTextIsAlwaysFullLength) {
    RecordItems items{};
    const std::string eight = EncodeRecord("ABCDEFGH", items, kRecordReservedWord);
    EXPECT_EQ(eight.size(), kRecordTextLength);
    EXPECT_EQ(EncodeRecord("ABCDEFGHIJKL", items, kRecordReservedWord), eight);
    EXPECT_NE(EncodeRecord("ABCDEFG", items, kRecordReservedWord), eight);
}

// The packed byte is (laps AND 0x0F) << 4 | (boosts AND 0x0F): a count of 16 or more keeps only
// its low four bits.
TEST(EncodeRecord, LapsAndBoostsKeepTheirLowFourBits) {
    // laps, boosts as kept; as packed
    const int cases[][4] = {{3, 2, 3, 2}, {15, 15, 15, 15}, {16, 16, 0, 0}, {17, 0x35, 1, 5}, {32, 0x12, 0, 2}, {255, 0, 15, 0}};
    for (const auto& c : cases) {
        RecordItems items{}, packed{};
        items[5].laps = uint8_t(c[0]);
        items[5].boosts = uint8_t(c[1]);
        packed[5].laps = uint8_t(c[2]);
        packed[5].boosts = uint8_t(c[3]);
        EXPECT_EQ(EncodeRecord("X", items, 0), EncodeRecord("X", packed, 0)) << c[0] << " laps, " << c[1] << " boosts";
    }
    // Three laps against none must change the text, so a packing that dropped the byte entirely
    // would fail here.
    RecordItems three{}, none{};
    three[5].laps = 3;
    EXPECT_NE(EncodeRecord("X", three, 0), EncodeRecord("X", none, 0)) << "the byte is packed at all";
}

// The expected time word is 1234 << 16: the frames sit in the high 16 bits and the low half is
// zero, the position the test name gives a machine missing from its row.
TEST(FlattenRecordTable, MachineMissingFromARowTakesPositionZero) {
    T table;
    table.SetDefaults();
    table[4][T::kRaceMachine + 3] = 14;  // machine 4 is gone from course 4's race half
    table[4][T::kRaceFrames] = 1'234;
    std::array<RecordItem, kRecordItemsPerTable> items{};
    FlattenRecordTable(table, items);
    EXPECT_EQ(items[4].timeWord, 1'234u << 16) << "course 4 is the first record course; machine 4 its fifth item";
}

TEST(WriteRecordFile, MatchesTheIndependentlyMadeGoldenFile) {
    ScopedTempDir dir;
    // The record tables and the game options are process-wide, so the test clears them first and
    // restores both at the end.
    ResetAllRecordTables();
    // The tables of make_record_golden.py.
    ASSERT_EQ(InsertRaceTime(AllTimeTable(), 4, 3, 20'000, 7, 1'700'000'000, 2, 5), 0);
    ASSERT_EQ(InsertBestLap(ThisWeekTable(), 3, 10, 5'000, 0x12345, 123), 0);
    GameOptions().SetPlayerName("ZEMBRA");

    ASSERT_EQ(WriteRecordFile(), platform::SaveResult::Saved);
    const auto written = ReadFileBytes("record.txt");
    const auto golden = ReadFileBytes(std::filesystem::path(ZBVN_TEST_DATA_DIR) / "record_golden.txt");
    // The golden file must be the full record length, or the content comparison that follows would
    // mean little.
    ASSERT_EQ(golden.size(), kRecordTextLength);
    EXPECT_EQ(std::string(written.begin(), written.end()), std::string(golden.begin(), golden.end()));
    // The save must leave no file carrying a durable temporary name for record.txt in the
    // directory.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_FALSE(platform::IsDurableTempName("record.txt", entry.path().filename().string())) << entry.path();

    ResetAllRecordTables();
    GameOptions().SetDefaults();
}

}  // namespace
