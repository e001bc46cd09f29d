// Replacing a file through a synced temporary file of its own: the content lands whole or not at
// all, the calls a power cut relies on come in their order, two writers never share a temporary
// file, and the start-up clean-up takes only what no running writer holds.

#include "platform/durable_file.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The names in the working directory that are temporary files of path.
std::vector<std::string> TempFilesOf(const std::string& path) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
        if (platform::IsDurableTempName(path, entry.path().filename().string()))
            names.push_back(entry.path().filename().string());
    return names;
}

// The real calls, each logged by what it does; the call at failAt fails with EIO instead.
class RecordingFileSystem final : public platform::DurableFileSystem {
public:
    std::vector<std::string> calls;
    int failAt = -1;

    int CreateLocked(const std::string& path) override {
        return Fails("create") ? -1 : DurableFileSystem::CreateLocked(path);
    }
    ssize_t Write(int fd, const void* data, size_t size) override {
        return Fails("write") ? -1 : DurableFileSystem::Write(fd, data, size);
    }
    int Sync(int fd) override { return Fails(fd == dirFd_ ? "sync directory" : "sync file") ? -1 : DurableFileSystem::Sync(fd); }
    int Rename(const std::string& from, const std::string& to) override {
        return Fails("rename") ? -1 : DurableFileSystem::Rename(from, to);
    }
    int OpenDirectory(const std::string& path) override {
        if (Fails("open directory")) return -1;
        dirFd_ = DurableFileSystem::OpenDirectory(path);
        return dirFd_;
    }
    // A failed close still closes: the descriptor is gone either way.
    int Close(int fd) override {
        const int closed = DurableFileSystem::Close(fd);
        return Fails(fd == dirFd_ ? "close directory" : "close file") ? -1 : closed;
    }
    int Remove(const std::string& path) override { return Fails("remove") ? -1 : DurableFileSystem::Remove(path); }

private:
    bool Fails(const char* what) {
        calls.push_back(what);
        if (int(calls.size()) - 1 != failAt) return false;
        errno = EIO;
        return true;
    }
    int dirFd_ = -1;
};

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
            EXPECT_TRUE(platform::IsDurableTempName(path, file.TempPath())) << file.TempPath();
            EXPECT_TRUE(fs::exists(file.TempPath()));
            ASSERT_EQ(file.Commit(), platform::SaveResult::Saved) << path;
            EXPECT_FALSE(fs::exists(file.TempPath())) << path;
        }
        EXPECT_EQ(ReadFileBytes(path), Bytes("new data")) << path;
    }
}

// What a power cut relies on: the data is on disk before the rename makes it the file, and the
// rename is on disk (the directory synced) before the save counts as done.
TEST(DurableFile, SyncsTheDataBeforeTheRenameAndTheDirectoryAfterIt) {
    ScopedTempDir dir;
    WriteFileBytes("f.dat", Bytes("old"));
    RecordingFileSystem calls;
    ASSERT_EQ(platform::ReplaceFileDurably("f.dat", std::string_view("new"), calls), platform::SaveResult::Saved);
    EXPECT_EQ(ReadFileBytes("f.dat"), Bytes("new"));

    std::vector<std::string> steps;
    for (const std::string& call : calls.calls)
        if (call == "write" || call == "sync file" || call == "rename" || call == "sync directory") steps.push_back(call);
    const std::vector<std::string> expected = {"write", "sync file", "rename", "sync directory"};
    EXPECT_EQ(steps, expected) << "every call: " << testing::PrintToString(calls.calls);
}

// Each call of a save made to fail in turn: up to the rename the old file stays whole and no
// temporary file is left; a directory that cannot be synced after the rename leaves the new file in
// place, told apart as not synced (the rename may not survive a power cut). Only closing the
// synced file cannot lose anything.
TEST(DurableFile, AnyFailingCallKeepsTheOldFileOrSaysTheNewOneIsNotSynced) {
    ScopedTempDir dir;
    RecordingFileSystem clean;
    ASSERT_EQ(platform::ReplaceFileDurably("f.dat", std::string_view("new"), clean), platform::SaveResult::Saved);
    ASSERT_GE(clean.calls.size(), 7u);

    for (int failAt = 0; failAt < int(clean.calls.size()); ++failAt) {
        const std::string& call = clean.calls[size_t(failAt)];
        SCOPED_TRACE("failing call " + std::to_string(failAt) + ": " + call);
        WriteFileBytes("f.dat", Bytes("old"));
        RecordingFileSystem calls;
        calls.failAt = failAt;
        errno = 0;
        const platform::SaveResult saved = platform::ReplaceFileDurably("f.dat", std::string_view("new"), calls);
        if (call == "close file" || call == "close directory") {
            EXPECT_EQ(saved, platform::SaveResult::Saved);
            EXPECT_EQ(ReadFileBytes("f.dat"), Bytes("new"));
        } else if (call == "sync directory") {
            EXPECT_EQ(saved, platform::SaveResult::SavedUnsynced);
            EXPECT_EQ(errno, EIO);
            EXPECT_EQ(ReadFileBytes("f.dat"), Bytes("new")) << "the file is in place";
        } else {
            EXPECT_EQ(saved, platform::SaveResult::Failed);
            EXPECT_EQ(errno, EIO);
            EXPECT_EQ(ReadFileBytes("f.dat"), Bytes("old"));
        }
        EXPECT_TRUE(TempFilesOf("f.dat").empty()) << testing::PrintToString(TempFilesOf("f.dat"));
    }
}

