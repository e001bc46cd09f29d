#pragma once
// What the ranking tool needs of a window system: message boxes and its one dialog. Texts are
// UTF-8. The dialog's edits are limited in code page 932 bytes, the unit the ranking page counts.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

enum class DialogResult {
    Ok,      // the end button, or the tool ended it after a successful send
    Cancel,  // Escape or the window's close button
};

struct ScorepostFields {
    std::string guid;
    std::string name;
    std::string comment;
};

struct ScorepostFieldLimits {
    int guidChars = 0;
    int nameBytes = 0;  // code page 932 bytes
    int commentBytes = 0;
};

// The tool's dialog: a read-only id edit, a name edit, a comment edit of several lines, a send
// button and an end button; an about box from the window's menu.
class ScorepostDialogView {
public:
    virtual ~ScorepostDialogView() = default;
    virtual void SetLimits(const ScorepostFieldLimits& limits) = 0;
    virtual void SetFields(const ScorepostFields& fields) = 0;
    virtual ScorepostFields GetFields() const = 0;
    // A modal message box owned by the dialog, with one OK button.
    virtual void ShowMessage(std::string_view text, std::string_view caption) = 0;
    // Shows the dialog and runs until the player closes it or End is called; onSend runs on
    // each press of the send button.
    virtual DialogResult Run(const std::function<void()>& onSend) = 0;
    // Ends Run with the given result (called from within onSend).
    virtual void End(DialogResult result) = 0;
    // Called from within onSend: runs work on a worker thread and returns once it has returned.
    // Meanwhile the dialog stays live (it redraws, its edits and end buttons work) with the send
    // button greyed. When the dialog is ended meanwhile, the flag given to work is set, and work
    // should return soon. Returns false when the dialog was ended, true when it is still open.
    virtual bool RunOnWorker(const std::function<void(const std::atomic<bool>& stop)>& work) = 0;
};

class ScorepostUi {
public:
    virtual ~ScorepostUi() = default;
    // A modal message box with no owner window and one OK button.
    virtual void ShowMessage(std::string_view text, std::string_view caption) = 0;
    virtual std::unique_ptr<ScorepostDialogView> CreateDialog() = 0;
};

// The per-user profile: text values by section and key.
class ScorepostProfile {
public:
    virtual ~ScorepostProfile() = default;
    // Empty when the value (or the whole profile) is missing.
    virtual std::string GetString(std::string_view section, std::string_view key) = 0;
    // False when the profile could not be written; errno tells why.
    virtual bool SetString(std::string_view section, std::string_view key, std::string_view value) = 0;
};

}  // namespace platform
