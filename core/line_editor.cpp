/*
 * Edits one line of code page 932 text with a caret and a selection anchor, capped at a byte
 * limit, and queues finished lines for the game to take. Typed UTF-8 is converted character by
 * character to code page 932 before Insert, and characters with no code page 932 form are dropped.
 * Press moves the caret or erases by whole characters. Enter puts the field into a ring of
 * kQueuedLines lines that TakeLine empties oldest first. Tab, or Escape on an empty field, sets a
 * closed flag that TakeClosed reports once. ConvertComposition turns an IME composition into the
 * same encoding, with its cursor and converted marks in bytes.
 */
#include "core/line_editor.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/text.h"

namespace {

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// The bytes of the UTF-8 character at text[i]: 0 for a broken sequence (skip one byte).
size_t Utf8CharSize(std::string_view text, size_t i) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // Lead byte patterns give the sizes: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx
    // is 4; for example 0xE3 & 0xF0 is 0xE0, so 3. A continuation byte or 0xF8 and above gives 0.
    const size_t size = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    // A sequence that would run past the end counts as broken too.
    if (size == 0 || i + size > text.size()) return 0;
    for (size_t k = 1; k < size; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    return size;
}

// Calls take(cp932) for every UTF-8 character of text, with the character's code page 932 bytes
// (empty when it has none there).
template <typename Take>
void ForEachCharacter(std::string_view utf8, Take take) {
    for (size_t i = 0; i < utf8.size();) {
        const size_t size = Utf8CharSize(utf8, i);
        if (size == 0) {
            // Skipping one byte of a broken sequence lets the valid characters after it still
            // convert.
            ++i;
            continue;
        }
        const std::optional<std::string> cp932 = platform::Utf8ToCp932(utf8.substr(i, size));
        take(cp932 ? std::string_view(*cp932) : std::string_view());
        i += size;
    }
}

}  // namespace

void CLineEditor::Reset(int limit) {
    // At least 1, so the reserve and the insert room are never zero or negative.
    limit_ = std::max(limit, 1);
    text_.clear();
    text_.reserve(size_t(limit_));
    for (std::string& line : lines_) line.reserve(size_t(limit_));
    Clear();
}

void CLineEditor::Clear() {
    text_.clear();
    caret_ = anchor_ = 0;
    for (std::string& line : lines_) line.clear();
    firstLine_ = lineCount_ = 0;
    closed_ = false;
}

int CLineEditor::CharSize(int offset) const {
    // A lead byte that is the last byte counts as one byte, so stepping never passes the end.
    return platform::IsCp932LeadByte(static_cast<unsigned char>(text_[size_t(offset)])) && offset + 1 < int(text_.size()) ? 2 : 1;
}

// A trail byte can look like a lead byte, so characters are found by stepping from the start.
int CLineEditor::PreviousCharStart(int offset) const {
    int start = 0;
    // Example: "a" followed by a two-byte character, offset 3: start is 0 at i=0, then 1 at i=1,
    // and the loop stops at i=3, giving 1.
    for (int i = 0; i < offset; i += CharSize(i)) start = i;
    return start;
}

void CLineEditor::Erase(int from, int to) {
    text_.erase(size_t(from), size_t(to - from));
    caret_ = anchor_ = from;
}

void CLineEditor::EraseSelection() {
    if (HasSelection()) Erase(SelectionStart(), SelectionEnd());
}

void CLineEditor::MoveCaret(int offset, bool extend) {
    caret_ = offset;
    if (!extend) anchor_ = offset;
}

int CLineEditor::Insert(std::string_view cp932) {
    // The characters to put in first, so that a selection is replaced only by something.
    const int room = limit_ - int(text_.size()) + (SelectionEnd() - SelectionStart());
    std::string insert;
    for (size_t i = 0; i < cp932.size();) {
        const unsigned char lead = static_cast<unsigned char>(cp932[i]);
        const size_t size = platform::IsCp932LeadByte(lead) ? 2 : 1;
        // A two-byte character cut off at the end, or with a NUL trail byte, ends the insert
        // rather than being split.
        if (i + size > cp932.size() || (size == 2 && cp932[i + 1] == '\0')) break;
        if (size == 1 && IsControl(lead)) {
            ++i;
            continue;
        }
        // The first character that does not fit ends the insert, so no later, smaller character
        // goes in after one that was dropped.
        if (int(insert.size() + size) > room) break;
        insert.append(cp932.substr(i, size));
        i += size;
    }
    // When nothing fits, the selection and the text stay as they were.
    if (insert.empty()) return 0;
    EraseSelection();
    text_.insert(size_t(caret_), insert);
    MoveCaret(caret_ + int(insert.size()), false);
    return int(insert.size());
}

