/*
 * Checks how CEffectOptionEx keeps its eight integer options in effectOptionEx.ini. Save writes
 * the byte-exact default file, Load reads KEY=value lines between "[SECTION]" and "[/SECTION]",
 * and LoadOrCreate either keeps a player's file, creates the default one, or sets a refused file
 * aside and writes the defaults. The fixture runs each test in a fresh temporary working
 * directory, because every file is named without a directory. FileCases drives LoadOrCreate
 * through each kind of file, comparing memory, the returned CEffectOptionLoad and the directory
 * contents.
 */
#include "core/effect_options.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/refused_file.h"

namespace {

namespace fs = std::filesystem;

using Values = std::array<int32_t, CEffectOptionEx::kCount>;

// ENABLE, BOOSTTAIL, GLARE, BLUR, SPARK, SMOKE, MODIFICATION, FOG
constexpr Values kDefaults{0, 4, 3, 2, 3, 3, 2, 2};

// A bare name, so it resolves inside the fixture's working directory.
constexpr const char* kFile = "effectOptionEx.ini";

// The first line, "# ■□ 拡張エフェクトオプション設定ファイル □■", in code page 932.
constexpr unsigned char kFirstLine[] = {
    0x23, 0x20, 0x81, 0xa1, 0x81, 0xa0, 0x20, 0x8a, 0x67, 0x92, 0xa3, 0x83, 0x47, 0x83, 0x74,
    0x83, 0x46, 0x83, 0x4e, 0x83, 0x67, 0x83, 0x49, 0x83, 0x76, 0x83, 0x56, 0x83, 0x87, 0x83,
    0x93, 0x90, 0xdd, 0x92, 0xe8, 0x83, 0x74, 0x83, 0x40, 0x83, 0x43, 0x83, 0x8b, 0x20, 0x81,
    0xa0, 0x81, 0xa1, 0x0a};

// 1,623 bytes of comment and section lines, then the key lines and the section end.
constexpr size_t kDefaultFileSize = 1707;
// The default values in key order, then the section end.
constexpr std::string_view kDefaultTail =
    "#\n[SECTION]\nENABLE=0\nBOOSTTAIL=4\nGLARE=3\nBLUR=2\nSPARK=3\nSMOKE=3\nMODIFICATION=2\nFOG=2\n"
    "[/SECTION]\n";

// Copies value[] into a std::array so whole sets of values compare and print with one expectation.
Values ValuesOf(const CEffectOptionEx& options) {
    Values values{};
    for (int key = 0; key < CEffectOptionEx::kCount; ++key) values[key] = options.value[key];
    return values;
}

std::string PrintValues(const Values& values) {
    std::string text;
    for (int32_t v : values) text += std::to_string(v) + " ";
    return text;
}

// Returns nullopt when the file cannot be opened, which tells a missing file apart from an empty
// one; binary mode keeps any CR bytes.
std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode with trunc writes exactly the given bytes, so CRLF cases reach the disk unchanged.
void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Runs each test inside a fresh empty working directory.
class EffectOptionsFile : public ::testing::Test {
protected:
    // mkdtemp fills in the XXXXXX, and a failed ASSERT here stops the test before it changes
    // directory.
    void SetUp() override {
        previous_ = fs::current_path();
        std::string pattern = testing::TempDir() + "effect_options_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make a temporary directory";
        directory_ = pattern;
        fs::current_path(directory_);
    }
    // Returns to the previous directory before deleting the temporary one and everything in it.
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(directory_);
    }

    // Lists the working directory, showing that Save leaves no temporary file and that .bak copies
    // appear only for refused files.
    static std::set<std::string> DirectoryEntries() {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(".")) names.insert(entry.path().filename());
        return names;
    }

    fs::path previous_;
    fs::path directory_;
};

