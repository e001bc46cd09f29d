#pragma once
// Where the ranking tool posts and with which credentials: the defaults, changed by the optional
// "record.conf" in the working directory.

#include <filesystem>
#include <string>
#include <string_view>

inline constexpr std::string_view kDefaultRankingUrl =
    "http://ranking.zbvn.example/QLM/record/210/regist.cgi";

struct ScorepostSettings {
    std::string url{kDefaultRankingUrl};
    std::string user;
    std::string password;
};

// Applies "record.conf" text: lines split at line feeds, a carriage return before one dropped.
// A line containing "URL:" sets the url to the text after its first "URL:", trimmed of blanks;
// otherwise "NAME:" sets the user and otherwise "PASSWD:" the password, the same way. A key may
// stand anywhere in its line, later lines override earlier ones, other lines are ignored.
void ApplyRecordConf(std::string_view text, ScorepostSettings& settings);

// The defaults with the file applied; a file that cannot be read changes nothing.
ScorepostSettings LoadScorepostSettings(const std::filesystem::path& recordConf);
