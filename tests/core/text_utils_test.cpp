// Token splitting, number reading, control bytes escaped for logs, extension cutting and
// whole-file reading.

#include "core/text_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// Copies the first count slots into strings, reading each slot as a NUL-terminated character
// array.
std::vector<std::string> Tokens(const TokenArea& area, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.emplace_back(area[size_t(i)].data());
    return out;
}

TEST(TwAnalyzeStr, SplitsAtSeparatorsAndTabsWithoutEmptyTokens) {
    struct Case {
        const char* line;
        char separator;
        std::vector<std::string> tokens;
    };
    // Tabs split like the separator, and runs of separators yield no empty token. A line feed ends
    // the line, so "third" is dropped. A blank line still succeeds, with no tokens.
    const Case kCases[] = {
        {"a  b", ' ', {"a", "b"}},
        {"  lead\ttab  trail  ", ' ', {"lead", "tab", "trail"}},
        {"x,y,,z", ',', {"x", "y", "z"}},
        {"1, 2, 3", ' ', {"1", "2", "3"}},  // a token loses its trailing comma
        {"first second\nthird", ' ', {"first", "second"}},
        {"   ", ' ', {}},
    };
    for (const Case& c : kCases) {
        TokenArea area{};
        int count = -1;
        EXPECT_TRUE(twAnalyzeStr(c.line, area, count, c.separator)) << c.line;
        EXPECT_EQ(Tokens(area, count), c.tokens) << c.line;
    }
}

TEST(TwAnalyzeStr, RefusesEmptyLinesTooManyTokensAndOverlongTokens) {
    TokenArea area{};
    int count = 0;
    EXPECT_FALSE(twAnalyzeStr("", area, count, ' '));

    std::string line;
    // The tokens t0 to t31 fill the limit of 32 exactly. Adding "t32" makes the call fail and
    // write its limit message to standard error.
    for (int i = 0; i < 32; ++i) line += "t" + std::to_string(i) + " ";
    EXPECT_TRUE(twAnalyzeStr(line, area, count, ' '));
    EXPECT_EQ(count, 32);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(twAnalyzeStr(line + "t32", area, count, ' '));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "erorr::twAnalyzeStr()\n文字列が処理限界を超えました！！\n");

    // A 127-character token fits its slot, but a 128-character one does not. Then the whole line
    // is refused, even though "a" and "b" would fit.
    EXPECT_TRUE(twAnalyzeStr(std::string(127, 'x'), area, count, ' '));
    EXPECT_EQ(std::string(area[0].data()).size(), 127u);
    EXPECT_FALSE(twAnalyzeStr("a " + std::string(128, 'x') + " b", area, count, ' ')) << "a token past its slot";
}

TEST(ParseNumber, ReadsTheFirstNumberOrGivesZero) {
    struct Case {
        const char* text;
        double value;
    };
    // "- 5" reads as 0 because the minus is not joined to a digit across the space. "x=7e2;" shows
    // that exponent form is read, giving 700.
    constexpr Case kCases[] = {{"a 12.5 b", 12.5}, {"letters", 0}, {"-3", -3}, {"x=7e2;", 700}, {"", 0}, {"- 5", 0}};
    for (const Case& c : kCases) EXPECT_EQ(ParseNumber(c.text), c.value) << c.text;
}

TEST(EscapeControlBytes, ControlBytesShowAsHexAndEverythingElsePasses) {
    using namespace std::string_literals;
    struct Case {
        std::string text, shown;
    };
    // Bytes below 0x20, and 0x7F, become \x with two upper-case hex digits. The NUL literal keeps
    // its embedded zero through the s suffix. High bytes and backslashes pass unchanged, so a
    // double-byte character whose trail byte is 0x5C stays whole.
    const Case cases[] = {
        {"PLAIN name", "PLAIN name"},
        {"A\nB", "A\\x0AB"},
        {"cut\0here"s, "cut\\x00here"},
        {"\r\t\x1b\x7f", "\\x0D\\x09\\x1B\\x7F"},
        {"\x83\x5c\x82\xa0\\", "\x83\x5c\x82\xa0\\"},  // code page 932 (a trail byte 0x5C too) and "\\" pass
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(EscapeControlBytes(c.text), c.shown) << c.shown;
}

TEST(StripExtension, CutsAtTheLastDot) {
    std::string name = "ab.c.tga";
    // Only the last dot is cut. A name with no dot returns false and is left as it was.
    EXPECT_TRUE(StripExtension(name));
    EXPECT_EQ(name, "ab.c");
    std::string plain = "plain";
    EXPECT_FALSE(StripExtension(plain));
    EXPECT_EQ(plain, "plain");
}

TEST(ReadFileToString, AppendsTheWholeFile) {
    ScopedTempDir dir;
    WriteFileBytes("f.bin", {0, 1, 2, 255});
    // The deleter closes the file when the test ends, even after a failed ASSERT.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen("f.bin", "rb"), std::fclose);
    std::string text = "old";
    ASSERT_TRUE(ReadFileToString(text, file.get()));
    // The bytes are appended after "old", including 0 and 0xFF, for 7 bytes in all.
    EXPECT_EQ(text, std::string("old\0\1\2\xFF", 7));
    EXPECT_FALSE(ReadFileToString(text, nullptr));
}

TEST(ReadFileToString, RefusesADirectoryWithoutTakingItsReportedSize) {
    // Opened as a file, a directory can report a size near the largest file offset.
    ScopedTempDir dir;
    std::filesystem::create_directory("data.dat");
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen("data.dat", "rb"), std::fclose);
    // Where fopen refuses a directory, this case cannot arise, so the test is skipped.
    if (!file) GTEST_SKIP() << "directories cannot be opened as files here";
    std::string text = "old";
    EXPECT_FALSE(ReadFileToString(text, file.get()));
    // A refused read leaves the string exactly as it was.
    EXPECT_EQ(text, "old");
}

}  // namespace
