/*
 * Runs the ranking tool once, in this order: it reads the profile's name and comment, then the
 * settings, then the record file, then the player id. The first failure shows its message and ends
 * the run. Otherwise the dialog is built from all of these values, and after an Ok the name and
 * comment are written back to the profile.
 */
#include "scorepost/scorepost_app.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "scorepost/ranking_record_file.h"
#include "scorepost/scorepost_dialog.h"
#include "scorepost/scorepost_settings.h"

namespace {

constexpr std::string_view kErrorCaption = "エラー";
constexpr const char* kRecordConfFile = "record.conf";
constexpr const char* kRecordFile = "record.txt";
constexpr const char* kPlayerIdFile = "rid.txt";

}  // namespace

bool CScorepostApp::InitInstance() {
    platform::ScorepostUi& ui = services_.ui;
    platform::ScorepostProfile& profile = services_.profile;
    // Read before any file is checked; they only seed the dialog's edits.
    const std::string profileName = profile.GetString(kProfileSection, kProfileUserName);
    const std::string profileComment = profile.GetString(kProfileSection, kProfileUserComment);

    const ScorepostSettings settings = LoadScorepostSettings(kRecordConfFile);

    RankingRecordFile record = ReadRankingRecordFile(kRecordFile);
    // A missing record and one of the wrong length get separate messages; either one ends the run
    // before the id file is touched.
    if (record.status == RankingRecordStatus::Missing) {
        ui.ShowMessage("ランキング情報がありません", kErrorCaption);
        return false;
    }
    if (record.status == RankingRecordStatus::WrongLength) {
        ui.ShowMessage("ランキング情報に問題があります", kErrorCaption);
        return false;
    }

    // Only Loaded and Created continue. Created first tells the player that the id file was made.
    const PlayerId id = LoadOrCreatePlayerId(kPlayerIdFile, services_.random);
    switch (id.status) {
    case PlayerIdStatus::Loaded:
        break;
    case PlayerIdStatus::Created:
        ui.ShowMessage("あなたの個人識別ファイル\"rid.txt\"を作成しました\n"
                       "このファイルをコピーすることで、他のコンピュータからでも同じ名前で登録可能です",
                       "個人識別ファイル作成");
        break;
    case PlayerIdStatus::Invalid:
        ui.ShowMessage("個人識別ファイル\"rid.txt\"の内容が正しくありません", kErrorCaption);
        return false;
    case PlayerIdStatus::CreateFailed:
        ui.ShowMessage("ユーザーIDの作成に失敗しました", kErrorCaption);
        return false;
    case PlayerIdStatus::WriteFailed:
        // id.error is an errno value; the reason goes to stderr and the player sees only the
        // message.
        std::fprintf(stderr, "scorepost: \"%s\" was not saved: %s\n", kPlayerIdFile, std::strerror(id.error));
        ui.ShowMessage("個人識別ファイル\"rid.txt\"を保存できませんでした", kErrorCaption);
        return false;
    }

    std::unique_ptr<platform::ScorepostDialogView> view = ui.CreateDialog();
    // The record text is moved into the dialog, and record is not used after this.
    CScorepostDialog dialog(settings.url, settings.user, settings.password, std::move(record.text),
                            *view, services_.http, services_.sendPrompt);
    dialog.guid = id.guid;
    dialog.name = profileName;
    dialog.comment = profileComment;
    if (dialog.DoModal() == platform::DialogResult::Ok) {
        const bool savedComment = profile.SetString(kProfileSection, kProfileUserComment, dialog.comment);
        // errno is saved right after the comment write because the name write may change it. The
        // logged reason comes from the comment write when that write failed, and otherwise from
        // the name write.
        const int commentError = errno;
        const bool savedName = profile.SetString(kProfileSection, kProfileUserName, dialog.name);
        if (!savedComment || !savedName) {
            std::fprintf(stderr, "scorepost: the name and comment were not saved: %s\n",
                         std::strerror(savedComment ? errno : commentError));
            ui.ShowMessage("名前とコメントを保存できませんでした", kErrorCaption);
        }
    }
    // Returned whatever the dialog's outcome.
    return false;
}
