#pragma once
// Keyboard and controller input: the raw states (current and previous step), the action-to-button
// map, and the per-step control record the player's car reads.

#include <cstdint>

#include "platform/input_devices.h"

// DirectInput key codes the game tests by number (PC scan codes; extended keys have bit 7 set).
namespace key {
constexpr int Escape = 0x01, Return = 0x1C, Space = 0x39;
constexpr int W = 0x11, S = 0x1F, A = 0x1E, Z = 0x2C, X = 0x2D;
constexpr int F1 = 0x3B, F2 = 0x3C, F3 = 0x3D, F4 = 0x3E;
constexpr int Numpad8 = 0x48, Numpad2 = 0x50, NumpadEnter = 0x9C;
constexpr int Up = 0xC8, Left = 0xCB, Right = 0xCD, Down = 0xD0;
}  // namespace key

constexpr int kButtonMapSize = 10;
// Controller buttons 0..19: the ones the control settings offer ("BUTTON  1" to "BUTTON 20"), so
// the ones a capture and a menu confirm look at.
constexpr int kCaptureButtonCount = 20;

struct CInputState {
    int32_t buttonMap[kButtonMapSize];  // controller button 0..127 serving actions 0..9
    uint8_t keys[256];                  // bit 7 set = down
    uint8_t prevKeys[256];
    platform::JoyState joy;
    platform::JoyState prevJoy;
    platform::Input* device;            // null before InitInput and after ReleaseInput
    bool keyboardOpen;
    bool controllerOpen;
    bool keyboardLostReported;          // the lost-keyboard message is shown once
    int failedPolls;                    // controller polls failed in a row
};

struct CControlState {
    float steering;     // -1..1, negative left
    float accelerator;  // 0..1
    float brake;        // 0..1
    uint8_t carButton[4];
    uint8_t wFlag;
    uint8_t pauseFlag;
};

// The one input state and control record of the process.
CInputState& InputState();
CControlState& ControlState();

// True when key (a DirectInput key code) is down now / down now and up in the previous step.
bool KeyDown(int key);
bool KeyNewlyPressed(int key);

// Creates everything on the given platform input; 0 or a negative code after its message box.
int InitInput(platform::Input& device);
void ReadInputDevices();          // once per frame
// 0, or a negative code when the controller could not be read: the last state then stays for
// that one poll if the controller was got back, and otherwise (or from a second failed poll on)
// the controller reads as at rest, so an unplugged one holds no stick or button down.
int PollJoystick();
void MapControls();               // once per step: builds ControlState, handles F1-F4
void SavePreviousInput();         // once per step, last
void SetDefaultButtonMap();
int FindPressedButton();          // first button 0..19 down now, else -1
int FindNewlyPressedButton();     // first button 0..19 down now and not before, else -1
void ReleaseInput();              // safe when nothing was created
// True when every entry of the map names a button 0..127.
bool IsValidButtonMap(const int32_t (&map)[kButtonMapSize]);
