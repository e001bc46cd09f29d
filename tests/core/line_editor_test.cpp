// The line editor: whole characters at the byte limit, Backspace and the arrows over double-byte
// characters, the Enter, Tab and Escape rules with the waiting lines, and the conversion of a
// composition's cursor and converted clause into code page 932 bytes.

#include "core/line_editor.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace {

using platform::EditKey;

// Converts the editor's code page 932 bytes back to UTF-8 so that expectations can be written as
// readable text. Bytes that do not convert give a marker string that no expected value contains,
// so a bad byte shows up as a mismatch.
std::string Utf8(std::string_view cp932) { return platform::Cp932ToUtf8(cp932).value_or("(not code page 932)"); }

// Builds lines that exactly fill a limit. For example, 32 copies of "あ" at two bytes each make the
// 64 bytes of a limit-64 line.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// One step of a case: typed UTF-8 text, or a key (with shift).
struct Step {
    const char* typed;
    EditKey key;
    bool shift;
};
// Apply checks typed first, so the key and shift of a typed step are never read.
Step Type(const char* utf8) { return {utf8, EditKey::Enter, false}; }
// Leaving typed null is how Apply tells a key step from typed text.
Step Press(EditKey key, bool shift = false) { return {nullptr, key, shift}; }

// Runs the steps in order. Typed text goes through TypedTextToCp932 before Insert, so the editor
// only ever receives code page 932 bytes.
void Apply(CLineEditor& editor, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        if (step.typed)
            editor.Insert(TypedTextToCp932(step.typed));
        else
            editor.Press(step.key, step.shift);
    }
}

// Text that does not fit is dropped whole, and later shorter input can still fill the gap. At
// limit 6, "aあいう" keeps a(1)+あ(2)+い(2)=5 bytes; う would need 7 and is dropped, so a following "b"
// still fits the sixth byte.
TEST(LineEditor, TypedTextFillsTheByteLimitWithWholeCharactersOnly) {
    const std::string kana32 = Repeat("あ", 32);
    struct Case {
        int limit;
        std::vector<Step> steps;
        std::string text;  // UTF-8
    } cases[] = {
        {8, {Type("abcdefg"), Type("あ")}, "abcdefg"},  // one byte left: the kana would be split
        {8, {Type("abcdef"), Type("あ")}, "abcdefあ"},
        {6, {Type("aあいう")}, "aあい"},
        {6, {Type("aあいう"), Type("b")}, "aあいb"},
        {64, {Type(kana32.c_str()), Type("x")}, kana32},
        {3, {Type("ｱｲｳｴ")}, "ｱｲｳ"},                 // half-width kana take one byte
        {8, {Type("a\tb\x7f\n"), Type("c")}, "abc"},  // control characters stay out
        {8, {Type("a😀b")}, "ab"},                    // no such character in code page 932
    };
    // A fresh editor per case, so no text or limit carries over between cases.
    for (const Case& c : cases) {
        CLineEditor editor;
        editor.Reset(c.limit);
        Apply(editor, c.steps);
        EXPECT_EQ(Utf8(editor.Text()), c.text) << "limit " << c.limit;
        // The caret is a byte offset, and typing always leaves it at the end of the bytes kept.
        EXPECT_EQ(editor.Caret(), int(editor.Text().size()));
    }
}