// Two saves of one file at once (two copies of the game in one directory): each writes its own
// temporary file, so the file is always one whole content, the last one renamed.
TEST(DurableFile, TwoWritersOfOneFileNeverMixTheirContents) {
    ScopedTempDir dir;
    WriteFileBytes("shared.dat", Bytes("old"));
    platform::DurableFile first("shared.dat"), second("shared.dat");
    EXPECT_NE(first.TempPath(), second.TempPath());
    ASSERT_TRUE(first.Write(Bytes("AAAA")));
    ASSERT_TRUE(second.Write(Bytes("BB")));
    ASSERT_TRUE(first.Write(Bytes("AAAA")));
    ASSERT_EQ(first.Commit(), platform::SaveResult::Saved);
    EXPECT_EQ(ReadFileBytes("shared.dat"), Bytes("AAAAAAAA"));
    ASSERT_TRUE(second.Write(Bytes("BB")));
    ASSERT_EQ(second.Commit(), platform::SaveResult::Saved);
    EXPECT_EQ(ReadFileBytes("shared.dat"), Bytes("BBBB"));
    EXPECT_TRUE(TempFilesOf("shared.dat").empty());
}

TEST(DurableFile, LeftoverRemovalSparesALiveWriterAndWhatIsNotOurs) {
    ScopedTempDir dir;
    WriteFileBytes("a.dat", Bytes("old"));
    for (const char* leftover : {"a.dat.tmp", "a.dat.123-0.tmp", "a.dat.99999-42.tmp"}) WriteFileBytes(leftover, Bytes("torn"));
    for (const char* other : {"a.dat.tmpx", "a.dat.x-1.tmp", "b.dat.1-1.tmp", "a.dat.bak"}) WriteFileBytes(other, Bytes("keep"));
    fs::create_directory("a.dat.7-7.tmp");

    platform::DurableFile live("a.dat");
    ASSERT_TRUE(live.Write(Bytes("being written")));
    EXPECT_FALSE(platform::RemoveDurableLeftover("a.dat")) << "a directory of a temporary name is not ours to remove";

    std::vector<std::string> left = TempFilesOf("a.dat");
    std::sort(left.begin(), left.end());
    const std::string liveName = fs::path(live.TempPath()).filename().string();
    std::vector<std::string> expected = {"a.dat.7-7.tmp", liveName};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    for (const char* other : {"a.dat.tmpx", "a.dat.x-1.tmp", "b.dat.1-1.tmp", "a.dat.bak"}) EXPECT_TRUE(fs::exists(other)) << other;
    EXPECT_EQ(ReadFileBytes("a.dat"), Bytes("old"));

    ASSERT_EQ(live.Commit(), platform::SaveResult::Saved) << "the clean-up left the live writer's file alone";
    EXPECT_EQ(ReadFileBytes("a.dat"), Bytes("being written"));
    fs::remove("a.dat.7-7.tmp");
    EXPECT_TRUE(platform::RemoveDurableLeftover("a.dat"));
    EXPECT_TRUE(platform::RemoveDurableLeftover("missing/dir/c.dat")) << "nothing there is nothing left";
}

TEST(DurableFile, NoDirectoryOrNoNameFailsBeforeAnythingIsWritten) {
    ScopedTempDir dir;
    errno = 0;
    EXPECT_EQ(platform::ReplaceFileDurably("missing/f.dat", std::string_view("new")), platform::SaveResult::Failed);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(platform::ReplaceFileDurably("", std::string_view("new")), platform::SaveResult::Failed);
    fs::create_directory("target_is_a_dir");  // the rename fails
    EXPECT_EQ(platform::ReplaceFileDurably("target_is_a_dir", std::string_view("new")), platform::SaveResult::Failed);
    EXPECT_TRUE(TempFilesOf("target_is_a_dir").empty()) << "a failed rename leaves no temporary file";
}

}  // namespace
