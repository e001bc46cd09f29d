/*
 * Tests the input module, whose state is global (InputState, ControlState and GameOptions) and
 * driven through free functions. The fixture installs fake platform services and resets the
 * options and the button map, Start runs InitInput on the fake device, and Step runs one frame in
 * the main loop's order: ReadInputDevices, MapControls, copy the control record, then
 * SavePreviousInput. Edge-triggered flags and function keys depend on that last call, since the
 * next Step compares against what it saved. Tests steer the fake's keys, stick, sliders, buttons
 * and failure switches, and they check both control values and the fake's call counters.
 */
#include "core/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/game_options.h"
#include "tests/support/fake_input.h"
#include "tests/support/fake_platform.h"

namespace {

// Worked scale from the cases: a stick x below 200 in size reads 0, from 200 to 500 steering is
// (|x| − 100) × kUnit, so 200 gives 100 units, and past 500 it snaps to full lock. Slider pedals
// follow the same form past ±100.
constexpr float kUnit = 1.0f / 700.0f;  // one step of analog steering or pedal

using Flags = std::array<int, 6>;  // car buttons 0-3, W flag, pause flag
// The order matches the Flags alias: car buttons 0 to 3, then the W flag, then the pause flag.
Flags FlagsOf(const CControlState& c) {
    return {c.carButton[0], c.carButton[1], c.carButton[2], c.carButton[3], c.wFlag, c.pauseFlag};
}
std::string Describe(const Flags& f) {
    std::string text;
    for (int v : f) text += std::to_string(v) + ' ';
    return text;
}

class InputTest : public ::testing::Test {
protected:
    // Services go in first because InitInput and the error messages reach the platform through
    // them; the defaults leave input mode 0 and the default button map in force.
    void SetUp() override {
        SetPlatformServices(&services_);
        GameOptions().SetDefaults();
        SetDefaultButtonMap();
    }
    // Input is released while the fake services are still installed, and only then are the
    // services cleared.
    void TearDown() override {
        ReleaseInput();
        SetPlatformServices(nullptr);
    }

    void Start(platform::ControllerSearch search = platform::ControllerSearch::Found) {
        device_.search = search;
        ASSERT_EQ(InitInput(device_), 0);
    }

    // One frame of one step, in the main loop's order; returns the control record of the step.
    CControlState Step() {
        ReadInputDevices();
        MapControls();
        CControlState control = ControlState();
        SavePreviousInput();
        return control;
    }

    // 0x80 is the pressed value the fake reports for keys and buttons; 0 is up.
    void Hold(int code) { device_.keys[code] = 0x80; }
    void Let(int code) { device_.keys[code] = 0; }
    void HoldButton(int button) { device_.joy.buttons[button] = 0x80; }
    void LetAll() {
        std::fill(std::begin(device_.keys), std::end(device_.keys), uint8_t(0));
        device_.joy = {};
    }

