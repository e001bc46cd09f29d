// The keyboard and one game controller on SDL2.
//
// Keyboard: SDL's key state, translated through our key table (key_table.h) into a 256-byte state
// by DirectInput key code. SDL keeps that state current through the platform's event pump, which
// may take a key's down and up together between two reads; so the key-down events are also
// watched as SDL takes them in, and each read reports the keys that went down since the last.
//
// Controller: a device SDL knows as a game controller is read through SDL_GameController, laid out
// for the game's default button map:
//     left stick -> x, y     right stick -> rx, ry
//     triggers   -> slider 0 = left - right, so the right trigger is the accelerator in pedal mode
//     D-pad      -> POV 0, and x or y at +-1000 while held so menus follow the D-pad
//     buttons    -> X 0, Y 1, A 2, B 3, LB 4, RB 5, Back 8, Start 9, LS 10, RS 11, Guide 12, ...
// Any other device is read raw: axes in order into x, y, z, rx, ry, rz, slider 0, slider 1,
// buttons by index, hats as POVs. Axes go from SDL's -32768..32767 to -1000..1000.
//
// Test-only scripted keyboard. When the environment variable ZBVN_INPUT_SCRIPT names a file, every
// keyboard read returns the state the script gives and the real keyboard is ignored. One event
// per line:
//
//     <frame> <down|up> <KEY>
//
//   frame  the 0-based count of keyboard reads; the game reads the keyboard once per frame. The
//          events of frame n apply before the n-th read returns its state. Lines may come in any
//          order; events of the same frame apply in file order.
//   KEY    a name from our key table, case-insensitive (ESCAPE, RETURN, SPACE, LEFT, RIGHT, UP,
//          DOWN, A..Z, 0..9, F1..F15, NUMPAD0..NUMPAD9, NUMPADENTER, LSHIFT, ...), or a key code
//          in decimal or 0x hex. Names win, so "1" is the 1 key; write Escape's code as 0x01.
//
//   KEY may also be BUTTON0 .. BUTTON127, a controller button. A script that presses any button
//          plays a controller as well: it is the one controller attached (real ones are
//          ignored), at rest but for the scripted buttons, which it reads as of the frame's
//          keyboard read.
//
// '#' starts a comment; blank lines are ignored. A key stays down until its "up" event; a key that
// goes down and up in the same frame is a tap, which the game sees pressed in that frame.
//
//     # hold Return on frames 30..31, then steer left for a second
//     30 down RETURN
//     32 up   RETURN
//     60 down LEFT
//     120 up  LEFT
//
// Two more line kinds type into the game's entry line (the chat), as a player at the keyboard
// would; they reach the game only while it is typing a line:
//
//     <frame> text <text>     types the rest of the line (UTF-8, blanks inside it included)
//     <frame> edit <KEY>      presses an editing key: ENTER, TAB, ESCAPE, BACKSPACE, DELETE,
//                             LEFT, RIGHT, HOME or END
//
// and one more holds the script until a file exists, so that a test can keep several games in
// step: the keys stay as they are and the frame count stands still until then.
//
//     <frame> wait <path>
//
// A script that cannot be read or parsed is reported once on standard error, and the keyboard then
// reads as all keys up.

#include "platform/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "platform/input_script.h"
#include "platform/key_table.h"
#include "platform/sdl_text_entry.h"

