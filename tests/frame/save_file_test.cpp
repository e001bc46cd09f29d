/*
 * Tests loading and saving the save file. Each test runs in a fresh temporary directory, and SetUp
 * puts the live options, button map, record tables and effect options back to their defaults;
 * tests also call SetUp partway through to forget the live data before a load. MakeProgress
 * changes the live data and ExpectProgress checks that every change came back. ImageWith builds a
 * file image straight from a CSaveRecord, so a test can plant an altered, resealed or unsealed
 * file. The load tests check which images are accepted and what happens to a refused one: it is
 * moved aside to the next free backup name, reported on standard error and shown as a top notice,
 * and the defaults are used.
 */
#include "frame/save_file.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/effect_options.h"
#include "core/refused_file.h"
#include "core/game_options.h"
#include "core/input.h"
#include "platform/durable_file.h"
#include "race/best_time_table.h"
#include "render/top_notice.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using T = CBestTimeTable;

// The map SetDefaultButtonMap leaves; a refused file or a bad stored map must bring these ten
// entries back.
constexpr int32_t kDefaultMap[kButtonMapSize] = {2, 3, 0, 1, 5, 4, 8, 9, 6, 7};

// Where the first refused "save.dat" is kept.
const std::string kFirstCopy = RefusedCopyName(kSaveFileName, 1);

// Copies the live map into a vector, so gtest can compare it with kDefaultMap and print both on a
// mismatch.
std::vector<int32_t> ButtonMap() {
    const auto& map = InputState().buttonMap;
    return {std::begin(map), std::end(map)};
}

// A valid file image of the current live data, altered by edit before it is sealed.
template <typename Edit>
std::vector<uint8_t> ImageWith(Edit edit, bool reseal = true) {
    auto record = std::make_unique<CSaveRecord>();
    // Capture copies the current live data into the record, so edit works on what MakeProgress or
    // SetUp left.
    record->Capture();
    edit(*record);
    // Sealing after the edit makes the check word match the edited bytes, so a refusal must come
    // from the edited value itself. With reseal false, an edit to the check word stays as written.
    if (reseal) record->Seal();
    std::vector<uint8_t> image(CSaveRecord::kFileSize);
    // Encipher turns the record into the on-disk form, so the image can be written as save.dat.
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
        // Disarming makes SaveGameOnExit write nothing until a load arms it again, as
        // SaveOnExitOnlyAfterTheLoad relies on.
        DisarmSaveOnExit();
    }
    void TearDown() override {
        DisarmSaveOnExit();
        // Clears the notice so a line left by one test does not reach the next test's
        // TopNoticeText checks.
        ClearTopNotice();
    }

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
        // Swaps machine columns 0 and 6, so ExpectProgress expects 6 in column 0: the value the
        // default row held six columns further on.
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
    ASSERT_EQ(SaveGameData(), platform::SaveResult::Saved);
    // A save is exactly the file size, and a successful save leaves no temporary file behind.
    EXPECT_EQ(fs::file_size(kSaveFileName), CSaveRecord::kFileSize);
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
        EXPECT_FALSE(platform::IsDurableTempName(kSaveFileName, entry.path().filename().string())) << entry.path();

    // Wipes the live data, so only the file can bring the progress back; a good load makes no
    // backup copy.
    SetUp();  // forget everything
    ASSERT_TRUE(LoadGameData());
    ExpectProgress();
    EXPECT_FALSE(fs::exists(kFirstCopy));
}