void CLineEditor::Press(platform::EditKey key, bool shift) {
    using platform::EditKey;
    const int size = int(text_.size());
    switch (key) {
    case EditKey::Enter:
        if (lineCount_ == kQueuedLines) break;  // the line waits in the field until there is room
        // The slot after the last queued line; the text is copied there before Erase empties the
        // field and resets the caret.
        lines_[size_t((firstLine_ + lineCount_++) % kQueuedLines)] = text_;
        Erase(0, size);
        break;
    case EditKey::Tab:
        Erase(0, size);
        closed_ = true;
        break;
    case EditKey::Escape:
        // Escape steps back in stages: first it drops the selection, then it clears the text, then
        // it closes.
        if (HasSelection())
            MoveCaret(SelectionStart(), false);
        else if (size > 0)
            Erase(0, size);
        else
            closed_ = true;
        break;
    case EditKey::Backspace:
        if (HasSelection())
            EraseSelection();
        else if (caret_ > 0)
            Erase(PreviousCharStart(caret_), caret_);
        break;
    case EditKey::Delete:
        if (HasSelection())
            EraseSelection();
        else if (caret_ < size)
            Erase(caret_, caret_ + CharSize(caret_));
        break;
    case EditKey::Left:
        // Without shift, a selection collapses to its start instead of the caret moving.
        if (HasSelection() && !shift)
            MoveCaret(SelectionStart(), false);
        else
            MoveCaret(caret_ > 0 ? PreviousCharStart(caret_) : 0, shift);
        break;
    case EditKey::Right:
        if (HasSelection() && !shift)
            MoveCaret(SelectionEnd(), false);
        else
            MoveCaret(caret_ < size ? caret_ + CharSize(caret_) : size, shift);
        break;
    case EditKey::Home:
        MoveCaret(0, shift);
        break;
    case EditKey::End:
        MoveCaret(size, shift);
        break;
    }
}

TakenLine CLineEditor::TakeLine(std::string& line) {
    line.clear();
    if (lineCount_ == 0) return TakenLine::None;
    std::string& first = lines_[size_t(firstLine_)];
    line.assign(first);
    first.clear();
    firstLine_ = (firstLine_ + 1) % kQueuedLines;
    --lineCount_;
    // Empty tells an Enter on an empty field apart from no line at all.
    return line.empty() ? TakenLine::Empty : TakenLine::Text;
}

bool CLineEditor::TakeClosed() {
    const bool closed = closed_;
    closed_ = false;
    return closed;
}

std::string TypedTextToCp932(std::string_view utf8) {
    std::string out;
    ForEachCharacter(utf8, [&](std::string_view cp932) { out.append(cp932); });
    return out;
}

CImeComposition ConvertComposition(std::string_view utf8, int start, int length) {
    CImeComposition c;
    std::vector<int> starts;  // byte offset of each character, and of the end
    bool full = false;
    ForEachCharacter(utf8, [&](std::string_view cp932) {
        starts.push_back(int(c.text.size()));
        // Once a character would pass kMaxBytes, full stays set, so no later, shorter character is
        // appended. The starts of those characters all point at the end of the text.
        full = full || c.text.size() + cp932.size() > size_t(CImeComposition::kMaxBytes);
        if (!full) c.text.append(cp932);
    });
    starts.push_back(int(c.text.size()));
    const int characters = int(starts.size()) - 1;
    // Example: with 3 characters, index 5 clamps to starts[3], the end of the text.
    const auto at = [&](int character) { return starts[size_t(std::clamp(character, 0, characters))]; };
    c.cursor = start < 0 ? int(c.text.size()) : at(start);
    if (start >= 0 && length > 0) {
        // The sum is taken in 64 bits so that start + length cannot overflow int.
        const int end = int(std::min<int64_t>(int64_t(start) + length, characters));
        // converted is indexed by byte, so every byte of the converted characters is marked 1.
        std::fill(c.converted.begin() + at(start), c.converted.begin() + at(end), uint8_t(1));
    }
    return c;
}
