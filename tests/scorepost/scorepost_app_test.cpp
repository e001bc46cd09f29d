// The ranking tool's run and its dialog's send button, with a scripted dialog and HTTP client.

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "scorepost/scorepost_app.h"
#include "scorepost/scorepost_dialog.h"
#include "tests/scorepost/scorepost_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::DialogResult;

// One message box as the tool showed it; the defaulted == lets EXPECT_EQ compare whole lists of
// messages in order.
struct Message {
    std::string text;
    std::string caption;
    bool operator==(const Message&) const = default;
};

// Lets gtest print a Message as [caption] text when a comparison of message lists fails.
std::ostream& operator<<(std::ostream& out, const Message& m) {
    return out << '[' << m.caption << "] " << m.text;
}

// The id written to rid.txt before each test; a send must carry it unchanged, with its braces
// percent-encoded as %7B and %7D.
constexpr std::string_view kGuid = "{F0F1F2F3-F4F5-46F7-B8F9-FAFBFCFDFEFF}";
// Expected once, and only in a run where the tool has had to create rid.txt itself.
const Message kCreatedMessage{
    "あなたの個人識別ファイル\"rid.txt\"を作成しました\n"
    "このファイルをコピーすることで、他のコンピュータからでも同じ名前で登録可能です",
    "個人識別ファイル作成"};

// A dialog that plays a script: the player's actions while it is shown.
class ScriptedDialog final : public platform::ScorepostDialogView {
public:
    using Script = std::function<DialogResult(ScriptedDialog&, const std::function<void()>& send)>;
    // messages is held by reference and is FakeUi's own list, so boxes shown from the dialog and
    // from the app land in one list, in the order shown.
    ScriptedDialog(Script script, std::vector<Message>& messages) : script_(std::move(script)), messages_(messages) {}

    void SetLimits(const platform::ScorepostFieldLimits& limits) override { this->limits = limits; }
    // shown keeps what the tool put in the dialog, while the script edits fields, which GetFields
    // hands back as the player's input.
    void SetFields(const platform::ScorepostFields& fields) override { shown = this->fields = fields; }
    platform::ScorepostFields GetFields() const override { return fields; }
    void ShowMessage(std::string_view text, std::string_view caption) override {
        messages_.push_back({std::string(text), std::string(caption)});
    }
    // Runs the script at once; send stands for pressing the send button, and whatever the script
    // returns becomes the dialog's result.
    DialogResult Run(const std::function<void()>& onSend) override {
        ran = true;
        return script_(*this, onSend);
    }
    // Only records the result; the script decides what Run returns, so tests read ended to see
    // whether a send closed the dialog.
    void End(DialogResult result) override { ended = result; }
    // Runs the work at once on the calling thread. stop is taken from ended before the work and
    // never changes during it; the return is read afterwards, so work that calls End makes it
    // false.
    bool RunOnWorker(const std::function<void(const std::atomic<bool>&)>& work) override {
        const std::atomic<bool> stop{ended.has_value()};
        work(stop);
        return !ended.has_value();
    }

    platform::ScorepostFieldLimits limits;
    platform::ScorepostFields fields;
    platform::ScorepostFields shown;
    bool ran = false;
    std::optional<DialogResult> ended;

private:
    Script script_;
    std::vector<Message>& messages_;
};

class FakeUi final : public platform::ScorepostUi {
public:
    void ShowMessage(std::string_view text, std::string_view caption) override {
        messages.push_back({std::string(text), std::string(caption)});
    }
    // Each dialog gets the script as it is now, so replacing script affects only dialogs created
    // later.
    std::unique_ptr<platform::ScorepostDialogView> CreateDialog() override {
        return std::make_unique<ScriptedDialog>(script, messages);
    }

    // The default player closes the dialog at once without sending.
    ScriptedDialog::Script script = [](ScriptedDialog&, const std::function<void()>&) { return DialogResult::Cancel; };
    std::vector<Message> messages;
};

class FakeProfile final : public platform::ScorepostProfile {
public:
    // Keys are stored as section/key, so section KTRM with key user_name becomes KTRM/user_name;
    // an absent key reads as an empty string.
    std::string GetString(std::string_view section, std::string_view key) override {
        auto it = values.find(std::string(section) + "/" + std::string(key));
        return it == values.end() ? std::string() : it->second;
    }
    // The value is stored and its key logged even when writable is false; only the return value
    // reports the failure to the tool.
    bool SetString(std::string_view section, std::string_view key, std::string_view value) override {
        writes.push_back(std::string(key));
        values[std::string(section) + "/" + std::string(key)] = value;
        return writable;
    }
    std::map<std::string, std::string> values;
    std::vector<std::string> writes;
    bool writable = true;
};

