/*
 * Builds the ranking tool's GTK 3 windows: a modal message box, the entry dialog behind
 * ScorepostDialogView, and the certificate and credential prompts that GtkSendPrompt shows.
 * GtkScorepostUi::Open has to succeed first, since it initialises GTK. A dialog view gets
 * SetLimits, then SetFields, then Run, which spins a main loop of its own until End is called. The
 * send button calls the callback given to Run, and RunOnWorker runs work on a thread while the
 * dialog keeps handling its events. Insert handlers keep the name and comment within byte limits
 * counted in code page 932.
 */
#include "platform/gtk_scorepost_ui.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <thread>

#include <gtk/gtk.h>

#include "platform/text.h"

namespace platform {
namespace {

constexpr const char* kDialogTitle = "インターネットランキング登録";
constexpr const char* kAboutItem = "バージョン情報 scorepost(_A)...";
constexpr const char* kProgramVersion = "1.0";

// Runs a modal message dialog with one OK button and destroys it.
void RunMessageDialog(GtkWindow* owner, std::string_view text, std::string_view caption) {
    // The view is copied into a std::string because a string_view need not end in a null byte. The
    // "%s" format makes a '%' in the text show as it is.
    const std::string body(text);
    GtkWidget* dialog = gtk_message_dialog_new(owner, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                               GTK_BUTTONS_OK, "%s", body.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), std::string(caption).c_str());
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

// Code page 932 bytes of text, or nullopt when it has a character that page cannot hold.
std::optional<size_t> PageBytes(std::string_view text) {
    // The text is converted only to count its bytes. In code page 932 an ASCII character takes one
    // byte and a kanji takes two.
    std::optional<std::string> bytes = Utf8ToCp932(text);
    if (!bytes) return std::nullopt;
    return bytes->size();
}

// Whether inserting text beside current keeps the field within limit page bytes.
bool InsertFits(std::string_view current, std::string_view inserted, int limit) {
    const std::optional<size_t> have = PageBytes(current);
    const std::optional<size_t> adding = PageBytes(inserted);
    // Both parts must convert and their sum must stay within limit. For example, with limit 10 and
    // a current field of 6 bytes, two kanji (4 bytes) fit exactly at 10, and one more ASCII letter
    // would be refused.
    return have && adding && *have + *adding <= static_cast<size_t>(limit);
}

// The tool's entry dialog: a read-only ID, a name entry and a wrapped comment view above send and
// close buttons, in a top-level window that the view owns from construction to destruction.
class GtkDialogView final : public ScorepostDialogView {
public:
    GtkDialogView() { Build(); }
    // Destroying the top-level window also destroys every widget that Build packed into it.
    ~GtkDialogView() override { gtk_widget_destroy(window_); }
    GtkDialogView(const GtkDialogView&) = delete;
    GtkDialogView& operator=(const GtkDialogView&) = delete;

    void SetLimits(const ScorepostFieldLimits& limits) override {
        limits_ = limits;
        // The ID's limit is set on the entry itself and counts characters, while the name and
        // comment limits in limits_ count page bytes through the insert handlers.
        gtk_entry_set_max_length(GTK_ENTRY(guid_), limits.guidChars);
    }

    void SetFields(const ScorepostFields& fields) override {
        gtk_entry_set_text(GTK_ENTRY(guid_), fields.guid.c_str());
        gtk_entry_set_text(GTK_ENTRY(name_), fields.name.c_str());
        // A length of -1 means the text ends at its null byte. Setting the name and the comment
        // emits insert-text, so the handlers connected in Build check these values too, against
        // whatever limits were set before.
        gtk_text_buffer_set_text(CommentBuffer(), fields.comment.c_str(), -1);
    }

    ScorepostFields GetFields() const override {
        ScorepostFields fields;
        fields.guid = gtk_entry_get_text(GTK_ENTRY(guid_));
        fields.name = gtk_entry_get_text(GTK_ENTRY(name_));
        GtkTextIter start;
        GtkTextIter end;
        gtk_text_buffer_get_bounds(CommentBuffer(), &start, &end);
        // FALSE leaves out hidden characters. The returned copy belongs to the caller, hence the
        // g_free once it has been copied into the std::string.
        gchar* comment = gtk_text_buffer_get_text(CommentBuffer(), &start, &end, FALSE);
        fields.comment = comment;
        g_free(comment);
        return fields;
    }