// The count of 40 line feeds is 31 header lines, 8 key lines and the section end.
TEST_F(EffectOptionsFile, Save_WritesTheDefaultFileByteExact) {
    CEffectOptionEx options;
    options.SetDefaults();
    ASSERT_EQ(options.Save(), platform::SaveResult::Saved);

    std::optional<std::string> bytes = ReadFile(kFile);
    ASSERT_TRUE(bytes.has_value()) << "no " << kFile << " after Save";
    EXPECT_EQ(bytes->size(), kDefaultFileSize);
    std::string_view firstLine(reinterpret_cast<const char*>(kFirstLine), sizeof kFirstLine);
    EXPECT_TRUE(bytes->starts_with(firstLine)) << "first line in code page 932, ended by a line feed";
    EXPECT_TRUE(bytes->ends_with(kDefaultTail)) << "file ends:\n" << bytes->substr(bytes->size() - kDefaultTail.size());
    EXPECT_EQ(std::count(bytes->begin(), bytes->end(), '\n'), 40) << "31 header lines, 8 keys, the section end";
    EXPECT_EQ(bytes->find('\r'), std::string::npos) << "line ends are single line feeds";
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{kFile}) << "the temporary file is left behind";
}

// ENABLE is 1 here: the "ENABLE=0 with other values" case shows that a disabled file comes back as
// the defaults.
TEST_F(EffectOptionsFile, SaveThenLoad_GivesBackEveryValue) {
    CEffectOptionEx saved;
    constexpr Values kWritten{1, 2, 0, 1, 3, 0, 2, 1};
    for (int key = 0; key < CEffectOptionEx::kCount; ++key) saved.value[key] = kWritten[key];
    saved.Save();

    CEffectOptionEx loaded;
    EXPECT_TRUE(loaded.Load());
    EXPECT_EQ(ValuesOf(loaded), kWritten) << "loaded " << PrintValues(ValuesOf(loaded));
}

// A directory under the file's name blocks the replace; only the outcome on disk is checked, not
// the result of Save.
TEST_F(EffectOptionsFile, Save_LeavesNothingWhenTheFileCannotBeReplaced) {
    fs::create_directory(kFile);
    CEffectOptionEx options;
    options.SetDefaults();
    options.Save();
    EXPECT_TRUE(fs::is_directory(kFile));
    EXPECT_EQ(DirectoryEntries(), std::set<std::string>{kFile}) << "the temporary file is left behind";
}

// What LoadOrCreate leaves on disk: the player's file as it was; the default file where there was
// none; or the default file with the refused one kept beside it as "effectOptionEx.ini.bak".
enum class Disk { Kept, Created, Rewritten };

// One row of the LoadOrCreate table: the file's text, Load's answer, the values in memory after
// LoadOrCreate, the expected state of the disk, and the expected why text.
struct FileCase {
    const char* name;
    std::optional<std::string> text;  // nullopt: no file
    bool loads;                       // what Load returns
    Values afterLoadOrCreate;
    Disk disk;
    const char* why = "";             // why a rewritten file was refused
};

constexpr const char* kAllKeys =
    "ENABLE=1\nBOOSTTAIL=2\nGLARE=2\nBLUR=1\nSPARK=1\nSMOKE=2\nMODIFICATION=1\nFOG=1\n";
// kAllKeys in key order.
constexpr Values kAllKeysValues{1, 2, 2, 1, 1, 2, 1, 1};

// Wraps the key lines in the section markers, with a comment line first.
std::string Complete(std::string_view keys) { return "# options\n[SECTION]\n" + std::string(keys) + "[/SECTION]\n"; }

