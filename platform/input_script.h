#pragma once
// The test-only keyboard script: parsing and key names, free of SDL so tests can check them.
// The format is described at the top of sdl_input.cpp.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_entry.h"

namespace platform {

// What a script line does: a key or button goes down or up, text is typed, or an editing key is
// pressed (the last two reach the game only while it is typing a line).
enum class ScriptAction : uint8_t { Key, TypeText, PressEditKey, WaitForFile };

struct ScriptEvent {
    uint32_t frame;  // 0-based count of keyboard reads
    uint8_t key;     // DirectInput key code, or the controller button when button is set
    bool down;
    bool button = false;
    ScriptAction action = ScriptAction::Key;
    std::string text = {};       // TypeText: UTF-8; WaitForFile: the file's path
    EditKey editKey = EditKey::Enter;  // PressEditKey
    bool operator==(const ScriptEvent&) const = default;
};

// The editing key of a name (ENTER, TAB, ESCAPE, BACKSPACE, DELETE, LEFT, RIGHT, HOME, END;
// case-insensitive).
std::optional<EditKey> EditKeyFromName(std::string_view name);

constexpr int kScriptButtons = 128;

// The key code of a name from our key table (case-insensitive), or of a number 0..255 written in
// decimal or 0x hex. Names win: "1" is the 1 key (0x02); write Escape as 0x01.
std::optional<uint8_t> KeyCodeFromName(std::string_view name);

// The controller button of a name "BUTTON<n>" (case-insensitive, n 0..127).
std::optional<uint8_t> ButtonFromName(std::string_view name);

// The events of a whole script in frame order (file order within a frame), or nothing when a
// line cannot be parsed; then *badLine, when given, holds that line's 1-based number.
std::optional<std::vector<ScriptEvent>> ParseInputScript(std::string_view text,
                                                         std::size_t* badLine = nullptr);

// Plays a parsed script one keyboard read at a time.
class ScriptedKeyboard {
public:
    explicit ScriptedKeyboard(std::vector<ScriptEvent> events);
    // Applies the events of the current frame, fills keys (0x80 = down) and pressed (0x80 = went
    // down in this read's events, also when it went up again) and moves to the next frame.
    // The frame's typing events wait in TakeTyping. At a wait for a file that does not exist yet
    // the script stands still: the keys stay as they are and the frame does not move on.
    void Read(uint8_t (&keys)[256], uint8_t (&pressed)[256]);
    // The text and editing-key events of the frames read so far, in order, once.
    std::vector<ScriptEvent> TakeTyping();
    // Whether the script presses controller buttons: then it plays a controller too.
    bool HasButtons() const { return hasButtons_; }
    // The controller buttons as of the last Read (0x80 = down).
    void ReadButtons(uint8_t (&buttons)[kScriptButtons]) const;

private:
    std::vector<ScriptEvent> events_;
    std::vector<ScriptEvent> typing_;
    std::size_t next_ = 0;
    uint32_t frame_ = 0;
    uint8_t state_[256] = {};
    uint8_t buttons_[kScriptButtons] = {};
    bool hasButtons_ = false;
};

}  // namespace platform