TEST_F(SaveFile, FileIsTheEncipheredRecordWithZeroPadding) {
    ASSERT_EQ(SaveGameData(), platform::SaveResult::Saved);
    const std::vector<uint8_t> image = ReadFileBytes(kSaveFileName);
    ASSERT_EQ(image.size(), CSaveRecord::kFileSize);
    // The plain record starts with "KTRM", so a file that does not start with those letters is not
    // the plain record.
    EXPECT_FALSE(std::equal(image.begin(), image.begin() + 4, "KTRM")) << "the file is enciphered";

    auto record = std::make_unique<CSaveRecord>();
    record->Decipher(std::span<const uint8_t, CSaveRecord::kFileSize>(image));
    EXPECT_TRUE(std::equal(record->bytes.begin(), record->bytes.begin() + 4, "KTRM"));
    // These are the default values: version 123, the first button-map entry 2 (kDefaultMap[0]),
    // brightness 3, and 32,400 race frames in course 0 of this week's table.
    EXPECT_EQ(record->Word(CSaveRecord::kVersionAt), 123);
    EXPECT_EQ(record->Word(CSaveRecord::kButtonMapAt), 2);
    EXPECT_EQ(record->Word(CSaveRecord::kOptionsAt + options_offset::kBrightness), 3);
    EXPECT_EQ(record->Word(CSaveRecord::kAllTimeAt), 0);
    EXPECT_EQ(record->Word(CSaveRecord::kAllTimeAt + 4), 2);
    EXPECT_EQ(record->Word(CSaveRecord::kThisWeekAt + 4 * T::kRaceFrames), 32'400);
    // The word after the check word is padding and must be zero.
    EXPECT_EQ(record->Word(CSaveRecord::kCrcAt + 4), 0) << "padding";
    EXPECT_TRUE(record->IsValid());
}

// How a refused or accepted file is made from a valid image, and why standard error says a
// refused one was refused.
struct LoadCase {
    // name labels the case in the trace, and loads says whether LoadGameData must accept the file.
    const char* name;
    bool loads;
    // make builds the planted file from a valid image of MakeProgress's data.
    std::vector<uint8_t> (*make)(std::vector<uint8_t> valid);
    // why is the reason quoted in the standard-error line; it is empty for accepted files.
    const char* why;
};

// A flipped enciphered byte and a wrong check word both end with this reason.
constexpr const char* kDamaged = "damaged (its check word does not match)";

// A file one byte short or empty is refused as cut short, but 21,900 bytes with four extra bytes
// loads. A resealed version 122 is refused, while changed leading letters still load.
const LoadCase kLoadCases[] = {
    {"21,895 bytes", false, [](std::vector<uint8_t> v) { v.resize(21'895); return v; },
     "cut short (21895 of 21896 bytes)"},
    {"empty", false, [](std::vector<uint8_t>) { return std::vector<uint8_t>(); }, "cut short (0 of 21896 bytes)"},
    {"21,900 bytes", true, [](std::vector<uint8_t> v) { v.resize(21'900, 0x77); return v; }, ""},
    {"one enciphered byte flipped", false, [](std::vector<uint8_t> v) { v[1'000] ^= 0x10; return v; }, kDamaged},
    {"bad CRC", false,
     [](std::vector<uint8_t>) {
         // The check word is incremented without resealing, so it no longer matches the record.
         return ImageWith([](CSaveRecord& r) { r.SetWord(CSaveRecord::kCrcAt, r.Word(CSaveRecord::kCrcAt) + 1); },
                          false);
     },
     kDamaged},
    {"version 122 with a matching CRC", false,
     [](std::vector<uint8_t>) { return ImageWith([](CSaveRecord& r) { r.SetWord(CSaveRecord::kVersionAt, 122); }); },
     "version 122, not 123"},
    {"other letters", true,
     [](std::vector<uint8_t>) { return ImageWith([](CSaveRecord& r) { r.bytes[0] = 'X'; }); }, ""},
};

TEST_F(SaveFile, LoadAcceptsOrRefuses) {
    for (const LoadCase& c : kLoadCases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Removes any earlier backup, so each refused file lands at the first backup name.
        fs::remove(kFirstCopy);
        // The progress goes into the image, so an accepted load must show ExpectProgress's values.
        MakeProgress();
        const std::vector<uint8_t> file = c.make(ImageWith([](CSaveRecord&) {}));
        WriteFileBytes(kSaveFileName, file);

        SetUp();
        ClearTopNotice();
        // A live name set after the reset shows that a refused load leaves the live data
        // untouched.
        GameOptions().SetPlayerName("LIVE");
        // Captures standard error during the load, to compare the single report line each refusal
        // writes.
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadGameData(), c.loads);
        const std::string errors = testing::internal::GetCapturedStderr();
        if (c.loads) {
            ExpectProgress();
            EXPECT_FALSE(fs::exists(kFirstCopy));
            EXPECT_EQ(errors, "");
            EXPECT_EQ(TopNoticeText(), "");
        } else {
            EXPECT_STREQ(GameOptions().GetPlayerName(), "LIVE") << "a refused file changes nothing";
            // A refused file is moved away, not copied: save.dat is gone and its bytes sit
            // unchanged at kFirstCopy.
            EXPECT_FALSE(fs::exists(kSaveFileName));
            EXPECT_EQ(ReadFileBytes(kFirstCopy), file) << "the refused file is kept";
            EXPECT_EQ(errors, "load refused: \"save.dat\": " + std::string(c.why) +
                                  "; kept as \"save.dat.bak\"; the defaults are used\n");
            EXPECT_EQ(TopNoticeText(), "\"SAVE.DAT\" REFUSED - KEPT AS \"SAVE.DAT.BAK\"");
        }
    }
}

TEST_F(SaveFile, RefusedFileFallsBackToDefaultsAndSurvivesTheNextSave) {
    MakeProgress();
    GameOptions().SetQualityPreset(1);
    const std::vector<uint8_t> refused =
        ImageWith([](CSaveRecord& r) { r.SetWord(CSaveRecord::kVersionAt, 122); });
    WriteFileBytes(kSaveFileName, refused);

    // The refused load returns false and falls back to the defaults. The preset comes back as 4
    // even though 1 was set before, and all three record tables and the week word are reset.
    EXPECT_FALSE(LoadSaveOrDefaults());
    EXPECT_STREQ(GameOptions().GetPlayerName(), "UNKNOWN");
    EXPECT_EQ(GameOptions().GetQualityPreset(), 4);
    EXPECT_EQ(ButtonMap(), std::vector<int32_t>(std::begin(kDefaultMap), std::end(kDefaultMap)));
    EXPECT_EQ(AllTimeTable()[4], kDefaultRecordRow) << "a failed load resets all three tables";
    EXPECT_EQ(ThisWeekTable()[9], kDefaultRecordRow);
    EXPECT_EQ(LastWeekTable()[3], kDefaultRecordRow);
    EXPECT_EQ(WeekStartWord(), 0);

    // The refused load still arms the save on exit. The new save.dat is written while the refused
    // copy stays as it was.
    ASSERT_TRUE(SaveGameOnExit());
    EXPECT_EQ(ReadFileBytes(kFirstCopy), refused);
    EXPECT_TRUE(fs::exists(kSaveFileName));
}

// A good copy the player already has as "save.dat.bak", then one damaged "save.dat" after another:
// each refused file goes to the next free name and no copy is ever replaced; with all nine names
// taken the refused file stays as "save.dat" (the next save replaces it), and each start says
// where its file went.
TEST_F(SaveFile, RefusedFilesNeverReplaceAnEarlierCopy) {
    MakeProgress();
    // A valid file sits at the first backup name, so refused files start at name 2.
    const std::vector<uint8_t> good = ImageWith([](CSaveRecord&) {});
    WriteFileBytes(kFirstCopy, good);
    std::vector<std::vector<uint8_t>> refused;
    // Runs from start 2 to kRefusedCopies + 1. With nine names ("save.dat.bak" to
    // "save.dat.bak9"), start 10 finds every name taken.
    for (int start = 2; start <= kRefusedCopies + 1; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        // Each damaged file is filled with its start number, so every copy can be told apart.
        std::vector<uint8_t> damaged(CSaveRecord::kFileSize, uint8_t(start));
        WriteFileBytes(kSaveFileName, damaged);
        ClearTopNotice();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadSaveOrDefaults());
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_STREQ(GameOptions().GetPlayerName(), "UNKNOWN") << "the defaults are used";
        if (start <= kRefusedCopies) {
            const std::string copy = RefusedCopyName(kSaveFileName, start);
            EXPECT_EQ(copy, "save.dat.bak" + std::to_string(start));
            EXPECT_EQ(ReadFileBytes(copy), damaged);
            EXPECT_FALSE(fs::exists(kSaveFileName));
            EXPECT_NE(errors.find("; kept as \"" + copy + "\""), std::string::npos) << errors;
            EXPECT_NE(TopNoticeText().find("KEPT AS \"SAVE.DAT.BAK" + std::to_string(start) + "\""),
                      std::string::npos)
                << TopNoticeText();
        } else {
            // With no name free, the damaged file stays as save.dat and the message says the next
            // save replaces it.
            EXPECT_EQ(ReadFileBytes(kSaveFileName), damaged) << "not moved: every name is taken";
            EXPECT_EQ(errors, "load refused: \"save.dat\": " + std::string(kDamaged) +
                                  "; not kept, as \"save.dat.bak\" to \"save.dat.bak9\" are all taken; the "
                                  "defaults are used, and the next save replaces it\n");
            EXPECT_EQ(TopNoticeText(), "\"SAVE.DAT\" REFUSED, NOT KEPT");
        }
        refused.push_back(std::move(damaged));
        DisarmSaveOnExit();
    }
    EXPECT_EQ(ReadFileBytes(kFirstCopy), good) << "the good copy is never replaced";
    for (int n = 2; n <= kRefusedCopies; ++n)
        EXPECT_EQ(ReadFileBytes(RefusedCopyName(kSaveFileName, n)), refused[size_t(n - 2)]) << n;
    // No name past the ninth is ever made.
    EXPECT_FALSE(fs::exists(RefusedCopyName(kSaveFileName, kRefusedCopies + 1)));
}

// A broken effect options file is kept beside the new one and said, first on the screen; when the
// defaults cannot be written either, that comes after it.
TEST_F(SaveFile, BrokenEffectOptionsFileIsKeptAndSaid) {
    struct Case {
        const char* what;
        // ScopedFileSizeLimit caps file size during the load. 1,000 bytes is below the 1,707 the
        // default file needs, so the defaults cannot be written.
        rlim_t room;  // bytes a file may hold: the default file takes 1,707
        const char* errors;
        std::vector<std::string> lines;  // on the screen, one after another
    };
    const Case kCases[] = {
        {"rewritten", RLIM_INFINITY,
         "load refused: \"effectOptionEx.ini\": no valid \"GLARE=\" value; kept as \"effectOptionEx.ini.bak\"; "
         "rewritten with the defaults\n",
         {"REFUSED - KEPT AS \"EFFECTOPTIONEX.INI.BAK\""}},
        {"no room for the defaults", 1'000,
         "load refused: \"effectOptionEx.ini\": no valid \"GLARE=\" value; kept as \"effectOptionEx.ini.bak\"; "
         "the defaults are used\nsave failed: \"effectOptionEx.ini\": File too large\n",
         {"REFUSED - KEPT AS \"EFFECTOPTIONEX.INI.BAK\"", "\"EFFECTOPTIONEX.INI\" NOT SAVED - FILE TOO LARGE"}},
    };
    // GLARE=abc is the one invalid value; the other keys are valid.
    const std::string text =
        "[SECTION]\nENABLE=1\nBOOSTTAIL=2\nGLARE=abc\nBLUR=1\nSPARK=2\nSMOKE=1\nMODIFICATION=1\nFOG=1\n[/SECTION]\n";
    const std::vector<uint8_t> broken(text.begin(), text.end());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Removes the file and its backup, so each case starts with only the broken file.
        fs::remove(CEffectOptionEx::kFileName);
        fs::remove("effectOptionEx.ini.bak");
        WriteFileBytes(CEffectOptionEx::kFileName, broken);
        ClearTopNotice();
        testing::internal::CaptureStderr();
        {
            ScopedFileSizeLimit room(c.room);
            LoadGameData();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors);
        EXPECT_EQ(ReadFileBytes("effectOptionEx.ini.bak"), broken);
        // The defaults are rewritten only when there is no size cap.
        EXPECT_EQ(fs::exists(CEffectOptionEx::kFileName), c.room == RLIM_INFINITY);
        EXPECT_EQ(TopNoticeText(), c.lines[0]);
        // Drawing the first line lets the next ShowTopNotice replace it. A save-failure line
        // already waiting comes out before "LATER".
        DrawTopNotice();
        ShowTopNotice("LATER");  // replaces the drawn line; one that waited comes first
        EXPECT_EQ(TopNoticeText(), c.lines.size() > 1 ? c.lines[1] : "LATER");
    }
}

TEST_F(SaveFile, MissingFileGivesDefaultsAndNoBackup) {
    MakeProgress();
    // With no file there is nothing to refuse, so no backup is made; the defaults replace
    // MakeProgress's changes.
    EXPECT_FALSE(LoadSaveOrDefaults());
    EXPECT_STREQ(GameOptions().GetPlayerName(), "UNKNOWN");
    EXPECT_EQ(AllTimeTable()[4], kDefaultRecordRow);
    EXPECT_FALSE(fs::exists(kFirstCopy));
    EXPECT_TRUE(fs::exists("effectOptionEx.ini")) << "the effect options file is loaded or created first";
}

TEST_F(SaveFile, SaveOnExitOnlyAfterTheLoad) {
    // Before any load, SaveGameOnExit returns false and writes nothing. After LoadSaveOrDefaults,
    // even with no file, it saves.
    EXPECT_FALSE(SaveGameOnExit());
    EXPECT_FALSE(fs::exists(kSaveFileName));
    LoadSaveOrDefaults();
    EXPECT_TRUE(SaveGameOnExit());
    EXPECT_TRUE(fs::exists(kSaveFileName));
}

TEST_F(SaveFile, BadButtonMapIsReset) {
    MakeProgress();
    // Button-map entry 3 becomes 200, which is out of range. The file is resealed, so only the map
    // check can catch it.
    WriteFileBytes(kSaveFileName,
                   ImageWith([](CSaveRecord& r) { r.SetWord(CSaveRecord::kButtonMapAt + 4 * 3, 200); }));
    SetUp();
    // A live change to entry 5 must also be overwritten: the whole map goes back to defaults.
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
                       // Copies column 1's lap machine into column 0 of course 9's row (row offset
                       // 9 × 600 bytes), so a machine repeats.
                       r.SetWord(row + 4 * T::kLapMachine, r.Word(row + 4 * (T::kLapMachine + 1)));
                       // All time, course 0: machine 15 does not exist.
                       r.SetWord(CSaveRecord::kAllTimeAt + 4 * T::kRaceMachine, 15);
                   }));
    SetUp();
    ASSERT_TRUE(LoadGameData());
    // Only the two bad rows go back to kDefaultRecordRow; MakeProgress's rows in other courses
    // survive.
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
    // Preset 9 loads as 2, with the detail word 0 and course fog off. Brightness 12 becomes 5 and
    // view mode 7 becomes 4. A 'Z' at byte 8 of the name makes the name load as UNKNOWN.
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
    // Switched-on fine-tuning values, saved to the effect options file once for all five presets.
    const int32_t tuned[CEffectOptionEx::kCount] = {1, 2, 1, 1, 2, 1, 1, 1};
    std::copy(std::begin(tuned), std::end(tuned), effects.value);
    effects.Save();
    CEffectOptionEx defaults;
    defaults.SetDefaults();

    for (int preset = 0; preset <= 4; ++preset) {
        SCOPED_TRACE(preset);
        GameOptions().SetQualityPreset(preset);
        ASSERT_EQ(SaveGameData(), platform::SaveResult::Saved);
        // The live effects are reset before each load, so the values afterwards come only from the
        // load. Only preset 4 keeps the tuned file; presets 0 to 3 give the defaults.
        effects.SetDefaults();
        ASSERT_TRUE(LoadGameData());
        const int32_t* expected = preset == 4 ? tuned : defaults.value;
        EXPECT_TRUE(std::equal(expected, expected + CEffectOptionEx::kCount, effects.value));
    }
}

TEST_F(SaveFile, FailedWriteLeavesTheOldFileWhole) {
    MakeProgress();
    ASSERT_EQ(SaveGameData(), platform::SaveResult::Saved);
    const std::vector<uint8_t> before = ReadFileBytes(kSaveFileName);

    GameOptions().SetPlayerName("OTHER");
    {
        // A limit one byte below the file size makes the write fail with EFBIG. The old file stays
        // byte for byte, and no temporary file is left.
        ScopedFileSizeLimit noRoom(CSaveRecord::kFileSize - 1);
        errno = 0;
        EXPECT_EQ(SaveGameData(), platform::SaveResult::Failed);
        EXPECT_EQ(errno, EFBIG) << "the reason reaches the caller";
    }
    EXPECT_EQ(ReadFileBytes(kSaveFileName), before);
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
        EXPECT_FALSE(platform::IsDurableTempName(kSaveFileName, entry.path().filename().string())) << entry.path();
}

}  // namespace
