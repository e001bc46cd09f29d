#include "platform/durable_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace platform {

namespace {

constexpr std::string_view kTempSuffix = ".tmp";
// Names taken by files of other writers (or left by a dead process of the same pid) are skipped.
constexpr int kNameAttempts = 64;

std::atomic<unsigned> g_tempCounter{0};

// The directory that holds path: "." for a bare file name.
std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NextTempPath(const std::string& path) {
    return path + "." + std::to_string(::getpid()) + "-" + std::to_string(g_tempCounter.fetch_add(1)) +
           std::string(kTempSuffix);
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Some file systems cannot sync a directory at all; the rename is then as durable as they allow.
bool DirectorySyncUnsupported(int error) { return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP; }

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

enum class Leftover { Gone, Live, Kept };

// Takes the lock of a temporary file and removes it; a writer still at work holds the lock. The
// name is checked to be the file that was locked, so that a file renamed into place since it was
// opened is never touched.
Leftover RemoveUnowned(const std::string& temp) {
    const int fd = ::open(temp.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Leftover::Gone : Leftover::Kept;
    struct stat opened {};
    Leftover result = Leftover::Kept;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) {
        struct stat named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            result = errno == EWOULDBLOCK ? Leftover::Live : Leftover::Kept;
        else if (::lstat(temp.c_str(), &named) != 0 || named.st_ino != opened.st_ino || named.st_dev != opened.st_dev)
            result = Leftover::Gone;
        else if (::unlink(temp.c_str()) == 0 || errno == ENOENT)
            result = Leftover::Gone;
    }
    ::close(fd);
    return result;
}

}  // namespace

// ---- the real calls ----

int DurableFileSystem::CreateLocked(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    // A start-up clean-up may have taken the new file between its creation and the lock, and
    // removed it: such a file is given up (EAGAIN) and the caller takes another name. A file
    // system without locks still gives each writer a name of its own.
    const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    struct stat info {};
    if (taken || (::fstat(fd, &info) == 0 && info.st_nlink == 0)) {
        ::close(fd);
        errno = EAGAIN;
        return -1;
    }
    return fd;
}

ssize_t DurableFileSystem::Write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int DurableFileSystem::Sync(int fd) { return ::fsync(fd); }
int DurableFileSystem::Rename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str());
}
int DurableFileSystem::OpenDirectory(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
int DurableFileSystem::Close(int fd) { return ::close(fd); }
int DurableFileSystem::Remove(const std::string& path) { return ::unlink(path.c_str()); }

DurableFileSystem& SystemFileSystem() {
    static DurableFileSystem system;
    return system;
}

// ---- one replacement ----

DurableFile::DurableFile(std::string_view path, DurableFileSystem& fs) : fs_(fs), path_(path) {
    if (path_.empty()) {
        Fail(EINVAL);
        return;
    }
    dirFd_ = fs_.OpenDirectory(DirectoryOf(path_));
    if (dirFd_ < 0) {
        Fail(errno);
        return;
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string temp = NextTempPath(path_);
        const int fd = fs_.CreateLocked(temp);
        if (fd >= 0) {
            fd_ = fd;
            temp_ = std::move(temp);
            return;
        }
        const int error = errno;
        if (error != EEXIST && error != EAGAIN) {
            Fail(error);
            return;
        }
    }
    Fail(EEXIST);
}

DurableFile::~DurableFile() { Abandon(); }

void DurableFile::Fail(int error) {
    if (error_ == 0) error_ = error != 0 ? error : EIO;
}

void DurableFile::Abandon() {
    if (fd_ >= 0) {
        fs_.Remove(temp_);  // still locked: no clean-up can meet it half removed
        fs_.Close(fd_);
        fd_ = -1;
    }
    if (dirFd_ >= 0) {
        fs_.Close(dirFd_);
        dirFd_ = -1;
    }
}

bool DurableFile::Write(std::span<const uint8_t> bytes) {
    while (error_ == 0 && !bytes.empty()) {
        const ssize_t written = fs_.Write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            Fail(written < 0 ? errno : EIO);
            break;
        }
        bytes = bytes.subspan(size_t(written));
    }
    return error_ == 0;
}

SaveResult DurableFile::Commit() {
    if (error_ != 0 || fd_ < 0) {
        Abandon();
        return SaveResult::Failed;
    }
    if (fs_.Sync(fd_) != 0 || fs_.Rename(temp_, path_) != 0) {
        Fail(errno);
        Abandon();
        return SaveResult::Failed;
    }
    // path is the new file now; the temporary name is gone. The file stays locked until here, so
    // no start-up clean-up takes it for a leftover before the rename.
    const bool synced = fs_.Sync(dirFd_) == 0 || DirectorySyncUnsupported(errno);
    if (!synced) Fail(errno);
    // After the data and the rename are synced, a close has nothing left to lose.
    fs_.Close(fd_);
    fd_ = -1;
    Abandon();
    return synced ? SaveResult::Saved : SaveResult::SavedUnsynced;
}

SaveResult ReplaceFileDurably(std::string_view path, std::span<const uint8_t> bytes, DurableFileSystem& fs) {
    SaveResult result = SaveResult::Failed;
    int error = 0;
    {
        DurableFile file(path, fs);
        file.Write(bytes);
        result = file.Commit();
        error = file.Error();
    }
    if (result != SaveResult::Saved) errno = error;
    return result;
}

SaveResult ReplaceFileDurably(std::string_view path, std::string_view text, DurableFileSystem& fs) {
    return ReplaceFileDurably(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), fs);
}

int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
    struct stat there {};
    if (::lstat(to.c_str(), &there) == 0) {
        errno = EEXIST;
        return -1;
    }
    if (errno != ENOENT) return -1;
    return ::rename(from.c_str(), to.c_str());
}

bool IsDurableTempName(std::string_view path, std::string_view candidate) {
    if (path.empty() || candidate.size() < path.size() + kTempSuffix.size()) return false;
    if (!candidate.starts_with(path) || !candidate.ends_with(kTempSuffix)) return false;
    std::string_view rest = candidate.substr(path.size(), candidate.size() - path.size() - kTempSuffix.size());
    if (rest.empty()) return true;  // the one name that earlier runs shared
    if (rest.front() != '.') return false;
    rest.remove_prefix(1);
    const size_t dash = rest.find('-');
    return dash != std::string_view::npos && AllDigits(rest.substr(0, dash)) && AllDigits(rest.substr(dash + 1));
}

bool RemoveDurableLeftover(std::string_view path) {
    const std::string full(path);
    const size_t slash = full.rfind('/');
    const std::string prefix = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
    const std::string base = full.substr(prefix.size());
    if (base.empty()) return true;
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(DirectoryOf(full).c_str()));
    if (!dir) return errno == ENOENT;
    bool clean = true;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!IsDurableTempName(base, entry->d_name)) continue;
        // A live writer's file is not a leftover; anything but a regular file is not ours.
        if (RemoveUnowned(prefix + entry->d_name) == Leftover::Kept) clean = false;
    }
    return clean;
}

}  // namespace platform
