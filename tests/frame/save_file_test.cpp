#include "frame/save_file.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/effect_options.h"
#include "core/game_options.h"
#include "core/input.h"
#include "platform/durable_file.h"
#include "race/best_time_table.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using T = CBestTimeTable;

constexpr int32_t kDefaultMap[kButtonMapSize] = {2, 3, 0, 1, 5, 4, 8, 9, 6, 7};

std::vector<int32_t> ButtonMap() {
    const auto& map = InputState().buttonMap;
    return {std::begin(map), std::end(map)};
}

// A valid file image of the current live data, altered by edit before it is sealed.
template <typename Edit>
std::vector<uint8_t> ImageWith(Edit edit, bool reseal = true) {
    auto record = std::make_unique<CSaveRecord>();
    record->Capture();
    edit(*record);
    if (reseal) record->Seal();
    std::vector<uint8_t> image(CSaveRecord::kFileSize);
    record->Encipher(std::span<uint8_t, CSaveRecord::kFileSize>(image));
    return image;
}

// Every test works in a fresh directory with the live data at its defaults.
class SaveFile : public ::testing::Test {
protected:
    void SetUp() override {
        GameOptions().SetDefaults();
        SetDefaultButtonMap();
        ResetAllRecordTables();
        GetEffectOptionEx().SetDefaults();
        DisarmSaveOnExit();
    }
    void TearDown() override { DisarmSaveOnExit(); }

    // Changes to the live data that a save must carry.
    static void MakeProgress() {
        GameOptions().SetPlayerName("TESTER");
        GameOptions().SetBrightness(7);
        GameOptions().UnlockB(2);
        GameOptions().SetRounds(3);
        InputState().buttonMap[0] = 11;
        AllTimeTable()[4][T::kRaceFrames] = 5'000;
        AllTimeTable()[4][T::kRaceLaps] = 32;  // whole: only the ranking record packs them in four bits
        AllTimeTable()[4][T::kRaceBoosts] = 17;
        std::swap(AllTimeTable()[4][T::kRaceMachine], AllTimeTable()[4][T::kRaceMachine + 6]);
        WeekStartWord() = 1'700'000'000;
        ThisWeekTable()[9][T::kLapFrames + 3] = 2'222;
        LastWeekTable()[3][T::kRaceStamp] = 42;
    }

