// The real scorepost program on a virtual X display, driven by xdotool as a player would: type
// a name and a comment, press send, confirm the success message; the test server must receive
// the record and the profile must keep the name. While a post waits for the server, the window
// keeps drawing and Escape ends it; after a failed send, Return sends again. Skips when Xvfb or
// xdotool is not installed.

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "tests/scorepost/child_process.h"
#include "tests/scorepost/scorepost_fixtures.h"
#include "tests/scorepost/test_http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_display.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kStepDeadline = 20s;
constexpr std::string_view kGuid = "{F0F1F2F3-F4F5-46F7-B8F9-FAFBFCFDFEFF}";

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The real scorepost program on its own display, in a fresh directory with a record, an id and
// a record.conf that points at url.
class ScorepostDialog : public ::testing::Test {
protected:
    void SetUp() override {
        const std::optional<std::filesystem::path> xvfb = FindProgram("Xvfb");
        xdotool_ = FindProgram("xdotool");
        if (!xvfb || !xdotool_) GTEST_SKIP() << "needs Xvfb and xdotool (packages xvfb, xdotool)";
        std::filesystem::create_directory(frameDir_);
        display_ = std::make_unique<VirtualDisplay>(*xvfb, frameDir_);
        if (!display_->ready()) GTEST_SKIP() << "Xvfb did not start a display";
        env_ = {
            {"DISPLAY", display_->name()},
            {"XDG_CONFIG_HOME", (dir_.path() / "config").string()},
            {"GDK_BACKEND", "x11"},
            {"NO_AT_BRIDGE", "1"},
            {"GTK_THEME", "Adwaita"},
            {"ASAN_OPTIONS", "detect_leaks=0"},  // GTK keeps caches alive until exit
        };
    }

    // Starts scorepost and returns its dialog window.
    std::string Start(const std::string& url) {
        std::ofstream("record.txt", std::ios::binary) << record_;
        std::ofstream("rid.txt", std::ios::binary) << kGuid;
        std::ofstream("record.conf", std::ios::binary) << "URL: " << url << "\n";
        ChildOptions options;
        options.environment = env_;
        options.workDir = dir_.path();
        options.stderrFile = dir_.path() / "scorepost-stderr.txt";
        scorepost_ = std::make_unique<ChildProcess>(ZBVN_SCOREPOST_BINARY, std::vector<std::string>{}, options);
        EXPECT_TRUE(scorepost_->started());
        const std::string dialog = Xdo({"search", "--sync", "--onlyvisible", "--name", "インターネットランキング登録"});
        if (!dialog.empty()) Xdo({"windowfocus", "--sync", dialog});
        return dialog;
    }

    // Runs xdotool and returns the first line it printed.
    std::string Xdo(std::vector<std::string> args) {
        const ToolRun run = RunTool(*xdotool_, args, env_, dir_.path(), kStepDeadline);
        EXPECT_EQ(run.exitCode, 0) << "xdotool " << ::testing::PrintToString(args) << "\nscorepost said: "
                                   << ReadWholeFile(dir_.path() / "scorepost-stderr.txt");
        return run.output.substr(0, run.output.find('\n'));
    }

