/*
 * Passes SDL's text-input events to a TextEntryListener: typed text, input-method compositions and
 * editing keys reach the listener only between Start and Stop. Stop also turns SDL text input off.
 * The candidate area is given in game screen coordinates, and ApplyCandidateArea maps it through
 * the letterbox onto the window, sending it to SDL only when it changes. The free Post functions
 * push events of the same kinds into SDL's queue, which HandleEvent then receives like real input.
 */
#include "platform/sdl_text_entry.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/letterbox.h"

namespace platform {
namespace {

// SDL key, editing key
struct EditKeyRow { SDL_Keycode sdl; EditKey key; };
// Return and keypad Enter both map to Enter. PostEditKeyEvent takes the first matching row, so a
// posted Enter is SDLK_RETURN.
constexpr EditKeyRow kEditKeys[] = {
    {SDLK_RETURN, EditKey::Enter},
    {SDLK_KP_ENTER, EditKey::Enter},
    {SDLK_TAB, EditKey::Tab},
    {SDLK_ESCAPE, EditKey::Escape},
    {SDLK_BACKSPACE, EditKey::Backspace},
    {SDLK_DELETE, EditKey::Delete},
    {SDLK_LEFT, EditKey::Left},
    {SDLK_RIGHT, EditKey::Right},
    {SDLK_HOME, EditKey::Home},
    {SDLK_END, EditKey::End},
};

const EditKeyRow* FindEditKey(SDL_Keycode sdl) {
    for (const EditKeyRow& row : kEditKeys)
        if (row.sdl == sdl) return &row;
    return nullptr;
}

// The longest prefix of text of at most size bytes that ends on a UTF-8 character boundary.
std::string_view Utf8Prefix(std::string_view text, size_t size) {
    // Backs the cut up past continuation bytes. For example, with "éé" (C3 A9 C3 A9) and size 3,
    // text[3] is A9, so end becomes 2 and the result is "é".
    if (text.size() <= size) return text;
    size_t end = size;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

// Text input is switched off here, so it stays off until Start.
SdlTextEntry::SdlTextEntry() { SDL_StopTextInput(); }

SdlTextEntry::~SdlTextEntry() = default;

void SdlTextEntry::SetWindow(SDL_Window* window) {
    window_ = window;
    // All -1 matches no rect this code has sent, so the next apply always reaches SDL.
    applied_ = {-1, -1, -1, -1};
    if (window_ && IsOn()) ApplyCandidateArea();
}

void SdlTextEntry::HandleEvent(SDL_Event& event) {
    switch (event.type) {
    case SDL_TEXTINPUT:
        if (listener_) listener_->OnTypedText(event.text.text);
        break;
    case SDL_TEXTEDITING:
        if (listener_) listener_->OnComposition(event.edit.text, event.edit.start, event.edit.length);
        break;
    case SDL_TEXTEDITING_EXT:
        if (listener_)
            listener_->OnComposition(event.editExt.text ? event.editExt.text : "", event.editExt.start,
                                     event.editExt.length);
        // SDL allocates the extended text, so it is freed after the listener returns and nulled so
        // the event keeps no dangling pointer. A listener that keeps the text must copy it.
        SDL_free(event.editExt.text);
        event.editExt.text = nullptr;
        break;
    case SDL_KEYDOWN:
        if (!listener_) break;
        if (const EditKeyRow* row = FindEditKey(event.key.keysym.sym))
            listener_->OnEditKey(row->key, (event.key.keysym.mod & KMOD_SHIFT) != 0);
        break;
    default:
        break;
    }
}

void SdlTextEntry::Start(TextEntryListener& listener) {
    listener_ = &listener;
    if (!SDL_IsTextInputActive()) SDL_StartTextInput();
    ApplyCandidateArea();
}

void SdlTextEntry::Stop() {
    listener_ = nullptr;
    if (SDL_IsTextInputActive()) SDL_StopTextInput();
}

bool SdlTextEntry::IsOn() const { return SDL_IsTextInputActive() == SDL_TRUE; }

void SdlTextEntry::SetCandidateArea(const ScreenRect& area, int screenWidth, int screenHeight) {
    area_ = area;
    screenWidth_ = screenWidth;
    screenHeight_ = screenHeight;
    if (IsOn()) ApplyCandidateArea();
}

void SdlTextEntry::ApplyCandidateArea() {
    // Without a window or screen size, nothing is sent. The area stays stored and is applied by a
    // later Start, SetWindow or SetCandidateArea.
    if (!window_ || screenWidth_ <= 0 || screenHeight_ <= 0) return;
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    const Letterbox box = FitLetterbox(windowWidth, windowHeight, screenWidth_, screenHeight_);
    // For example, a box at x 80 with scale 2 puts an area at x 10 at window x 100.
    const ScreenRect r{box.x + int(area_.x * box.scale), box.y + int(area_.y * box.scale),
                       int(area_.width * box.scale), int(area_.height * box.scale)};
    // Each change reaches the input method through its own connection: only real changes go.
    if (r.x == applied_.x && r.y == applied_.y && r.width == applied_.width && r.height == applied_.height) return;
    SDL_Rect rect{r.x, r.y, r.width, r.height};
    SDL_SetTextInputRect(&rect);
    applied_ = r;
}

bool PostTypedTextEvent(std::string_view utf8) {
    while (!utf8.empty()) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // Leaving one byte keeps the zero terminator of the zeroed event.
        const std::string_view piece = Utf8Prefix(utf8, sizeof(event.text.text) - 1);
        // An empty piece ends the posting with false rather than looping forever.
        if (piece.empty()) return false;
        std::memcpy(event.text.text, piece.data(), piece.size());
        if (SDL_PushEvent(&event) != 1) return false;
        utf8.remove_prefix(piece.size());
    }
    return true;
}

bool PostCompositionEvent(std::string_view utf8, int start, int length) {
    SDL_Event event{};
    // Long text goes whole as an extended event only when the hint is on. Otherwise it is cut at a
    // character boundary.
    if (utf8.size() >= sizeof(event.edit.text) && SDL_GetHintBoolean(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, SDL_FALSE)) {
        event.type = SDL_TEXTEDITING_EXT;
        const std::string text(utf8);
        event.editExt.text = SDL_strdup(text.c_str());
        event.editExt.start = start;
        event.editExt.length = length;
        if (SDL_PushEvent(&event) == 1) return true;
        // A refused event owns nothing, so the copy is freed here.
        SDL_free(event.editExt.text);
        return false;
    }
    event.type = SDL_TEXTEDITING;
    const std::string_view piece = Utf8Prefix(utf8, sizeof(event.edit.text) - 1);
    std::memcpy(event.edit.text, piece.data(), piece.size());
    event.edit.start = start;
    event.edit.length = length;
    return SDL_PushEvent(&event) == 1;
}

bool PostEditKeyEvent(EditKey key, bool shift) {
    for (const EditKeyRow& row : kEditKeys) {
        if (row.key != key) continue;
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = row.sdl;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(row.sdl);
        // Left shift is enough, since HandleEvent tests KMOD_SHIFT, which covers both shifts.
        event.key.keysym.mod = shift ? KMOD_LSHIFT : KMOD_NONE;
        return SDL_PushEvent(&event) == 1;
    }
    return false;
}

}  // namespace platform
