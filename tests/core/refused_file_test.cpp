// A refused file set aside: the first free copy name, never over a file there, none past the
// bound, and nothing moved when there is nothing to move.

#include "core/refused_file.h"

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Turns text into one byte per character, so file contents can be compared with what ReadFileBytes
// returns.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Copy 1 takes the bare ".bak" suffix, and from copy 2 on the number is appended, so
// kRefusedCopies names the last one, ".bak9".
TEST(RefusedFile, CopyNamesAreBakThenBak2ToBak9) {
    EXPECT_EQ(RefusedCopyName("save.dat", 1), "save.dat.bak");
    EXPECT_EQ(RefusedCopyName("save.dat", 2), "save.dat.bak2");
    EXPECT_EQ(RefusedCopyName("effectOptionEx.ini", kRefusedCopies), "effectOptionEx.ini.bak9");
}

TEST(RefusedFile, GoesToTheFirstFreeNameAndNeverReplacesACopy) {
    struct Case {
        const char* what;
        std::set<int> taken;  // copies there before
        int keptAs;           // 0: not moved
    };
    // A gap is filled first: with copies 1 and 3 taken, the file goes to copy 2 rather than past
    // the highest copy. With all nine taken, nothing moves and the result is EEXIST.
    const Case kCases[] = {
        {"no copy yet", {}, 1},
        {"the first taken", {1}, 2},
        {"a gap", {1, 3}, 2},
        {"all but the last", {1, 2, 3, 4, 5, 6, 7, 8}, 9},
        {"all taken", {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own directory, so copies from one case never show up in the next.
        ScopedTempDir dir;
        for (int n : c.taken) WriteFileBytes(RefusedCopyName("f.dat", n), Bytes("copy " + std::to_string(n)));
        WriteFileBytes("f.dat", Bytes("refused"));

        const KeptFile kept = KeepRefusedFile("f.dat");
        if (c.keptAs == 0) {
            EXPECT_EQ(kept.name, "");
            EXPECT_EQ(kept.error, EEXIST);
            EXPECT_EQ(ReadFileBytes("f.dat"), Bytes("refused")) << "left where it was";
        } else {
            EXPECT_EQ(kept.name, RefusedCopyName("f.dat", c.keptAs));
            EXPECT_EQ(kept.error, 0);
            EXPECT_EQ(ReadFileBytes(kept.name), Bytes("refused"));
            EXPECT_FALSE(fs::exists("f.dat"));
        }
        // Every copy that was there before still holds its own text, so none was overwritten.
        for (int n : c.taken) EXPECT_EQ(ReadFileBytes(RefusedCopyName("f.dat", n)), Bytes("copy " + std::to_string(n))) << n;
        // No tenth copy name is ever made, even when all nine are taken.
        EXPECT_FALSE(fs::exists(RefusedCopyName("f.dat", kRefusedCopies + 1)));
    }
}

TEST(RefusedFile, NothingThereIsNotMoved) {
    ScopedTempDir dir;
    const KeptFile kept = KeepRefusedFile("f.dat");
    EXPECT_EQ(kept.name, "");
    // With no source file, the result is ENOENT with an empty name, and no copy appears.
    EXPECT_EQ(kept.error, ENOENT);
    EXPECT_FALSE(fs::exists(RefusedCopyName("f.dat", 1)));
}

}  // namespace
