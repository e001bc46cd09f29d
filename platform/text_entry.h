#pragma once
// Typed text for the game's entry lines (the chat line): the keyboard's characters, the input
// method's composition and the keys that edit a line. Text entry is off unless a line is being
// typed, so that keys stay game keys and no input method pops up over a race. While it is on, the
// platform's event pump (System::PumpOneEvent) passes what the player types to one listener.
// All calls are made on the main thread.

#include <cstdint>
#include <string_view>

namespace platform {

// Keys that edit a line; our own numbering.
enum class EditKey : uint8_t { Enter, Tab, Escape, Backspace, Delete, Left, Right, Home, End };

class TextEntryListener {
public:
    // Committed text, UTF-8: typed characters or the result of a composition.
    virtual void OnTypedText(std::string_view utf8) = 0;
    // The input method's whole composition, UTF-8, empty when it ends. start: characters before
    // the input method's cursor (negative when it gives none); length: characters from there that
    // it is converting (0 or below for none).
    virtual void OnComposition(std::string_view utf8, int start, int length) = 0;
    // An editing key went down (or repeats), with Shift held or not.
    virtual void OnEditKey(EditKey key, bool shift) = 0;

protected:
    ~TextEntryListener() = default;
};

// A rectangle of the game's screen in back-buffer pixels.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

class TextEntry {
public:
    virtual ~TextEntry() = default;

    // Turns text entry on and sends what is typed to listener, which must stay alive until Stop.
    virtual void Start(TextEntryListener& listener) = 0;
    // Turns text entry off: a composition in progress is dropped, keys are game keys again.
    virtual void Stop() = 0;
    virtual bool IsOn() const = 0;
    // Where the input method should show its candidate list: beside area, on a game screen of
    // screenWidth x screenHeight pixels as the window shows it.
    virtual void SetCandidateArea(const ScreenRect& area, int screenWidth, int screenHeight) = 0;
};

}  // namespace platform
