#pragma once
// An on-screen entry line over the IME window: each frame it prints the line, its selection and
// the input method's composition with a text list, and a caret. Positions are screen pixels; a
// byte of text advances the pen by half the character width, so a double-byte character by one.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/line_editor.h"
#include "platform/text_entry.h"

class CTextList;

class CTextField {
public:
    CTextField() = default;
    ~CTextField() { Release(); }
    CTextField(const CTextField&) = delete;
    CTextField& operator=(const CTextField&) = delete;

    // Releases what the field held; false when limit is not above 0, the font or the text entry is
    // missing. Otherwise the field at (0, 0), inactive, over a new IME window of limit bytes.
    bool Create(platform::TextEntry* entry, CTextList* font, int limit, int characterWidth);
    // Inactive, no font, limit and position 0; the IME window is destroyed.
    void Release();

    // Starts typing into an empty line (the IME window's Begin).
    void Activate();
    // Ends typing: text entry off, the game's keys are its own again.
    void Deactivate();
    // The oldest committed line, or None while inactive (the line then keeps waiting).
    TakenLine TakeLine(std::string& line);
    void SetPosition(int x, int y) { x_ = x, y_ = y; }
    // While active, once a frame: prints the line, the composition and the caret into the font.
    void Draw();

    bool IsActive() const { return active_; }
    int Limit() const { return limit_; }
    int X() const { return x_; }
    int Y() const { return y_; }

private:
    int Pen(int offset) const;
    void Print(std::string_view text, int offset, uint32_t colour);

    CTextList* font_ = nullptr;
    std::string piece_;      // the string being printed, with its terminator
    std::string underline_;  // '_' under the converted clause of the composition, ' ' elsewhere
    bool active_ = false;
    int caret_ = 0;          // byte offset, as drawn last
    int limit_ = 0;
    int characterWidth_ = 0;
    int x_ = 0, y_ = 0;
};
