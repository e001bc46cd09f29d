// The text field over the IME window, and the chat input that owns one: where the line, the
// selection, the composition and the caret are printed, what typing reaches while the input method
// composes, and how the chat input is made and torn down.

#include "screens/text_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app.h"
#include "platform/text.h"
#include "render/render_device.h"
#include "render/sprite_queue.h"
#include "render/text_list.h"
#include "screens/chat_input.h"
#include "screens/ime_window.h"
#include "tests/support/fake_text_entry.h"
#include "tests/support/recording_device.h"

namespace {

using platform::EditKey;

constexpr uint32_t W = 0xFFFFFFFF, Y = 0xFFFFFF00, P = 0xFFFF8080;  // white, composition, selection

// Converts the field's code page 932 bytes to UTF-8 for the comparisons; a failed conversion gives
// a marker string, so the mismatch shows in the failure message.
std::string Utf8(std::string_view cp932) { return platform::Cp932ToUtf8(cp932).value_or("(not code page 932)"); }

// What the pump delivers: typed text, a key, or a composition (with start and length).
struct Step {
    // kind alone decides which listener call Deliver makes; the fields the other kinds use are
    // ignored.
    enum Kind { Typed, Key, Composition } kind;
    const char* text;
    EditKey key;
    bool shift;
    int start, length;
};
Step Type(const char* utf8) { return {Step::Typed, utf8, {}, false, 0, 0}; }
Step Press(EditKey key, bool shift = false) { return {Step::Key, nullptr, key, shift, 0, 0}; }
Step Compose(const char* utf8, int start, int length) { return {Step::Composition, utf8, {}, false, start, length}; }

void Deliver(fake::TextEntry& entry, const std::vector<Step>& steps) {
    // The listener is set only while text entry is on, so steps can be delivered only to an active
    // field.
    ASSERT_NE(entry.listener, nullptr) << "text entry is off";
    for (const Step& s : steps) {
        if (s.kind == Step::Typed) entry.listener->OnTypedText(s.text);
        if (s.kind == Step::Key) entry.listener->OnEditKey(s.key, s.shift);
        if (s.kind == Step::Composition) entry.listener->OnComposition(s.text, s.start, s.length);
    }
}

// One piece the font printed, compared whole through the defaulted ==; top is checked apart, in
// DrawField.
struct Printed {
    std::string text;  // UTF-8
    int left;
    uint32_t colour;
    bool operator==(const Printed&) const = default;
};
// Lets gtest print a Printed in a failure message, colour in hex.
void PrintTo(const Printed& p, std::ostream* os) { *os << "\"" << p.text << "\" at " << p.left << " colour " << std::hex << p.colour << std::dec; }

class TextFieldTest : public ::testing::Test {
protected:
    // Font 16 and a field of a 64-byte limit and height 16 at (50, 300); Activate comes last, so
    // the check before it sees text entry still off.
    void SetUp() override {
        ASSERT_EQ(font.Create(16, 6564, 100), 0);
        ASSERT_TRUE(field.Create(&entry, &font, 64, 16));
        field.SetPosition(50, 300);
        EXPECT_FALSE(entry.IsOn()) << "text entry stays off until the field is activated";
        field.Activate();
    }

    // Draws the field and returns what it printed, emptying the font.
    std::vector<Printed> DrawField() {
        field.Draw();
        std::vector<Printed> printed;
        for (int i = 0; i < font.ItemCount(); ++i) {
            const CTextList::Item& item = font.ItemAt(i);
            // Every piece must be on the field's own row, y 300.
            EXPECT_EQ(item.top, 300);
            printed.push_back({Utf8(font.ItemText(i)), item.left, item.colour});
        }
        CSpriteBatch batch;
        batch.Begin();
        // Drawing the items through a sprite batch is what empties the font, so the next DrawField
        // sees only its own draw.
        font.DrawAll(batch);
        batch.End();
        return printed;
    }

