#pragma once
// Fakes of the platform's system and clock for tests of the frame.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/system.h"
#include "tests/support/fake_text_entry.h"
#include "tests/support/recording_device.h"

namespace fake {

// A clock that moves on by a fixed amount at every read, so busy waits end.
class Clock final : public platform::Clock {
public:
    int64_t now = 1'000'000;
    int64_t stepPerRead = 1'000;
    int64_t NowMicroseconds() override {
        const int64_t t = now;
        now += stepPerRead;
        return t;
    }
};

class System final : public platform::System {
public:
    struct Message {
        std::string text, caption;
        platform::MessageStyle style;
    };
    bool windowCreated = false;
    bool windowShown = false;
    bool failWindow = false;
    bool quit = false;
    bool failDevice = false;
    bool failLoadEffect = false;  // passed on to the devices it makes
    bool cursorShown = true;
    gfx::DeviceDesc deviceDesc;
    RecordingDevice* device = nullptr;  // the last device made; owned by its caller
    int pendingEvents = 0;  // events PumpOneEvent takes before it reports none
    std::vector<Message> messages;
    TextEntry textEntry;
    bool noTextEntry = false;  // a platform without text entry

    bool CreateMainWindow(const platform::WindowDesc&) override {
        if (failWindow) return false;
        windowCreated = true;
        return true;
    }
    void ShowMainWindow() override { windowShown = true; }
    void DestroyMainWindow() override { windowCreated = false; }
    bool PumpOneEvent() override {
        if (pendingEvents == 0) return false;
        --pendingEvents;
        return true;
    }
    bool QuitPosted() const override { return quit; }
    void ShowCursor(bool show) override { cursorShown = show; }
    platform::TextEntry* GetTextEntry() override { return noTextEntry ? nullptr : &textEntry; }
    std::unique_ptr<gfx::Device> CreateDevice(const gfx::DeviceDesc& desc, std::string& error) override {
        if (failDevice) {
            error = "no device for this test";
            return nullptr;
        }
        deviceDesc = desc;
        auto made = std::make_unique<RecordingDevice>(desc.width, desc.height);
        device = made.get();
        device->failLoadEffect = failLoadEffect;
        return made;
    }
    void ShowMessageBox(std::string_view text, std::string_view caption, platform::MessageStyle style) override {
        messages.push_back({std::string(text), std::string(caption), style});
    }
};

}  // namespace fake
