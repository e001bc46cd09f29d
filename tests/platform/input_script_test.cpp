/*
 * Tests turning key names into scan codes, parsing script text into frame-sorted events, and
 * replaying those events through ScriptedKeyboard one frame per Read. Each keyboard test builds a
 * ScriptedKeyboard from ParseInputScript's result and calls Read once per frame. It then checks
 * the 256-entry keys and pressed arrays, where 0x80 means down and 0 means up. Typing and edit
 * keys are collected with TakeTyping after a Read, controller buttons with ReadButtons after a
 * Read, and a wait line stalls the frame count until its file exists. The SdlInput tests reach the
 * same keyboard through the ZBVN_INPUT_SCRIPT environment variable.
 */
#include "platform/input_script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sdl_input.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::KeyCodeFromName;
using platform::ParseInputScript;
using platform::ScriptEvent;

// Prints each event as frame, direction and decimal key, so a failed comparison shows both lists
// readably; for example {5, 0xCB, true} prints as "5 down 203; ".
std::string Describe(const std::vector<ScriptEvent>& events) {
    std::string text;
    for (const ScriptEvent& e : events)
        text += std::to_string(e.frame) + (e.down ? " down " : " up ") + std::to_string(e.key) + "; ";
    return text;
}

// Names match in any letter case, as "escape" shows, and numbers may be decimal or hex with 0x or
// 0X, from 0 to 255.
TEST(KeyCodeFromName, GivesScanCodesOfNamesAndNumbers) {
    struct Case { const char* name; int code; };
    constexpr Case kCases[] = {
        {"ESCAPE", 0x01}, {"escape", 0x01}, {"RETURN", 0x1C}, {"NUMPADENTER", 0x9C},
        {"SPACE", 0x39}, {"A", 0x1E}, {"Z", 0x2C}, {"X", 0x2D}, {"W", 0x11}, {"S", 0x1F},
        {"UP", 0xC8}, {"LEFT", 0xCB}, {"RIGHT", 0xCD}, {"DOWN", 0xD0},
        {"F1", 0x3B}, {"F10", 0x44}, {"F11", 0x57}, {"F12", 0x58},
        {"NUMPAD2", 0x50}, {"NUMPAD8", 0x48},
        {"KANJI", 0x94}, {"CONVERT", 0x79}, {"NOCONVERT", 0x7B}, {"YEN", 0x7D}, {"KANA", 0x70},
        {"1", 0x02}, {"0", 0x0B},  // names win over numbers
        {"0x01", 0x01}, {"0XfF", 0xFF}, {"28", 0x1C}, {"255", 255},
    };
    for (const Case& c : kCases) {
        std::optional<uint8_t> code = KeyCodeFromName(c.name);
        ASSERT_TRUE(code.has_value()) << c.name << ": expected 0x" << std::hex << c.code << ", got nothing";
        EXPECT_EQ(*code, c.code) << c.name;
    }
    // Refused forms: an empty string, unknown names, F16, values above 255, a bare 0x prefix, any
    // sign, a fraction, and a non-hex digit.
    for (const char* bad : {"", "NOPE", "F16", "256", "0x100", "0x", "-1", "+1", "1.5", "0x1G"})
        EXPECT_FALSE(KeyCodeFromName(bad).has_value()) << '"' << bad << "\" should name no key";
}

