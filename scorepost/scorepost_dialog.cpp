/*
 * Runs the dialog's send flow. DoModal loads the edits into the view and runs it with OnSend as
 * the send callback. OnSend validates the edits, converts the name and comment to code page 932,
 * builds the form body and posts it through HttpOnWorker. HttpOnWorker runs each post through the
 * view's RunOnWorker with a stop flag, and throws PostAbandoned when the dialog has closed; OnSend
 * catches that silently.
 */
#include "scorepost/scorepost_dialog.h"

#include <optional>

#include "platform/text.h"
#include "scorepost/ranking_form.h"
#include "scorepost/ranking_post.h"

namespace {

constexpr std::string_view kErrorCaption = "エラー";

// The page's message is code page 932; bytes that do not convert are shown as "?" rather than
// losing the whole message.
std::string ReplyTextForDisplay(std::string_view bytes) {
    if (std::optional<std::string> text = platform::Cp932ToUtf8(bytes)) return *text;
    std::string ascii(bytes);
    for (char& c : ascii) {
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
    return ascii;
}

// The dialog ended while a post was on its way: nothing more is shown.
struct PostAbandoned {};

// Sends each post on a worker thread while the dialog stays live, so that the prompts for a
// certificate or a password still come on the dialog's thread, between posts.
class HttpOnWorker final : public platform::HttpClient {
public:
    HttpOnWorker(platform::ScorepostDialogView& view, platform::HttpClient& http) : view_(view), http_(http) {}

    platform::HttpPostReply Post(const platform::HttpPostRequest& request) override {
        platform::HttpPostReply reply;
        const bool open = view_.RunOnWorker([&](const std::atomic<bool>& stop) {
            // The stop flag is set on a copy, so the caller's request, which PostRankingRecord may
            // send again after a prompt, is left as it was.
            platform::HttpPostRequest stoppable = request;
            stoppable.stop = &stop;
            reply = http_.Post(stoppable);
        });
        // A false return means the view has closed; the exception passes through PostRankingRecord
        // uncaught and ends in OnSend.
        if (!open) throw PostAbandoned{};
        return reply;
    }

private:
    platform::ScorepostDialogView& view_;
    platform::HttpClient& http_;
};

}  // namespace

CScorepostDialog::CScorepostDialog(std::string url, std::string user, std::string password,
                                   std::string ranking, platform::ScorepostDialogView& view,
                                   platform::HttpClient& http, platform::HttpSendPrompt& prompt)
    : url_(std::move(url)), user_(std::move(user)), password_(std::move(password)),
      ranking_(std::move(ranking)), view_(view), http_(http), prompt_(prompt) {}

platform::DialogResult CScorepostDialog::DoModal() {
    view_.SetLimits(kScorepostFieldLimits);
    view_.SetFields({guid, name, comment});
    // OnSend runs for each press of send; the view runs until something ends it, such as End(Ok)
    // after a success.
    const platform::DialogResult result = view_.Run([this] { OnSend(); });
    // Only Ok copies the edits back, so a cancel leaves guid, name and comment as they were set
    // before DoModal.
    if (result == platform::DialogResult::Ok) UpdateData();
    return result;
}

void CScorepostDialog::UpdateData() {
    platform::ScorepostFields fields = view_.GetFields();
    guid = std::move(fields.guid);
    name = std::move(fields.name);
    comment = std::move(fields.comment);
}

void CScorepostDialog::OnSend() {
    // The fields are read first so that the checks see what the player typed.
    UpdateData();
    if (name.empty()) {
        view_.ShowMessage("名前を入力してください", kErrorCaption);
        return;
    }
    // The byte limits below count converted bytes, so each full-width character, two bytes in code
    // page 932, counts twice.
    const std::optional<std::string> pageName = platform::Utf8ToCp932(name);
    const std::optional<std::string> pageComment = platform::Utf8ToCp932(comment);
    if (!pageName || !pageComment) {
        view_.ShowMessage("名前とコメントには使えない文字が含まれています", kErrorCaption);
        return;
    }
    if (pageName->size() > static_cast<size_t>(kScorepostFieldLimits.nameBytes)) {
        view_.ShowMessage("名前は半角16文字(全角8文字)以内で入力してください", kErrorCaption);
        return;
    }
    if (pageComment->size() > static_cast<size_t>(kScorepostFieldLimits.commentBytes)) {
        view_.ShowMessage("コメントは半角80文字(全角40文字)以内で入力してください", kErrorCaption);
        return;
    }

    // The name and comment go out as code page 932; guid and the record are passed as they are.
    const std::string body = BuildRankingFormBody(guid, *pageName, ranking_, *pageComment);
    HttpOnWorker http(view_, http_);
    try {
        const SubmitResult result = PostRankingRecord(http, prompt_, url_, user_, password_, body);
        // The page's message is converted for display, and the caption depends only on the success
        // marker.
        view_.ShowMessage(ReplyTextForDisplay(result.message), result.succeeded ? "成功" : "失敗");
        // Ending with Ok makes DoModal copy the edits again, and the app then stores the name and
        // comment.
        if (result.succeeded) view_.End(platform::DialogResult::Ok);
    } catch (const request::CExeption& e) {
        // Failures keep the dialog open, so the player can edit and send again.
        view_.ShowMessage(e.what(), kErrorCaption);
    } catch (const PostAbandoned&) {
    }
}
