#include "platform/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// The directory that holds path, for syncing the rename: "." for a bare file name.
std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool SyncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

std::string DurableTempPath(std::string_view path) { return std::string(path) + ".tmp"; }

DurableFile::DurableFile(std::string_view path) : path_(path), temp_(DurableTempPath(path)) {
    if (path_.empty()) {
        failed_ = true;
        return;
    }
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    failed_ = fd_ < 0;
}

DurableFile::~DurableFile() { Abandon(); }

void DurableFile::Abandon() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
}

bool DurableFile::Write(std::span<const uint8_t> bytes) {
    while (!failed_ && !bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            failed_ = true;
            break;
        }
        bytes = bytes.subspan(size_t(written));
    }
    return !failed_;
}

bool DurableFile::Commit() {
    if (failed_ || fd_ < 0 || ::fsync(fd_) != 0) {
        Abandon();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 || ::rename(temp_.c_str(), path_.c_str()) != 0) {
        ::unlink(temp_.c_str());
        return false;
    }
    // The new content is in place; a directory that cannot be synced only leaves the rename to
    // the file system's own schedule, so it does not make the save a failure.
    SyncDirectory(DirectoryOf(path_));
    return true;
}

bool ReplaceFileDurably(std::string_view path, std::span<const uint8_t> bytes) {
    DurableFile file(path);
    file.Write(bytes);
    return file.Commit();
}

bool ReplaceFileDurably(std::string_view path, std::string_view text) {
    return ReplaceFileDurably(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool RemoveDurableLeftover(std::string_view path) {
    const std::string temp = DurableTempPath(path);
    struct stat info {};
    if (::lstat(temp.c_str(), &info) != 0) return errno == ENOENT;
    if (!S_ISREG(info.st_mode)) return false;
    return ::unlink(temp.c_str()) == 0 || errno == ENOENT;
}

}  // namespace platform
