// The real game binary, headless, on every course: the test switches start a single race against
// seven computer drivers at start-up with the computer driving the local car, the loop runs
// unthrottled, Space taps through the result screens; the race runs from the countdown to the
// result and back to the menus, "record.txt" is written at the goal and the save file holds the
// race's time as the machine's best.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/game_options.h"
#include "core/input.h"
#include "frame/save_file.h"
#include "race/best_time_table.h"
#include "race/ranking_record.h"
#include "tests/support/run_game.h"
#include "tests/support/temp_dir.h"

namespace {

// Space down and up every four frames: it does nothing in a race and confirms the result screens.
std::string SpaceTaps(int lastFrame) {
    std::string script;
    for (int frame = 5; frame < lastFrame; frame += 4)
        script += std::to_string(frame) + " down SPACE\n" + std::to_string(frame + 2) + " up SPACE\n";
    return script;
}

// The live data a save record's Apply replaces, kept and put back.
struct LiveData {
    CGameOptions options = GameOptions();
    CBestTimeTable allTime = AllTimeTable(), thisWeek = ThisWeekTable(), lastWeek = LastWeekTable();
    int32_t weekStart = WeekStartWord();
    std::array<int32_t, kButtonMapSize> buttons{};
    LiveData() { std::copy(std::begin(InputState().buttonMap), std::end(InputState().buttonMap), buttons.begin()); }
    ~LiveData() {
        GameOptions() = options;
        AllTimeTable() = allTime;
        ThisWeekTable() = thisWeek;
        LastWeekTable() = lastWeek;
        WeekStartWord() = weekStart;
        std::copy(buttons.begin(), buttons.end(), std::begin(InputState().buttonMap));
    }
};

class RaceEndToEnd : public ::testing::TestWithParam<int> {};

TEST_P(RaceEndToEnd, SingleRaceRunsToTheResultWritesTheRecordAndSavesTheBestTime) {
    const int course = GetParam();
    const int machine = course % 11;  // machines 0-10 are in the record
    ScopedTempDir dir;
    const std::string race = std::to_string(course) + "," + std::to_string(machine) + ",0,3";
    const GameRun run = RunGame(dir.path(), SpaceTaps(2000), std::chrono::seconds(240),
                                {{"ZBVN_RACE", race}, {"ZBVN_AUTOPILOT", "1"}, {"ZBVN_UNTHROTTLED", "300"}});
    ASSERT_TRUE(run.finished) << "course " << course << ": the race did not end by itself\n" << run.errors;
    EXPECT_EQ(run.exitCode, 0) << run.errors;

    const std::vector<uint8_t> record = ReadFileBytes("record.txt");
    ASSERT_EQ(record.size(), kRecordTextLength) << "course " << course;
    const std::vector<uint8_t> save = ReadFileBytes(kSaveFileName);
    ASSERT_EQ(save.size(), CSaveRecord::kFileSize);
    CSaveRecord saved;
    saved.Decipher(std::span<const uint8_t, CSaveRecord::kFileSize>(save.data(), CSaveRecord::kFileSize));
    ASSERT_TRUE(saved.IsValid());

    // The machine's race entry of the course holds a three-lap time under the default nine minutes.
    const size_t row = CSaveRecord::kAllTimeAt + size_t(course) * CBestTimeTable::kRowWords * 4;
    auto word = [&](int column) { return saved.Word(row + size_t(column) * 4); };
    int position = -1;
    for (int i = 0; i < CBestTimeTable::kEntryCount; ++i)
        if (word(CBestTimeTable::kRaceMachine + i) == machine) position = i;
    ASSERT_GE(position, 0);
    const int32_t frames = word(CBestTimeTable::kRaceFrames + position);
    EXPECT_LT(frames, kDefaultRaceFrames) << "course " << course;
    EXPECT_GT(frames, 3 * 20 * 60) << "three laps take more than a minute";
    EXPECT_EQ(word(CBestTimeTable::kRaceLaps + position), 3);
    EXPECT_EQ(position, 0) << "the only time under nine minutes is the course's best";

    // "record.txt" is the record of exactly those tables and that player.
    LiveData live;
    saved.Apply();
    std::filesystem::create_directory("again");
    std::filesystem::current_path("again");
    ASSERT_EQ(WriteRecordFile(), platform::SaveResult::Saved);
    EXPECT_EQ(ReadFileBytes("record.txt"), record) << "course " << course;
    std::filesystem::current_path("..");
}

INSTANTIATE_TEST_SUITE_P(EveryCourse, RaceEndToEnd, ::testing::Range(0, 12));

}  // namespace
