/*
 * Makes a unique directory under the system temp path and switches the whole process into it. The
 * destructor restores the earlier directory before deleting the tree, and ignores errors. The two
 * free helpers read and write whole files as raw bytes.
 */
#pragma once
// A fresh temporary directory that a test works in: the constructor makes it the working
// directory, the destructor goes back and removes it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class ScopedTempDir {
public:
    ScopedTempDir() : previous_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zbvn-test-XXXXXX").string();
        // mkdtemp rewrites the six X characters in place, so the pattern lives in a writable
        // string.
        path_ = mkdtemp(pattern.data());
        std::filesystem::current_path(path_);
    }
    ~ScopedTempDir() {
        std::error_code ec;
        // The error_code overloads keep the destructor from throwing, and leaving the directory
        // first means it is not the working directory when removed.
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    // Copies are deleted, so only one object ever removes the directory.
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

inline std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file leaves the stream failed, so the range is empty and an empty vector comes
    // back.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
