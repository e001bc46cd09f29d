/*
 * Keeps the three process-wide best-time tables and the week-start word, checks and serializes
 * their rows, converts frame counts to shown times, and inserts new times. A submission first
 * calls RollOverWeeklyTables, which compares the stored week start with the start of the current
 * week. It then inserts the time into the all-time table and into this week's table. Insertion
 * finds the machine's own entry in one half of a row, overwrites it when the new time is not
 * slower as shown, and moves it up by swapping whole entries. IsValidRow's rule that each half
 * holds every machine once is what lets insertion find that entry.
 */
#include "race/best_time_table.h"

#include <bitset>
#include <ctime>
#include <utility>

#include "core/byte_io.h"
#include "core/scene_state.h"

// 12 courses of 150 words, 4 bytes each.
static_assert(CBestTimeTable::kSize == 7'200);
// The lap stamp group is the last group and ends exactly at the end of the row.
static_assert(CBestTimeTable::kLapStamp + CBestTimeTable::kEntryCount == CBestTimeTable::kRowWords);

namespace {

// constexpr, so that the globals below can be constinit.
constexpr CBestTimeTable MakeDefaultTable() {
    CBestTimeTable table;
    for (auto& row : table.rows) row = kDefaultRecordRow;
    return table;
}

// Built at compile time, so the tables hold default rows before any dynamic initializer runs.
constinit CBestTimeTable g_allTime = MakeDefaultTable();
constinit CBestTimeTable g_thisWeek = MakeDefaultTable();
constinit CBestTimeTable g_lastWeek = MakeDefaultTable();
// A word of 0 lies more than ten and a half days before any current week start, so the first
// rollover resets both weekly tables.
constinit int32_t g_weekStart = 0;

// True when the kEntryCount columns starting at first hold each machine 0 to 14 exactly once. A
// negative value, a value that is too large, or a repeated value fails, as in a half that starts
// 0, 0.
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

// Checks at compile time that the default order also fills the lap half of the last course: its
// entry 1 is machine 2, as kDefaultMachineOrder gives.
static_assert(MakeDefaultTable().rows[11][CBestTimeTable::kLapMachine + 1] == 2);

void CBestTimeTable::SetDefaults() {
    for (auto& row : rows) row = kDefaultRecordRow;
}

// An invalid row is replaced whole, its times included; it is not patched.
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

// Words are read in Serialize's order and taken as they are, so a row may fail IsValidRow until
// RepairInvalidRows runs.
void CBestTimeTable::Deserialize(std::span<const uint8_t, kSize> in) {
    ByteReader reader(in);
    for (auto& row : rows)
        for (int32_t& word : row) word = reader.I32();
}

bool IsValidRow(const CBestTimeTable::Row& row) {
    return IsMachinePermutation(row, CBestTimeTable::kRaceMachine) &&
           IsMachinePermutation(row, CBestTimeTable::kLapMachine);
}

// These return references to the globals, so callers read and change the tables in place.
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

// ---- times and insertion ----------------------------------------------------------------------

namespace {

// Shown for the frame cap and for any result of ten minutes or more.
constexpr RecordTime kLongestShown{9, 59, 999};
// Ten minutes of frames at 60 a second.
constexpr int32_t kFrameCap = 36'000;

// Columns of one half of a row: the machine column first; the race half also moves its boosts
// and laps with the entry, so an entry always moves whole.
struct Half {
    // Start columns of the groups in one half of a row, used by Insert and SwapEntries.
    int machine, frames, correction, stamp;
    int extra[2];  // further columns of the race half; -1 where the lap half has none
};
constexpr Half kRaceHalf{CBestTimeTable::kRaceMachine, CBestTimeTable::kRaceFrames, CBestTimeTable::kRaceCorrection,
                         CBestTimeTable::kRaceStamp, {CBestTimeTable::kRaceBoosts, CBestTimeTable::kRaceLaps}};
constexpr Half kLapHalf{CBestTimeTable::kLapMachine, CBestTimeTable::kLapFrames, CBestTimeTable::kLapCorrection,
                        CBestTimeTable::kLapStamp, {-1, -1}};

// Compares minutes, then seconds, then milliseconds. Equal shown times are not slower, so a tie
// never counts as slower.
bool ShownSlower(const RecordTime& a, const RecordTime& b) {
    if (a.minutes != b.minutes) return a.minutes > b.minutes;
    if (a.seconds != b.seconds) return a.seconds > b.seconds;
    return a.milliseconds > b.milliseconds;
}

// Swaps entries a and b in every column of the half, skipping the lap half's -1 columns, so each
// entry moves whole.
void SwapEntries(CBestTimeTable::Row& row, const Half& half, int a, int b) {
    for (int column : {half.machine, half.frames, half.correction, half.stamp, half.extra[0], half.extra[1]}) {
        if (column >= 0) std::swap(row[size_t(column + a)], row[size_t(column + b)]);
    }
}

// Returns -1 for a course out of range or a machine not found in the half; in a valid row, this
// also covers machine numbers outside 0 to 14.
int Insert(CBestTimeTable& table, const Half& half, int course, int machine, int32_t frames, int32_t correction,
           int32_t stamp, const int32_t (&extra)[2]) {
    if (course < 0 || course >= CBestTimeTable::kCourseCount) return -1;
    CBestTimeTable::Row& row = table[course];
    int p = -1;
    for (int i = 0; i < CBestTimeTable::kEntryCount; ++i) {
        if (row[size_t(half.machine + i)] == machine) {
            p = i;
            break;
        }
    }
    if (p < 0) return -1;
    const RecordTime shown = FramesToTime(frames, correction);
    const auto shownAt = [&](int h) {
        return FramesToTime(row[size_t(half.frames + h)], row[size_t(half.correction + h)]);
    };
    // A time shown equal to the entry's replaces it: an entry at 1'02"050 offered 1'02"050 again
    // takes the new frames, correction and stamp.
    if (ShownSlower(shown, shownAt(p))) return -1;

    row[size_t(half.frames + p)] = frames;
    row[size_t(half.correction + p)] = correction;
    row[size_t(half.stamp + p)] = stamp;
    for (int k = 0; k < 2; ++k)
        if (half.extra[k] >= 0) row[size_t(half.extra[k] + p)] = extra[k];

    // Up past every entry that is slower as shown (the measure that accepted the time), whole
    // entries by adjacent swaps; the first entry that is not slower stops it, so ties never reorder
    // and no entry is lost or doubled.
    while (p > 0 && ShownSlower(shownAt(p - 1), shown)) {
        SwapEntries(row, half, p - 1, p);
        --p;
    }
    return p;
}

}  // namespace

// Worked example: 3,723 frames with correction 0 give 1 minute, 62 % 60 = 2 seconds and 62,050 %
// 1,000 = 50 milliseconds, so 1'02"050. With 60 frames and correction 250, the milliseconds are 0
// - 250, one second is borrowed, and the result is 0'00"750.
RecordTime FramesToTime(int32_t frames, int32_t correction) {
    if (frames == kFrameCap) return kLongestShown;
    int64_t minutes = (frames / 3'600) % 100;
    int64_t seconds = (frames / 60) % 60;
    // Milliseconds come from the whole frame count at 1000/60 each, truncated, before the
    // correction is taken off.
    int64_t milliseconds = int64_t(double(frames) * 16.666666666666668) % 1'000 - int64_t(correction);
    // Borrow without looping: a large correction must not spin.
    if (milliseconds < 0) {
        // Division rounded up borrows every needed second in one step: -2,300 milliseconds borrows
        // 3 seconds and leaves 700.
        const int64_t borrow = (-milliseconds + 999) / 1'000;
        seconds -= borrow;
        milliseconds += borrow * 1'000;
    }
    if (seconds < 0) {
        const int64_t borrow = (-seconds + 59) / 60;
        minutes -= borrow;
        seconds += borrow * 60;
    }
    // A correction below -999 (a file may hold any) carries whole seconds, so that every shown
    // part stays in its digits.
    seconds += milliseconds / 1'000;
    // For example, correction -1,500 on 0 frames gives 1,500 milliseconds, which carry to
    // 0'01"500.
    milliseconds %= 1'000;
    minutes += seconds / 60;
    seconds %= 60;
    // The caps are checked after the carries, so a negative correction that pushes a time to ten
    // minutes still shows 9'59"999.
    if (frames > kFrameCap - 2 || minutes >= 10) return kLongestShown;
    if (minutes < 0) return RecordTime{0, 0, 0};  // a correction larger than the time itself
    return RecordTime{int(minutes), int(seconds), int(milliseconds)};
}

void FramesToTime(int32_t frames, int32_t correction, int& minutes, int& seconds, int& milliseconds) {
    const RecordTime t = FramesToTime(frames, correction);
    minutes = t.minutes;
    seconds = t.seconds;
    milliseconds = t.milliseconds;
}

int InsertRaceTime(CBestTimeTable& table, int course, int machine, int32_t frames, int32_t correction,
                   int32_t stamp, int32_t boosts, int32_t laps) {
    return Insert(table, kRaceHalf, course, machine, frames, correction, stamp, {boosts, laps});
}

int InsertBestLap(CBestTimeTable& table, int course, int machine, int32_t frames, int32_t correction,
                  int32_t stamp) {
    // The lap half has no extra columns, so the zeros passed here are never written.
    return Insert(table, kLapHalf, course, machine, frames, correction, stamp, {0, 0});
}

int InsertRaceTime(CBestTimeTable& table, int32_t frames, int32_t correction, int32_t stamp, int32_t boosts,
                   int32_t laps) {
    // Course and machine come from the current race set-up in SceneState.
    const CRaceSetup& race = SceneState().race;
    return InsertRaceTime(table, race.course, race.machine, frames, correction, stamp, boosts, laps);
}

int InsertBestLap(CBestTimeTable& table, int32_t frames, int32_t correction, int32_t stamp) {
    const CRaceSetup& race = SceneState().race;
    return InsertBestLap(table, race.course, race.machine, frames, correction, stamp);
}

int SubmitRaceTime(int64_t now, int32_t frames, int32_t correction, int32_t boosts, int32_t laps) {
    // Rolling over first means a time set in a new week lands in a fresh this-week table, not in
    // the old week's table.
    RollOverWeeklyTables(now);
    // Only the low 32 bits of now fit in the table's words.
    const int32_t stamp = int32_t(now);
    const int position = InsertRaceTime(g_allTime, frames, correction, stamp, boosts, laps);
    // The weekly position is not returned; only the all-time position is.
    InsertRaceTime(g_thisWeek, frames, correction, stamp, boosts, laps);
    return position;
}

int SubmitBestLap(int64_t now, int32_t frames, int32_t correction) {
    RollOverWeeklyTables(now);
    const int32_t stamp = int32_t(now);
    const int position = InsertBestLap(g_allTime, frames, correction, stamp);
    InsertBestLap(g_thisWeek, frames, correction, stamp);
    return position;
}

int SubmitRaceTime(int32_t frames, int32_t correction, int32_t boosts, int32_t laps) {
    return SubmitRaceTime(int64_t(std::time(nullptr)), frames, correction, boosts, laps);
}

int SubmitBestLap(int32_t frames, int32_t correction) {
    return SubmitBestLap(int64_t(std::time(nullptr)), frames, correction);
}

// Subtracts the local weekday and time of day. Wednesday 10:30:15 has tm_wday 3, so going back 3 ×
// 86,400 + 37,815 = 296,415 seconds gives Sunday 00:00:00.
int64_t WeekStartOf(int64_t now) {
    const time_t t = time_t(now);
    tm local{};
    localtime_r(&t, &local);
    return now - (int64_t(local.tm_wday) * 86'400 + int64_t(local.tm_hour) * 3'600 + int64_t(local.tm_min) * 60 +
                  int64_t(local.tm_sec));
}

void RollOverWeeklyTables(int64_t now) {
    // Week starts one week apart differ by 604,800 seconds. A stored start one week old falls
    // between the 3.5-day and 10.5-day bounds, so this week becomes last week. One two weeks old
    // (1,209,600 back) passes the 10.5-day bound, so both weekly tables reset. The current week's
    // own start changes nothing.
    constexpr int64_t kTenAndAHalfDays = 907'200;
    constexpr int64_t kThreeAndAHalfDays = 302'400;
    const int64_t weekStart = WeekStartOf(now);
    // The save file keeps the word in 32 bits: read as unsigned it stays right past 2038, where a
    // signed word would turn negative and wipe both weekly tables at every submission.
    const int64_t stored = int64_t(uint32_t(g_weekStart));
    if (stored < weekStart - kTenAndAHalfDays) {
        RestoreDefaultRecordTables();
    } else if (stored < weekStart - kThreeAndAHalfDays) {
        // This week's table is copied before the restore, because the restore resets g_thisWeek
        // too.
        const CBestTimeTable thisWeek = g_thisWeek;
        RestoreDefaultRecordTables();
        g_lastWeek = thisWeek;
    }
    // Stored as the low 32 bits, which the code above reads back as unsigned.
    g_weekStart = int32_t(uint32_t(weekStart));
}