// The script mixes a comment-only line, blank and whitespace-only lines, a trailing comment, CRLF,
// tabs, lower and upper case, a hex code, and a last line with no newline, and its frames are out
// of order.
TEST(ParseInputScript, ReadsEventsInFrameOrderSkippingCommentsAndBlanks) {
    const char* kScript =
        "# title\n"
        "\n"
        "30 down RETURN   # confirm\r\n"
        "\t5\tdown\tleft\n"
        "32 UP return\n"
        "5 up 0xCB\n"
        "   \n"
        "0 down 1";
    std::optional<std::vector<ScriptEvent>> events = ParseInputScript(kScript);
    ASSERT_TRUE(events.has_value());
    // Sorted by frame; the two frame-5 events keep their file order, down before up, and "1" on
    // the last line is the digit key's scan code.
    const std::vector<ScriptEvent> expected = {
        {0, 0x02, true}, {5, 0xCB, true}, {5, 0xCB, false}, {30, 0x1C, true}, {32, 0x1C, false},
    };
    EXPECT_EQ(*events, expected) << "expected " << Describe(expected) << "\ngot " << Describe(*events);

    // An empty script is valid and gives an empty list rather than no result, which is what lets
    // the next line dereference it.
    ASSERT_TRUE(ParseInputScript("").has_value());
    EXPECT_TRUE(ParseInputScript("# nothing\n\n")->empty());
}

// Covers missing and extra words, a non-numeric, negative or too-large frame (4294967296 is one
// past the largest 32-bit unsigned value), unknown actions, bad button names, text with no words,
// and edit with no key, an unknown key or two keys.
TEST(ParseInputScript, RefusesABadLineAndNamesIt) {
    for (const char* bad : {"1 down", "1 down A B", "x down A", "-1 down A", "4294967296 down A",
                            "1 press A", "1 down NOPE", "1 down 256", "down 1 A", "1 down BUTTON128",
                            "1 down BUTTON", "1 down BUTTON-1", "1 down BUTTONS", "1 text", "x text hi",
                            "1 edit", "1 edit RETURN", "1 edit ENTER TAB"}) {
        std::size_t badLine = 0;
        // Each bad line is put third, after a good line and a comment line, so badLine must come
        // back as 3: lines count from 1 and include comments.
        std::string script = std::string("0 down A\n# fine so far\n") + bad + "\n5 up A\n";
        EXPECT_FALSE(ParseInputScript(script, &badLine).has_value()) << '"' << bad << '"';
        EXPECT_EQ(badLine, 3u) << '"' << bad << '"';
    }
}

// Read number N applies the events of frame N, with the first Read being frame 0. Reads past the
// script's last frame keep the state unchanged.
TEST(ScriptedKeyboard, EventsOfFrameNApplyBeforeTheNthRead) {
    platform::ScriptedKeyboard keyboard(*ParseInputScript(
        "1 down Z\n"
        "3 up Z\n"
        "2 down X\n2 up X\n"  // a tap: let go before the read, so only pressed shows it
        "2 down 0xFF\n"
        "3 down 0xFF\n"));     // already down: no new press
    // frame, Z, X, key 0xFF: down now; and which of them went down in the frame's events
    struct Expected { bool z, x, last, zPressed, xPressed, lastPressed; };
    // One row per Read. X goes down and up within frame 2, so it shows only as pressed. Key 0xFF,
    // pressed again in frame 3 while it is still down, shows no second press.
    constexpr Expected kFrames[] = {{false, false, false, false, false, false},
                                    {true, false, false, true, false, false},
                                    {true, false, true, false, true, true},
                                    {false, false, true, false, false, false},
                                    {false, false, true, false, false, false}};
    for (std::size_t frame = 0; frame < std::size(kFrames); ++frame) {
        uint8_t keys[256], pressed[256];
        // Filling with 0x55 first proves that Read writes every checked entry, zeros included,
        // instead of leaving earlier bytes in place.
        std::fill(std::begin(keys), std::end(keys), uint8_t(0x55));
        std::fill(std::begin(pressed), std::end(pressed), uint8_t(0x55));
        keyboard.Read(keys, pressed);
        const Expected& e = kFrames[frame];
        EXPECT_EQ(keys[0x2C], e.z ? 0x80 : 0) << "Z on read " << frame;
        EXPECT_EQ(keys[0x2D], e.x ? 0x80 : 0) << "X on read " << frame;
        EXPECT_EQ(keys[0xFF], e.last ? 0x80 : 0) << "key 0xFF on read " << frame;
        EXPECT_EQ(keys[0x01], 0) << "Escape on read " << frame;
        EXPECT_EQ(pressed[0x2C], e.zPressed ? 0x80 : 0) << "Z pressed on read " << frame;
        EXPECT_EQ(pressed[0x2D], e.xPressed ? 0x80 : 0) << "X pressed on read " << frame;
        EXPECT_EQ(pressed[0xFF], e.lastPressed ? 0x80 : 0) << "key 0xFF pressed on read " << frame;
        EXPECT_EQ(pressed[0x01], 0) << "Escape pressed on read " << frame;
    }
}

