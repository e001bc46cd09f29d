#pragma once
// The ranking tool's dialog: the player's id, name and comment, and the send button that posts
// them with the record. The window itself is the platform's view; this class holds the values
// and the send logic.

#include <string>

#include "platform/http_client.h"
#include "platform/scorepost_ui.h"

// Edit limits. The name and comment count code page 932 bytes, as the ranking page stores them.
inline constexpr platform::ScorepostFieldLimits kScorepostFieldLimits = {38, 16, 80};

class CScorepostDialog {
public:
    CScorepostDialog(std::string url, std::string user, std::string password, std::string ranking,
                     platform::ScorepostDialogView& view, platform::HttpClient& http,
                     platform::HttpSendPrompt& prompt);

    // Shows the dialog with guid, name and comment until it ends; on Ok they hold what the
    // edits held at the end.
    platform::DialogResult DoModal();

    // The send button: takes the edits, refuses an empty or unrepresentable name or comment,
    // posts (on a worker, the dialog staying live), shows the outcome, and ends the dialog with
    // Ok after a success. A dialog ended while the post is on its way abandons it silently.
    void OnSend();

    std::string guid;  // UTF-8 texts of the three edits
    std::string name;
    std::string comment;

private:
    // Copies the edits into guid, name and comment.
    void UpdateData();

    std::string url_;
    std::string user_;
    std::string password_;
    std::string ranking_;
    platform::ScorepostDialogView& view_;
    platform::HttpClient& http_;
    platform::HttpSendPrompt& prompt_;
};