// Puts a CR before every LF.
std::string WithCrLf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::vector<FileCase> FileCases() {
    // 4095 x's with "FOG=2" on the same line; the case expects FOG to be 1 from kAllKeys, so that
    // tail is not read as a key. In the other rows, GLARE=7 and a BLUR beyond int32 still load but
    // read as 0, while negative or empty values refuse the file.
    const std::string longLineTail = std::string(4095, 'x') + "FOG=2\n";
    return {
        {"complete file", Complete(kAllKeys), true, kAllKeysValues, Disk::Kept},
        {"no file", std::nullopt, false, kDefaults, Disk::Created},
        {"no section end", std::string("[SECTION]\n") + kAllKeys, false, kDefaults, Disk::Rewritten,
         "no \"[/SECTION]\" line"},
        {"no section", "ENABLE=1\n", false, kDefaults, Disk::Rewritten, "no \"[SECTION]\" line"},
        {"GLARE=abc", Complete("ENABLE=1\nBOOSTTAIL=2\nGLARE=abc\nBLUR=1\nSPARK=1\nSMOKE=2\nMODIFICATION=1\nFOG=1\n"),
         false, kDefaults, Disk::Rewritten, "no valid \"GLARE=\" value"},
        {"GLARE above its largest value",
         Complete("ENABLE=1\nBOOSTTAIL=2\nGLARE=7\nBLUR=1\nSPARK=1\nSMOKE=2\nMODIFICATION=1\nFOG=1\n"), true,
         {1, 2, 0, 1, 1, 2, 1, 1}, Disk::Kept},
        {"number beyond int32",
         Complete("ENABLE=1\nBOOSTTAIL=2\nGLARE=2\nBLUR=99999999999999999999\nSPARK=1\nSMOKE=2\nMODIFICATION=1\nFOG=1\n"),
         true, {1, 2, 2, 0, 1, 2, 1, 1}, Disk::Kept},
        {"ENABLE=0 with other values",
         Complete("ENABLE=0\nBOOSTTAIL=2\nGLARE=2\nBLUR=1\nSPARK=1\nSMOKE=2\nMODIFICATION=1\nFOG=1\n"), true, kDefaults,
         Disk::Kept},
        {"no FOG line", Complete("ENABLE=1\nBOOSTTAIL=2\nGLARE=2\nBLUR=1\nSPARK=1\nSMOKE=2\nMODIFICATION=1\n"), false,
         kDefaults, Disk::Rewritten, "no valid \"FOG=\" value"},
        {"negative value", Complete("ENABLE=1\nBOOSTTAIL=2\nGLARE=2\nBLUR=1\nSPARK=-1\nSMOKE=2\nMODIFICATION=1\nFOG=1\n"),
         false, kDefaults, Disk::Rewritten, "no valid \"SPARK=\" value"},
        {"negative beyond int32",
         Complete("ENABLE=1\nBOOSTTAIL=2\nGLARE=2\nBLUR=1\nSPARK=-99999999999999999999\nSMOKE=2\nMODIFICATION=1\nFOG=1\n"),
         false, kDefaults, Disk::Rewritten, "no valid \"SPARK=\" value"},
        {"key without a number", Complete("ENABLE=1\nBOOSTTAIL=2\nGLARE=2\nBLUR=1\nSPARK=1\nSMOKE=\nMODIFICATION=1\nFOG=1\n"),
         false, kDefaults, Disk::Rewritten, "no valid \"SMOKE=\" value"},
        {"later line wins", Complete(std::string("SPARK=2\n") + kAllKeys + "SPARK=3\n"), true,
         {1, 2, 2, 1, 3, 2, 1, 1}, Disk::Kept},
        {"keys before the section", std::string(kAllKeys) + "[SECTION]\n[/SECTION]\n", false, kDefaults,
         Disk::Rewritten, "no valid \"ENABLE=\" value"},
        {"blank lines", "\n[SECTION]\n\nENABLE=1\nBOOSTTAIL=2\n\n\nGLARE=2\nBLUR=1\nSPARK=1\nSMOKE=2\nMODIFICATION=1\nFOG=1\n\n[/SECTION]\n\n",
         true, kAllKeysValues, Disk::Kept},
        // A file saved by a Windows editor reads as it would with line feeds.
        {"CRLF line ends", WithCrLf(Complete(kAllKeys)), true, kAllKeysValues, Disk::Kept},
        {"tail of an overlong line", Complete(kAllKeys + longLineTail), true, kAllKeysValues, Disk::Kept},
    };
}

