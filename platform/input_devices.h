#pragma once
// Keyboard and one game controller, shaped after what the game reads: a 256-byte key state by
// DirectInput key code (bit 7 set = down) and a controller state with axes in -1000..1000.
// All calls are made on the main thread; the keyboard state is refreshed by System::PumpOneEvent.

#include <cstdint>

namespace platform {

// The controller state the game reads. 272 bytes, the size of the wide joystick state the game's
// code was written against; the tail that the game never reads stays zero.
struct JoyState {
    int32_t x, y, z;        // stick axes, -1000..1000
    int32_t rx, ry, rz;     // rotation axes, -1000..1000
    int32_t sliders[2];     // -1000..1000; slider 0 carries the pedals (triggers on a gamepad)
    uint32_t pov[4];        // hundredths of a degree clockwise from north, 0xFFFFFFFF centred
    uint8_t buttons[128];   // bit 7 set = down
    int32_t unused[24];
};
static_assert(sizeof(JoyState) == 272);

constexpr uint32_t kPovCentred = 0xFFFFFFFF;

// A controller at rest: axes and sliders 0, POVs centred, no button down.
constexpr JoyState NeutralJoyState() {
    JoyState state{};
    for (uint32_t& pov : state.pov) pov = kPovCentred;
    return state;
}

enum class ControllerSearch { Error, None, Found };

class Input {
public:
    virtual ~Input() = default;

    // Starts the input system. False when it cannot start.
    virtual bool Init() = 0;
    virtual bool OpenKeyboard() = 0;
    virtual bool AcquireKeyboard() = 0;
    // Fills keys with the keys down now, and pressed with the keys that went down since the last
    // read (0x80), also those let go again before this read: a tap shorter than a frame shows
    // only there. A key held down through the system's autorepeat is not pressed again. False
    // when the keyboard cannot be read.
    virtual bool ReadKeyboard(uint8_t (&keys)[256], uint8_t (&pressed)[256]) = 0;

    // Opens the first attached controller that can be opened.
    virtual ControllerSearch OpenFirstController() = 0;
    // True once a controller has been plugged in since the last OpenFirstController.
    virtual bool ControllerArrived() = 0;
    // Reads the open controller. False when it cannot be read now (unplugged, not acquired).
    virtual bool PollController(JoyState& state) = 0;
    // One attempt to get the controller back after a failed poll; never loops.
    virtual bool AcquireController() = 0;
    virtual void CloseController() = 0;

    // Releases the keyboard and the controller; safe to call when neither was opened.
    virtual void Release() = 0;
};

}  // namespace platform
