#include "core/input.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "core/app.h"
#include "core/game_options.h"

namespace {

constexpr int kFailed = -1;
constexpr int kButtonCount = int(std::size(platform::JoyState{}.buttons));

// Steering: stick travel below the dead zone gives nothing, then grows over 700 units; beyond the
// digital threshold the stick counts as a held arrow key.
constexpr int kStickDeadZone = 200;
constexpr int kStickOffset = 100;
constexpr int kAnalogSpan = 700;
constexpr int kStickDigital = 500;
constexpr int kPedalOffset = 100;
constexpr int kPedalInputMode = 1;
constexpr int kFpsLimitCount = 6;

constexpr int32_t kDefaultButtonMap[kButtonMapSize] = {2, 3, 0, 1, 5, 4, 8, 9, 6, 7};

// The one-shot flags of the control record, in the order MapControls lists them.
enum Flag { kCarButton0, kCarButton1, kCarButton2, kCarButton3, kWFlag, kPauseFlag };

// flag, keys (0 = none), action whose mapped button also counts
struct FlagRule { Flag flag; int keys[2]; int action; };
constexpr FlagRule kFlagRules[] = {
    {kCarButton2, {key::Down, key::Numpad2}, 4},
    {kCarButton3, {key::Up, key::Numpad8}, 5},
    {kCarButton0, {key::S, 0}, 2},
    {kCarButton1, {key::X, 0}, 3},
    {kPauseFlag, {key::Return, key::NumpadEnter}, 7},
    {kWFlag, {key::W, 0}, 6},
};

CInputState g_input{};
CControlState g_control{};

bool IsDown(const uint8_t (&keys)[256], int code) { return code > 0 && code < 256 && (keys[code] & 0x80); }

bool IsButtonDown(const platform::JoyState& joy, int button) {
    return button >= 0 && button < kButtonCount && (joy.buttons[button] & 0x80);
}

// True when the button mapped to the action is down; an entry outside 0..127 names no button.
bool ActionDown(const platform::JoyState& joy, int action) {
    return IsButtonDown(joy, g_input.buttonMap[action]);
}

bool RuleHeld(const FlagRule& rule, const uint8_t (&keys)[256], const platform::JoyState& joy) {
    return IsDown(keys, rule.keys[0]) || IsDown(keys, rule.keys[1]) || ActionDown(joy, rule.action);
}

void ShowInputError(const char* message) {
    ShowMessage(message, kWindowClass, platform::MessageStyle::Error);
}

// The controller part of the set-up, at start and when a controller is plugged in later. A search
// error during play is not worth a message box every frame: it only leaves the controller closed.
int OpenController(bool atStartUp) {
    switch (g_input.device->OpenFirstController()) {
    case platform::ControllerSearch::Error:
        if (!atStartUp) return kFailed;
        ShowInputError("DI JoyStickの検索中にエラーが発生しました");
        ReleaseInput();
        return kFailed;
    case platform::ControllerSearch::None:
        break;
    case platform::ControllerSearch::Found:
        g_input.controllerOpen = true;
        g_input.failedPolls = 0;
        break;
    }
    g_control = {};
    return 0;
}

}  // namespace

CInputState& InputState() { return g_input; }
CControlState& ControlState() { return g_control; }

bool KeyDown(int code) { return IsDown(g_input.keys, code); }
bool KeyNewlyPressed(int code) { return IsDown(g_input.keys, code) && !IsDown(g_input.prevKeys, code); }

int InitInput(platform::Input& device) {
    std::fill(std::begin(g_input.keys), std::end(g_input.keys), uint8_t(0));
    std::fill(std::begin(g_input.prevKeys), std::end(g_input.prevKeys), uint8_t(0));
    g_input.joy = {};
    g_input.prevJoy = {};
    g_input.device = &device;
    g_input.keyboardOpen = false;
    g_input.controllerOpen = false;
    g_input.keyboardLostReported = false;
    g_input.failedPolls = 0;

    if (!device.Init()) {
        ShowInputError("DirectInput の初期化に失敗しました。");
        ReleaseInput();
        return kFailed;
    }
    if (!device.OpenKeyboard()) {
        ShowInputError("DI Keyboard の取得に失敗しました。");
        ReleaseInput();
        return kFailed;
    }
    if (!device.AcquireKeyboard()) {
        ShowInputError("入力デバイスへのアクセスに失敗しました");
        ReleaseInput();
        return kFailed;
    }
    g_input.keyboardOpen = true;
    return OpenController(true);
}