namespace platform {
namespace {

constexpr bool ScancodesAreUnique() {
    for (std::size_t i = 0; i < std::size(kKeyTable); ++i)
        for (std::size_t j = i + 1; j < std::size(kKeyTable); ++j)
            if (kKeyTable[i].scancode == kKeyTable[j].scancode) return false;
    return true;
}
static_assert(ScancodesAreUnique());

// SDL's -32768..32767 onto -1000..1000, rounded to nearest: both ends reachable, 0 stays 0.
constexpr int32_t ScaleAxis(int32_t value) {
    value = std::clamp(value, -32768, 32767);
    if (value >= 0) return (value * 1000 + 16383) / 32767;
    return -((-value * 1000 + 16384) / 32768);
}
static_assert(ScaleAxis(32767) == 1000 && ScaleAxis(-32768) == -1000 && ScaleAxis(-32767) == -1000);
static_assert(ScaleAxis(0) == 0 && ScaleAxis(1) == 0 && ScaleAxis(-1) == 0);
static_assert(ScaleAxis(16384) == 500 && ScaleAxis(-16384) == -500);

// hat bits (SDL_HAT_*), POV in hundredths of a degree clockwise from north
struct HatDirection { uint8_t hat; uint32_t pov; };
constexpr HatDirection kHatDirections[] = {
    {SDL_HAT_UP, 0},
    {SDL_HAT_RIGHTUP, 4500},
    {SDL_HAT_RIGHT, 9000},
    {SDL_HAT_RIGHTDOWN, 13500},
    {SDL_HAT_DOWN, 18000},
    {SDL_HAT_LEFTDOWN, 22500},
    {SDL_HAT_LEFT, 27000},
    {SDL_HAT_LEFTUP, 31500},
};

uint32_t PovFromHat(uint8_t hat) {
    for (const HatDirection& d : kHatDirections)
        if (d.hat == hat) return d.pov;
    return kPovCentred;
}

// SDL game-controller button, our button index
struct PadButton { SDL_GameControllerButton button; uint8_t index; };
constexpr PadButton kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_X, 0},
    {SDL_CONTROLLER_BUTTON_Y, 1},
    {SDL_CONTROLLER_BUTTON_A, 2},
    {SDL_CONTROLLER_BUTTON_B, 3},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 4},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 5},
    {SDL_CONTROLLER_BUTTON_BACK, 8},
    {SDL_CONTROLLER_BUTTON_START, 9},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, 10},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 11},
    {SDL_CONTROLLER_BUTTON_GUIDE, 12},
    {SDL_CONTROLLER_BUTTON_MISC1, 13},
    {SDL_CONTROLLER_BUTTON_PADDLE1, 14},
    {SDL_CONTROLLER_BUTTON_PADDLE2, 15},
    {SDL_CONTROLLER_BUTTON_PADDLE3, 16},
    {SDL_CONTROLLER_BUTTON_PADDLE4, 17},
    {SDL_CONTROLLER_BUTTON_TOUCHPAD, 18},
};

