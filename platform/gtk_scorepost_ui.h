#pragma once
// The ranking tool's window system on GTK 3: message dialogs, the tool's dialog window (its about
// box sits in the menu button at the right of the header bar), and the prompts for a refused
// certificate and a password the server asks for.

#include <memory>

#include "platform/http_client.h"
#include "platform/scorepost_ui.h"

namespace platform {

class GtkScorepostUi final : public ScorepostUi {
    struct OpenKey {
        explicit OpenKey() = default;
    };

public:
    explicit GtkScorepostUi(OpenKey) {}

    // Initialises GTK with the program's arguments; nullptr when no display can be opened.
    static std::unique_ptr<GtkScorepostUi> Open(int& argc, char**& argv);

    void ShowMessage(std::string_view text, std::string_view caption) override;
    std::unique_ptr<ScorepostDialogView> CreateDialog() override;
};

class GtkSendPrompt final : public HttpSendPrompt {
public:
    bool Resolve(HttpSendProblem problem, const std::string& errorText, HttpPostRequest& request) override;
};

}  // namespace platform
