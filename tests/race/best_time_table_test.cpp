/*
 * Checks the layout and upkeep of a best-time row and table: each row has a race half and a lap
 * half, each a set of column groups such as machine, frames, correction and stamp, indexed from
 * the group's base by place. The tests cover the default row, the rule that each half holds every
 * machine 0 to 14 once, repair of rows that break that rule, little-endian serialisation, and the
 * resets of the shared tables.
 */
#include "race/best_time_table.h"

#include <array>

#include <gtest/gtest.h>

namespace {

using T = CBestTimeTable;

TEST(BestTimeTable, DefaultRow) {
    const T::Row& row = kDefaultRecordRow;
    // All places start on equal times, so this order is purely the default placing.
    const int order[T::kEntryCount] = {0, 2, 1, 4, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    for (int i = 0; i < T::kEntryCount; ++i) {
        EXPECT_EQ(row[T::kRaceMachine + i], order[i]);
        EXPECT_EQ(row[T::kRaceFrames + i], 32'400);
        EXPECT_EQ(row[T::kRaceCorrection + i], 0);
        EXPECT_EQ(row[T::kRaceStamp + i], 0);
        EXPECT_EQ(row[T::kRaceBoosts + i], 3);
        EXPECT_EQ(row[T::kRaceLaps + i], 3);
        EXPECT_EQ(row[T::kLapMachine + i], order[i]);
        EXPECT_EQ(row[T::kLapFrames + i], 10'800);
        EXPECT_EQ(row[T::kLapCorrection + i], 0);
        EXPECT_EQ(row[T::kLapStamp + i], 0);
    }
    // The default row must itself pass the rule that repair enforces.
    EXPECT_TRUE(IsValidRow(row));
}

TEST(BestTimeTable, IsValidRowWantsEachHalfToHoldEveryMachineOnce) {
    struct Case {
        const char* name;
        int column;
        int32_t value;
        bool valid;
    };
    const Case cases[] = {
        {"race half duplicate", T::kRaceMachine + 3, 0, false},
        {"lap half duplicate", T::kLapMachine + 14, 2, false},
        {"machine 15", T::kRaceMachine + 14, 15, false},
        {"machine -1", T::kLapMachine, -1, false},
        {"a time column changes nothing", T::kRaceFrames + 2, -7, true},
    };
    for (const Case& c : cases) {
        T::Row row = kDefaultRecordRow;
        row[size_t(c.column)] = c.value;
        EXPECT_EQ(IsValidRow(row), c.valid) << c.name;
    }
    T::Row swapped = kDefaultRecordRow;
    std::swap(swapped[T::kLapMachine + 0], swapped[T::kLapMachine + 9]);
    EXPECT_TRUE(IsValidRow(swapped)) << "any order of the machines is valid";
}

// Row 2 only has a changed time and stays valid; row 7 holds machine 0 twice, so it alone is
// counted and replaced.
TEST(BestTimeTable, RepairInvalidRowsReplacesOnlyBadRows) {
    T table;
    table.SetDefaults();
    table[2][T::kRaceFrames] = 1234;
    table[7][T::kRaceMachine + 1] = 0;
    EXPECT_EQ(table.RepairInvalidRows(), 1);
    EXPECT_EQ(table[7], kDefaultRecordRow);
    EXPECT_EQ(table[2][T::kRaceFrames], 1234);
}

TEST(BestTimeTable, SerialisesLittleEndianRowByRow) {
    T table;
    table.SetDefaults();
    // Each word is written as four bytes, least significant first, so 0x04030201 begins 01 02 03
    // 04.
    table[0][0] = 0x04030201;
    // Row 11, column 149 is the last word, so -2 (0xFFFFFFFE) fills the last four bytes; row 1
    // begins at byte 600.
    table[11][149] = -2;
    std::array<uint8_t, T::kSize> bytes{};
    table.Serialize(bytes);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[3], 0x04);
    EXPECT_EQ(bytes[4 * T::kRaceFrames], 32'400 & 0xFF);
    EXPECT_EQ(bytes[600 + 4 * 1], 2) << "row 1, column 1 holds machine 2";
    EXPECT_EQ(bytes[T::kSize - 4], 0xFE);
    EXPECT_EQ(bytes[T::kSize - 1], 0xFF);

    T back;
    back.Deserialize(bytes);
    EXPECT_EQ(back.rows, table.rows);
}

// The three tables and the week word are shared, so the all-time reset at the end keeps later
// tests at defaults.
TEST(BestTimeTable, RestoreDefaultRecordTablesLeavesTheAllTimeTable) {
    AllTimeTable()[4][T::kRaceFrames] = 100;
    ThisWeekTable()[4][T::kRaceFrames] = 101;
    LastWeekTable()[4][T::kRaceFrames] = 102;
    WeekStartWord() = 999;
    RestoreDefaultRecordTables();
    EXPECT_EQ(AllTimeTable()[4][T::kRaceFrames], 100);
    EXPECT_EQ(ThisWeekTable()[4], kDefaultRecordRow);
    EXPECT_EQ(LastWeekTable()[4], kDefaultRecordRow);
    EXPECT_EQ(WeekStartWord(), 0);

    ResetAllRecordTables();
    EXPECT_EQ(AllTimeTable()[4], kDefaultRecordRow);
}

}  // namespace