void ReadInputDevices() {
    if (!g_input.device) return;
    uint8_t pressed[256];
    if (!g_input.keyboardOpen || !g_input.device->ReadKeyboard(g_input.keys, pressed)) {
        // Play goes on with every key up; the keyboard is asked for again once a frame.
        std::fill(std::begin(g_input.keys), std::end(g_input.keys), uint8_t(0));
        if (!g_input.keyboardLostReported) {
            g_input.keyboardLostReported = true;
            ShowInputError("入力デバイス(keyvboard)が失われました");
        }
        g_input.keyboardOpen = g_input.device->AcquireKeyboard();
    } else {
        // The state is read once a frame, however many steps the frame runs. A key that went
        // down since the last read counts as down for this frame and as up in the step before, so
        // the frame's first step sees it pressed, once: also a tap let go before this read, and a
        // key let go and pressed again while it read as held.
        for (int code = 0; code < 256; ++code) {
            if (!(pressed[code] & 0x80)) continue;
            g_input.keys[code] |= 0x80;
            g_input.prevKeys[code] = 0;
        }
    }
    PollJoystick();
}

int PollJoystick() {
    if (!g_input.device) return 0;
    if (!g_input.controllerOpen) {
        if (!g_input.device->ControllerArrived()) return 0;
        if (int result = OpenController(false); result < 0 || !g_input.controllerOpen) return result;
    }
    // Read into a copy so that a failed read cannot leave a half-written state behind.
    platform::JoyState fresh = g_input.joy;
    if (g_input.device->PollController(fresh)) {
        g_input.joy = fresh;
        g_input.failedPolls = 0;
        return 0;
    }
    ++g_input.failedPolls;
    const bool reacquired = g_input.device->AcquireController();
    if (!reacquired || g_input.failedPolls > 1) g_input.joy = platform::NeutralJoyState();
    return kFailed;
}

void MapControls() {
    const CInputState& in = g_input;
    CControlState& c = g_control;
    c = {};

    const long long lx = in.joy.x;
    const long long travel = std::llabs(lx);
    if (travel >= kStickDeadZone) {
        float amount = float(std::min(travel - kStickOffset, (long long)kAnalogSpan)) / kAnalogSpan;
        c.steering = lx < 0 ? -amount : amount;
    }
    if (KeyDown(key::Right) || lx > kStickDigital) c.steering = 1.0f;
    if (KeyDown(key::Left) || lx < -kStickDigital) c.steering = -1.0f;

    if (GameOptions().GetInputMode() == kPedalInputMode) {
        const long long slider = in.joy.sliders[0];
        long long a = slider < -kPedalOffset ? -slider : 0;
        long long b = slider > kPedalOffset ? slider : 0;
        a = std::clamp(a - kPedalOffset, 0LL, (long long)kAnalogSpan);
        b = std::clamp(b - kPedalOffset, 0LL, (long long)kAnalogSpan);
        c.accelerator = float(a) / kAnalogSpan;
        c.brake = float(b) / kAnalogSpan;
    }
    if (KeyDown(key::Z) || ActionDown(in.joy, 0)) c.accelerator = 1.0f;
    if (KeyDown(key::A) || ActionDown(in.joy, 1)) c.brake = 1.0f;

    uint8_t* const flags[] = {&c.carButton[0], &c.carButton[1], &c.carButton[2], &c.carButton[3],
                              &c.wFlag, &c.pauseFlag};
    for (const FlagRule& rule : kFlagRules)
        if (RuleHeld(rule, in.keys, in.joy) && !RuleHeld(rule, in.prevKeys, in.prevJoy)) *flags[rule.flag] = 1;
    if (KeyDown(key::Escape)) c.pauseFlag = 1;

    CGameOptions& options = GameOptions();
    if (KeyNewlyPressed(key::F1)) options.SetFpsDisplay(options.GetFpsDisplay() ? 0 : 1);
    if (KeyNewlyPressed(key::F2)) {
        int next = options.GetFpsLimit() + 1;
        options.SetFpsLimit(next > 0 && next < kFpsLimitCount ? next : 0);
    }
    if (KeyNewlyPressed(key::F3)) options.CycleValue(-1);
    if (KeyNewlyPressed(key::F4)) options.ToggleCourseMap();
}

void SavePreviousInput() {
    std::copy(std::begin(g_input.keys), std::end(g_input.keys), std::begin(g_input.prevKeys));
    g_input.prevJoy = g_input.joy;
}

void SetDefaultButtonMap() {
    std::copy(std::begin(kDefaultButtonMap), std::end(kDefaultButtonMap), std::begin(g_input.buttonMap));
}

int FindPressedButton() {
    for (int button = 0; button < kCaptureButtonCount; ++button)
        if (IsButtonDown(g_input.joy, button)) return button;
    return -1;
}

int FindNewlyPressedButton() {
    for (int button = 0; button < kCaptureButtonCount; ++button)
        if (IsButtonDown(g_input.joy, button) && !IsButtonDown(g_input.prevJoy, button)) return button;
    return -1;
}

void ReleaseInput() {
    if (!g_input.device) return;
    if (g_input.controllerOpen) g_input.device->CloseController();
    g_input.device->Release();
    g_input.device = nullptr;
    g_input.keyboardOpen = false;
    g_input.controllerOpen = false;
}

bool IsValidButtonMap(const int32_t (&map)[kButtonMapSize]) {
    return std::all_of(std::begin(map), std::end(map),
                       [](int32_t button) { return button >= 0 && button < kButtonCount; });
}
