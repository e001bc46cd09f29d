#pragma once
// A platform::Input for tests: what each call reports is a public field, and every call is counted.
// A failed read scribbles over its output, so code that trusts a failed read shows up in a test.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>

#include "platform/input_devices.h"

namespace fake {

class Input final : public platform::Input {
public:
    // What the calls report.
    bool initOk = true;
    bool openKeyboardOk = true;
    bool acquireKeyboardOk = true;
    bool readKeyboardOk = true;
    uint8_t keys[256] = {};
    uint8_t pressed[256] = {};  // reported by the next read, then cleared, as a latch is
    // Runs at the start of each keyboard read, given its 1-based count: a test sets keys and
    // pressed there frame by frame.
    std::function<void(int read)> beforeRead;
    platform::ControllerSearch search = platform::ControllerSearch::None;
    bool arrived = false;
    bool pollOk = true;
    bool acquireControllerOk = false;
    platform::JoyState joy{};

    struct Calls {
        int init, openKeyboard, acquireKeyboard, readKeyboard;
        int openFirstController, controllerArrived, pollController, acquireController, closeController;
        int release;
    } calls{};

    bool Init() override { ++calls.init; return initOk; }
    bool OpenKeyboard() override { ++calls.openKeyboard; return openKeyboardOk; }
    bool AcquireKeyboard() override { ++calls.acquireKeyboard; return acquireKeyboardOk; }

    bool ReadKeyboard(uint8_t (&out)[256], uint8_t (&outPressed)[256]) override {
        ++calls.readKeyboard;
        if (beforeRead) beforeRead(calls.readKeyboard);
        if (!readKeyboardOk) {
            std::fill(std::begin(out), std::end(out), uint8_t(0xFF));
            std::fill(std::begin(outPressed), std::end(outPressed), uint8_t(0xFF));
            return false;
        }
        std::copy(std::begin(keys), std::end(keys), std::begin(out));
        std::copy(std::begin(pressed), std::end(pressed), std::begin(outPressed));
        std::fill(std::begin(pressed), std::end(pressed), uint8_t(0));
        return true;
    }

    platform::ControllerSearch OpenFirstController() override {
        ++calls.openFirstController;
        return search;
    }
    bool ControllerArrived() override { ++calls.controllerArrived; return arrived; }

    bool PollController(platform::JoyState& state) override {
        ++calls.pollController;
        if (!pollOk) {
            state.x = state.y = -1000;
            std::fill(std::begin(state.buttons), std::end(state.buttons), uint8_t(0x80));
            return false;
        }
        state = joy;
        return true;
    }

    bool AcquireController() override { ++calls.acquireController; return acquireControllerOk; }
    void CloseController() override { ++calls.closeController; }
    void Release() override { ++calls.release; }
};

}  // namespace fake