class ScorepostRun : public ::testing::Test {
protected:
    // Members, dir among them, are built before this body runs, so the three files go into the
    // test's directory: an accepted record, a valid id, and a conf whose url the scripted client
    // only records.
    ScorepostRun() {
        std::ofstream("record.txt", std::ios::binary) << RecordSymbols(8'596);
        std::ofstream("rid.txt", std::ios::binary) << kGuid;
        std::ofstream("record.conf", std::ios::binary) << "URL: http://127.0.0.1:9/r.cgi\n";
    }

    // Runs the tool; the dialog's fields as first shown are kept in shown.
    void Run() {
        // Wraps the test's script so shown and limits are copied before the player acts; the
        // original is put back afterwards, so a second Run does not wrap a wrapper.
        auto script = ui.script;
        ui.script = [&, script](ScriptedDialog& dialog, const std::function<void()>& send) {
            shown = dialog.shown;
            limits = dialog.limits;
            return script(dialog, send);
        };
        // The random source fills every byte with 0xAB, so a created id is
        // {ABABABAB-ABAB-4BAB-ABAB-ABABABABABAB}: the version nibble turns byte 6 from AB to 4B,
        // and the variant bits leave byte 8 at AB.
        CScorepostApp app({ui, profile, http, prompt, [](std::span<uint8_t> bytes) {
                               std::fill(bytes.begin(), bytes.end(), uint8_t{0xAB});
                               return true;
                           }});
        // Expected false however the run ends, including the early refusals before any dialog.
        EXPECT_FALSE(app.InitInstance());
        ui.script = script;
    }

    ScopedTempDir dir;
    FakeUi ui;
    FakeProfile profile;
    // One reply with the success marker and the message ok; tests that need other replies reassign
    // http.
    ScriptedHttpClient http{{OkReply("<!-- result:succeeded -->\n<!-- msg begin -->ok<!-- msg end -->")}};
    ScriptedPrompt prompt{0};
    // Empty until a dialog is shown; Run never clears it, so tests that repeat Run reset it
    // themselves.
    std::optional<platform::ScorepostFields> shown;
    platform::ScorepostFieldLimits limits;
};

TEST_F(ScorepostRun, RecordProblemsEndBeforeTheDialog) {
    struct Case {
        const char* what;
        std::optional<std::string> record;
        Message message;
    };
    const Case cases[] = {
        {"no record.txt", std::nullopt, {"ランキング情報がありません", "エラー"}},
        {"8,595 symbols", RecordSymbols(8'595), {"ランキング情報に問題があります", "エラー"}},
    };
    for (const Case& c : cases) {
        // Removed first so that the missing case really has no record; the other case writes one
        // symbol fewer than the fixture's accepted 8,596.
        std::filesystem::remove("record.txt");
        if (c.record) std::ofstream("record.txt", std::ios::binary) << *c.record;
        ui.messages.clear();
        shown.reset();
        Run();
        EXPECT_EQ(ui.messages, std::vector<Message>{c.message}) << c.what;
        EXPECT_FALSE(shown.has_value()) << c.what << ": no dialog";
    }
}

TEST_F(ScorepostRun, FirstRunCreatesIdAndAnnouncesItLaterRunsReuseIt) {
    // Without rid.txt the tool creates one from the 0xAB source and announces it; the second Run
    // reads that file back, so it shows no message and the same id.
    std::filesystem::remove("rid.txt");
    Run();
    EXPECT_EQ(ui.messages, std::vector<Message>{kCreatedMessage});
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->guid, "{ABABABAB-ABAB-4BAB-ABAB-ABABABABABAB}");

    ui.messages.clear();
    Run();
    EXPECT_TRUE(ui.messages.empty()) << "second run: " << ::testing::PrintToString(ui.messages);
    EXPECT_EQ(shown->guid, "{ABABABAB-ABAB-4BAB-ABAB-ABABABABABAB}");
}

TEST_F(ScorepostRun, BrokenIdFileIsRefusedWithoutPosting) {
    // Truncated so it is no longer a full braced GUID; the tool must stop before the dialog and
    // before any post.
    std::ofstream("rid.txt", std::ios::binary | std::ios::trunc) << "{F0F1F2F3-F4F5}";
    Run();
    EXPECT_EQ(ui.messages, (std::vector<Message>{{"個人識別ファイル\"rid.txt\"の内容が正しくありません", "エラー"}}));
    EXPECT_FALSE(shown.has_value());
    EXPECT_TRUE(http.posts.empty());
}

TEST_F(ScorepostRun, StoresNameAndCommentOnlyWhenTheDialogEndsWithOk) {
    // Both keys live in section KTRM; their values are what the dialog must show first.
    profile.values = {{"KTRM/user_name", "Taro"}, {"KTRM/user_comment", "hello"}};
    ui.script = [](ScriptedDialog& dialog, const std::function<void()>&) {
        dialog.fields.name = "Jiro";
        dialog.fields.comment = "";
        return DialogResult::Cancel;
    };
    Run();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->guid, kGuid);
    EXPECT_EQ(shown->name, "Taro") << "the profile's values are shown";
    EXPECT_EQ(shown->comment, "hello");
    EXPECT_EQ(limits.guidChars, 38);
    EXPECT_EQ(limits.nameBytes, 16);
    EXPECT_EQ(limits.commentBytes, 80);
    // A Cancel result stores nothing, even though the player changed both fields.
    EXPECT_TRUE(profile.writes.empty()) << "closed with Escape or the close box";

    ui.script = [](ScriptedDialog& dialog, const std::function<void()>&) {
        dialog.fields.name = "Jiro";
        dialog.fields.comment = "";
        return DialogResult::Ok;
    };
    Run();
    // With Ok both fields are written, comment before name, and the empty comment is stored as
    // empty rather than skipped.
    EXPECT_EQ(profile.writes, (std::vector<std::string>{"user_comment", "user_name"}));
    EXPECT_EQ(profile.values["KTRM/user_name"], "Jiro");
    EXPECT_EQ(profile.values["KTRM/user_comment"], "");

    // The fake still keeps the values but reports failure, and the tool then shows a save error.
    profile.writable = false;
    Run();
    EXPECT_EQ(ui.messages.back(), (Message{"名前とコメントを保存できませんでした", "エラー"}));
}

TEST_F(ScorepostRun, SendPostsCodePage932FormAndEndsWithOkOnSuccess) {
    // The name needs code page 932 and the comment holds an ampersand, so the form's encoding of
    // both is checked.
    ui.script = [](ScriptedDialog& dialog, const std::function<void()>& send) {
        dialog.fields.name = "太郎";
        dialog.fields.comment = "a&b";
        send();
        // A successful send calls End(Ok), so this returns Ok and the tool stores the name.
        return dialog.ended.value_or(DialogResult::Cancel);
    };
    Run();
    ASSERT_EQ(http.posts.size(), 1u);
    EXPECT_EQ(http.posts[0].host, "127.0.0.1");
    EXPECT_EQ(http.posts[0].port, 9);
    // 太郎 is bytes 91 BE 98 59 in code page 932, and 59 is the letter Y, which stays unescaped; the
    // comment's & becomes %26 so it cannot split the form.
    EXPECT_EQ(http.posts[0].body, "sbm=OK&guid=%7BF0F1F2F3-F4F5-46F7-B8F9-FAFBFCFDFEFF%7D&name=%91%BE%98Y&ranking=" +
                                      RecordSymbols(8'596) + "&comment=a%26b");
    EXPECT_EQ(ui.messages, (std::vector<Message>{{"ok", "成功"}}));
    EXPECT_EQ(profile.values["KTRM/user_name"], "太郎") << "a successful send ends with Ok, which stores";
}

TEST_F(ScorepostRun, SendProblemsKeepTheDialogOpen) {
    platform::HttpPostReply refused;
    refused.failure = platform::HttpSendFailure::Connection;
    refused.errorText = "Couldn't connect to server";
    struct Case {
        const char* what;
        std::string name;
        platform::HttpPostReply reply;
        size_t posts;
        Message message;
    };
    const Case cases[] = {
        {"empty name", "", OkReply(""), 0, {"名前を入力してください", "エラー"}},
        {"name beyond 16 bytes", "太郎太郎太郎太郎x", OkReply(""), 0,
         {"名前は半角16文字(全角8文字)以内で入力してください", "エラー"}},
        {"no code page 932 form", "€", OkReply(""), 0, {"名前とコメントには使えない文字が含まれています", "エラー"}},
        {"reply without success", "Taro", OkReply("<!-- result:failed -->"), 1, {"no message", "失敗"}},
        {"no connection", "Taro", refused, 1, {"接続に失敗しました\nCouldn't connect to server", "エラー"}},
    };
    for (const Case& c : cases) {
        // A fresh client for each case, so the count of posts starts from zero.
        http = ScriptedHttpClient({c.reply});
        ui.messages.clear();
        std::optional<DialogResult> ended;
        ui.script = [&](ScriptedDialog& dialog, const std::function<void()>& send) {
            dialog.fields.name = c.name;
            send();
            // Copied while the dialog still exists; none of these outcomes may end it.
            ended = dialog.ended;
            return DialogResult::Cancel;
        };
        Run();
        EXPECT_EQ(http.posts.size(), c.posts) << c.what;
        EXPECT_EQ(ui.messages, std::vector<Message>{c.message}) << c.what;
        EXPECT_FALSE(ended.has_value()) << c.what << ": the dialog stays open";
    }
}

}  // namespace
