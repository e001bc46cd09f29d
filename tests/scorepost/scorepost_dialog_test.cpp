// The real scorepost program on a virtual X display, driven by xdotool as a player would: type
// a name and a comment, press send, confirm the success message; the test server must receive
// the record and the profile must keep the name. Skips when Xvfb or xdotool is not installed.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "tests/scorepost/child_process.h"
#include "tests/scorepost/scorepost_fixtures.h"
#include "tests/scorepost/test_http_server.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kStepDeadline = 20s;
constexpr std::string_view kGuid = "{F0F1F2F3-F4F5-46F7-B8F9-FAFBFCFDFEFF}";

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An Xvfb server on the first free display number, stopped with the object.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const std::filesystem::path& xvfb) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        ChildOptions options;
        options.inheritFd = fds[1];
        options.stderrFile = std::filesystem::temp_directory_path() / "zbvn-scorepost-xvfb.log";
        server_ = std::make_unique<ChildProcess>(
            xvfb, std::vector<std::string>{"-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0",
                                           "800x600x24"},
            options);
        close(fds[1]);
        std::string number;
        pollfd waiting{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&waiting, 1, 10'000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }

    bool ready() const { return !name_.empty(); }
    const std::string& name() const { return name_; }

private:
    std::unique_ptr<ChildProcess> server_;
    std::string name_;
};

TEST(ScorepostDialog, SendsTypedNameAndCommentToTheServerAndStoresThem) {
    const std::optional<std::filesystem::path> xvfb = FindProgram("Xvfb");
    const std::optional<std::filesystem::path> xdotool = FindProgram("xdotool");
    if (!xvfb || !xdotool) GTEST_SKIP() << "needs Xvfb and xdotool (packages xvfb, xdotool)";
    VirtualDisplay display(*xvfb);
    if (!display.ready()) GTEST_SKIP() << "Xvfb did not start a display";

    TestHttpServer server([](const ReceivedRequest&) {
        return CannedReply{200, "OK", {}, "<!-- result:succeeded -->\n<!-- msg begin -->registered<!-- msg end -->\n"};
    });
    ASSERT_TRUE(server.listening());

    ScopedTempDir dir;
    const std::string record = RecordSymbols(8'596);
    std::ofstream("record.txt", std::ios::binary) << record;
    std::ofstream("rid.txt", std::ios::binary) << kGuid;
    std::ofstream("record.conf", std::ios::binary) << "URL: " << server.Url("/QLM/record/210/regist.cgi") << "\n";

    const std::map<std::string, std::string> env = {
        {"DISPLAY", display.name()},
        {"XDG_CONFIG_HOME", (dir.path() / "config").string()},
        {"GDK_BACKEND", "x11"},
        {"NO_AT_BRIDGE", "1"},
        {"GTK_THEME", "Adwaita"},
        {"ASAN_OPTIONS", "detect_leaks=0"},  // GTK keeps caches alive until exit
    };
    ChildOptions options;
    options.environment = env;
    options.workDir = dir.path();
    options.stderrFile = dir.path() / "scorepost-stderr.txt";
    ChildProcess scorepost(ZBVN_SCOREPOST_BINARY, {}, options);
    ASSERT_TRUE(scorepost.started());

    const auto xdo = [&](std::vector<std::string> args) {
        const ToolRun run = RunTool(*xdotool, args, env, dir.path(), kStepDeadline);
        EXPECT_EQ(run.exitCode, 0) << "xdotool " << ::testing::PrintToString(args) << "\nscorepost said: "
                                   << ReadWholeFile(dir.path() / "scorepost-stderr.txt");
        return run.output.substr(0, run.output.find('\n'));
    };

    const std::string dialog = xdo({"search", "--sync", "--onlyvisible", "--name", "インターネットランキング登録"});
    ASSERT_FALSE(dialog.empty());
    xdo({"windowfocus", "--sync", dialog});
    // The name edit has the focus; Tab moves to the comment and on to the send button.
    xdo({"type", "--delay", "30", "Taro&Co"});
    xdo({"key", "Tab"});
    xdo({"type", "--delay", "30", "hello world"});
    xdo({"key", "Tab", "Return"});

    ASSERT_TRUE(server.WaitForRequests(1, kStepDeadline)) << "the server received nothing";
    EXPECT_EQ(server.Requests()[0].body, "sbm=OK&guid=%7BF0F1F2F3-F4F5-46F7-B8F9-FAFBFCFDFEFF%7D&name=Taro%26Co&ranking=" +
                                             record + "&comment=hello+world");

    const std::string success = xdo({"search", "--sync", "--onlyvisible", "--name", "^成功$"});
    ASSERT_FALSE(success.empty());
    xdo({"windowfocus", "--sync", success});
    xdo({"key", "Return"});

    EXPECT_EQ(scorepost.Wait(kStepDeadline), 0) << "scorepost ends after the success message";
    const std::string profile = ReadWholeFile(dir.path() / "config" / "PROJECT QLM" / "scorepost.ini");
    EXPECT_NE(profile.find("[KTRM]"), std::string::npos) << profile;
    EXPECT_NE(profile.find("user_name=Taro&Co"), std::string::npos) << profile;
    EXPECT_NE(profile.find("user_comment=hello world"), std::string::npos) << profile;
}

}  // namespace
