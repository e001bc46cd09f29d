#pragma once
// The line editor behind the game's entry lines (the chat line): one line of code page 932 text
// of at most a limit of bytes, with a caret and a selection, edited by typed text and the editing
// keys, and the lines the player committed with Enter waiting to be taken. A double-byte
// character is never split: text goes in whole characters while they fit, and Backspace, Delete
// and the arrow keys step over both of its bytes.
//
// Beside it, the conversion of what the platform delivers (UTF-8) into code page 932, character
// by character, and of the input method's composition with its cursor and converted clause.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_entry.h"

// What TakeLine found: nothing waiting, a line committed empty (Enter on an empty line), or text.
enum class TakenLine { None, Empty, Text };

class CLineEditor {
public:
    static constexpr int kQueuedLines = 4;  // committed lines that can wait to be taken

    // An empty editor for lines of at most limit bytes (1 at least); nothing waiting, not closed.
    void Reset(int limit);
    // Empties the line, the waiting lines and the closed flag.
    void Clear();

    // Replaces the selection with text (code page 932) at the caret: whole characters in order
    // while they fit the limit. Control characters and a lead byte without its trail byte are left
    // out. Returns the bytes put in; with none, the selection stays.
    int Insert(std::string_view cp932);

    // Enter: commits the whole line, an empty one too, and empties it; while kQueuedLines wait,
    //   the line stays as it is.
    // Tab: discards the line and closes entry.
    // Escape: collapses a selection to its start; otherwise discards a non-empty line; otherwise
    //   (an empty line) closes entry.
    // Backspace, Delete: remove the selection, or the character before or at the caret.
    // Left, Right, Home, End: move the caret by a character or to an end; with shift they extend
    //   the selection, without it Left and Right first collapse a selection to that side.
    void Press(platform::EditKey key, bool shift);

    // The oldest committed line into line (emptied first).
    TakenLine TakeLine(std::string& line);
    // True once after Tab or Escape closed entry.
    bool TakeClosed();

    std::string_view Text() const { return text_; }
    int Limit() const { return limit_; }
    int Caret() const { return caret_; }
    // The selection as byte offsets, start <= end; the caret is at one of its ends.
    int SelectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    int SelectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    bool HasSelection() const { return caret_ != anchor_; }

private:
    int CharSize(int offset) const;
    int PreviousCharStart(int offset) const;
    void Erase(int from, int to);
    void EraseSelection();
    void MoveCaret(int offset, bool extend);

    std::string text_;
    int limit_ = 1;
    int caret_ = 0, anchor_ = 0;
    std::array<std::string, kQueuedLines> lines_;
    int firstLine_ = 0, lineCount_ = 0;
    bool closed_ = false;
};

// UTF-8 text as code page 932, character by character: a character that code page lacks (or a
// broken sequence) is left out, the rest still come.
std::string TypedTextToCp932(std::string_view utf8);

// The input method's composition in code page 932.
struct CImeComposition {
    static constexpr int kMaxBytes = 128;
    std::string text;                          // whole characters, at most kMaxBytes
    std::array<uint8_t, kMaxBytes> converted{};  // 1 for each byte of the clause being converted
    int cursor = 0;                            // byte offset of the input method's cursor
};

// start and length count UTF-8 characters as the platform gives them: the cursor, and the
// characters being converted from there (none when length is 0 or below). A negative start puts
// the cursor at the end. Characters past kMaxBytes are cut off.
CImeComposition ConvertComposition(std::string_view utf8, int start, int length);
