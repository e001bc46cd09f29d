// Any bytes as "record.conf": the settings read from it, the ranking URL taken apart and the
// post sent (to a stand-in client) as the send button does. A URL that parses gives a request
// with a known scheme, a host, a port of 1-65535 and a path from "/"; one that does not ends in
// the tool's message, never in a request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/http_client.h"
#include "scorepost/ranking_post.h"
#include "scorepost/ranking_url.h"
#include "scorepost/scorepost_settings.h"

namespace {

class RecordingClient final : public platform::HttpClient {
public:
    platform::HttpPostReply Post(const platform::HttpPostRequest& request) override {
        ++posts;
        last = request;
        platform::HttpPostReply reply;
        reply.status = 200;
        reply.body = "<!-- result:succeeded -->";
        return reply;
    }
    int posts = 0;
    platform::HttpPostRequest last;
};

class NoPrompt final : public platform::HttpSendPrompt {
public:
    bool Resolve(platform::HttpSendProblem, const std::string&, platform::HttpPostRequest&) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ScorepostSettings settings;
    ApplyRecordConf(text, settings);
    for (const std::string* value : {&settings.url, &settings.user, &settings.password})
        if (value->find('\n') != std::string::npos) std::abort();

    const auto url = ParseRankingUrl(settings.url);
    RecordingClient client;
    NoPrompt prompt;
    try {
        const SubmitResult result = PostRankingRecord(client, prompt, settings.url, settings.user, settings.password, "b");
        if (!url || client.posts != 1 || !result.succeeded) std::abort();
    } catch (const request::CExeption&) {
        if (url || client.posts != 0) std::abort();
        return 0;
    }
    const platform::HttpPostRequest& r = client.last;
    if (r.scheme != url->scheme || (r.scheme != "http" && r.scheme != "https")) std::abort();
    if (r.host.empty() || r.port < 1 || r.port > 65535 || r.path.empty() || r.path[0] != '/') std::abort();
    if (r.user != settings.user || r.password != settings.password) std::abort();
    for (char c : r.path)
        if (static_cast<unsigned char>(c) <= ' ') std::abort();
    return 0;
}