    void ShowMessage(std::string_view text, std::string_view caption) override {
        RunMessageDialog(GTK_WINDOW(window_), text, caption);
    }

    // onSend_ points at the caller's callback only while Run is on the stack. The result starts as
    // Cancel, so a loop ended by anything that does not pass a result reports Cancel. The window
    // is hidden, not destroyed, so Run can be called again on the same view.
    DialogResult Run(const std::function<void()>& onSend) override {
        onSend_ = &onSend;
        result_ = DialogResult::Cancel;
        ended_ = false;
        stop_.store(false);
        loop_ = g_main_loop_new(nullptr, FALSE);
        gtk_widget_show_all(window_);
        gtk_widget_grab_focus(name_);
        g_main_loop_run(loop_);
        g_main_loop_unref(loop_);
        loop_ = nullptr;
        onSend_ = nullptr;
        gtk_widget_hide(window_);
        return result_;
    }

    // End can run while RunOnWorker is spinning the context. Setting stop_ tells the worker to
    // give up, and ended_ makes RunOnWorker return false. The null check covers a call made
    // outside Run.
    void End(DialogResult result) override {
        result_ = result;
        ended_ = true;
        stop_.store(true);
        if (loop_) g_main_loop_quit(loop_);
    }

    // Greying the send button keeps a second send from starting while work runs. The caller's
    // thread stays inside this method, iterating the default context so that the dialog still
    // answers Escape, the close button and the window's close box.
    bool RunOnWorker(const std::function<void(const std::atomic<bool>& stop)>& work) override {
        gtk_widget_set_sensitive(send_, FALSE);
        // A thread of its own rather than one of GLib's pool: its start and its join order the
        // work against this thread with no help from GLib's internal locks, which race checkers
        // cannot see. The wake-up is kept by the context when it comes before the wait.
        GMainContext* context = g_main_context_default();
        // The release store after the catch block and the acquire load in the loop make the write
        // to failure visible here before it is read.
        std::atomic<bool> done{false};
        std::exception_ptr failure;
        std::thread worker([&] {
            try {
                work(stop_);
            } catch (...) {
                failure = std::current_exception();
            }
            done.store(true, std::memory_order_release);
            g_main_context_wakeup(context);
        });
        // The dialog's events are handled here until the worker has returned.
        while (!done.load(std::memory_order_acquire)) g_main_context_iteration(context, TRUE);
        // The worker is joined before anything else happens, since its lambda refers to done,
        // failure and context on this stack frame.
        worker.join();
        gtk_widget_set_sensitive(send_, TRUE);
        // Greying the send button took the focus from it; unless the player has put the focus
        // elsewhere meanwhile, it comes back, so that Return sends again after a failed post.
        if (!gtk_window_get_focus(GTK_WINDOW(window_))) gtk_widget_grab_focus(send_);
        // An exception from work is rethrown on the dialog's thread only after the button is live
        // again and the thread is joined.
        if (failure) std::rethrow_exception(failure);
        // False when the dialog was ended during the work, telling the caller not to go on.
        return !ended_;
    }

private:
    // The comment's text lives in the text view's buffer, so the insert handler and the getters go
    // through it.
    GtkTextBuffer* CommentBuffer() const { return gtk_text_view_get_buffer(GTK_TEXT_VIEW(comment_)); }

    // Every signal is connected with this view as its data, so the handlers reach the view's
    // fields. The view destroys the window in its destructor, so no handler outlives it.
    void Build() {
        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(window_), kDialogTitle);
        gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
        gtk_window_set_icon_name(GTK_WINDOW(window_), "network-transmit");
        // Closing through the window manager ends the dialog as a cancel; OnDelete keeps the
        // window itself.
        g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
        g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKeyPress), this);

