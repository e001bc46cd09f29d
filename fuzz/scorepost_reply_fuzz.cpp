// Any bytes as the ranking page's reply: the first two bytes give the HTTP status, the rest is
// the body. A 2xx reply is read for its result and message markers, any other status ends in the
// tool's message; the message shown is always a piece of the body (or the default) and converts
// for display.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/http_client.h"
#include "platform/text.h"
#include "scorepost/ranking_post.h"

namespace {

class ReplyingClient final : public platform::HttpClient {
public:
    explicit ReplyingClient(platform::HttpPostReply reply) : reply_(std::move(reply)) {}
    platform::HttpPostReply Post(const platform::HttpPostRequest&) override { return reply_; }

private:
    platform::HttpPostReply reply_;
};

class NoPrompt final : public platform::HttpSendPrompt {
public:
    bool Resolve(platform::HttpSendProblem, const std::string&, platform::HttpPostRequest&) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    platform::HttpPostReply reply;
    reply.status = (data[0] | data[1] << 8) % 600;
    reply.body.assign(reinterpret_cast<const char*>(data + 2), size - 2);

    SubmitResult direct;
    ReadReplyMarkers(reply.body, direct);
    if (direct.message != "no message" && reply.body.find(direct.message) == std::string::npos) std::abort();
    platform::Cp932ToUtf8(direct.message);

    ReplyingClient client(reply);
    NoPrompt prompt;
    try {
        const SubmitResult posted = PostRankingRecord(client, prompt, "http://ranking.example/regist.cgi", "", "", "b");
        if (reply.status < 200 || reply.status > 299) std::abort();
        if (posted.succeeded != direct.succeeded || posted.message != direct.message) std::abort();
    } catch (const request::CExeption&) {
        if (reply.status >= 200 && reply.status <= 299) std::abort();
    }
    return 0;
}
