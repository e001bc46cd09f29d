/*
 * Parses a text script of timed key, button, edit-key, typed-text and wait-for-file events, and
 * replays it frame by frame as keyboard input. ParseInputScript turns the text into ScriptEvents
 * sorted by frame. ScriptedKeyboard then applies each event due by the current frame on every
 * Read, holding key and button states across reads. Typed text and edit keys pile up for
 * TakeTyping, and a wait event holds the whole script at its frame until the named file exists.
 */
#include "platform/input_script.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <utility>

#include "platform/key_table.h"

namespace platform {
namespace {

// Only ASCII letters are folded, so key names match in any case while other bytes must be equal.
constexpr bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

constexpr bool KeyNamesAreUnique() {
    for (std::size_t i = 0; i < std::size(kKeyTable); ++i)
        for (std::size_t j = i + 1; j < std::size(kKeyTable); ++j)
            if (SameIgnoringCase(kKeyTable[i].name, kKeyTable[j].name)) return false;
    return true;
}
// Checked while compiling, so a name lookup can never match two table rows.
static_assert(KeyNamesAreUnique());

// A whole token as an unsigned number in the given base, at most max.
std::optional<uint32_t> ParseUnsigned(std::string_view text, int base, uint32_t max) {
    // from_chars takes no leading blank and no sign here, and the whole token must be used. For
    // example "12x" and "-1" are refused, and "300" is refused when max is 0xFF.
    if (text.empty()) return std::nullopt;
    uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
    return value;
}

// Only spaces and tabs separate words; runs of them yield no empty words.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

}  // namespace

std::optional<uint8_t> KeyCodeFromName(std::string_view name) {
    for (const KeyRow& row : kKeyTable)
        if (SameIgnoringCase(row.name, name)) return row.code;
    std::optional<uint32_t> number;
    // "0x1c" is read as hex and gives 28, while "28" is read as decimal. A bare "0x" has no digits
    // after it, so it falls to the decimal parse, which refuses it.
    if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X'))
        number = ParseUnsigned(name.substr(2), 16, 0xFF);
    else
        number = ParseUnsigned(name, 10, 0xFF);
    if (!number) return std::nullopt;
    return uint8_t(*number);
}

std::optional<uint8_t> ButtonFromName(std::string_view name) {
    constexpr std::string_view kPrefix = "BUTTON";
    // The prefix must be followed by at least one character, so "BUTTON" alone is refused and
    // "button3" gives 3.
    if (name.size() <= kPrefix.size() || !SameIgnoringCase(name.substr(0, kPrefix.size()), kPrefix))
        return std::nullopt;
    // The number must be below kScriptButtons, so it can index the button array.
    std::optional<uint32_t> number = ParseUnsigned(name.substr(kPrefix.size()), 10, kScriptButtons - 1);
    if (!number) return std::nullopt;
    return uint8_t(*number);
}

std::optional<EditKey> EditKeyFromName(std::string_view name) {
    constexpr std::pair<std::string_view, EditKey> kNames[] = {
        {"ENTER", EditKey::Enter}, {"TAB", EditKey::Tab},   {"ESCAPE", EditKey::Escape},
        {"BACKSPACE", EditKey::Backspace}, {"DELETE", EditKey::Delete}, {"LEFT", EditKey::Left},
        {"RIGHT", EditKey::Right}, {"HOME", EditKey::Home}, {"END", EditKey::End},
    };
    // Matching ignores case, as every other name in the script does.
    for (const auto& [text, editKey] : kNames)
        if (SameIgnoringCase(text, name)) return editKey;
    return std::nullopt;
}

std::optional<std::vector<ScriptEvent>> ParseInputScript(std::string_view text, std::size_t* badLine) {
    std::vector<ScriptEvent> events;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // A last line with no newline is still read, and the loop then ends.
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        // Anything from '#' on is a comment, even inside text and wait lines.
        if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        // A CR before the newline is dropped, so scripts with CRLF line ends parse the same.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::vector<std::string_view> words = SplitWords(line);
        if (words.empty()) continue;
        // Reports the number of the failing line when the caller asked for it; a single bad line
        // refuses the whole script.
        auto refuse = [&] {
            if (badLine) *badLine = lineNumber;
            return std::nullopt;
        };
        std::optional<uint32_t> frame = ParseUnsigned(words[0], 10, UINT32_MAX);
        if (words.size() >= 3 && SameIgnoringCase(words[1], "text")) {
            // The text is the rest of the line, blanks inside it included.
            const size_t from = size_t(words[2].data() - line.data());
            std::string_view text = line.substr(from);
            while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
            if (!frame) return refuse();
            events.push_back({*frame, 0, false, false, ScriptAction::TypeText, std::string(text)});
            continue;
        }
        if (words.size() >= 3 && SameIgnoringCase(words[1], "wait")) {
            const size_t from = size_t(words[2].data() - line.data());
            std::string_view path = line.substr(from);
            while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.remove_suffix(1);
            if (!frame) return refuse();
            events.push_back({*frame, 0, false, false, ScriptAction::WaitForFile, std::string(path)});
            continue;
        }
        // All other forms take exactly three words: frame, verb and name.
        if (words.size() != 3) return refuse();
        if (SameIgnoringCase(words[1], "edit")) {
            const std::optional<EditKey> editKey = EditKeyFromName(words[2]);
            if (!frame || !editKey) return refuse();
            events.push_back({*frame, 0, false, false, ScriptAction::PressEditKey, {}, *editKey});
            continue;
        }
        bool down = SameIgnoringCase(words[1], "down");
        bool up = SameIgnoringCase(words[1], "up");
        const std::optional<uint8_t> button = ButtonFromName(words[2]);
        // A BUTTON name is tried first; any other name is looked up as a key. "120 down 0x1c"
        // gives a key-down of code 28 at frame 120.
        const std::optional<uint8_t> key = button ? button : KeyCodeFromName(words[2]);
        if (!frame || !key || (!down && !up)) return refuse();
        // The members not listed take their defaults.
        events.push_back({*frame, *key, down, button.has_value()});
    }
    // A stable sort keeps events of the same frame in the order the script gives them.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return events;
}

