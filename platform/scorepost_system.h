#pragma once
// The ranking tool's real platform services on Linux: the per-user profile as a key file and
// random bytes from the kernel.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/scorepost_ui.h"

namespace platform {

// The profile as a key file: groups are sections, keys are keys. Each write reads the file,
// changes one value and writes the whole file back through a temporary file.
class KeyFileProfile final : public ScorepostProfile {
public:
    // Removes a temporary file that a run killed while saving the profile left behind.
    explicit KeyFileProfile(std::filesystem::path path);

    // "<XDG config folder>/<company>/<program>.ini", e.g. "~/.config/PROJECT QLM/scorepost.ini".
    static std::filesystem::path UserPath(std::string_view company, std::string_view program);

    std::string GetString(std::string_view section, std::string_view key) override;
    bool SetString(std::string_view section, std::string_view key, std::string_view value) override;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A key file's text read for one value; "" when the text holds none or is not a key file.
std::string KeyFileString(std::string_view text, std::string_view section, std::string_view key);
// The key file's text with one value set (a text that is not a key file starts empty).
std::string KeyFileWithString(std::string_view text, std::string_view section, std::string_view key,
                              std::string_view value);

// Fills the bytes from the kernel's random source; false when it cannot.
bool FillRandomBytes(std::span<uint8_t> bytes);

}  // namespace platform
