// The ranking tool's files: "record.conf", "record.txt" and "rid.txt".

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "platform/durable_file.h"
#include "scorepost/player_id.h"
#include "scorepost/ranking_record_file.h"
#include "scorepost/scorepost_settings.h"
#include "tests/scorepost/scorepost_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

// Binary mode writes the bytes exactly, so CR LF cases reach the parser as written.
void WriteText(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Goes through ReadFileBytes so every byte is compared, including a missing or extra line break.
std::string ReadText(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

// One record.conf text and the settings expected after applying it; a key the text does not set
// must keep its default.
struct ConfCase {
    const char* what;
    std::string_view text;
    std::string_view url;
    std::string_view user;
    std::string_view password;
};

constexpr std::string_view kDefault = kDefaultRankingUrl;

// what, file text, url, user, password
constexpr ConfCase kConfCases[] = {
    {"empty file keeps the defaults", "", kDefault, "", ""},
    {"all three keys", "URL: https://r.example/a.cgi\nNAME: bob\nPASSWD: s3cret\n",
     "https://r.example/a.cgi", "bob", "s3cret"},
    {"text before the key, blanks trimmed", "site URL:\t http://x/ \n", "http://x/", "", ""},
    {"CR LF lines are trimmed of the CR", "URL:http://x/\r\nNAME:bob\r\n", "http://x/", "bob", ""},
    {"a line with NAME: and URL: sets only the url", "NAME: bob URL: http://x/", "http://x/", "", ""},
    {"later lines override", "URL:http://1/\nURL:http://2/\nNAME:a\nNAME:b", "http://2/", "b", ""},
    {"keys are case-sensitive, other lines ignored", "url:http://x/\n# NAME\npasswd:p\n", kDefault, "", ""},
    {"the first URL: of a line starts the value", "URL:http://x/?u=URL:y", "http://x/?u=URL:y", "", ""},
};

// Each case starts from default settings, so an unset key shows as the default url or an empty
// user or password.
TEST(RecordConf, AppliesKeysAsTable) {
    for (const ConfCase& c : kConfCases) {
        ScorepostSettings settings;
        ApplyRecordConf(c.text, settings);
        EXPECT_EQ(settings.url, c.url) << c.what;
        EXPECT_EQ(settings.user, c.user) << c.what;
        EXPECT_EQ(settings.password, c.password) << c.what;
    }
}

// The first load runs before record.conf exists in the fresh directory, so the default url stays;
// the second load shows CR LF lines trimmed.
TEST(RecordConf, LoadsFileAndMissingFileKeepsDefaults) {
    ScopedTempDir dir;
    EXPECT_EQ(LoadScorepostSettings("record.conf").url, kDefaultRankingUrl);
    WriteText("record.conf", "URL: http://127.0.0.1:8080/r.cgi\r\nPASSWD: pw\r\n");
    const ScorepostSettings settings = LoadScorepostSettings("record.conf");
    EXPECT_EQ(settings.url, "http://127.0.0.1:8080/r.cgi");
    EXPECT_EQ(settings.password, "pw");
}

TEST(RankingRecordFile, AcceptsExactLengthInAnyLineLayoutAndRefusesOthers) {
    // The cases split this record at 3000 and 8000, or at 4000, so line breaks of either kind must
    // be dropped and the joined text must equal it again.
    const std::string record = RecordSymbols(kRankingRecordLength);
    struct Case {
        const char* what;
        std::string file;
        RankingRecordStatus expected;
    };
    const Case cases[] = {
        {"one line as the game writes it", record, RankingRecordStatus::Ok},
        {"split over LF lines", record.substr(0, 3000) + "\n" + record.substr(3000, 5000) + "\n" + record.substr(8000),
         RankingRecordStatus::Ok},
        {"split over CR LF lines", record.substr(0, 4000) + "\r\n" + record.substr(4000) + "\r\n", RankingRecordStatus::Ok},
        {"one symbol short", record.substr(1), RankingRecordStatus::WrongLength},
        {"one symbol short, CR LF at the end", record.substr(1) + "\r\n", RankingRecordStatus::WrongLength},
        {"one symbol more", record + "q", RankingRecordStatus::WrongLength},
        {"empty", "", RankingRecordStatus::WrongLength},
        {"far too long", std::string(1 << 20, 'q'), RankingRecordStatus::WrongLength},
    };
    ScopedTempDir dir;
    for (const Case& c : cases) {
        WriteText("record.txt", c.file);
        const RankingRecordFile file = ReadRankingRecordFile("record.txt");
        EXPECT_EQ(file.status, c.expected) << c.what;
        // The text is checked only for accepted files; nothing is asserted about it for refused
        // ones.
        if (c.expected == RankingRecordStatus::Ok) {
            EXPECT_EQ(file.text, record) << c.what;
        }
    }
    // With no file at all the status is Missing rather than WrongLength.
    std::filesystem::remove("record.txt");
    EXPECT_EQ(ReadRankingRecordFile("record.txt").status, RankingRecordStatus::Missing);
}

TEST(PlayerId, FormatsRandomBytesWithVersionAndVariantBits) {
    std::array<uint8_t, 16> bytes{};
    // Bytes F0 to FF: byte 6, F6, gets version 4 in its high nibble and becomes 46; byte 8, F8,
    // keeps its low six bits under the variant bits and becomes B8. Zero bytes therefore show only
    // those bits, as 4000 and 8000.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0xF0 + i);
    EXPECT_EQ(FormatRandomGuid(bytes), "{F0F1F2F3-F4F5-46F7-B8F9-FAFBFCFDFEFF}");
    bytes.fill(0);
    EXPECT_EQ(FormatRandomGuid(bytes), "{00000000-0000-4000-8000-000000000000}");
}

// Lowercase hex is accepted; 37 or 39 characters, no braces, a + separator or a G are refused.
TEST(PlayerId, RecognisesOnlyTheBracedGuidForm) {
    struct Case {
        std::string_view text;
        bool valid;
    };
    constexpr Case kCases[] = {
        {"{F0F1F2F3-F4F5-46F7-B8F9-FAFBFCFDFEFF}", true},
        {"{f0f1f2f3-f4f5-46f7-b8f9-fafbfcfdfeff}", true},
        {"{F0F1F2F3-F4F5-46F7-B8F9-FAFBFCFDFEF}", false},    // 37 characters
        {"{F0F1F2F3-F4F5-46F7-B8F9-FAFBFCFDFEFF} ", false},  // 39
        {"F0F1F2F3-F4F5-46F7-B8F9-FAFBFCFDFEFF00", false},   // no braces
        {"{F0F1F2F3-F4F5-46F7-B8F9+FAFBFCFDFEFF}", false},   // wrong separator
        {"{G0F1F2F3-F4F5-46F7-B8F9-FAFBFCFDFEFF}", false},   // not hexadecimal
        {"", false},
    };
    for (const Case& c : kCases) EXPECT_EQ(IsPlayerGuid(c.text), c.valid) << '"' << c.text << '"';
}

class PlayerIdFile : public ::testing::Test {
protected:
    // Hands out 0x00, 0x01, ... and counts the calls.
    RandomSource Counting() {
        // next wraps after 255; each call counts once, however many bytes it fills.
        return [this](std::span<uint8_t> bytes) {
            ++randomCalls;
            for (uint8_t& b : bytes) b = next++;
            return true;
        };
    }

    ScopedTempDir dir;
    int randomCalls = 0;
    uint8_t next = 0;
};

TEST_F(PlayerIdFile, IsCreatedOnceThenReused) {
    // Counting gives bytes 00 to 0F, so byte 6 becomes 46 and byte 8 becomes 88 in the id.
    const PlayerId first = LoadOrCreatePlayerId("rid.txt", Counting());
    ASSERT_EQ(first.status, PlayerIdStatus::Created);
    EXPECT_EQ(first.guid, "{00010203-0405-4607-8809-0A0B0C0D0E0F}");
    EXPECT_EQ(ReadText("rid.txt"), first.guid) << "38 characters, no line break";
    // No durable-write temporary for rid.txt may remain beside it once creation returns.
    for (const auto& entry : std::filesystem::directory_iterator("."))
        EXPECT_FALSE(platform::IsDurableTempName("rid.txt", entry.path().filename().string())) << entry.path();

    const PlayerId second = LoadOrCreatePlayerId("rid.txt", Counting());
    EXPECT_EQ(second.status, PlayerIdStatus::Loaded);
    EXPECT_EQ(second.guid, first.guid);
    EXPECT_EQ(randomCalls, 1) << "a second run makes no new id";
}

TEST_F(PlayerIdFile, ReadsFirstLineWithoutItsCarriageReturn) {
    // Only the first line counts and its CR is dropped; the following line is ignored.
    WriteText("rid.txt", "{F0F1F2F3-F4F5-46F7-B8F9-FAFBFCFDFEFF}\r\nmore\n");
    const PlayerId id = LoadOrCreatePlayerId("rid.txt", Counting());
    EXPECT_EQ(id.status, PlayerIdStatus::Loaded);
    EXPECT_EQ(id.guid, "{F0F1F2F3-F4F5-46F7-B8F9-FAFBFCFDFEFF}");
}

TEST_F(PlayerIdFile, RefusesFileWithoutGuidAndLeavesIt) {
    // Empty, blank, 37-character and space-prefixed contents are all Invalid; no random bytes are
    // drawn and each file keeps its bytes.
    constexpr std::string_view kBadFiles[] = {"", "\n", "hello", "{F0F1F2F3-F4F5-46F7-B8F9-FAFBFCFDFEF}\n",
                                              " {F0F1F2F3-F4F5-46F7-B8F9-FAFBFCFDFEFF}"};
    for (std::string_view bad : kBadFiles) {
        WriteText("rid.txt", bad);
        EXPECT_EQ(LoadOrCreatePlayerId("rid.txt", Counting()).status, PlayerIdStatus::Invalid) << '"' << bad << '"';
        EXPECT_EQ(ReadText("rid.txt"), bad) << "the player's file is never overwritten";
    }
    EXPECT_EQ(randomCalls, 0);
}

TEST_F(PlayerIdFile, FailedCreationLeavesNoFile) {
    // A random source that fails gives CreateFailed, and nothing is written.
    const PlayerId noRandom = LoadOrCreatePlayerId("rid.txt", [](std::span<uint8_t>) { return false; });
    EXPECT_EQ(noRandom.status, PlayerIdStatus::CreateFailed);
    EXPECT_FALSE(std::filesystem::exists("rid.txt"));

    // The file's folder does not exist, so the write fails: no identity may be announced.
    const PlayerId unwritable = LoadOrCreatePlayerId("missing/rid.txt", Counting());
    // The write's errno, ENOENT, is reported, the guid stays empty, and the folder is not created.
    EXPECT_EQ(unwritable.status, PlayerIdStatus::WriteFailed);
    EXPECT_EQ(unwritable.error, ENOENT);
    EXPECT_TRUE(unwritable.guid.empty());
    EXPECT_FALSE(std::filesystem::exists("missing"));
}

}  // namespace
