// The real keyboard on SDL with the dummy video driver: key events SDL takes in between two reads
// show in the next read as pressed, once, even when the key was let go before it; autorepeat of
// a held key is no new press.

#include "platform/sdl_input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/sdl_platform.h"

namespace {

constexpr uint8_t kReturn = 0x1C, kDown = 0xD0;

class SdlKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        unsetenv("ZBVN_INPUT_SCRIPT");
        sdl_ = platform::CreateSdlPlatform("ZBVN");
        ASSERT_NE(sdl_, nullptr) << "SDL does not start on the dummy video driver";
        input_ = &sdl_->services().input;
        ASSERT_TRUE(input_->Init() && input_->OpenKeyboard() && input_->AcquireKeyboard());
    }
    void TearDown() override {
        if (input_) input_->Release();
    }

    // The platform's pump takes every waiting event, as the main loop does before a frame.
    void Pump() {
        platform::System& system = sdl_->services().system;
        while (system.PumpOneEvent()) {
        }
    }
    void Read() { ASSERT_TRUE(input_->ReadKeyboard(keys_, pressed_)); }

    std::unique_ptr<platform::SdlPlatform> sdl_;
    platform::Input* input_ = nullptr;
    uint8_t keys_[256] = {}, pressed_[256] = {};
};

TEST_F(SdlKeyboardTest, AKeyDownBetweenReadsIsPressedInTheNextReadOnly) {
    ASSERT_TRUE(platform::PostKeyEvent(kReturn, true));
    ASSERT_TRUE(platform::PostKeyEvent(kReturn, false));  // a tap, let go before the read
    ASSERT_TRUE(platform::PostKeyEvent(kDown, true));
    Pump();
    Read();
    EXPECT_EQ(pressed_[kReturn], 0x80);
    EXPECT_EQ(pressed_[kDown], 0x80);
    EXPECT_EQ(pressed_[0x01], 0) << "Escape";

    ASSERT_TRUE(platform::PostKeyEvent(kDown, true, true));  // the held key's autorepeat
    Pump();
    Read();
    EXPECT_EQ(pressed_[kReturn], 0) << "a press is reported by one read";
    EXPECT_EQ(pressed_[kDown], 0) << "autorepeat is no new press";
}

}  // namespace