        GtkWidget* header = gtk_header_bar_new();
        gtk_header_bar_set_title(GTK_HEADER_BAR(header), kDialogTitle);
        gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header), TRUE);
        GtkWidget* menuButton = gtk_menu_button_new();
        gtk_widget_set_tooltip_text(menuButton, "メニュー");
        gtk_button_set_image(GTK_BUTTON(menuButton),
                             gtk_image_new_from_icon_name("open-menu-symbolic", GTK_ICON_SIZE_BUTTON));
        GtkWidget* menu = gtk_menu_new();
        GtkWidget* about = gtk_menu_item_new_with_mnemonic(kAboutItem);
        g_signal_connect(about, "activate", G_CALLBACK(OnAbout), this);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), about);
        gtk_widget_show_all(menu);
        gtk_menu_button_set_popup(GTK_MENU_BUTTON(menuButton), menu);
        gtk_header_bar_pack_end(GTK_HEADER_BAR(header), menuButton);
        gtk_window_set_titlebar(GTK_WINDOW(window_), header);

        GtkWidget* grid = gtk_grid_new();
        gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
        gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
        gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
        gtk_container_add(GTK_CONTAINER(window_), grid);

        guid_ = gtk_entry_new();
        gtk_editable_set_editable(GTK_EDITABLE(guid_), FALSE);
        gtk_entry_set_width_chars(GTK_ENTRY(guid_), 40);
        name_ = gtk_entry_new();
        g_signal_connect(name_, "insert-text", G_CALLBACK(OnNameInsert), this);
        comment_ = gtk_text_view_new();
        gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(comment_), GTK_WRAP_CHAR);
        gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(comment_), FALSE);  // Tab moves on, as in a dialog
        gtk_text_view_set_left_margin(GTK_TEXT_VIEW(comment_), 6);
        gtk_text_view_set_top_margin(GTK_TEXT_VIEW(comment_), 4);
        // The comment's handler is connected on the buffer, not the view, because text reaches the
        // buffer from typing, pasting and SetFields alike.
        g_signal_connect(CommentBuffer(), "insert-text", G_CALLBACK(OnCommentInsert), this);
        GtkWidget* commentFrame = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(commentFrame), GTK_SHADOW_IN);
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(commentFrame), GTK_POLICY_NEVER,
                                       GTK_POLICY_AUTOMATIC);
        gtk_widget_set_size_request(commentFrame, -1, 72);
        gtk_container_add(GTK_CONTAINER(commentFrame), comment_);

        struct Row {
            const char* label;
            GtkWidget* field;
        };
        // Each row puts a right-aligned label in column 0 and its field in column 1, growing
        // downward; top ends one past the last row, where the buttons go.
        const Row rows[] = {{"ID:", guid_}, {"名前:", name_}, {"コメント:", commentFrame}};
        int top = 0;
        for (const Row& row : rows) {
            GtkWidget* label = gtk_label_new(row.label);
            gtk_label_set_xalign(GTK_LABEL(label), 1.0f);
            // The comment box is taller than a line, so its label sits at the top rather than in
            // the middle.
            gtk_widget_set_valign(label, row.field == commentFrame ? GTK_ALIGN_START : GTK_ALIGN_CENTER);
            gtk_grid_attach(GTK_GRID(grid), label, 0, top, 1, 1);
            gtk_widget_set_hexpand(row.field, TRUE);
            gtk_grid_attach(GTK_GRID(grid), row.field, 1, top, 1, 1);
            ++top;
        }

        GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
        gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
        gtk_box_set_spacing(GTK_BOX(buttons), 6);
        send_ = gtk_button_new_with_label("送信");
        GtkWidget* close = gtk_button_new_with_label("終了");
        g_signal_connect(send_, "clicked", G_CALLBACK(OnSendClicked), this);
        // The close button ends the dialog with Ok, while Escape and the close box end it with
        // Cancel.
        g_signal_connect(close, "clicked", G_CALLBACK(OnCloseClicked), this);
        gtk_container_add(GTK_CONTAINER(buttons), send_);
        gtk_container_add(GTK_CONTAINER(buttons), close);
        gtk_grid_attach(GTK_GRID(grid), buttons, 0, top, 2, 1);
    }

    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
        static_cast<GtkDialogView*>(self)->End(DialogResult::Cancel);
        return TRUE;  // the window stays until the view is destroyed
    }

    static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
        // Other keys return FALSE so that the focused widget still receives them.
        if (event->keyval != GDK_KEY_Escape) return FALSE;
        static_cast<GtkDialogView*>(self)->End(DialogResult::Cancel);
        return TRUE;
    }

    static void OnSendClicked(GtkButton*, gpointer self) {
        auto* view = static_cast<GtkDialogView*>(self);
        // onSend_ is null outside Run, so a click then does nothing.
        if (view->onSend_) (*view->onSend_)();
    }

    static void OnCloseClicked(GtkButton*, gpointer self) {
        static_cast<GtkDialogView*>(self)->End(DialogResult::Ok);
    }

    static void OnAbout(GtkMenuItem*, gpointer self) {
        auto* view = static_cast<GtkDialogView*>(self);
        GtkWidget* about = gtk_about_dialog_new();
        gtk_window_set_transient_for(GTK_WINDOW(about), GTK_WINDOW(view->window_));
        gtk_window_set_modal(GTK_WINDOW(about), TRUE);
        gtk_about_dialog_set_program_name(GTK_ABOUT_DIALOG(about), "scorepost");
        gtk_about_dialog_set_version(GTK_ABOUT_DIALOG(about), kProgramVersion);
        gtk_about_dialog_set_comments(GTK_ABOUT_DIALOG(about), kDialogTitle);
        gtk_about_dialog_set_logo_icon_name(GTK_ABOUT_DIALOG(about), "network-transmit");
        // The about box runs its own modal loop nested inside the dialog's and is destroyed when
        // it returns.
        gtk_dialog_run(GTK_DIALOG(about));
        gtk_widget_destroy(about);
    }

    // Keeps the name within its byte limit and within code page 932: an insertion that would
    // pass either is refused whole, with the error bell.
    static void OnNameInsert(GtkEditable* editable, gchar* text, gint length, gint*, gpointer self) {
        auto* view = static_cast<GtkDialogView*>(self);
        // GTK may pass a length of -1 for text that ends at a null byte.
        const std::string_view inserted(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length));
        if (InsertFits(gtk_entry_get_text(GTK_ENTRY(editable)), inserted, view->limits_.nameBytes)) return;
        // Stopping the emission keeps the default handler from inserting anything, so the entry
        // keeps its text unchanged.
        g_signal_stop_emission_by_name(editable, "insert-text");
        gtk_widget_error_bell(view->name_);
    }

    // The whole buffer is measured for each insertion, since the byte count of code page 932 text
    // cannot be derived from GTK's character counts.
    static void OnCommentInsert(GtkTextBuffer* buffer, GtkTextIter*, gchar* text, gint length, gpointer self) {
        auto* view = static_cast<GtkDialogView*>(self);
        const std::string_view inserted(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length));
        GtkTextIter start;
        GtkTextIter end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        gchar* current = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
        const bool fits = InsertFits(current, inserted, view->limits_.commentBytes);
        g_free(current);
        if (fits) return;
        g_signal_stop_emission_by_name(buffer, "insert-text");
        // The comment refuses an insertion exactly as the name does: whole, with the bell.
        gtk_widget_error_bell(view->comment_);
    }

    // Only window_ is owned by the view; the other widgets are children of it and go with it.
    GtkWidget* window_ = nullptr;
    GtkWidget* guid_ = nullptr;
    GtkWidget* name_ = nullptr;
    GtkWidget* comment_ = nullptr;
    GtkWidget* send_ = nullptr;
    ScorepostFieldLimits limits_;
    GMainLoop* loop_ = nullptr;
    // Set only for the span of Run, so a click after Run has returned finds it null.
    const std::function<void()>* onSend_ = nullptr;
    DialogResult result_ = DialogResult::Cancel;
    bool ended_ = false;               // End was called during this Run
    std::atomic<bool> stop_{false};    // read by a worker: set when the dialog ends
};

