#pragma once
// The one IME window of the process: where typed text goes while an entry line is active. It
// holds the line editor (the line, its caret and selection, the lines committed with Enter), the
// input method's composition, and the platform's text entry that feeds both through the event
// pump. The text field creates and destroys it. Main thread only.

#include <string>
#include <string_view>

#include "core/line_editor.h"
#include "platform/text_entry.h"

class CImeWindow final : public platform::TextEntryListener {
public:
    // False when entry is missing or limit is not above 0. Otherwise an empty line of limit bytes,
    // inactive, with text entry off.
    bool Create(platform::TextEntry* entry, int limit);
    // Text entry off, and the window forgets everything.
    void Destroy();
    bool Exists() const { return entry_ != nullptr; }

    // If not active: empties the line and the waiting lines, clears the closed flag, turns text
    // entry on.
    void Begin();
    // While active: text entry on again if something turned it off.
    void Focus();
    // If active: text entry off (a composition is dropped), active and closed cleared.
    void End();
    bool IsActive() const { return active_; }

    // The oldest line committed with Enter; stays waiting until taken, even while inactive.
    TakenLine TakeLine(std::string& line) { return editor_.TakeLine(line); }
    // True once after the player closed entry with Tab or Escape.
    bool TakeClosedFlag() { return editor_.TakeClosed(); }

    const CLineEditor& Editor() const { return editor_; }
    const CImeComposition& Composition() const { return composition_; }
    // True while the input method composes. (The platform does not tell whether an idle input
    // method is switched on.)
    bool IsOpen() const { return !composition_.text.empty(); }

    // Where the input method shows its candidate list: beside area of the game's screen.
    void SetCandidateArea(const platform::ScreenRect& area, int screenWidth, int screenHeight);

    // From the event pump while text entry is on. Editing keys belong to the input method while
    // it composes.
    void OnTypedText(std::string_view utf8) override;
    void OnComposition(std::string_view utf8, int start, int length) override;
    void OnEditKey(platform::EditKey key, bool shift) override;

private:
    platform::TextEntry* entry_ = nullptr;
    CLineEditor editor_;
    CImeComposition composition_;
    bool active_ = false;
};

CImeWindow& GetImeWindow();
// True once after the player closed entry with Tab or Escape, and clears the flag.
bool TakeImeClosedFlag();
