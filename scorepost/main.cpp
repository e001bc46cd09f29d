// scorepost: sends the course records in "record.txt" to the ranking page.

#include <cstdio>

#include "platform/gtk_scorepost_ui.h"
#include "platform/http_curl_client.h"
#include "platform/scorepost_system.h"
#include "scorepost/scorepost_app.h"

int main(int argc, char** argv) {
    std::unique_ptr<platform::GtkScorepostUi> ui = platform::GtkScorepostUi::Open(argc, argv);
    // Stops with status 1 before any profile, network or app object is made when the dialog cannot
    // open.
    if (!ui) {
        std::fprintf(stderr, "scorepost: no display to show the dialog on\n");
        return 1;
    }
    platform::KeyFileProfile profile(platform::KeyFileProfile::UserPath(kProfileCompany, "scorepost"));
    platform::CurlHttpClient http;
    platform::GtkSendPrompt prompt;
    // The app receives the UI, profile, HTTP client, prompt and random-byte filler together; main
    // returns 0 whatever InitInstance does.
    CScorepostApp app({*ui, profile, http, prompt, platform::FillRandomBytes});
    app.InitInstance();
    return 0;
}