// Saves the defaults once to capture the default file that created and rewritten cases must match.
TEST_F(EffectOptionsFile, LoadOrCreate_HandlesEachFileAsAPlayerExpects) {
    CEffectOptionEx defaults;
    defaults.SetDefaults();
    defaults.Save();
    const std::optional<std::string> defaultFile = ReadFile(kFile);
    ASSERT_TRUE(defaultFile.has_value());

    const std::string kept = std::string(kFile) + ".bak";
    for (const FileCase& c : FileCases()) {
        SCOPED_TRACE(c.name);
        // Clears both the file and its .bak so nothing left by one case reaches the next.
        fs::remove(kFile);
        fs::remove(kept);
        if (c.text) WriteFile(kFile, *c.text);

        CEffectOptionEx loaded;
        // Load runs on its own object before LoadOrCreate, which may rewrite the file.
        EXPECT_EQ(loaded.Load(), c.loads);

        CEffectOptionEx options;
        const CEffectOptionLoad load = options.LoadOrCreate();
        EXPECT_EQ(ValuesOf(options), c.afterLoadOrCreate) << "in memory: " << PrintValues(ValuesOf(options));
        EXPECT_EQ(load.refused, c.disk == Disk::Rewritten);
        EXPECT_EQ(load.why, c.why);
        EXPECT_EQ(load.rewritten, c.disk != Disk::Kept);
        EXPECT_EQ(load.written, platform::SaveResult::Saved);

        std::optional<std::string> onDisk = ReadFile(kFile);
        ASSERT_TRUE(onDisk.has_value()) << "no file after LoadOrCreate";
        if (c.disk == Disk::Kept)
            EXPECT_TRUE(*onDisk == *c.text) << "the player's file was rewritten";
        else
            EXPECT_TRUE(*onDisk == *defaultFile) << "expected the default file, found:\n" << *onDisk;
        if (c.disk == Disk::Rewritten) {
            EXPECT_EQ(load.kept.name, kept);
            EXPECT_EQ(ReadFile(kept), c.text) << "the refused file is kept beside the new one";
            EXPECT_EQ(DirectoryEntries(), (std::set<std::string>{kFile, kept}));
        } else {
            EXPECT_EQ(DirectoryEntries(), std::set<std::string>{kFile});
        }
    }
}

// A refused file that cannot be set aside (every copy name taken) is left as the player wrote it:
// the defaults apply in memory only, and nothing is written.
TEST_F(EffectOptionsFile, LoadOrCreate_LeavesARefusedFileThatCannotBeKept) {
    // Takes every copy name from 1 to kRefusedCopies, so the refused file has nowhere to go; kept
    // then reports EEXIST with an empty name.
    for (int n = 1; n <= kRefusedCopies; ++n) WriteFile(RefusedCopyName(kFile, n), "copy " + std::to_string(n));
    // GLARE=abc is enough to refuse the file.
    const std::string broken = Complete("ENABLE=1\nGLARE=abc\n");
    WriteFile(kFile, broken);

    CEffectOptionEx options;
    const CEffectOptionLoad load = options.LoadOrCreate();
    EXPECT_TRUE(load.refused);
    EXPECT_TRUE(load.kept.name.empty());
    EXPECT_EQ(load.kept.error, EEXIST);
    EXPECT_FALSE(load.rewritten);
    EXPECT_EQ(ValuesOf(options), kDefaults);
    EXPECT_EQ(ReadFile(kFile), broken);
    for (int n = 1; n <= kRefusedCopies; ++n)
        EXPECT_EQ(ReadFile(RefusedCopyName(kFile, n)), "copy " + std::to_string(n));
}

}  // namespace
