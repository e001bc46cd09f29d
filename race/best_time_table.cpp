#include "race/best_time_table.h"

#include <bitset>

#include "frame/byte_io.h"

static_assert(CBestTimeTable::kSize == 7'200);
static_assert(CBestTimeTable::kLapStamp + CBestTimeTable::kEntryCount == CBestTimeTable::kRowWords);

namespace {

constexpr CBestTimeTable MakeDefaultTable() {
    CBestTimeTable table;
    for (auto& row : table.rows) row = kDefaultRecordRow;
    return table;
}

constinit CBestTimeTable g_allTime = MakeDefaultTable();
constinit CBestTimeTable g_thisWeek = MakeDefaultTable();
constinit CBestTimeTable g_lastWeek = MakeDefaultTable();
constinit int32_t g_weekStart = 0;

bool IsMachinePermutation(const CBestTimeTable::Row& row, int first) {
    std::bitset<CBestTimeTable::kEntryCount> seen;
    for (int i = 0; i < CBestTimeTable::kEntryCount; ++i) {
        const int32_t m = row[size_t(first + i)];
        if (m < 0 || m >= CBestTimeTable::kEntryCount || seen.test(size_t(m))) return false;
        seen.set(size_t(m));
    }
    return true;
}

}  // namespace

static_assert(MakeDefaultTable().rows[11][CBestTimeTable::kLapMachine + 1] == 2);

void CBestTimeTable::SetDefaults() {
    for (auto& row : rows) row = kDefaultRecordRow;
}

int CBestTimeTable::RepairInvalidRows() {
    int replaced = 0;
    for (auto& row : rows) {
        if (IsValidRow(row)) continue;
        row = kDefaultRecordRow;
        ++replaced;
    }
    return replaced;
}

void CBestTimeTable::Serialize(std::span<uint8_t, kSize> out) const {
    ByteWriter writer(out);
    for (const auto& row : rows)
        for (int32_t word : row) writer.I32(word);
}

void CBestTimeTable::Deserialize(std::span<const uint8_t, kSize> in) {
    ByteReader reader(in);
    for (auto& row : rows)
        for (int32_t& word : row) word = reader.I32();
}

bool IsValidRow(const CBestTimeTable::Row& row) {
    return IsMachinePermutation(row, CBestTimeTable::kRaceMachine) &&
           IsMachinePermutation(row, CBestTimeTable::kLapMachine);
}

CBestTimeTable& AllTimeTable() { return g_allTime; }
CBestTimeTable& ThisWeekTable() { return g_thisWeek; }
CBestTimeTable& LastWeekTable() { return g_lastWeek; }
int32_t& WeekStartWord() { return g_weekStart; }

void RestoreDefaultRecordTables() {
    g_weekStart = 0;
    g_thisWeek.SetDefaults();
    g_lastWeek.SetDefaults();
}

void ResetAllRecordTables() {
    g_allTime.SetDefaults();
    RestoreDefaultRecordTables();
}