    // services_ is declared after the three fakes, so by the language's declaration-order
    // initialisation its references bind to objects that are already built.
    fake::Input device_;
    fake::System system_;
    fake::Clock clock_;
    platform::Services services_{system_, clock_, device_};
};

TEST_F(InputTest, MapControls_SteersFromStickWithDeadZoneAndDigitalEnds) {
    struct Case { int32_t x; float steering; };
    constexpr Case kCases[] = {
        {0, 0}, {199, 0}, {-199, 0}, {200, 100 * kUnit}, {-200, -100 * kUnit},
        {500, 400 * kUnit}, {-500, -400 * kUnit}, {501, 1}, {-501, -1}, {1000, 1},
        {INT32_MAX, 1}, {INT32_MIN, -1},
    };
    Start();
    for (const Case& c : kCases) {
        device_.joy.x = c.x;
        EXPECT_FLOAT_EQ(Step().steering, c.steering) << "stick x " << c.x;
    }
}

// The left arrow always gives -1, even against a stick at 800. The right arrow gives 1 over a
// stick at -300 but yields to a stick at -800, which is past the full-lock end.
TEST_F(InputTest, MapControls_ArrowKeysOverrideStickAndLeftWins) {
    struct Case { bool left, right; int32_t x; float steering; };
    constexpr Case kCases[] = {
        {true, false, 0, -1}, {false, true, 0, 1}, {true, true, 0, -1},
        {false, true, -300, 1}, {true, false, 800, -1}, {false, true, -800, -1},
    };
    Start();
    for (const Case& c : kCases) {
        device_.keys[key::Left] = c.left ? 0x80 : 0;
        device_.keys[key::Right] = c.right ? 0x80 : 0;
        device_.joy.x = c.x;
        EXPECT_FLOAT_EQ(Step().steering, c.steering)
            << "left " << c.left << " right " << c.right << " stick x " << c.x;
    }
}

// In mode 1, slider 0 drives the pedals: negative values accelerate and positive values brake,
// each with a dead zone of 100. For example -450 gives (450 − 100) × kUnit. Mode 0 ignores the
// slider entirely.
TEST_F(InputTest, MapControls_PedalModeReadsSliderZero) {
    struct Case { int mode; int32_t slider; float accelerator, brake; };
    constexpr Case kCases[] = {
        {1, 0, 0, 0}, {1, -100, 0, 0}, {1, 100, 0, 0},
        {1, -101, 1 * kUnit, 0}, {1, -450, 350 * kUnit, 0}, {1, -800, 1, 0}, {1, -1000, 1, 0},
        {1, 101, 0, 1 * kUnit}, {1, 450, 0, 350 * kUnit}, {1, 1000, 0, 1},
        {1, INT32_MIN, 1, 0}, {1, INT32_MAX, 0, 1},
        {0, -1000, 0, 0}, {0, 1000, 0, 0},
    };
    Start();
    for (const Case& c : kCases) {
        GameOptions().SetInputMode(c.mode);
        device_.joy.sliders[0] = c.slider;
        CControlState control = Step();
        EXPECT_FLOAT_EQ(control.accelerator, c.accelerator) << "mode " << c.mode << " slider " << c.slider;
        EXPECT_FLOAT_EQ(control.brake, c.brake) << "mode " << c.mode << " slider " << c.slider;
    }
}

// Z, A or button 2 gives full accelerator, and button 3 gives full brake over the slider's half
// brake. Both pedals can be full at once.
TEST_F(InputTest, MapControls_PedalKeysAndButtonsGiveFullTravel) {
    GameOptions().SetInputMode(1);
    device_.joy.sliders[0] = 450;  // half brake from the slider
    Start();
    Hold(key::Z);
    CControlState control = Step();
    EXPECT_FLOAT_EQ(control.accelerator, 1);
    EXPECT_FLOAT_EQ(control.brake, 350 * kUnit);

    Let(key::Z);
    HoldButton(3);  // action 1 (brake) on the default map
    control = Step();
    EXPECT_FLOAT_EQ(control.accelerator, 0);
    EXPECT_FLOAT_EQ(control.brake, 1);

    Hold(key::A);
    HoldButton(2);  // action 0 (accelerate)
    control = Step();
    EXPECT_FLOAT_EQ(control.accelerator, 1);
    EXPECT_FLOAT_EQ(control.brake, 1);
}

TEST_F(InputTest, MapControls_FlagsOnlyOnTheStepTheyArePressed) {
    struct Case { const char* what; int key; int button; int flag; };
    // Buttons as the default map places actions 2..7.
    constexpr Case kCases[] = {
        {"S", key::S, -1, 0},           {"button 0", -1, 0, 0},
        {"X", key::X, -1, 1},           {"button 1", -1, 1, 1},
        {"Down", key::Down, -1, 2},     {"keypad 2", key::Numpad2, -1, 2}, {"button 5", -1, 5, 2},
        {"Up", key::Up, -1, 3},         {"keypad 8", key::Numpad8, -1, 3}, {"button 4", -1, 4, 3},
        {"W", key::W, -1, 4},           {"button 8", -1, 8, 4},
        {"Return", key::Return, -1, 5}, {"keypad Enter", key::NumpadEnter, -1, 5}, {"button 9", -1, 9, 5},
    };
    // LetAll precedes Start so each case begins with nothing held; the first step then sees a
    // press and the second sees the same input held.
    for (const Case& c : kCases) {
        LetAll();
        Start();
        if (c.key >= 0) Hold(c.key);
        if (c.button >= 0) HoldButton(c.button);
        Flags expected{};
        expected[c.flag] = 1;
        Flags first = FlagsOf(Step());
        Flags second = FlagsOf(Step());
        EXPECT_EQ(first, expected) << c.what << " pressed: expected " << Describe(expected) << "got " << Describe(first);
        EXPECT_EQ(second, Flags{}) << c.what << " held: expected no flag, got " << Describe(second);
        ReleaseInput();
    }
}

// A flag fires only when every input mapped to it was up on the previous step, so a second input
// joining one that is held adds nothing.
TEST_F(InputTest, MapControls_FlagWaitsUntilAllItsInputsWereUp) {
    Start();
    Hold(key::Down);
    EXPECT_EQ(Step().carButton[2], 1);
    Hold(key::Numpad2);
    EXPECT_EQ(Step().carButton[2], 0) << "keypad 2 joined a held Down arrow";

    Hold(key::Return);
    EXPECT_EQ(Step().pauseFlag, 1);
    HoldButton(9);
    EXPECT_EQ(Step().pauseFlag, 0) << "pause button joined a held Return";
}

// Escape, unlike Return, sets pause on every step while it is held.
TEST_F(InputTest, MapControls_EscapeHeldPausesEveryStep) {
    Start();
    Hold(key::Escape);
    for (int step = 0; step < 3; ++step) EXPECT_EQ(Step().pauseFlag, 1) << "step " << step;
}

// F2 steps the fps limit 4, 5, 0, 1, 2, 3, 4, wrapping after 5. Holding it over two steps acts
// once, and the released step between presses makes the next hold a new press.
TEST_F(InputTest, FunctionKeys_F2SixPressesReturnTheLimitAndHoldingActsOnce) {
    GameOptions().SetFpsLimit(4);
    Start();
    constexpr int kExpected[] = {5, 0, 1, 2, 3, 4};
    for (int expected : kExpected) {
        Hold(key::F2);
        Step();
        Step();
        EXPECT_EQ(GameOptions().GetFpsLimit(), expected);
        Let(key::F2);
        Step();
    }
}

// Each key flips its option once however long it is held, so two separate presses bring the option
// back to where it started.
TEST_F(InputTest, FunctionKeys_F1F3F4FlipTheirOptionOncePerPress) {
    struct Case { int key; std::function<int()> value; };
    const Case kCases[] = {
        {key::F1, [] { return GameOptions().GetFpsDisplay(); }},
        {key::F3, [] { return GameOptions().GetCycleValue(); }},
        {key::F4, [] { return int(GameOptions().IsCourseMapShown()); }},
    };
    Start();
    for (const Case& c : kCases) {
        const int before = c.value();
        Hold(c.key);
        Step();
        Step();
        EXPECT_NE(c.value(), before) << "key 0x" << std::hex << c.key << " held for two steps";
        Let(c.key);
        Step();
        Hold(c.key);
        Step();
        EXPECT_EQ(c.value(), before) << "key 0x" << std::hex << c.key << " pressed twice";
        Let(c.key);
        Step();
    }
}

TEST_F(InputTest, InitInput_EachFailureShowsItsMessageAndReleases) {
    struct Case { const char* message; void (*breakDevice)(fake::Input&); };
    const Case kCases[] = {
        {"DirectInput の初期化に失敗しました。", [](fake::Input& d) { d.initOk = false; }},
        {"DI Keyboard の取得に失敗しました。", [](fake::Input& d) { d.openKeyboardOk = false; }},
        {"入力デバイスへのアクセスに失敗しました", [](fake::Input& d) { d.acquireKeyboardOk = false; }},
        {"DI JoyStickの検索中にエラーが発生しました",
         [](fake::Input& d) { d.search = platform::ControllerSearch::Error; }},
    };
    // Each case builds its own services, so its message list starts empty; the fixture's services
    // are put back afterwards for TearDown.
    for (const Case& c : kCases) {
        fake::Input device;
        fake::System system;
        platform::Services services{system, clock_, device};
        SetPlatformServices(&services);
        c.breakDevice(device);

        EXPECT_LT(InitInput(device), 0) << c.message;
        ASSERT_EQ(system.messages.size(), 1u) << "expected one message: " << c.message;
        EXPECT_EQ(system.messages[0].text, c.message);
        EXPECT_EQ(system.messages[0].caption, "ZBVN");
        EXPECT_EQ(system.messages[0].style, platform::MessageStyle::Error);
        EXPECT_EQ(device.calls.release, 1) << c.message;
        EXPECT_EQ(InputState().device, nullptr) << c.message;
        // After a failed start the device is null, so a frame must not read the keyboard.
        ReadInputDevices();  // a frame after a failed start touches nothing
        EXPECT_EQ(device.calls.readKeyboard, 0) << c.message;
    }
    SetPlatformServices(&services_);
}

// No controller found is not an error: no message is shown, the stick and buttons are ignored, the
// controller is never polled and button capture finds nothing.
TEST_F(InputTest, InitInput_WithoutControllerSucceedsAndReadsKeysOnly) {
    device_.joy.x = 800;
    HoldButton(2);
    Start(platform::ControllerSearch::None);
    EXPECT_TRUE(system_.messages.empty());
    Hold(key::Right);
    CControlState control = Step();
    EXPECT_FLOAT_EQ(control.steering, 1);
    EXPECT_FLOAT_EQ(control.accelerator, 0);
    EXPECT_EQ(device_.calls.pollController, 0);
    EXPECT_EQ(FindPressedButton(), -1);
}

// While the keyboard read fails, every key reads as up, so the held Z no longer accelerates, yet
// the stick still steers. The loss is reported once over three frames, re-acquiring is tried once
// per frame, and nothing is released.
TEST_F(InputTest, ReadInputDevices_LostKeyboardReadsAllUpAndSaysSoOnce) {
    Start();
    device_.joy.x = 700;
    Hold(key::Z);
    ASSERT_FLOAT_EQ(Step().accelerator, 1);

    device_.readKeyboardOk = false;
    const int acquiresBefore = device_.calls.acquireKeyboard;
    for (int frame = 0; frame < 3; ++frame) {
        CControlState control = Step();
        EXPECT_FLOAT_EQ(control.accelerator, 0) << "frame " << frame;
        EXPECT_FLOAT_EQ(control.steering, 1) << "the controller is still read, frame " << frame;
        EXPECT_TRUE(std::all_of(std::begin(InputState().keys), std::end(InputState().keys),
                                [](uint8_t k) { return k == 0; }))
            << "frame " << frame;
    }
    ASSERT_EQ(system_.messages.size(), 1u);
    EXPECT_EQ(system_.messages[0].text, "入力デバイス(keyvboard)が失われました");
    EXPECT_EQ(system_.messages[0].caption, "ZBVN");
    EXPECT_EQ(device_.calls.acquireKeyboard - acquiresBefore, 3) << "one re-acquire per frame";
    EXPECT_EQ(device_.calls.release, 0);

    device_.readKeyboardOk = true;
    EXPECT_FLOAT_EQ(Step().accelerator, 1) << "keyboard back";
}

// When both the poll and the re-acquire fail, the controller reads at rest at once. When the
// re-acquire succeeds, the last state holds for that one frame only; a good read in between
// restarts the count.
TEST_F(InputTest, PollJoystick_AFailedPollKeepsTheLastStateOnceOnlyAndAnUnpluggedControllerReadsAtRest) {
    // Frames after a frame with the stick full left and the accelerator button held.
    struct Frame {
        bool pollOk, acquireOk;
        bool stillHeld;  // the last state still in force
    };
    struct Case {
        const char* what;
        std::vector<Frame> frames;
    };
    const Case kCases[] = {
        {"unplugged: at rest at once", {{false, false, false}, {false, false, false}, {false, false, false}}},
        {"lost and got back: the last state for that frame only", {{false, true, true}, {false, true, false}}},
        {"read again after a lost frame", {{false, true, true}, {true, true, true}, {false, true, true}}},
    };
    for (const Case& c : kCases) {
        // Input is released before the fake is reset, so the call counters and failure switches of
        // each case start clean.
        ReleaseInput();
        device_ = {};
        Start();
        device_.joy.x = -700;
        HoldButton(2);  // action 0, the accelerator
        Step();
        int frame = 0;
        for (const Frame& f : c.frames) {
            ++frame;
            device_.pollOk = f.pollOk;
            device_.acquireControllerOk = f.acquireOk;
            const CControlState control = Step();
            EXPECT_FLOAT_EQ(control.steering, f.stillHeld ? -1 : 0) << c.what << ", frame " << frame;
            EXPECT_FLOAT_EQ(control.accelerator, f.stillHeld ? 1 : 0) << c.what << ", frame " << frame;
        }
        EXPECT_EQ(device_.calls.acquireController, int(std::count_if(c.frames.begin(), c.frames.end(),
                                                                     [](const Frame& f) { return !f.pollOk; })))
            << c.what << ": one re-acquire a failed frame";
    }

    // With the controller at rest the keyboard steers again.
    device_.pollOk = false;
    device_.acquireControllerOk = false;
    Hold(key::Right);
    EXPECT_FLOAT_EQ(Step().steering, 1);
}

// The counts rise by one search per step until a controller opens: an arrival whose search fails
// leaves the device in place without a message, and the next successful search opens the
// controller and reads it.
TEST_F(InputTest, PollJoystick_ControllerPluggedInLaterIsOpenedAndRead) {
    Start(platform::ControllerSearch::None);
    Step();
    EXPECT_EQ(device_.calls.openFirstController, 1);

    device_.search = platform::ControllerSearch::Error;
    device_.arrived = true;
    Step();
    EXPECT_FALSE(InputState().controllerOpen);
    EXPECT_TRUE(system_.messages.empty()) << "a failed search during play shows no message";
    EXPECT_NE(InputState().device, nullptr);

    device_.search = platform::ControllerSearch::Found;
    device_.joy.x = -700;
    EXPECT_FLOAT_EQ(Step().steering, -1);
    Step();
    EXPECT_EQ(device_.calls.openFirstController, 3) << "an open controller is not searched for again";
}

// Entries from 0 to 127 are valid, and -1, 128 and the int32 extremes are not.
TEST_F(InputTest, ButtonMap_OutOfRangeEntriesNameNoButton) {
    constexpr int32_t kBad[] = {-1, 128, INT32_MIN, INT32_MAX};
    int32_t map[kButtonMapSize] = {};
    std::copy(std::begin(InputState().buttonMap), std::end(InputState().buttonMap), map);
    EXPECT_TRUE(IsValidButtonMap(map)) << "default map";
    map[9] = 127;
    EXPECT_TRUE(IsValidButtonMap(map)) << "127 is the last button";

    // Every byte around the buttons reads as pressed, so a read out of range would show.
    std::fill(std::begin(device_.joy.buttons), std::end(device_.joy.buttons), uint8_t(0x80));
    std::fill(std::begin(device_.joy.pov), std::end(device_.joy.pov), 0xFFFFFFFFu);
    std::fill(std::begin(device_.joy.unused), std::end(device_.joy.unused), -1);
    for (int32_t bad : kBad) {
        std::fill(std::begin(map), std::end(map), bad);
        EXPECT_FALSE(IsValidButtonMap(map)) << "entry " << bad;
        // The bad map is written straight into the state, past IsValidButtonMap, to check that
        // mapping ignores such entries rather than reading outside the buttons.
        std::copy(std::begin(map), std::end(map), InputState().buttonMap);
        Start();
        CControlState control = Step();
        EXPECT_FLOAT_EQ(control.accelerator, 0) << "entry " << bad;
        EXPECT_FLOAT_EQ(control.brake, 0) << "entry " << bad;
        EXPECT_EQ(FlagsOf(control), Flags{}) << "entry " << bad << ": got " << Describe(FlagsOf(control));
        ReleaseInput();
    }
}

// Capture covers buttons 0 to 19 and returns the lowest held index. FindNewlyPressedButton
// compares against the input saved by SavePreviousInput, so with 3, 15 and 20 all held from before
// it returns -1.
TEST_F(InputTest, FindButtons_FirstOfTheTwentyCaptureButtons) {
    Start();
    HoldButton(20);
    ReadInputDevices();
    EXPECT_EQ(FindPressedButton(), -1) << "button 20 is past the ones offered";
    EXPECT_EQ(FindNewlyPressedButton(), -1);
    SavePreviousInput();

    HoldButton(15);
    ReadInputDevices();
    EXPECT_EQ(FindPressedButton(), 15) << "buttons 11-20 of the settings are 10-19";
    EXPECT_EQ(FindNewlyPressedButton(), 15);
    SavePreviousInput();

    HoldButton(3);
    ReadInputDevices();
    EXPECT_EQ(FindPressedButton(), 3);
    EXPECT_EQ(FindNewlyPressedButton(), 3);
    SavePreviousInput();

    ReadInputDevices();
    EXPECT_EQ(FindPressedButton(), 3);
    EXPECT_EQ(FindNewlyPressedButton(), -1) << "all held";
}

// A second ReleaseInput does nothing: the controller is closed and the device released once, and
// later reads and polls return without touching the device.
TEST_F(InputTest, ReleaseInput_ReleasesOnceAndIsSafeToRepeat) {
    Start();
    ReleaseInput();
    ReleaseInput();
    ReadInputDevices();
    EXPECT_EQ(PollJoystick(), 0);
    EXPECT_EQ(device_.calls.closeController, 1);
    EXPECT_EQ(device_.calls.release, 1);
}

}  // namespace
