#include "scorepost/scorepost_settings.h"

#include <fstream>
#include <iterator>

#include "scorepost/text_lines.h"

namespace {

// Longer than any sensible settings file; the rest is not read.
constexpr std::streamsize kMaxConfBytes = 64 * 1024;

std::string_view TrimBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\v\f";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The trimmed text after the first occurrence of key, or false when the line has no key.
bool ValueAfter(std::string_view line, std::string_view key, std::string& value) {
    const size_t at = line.find(key);
    if (at == std::string_view::npos) return false;
    value = TrimBlanks(line.substr(at + key.size()));
    return true;
}

}  // namespace

void ApplyRecordConf(std::string_view text, ScorepostSettings& settings) {
    ForEachLine(text, [&](std::string_view line) {
        if (!ValueAfter(line, "URL:", settings.url) && !ValueAfter(line, "NAME:", settings.user)) {
            ValueAfter(line, "PASSWD:", settings.password);
        }
    });
}

ScorepostSettings LoadScorepostSettings(const std::filesystem::path& recordConf) {
    ScorepostSettings settings;
    std::ifstream in(recordConf, std::ios::binary);
    if (!in) return settings;
    std::string text(static_cast<size_t>(kMaxConfBytes), '\0');
    in.read(text.data(), kMaxConfBytes);
    text.resize(static_cast<size_t>(in.gcount()));
    ApplyRecordConf(text, settings);
    return settings;
}
