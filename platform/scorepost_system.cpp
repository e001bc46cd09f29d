/*
 * Stores profile strings in a GLib key file at a fixed path, and fills byte buffers from
 * getrandom. The profile keeps no cache: each `GetString` reads and parses the file fresh. Each
 * `SetString` reads the file, edits it with `KeyFileWithString`, and replaces the whole file
 * through `ReplaceFileDurably`. The constructor passes the path to `RemoveDurableLeftover` before
 * any read. `KeyFileString` and `KeyFileWithString` work on text alone, with no file access.
 */
#include "platform/scorepost_system.h"

#include <cerrno>
#include <memory>
#include <system_error>

#include <glib.h>
#include <sys/random.h>

#include "platform/durable_file.h"

namespace platform {
namespace {

// Lets `unique_ptr` free key files with `g_key_file_free`; `GFreeDeleter` does the same for GLib
// strings with `g_free`.
struct KeyFileDeleter {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFilePtr = std::unique_ptr<GKeyFile, KeyFileDeleter>;

struct GFreeDeleter {
    void operator()(gchar* text) const { g_free(text); }
};

KeyFilePtr ParseKeyFile(std::string_view text) {
    KeyFilePtr file(g_key_file_new());
    // A broken file reads as an empty profile.
    if (!g_key_file_load_from_data(file.get(), text.data(), text.size(), G_KEY_FILE_KEEP_COMMENTS, nullptr)) {
        file.reset(g_key_file_new());
    }
    return file;
}

// The file's bytes; empty when it is missing or cannot be read.
std::string ReadKeyFileText(const std::filesystem::path& path) {
    gchar* raw = nullptr;
    gsize length = 0;
    // Missing or unreadable files give empty text, which `ParseKeyFile` turns into an empty
    // profile, so the first `SetString` builds the file from scratch.
    if (!g_file_get_contents(path.c_str(), &raw, &length, nullptr)) return {};
    const std::unique_ptr<gchar, GFreeDeleter> contents(raw);
    // Passing the length keeps every byte read, including embedded NUL bytes.
    return std::string(contents.get(), length);
}

}  // namespace

KeyFileProfile::KeyFileProfile(std::filesystem::path path) : path_(std::move(path)) {
    RemoveDurableLeftover(path_.string());
}

std::filesystem::path KeyFileProfile::UserPath(std::string_view company, std::string_view program) {
    // Builds `<user config dir>/<company>/<program>.ini`; nothing is created on disk here.
    return std::filesystem::path(g_get_user_config_dir()) / std::string(company) /
           (std::string(program) + ".ini");
}

std::string KeyFileProfile::GetString(std::string_view section, std::string_view key) {
    return KeyFileString(ReadKeyFileText(path_), section, key);
}

bool KeyFileProfile::SetString(std::string_view section, std::string_view key, std::string_view value) {
    std::error_code ec;
    // Missing parent directories are created first; a failure is reported through `errno`, taken
    // from the error code.
    std::filesystem::create_directories(path_.parent_path(), ec);
    if (ec) {
        errno = ec.value();
        return false;
    }
    const std::string text = KeyFileWithString(ReadKeyFileText(path_), section, key, value);
    // Empty text means `g_key_file_to_data` returned null, reported as `EINVAL` without touching
    // the file.
    if (text.empty()) {
        errno = EINVAL;
        return false;
    }
    // A file written whose directory could not be synced holds the value: it counts as set.
    return ReplaceFileDurably(path_.string(), text) != SaveResult::Failed;
}

std::string KeyFileString(std::string_view text, std::string_view section, std::string_view key) {
    const KeyFilePtr file = ParseKeyFile(text);
    std::unique_ptr<gchar, GFreeDeleter> value(g_key_file_get_string(
        file.get(), std::string(section).c_str(), std::string(key).c_str(), nullptr));
    // A missing section or key reads as an empty string, the same as an empty value.
    return value ? std::string(value.get()) : std::string();
}

std::string KeyFileWithString(std::string_view text, std::string_view section, std::string_view key,
                              std::string_view value) {
    const KeyFilePtr file = ParseKeyFile(text);
    g_key_file_set_string(file.get(), std::string(section).c_str(), std::string(key).c_str(),
                          std::string(value).c_str());
    gsize length = 0;
    const std::unique_ptr<gchar, GFreeDeleter> data(g_key_file_to_data(file.get(), &length, nullptr));
    return data ? std::string(data.get(), length) : std::string();
}

bool FillRandomBytes(std::span<uint8_t> bytes) {
    size_t filled = 0;
    while (filled < bytes.size()) {
        // getrandom may return fewer bytes than asked, so the loop continues from `filled`.
        // `EINTR` retries, and any other error returns false. An empty span returns true without a
        // call.
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        filled += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace platform