// Typing waits for its frame's read and comes out once, in script order, keys unchanged.
TEST(ScriptedKeyboard, TypingComesOutAtItsFramesRead) {
    // The frame-1 text and edit lines come out at the second Read, in file order, even though the
    // frame-0 line is written after them. Inner double spaces in the text are kept while the
    // trailing space is dropped, and edit key names match in any letter case.
    platform::ScriptedKeyboard keyboard(*ParseInputScript("1 text hello  racers \n1 edit enter\n0 down Z\n2 edit Tab\n"));
    uint8_t keys[256], pressed[256];
    keyboard.Read(keys, pressed);
    // The first Read is frame 0, which has only the Z press and no typing.
    EXPECT_TRUE(keyboard.TakeTyping().empty());
    EXPECT_EQ(keys[0x2C], 0x80);
    keyboard.Read(keys, pressed);
    const std::vector<ScriptEvent> typed = keyboard.TakeTyping();
    ASSERT_EQ(typed.size(), 2u);
    EXPECT_EQ(typed[0].action, platform::ScriptAction::TypeText);
    EXPECT_EQ(typed[0].text, "hello  racers");
    EXPECT_EQ(typed[1].action, platform::ScriptAction::PressEditKey);
    EXPECT_EQ(typed[1].editKey, platform::EditKey::Enter);
    // TakeTyping empties what it hands out, so a second call without a Read returns nothing.
    EXPECT_TRUE(keyboard.TakeTyping().empty());
    keyboard.Read(keys, pressed);
    const std::vector<ScriptEvent> tab = keyboard.TakeTyping();
    ASSERT_EQ(tab.size(), 1u);
    EXPECT_EQ(tab[0].editKey, platform::EditKey::Tab);
    EXPECT_EQ(keys[0x2C], 0x80) << "typing leaves the keys as they were";
}

// A wait holds the script where it is until its file exists: keys kept, frames not counted.
TEST(ScriptedKeyboard, WaitHoldsTheFrameUntilTheFileExists) {
    // The mark file does not exist yet, so the frame-1 wait blocks.
    ScopedTempDir dir;
    const std::string mark = (dir.path() / "mark").string();
    platform::ScriptedKeyboard keyboard(*ParseInputScript("0 down Z\n1 wait " + mark + "\n1 up Z\n2 down X\n"));
    uint8_t keys[256], pressed[256];
    // Read 0 plays frame 0. Reads 1 to 3 stay stuck on the frame-1 wait, so "1 up Z" never applies
    // and Z stays down.
    for (int read = 0; read < 4; ++read) {
        keyboard.Read(keys, pressed);
        EXPECT_EQ(keys[0x2C], 0x80) << "Z still down on read " << read;
    }
    // Once the file exists, the next Read passes the wait and plays frame 1.
    std::ofstream(mark) << "go";
    keyboard.Read(keys, pressed);  // the script's frame 1
    EXPECT_EQ(keys[0x2C], 0);
    EXPECT_EQ(keys[0x2D], 0);
    keyboard.Read(keys, pressed);  // frame 2
    EXPECT_EQ(keys[0x2D], 0x80);
}