void ReadGameController(SDL_GameController* pad, JoyState& state) {
    auto axis = [pad](SDL_GameControllerAxis a) { return int32_t(SDL_GameControllerGetAxis(pad, a)); };
    auto held = [pad](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(pad, b) != 0; };

    state = NeutralJoyState();
    state.x = ScaleAxis(axis(SDL_CONTROLLER_AXIS_LEFTX));
    state.y = ScaleAxis(axis(SDL_CONTROLLER_AXIS_LEFTY));
    state.rx = ScaleAxis(axis(SDL_CONTROLLER_AXIS_RIGHTX));
    state.ry = ScaleAxis(axis(SDL_CONTROLLER_AXIS_RIGHTY));
    state.sliders[0] = ScaleAxis(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT) - axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    for (const PadButton& b : kPadButtons)
        if (held(b.button)) state.buttons[b.index] = 0x80;

    // Opposite D-pad directions held together cancel out.
    bool up = held(SDL_CONTROLLER_BUTTON_DPAD_UP), down = held(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    bool left = held(SDL_CONTROLLER_BUTTON_DPAD_LEFT), right = held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    if (up && down) up = down = false;
    if (left && right) left = right = false;
    uint8_t hat = (up ? SDL_HAT_UP : 0) | (right ? SDL_HAT_RIGHT : 0) | (down ? SDL_HAT_DOWN : 0) |
                  (left ? SDL_HAT_LEFT : 0);
    state.pov[0] = PovFromHat(hat);
    if (left) state.x = -1000;
    if (right) state.x = 1000;
    if (up) state.y = -1000;
    if (down) state.y = 1000;
}

void ReadRawJoystick(SDL_Joystick* joystick, JoyState& state) {
    state = NeutralJoyState();
    int32_t* axes[] = {&state.x, &state.y, &state.z, &state.rx, &state.ry, &state.rz,
                       &state.sliders[0], &state.sliders[1]};
    int axisCount = std::clamp(SDL_JoystickNumAxes(joystick), 0, int(std::size(axes)));
    for (int i = 0; i < axisCount; ++i) *axes[i] = ScaleAxis(SDL_JoystickGetAxis(joystick, i));
    int buttonCount = std::clamp(SDL_JoystickNumButtons(joystick), 0, int(std::size(state.buttons)));
    for (int i = 0; i < buttonCount; ++i)
        if (SDL_JoystickGetButton(joystick, i)) state.buttons[i] = 0x80;
    int hatCount = std::clamp(SDL_JoystickNumHats(joystick), 0, int(std::size(state.pov)));
    for (int i = 0; i < hatCount; ++i) state.pov[i] = PovFromHat(SDL_JoystickGetHat(joystick, i));
}

struct GameControllerCloser {
    void operator()(SDL_GameController* pad) const { SDL_GameControllerClose(pad); }
};
struct JoystickCloser {
    void operator()(SDL_Joystick* joystick) const { SDL_JoystickClose(joystick); }
};

// The keyboard script named by ZBVN_INPUT_SCRIPT; nothing when the variable is unset or empty.
// A script that cannot be used gives an empty one: all keys up.
std::optional<ScriptedKeyboard> LoadKeyboardScript() {
    const char* path = std::getenv("ZBVN_INPUT_SCRIPT");
    if (!path || !*path) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "ZBVN_INPUT_SCRIPT: cannot read %s; all keys stay up\n", path);
        return ScriptedKeyboard({});
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::size_t badLine = 0;
    std::optional<std::vector<ScriptEvent>> events = ParseInputScript(text.str(), &badLine);
    if (!events) {
        std::fprintf(stderr, "ZBVN_INPUT_SCRIPT: %s line %zu: expected \"<frame> <down|up> <KEY>\"; "
                     "all keys stay up\n", path, badLine);
        return ScriptedKeyboard({});
    }
    return ScriptedKeyboard(std::move(*events));
}

class SdlInput final : public Input {
public:
    explicit SdlInput(std::optional<ScriptedKeyboard> script) : script_(std::move(script)) {}
    ~SdlInput() override { Release(); }
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    bool Init() override {
        if (running_) return true;
        if (!script_ && !SDL_WasInit(SDL_INIT_VIDEO)) {
            std::fprintf(stderr, "input: SDL video is not running, so there is no keyboard\n");
            return false;
        }
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            std::fprintf(stderr, "input: %s\n", SDL_GetError());
            return false;
        }
        if (!script_) SDL_AddEventWatch(&SdlInput::WatchKeyDown, this);
        running_ = true;
        return true;
    }

    bool OpenKeyboard() override {
        keyboardOpen_ = running_;
        return keyboardOpen_;
    }

    bool AcquireKeyboard() override {
        keyboardAcquired_ = keyboardOpen_;
        return keyboardAcquired_;
    }

    bool ReadKeyboard(uint8_t (&keys)[256], uint8_t (&pressed)[256]) override {
        if (!keyboardAcquired_) return false;
        if (script_) {
            script_->Read(keys, pressed);
            for (const ScriptEvent& e : script_->TakeTyping()) {
                if (e.action == ScriptAction::TypeText) PostTypedTextEvent(e.text);
                else PostEditKeyEvent(e.editKey, false);
            }
            return true;
        }
        std::fill(std::begin(keys), std::end(keys), uint8_t(0));
        std::fill(std::begin(pressed), std::end(pressed), uint8_t(0));
        int count = 0;
        const Uint8* state = SDL_GetKeyboardState(&count);
        for (const KeyRow& row : kKeyTable) {
            if (row.scancode < count && state[row.scancode]) keys[row.code] = 0x80;
            if (pressedSince_[row.scancode]) pressed[row.code] = 0x80;
        }
        std::fill(std::begin(pressedSince_), std::end(pressedSince_), false);
        return true;
    }

    ControllerSearch OpenFirstController() override {
        CloseController();
        if (!running_) return ControllerSearch::Error;
        if (ScriptedController()) return ControllerSearch::Found;
        int count = SDL_NumJoysticks();
        if (count < 0) {
            std::fprintf(stderr, "input: %s\n", SDL_GetError());
            return ControllerSearch::Error;
        }
        attachedAtLastSearch_ = count;
        return OpenAnyAttached() ? ControllerSearch::Found : ControllerSearch::None;
    }

    bool ControllerArrived() override {
        if (!running_ || pad_ || joystick_ || ScriptedController()) return false;
        SDL_JoystickUpdate();
        int count = std::max(SDL_NumJoysticks(), 0);
        // After an unplug, plugging the device back in counts as an arrival again.
        attachedAtLastSearch_ = std::min(attachedAtLastSearch_, count);
        return count > attachedAtLastSearch_;
    }

    bool PollController(JoyState& state) override {
        if (running_ && ScriptedController()) {
            state = NeutralJoyState();
            script_->ReadButtons(state.buttons);
            return true;
        }
        if (!running_ || !Attached()) return false;
        // Reads the device now, whether or not anyone enabled joystick events for the event pump.
        SDL_JoystickUpdate();
        if (pad_)
            ReadGameController(pad_.get(), state);
        else
            ReadRawJoystick(joystick_.get(), state);
        return true;
    }

    bool AcquireController() override {
        if (!running_) return false;
        if (ScriptedController()) return true;
        if (Attached()) return true;
        CloseController();
        SDL_JoystickUpdate();
        return OpenAnyAttached();
    }

    void CloseController() override {
        pad_.reset();
        joystick_.reset();
    }

    void Release() override {
        CloseController();
        keyboardOpen_ = keyboardAcquired_ = false;
        if (running_) {
            if (!script_) SDL_DelEventWatch(&SdlInput::WatchKeyDown, this);
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        }
        running_ = false;
    }

