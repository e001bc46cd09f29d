#pragma once
// Best-time tables: for every course the best race time and best lap time of each machine type,
// kept in order of time, in three process-wide tables (all time, this week, last week) and the
// week-start word that goes with the weekly tables. Storage, defaults and checks only; this code
// never touches files (the save file stores the tables through Serialize / Deserialize).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

class CBestTimeTable {
public:
    static constexpr int kCourseCount = 12;
    static constexpr int kEntryCount = 15;  // one race entry and one lap entry per machine type
    static constexpr int kRowWords = 150;
    static constexpr size_t kSize = size_t(kCourseCount) * kRowWords * 4;  // bytes when stored

    // First column of each group of kEntryCount columns in a row; entry i of a group is at
    // group + i. Position 0 is the fastest.
    static constexpr int kRaceMachine = 0;       // machine type of race entry
    static constexpr int kRaceFrames = 15;       // race time in frames of 1/60 s
    static constexpr int kRaceCorrection = 30;   // milliseconds subtracted from the frame time
    static constexpr int kRaceStamp = 45;        // time() when the entry was set
    static constexpr int kRaceBoosts = 60;       // boosts used in that race
    static constexpr int kRaceLaps = 75;         // laps of that race
    static constexpr int kLapMachine = 90;       // machine type of best-lap entry
    static constexpr int kLapFrames = 105;
    static constexpr int kLapCorrection = 120;
    static constexpr int kLapStamp = 135;

    using Row = std::array<int32_t, kRowWords>;

    std::array<Row, kCourseCount> rows{};

    Row& operator[](int course) { return rows[size_t(course)]; }
    const Row& operator[](int course) const { return rows[size_t(course)]; }

    // Every row = the default row.
    void SetDefaults();
    // Replaces each row that fails IsValidRow by the default row; returns how many were replaced.
    int RepairInvalidRows();

    // Little-endian, row by row, column by column: exactly kSize bytes.
    void Serialize(std::span<uint8_t, kSize> out) const;
    void Deserialize(std::span<const uint8_t, kSize> in);
};

// Machine order of the default row, in both halves.
inline constexpr std::array<int32_t, CBestTimeTable::kEntryCount> kDefaultMachineOrder = {
    0, 2, 1, 4, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
inline constexpr int32_t kDefaultRaceFrames = 32'400;  // 9'00"000
inline constexpr int32_t kDefaultLapFrames = 10'800;   // 3'00"000
inline constexpr int32_t kDefaultBoosts = 3;
inline constexpr int32_t kDefaultLaps = 3;

constexpr CBestTimeTable::Row MakeDefaultRecordRow() {
    using T = CBestTimeTable;
    T::Row row{};  // corrections and stamps 0
    for (int i = 0; i < T::kEntryCount; ++i) {
        row[T::kRaceMachine + i] = kDefaultMachineOrder[size_t(i)];
        row[T::kRaceFrames + i] = kDefaultRaceFrames;
        row[T::kRaceBoosts + i] = kDefaultBoosts;
        row[T::kRaceLaps + i] = kDefaultLaps;
        row[T::kLapMachine + i] = kDefaultMachineOrder[size_t(i)];
        row[T::kLapFrames + i] = kDefaultLapFrames;
    }
    return row;
}

// The same for all courses.
inline constexpr CBestTimeTable::Row kDefaultRecordRow = MakeDefaultRecordRow();

// True when each half of the row (race machine columns and lap machine columns) holds every
// machine type 0..14 exactly once, as insertion relies on.
bool IsValidRow(const CBestTimeTable::Row& row);

// The process-wide tables and the week-start word (time() of the start of the week the weekly
// tables belong to; 0 after a reset). They start with the default rows and a word of 0.
CBestTimeTable& AllTimeTable();
CBestTimeTable& ThisWeekTable();
CBestTimeTable& LastWeekTable();
int32_t& WeekStartWord();

// Week-start word = 0; this week's and last week's tables = the default rows. The all-time table
// is not touched.
void RestoreDefaultRecordTables();

// All three tables = the default rows and week-start word = 0 (a save file failed to load).
void ResetAllRecordTables();

// ---- times and insertion ----------------------------------------------------------------------

// A time as shown: minutes, seconds, milliseconds.
struct RecordTime {
    int minutes, seconds, milliseconds;
    bool operator==(const RecordTime&) const = default;
};

// Frames of 1/60 s less a millisecond correction, as shown; 36,000 frames or more, and anything
// of ten minutes or more, show as 9'59"999, anything below zero as 0'00"000. Any correction gives
// minutes 0-9, seconds 0-59 and milliseconds 0-999.
RecordTime FramesToTime(int32_t frames, int32_t correction);
void FramesToTime(int32_t frames, int32_t correction, int& minutes, int& seconds, int& milliseconds);

// Offers a race time (or a best lap) of machine on course to the table: the machine's own entry
// takes the time when it is not slower as shown, then moves up past every entry that is slower as
// shown (frames less the correction); an entry shown equal stays above it.
// Returns the machine's position 0-14, or -1 when the time is slower than its entry, the course or
// machine is out of range, or the row does not hold the machine.
int InsertRaceTime(CBestTimeTable& table, int course, int machine, int32_t frames, int32_t correction,
                   int32_t stamp, int32_t boosts, int32_t laps);
int InsertBestLap(CBestTimeTable& table, int course, int machine, int32_t frames, int32_t correction,
                  int32_t stamp);
// The same for the course and machine of the current race set-up.
int InsertRaceTime(CBestTimeTable& table, int32_t frames, int32_t correction, int32_t stamp, int32_t boosts,
                   int32_t laps);
int InsertBestLap(CBestTimeTable& table, int32_t frames, int32_t correction, int32_t stamp);

// At a goal: rolls the weekly tables over for now, inserts into the all-time table and then this
// week's; returns the all-time position or -1. The clock is time() unless given.
int SubmitRaceTime(int32_t frames, int32_t correction, int32_t boosts, int32_t laps);
int SubmitBestLap(int32_t frames, int32_t correction);
int SubmitRaceTime(int64_t now, int32_t frames, int32_t correction, int32_t boosts, int32_t laps);
int SubmitBestLap(int64_t now, int32_t frames, int32_t correction);

// Moves this week to last week when a new week has begun (both reset when more than one week has
// passed) and stores the start of the current week, Sunday 00:00 local time.
void RollOverWeeklyTables(int64_t now);
// Sunday 00:00:00 local time of the week of now.
int64_t WeekStartOf(int64_t now);
