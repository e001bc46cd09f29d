// Posting to the ranking page: the form body, the URL, the reply markers and every failure, over
// real HTTP against a server on 127.0.0.1.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/http_curl_client.h"
#include "scorepost/ranking_form.h"
#include "scorepost/ranking_post.h"
#include "scorepost/ranking_url.h"
#include "tests/scorepost/scorepost_fixtures.h"
#include "tests/scorepost/test_http_server.h"

namespace {

using namespace std::chrono_literals;

// The braces become %7B and %7D in every encoded form below.
constexpr std::string_view kGuid = "{F0F1F2F3-F4F5-46F7-B8F9-FAFBFCFDFEFF}";

TEST(RankingForm, EncodesEveryByteThatCouldEndOrAddAField) {
    struct Case {
        std::string_view raw;
        std::string_view encoded;
    };
    // Letters, digits and _-.* pass through unchanged. A space becomes '+'. Field separators, high
    // bytes and control characters become %XX with upper-case hex. Empty input stays empty.
    constexpr Case kCases[] = {
        {"Taro_01-x.y*", "Taro_01-x.y*"},
        {"a&b=c+d%e", "a%26b%3Dc%2Bd%25e"},
        {"two words", "two+words"},
        {"\x91\xBE\x98Y", "%91%BE%98Y"},  // code page 932 bytes of a two-character name
        {"{}/?#\n\r\t\"'<>", "%7B%7D%2F%3F%23%0A%0D%09%22%27%3C%3E"},
        {"", ""},
    };
    for (const Case& c : kCases) EXPECT_EQ(FormEncode(c.raw), c.encoded) << '"' << c.raw << '"';
}

TEST(RankingForm, BuildsFieldsInOrderAndLeavesOutAnEmptyComment) {
    // Fields always come in this order: sbm, guid, name, ranking, comment. An ampersand inside a
    // value cannot start a new field.
    EXPECT_EQ(BuildRankingFormBody(kGuid, "A&name=B", "q7hw", "hi there"),
              "sbm=OK&guid=%7BF0F1F2F3-F4F5-46F7-B8F9-FAFBFCFDFEFF%7D&name=A%26name%3DB&ranking=q7hw"
              "&comment=hi+there");
    // An empty comment drops the comment field entirely, not just its value.
    EXPECT_EQ(BuildRankingFormBody(kGuid, "A", "q7hw", ""),
              "sbm=OK&guid=%7BF0F1F2F3-F4F5-46F7-B8F9-FAFBFCFDFEFF%7D&name=A&ranking=q7hw");
}

TEST(RankingUrl, TakesPortFromUrlOrTheSchemesDefault) {
    struct Case {
        std::string_view url;
        std::string_view scheme, host;
        int port;
        std::string_view path;
    };
    // The scheme is matched without regard to case and stored in lower case, and its default port
    // fills in when none is given. The fragment is dropped and the query is kept in path. A
    // missing path becomes "/". IPv6 brackets are removed from the host.
    constexpr Case kCases[] = {
        {"http://ranking.zbvn.example/QLM/record/210/regist.cgi", "http", "ranking.zbvn.example", 80,
         "/QLM/record/210/regist.cgi"},
        {"https://ranking.zbvn.example/r.cgi", "https", "ranking.zbvn.example", 443, "/r.cgi"},
        {"HTTPS://h:8443/a?b=c#frag", "https", "h", 8443, "/a?b=c"},
        {"http://127.0.0.1:65535", "http", "127.0.0.1", 65535, "/"},
        {"http://[::1]:81/x", "http", "::1", 81, "/x"},
        {"http://h?x=1", "http", "h", 80, "/?x=1"},
    };
    for (const Case& c : kCases) {
        const std::optional<RankingUrl> url = ParseRankingUrl(c.url);
        ASSERT_TRUE(url.has_value()) << c.url;
        EXPECT_EQ(url->scheme, c.scheme) << c.url;
        EXPECT_EQ(url->host, c.host) << c.url;
        EXPECT_EQ(url->port, c.port) << c.url;
        EXPECT_EQ(url->path, c.path) << c.url;
    }
    // Refused: no scheme, an unknown scheme, an empty host, an empty or zero port, a port above
    // 65535, non-digit port characters, user info, an unclosed bracket, and a space in the path.
    constexpr std::string_view kRefused[] = {
        "", "ranking.zbvn.example/r.cgi", "ftp://h/r", "http://", "http:///r", "http://h:/r", "http://h:0/",
        "http://h:65536/", "http://h:8x/", "http://user:pw@h/", "http://[::1/", "http://h/a b",
    };
    for (std::string_view url : kRefused) EXPECT_FALSE(ParseRankingUrl(url).has_value()) << url;
}

// Posts through the real client to a test server that answers with handler.
class RankingPost : public ::testing::Test {
protected:
    // By default no credentials are sent and the body is minimal, so each test sets only what it
    // checks.
    SubmitResult Post(const std::string& url, std::string_view user = {}, std::string_view password = {},
                      std::string_view body = "sbm=OK") {
        return PostRankingRecord(http, prompt, url, user, password, body);
    }