ScriptedKeyboard::ScriptedKeyboard(std::vector<ScriptEvent> events) : events_(std::move(events)) {
    // Worked out once, since the event list does not change after construction.
    hasButtons_ = std::any_of(events_.begin(), events_.end(), [](const ScriptEvent& e) { return e.button; });
}

void ScriptedKeyboard::Read(uint8_t (&keys)[256], uint8_t (&pressed)[256]) {
    // pressed reports only what happens in this read, so it is cleared each time.
    std::fill(std::begin(pressed), std::end(pressed), uint8_t(0));
    while (next_ < events_.size() && events_[next_].frame <= frame_) {
        const ScriptEvent& e = events_[next_];
        if (e.action == ScriptAction::WaitForFile) {
            std::error_code error;
            // A lookup error counts as the file not being there yet. The return leaves frame_
            // unchanged, so the script stays at this frame, and no later event runs until the file
            // appears.
            if (!std::filesystem::exists(e.text, error)) {
                std::copy(std::begin(state_), std::end(state_), keys);
                return;
            }
            ++next_;
            continue;
        }
        if (e.action == ScriptAction::Key) {
            uint8_t& held = e.button ? buttons_[e.key % kScriptButtons] : state_[e.key];
            // Only a key going from up to down is marked as pressed; repeated downs and buttons
            // never are.
            if (e.down && !held && !e.button) pressed[e.key] = 0x80;
            held = e.down ? 0x80 : 0x00;
        } else {
            // Typed text and edit keys are not key states; they wait in typing_ until TakeTyping
            // collects them.
            typing_.push_back(e);
        }
        ++next_;
    }
    std::copy(std::begin(state_), std::end(state_), keys);
    ++frame_;
}

// Returns the queued events and leaves the queue empty, so each event is handed out only once.
std::vector<ScriptEvent> ScriptedKeyboard::TakeTyping() { return std::exchange(typing_, {}); }

void ScriptedKeyboard::ReadButtons(uint8_t (&buttons)[kScriptButtons]) const {
    // Button states are kept apart from the key states and are read here, not through Read.
    std::copy(std::begin(buttons_), std::end(buttons_), buttons);
}

}  // namespace platform
