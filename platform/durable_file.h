#pragma once
// Replacing a file so that a crash or a power cut at any moment leaves either the old file or the
// whole new one, never a torn mix, and so that two writers of one file (two copies of the game in
// one directory) never mix their contents. Each replacement writes a temporary file of its own,
// created exclusively beside path as "<path>.<pid>-<n>.tmp" and locked for as long as it is being
// written; then the data is synced, the file is renamed over path, and the directory is synced so
// that the rename itself is on disk. Every file the game and the ranking tool rewrite goes through
// here.

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The file-system calls a replacement makes. The methods are the real calls; a test derives from
// this to record their order or to make one of them fail. Each returns what the system call does:
// -1 with errno set on failure.
class DurableFileSystem {
public:
    virtual ~DurableFileSystem() = default;
    // Creates path for writing, failing when it exists, and takes its lock: a descriptor, or -1.
    virtual int CreateLocked(const std::string& path);
    virtual ssize_t Write(int fd, const void* data, size_t size);
    virtual int Sync(int fd);
    virtual int Rename(const std::string& from, const std::string& to);
    virtual int OpenDirectory(const std::string& path);
    virtual int Close(int fd);
    virtual int Remove(const std::string& path);
};

// The real calls.
DurableFileSystem& SystemFileSystem();

// What a replacement came to.
enum class SaveResult {
    Failed,         // path keeps its old content; the error tells why
    Saved,          // path holds the new content, and the rename is on disk
    SavedUnsynced,  // path holds the new content, but the directory could not be synced after the
                    // rename (the error tells why): a power cut may still bring the old file back
};

// One replacement, written in pieces: Write as often as needed, then Commit. Destroyed without a
// successful Commit, the temporary file is removed and path keeps its old content. Any failure
// makes the rest fail: a single check of Commit's result covers every Write.
class DurableFile {
public:
    explicit DurableFile(std::string_view path, DurableFileSystem& fs = SystemFileSystem());
    ~DurableFile();
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    bool Write(std::span<const uint8_t> bytes);
    // Syncs the temporary file, renames it over path and syncs the directory. A failure before
    // the rename leaves path as it was (Failed); a directory that cannot be synced after it leaves
    // the new content in place but not sure to survive a power cut (SavedUnsynced).
    SaveResult Commit();

    // errno of the first call that failed; 0 while none has.
    int Error() const { return error_; }
    // The temporary file this replacement writes; empty when none could be made.
    const std::string& TempPath() const { return temp_; }

private:
    void Fail(int error);
    void Abandon();

    DurableFileSystem& fs_;
    std::string path_;
    std::string temp_;
    int fd_ = -1;
    int dirFd_ = -1;
    int error_ = 0;
};

// The whole new content of path in one call. Unless Saved, errno tells why.
SaveResult ReplaceFileDurably(std::string_view path, std::span<const uint8_t> bytes,
                              DurableFileSystem& fs = SystemFileSystem());
SaveResult ReplaceFileDurably(std::string_view path, std::string_view text, DurableFileSystem& fs = SystemFileSystem());

// Renames from to to, but never over a file that is there: 0, or -1 with errno (EEXIST when to
// exists). Where the file system cannot refuse a replacement itself, to is checked first: two
// processes renaming to one name at that very moment could then still meet.
int RenameNoReplace(const std::string& from, const std::string& to);

// True for a name that a replacement of path may leave behind: "<path>.<pid>-<n>.tmp", or
// "<path>.tmp" from runs that shared one temporary name.
bool IsDurableTempName(std::string_view path, std::string_view candidate);

// Removes the temporary files of path that runs killed while replacing it left behind. A file
// that a running writer holds locked is left alone, and only regular files are removed. True when
// no such leftover remains.
bool RemoveDurableLeftover(std::string_view path);

}  // namespace platform