    // The text of the request::CExeption that posting throws, or "(nothing thrown)".
    std::string FailureText(const std::string& url) {
        // Posting returns normally on success, so a missing exception shows up as its own text.
        try {
            Post(url);
        } catch (const request::CExeption& e) {
            return e.what();
        }
        return "(nothing thrown)";
    }

    platform::CurlHttpClient http;
    // This prompt cancels when asked, so any 401 without credentials ends the post.
    ScriptedPrompt prompt{0};
};

TEST_F(RankingPost, SendsExactBodyAndContentTypeToThePath) {
    // A default reply is enough here, because only what the server received is checked.
    TestHttpServer server([](const ReceivedRequest&) { return CannedReply{}; });
    ASSERT_TRUE(server.listening());
    const std::string record = RecordSymbols(8'596);
    const std::string body = BuildRankingFormBody(kGuid, "Taro & Co", record, "100%");

    Post(server.Url("/QLM/record/210/regist.cgi"), "", "", body);

    const std::vector<ReceivedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const ReceivedRequest& got = requests[0];
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.target, "/QLM/record/210/regist.cgi");
    // Header names are looked up in lower case.
    EXPECT_EQ(got.headers.at("content-type"), "application/x-www-form-urlencoded");
    // The body reaches the server byte for byte as built, with '%' in the comment already escaped
    // as %25.
    EXPECT_EQ(got.body, "sbm=OK&guid=%7BF0F1F2F3-F4F5-46F7-B8F9-FAFBFCFDFEFF%7D&name=Taro+%26+Co&ranking=" +
                            record + "&comment=100%25");
    EXPECT_EQ(got.headers.count("authorization"), 0u) << "no user and password: no credentials sent";
}

TEST_F(RankingPost, SendsBasicAuthenticationAndAsksForItOn401) {
    constexpr std::string_view kReply = "<!-- result:succeeded -->\n";
    // Only this exact Authorization value is accepted. Every other request gets 401 with a Basic
    // challenge.
    TestHttpServer server([&](const ReceivedRequest& request) {
        auto it = request.headers.find("authorization");
        if (it != request.headers.end() && it->second == "Basic cmFua2VyOnMzY3JldA==") {
            return CannedReply{200, "OK", {}, std::string(kReply)};
        }
        return CannedReply{401, "Unauthorized", {{"WWW-Authenticate", "Basic realm=\"ranking\""}}, ""};
    });
    ASSERT_TRUE(server.listening());
    const std::string url = server.Url("/r.cgi");

    // Credentials given up front succeed without ever asking the prompt.
    EXPECT_TRUE(Post(url, "ranker", "s3cret").succeeded) << "credentials from record.conf";

    // A prompt that accepts once supplies the user and password after the 401, and the resend
    // succeeds.
    ScriptedPrompt giving(1, "ranker", "s3cret");
    EXPECT_TRUE(PostRankingRecord(http, giving, url, "", "", "sbm=OK").succeeded)
        << "credentials typed into the prompt after a 401";

    // The fixture prompt is asked once and cancels, and the failure text carries the status.
    EXPECT_EQ(FailureText(url), "接続に失敗しました(401)") << "a cancelled prompt ends with the 401";
    EXPECT_EQ(prompt.asked.size(), 1u);
}

TEST_F(RankingPost, ReadsResultAndMessageMarkersLineByLine) {
    struct Case {
        const char* what;
        std::string_view reply;
        bool succeeded;
        std::string_view message;
    };
    // A line must contain "<!-- result:succeeded" exactly, so a blank before the word fails. A
    // message runs from its begin marker to its end marker or the line's end, with the CR removed.
    // The last message line wins. Success once seen stays. Markers split over lines are ignored.
    // "no message" is the text used when none is found.
    constexpr Case kCases[] = {
        {"no marker", "<html><body>thanks</body></html>\n", false, "no message"},
        {"success and message", "<!-- result:succeeded -->\n<p><!-- msg begin -->登録しました<!-- msg end --></p>\n",
         true, "登録しました"},
        {"blank before the word", "<!-- result: succeeded -->\n", false, "no message"},
        {"other word", "<!-- result:failed -->\n<!-- msg begin -->bad record<!-- msg end -->", false, "bad record"},
        {"two message lines: the second wins",
         "<!-- msg begin -->first<!-- msg end -->\n<!-- msg begin -->second<!-- msg end -->\n", false, "second"},
        {"missing end markers run to the line's end", "<!-- result:succeeded\r\n<!-- msg begin -->open\r\nnext\r\n",
         true, "open"},
        {"success is never undone", "<!-- result:succeeded -->\n<!-- result:failed -->\n", true, "no message"},
        {"markers split over lines do not count", "<!-- msg begin\n-->x<!-- msg end -->\n", false, "no message"},
    };
    for (const Case& c : kCases) {
        // A fresh server per case, so each post sees only its own canned reply.
        TestHttpServer server([&](const ReceivedRequest&) { return CannedReply{200, "OK", {}, std::string(c.reply)}; });
        ASSERT_TRUE(server.listening());
        const SubmitResult result = Post(server.Url("/r.cgi"));
        EXPECT_EQ(result.succeeded, c.succeeded) << c.what;
        EXPECT_EQ(result.message, c.message) << c.what;
    }
}

TEST_F(RankingPost, RefusesRedirectWithoutFollowingIt) {
    TestHttpServer server([&](const ReceivedRequest& request) {
        if (request.target == "/moved") return CannedReply{200, "OK", {}, "<!-- result:succeeded -->"};
        return CannedReply{302, "Found", {{"Location", "/moved"}}, ""};
    });
    ASSERT_TRUE(server.listening());
    // A 302 is reported as a failure with its status code.
    EXPECT_EQ(FailureText(server.Url("/r.cgi")), "接続に失敗しました(302)");
    // Exactly one request reached the server, so the Location was never fetched.
    EXPECT_EQ(server.Requests().size(), 1u) << "the redirect must not be followed";
}

TEST_F(RankingPost, ReportsOtherStatusesRefusedConnectionsAndBadUrls) {
    TestHttpServer server([](const ReceivedRequest&) { return CannedReply{500, "Internal Server Error", {}, ""}; });
    ASSERT_TRUE(server.listening());
    // Any other non-success status gives the same text with its code.
    EXPECT_EQ(FailureText(server.Url("/r.cgi")), "接続に失敗しました(500)");

    LoopbackPort refusing(LoopbackPort::Refusing);
    // Nothing is listening on this port, so the connection itself fails.
    const std::string refused = FailureText("http://127.0.0.1:" + std::to_string(refusing.port()) + "/r.cgi");
    const std::string prefix = "接続に失敗しました\n";
    ASSERT_EQ(refused.substr(0, prefix.size()), prefix) << refused;
    EXPECT_GT(refused.size(), prefix.size()) << "the platform's error text follows";

    // A bad scheme gives a different message, followed by the URL as given.
    EXPECT_EQ(FailureText("ftp://127.0.0.1/r.cgi"), "不正なURLが指定されています\nftp://127.0.0.1/r.cgi");
}

TEST(RankingPostLimits, GivesUpOnASilentServerAndOnAnOverlongReply) {
    // These limits are small enough that both failures come within seconds.
    platform::CurlPostLimits limits;
    limits.connectSeconds = 5;
    limits.stallSeconds = 1;
    limits.totalSeconds = 2;
    limits.maxReplyBytes = 1'024;
    platform::CurlHttpClient http(limits);
    ScriptedPrompt prompt(0);
    const auto failureText = [&](const std::string& url) -> std::string {
        try {
            PostRankingRecord(http, prompt, url, "", "", "sbm=OK");
        } catch (const request::CExeption& e) {
            return e.what();
        }
        return "(nothing thrown)";
    };
    const std::string prefix = "接続に失敗しました\n";

    // This port accepts connections but never answers, so only a time limit can end the post.
    LoopbackPort silent(LoopbackPort::Silent);
    ASSERT_NE(silent.port(), 0);
    const std::string stalled = failureText("http://127.0.0.1:" + std::to_string(silent.port()) + "/r.cgi");
    EXPECT_EQ(stalled.substr(0, prefix.size()), prefix) << stalled;

    // The reply is over 2,000 bytes against the 1,024-byte limit. Its success marker is not
    // honoured; the post fails with the limit in the text.
    const std::string overlong = "<!-- result:succeeded -->\n" + std::string(2'000, 'x');
    TestHttpServer server([&](const ReceivedRequest&) { return CannedReply{200, "OK", {}, overlong}; });
    ASSERT_TRUE(server.listening());
    EXPECT_EQ(failureText(server.Url("/r.cgi")), prefix + "the reply is longer than 1024 bytes");
}

TEST(RankingPostLimits, AStopFlagEndsAPostToASilentServer) {
    platform::CurlPostLimits limits;
    // With a 30-second stall limit, only the stop flag can end this post within the test.
    limits.stallSeconds = 30;  // far beyond the stop
    platform::CurlHttpClient http(limits);
    LoopbackPort silent(LoopbackPort::Silent);
    ASSERT_NE(silent.port(), 0);
    std::atomic<bool> stop{false};
    platform::HttpPostRequest request;
    request.scheme = "http";
    request.host = "127.0.0.1";
    request.port = silent.port();
    request.path = "/r.cgi";
    request.body = "sbm=OK";
    request.stop = &stop;
    // Sets the flag 300 ms into the post, from another thread.
    std::thread stopper([&] {
        std::this_thread::sleep_for(300ms);
        stop = true;
    });
    const platform::HttpPostReply reply = http.Post(request);
    stopper.join();
    // The reply reports Stopped instead of a network error.
    EXPECT_EQ(reply.failure, platform::HttpSendFailure::Stopped) << reply.errorText;
}

TEST(RankingPostResend, EndsWhenThePlayerCancelsAndResendsWhileAccepted) {
    platform::HttpPostReply certificate;
    certificate.failure = platform::HttpSendFailure::Certificate;
    certificate.errorText = "SSL certificate problem: self-signed certificate";

    // Every post here gets the certificate failure, and the prompt accepts twice and then cancels.
    ScriptedHttpClient alwaysRefused({certificate});
    ScriptedPrompt acceptTwice(2);
    try {
        PostRankingRecord(alwaysRefused, acceptTwice, "https://127.0.0.1/r.cgi", "", "", "sbm=OK");
        ADD_FAILURE() << "expected request::CExeption";
    } catch (const request::CExeption& e) {
        EXPECT_EQ(std::string(e.what()), "接続に失敗しました\n" + certificate.errorText);
    }
    // The prompt is asked after each of the three refusals. The third answer cancels, so the
    // certificate error text ends the post.
    EXPECT_EQ(acceptTwice.asked.size(), 3u) << "asked after each refusal, the third time cancelled";
    ASSERT_EQ(alwaysRefused.posts.size(), 3u) << "no send after the cancel";
    // Only the first attempt verifies the certificate. Each accepted retry is sent without
    // verification.
    EXPECT_TRUE(alwaysRefused.posts[0].verifyCertificate);
    EXPECT_FALSE(alwaysRefused.posts[1].verifyCertificate);
    // https with no port in the URL uses 443.
    EXPECT_EQ(alwaysRefused.posts[0].port, 443) << "https without a port";

    // The first post is refused and the single acceptance leads to a resend. That resend succeeds,
    // so the post ends after two sends.
    ScriptedHttpClient thenAccepted({certificate, OkReply("<!-- result:succeeded -->")});
    ScriptedPrompt acceptOnce(1);
    EXPECT_TRUE(PostRankingRecord(thenAccepted, acceptOnce, "https://h/r.cgi", "", "", "sbm=OK").succeeded);
    EXPECT_EQ(thenAccepted.posts.size(), 2u);
}

}  // namespace