    static void ExpectProgress() {
        EXPECT_STREQ(GameOptions().GetPlayerName(), "TESTER");
        EXPECT_TRUE(GameOptions().IsNameSet());
        EXPECT_EQ(GameOptions().GetBrightness(), 7);
        EXPECT_TRUE(GameOptions().IsUnlockedB(2));
        EXPECT_EQ(GameOptions().GetRounds(), 3);
        EXPECT_EQ(InputState().buttonMap[0], 11);
        EXPECT_EQ(AllTimeTable()[4][T::kRaceFrames], 5'000);
        EXPECT_EQ(AllTimeTable()[4][T::kRaceLaps], 32);
        EXPECT_EQ(AllTimeTable()[4][T::kRaceBoosts], 17);
        EXPECT_EQ(AllTimeTable()[4][T::kRaceMachine], 6);
        EXPECT_EQ(WeekStartWord(), 1'700'000'000);
        EXPECT_EQ(ThisWeekTable()[9][T::kLapFrames + 3], 2'222);
        EXPECT_EQ(LastWeekTable()[3][T::kRaceStamp], 42);
    }

    ScopedTempDir dir_;
};

TEST_F(SaveFile, RoundTrip) {
    MakeProgress();
    ASSERT_TRUE(SaveGameData());
    EXPECT_EQ(fs::file_size(kSaveFileName), CSaveRecord::kFileSize);
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
        EXPECT_FALSE(platform::IsDurableTempName(kSaveFileName, entry.path().filename().string())) << entry.path();

    SetUp();  // forget everything
    ASSERT_TRUE(LoadGameData());
    ExpectProgress();
    EXPECT_FALSE(fs::exists(kSaveBackupFileName));
}

TEST_F(SaveFile, FileIsTheEncipheredRecordWithZeroPadding) {
    ASSERT_TRUE(SaveGameData());
    const std::vector<uint8_t> image = ReadFileBytes(kSaveFileName);
    ASSERT_EQ(image.size(), CSaveRecord::kFileSize);
    EXPECT_FALSE(std::equal(image.begin(), image.begin() + 4, "KTRM")) << "the file is enciphered";

    auto record = std::make_unique<CSaveRecord>();
    record->Decipher(std::span<const uint8_t, CSaveRecord::kFileSize>(image));
    EXPECT_TRUE(std::equal(record->bytes.begin(), record->bytes.begin() + 4, "KTRM"));
    EXPECT_EQ(record->Word(CSaveRecord::kVersionAt), 123);
    EXPECT_EQ(record->Word(CSaveRecord::kButtonMapAt), 2);
    EXPECT_EQ(record->Word(CSaveRecord::kOptionsAt + options_offset::kBrightness), 3);
    EXPECT_EQ(record->Word(CSaveRecord::kAllTimeAt), 0);
    EXPECT_EQ(record->Word(CSaveRecord::kAllTimeAt + 4), 2);
    EXPECT_EQ(record->Word(CSaveRecord::kThisWeekAt + 4 * T::kRaceFrames), 32'400);
    EXPECT_EQ(record->Word(CSaveRecord::kCrcAt + 4), 0) << "padding";
    EXPECT_TRUE(record->IsValid());
}

// How a refused or accepted file is made from a valid image.
struct LoadCase {
    const char* name;
    bool loads;
    std::vector<uint8_t> (*make)(std::vector<uint8_t> valid);
};

const LoadCase kLoadCases[] = {
    {"21,895 bytes", false, [](std::vector<uint8_t> v) { v.resize(21'895); return v; }},
    {"empty", false, [](std::vector<uint8_t>) { return std::vector<uint8_t>(); }},
    {"21,900 bytes", true, [](std::vector<uint8_t> v) { v.resize(21'900, 0x77); return v; }},
    {"one enciphered byte flipped", false, [](std::vector<uint8_t> v) { v[1'000] ^= 0x10; return v; }},
    {"bad CRC", false,
     [](std::vector<uint8_t>) {
         return ImageWith([](CSaveRecord& r) { r.SetWord(CSaveRecord::kCrcAt, r.Word(CSaveRecord::kCrcAt) + 1); },
                          false);
     }},
    {"version 122 with a matching CRC", false,
     [](std::vector<uint8_t>) { return ImageWith([](CSaveRecord& r) { r.SetWord(CSaveRecord::kVersionAt, 122); }); }},
    {"other letters", true,
     [](std::vector<uint8_t>) { return ImageWith([](CSaveRecord& r) { r.bytes[0] = 'X'; }); }},
};

TEST_F(SaveFile, LoadAcceptsOrRefuses) {
    for (const LoadCase& c : kLoadCases) {
        SCOPED_TRACE(c.name);
        SetUp();
        fs::remove(kSaveBackupFileName);
        MakeProgress();
        const std::vector<uint8_t> file = c.make(ImageWith([](CSaveRecord&) {}));
        WriteFileBytes(kSaveFileName, file);

        SetUp();
        GameOptions().SetPlayerName("LIVE");
        EXPECT_EQ(LoadGameData(), c.loads);
        if (c.loads) {
            ExpectProgress();
            EXPECT_FALSE(fs::exists(kSaveBackupFileName));
        } else {
            EXPECT_STREQ(GameOptions().GetPlayerName(), "LIVE") << "a refused file changes nothing";
            EXPECT_FALSE(fs::exists(kSaveFileName));
            EXPECT_EQ(ReadFileBytes(kSaveBackupFileName), file) << "the refused file is kept";
        }
    }
}

TEST_F(SaveFile, RefusedFileFallsBackToDefaultsAndSurvivesTheNextSave) {
    MakeProgress();
    GameOptions().SetQualityPreset(1);
    const std::vector<uint8_t> refused =
        ImageWith([](CSaveRecord& r) { r.SetWord(CSaveRecord::kVersionAt, 122); });
    WriteFileBytes(kSaveFileName, refused);

    EXPECT_FALSE(LoadSaveOrDefaults());
    EXPECT_STREQ(GameOptions().GetPlayerName(), "UNKNOWN");
    EXPECT_EQ(GameOptions().GetQualityPreset(), 4);
    EXPECT_EQ(ButtonMap(), std::vector<int32_t>(std::begin(kDefaultMap), std::end(kDefaultMap)));
    EXPECT_EQ(AllTimeTable()[4], kDefaultRecordRow) << "a failed load resets all three tables";
    EXPECT_EQ(ThisWeekTable()[9], kDefaultRecordRow);
    EXPECT_EQ(LastWeekTable()[3], kDefaultRecordRow);
    EXPECT_EQ(WeekStartWord(), 0);

    ASSERT_TRUE(SaveGameOnExit());
    EXPECT_EQ(ReadFileBytes(kSaveBackupFileName), refused);
    EXPECT_TRUE(fs::exists(kSaveFileName));
}

TEST_F(SaveFile, MissingFileGivesDefaultsAndNoBackup) {
    MakeProgress();
    EXPECT_FALSE(LoadSaveOrDefaults());
    EXPECT_STREQ(GameOptions().GetPlayerName(), "UNKNOWN");
    EXPECT_EQ(AllTimeTable()[4], kDefaultRecordRow);
    EXPECT_FALSE(fs::exists(kSaveBackupFileName));
    EXPECT_TRUE(fs::exists("effectOptionEx.ini")) << "the effect options file is loaded or created first";
}

TEST_F(SaveFile, SaveOnExitOnlyAfterTheLoad) {
    EXPECT_FALSE(SaveGameOnExit());
    EXPECT_FALSE(fs::exists(kSaveFileName));
    LoadSaveOrDefaults();
    EXPECT_TRUE(SaveGameOnExit());
    EXPECT_TRUE(fs::exists(kSaveFileName));
}

TEST_F(SaveFile, BadButtonMapIsReset) {
    MakeProgress();
    WriteFileBytes(kSaveFileName,
                   ImageWith([](CSaveRecord& r) { r.SetWord(CSaveRecord::kButtonMapAt + 4 * 3, 200); }));
    SetUp();
    InputState().buttonMap[5] = 1;
    ASSERT_TRUE(LoadGameData());
    EXPECT_EQ(ButtonMap(), std::vector<int32_t>(std::begin(kDefaultMap), std::end(kDefaultMap)));
    EXPECT_STREQ(GameOptions().GetPlayerName(), "TESTER") << "the rest still loads";
}

TEST_F(SaveFile, InvalidBestTimeRowIsReset) {
    MakeProgress();
    WriteFileBytes(kSaveFileName, ImageWith([](CSaveRecord& r) {
                       // This week, course 9: lap machine column 0 repeats a machine.
                       const size_t row = CSaveRecord::kThisWeekAt + 9 * 600;
                       r.SetWord(row + 4 * T::kLapMachine, r.Word(row + 4 * (T::kLapMachine + 1)));
                       // All time, course 0: machine 15 does not exist.
                       r.SetWord(CSaveRecord::kAllTimeAt + 4 * T::kRaceMachine, 15);
                   }));
    SetUp();
    ASSERT_TRUE(LoadGameData());
    EXPECT_EQ(ThisWeekTable()[9], kDefaultRecordRow);
    EXPECT_EQ(AllTimeTable()[0], kDefaultRecordRow);
    EXPECT_EQ(AllTimeTable()[4][T::kRaceFrames], 5'000) << "valid rows are kept";
    EXPECT_EQ(LastWeekTable()[3][T::kRaceStamp], 42);
}

TEST_F(SaveFile, LoadedOptionsAreClampedAndThePresetApplied) {
    WriteFileBytes(kSaveFileName, ImageWith([](CSaveRecord& r) {
                       r.SetWord(CSaveRecord::kOptionsAt + options_offset::kQualityPreset, 9);
                       r.SetWord(CSaveRecord::kOptionsAt + options_offset::kBrightness, 12);
                       r.SetWord(CSaveRecord::kOptionsAt + options_offset::kViewMode, 7);
                       r.bytes[CSaveRecord::kOptionsAt + options_offset::kPlayerName + 8] = 'Z';
                   }));
    ASSERT_TRUE(LoadGameData());
    EXPECT_EQ(GameOptions().GetQualityPreset(), 2);
    EXPECT_EQ(GameOptions().GetDetailWord(), 0);
    EXPECT_FALSE(GameOptions().IsFeatureOn(CGameOptions::kSwitchCourseFog));
    EXPECT_EQ(GameOptions().GetBrightness(), 5);
    EXPECT_EQ(GameOptions().GetViewMode(), 4);
    EXPECT_STREQ(GameOptions().GetPlayerName(), "UNKNOWN");
}

TEST_F(SaveFile, PresetBelow4ResetsTheEffectOptions) {
    // A file of fine-tuning values that is switched on.
    CEffectOptionEx& effects = GetEffectOptionEx();
    const int32_t tuned[CEffectOptionEx::kCount] = {1, 2, 1, 1, 2, 1, 1, 1};
    std::copy(std::begin(tuned), std::end(tuned), effects.value);
    effects.Save();
    CEffectOptionEx defaults;
    defaults.SetDefaults();

    for (int preset = 0; preset <= 4; ++preset) {
        SCOPED_TRACE(preset);
        GameOptions().SetQualityPreset(preset);
        ASSERT_TRUE(SaveGameData());
        effects.SetDefaults();
        ASSERT_TRUE(LoadGameData());
        const int32_t* expected = preset == 4 ? tuned : defaults.value;
        EXPECT_TRUE(std::equal(expected, expected + CEffectOptionEx::kCount, effects.value));
    }
}

TEST_F(SaveFile, FailedWriteLeavesTheOldFileWhole) {
    MakeProgress();
    ASSERT_TRUE(SaveGameData());
    const std::vector<uint8_t> before = ReadFileBytes(kSaveFileName);

    GameOptions().SetPlayerName("OTHER");
    {
        ScopedFileSizeLimit noRoom(CSaveRecord::kFileSize - 1);
        errno = 0;
        EXPECT_FALSE(SaveGameData());
        EXPECT_EQ(errno, EFBIG) << "the reason reaches the caller";
    }
    EXPECT_EQ(ReadFileBytes(kSaveFileName), before);
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
        EXPECT_FALSE(platform::IsDurableTempName(kSaveFileName, entry.path().filename().string())) << entry.path();
}

}  // namespace
