// Times as shown, insertion into the best-time tables, submissions and the weekly roll-over.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <random>

#include "core/scene_state.h"
#include "race/best_time_table.h"

namespace {

using T = CBestTimeTable;

TEST(FramesToTime, ShowsMinutesSecondsAndMilliseconds) {
    struct Case { int32_t frames, correction; RecordTime shown; };
    constexpr Case kCases[] = {
        {60, 0, {0, 1, 0}},
        {61, 0, {0, 1, 16}},
        {60, 5, {0, 0, 995}},        // the borrow takes one second
        {3'600, 0, {1, 0, 0}},
        {35'998, 0, {9, 59, 966}},
        {35'999, 0, {9, 59, 999}},   // capped
        {36'000, 0, {9, 59, 999}},
        {40'000, 0, {9, 59, 999}},
        {0, 1'001, {0, 0, 0}},       // below zero shows as zero
        {0, 2'000'000'000, {0, 0, 0}},  // a huge correction ends without spinning
        // A correction below -999 (only a file holds one) carries whole seconds and minutes.
        {60, -1'500, {0, 2, 500}},
        {3'540, -1'000, {1, 0, 0}},
        {600, -999, {0, 10, 999}},
        {35'000, -60'000, {9, 59, 999}},  // carried past ten minutes
        {60, INT32_MIN, {9, 59, 999}},
    };
    // FramesToTime is called again only to print each part of the result when a case fails.
    for (const Case& c : kCases)
        EXPECT_EQ(FramesToTime(c.frames, c.correction), c.shown)
            << c.frames << " frames, correction " << c.correction << ": got " << FramesToTime(c.frames, c.correction).minutes
            << "'" << FramesToTime(c.frames, c.correction).seconds << "\"" << FramesToTime(c.frames, c.correction).milliseconds;
}

// Whatever a file holds, every part of a shown time stays in its digits (the HUD picks one digit
// sprite per digit).
TEST(FramesToTime, EveryCorrectionGivesDigitsInRange) {
    // The fixed seed makes every run draw the same 20,000 pairs.
    std::mt19937 random(32);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    for (int i = 0; i < 20'000; ++i) {
        // A third of the frame counts come from the whole int32 range and the rest from 0 to
        // 36,099, which spans the cap.
        const int32_t frames = i % 3 == 0 ? any(random) : int32_t(random() % 36'100);
        // Half the corrections come from the whole int32 range and the rest from -2,000 to 2,000,
        // which covers both the borrow and the carry.
        const int32_t correction = i % 2 == 0 ? any(random) : int32_t(random() % 4'001) - 2'000;
        const RecordTime t = FramesToTime(frames, correction);
        ASSERT_TRUE(t.minutes >= 0 && t.minutes <= 9 && t.seconds >= 0 && t.seconds <= 59 && t.milliseconds >= 0 &&
                    t.milliseconds <= 999)
            << frames << " frames, correction " << correction << ": " << t.minutes << "'" << t.seconds << "\""
            << t.milliseconds;
    }
}

// The machines of a row's race half, in position order.
std::array<int32_t, T::kEntryCount> RaceOrder(const T::Row& row) {
    // Only the machine columns are copied, so two race halves can be compared by placing alone.
    std::array<int32_t, T::kEntryCount> order{};
    for (int i = 0; i < T::kEntryCount; ++i) order[size_t(i)] = row[size_t(T::kRaceMachine + i)];
    return order;
}

// Each case starts from defaults, where every machine holds 32,400 frames, and inserts into row 4.
// The result is the new place, or -1 when the time is refused. A machine has one entry, which
// moves up only past entries that are strictly slower. Entries are ordered by the time as shown
// (frames converted to milliseconds, less the correction), not by raw frames.
TEST(InsertRaceTime, Scenarios) {
    struct Step { int machine; int32_t frames, correction; int expected; };
    struct Case { const char* what; std::vector<Step> steps; };
    const Case kCases[] = {
        {"first time under nine minutes goes to the top", {{14, 20'000, 0, 0}}},
        {"slower than its own entry is refused", {{5, 32'401, 0, -1}}},
        {"equal time is accepted in place", {{5, 32'400, 0, 5}}},
        {"better than itself but not the ones above keeps its place",
         {{0, 10'000, 0, 0}, {2, 11'000, 0, 1}, {1, 12'000, 0, 2}, {1, 11'500, 0, 2}}},
        {"ties do not reorder", {{0, 10'000, 0, 0}, {2, 10'000, 0, 1}}},
        {"passes only the slower entries", {{0, 10'000, 0, 0}, {2, 20'000, 0, 1}, {4, 15'000, 0, 1}}},
        {"a machine the row does not hold", {{15, 1'000, 0, -1}, {-1, 1'000, 0, -1}}},
        // 3,000 frames are 50"000: less 10 ms is faster than less 2 ms.
        {"passes an entry of the same frames with a smaller correction", {{0, 3'000, 2, 0}, {2, 3'000, 10, 0}}},
        // 3,001 frames less 20 ms are 49"996, faster than 3,000 frames.
        {"does not pass a faster entry of more frames", {{0, 3'001, 20, 0}, {2, 3'000, 0, 1}}},
        // 3,001 frames less 16 ms show 50"000 too.
        {"a tie as shown does not reorder", {{0, 3'001, 16, 0}, {2, 3'000, 0, 1}}},
    };
    for (const Case& c : kCases) {
        T table;
        table.SetDefaults();
        // The last three arguments are the stamp, the boosts and the laps, as the next test reads
        // them back.
        for (const Step& s : c.steps)
            EXPECT_EQ(InsertRaceTime(table, 4, s.machine, s.frames, s.correction, 99, 7, 5), s.expected)
                << c.what << ": machine " << s.machine;
        // However the steps went, the race half must still hold each machine exactly once.
        EXPECT_TRUE(IsValidRow(table[4])) << c.what;
    }
}

TEST(InsertRaceTime, MovesWholeEntriesWithBoostsAndLaps) {
    T table;
    table.SetDefaults();
    // 20,000 frames beat every default 32,400, so machine 9 takes place 0 and every lower entry
    // moves down one place.
    ASSERT_EQ(InsertRaceTime(table, 2, 9, 20'000, 12, 555, 1, 8), 0);
    const T::Row& row = table[2];
    EXPECT_EQ(row[T::kRaceMachine], 9);
    EXPECT_EQ(row[T::kRaceFrames], 20'000);
    EXPECT_EQ(row[T::kRaceCorrection], 12);
    EXPECT_EQ(row[T::kRaceStamp], 555);
    EXPECT_EQ(row[T::kRaceBoosts], 1);
    EXPECT_EQ(row[T::kRaceLaps], 8);
    // Machine 0 moved down one place with its own boosts and laps.
    EXPECT_EQ(row[T::kRaceMachine + 1], 0);
    EXPECT_EQ(row[T::kRaceBoosts + 1], kDefaultBoosts);
    EXPECT_EQ(row[T::kRaceLaps + 1], kDefaultLaps);
    EXPECT_EQ(table[3], kDefaultRecordRow) << "other courses are untouched";
}

TEST(InsertBestLap, UsesTheLapHalfOnly) {
    T table;
    table.SetDefaults();
    // The arguments are row 7, machine 12, 3,000 frames, correction 0 and stamp 42. That time
    // beats the default lap of 10,800 frames, so the machine goes to the top.
    EXPECT_EQ(InsertBestLap(table, 7, 12, 3'000, 0, 42), 0);
    EXPECT_EQ(table[7][T::kLapMachine], 12);
    EXPECT_EQ(table[7][T::kLapStamp], 42);
    EXPECT_EQ(RaceOrder(table[7]), RaceOrder(kDefaultRecordRow));
}

TEST(InsertRaceTime, RandomSequencesKeepEachHalfASortedPermutation) {
    std::mt19937 random(20261212);
    for (int round = 0; round < 50; ++round) {
        T table;
        table.SetDefaults();
        for (int i = 0; i < 200; ++i) {
            const int machine = int(random() % 15);
            // Frames from 1,000 to 40,999 fall on both sides of the default race and lap times, so
            // some inserts are refused.
            const int32_t frames = int32_t(1'000 + random() % 40'000);
            if (random() % 2)
                InsertRaceTime(table, 0, machine, frames, 0, i, int32_t(random() % 20), int32_t(random() % 33));
            else
                InsertBestLap(table, 0, machine, frames, 0, i);
        }
        ASSERT_TRUE(IsValidRow(table[0])) << "round " << round;
        for (int p = 1; p < T::kEntryCount; ++p) {
            // Every correction is zero, so the order as shown is the order of the frame columns,
            // which must not decrease down the places.
            ASSERT_LE(table[0][T::kRaceFrames + p - 1], table[0][T::kRaceFrames + p]) << "round " << round;
            ASSERT_LE(table[0][T::kLapFrames + p - 1], table[0][T::kLapFrames + p]) << "round " << round;
        }
    }
}

// Week starts are taken in local time, so the zone is pinned and then restored or unset
// afterwards. The shared tables are reset around each test.
class WeeklyTables : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        savedTz_ = tz ? tz : "";
        hadTz_ = tz != nullptr;
        setenv("TZ", "JST-9", 1);  // a fixed zone, nine hours east of UTC
        // tzset makes the C library read the TZ just set.
        tzset();
        ResetAllRecordTables();
    }
    void TearDown() override {
        if (hadTz_) setenv("TZ", savedTz_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
        ResetAllRecordTables();
    }
    std::string savedTz_;
    bool hadTz_ = false;
};

// 2026-12-16 12:00:00 in the zone above is a Wednesday; its week began on Sunday 2026-12-13
// 00:00 there, which is 2026-12-12 15:00:00 UTC.
constexpr int64_t kWednesday = 1'797'390'000;
// The two differ by 302,400 seconds, the three and a half days from Sunday midnight to Wednesday
// noon.
constexpr int64_t kWeekStart = 1'797'087'600;

TEST_F(WeeklyTables, WeekStartsOnSundayMidnightLocalTime) { EXPECT_EQ(WeekStartOf(kWednesday), kWeekStart); }

// Machine 3 at 1,000 frames takes place 0 of row 5. A stored week equal to the current one keeps
// it; exactly one week earlier moves it to last week; anything older, or zero, leaves it in
// neither table. In every case the word then holds the current week start.
TEST_F(WeeklyTables, RollOverByHowLongAgoTheStoredWeekBegan) {
    struct Case { const char* what; int64_t stored; bool thisWeekKept, movedToLastWeek; };
    const Case kCases[] = {
        {"same week", kWeekStart, true, false},
        {"last week", kWeekStart - 7 * 86'400, false, true},
        {"two weeks ago", kWeekStart - 14 * 86'400, false, false},
        {"never (a reset)", 0, false, false},
    };
    for (const Case& c : kCases) {
        ResetAllRecordTables();
        ASSERT_EQ(InsertRaceTime(ThisWeekTable(), 5, 3, 1'000, 0, 1, 1, 3), 0);
        WeekStartWord() = int32_t(c.stored);
        RollOverWeeklyTables(kWednesday);
        EXPECT_EQ(ThisWeekTable()[5][T::kRaceMachine] == 3, c.thisWeekKept) << c.what;
        EXPECT_EQ(LastWeekTable()[5][T::kRaceMachine] == 3, c.movedToLastWeek) << c.what;
        EXPECT_EQ(WeekStartWord(), int32_t(kWeekStart)) << c.what;
    }
}

// After 2038 the week start no longer fits a signed 32-bit word: 2040-02-15 12:00 (a Wednesday)
// in the zone above, its week beginning on Sunday 2040-02-12 00:00 there.
TEST_F(WeeklyTables, RollOverKeepsWorkingPast2038) {
    constexpr int64_t kLaterWednesday = 2'212'887'600;
    // This start is beyond INT32_MAX, so the word holds only its low 32 bits. The value is cast
    // through uint32_t when stored and compared the same way when read back.
    constexpr int64_t kLaterWeekStart = 2'212'585'200;
    ASSERT_EQ(WeekStartOf(kLaterWednesday), kLaterWeekStart);
    struct Case { const char* what; int64_t stored; bool thisWeekKept, movedToLastWeek; };
    const Case kCases[] = {
        {"same week", kLaterWeekStart, true, false},
        {"last week", kLaterWeekStart - 7 * 86'400, false, true},
        {"a week before 2038", kWeekStart, false, false},
    };
    for (const Case& c : kCases) {
        ResetAllRecordTables();
        ASSERT_EQ(InsertRaceTime(ThisWeekTable(), 5, 3, 1'000, 0, 1, 1, 3), 0);
        WeekStartWord() = int32_t(uint32_t(c.stored));
        RollOverWeeklyTables(kLaterWednesday);
        EXPECT_EQ(ThisWeekTable()[5][T::kRaceMachine] == 3, c.thisWeekKept) << c.what;
        EXPECT_EQ(LastWeekTable()[5][T::kRaceMachine] == 3, c.movedToLastWeek) << c.what;
        EXPECT_EQ(uint32_t(WeekStartWord()), uint32_t(kLaterWeekStart)) << c.what;
    }
}

TEST_F(WeeklyTables, SubmissionEntersAllTimeAndThisWeek) {
    SceneState().race.course = 9;
    SceneState().race.machine = 6;
    // The course and machine come from the shared scene state, and the given time becomes the
    // stamp in both tables.
    EXPECT_EQ(SubmitRaceTime(kWednesday, 20'000, 3, 2, 5), 0);
    EXPECT_EQ(AllTimeTable()[9][T::kRaceMachine], 6);
    EXPECT_EQ(ThisWeekTable()[9][T::kRaceMachine], 6);
    EXPECT_EQ(AllTimeTable()[9][T::kRaceStamp], int32_t(kWednesday));
    EXPECT_EQ(SubmitBestLap(kWednesday, 99'999, 0), -1) << "slower than the default lap";
    // The scene state is shared, so the race setup is cleared for later tests.
    SceneState().race = CRaceSetup{};
}

}  // namespace
