#pragma once
// Text entry on SDL's text input: SDL_TEXTINPUT for committed text, SDL_TEXTEDITING and, for
// compositions too long for its fixed buffer, SDL_TEXTEDITING_EXT (the platform turns on SDL's
// hint for those before SDL starts), key-down events for the editing keys, and
// SDL_SetTextInputRect for the candidate list. The SDL system owns one and hands it every event
// its pump takes.

#include <string_view>

#include "platform/text_entry.h"

struct SDL_Window;
union SDL_Event;

namespace platform {

class SdlTextEntry final : public TextEntry {
public:
    // SDL's video must be running. SDL starts with text input on; this turns it off. Stop it
    // before SDL quits: destroying it makes no SDL call.
    SdlTextEntry();
    ~SdlTextEntry() override;
    SdlTextEntry(const SdlTextEntry&) = delete;
    SdlTextEntry& operator=(const SdlTextEntry&) = delete;

    // The window whose screen the candidate area is placed on; null when there is none.
    void SetWindow(SDL_Window* window);
    // Passes the event to the listener when it is text or an editing key and entry is on. Frees
    // the text SDL allocated for an extended editing event in every case.
    void HandleEvent(SDL_Event& event);

    void Start(TextEntryListener& listener) override;
    void Stop() override;
    bool IsOn() const override;
    void SetCandidateArea(const ScreenRect& area, int screenWidth, int screenHeight) override;

private:
    void ApplyCandidateArea();

    TextEntryListener* listener_ = nullptr;
    SDL_Window* window_ = nullptr;
    ScreenRect area_{};
    int screenWidth_ = 0, screenHeight_ = 0;
    ScreenRect applied_{-1, -1, -1, -1};  // the rectangle last given to SDL, in window coordinates
};

// Test hooks: put into SDL's event queue what the keyboard and an input method send, the way SDL
// itself does (typed text in pieces of SDL's fixed buffer, a long composition as one extended
// event). False when SDL refuses the event.
bool PostTypedTextEvent(std::string_view utf8);
bool PostCompositionEvent(std::string_view utf8, int start, int length);
bool PostEditKeyEvent(EditKey key, bool shift);

}  // namespace platform