// Shifted arrows build a selection that the next edit replaces. In "aあb", two Shift+Left from the
// end select "あb" (3 bytes), so typing "x" gives "ax" with the caret at byte 2. Backspace or Left
// at 0, and Right or Delete at the end, change nothing.
TEST(LineEditor, DeletingAndMovingStepOverDoubleByteCharacters) {
    using K = EditKey;
    struct Case {
        const char* typed;
        std::vector<Step> steps;
        std::string text;  // UTF-8
        int caret;
    } cases[] = {
        // "ぁ" is 82 9F: its trail byte looks like a lead byte, so "ぁA" must lose only the A.
        {"ぁA", {Press(K::Backspace)}, "ぁ", 2},
        {"ぁA", {Press(K::Left), Press(K::Left), Press(K::Delete)}, "A", 0},
        {"aあb", {Press(K::Backspace), Press(K::Backspace)}, "a", 1},
        {"aあb", {Press(K::Left), Press(K::Left), Press(K::Backspace)}, "あb", 0},
        {"aあb", {Press(K::Home), Press(K::Right), Press(K::Delete)}, "ab", 1},
        {"aあb", {Press(K::Left, true), Press(K::Left, true), Type("x")}, "ax", 2},
        {"aあb", {Press(K::Home), Press(K::End, true), Press(K::Backspace)}, "", 0},
        {"aあb", {Press(K::Home, true), Press(K::Right)}, "aあb", 4},  // collapses to the end
        {"aあb", {Press(K::Home), Press(K::Backspace), Press(K::Left)}, "aあb", 0},
        {"aあb", {Press(K::Right), Press(K::Delete)}, "aあb", 4},
    };
    // Each case starts with its text inserted at limit 64, which puts the caret at the end.
    for (const Case& c : cases) {
        CLineEditor editor;
        editor.Reset(64);
        editor.Insert(TypedTextToCp932(c.typed));
        Apply(editor, c.steps);
        EXPECT_EQ(Utf8(editor.Text()), c.text) << c.typed;
        EXPECT_EQ(editor.Caret(), c.caret) << c.typed;
        // Every case ends without a selection: typing over it, deleting it or pressing an
        // unshifted arrow clears it.
        EXPECT_FALSE(editor.HasSelection()) << c.typed;
    }
}

// Committed lines wait in a queue that holds four lines. When the queue is full, a fifth Enter
// commits nothing and leaves "5" in the field. Escape only collapses a selection, clears a
// non-empty line, and closes only when the line is already empty. Tab discards the field and
// closes, but lines already committed stay queued.
TEST(LineEditor, EnterTabAndEscapeCommitDiscardOrClose) {
    using K = EditKey;
    const std::string kana32 = Repeat("あ", 32);
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::pair<TakenLine, std::string>> lines;  // in the order taken
        bool closed;
        std::string text;  // left in the field
    } cases[] = {
        {"Enter commits", {Type("abc"), Press(K::Enter)}, {{TakenLine::Text, "abc"}}, false, ""},
        {"a full line of kana arrives whole", {Type(kana32.c_str()), Press(K::Enter)}, {{TakenLine::Text, kana32}}, false, ""},
        {"an empty line is its own commit", {Press(K::Enter)}, {{TakenLine::Empty, ""}}, false, ""},
        {"a second Enter queues behind the first",
         {Type("one"), Press(K::Enter), Type("two"), Press(K::Enter), Press(K::Enter)},
         {{TakenLine::Text, "one"}, {TakenLine::Text, "two"}, {TakenLine::Empty, ""}}, false, ""},
        {"a full queue leaves the line in the field",
         {Type("1"), Press(K::Enter), Type("2"), Press(K::Enter), Type("3"), Press(K::Enter), Type("4"),
          Press(K::Enter), Type("5"), Press(K::Enter)},
         {{TakenLine::Text, "1"}, {TakenLine::Text, "2"}, {TakenLine::Text, "3"}, {TakenLine::Text, "4"}}, false, "5"},
        {"Escape discards the line", {Type("abc"), Press(K::Escape)}, {}, false, ""},
        {"Escape on an empty line closes", {Type("abc"), Press(K::Escape), Press(K::Escape)}, {}, true, ""},
        {"Escape collapses a selection", {Type("abc"), Press(K::Left, true), Press(K::Escape)}, {}, false, "abc"},
        {"Tab discards and closes", {Type("abc"), Press(K::Tab)}, {}, true, ""},
        {"Tab keeps committed lines", {Type("abc"), Press(K::Enter), Type("d"), Press(K::Tab)},
         {{TakenLine::Text, "abc"}}, true, ""},
    };
    for (const Case& c : cases) {
        CLineEditor editor;
        editor.Reset(64);
        Apply(editor, c.steps);
        // Each out-string starts as "stale", so every expected text proves TakeLine overwrote it.
        for (const auto& [kind, text] : c.lines) {
            std::string line = "stale";
            EXPECT_EQ(editor.TakeLine(line), kind) << c.name;
            EXPECT_EQ(Utf8(line), text) << c.name;
        }
        // After the expected lines, TakeLine reports None and empties the out-string rather than
        // leaving the old contents.
        std::string line = "stale";
        EXPECT_EQ(editor.TakeLine(line), TakenLine::None) << c.name;
        EXPECT_EQ(line, "") << c.name;
        // TakeClosed returns the flag and clears it, so a second call reads false.
        EXPECT_EQ(editor.TakeClosed(), c.closed) << c.name;
        EXPECT_FALSE(editor.TakeClosed()) << c.name << ": the flag is taken once";
        EXPECT_EQ(Utf8(editor.Text()), c.text) << c.name;
    }
}