// Controller buttons ride on the keyboard's frames; a script without one plays no controller.
TEST(ScriptedKeyboard, ButtonsFollowTheKeyboardReads) {
    // Button names match in any letter case. HasButtons is true here because of the button lines
    // and false for a script with keys only.
    platform::ScriptedKeyboard pad(*ParseInputScript("1 down button5\n2 down BUTTON19\n3 up Button5\n1 down A\n"));
    EXPECT_TRUE(pad.HasButtons());
    EXPECT_FALSE(platform::ScriptedKeyboard(*ParseInputScript("1 down A\n")).HasButtons());
    // frame: button 5, button 19
    constexpr bool kFrames[][2] = {{false, false}, {true, false}, {true, true}, {false, true}};
    for (std::size_t frame = 0; frame < std::size(kFrames); ++frame) {
        uint8_t keys[256], pressed[256], buttons[platform::kScriptButtons];
        pad.Read(keys, pressed);
        // Buttons are read after Read, because the button state moves forward only with the
        // keyboard's frames.
        pad.ReadButtons(buttons);
        EXPECT_EQ(buttons[5], kFrames[frame][0] ? 0x80 : 0) << "button 5 on read " << frame;
        EXPECT_EQ(buttons[19], kFrames[frame][1] ? 0x80 : 0) << "button 19 on read " << frame;
        // Index 5 is both button 5 and a scan code, so this checks that a button event never lands
        // in the key arrays.
        EXPECT_EQ(keys[5], 0) << "a button is no key, read " << frame;
        EXPECT_EQ(pressed[5], 0) << "nor a key press, read " << frame;
    }
}

// The environment variable reaches the real SDL input: a good script drives the keyboard, a bad
// one leaves every key up.
TEST(SdlInput, ScriptFromEnvironmentReplacesTheKeyboard) {
    ScopedTempDir dir;
    struct Case { const char* script; bool returnOnSecondRead; };
    constexpr Case kCases[] = {{"1 down RETURN\n", true}, {"1 down RETURN\n2 sideways RETURN\n", false}};
    for (const Case& c : kCases) {
        std::ofstream(dir.path() / "keys.txt") << c.script;
        // The variable is unset before Init, so the script must already be picked up by the time
        // CreateSdlInput returns.
        setenv("ZBVN_INPUT_SCRIPT", (dir.path() / "keys.txt").c_str(), 1);
        std::unique_ptr<platform::Input> input = platform::CreateSdlInput();
        unsetenv("ZBVN_INPUT_SCRIPT");
        ASSERT_TRUE(input->Init() && input->OpenKeyboard() && input->AcquireKeyboard()) << c.script;
        uint8_t keys[256], pressed[256];
        ASSERT_TRUE(input->ReadKeyboard(keys, pressed));
        EXPECT_EQ(keys[0x1C], 0) << c.script;
        ASSERT_TRUE(input->ReadKeyboard(keys, pressed));
        EXPECT_EQ(keys[0x1C], c.returnOnSecondRead ? 0x80 : 0) << c.script;
        input->Release();
    }
}

// A script with a button line makes OpenFirstController report Found. Button 12 appears on read 1,
// frame 1, and the point-of-view hat stays centred throughout.
TEST(SdlInput, ScriptWithButtonsPlaysTheOneController) {
    ScopedTempDir dir;
    std::ofstream(dir.path() / "keys.txt") << "1 down BUTTON12\n";
    setenv("ZBVN_INPUT_SCRIPT", (dir.path() / "keys.txt").c_str(), 1);
    std::unique_ptr<platform::Input> input = platform::CreateSdlInput();
    unsetenv("ZBVN_INPUT_SCRIPT");
    ASSERT_TRUE(input->Init() && input->OpenKeyboard() && input->AcquireKeyboard());
    ASSERT_EQ(input->OpenFirstController(), platform::ControllerSearch::Found);
    uint8_t keys[256], pressed[256];
    platform::JoyState joy{};
    for (int read = 0; read < 2; ++read) {
        ASSERT_TRUE(input->ReadKeyboard(keys, pressed));
        ASSERT_TRUE(input->PollController(joy));
        EXPECT_EQ(joy.buttons[12], read == 1 ? 0x80 : 0) << "read " << read;
        EXPECT_EQ(joy.pov[0], platform::kPovCentred);
    }
    input->Release();
}

}  // namespace