    // Waits until no visible window is named by pattern; false at the deadline.
    bool WaitGone(const std::string& pattern) {
        for (auto until = std::chrono::steady_clock::now() + kStepDeadline; std::chrono::steady_clock::now() < until;) {
            const ToolRun run = RunTool(*xdotool_, {"search", "--onlyvisible", "--name", pattern}, env_, dir_.path(),
                                        kStepDeadline);
            if (run.exitCode && *run.exitCode != 0) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    std::string Profile() const { return ReadWholeFile(dir_.path() / "config" / "PROJECT QLM" / "scorepost.ini"); }

    ScopedTempDir dir_;
    const std::filesystem::path frameDir_ = dir_.path() / "screen";
    const std::string record_ = RecordSymbols(8'596);
    std::optional<std::filesystem::path> xdotool_;
    std::unique_ptr<VirtualDisplay> display_;
    std::map<std::string, std::string> env_;
    std::unique_ptr<ChildProcess> scorepost_;
};

TEST_F(ScorepostDialog, SendsTypedNameAndCommentToTheServerAndStoresThem) {
    TestHttpServer server([](const ReceivedRequest&) {
        return CannedReply{200, "OK", {}, "<!-- result:succeeded -->\n<!-- msg begin -->registered<!-- msg end -->\n"};
    });
    ASSERT_TRUE(server.listening());
    ASSERT_FALSE(Start(server.Url("/QLM/record/210/regist.cgi")).empty());

    // The name edit has the focus; Tab moves to the comment and on to the send button.
    Xdo({"type", "--delay", "30", "Taro&Co"});
    Xdo({"key", "Tab"});
    Xdo({"type", "--delay", "30", "hello world"});
    Xdo({"key", "Tab", "Return"});

    ASSERT_TRUE(server.WaitForRequests(1, kStepDeadline)) << "the server received nothing";
    EXPECT_EQ(server.Requests()[0].body, "sbm=OK&guid=%7BF0F1F2F3-F4F5-46F7-B8F9-FAFBFCFDFEFF%7D&name=Taro%26Co&ranking=" +
                                             record_ + "&comment=hello+world");

    const std::string success = Xdo({"search", "--sync", "--onlyvisible", "--name", "^成功$"});
    ASSERT_FALSE(success.empty());
    Xdo({"windowfocus", "--sync", success});
    Xdo({"key", "Return"});

    EXPECT_EQ(scorepost_->Wait(kStepDeadline), 0) << "scorepost ends after the success message";
    const std::string profile = Profile();
    EXPECT_NE(profile.find("[KTRM]"), std::string::npos) << profile;
    EXPECT_NE(profile.find("user_name=Taro&Co"), std::string::npos) << profile;
    EXPECT_NE(profile.find("user_comment=hello world"), std::string::npos) << profile;
}

TEST_F(ScorepostDialog, ReturnSendsAgainAfterAFailedSend) {
    TestHttpServer server([](const ReceivedRequest&) {
        return CannedReply{200, "OK", {}, "<!-- result:failed -->\n<!-- msg begin -->busy<!-- msg end -->\n"};
    });
    ASSERT_TRUE(server.listening());
    const std::string dialog = Start(server.Url("/r.cgi"));
    ASSERT_FALSE(dialog.empty());
    Xdo({"type", "--delay", "30", "Taro"});
    Xdo({"key", "Tab", "Tab", "Return"});

    // Each failure is confirmed with Return; then Return in the dialog sends again.
    for (size_t sent = 1; sent <= 2; ++sent) {
        ASSERT_TRUE(server.WaitForRequests(sent, kStepDeadline)) << "send " << sent << " did not reach the server";
        const std::string failure = Xdo({"search", "--sync", "--onlyvisible", "--name", "^失敗$"});
        ASSERT_FALSE(failure.empty());
        Xdo({"windowfocus", "--sync", failure});
        Xdo({"key", "Return"});
        ASSERT_TRUE(WaitGone("^失敗$")) << "the failure message closes with Return";
        Xdo({"windowfocus", "--sync", dialog});
        if (sent == 1) Xdo({"key", "Return"});
    }
    EXPECT_EQ(server.Requests().size(), 2u);
    Xdo({"key", "Escape"});
    EXPECT_EQ(scorepost_->Wait(kStepDeadline), 0);
}

TEST_F(ScorepostDialog, RedrawsAndEndsWithEscapeWhileThePostStalls) {
    // A server that takes the post and keeps the connection without answering until released.
    std::mutex mutex;
    std::condition_variable changed;
    bool arrived = false, released = false;
    TestHttpServer server([&](const ReceivedRequest&) {
        std::unique_lock lock(mutex);
        arrived = true;
        changed.notify_all();
        changed.wait_for(lock, 60s, [&] { return released; });
        return CannedReply{200, "OK", {}, "<!-- result:succeeded -->\n"};
    });
    ASSERT_TRUE(server.listening());
    struct Release {
        std::mutex& mutex;
        std::condition_variable& changed;
        bool& released;
        ~Release() {
            std::lock_guard lock(mutex);
            released = true;
            changed.notify_all();
        }
    } release{mutex, changed, released};

    const std::string dialog = Start(server.Url("/r.cgi"));
    ASSERT_FALSE(dialog.empty());
    Xdo({"type", "--delay", "30", "Taro"});
    Xdo({"key", "Tab", "Tab", "Return"});
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, kStepDeadline, [&] { return arrived; })) << "the server received nothing";
    }

    // Focus moves on from the greyed send button to the name, and typing replaces it: the window
    // must show the change while the post is still on its way.
    const auto windowPixels = [&] { return ScreenPixels(frameDir_, 0, 0, 400, 250); };
    const std::string before = windowPixels();
    ASSERT_FALSE(before.empty()) << "the screen image cannot be read";
    Xdo({"key", "Tab", "Tab"});
    Xdo({"type", "--delay", "30", "Jiro"});
    bool redrawn = false;
    for (auto until = std::chrono::steady_clock::now() + 5s; !redrawn && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(100ms);
        redrawn = windowPixels() != before;
    }
    EXPECT_TRUE(redrawn) << "the window did not redraw during the post";

    Xdo({"key", "Escape"});
    EXPECT_EQ(scorepost_->Wait(kStepDeadline), 0) << "Escape ends the dialog during the post";
    EXPECT_EQ(Profile(), "") << "ended with Escape: nothing stored";
}

}  // namespace