// The steps leave a queued line, a set closed flag and new text, so Clear is shown to drop all
// three at once.
TEST(LineEditor, ClearEmptiesTheLineTheWaitingLinesAndTheFlag) {
    CLineEditor editor;
    editor.Reset(16);
    Apply(editor, {Type("abc"), Press(EditKey::Enter), Type("d"), Press(EditKey::Tab), Type("e")});
    editor.Clear();
    std::string line;
    EXPECT_EQ(editor.TakeLine(line), TakenLine::None);
    EXPECT_FALSE(editor.TakeClosed());
    EXPECT_EQ(editor.Text(), "");
}

// The result holds the kept bytes, the cursor as a byte offset, and one flag per byte of the
// converted clause. Tracing "かんじ" with start 1 and length 2: か takes 2 bytes, so the cursor is 2
// and bytes 2 to 6 are flagged. In "a😀か", start 2 still lands before か, so the dropped character
// counts as a position. A length past the end or a start past the end is clamped to the kept
// bytes. With 70 か, only 64 survive the 128-byte cut, so cursor 70 becomes 128.
TEST(ImeComposition, CursorAndConvertedClauseBecomeCodePage932ByteOffsets) {
    const std::string kana70 = Repeat("か", 70);
    struct Case {
        std::string utf8;
        int start, length;
        std::string text;  // UTF-8 of what is kept
        int cursor;
        int from, to;  // converted bytes
    } cases[] = {
        {"かんじ", 1, 2, "かんじ", 2, 2, 6},
        {"aかb", 1, 1, "aかb", 1, 1, 3},
        {"aかb", -1, -1, "aかb", 4, 0, 0},       // no cursor given: at the end
        {"aかb", 2, 0, "aかb", 3, 0, 0},
        {"a😀か", 2, 1, "aか", 1, 1, 3},         // a character without code page 932 bytes is left out
        {"かな", 1, INT_MAX, "かな", 2, 2, 4},
        {"かな", 9, 1, "かな", 4, 0, 0},
        {kana70, 70, -1, Repeat("か", 64), 128, 0, 0},  // cut to 128 bytes
        {kana70, 63, 3, Repeat("か", 64), 126, 126, 128},
    };
    for (const Case& c : cases) {
        const CImeComposition comp = ConvertComposition(c.utf8, c.start, c.length);
        EXPECT_EQ(Utf8(comp.text), c.text) << c.utf8;
        EXPECT_EQ(comp.cursor, c.cursor) << c.utf8;
        // All kMaxBytes flags are checked, so a flag set outside the clause fails too. ASSERT ends
        // the test at the first wrong byte.
        for (int i = 0; i < CImeComposition::kMaxBytes; ++i)
            ASSERT_EQ(comp.converted[size_t(i)], i >= c.from && i < c.to ? 1 : 0) << c.utf8 << " byte " << i;
    }
}

}  // namespace
