/*
 * Posts the ranking form and turns the page's reply into a SubmitResult. PostRankingRecord parses
 * the URL and fills an HttpPostRequest from it and from the credentials. It sends the request, and
 * while the reply shows a certificate refusal or a 401 it hands the problem to the prompt and
 * sends again. It then maps each kind of failure to a request::CExeption. For a 2xx reply,
 * ReadReplyMarkers scans each line with Between for the result and message comments.
 */
#include "scorepost/ranking_post.h"

#include <optional>

#include "scorepost/ranking_form.h"
#include "scorepost/ranking_url.h"
#include "scorepost/text_lines.h"

namespace {

constexpr std::string_view kResultBegin = "<!-- result:";
constexpr std::string_view kResultEnd = " -->";
constexpr std::string_view kMessageBegin = "<!-- msg begin -->";
constexpr std::string_view kMessageEnd = "<!-- msg end -->";
constexpr std::string_view kSuccessWord = "succeeded";
constexpr int kStatusUnauthorized = 401;
constexpr size_t kMaxErrorTextBytes = 1'024;

// The text after begin up to end, or to the line's end without one; nullopt without begin.
std::optional<std::string_view> Between(std::string_view line, std::string_view begin,
                                        std::string_view end) {
    // Example: "x<!-- result:succeeded -->" yields "succeeded"; "<!-- msg begin -->hi" has no end
    // marker and yields "hi".
    const size_t at = line.find(begin);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view after = line.substr(at + begin.size());
    return after.substr(0, after.find(end));
}

// Only these two cases can be resolved by the prompt; a 401 counts only when the send itself did
// not fail, so a connection failure never asks for a password.
std::optional<platform::HttpSendProblem> ProblemOf(const platform::HttpPostReply& reply) {
    if (reply.failure == platform::HttpSendFailure::Certificate) return platform::HttpSendProblem::Certificate;
    if (reply.failure == platform::HttpSendFailure::None && reply.status == kStatusUnauthorized) {
        return platform::HttpSendProblem::PasswordRequired;
    }
    return std::nullopt;
}

}  // namespace

void ReadReplyMarkers(std::string_view reply, SubmitResult& result) {
    ForEachLine(reply, [&](std::string_view line) {
        // The result marker is tried first, so a line holding both markers gives only its result
        // word.
        if (const auto word = Between(line, kResultBegin, kResultEnd)) {
            // Any other word leaves succeeded as it was, so an earlier success is kept.
            if (*word == kSuccessWord) result.succeeded = true;
        } else if (const auto message = Between(line, kMessageBegin, kMessageEnd)) {
            result.message = *message;
        }
    });
}

SubmitResult PostRankingRecord(platform::HttpClient& http, platform::HttpSendPrompt& prompt,
                               std::string_view url, std::string_view user,
                               std::string_view password, std::string_view body) {
    SubmitResult result;
    const std::optional<RankingUrl> parsed = ParseRankingUrl(url);
    // A malformed URL throws before anything is sent.
    if (!parsed) throw request::CExeption("不正なURLが指定されています\n" + std::string(url));

    platform::HttpPostRequest post;
    post.scheme = parsed->scheme;
    post.host = parsed->host;
    post.port = parsed->port;
    post.path = parsed->path;
    post.user = user;
    post.password = password;
    post.contentType = kRankingFormContentType;
    post.body = body;

    platform::HttpPostReply reply = http.Post(post);
    // Resolve returning false keeps the last reply. A cancelled certificate prompt still has a
    // failure and throws the connection message below; a cancelled 401 falls through to the status
    // check and shows 401.
    while (const std::optional<platform::HttpSendProblem> problem = ProblemOf(reply)) {
        if (!prompt.Resolve(*problem, reply.errorText, post)) break;
        reply = http.Post(post);
    }

    if (reply.failure != platform::HttpSendFailure::None) {
        // The platform's text is cut to kMaxErrorTextBytes bytes so an oversized error cannot
        // flood the message box.
        throw request::CExeption("接続に失敗しました\n" + reply.errorText.substr(0, kMaxErrorTextBytes));
    }
    // A reply with no send failure but status 0 reports the platform's errorCode instead.
    if (reply.status == 0) {
        throw request::CExeption("ステータスコードを取得できませんでした(" +
                                 std::to_string(reply.errorCode) + ")");
    }
    if (reply.status < 200 || reply.status > 299) {
        throw request::CExeption("接続に失敗しました(" + std::to_string(reply.status) + ")");
    }
    // Markers are read only from a 2xx body; result starts as not succeeded with the default
    // message.
    ReadReplyMarkers(reply.body, result);
    return result;
}
