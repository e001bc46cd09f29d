#pragma once
// The ranking tool's run: settings, the record, the player's id, the dialog, and the name and
// comment kept in the per-user profile. Files are read and written in the working directory.

#include <string_view>

#include "platform/http_client.h"
#include "platform/scorepost_ui.h"
#include "scorepost/player_id.h"

// The profile's place: the company folder and the section and keys of the two values.
inline constexpr std::string_view kProfileCompany = "PROJECT QLM";
inline constexpr std::string_view kProfileSection = "KTRM";
inline constexpr std::string_view kProfileUserName = "user_name";
inline constexpr std::string_view kProfileUserComment = "user_comment";

struct ScorepostServices {
    platform::ScorepostUi& ui;
    platform::ScorepostProfile& profile;
    platform::HttpClient& http;
    platform::HttpSendPrompt& sendPrompt;
    RandomSource random;
};

class CScorepostApp {
public:
    explicit CScorepostApp(ScorepostServices services) : services_(std::move(services)) {}

    // The whole run: a failure with "record.txt" or "rid.txt" shows its message and ends before
    // the dialog. The name and comment are stored only when the dialog ends with Ok. Returns
    // false: nothing runs after it.
    bool InitInstance();

private:
    ScorepostServices services_;
};