// Two labelled entries for a user name and password; false when cancelled.
bool AskCredentials(HttpPostRequest& request) {
    // The dialog has no parent window and runs its own modal loop, so it can be shown while the
    // entry dialog is hidden or spinning.
    GtkWidget* dialog = gtk_dialog_new_with_buttons("認証", nullptr, GTK_DIALOG_MODAL, "キャンセル",
                                                    GTK_RESPONSE_CANCEL, "OK", GTK_RESPONSE_OK, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    GtkWidget* grid = gtk_grid_new();
    gtk_container_set_border_width(GTK_CONTAINER(grid), 12);
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
    GtkWidget* user = gtk_entry_new();
    GtkWidget* password = gtk_entry_new();
    // The user name from the request is offered as the default, and the password always starts
    // empty.
    gtk_entry_set_text(GTK_ENTRY(user), request.user.c_str());
    gtk_entry_set_visibility(GTK_ENTRY(password), FALSE);
    // Return in the password entry presses OK, the default response.
    gtk_entry_set_activates_default(GTK_ENTRY(password), TRUE);
    gtk_grid_attach(GTK_GRID(grid), gtk_label_new("ランキングページのユーザー名とパスワードを入力してください"), 0, 0, 2, 1);
    gtk_grid_attach(GTK_GRID(grid), gtk_label_new("ユーザー名:"), 0, 1, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), user, 1, 1, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), gtk_label_new("パスワード:"), 0, 2, 1, 1);
    gtk_grid_attach(GTK_GRID(grid), password, 1, 2, 1, 1);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), grid);
    gtk_widget_show_all(dialog);
    const bool ok = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
    // The request is changed only when the player presses OK; a cancel or a closed dialog leaves
    // the user and password as they were.
    if (ok) {
        request.user = gtk_entry_get_text(GTK_ENTRY(user));
        request.password = gtk_entry_get_text(GTK_ENTRY(password));
    }
    gtk_widget_destroy(dialog);
    return ok;
}

