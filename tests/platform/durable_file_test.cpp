// Replacing a file through a synced temporary file: the content lands whole or not at all, and a
// temporary file left behind is cleared.

#include "platform/durable_file.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(DurableFile, PiecesReplaceTheFileOnlyAtCommit) {
    ScopedTempDir dir;
    fs::create_directories("sub/dir");
    for (const std::string path : {"plain.dat", "sub/dir/nested.dat"}) {
        WriteFileBytes(path, Bytes("old content, longer than the new"));
        {
            platform::DurableFile file(path);
            ASSERT_TRUE(file.Write(Bytes("new ")));
            ASSERT_TRUE(file.Write(Bytes("data")));
            EXPECT_EQ(ReadFileBytes(path), Bytes("old content, longer than the new")) << path << ": before the commit";
            EXPECT_TRUE(fs::exists(platform::DurableTempPath(path)));
            ASSERT_TRUE(file.Commit()) << path;
        }
        EXPECT_EQ(ReadFileBytes(path), Bytes("new data")) << path;
        EXPECT_FALSE(fs::exists(platform::DurableTempPath(path))) << path;
    }
}

TEST(DurableFile, AnUnfinishedOrFailedReplacementKeepsTheOldFile) {
    ScopedTempDir dir;
    WriteFileBytes("kept.dat", Bytes("old"));
    {
        platform::DurableFile file("kept.dat");
        file.Write(Bytes("half written"));
    }  // dropped without a commit
    EXPECT_EQ(ReadFileBytes("kept.dat"), Bytes("old"));
    EXPECT_FALSE(fs::exists("kept.dat.tmp"));

    fs::create_directory("kept.dat.tmp");  // the temporary file cannot be made
    EXPECT_FALSE(platform::ReplaceFileDurably("kept.dat", std::string_view("new")));
    EXPECT_EQ(ReadFileBytes("kept.dat"), Bytes("old"));

    fs::create_directory("target_is_a_dir");  // the rename fails
    EXPECT_FALSE(platform::ReplaceFileDurably("target_is_a_dir", std::string_view("new")));
    EXPECT_FALSE(fs::exists("target_is_a_dir.tmp")) << "a failed rename leaves no temporary file";
    EXPECT_FALSE(platform::ReplaceFileDurably("", std::string_view("new")));
}

TEST(DurableFile, LeftoverRemovalTakesOnlyARegularTemporaryFile) {
    ScopedTempDir dir;
    WriteFileBytes("a.dat", Bytes("old"));
    WriteFileBytes("a.dat.tmp", Bytes("torn"));
    EXPECT_TRUE(platform::RemoveDurableLeftover("a.dat"));
    EXPECT_FALSE(fs::exists("a.dat.tmp"));
    EXPECT_EQ(ReadFileBytes("a.dat"), Bytes("old"));
    EXPECT_TRUE(platform::RemoveDurableLeftover("a.dat")) << "nothing left is no failure";

    fs::create_directory("b.dat.tmp");
    EXPECT_FALSE(platform::RemoveDurableLeftover("b.dat"));
    EXPECT_TRUE(fs::is_directory("b.dat.tmp")) << "a directory of that name is not ours to remove";
}

}  // namespace
