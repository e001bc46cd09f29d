#pragma once
// Replacing a file so that a crash or a power cut at any moment leaves either the old file or the
// whole new one, never a torn mix. The new content goes to "<path>.tmp" in the same directory,
// which is synced, renamed over path, and then the directory is synced so that the rename itself
// is on disk. Every file the game and the ranking tool rewrite goes through here.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// The temporary file a replacement of path writes first.
std::string DurableTempPath(std::string_view path);

// One replacement, written in pieces: Write as often as needed, then Commit. Destroyed without a
// successful Commit, the temporary file is removed and path keeps its old content. Any failure
// makes the rest fail: a single check of Commit's result covers every Write.
class DurableFile {
public:
    explicit DurableFile(std::string_view path);
    ~DurableFile();
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    bool Write(std::span<const uint8_t> bytes);
    // Syncs and closes the temporary file, renames it over path and syncs the directory. True when
    // path holds the new content.
    bool Commit();

private:
    void Abandon();

    std::string path_;
    std::string temp_;
    int fd_ = -1;
    bool failed_ = false;
};

// The whole new content of path in one call.
bool ReplaceFileDurably(std::string_view path, std::span<const uint8_t> bytes);
bool ReplaceFileDurably(std::string_view path, std::string_view text);

// Removes the temporary file that a run killed while replacing path left behind. Only a regular
// file is removed. True when none is left.
bool RemoveDurableLeftover(std::string_view path);

}  // namespace platform
