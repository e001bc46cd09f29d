/*
 * Draws a one-line text entry from the shared IME window's state. Each frame the committed text,
 * its selection and any composition are printed piece by piece through a text list at byte-based
 * offsets, and the caret and the candidate area follow. Create opens the IME window and Release
 * destroys it; Draw and TakeLine do nothing while the field is inactive.
 */
#include "screens/text_field.h"

#include <algorithm>

#include "core/app.h"
#include "render/text_list.h"
#include "screens/ime_window.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kComposition = 0xFFFFFF00;  // the composition, and the caret while composing
constexpr uint32_t kSelection = 0xFFFF8080;

}  // namespace

bool CTextField::Create(platform::TextEntry* entry, CTextList* font, int limit, int characterWidth) {
    // Any earlier window and state go first, so Create can be called again on a live field.
    Release();
    if (limit <= 0 || !font) return false;
    if (!GetImeWindow().Create(entry, limit)) return false;
    font_ = font;
    limit_ = limit;
    characterWidth_ = characterWidth;
    x_ = y_ = 0;
    caret_ = 0;
    // The larger of the limit and a composition's byte maximum, plus one for the terminator,
    // because Print copies both line pieces and the composition into piece_.
    piece_.reserve(size_t(std::max(limit, CImeComposition::kMaxBytes)) + 1);
    underline_.reserve(size_t(CImeComposition::kMaxBytes));
    return true;
}

void CTextField::Release() {
    if (!font_) return;
    Deactivate();
    font_ = nullptr;
    limit_ = characterWidth_ = 0;
    x_ = y_ = caret_ = 0;
    GetImeWindow().Destroy();
}

void CTextField::Activate() {
    if (active_ || !font_) return;
    GetImeWindow().Begin();
    active_ = true;
    caret_ = 0;
}

void CTextField::Deactivate() {
    if (!active_) return;
    active_ = false;
    GetImeWindow().End();
}

TakenLine CTextField::TakeLine(std::string& line) {
    line.clear();
    if (!active_) return TakenLine::None;
    return GetImeWindow().TakeLine(line);
}

// Offset is in bytes: with characterWidth 16, an offset of 5 puts the pen 40 pixels right of x_.
int CTextField::Pen(int offset) const { return x_ + int(characterWidth_ / 2.0 * offset); }

void CTextField::Print(std::string_view text, int offset, uint32_t colour) {
    if (text.empty()) return;
    piece_.assign(text);
    font_->SetPen(Pen(offset), y_);
    font_->SetColour(colour);
    font_->Add(piece_.c_str());
}

void CTextField::Draw() {
    if (!active_ || !font_) return;
    CImeWindow& ime = GetImeWindow();
    ime.Focus();
    const CLineEditor& editor = ime.Editor();
    const std::string_view text = editor.Text();
    const int s = editor.SelectionStart(), e = editor.SelectionEnd();
    caret_ = editor.Caret();
    const CImeComposition& composition = ime.Composition();
    const int length = int(composition.text.size());
    const double half = characterWidth_ / 2.0;

    int caretPen;
    if (length > 0) {
        // The composition goes in at the caret and pushes what follows it to the right.
        underline_.assign(size_t(length), ' ');
        // Converted bytes get '_', so the underline, printed over the composition in the same
        // colour, marks the converted clause; an underline of only spaces is not printed.
        for (int i = 0; i < length; ++i)
            if (composition.converted[size_t(i)]) underline_[size_t(i)] = '_';
        const auto printComposition = [&](int offset) {
            Print(composition.text, offset, kComposition);
            if (underline_.find('_') != std::string::npos) Print(underline_, offset, kComposition);
        };
        Print(text.substr(0, size_t(s)), 0, kWhite);
        // With no selection the composition sits at the caret. Otherwise it goes before the
        // selection when the caret is at the selection's start and after it when the caret is at
        // its end, and every piece past it shifts right by the composition's length.
        if (s == e) {
            printComposition(caret_);
            Print(text.substr(size_t(caret_)), caret_ + length, kWhite);
        } else if (caret_ == s) {
            printComposition(s);
            Print(text.substr(size_t(s), size_t(e - s)), s + length, kSelection);
            Print(text.substr(size_t(e)), e + length, kWhite);
        } else {
            Print(text.substr(size_t(s), size_t(e - s)), s, kSelection);
            printComposition(e);
            Print(text.substr(size_t(e)), e + length, kWhite);
        }
        // The caret sits inside the composition at its cursor, 3 pixels left of that byte: with
        // width 16, caret 4 and cursor 2 it lands at x_ + 45.
        caretPen = x_ + int(half * (composition.cursor + caret_) - 3);
    } else {
        if (s == e) {
            Print(text, 0, kWhite);
        } else {
            Print(text.substr(0, size_t(s)), 0, kWhite);
            Print(text.substr(size_t(s), size_t(e - s)), s, kSelection);
            Print(text.substr(size_t(e)), e, kWhite);
        }
        caretPen = x_ + int(half * caret_ - 3);
    }
    font_->SetPen(caretPen, y_);
    font_->SetColour(ime.IsOpen() ? kComposition : kWhite);
    font_->Add("|");

    // The candidate list opens under the composition.
    const int height = font_->FontHeight();
    ime.SetCandidateArea({Pen(caret_), y_, std::max(int(half * length), characterWidth_), height}, ScreenWidth,
                         ScreenHeight);
}
