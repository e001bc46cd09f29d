// The real game binary, headless, over three runs in one directory: a name spelled on the name
// entry's wheel; a time trial the computer drives, whose goal writes "record.txt" with that name
// and whose replay is saved from the menu after the race; and that replay found in the watch list
// and played (the race screen's clock runs under its REPLAY banner).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/crc32.h"
#include "race/ranking_record.h"
#include "race/replay_bank.h"
#include "tests/support/scripted_run.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kStepsPerFrame = 4;
constexpr int kNameItem = 5, kReplayItem = 4;  // of the main menu
constexpr int kSavedSlot = 1;                  // the save menu's third row
constexpr const char* kTimeTrial = "4,0,1,1";  // course 4, machine 0, one car, one lap

// The sealed record's bytes from its text, the CRC checked: the 5,368-byte blob, or nothing.
std::optional<std::vector<uint8_t>> OpenRecord(const std::string& text) {
    constexpr std::string_view kSymbols = "q7hw3ncxbfmr0ukvt8ja2pgdzs5ilye6";
    std::vector<uint8_t> sealed;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const size_t symbol = kSymbols.find(c);
        if (symbol == std::string_view::npos) return std::nullopt;
        bits = bits << 5 | uint32_t(symbol);
        count += 5;
        if (count >= 8) {
            count -= 8;
            sealed.push_back(uint8_t(bits >> count));
        }
    }
    if (sealed.size() != kRecordBlobSize + 4) return std::nullopt;
    const uint32_t crc = uint32_t(sealed[0]) << 24 | uint32_t(sealed[1]) << 16 | uint32_t(sealed[2]) << 8 | sealed[3];
    const uint32_t key = crc << 16 | crc >> 16;
    std::vector<uint8_t> blob(kRecordBlobSize);
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = sealed[4 + i] ^ uint8_t(key >> (8 * (i % 4)));
    if (ComputeCrc(blob) != crc) return std::nullopt;
    return blob;
}

std::string ReadText(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

int32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
    return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                   uint32_t(bytes[at + 3]) << 24);
}

TEST(NameReplayE2E, NameOnTheWheelReachesTheRecordAndTheSavedReplayPlaysFromTheList) {
    ScopedTempDir dir;
    ASSERT_TRUE(WriteSaveFor1024());

    // 1. "UNKNOWN" deleted with A, "ZED" spelled on the wheel, accepted.
    InputScriptBuilder name(kStepsPerFrame);
    ToMainMenu(name);
    ChooseMainItem(name, kNameItem);
    name.Wait(60).Press("A", 7);
    name.Press("LEFT", 7).Press("RETURN");    // A to Z, backwards round the wheel
    name.Press("RIGHT", 11).Press("RETURN");  // Z on to E
    name.Press("LEFT").Press("RETURN");       // D
    name.Press("DOWN").Press("RETURN").Wait(150).Press("ESCAPE");
    GameRun run = RunScripted(dir.path(), name, {});
    ASSERT_TRUE(run.finished) << run.errors;
    EXPECT_STREQ(ReadSave().options.GetPlayerName(), "ZED");

    // 2. The time trial, driven by the computer. Down, Down, Space every 200 steps: the Space
    // that lands in the goal's banner skips it; in the save menu the next two Downs reach the
    // third row (slot 1) and Space saves; in the retry menu two Downs come back to NO.
    InputScriptBuilder race(kStepsPerFrame);
    race.At(600);
    for (int i = 0; i < 200; ++i) race.Press("DOWN", 2, 40).Press("SPACE", 1, 120);
    run = RunScripted(dir.path(), race, {}, {{"ZBVN_RACE", kTimeTrial}, {"ZBVN_AUTOPILOT", "1"}});
    ASSERT_TRUE(run.finished) << "the race ended and the program with it\n" << run.errors;

    const std::string record = ReadText(dir.path() / "record.txt");
    EXPECT_EQ(record.size(), kRecordTextLength);
    const std::optional<std::vector<uint8_t>> blob = OpenRecord(record);
    ASSERT_TRUE(blob.has_value()) << "record.txt decodes and its CRC holds";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob->data()), 9), std::string("ZED\0\0\0\0\0\0", 9));

    const std::vector<uint8_t> replay = ReadFileBytes(dir.path() / FormatReplayFileName(kSavedSlot));
    ASSERT_EQ(replay.size(), kReplayHeaderSize + kReplayTrackSize) << "one car's replay in slot 1";
    EXPECT_EQ(Word(replay, 12), 1) << "game mode";
    EXPECT_EQ(Word(replay, 24), 4) << "course";
    EXPECT_EQ(Word(replay, kReplayHeaderSize + 4), 0) << "machine";
    EXPECT_STREQ(reinterpret_cast<const char*>(&replay[kReplayHeaderSize + 12]), "ZED");

    // 3. The replay menu's watch list: slot 1 chosen and played, then paused and quit.
    InputScriptBuilder watch(kStepsPerFrame);
    ToMainMenu(watch);
    ChooseMainItem(watch, kReplayItem);
    watch.Wait(130).Press("RETURN").Wait(80).Press("DOWN").Wait(60);
    const int listShot = watch.Frame();
    watch.Wait(8).Press("RETURN").Wait(600);
    const int playShot = watch.Frame();
    watch.Wait(240);
    const int laterShot = watch.Frame();
    watch.Wait(8).Press("RETURN").Wait(30).Press("DOWN").Press("SPACE").Wait(200).Press("ESCAPE");
    run = RunScripted(dir.path(), watch, {listShot, playShot, laterShot});
    ASSERT_TRUE(run.finished) << run.errors;

    // The list at 1024x768 (1.6 pixels a layout unit): row 1 under the cursor shows the replay's
    // line with its "TA" label; row 0 shows "NO DATA" and no label.
    const Screenshot list(ShotPath(dir.path(), listShot));
    ASSERT_TRUE(list.Valid());
    auto bright = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    auto lit = [](Rgb c) { return c.r > 60 && c.g > 60 && c.b > 60; };
    EXPECT_GT(list.Count(840, 190, 900, 222, bright), 40) << "row 1's game mode label";
    EXPECT_GT(list.Count(270, 190, 830, 222, bright), 300) << "row 1's machine, player and course";
    EXPECT_EQ(list.Count(840, 150, 900, 176, lit), 0) << "row 0 has no label";
    EXPECT_GT(list.Count(470, 150, 620, 176, lit), 40) << "row 0: NO DATA";

    // The replay plays: the race screen's REPLAY banner, and its clock running on between the two
    // frames.
    const Screenshot play(ShotPath(dir.path(), playShot)), later(ShotPath(dir.path(), laterShot));
    ASSERT_TRUE(play.Valid() && later.Valid());
    auto red = [](Rgb c) { return c.r > 100 && c.r > c.g + 60 && c.r > c.b + 40; };
    EXPECT_GT(play.Count(0, 15, 130, 50, red), 400) << "the REPLAY banner";
    EXPECT_GT(CountDiffering(play, later, 920, 28, 1000, 48), 20) << "the clock runs";
}

}  // namespace