// Asks whether to connect despite a refused certificate; the text given is shown through "%s", so
// it is never read as a format.
bool AskAcceptCertificate(const std::string& errorText) {
    GtkWidget* dialog = gtk_message_dialog_new(
        nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_YES_NO,
        "サーバーの証明書を確認できませんでした。\n%s\n\nこのまま接続しますか?", errorText.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), "セキュリティの警告");
    // No is the default, so pressing Return does not accept the certificate.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_NO);
    const bool yes = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_YES;
    gtk_widget_destroy(dialog);
    return yes;
}

}  // namespace

std::unique_ptr<GtkScorepostUi> GtkScorepostUi::Open(int& argc, char**& argv) {
    // gtk_init_check returns false instead of exiting when no display can be opened, so the caller
    // can report the failure itself.
    if (!gtk_init_check(&argc, &argv)) return nullptr;
    // OpenKey is private to the class, so a GtkScorepostUi can only be made here, after GTK has
    // been initialised.
    return std::make_unique<GtkScorepostUi>(OpenKey{});
}

void GtkScorepostUi::ShowMessage(std::string_view text, std::string_view caption) {
    // With no owner window, the message box runs on its own.
    RunMessageDialog(nullptr, text, caption);
}

std::unique_ptr<ScorepostDialogView> GtkScorepostUi::CreateDialog() {
    return std::make_unique<GtkDialogView>();
}

// Returns true when the request has been changed and can be sent again. Accepting a certificate
// turns verification off for this request only, and a password prompt fills in its user and
// password.
bool GtkSendPrompt::Resolve(HttpSendProblem problem, const std::string& errorText, HttpPostRequest& request) {
    switch (problem) {
    case HttpSendProblem::Certificate:
        if (!AskAcceptCertificate(errorText)) return false;
        request.verifyCertificate = false;
        return true;
    case HttpSendProblem::PasswordRequired:
        return AskCredentials(request);
    }
    // Reached only for a problem value outside the two named ones, which is treated as a cancel.
    return false;
}

}  // namespace platform