    fake::RecordingDevice device;
    // Members are destroyed in reverse order, so the field and the font go before the device they
    // were made on.
    ScopedRenderDevice scoped{&device};
    CTextList font;
    fake::TextEntry entry;
    CTextField field;
};

// Font 16 at x = 50: a byte is 8 pixels; the caret "|" stands 3 pixels left of its offset.
TEST_F(TextFieldTest, LineSelectionCompositionAndCaretArePrintedAtTheirByteOffsets) {
    using K = EditKey;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Printed> printed;
    } cases[] = {
        {"a line", {Type("aあ")}, {{"aあ", 50, W}, {"|", 71, W}}},
        {"a selection, caret at its end",
         {Type("abcd"), Press(K::Home), Press(K::Right), Press(K::Right, true), Press(K::Right, true)},
         {{"a", 50, W}, {"bc", 58, P}, {"d", 74, W}, {"|", 71, W}}},
        {"composing at the caret, second clause converted",
         {Type("aあb"), Press(K::Left), Compose("かな", 1, 1)},
         {{"aあ", 50, W}, {"かな", 74, Y}, {"  __", 74, Y}, {"b", 106, W}, {"|", 87, Y}}},
        {"composing on an empty line",
         {Compose("かんじ", 3, 0)},
         {{"かんじ", 50, Y}, {"|", 95, Y}}},
        {"composing with the caret at the selection's start",
         {Type("abcd"), Press(K::Left, true), Press(K::Left, true), Compose("あ", 1, 0)},
         {{"ab", 50, W}, {"あ", 66, Y}, {"cd", 82, P}, {"|", 79, Y}}},
        {"composing with the caret at the selection's end",
         {Type("abcd"), Press(K::Home), Press(K::Right, true), Press(K::Right, true), Compose("あ", 0, 1)},
         {{"ab", 50, P}, {"あ", 66, Y}, {"__", 66, Y}, {"cd", 82, W}, {"|", 63, Y}}},
        {"a commit ends the composition", {Compose("か", 1, 0), Type("か")}, {{"か", 50, W}, {"|", 63, W}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field.Deactivate();
        // Deactivate then Activate empties the line, so each case starts from nothing.
        field.Activate();  // an empty line
        Deliver(entry, c.steps);
        EXPECT_EQ(DrawField(), c.printed);
    }
}

// After "aあ", 3 bytes, the composition starts at x 74, and "かなかな", 8 bytes, makes the candidate
// area 64 pixels wide.
TEST_F(TextFieldTest, TheCandidateListIsPlacedAtTheComposition) {
    Deliver(entry, {Type("aあb"), Press(EditKey::Left), Compose("かなかな", 1, 1)});
    DrawField();
    EXPECT_EQ(entry.area.x, 74);
    EXPECT_EQ(entry.area.y, 300);
    EXPECT_EQ(entry.area.width, 64) << "as wide as the composition";
    EXPECT_EQ(entry.area.height, 16);
    EXPECT_EQ(entry.screenWidth, ScreenWidth);
    EXPECT_EQ(entry.screenHeight, ScreenHeight);
}

// Backspace, Enter, Escape and Tab sent while composing reach neither the line nor the IME closed
// flag; once an empty composition ends it and "か" is committed, Enter gives "abか" with nothing
// deleted.
TEST_F(TextFieldTest, EditingKeysBelongToTheInputMethodWhileItComposes) {
    Deliver(entry, {Type("ab"), Compose("か", 1, 0), Press(EditKey::Backspace), Press(EditKey::Enter),
                    Press(EditKey::Escape), Press(EditKey::Tab)});
    std::string line;
    EXPECT_EQ(field.TakeLine(line), TakenLine::None);
    EXPECT_FALSE(TakeImeClosedFlag());
    Deliver(entry, {Compose("", 0, 0), Type("か"), Press(EditKey::Enter)});
    EXPECT_EQ(field.TakeLine(line), TakenLine::Text);
    EXPECT_EQ(Utf8(line), "abか");
}

// Enter and Escape while active hand the line to the IME window; after a deactivate the field
// itself gives none and empties the string passed in, while GetImeWindow() still holds "hi".
TEST_F(TextFieldTest, AnInactiveFieldTakesNoLineAndLeavesItWaiting) {
    Deliver(entry, {Type("hi"), Press(EditKey::Enter), Press(EditKey::Escape)});
    field.Deactivate();
    EXPECT_FALSE(entry.IsOn()) << "keys are game keys again";
    EXPECT_FALSE(TakeImeClosedFlag()) << "ending entry clears the flag";
    std::string line = "stale";
    EXPECT_EQ(field.TakeLine(line), TakenLine::None);
    EXPECT_EQ(line, "");
    EXPECT_TRUE(DrawField().empty()) << "nothing is drawn while inactive";
    EXPECT_EQ(GetImeWindow().TakeLine(line), TakenLine::Text);
    EXPECT_EQ(line, "hi");
}

// A limit of 0, no font or no text entry each make Create fail, and such a field cannot be
// activated.
TEST_F(TextFieldTest, CreationFailsWithoutLimitFontOrTextEntryAndLeavesAnInertField) {
    struct Case {
        platform::TextEntry* entry;
        CTextList* font;
        int limit;
    } cases[] = {{&entry, &font, 0}, {&entry, nullptr, 64}, {nullptr, &font, 64}};
    for (const Case& c : cases) {
        CTextField other;
        EXPECT_FALSE(other.Create(c.entry, c.font, c.limit, 16));
        other.Activate();
        EXPECT_FALSE(other.IsActive());
    }
}

// ---- the chat input

class ChatInputTest : public ::testing::Test {
protected:
    // The chat input is one shared object, and the font size test changes ScreenWidth, so both are
    // put back after every test.
    void TearDown() override {
        GetChatInput().Destroy();
        ScreenWidth = 640;
        ScreenHeight = 480;
    }
    fake::RecordingDevice device;
    ScopedRenderDevice scoped{&device};
    fake::TextEntry entry;
};

TEST_F(ChatInputTest, FontSizeFollowsTheScreenWidth) {
    // Width thresholds: below 800 gives 12, 800 to 1023 gives 14, 1024 gives 16, 1280 to 1599
    // gives 18, and 1600 gives 20; Create is called again on the same chat input each time.
    const struct { int width, size; } cases[] = {{640, 12}, {800, 14}, {1023, 14}, {1024, 16}, {1280, 18}, {1599, 18}, {1600, 20}};
    for (const auto& c : cases) {
        ScreenWidth = c.width;
        CChatInput& chat = GetChatInput();
        ASSERT_TRUE(chat.Create(&entry)) << c.width;
        EXPECT_EQ(chat.FontSize(), c.size) << c.width;
        EXPECT_EQ(chat.Font()->FontHeight(), c.size) << c.width;
        EXPECT_EQ(GetChatFont(), chat.Font());
        EXPECT_EQ(chat.TextField()->Limit(), 64);
        EXPECT_EQ(chat.TextField()->X(), 50);
        EXPECT_EQ(chat.TextField()->Y(), 300);
    }
}

// A Create that fails after one that worked leaves nothing held: no font, no field, and TakeLine
// gives None and empties the string passed in.
TEST_F(ChatInputTest, CreateFailsWithNothingHeldWhenTheFieldOrTheFontCannotBeMade) {
    CChatInput& chat = GetChatInput();
    ASSERT_TRUE(chat.Create(&entry));
    EXPECT_FALSE(chat.Create(nullptr)) << "no text entry for the field";
    EXPECT_EQ(chat.Font(), nullptr);
    EXPECT_EQ(chat.TextField(), nullptr);
    std::string line = "stale";
    EXPECT_EQ(chat.TakeLine(line), TakenLine::None);
    EXPECT_EQ(line, "");

    // With no render device installed the font cannot be made, so Create fails and GetChatFont is
    // null.
    ScopedRenderDevice none(nullptr);
    EXPECT_FALSE(chat.Create(&entry)) << "no device for the font";
    EXPECT_EQ(GetChatFont(), nullptr);
}

TEST_F(ChatInputTest, AChatLineIsTypedCommittedWholeAndItsTextDrawnInTheSpriteBatch) {
    CChatInput& chat = GetChatInput();
    ASSERT_TRUE(chat.Create(&entry));
    chat.Activate();
    std::string kana32;
    // 33 kana are 66 bytes, over the 64-byte limit, so the line keeps 32 of them.
    for (int i = 0; i < 33; ++i) kana32 += "あ";  // one too many for the line
    Deliver(entry, {Type(kana32.c_str())});
    chat.Draw();
    EXPECT_GT(chat.Font()->ItemCount(), 0);
    device.ClearLog();
    // DrawSpriteQueue draws the font's items and empties it, which the item count of 0 afterwards
    // checks.
    DrawSpriteQueue();
    EXPECT_FALSE(device.draws.empty()) << "the chat text is drawn with the sprites";
    EXPECT_EQ(chat.Font()->ItemCount(), 0);

    // The first Enter commits the 64-byte line, the second an empty one, and Escape sets the IME
    // closed flag taken below.
    Deliver(entry, {Press(EditKey::Enter), Press(EditKey::Enter), Press(EditKey::Escape)});
    std::string line;
    EXPECT_EQ(chat.TakeLine(line), TakenLine::Text);
    EXPECT_EQ(line.size(), 64u) << "all 64 bytes of the line";
    EXPECT_EQ(chat.TakeLine(line), TakenLine::Empty) << "an empty line can end chat mode";
    EXPECT_TRUE(TakeImeClosedFlag());
    chat.Deactivate();
    EXPECT_FALSE(entry.IsOn());
}

}  // namespace