private:
    // Called as SDL takes each event in, on the thread that pumps the events (the main thread for
    // keyboard events). Autorepeat is no new press.
    static int SDLCALL WatchKeyDown(void* self, SDL_Event* event) {
        if (event->type == SDL_KEYDOWN && !event->key.repeat) {
            const int scancode = event->key.keysym.scancode;
            if (scancode >= 0 && scancode < SDL_NUM_SCANCODES)
                static_cast<SdlInput*>(self)->pressedSince_[scancode] = true;
        }
        return 0;
    }

    bool ScriptedController() const { return script_ && script_->HasButtons(); }

    bool Attached() const {
        if (pad_) return SDL_GameControllerGetAttached(pad_.get());
        if (joystick_) return SDL_JoystickGetAttached(joystick_.get());
        return false;
    }

    // One pass over the attached devices; the first that opens becomes the controller.
    bool OpenAnyAttached() {
        int count = SDL_NumJoysticks();
        for (int i = 0; i < count; ++i) {
            if (SDL_IsGameController(i)) {
                pad_.reset(SDL_GameControllerOpen(i));
                if (pad_) return true;
            }
            joystick_.reset(SDL_JoystickOpen(i));
            if (joystick_) return true;
        }
        return false;
    }

    std::optional<ScriptedKeyboard> script_;
    bool running_ = false;
    bool keyboardOpen_ = false;
    bool keyboardAcquired_ = false;
    std::unique_ptr<SDL_GameController, GameControllerCloser> pad_;
    std::unique_ptr<SDL_Joystick, JoystickCloser> joystick_;
    int attachedAtLastSearch_ = 0;
    bool pressedSince_[SDL_NUM_SCANCODES] = {};  // went down since the last keyboard read
};

}  // namespace

std::unique_ptr<Input> CreateSdlInput() { return std::make_unique<SdlInput>(LoadKeyboardScript()); }

bool PostKeyEvent(uint8_t code, bool down, bool repeat) {
    for (const KeyRow& row : kKeyTable) {
        if (row.code != code) continue;
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.scancode = SDL_Scancode(row.scancode);
        event.key.keysym.sym = SDL_GetKeyFromScancode(SDL_Scancode(row.scancode));
        return SDL_PushEvent(&event) == 1;
    }
    return false;
}

}  // namespace platform
