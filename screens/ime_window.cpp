/*
 * Binds the IME window to a platform text entry and a line editor. Create and Destroy set and
 * clear the entry. Begin and End switch text entry on and off around an active line. The listener
 * callbacks feed committed text, the composition and editing keys into the editor, but only while
 * the window is active.
 */
#include "screens/ime_window.h"

bool CImeWindow::Create(platform::TextEntry* entry, int limit) {
    Destroy();
    if (!entry || limit <= 0) return false;
    entry_ = entry;
    editor_.Reset(limit);
    // Text entry stays off after Create; only Begin turns it on.
    entry_->Stop();
    return true;
}

void CImeWindow::Destroy() {
    if (entry_) entry_->Stop();
    entry_ = nullptr;
    editor_.Reset(1);
    composition_ = {};
    active_ = false;
}

void CImeWindow::Begin() {
    if (!entry_ || active_) return;
    editor_.Clear();
    composition_ = {};
    active_ = true;
    entry_->Start(*this);
}

void CImeWindow::Focus() {
    if (entry_ && active_ && !entry_->IsOn()) entry_->Start(*this);
}

void CImeWindow::End() {
    if (!active_) return;
    if (entry_) entry_->Stop();
    composition_ = {};
    active_ = false;
    // Reads and drops the closed flag, so a close that led to this End is not reported afterwards.
    editor_.TakeClosed();
}

void CImeWindow::SetCandidateArea(const platform::ScreenRect& area, int screenWidth, int screenHeight) {
    if (entry_) entry_->SetCandidateArea(area, screenWidth, screenHeight);
}

void CImeWindow::OnTypedText(std::string_view utf8) {
    if (!active_) return;
    // A commit ends the composition it came from; what the input method still composes comes
    // again in its next composition event.
    composition_ = {};
    editor_.Insert(TypedTextToCp932(utf8));
}

void CImeWindow::OnComposition(std::string_view utf8, int start, int length) {
    if (!active_) return;
    composition_ = ConvertComposition(utf8, start, length);
}

void CImeWindow::OnEditKey(platform::EditKey key, bool shift) {
    if (!active_ || IsOpen()) return;
    editor_.Press(key, shift);
}

CImeWindow& GetImeWindow() {
    static CImeWindow window;
    return window;
}

bool TakeImeClosedFlag() { return GetImeWindow().TakeClosedFlag(); }
