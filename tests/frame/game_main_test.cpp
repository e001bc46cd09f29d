// The start-up road, the main loop and the shutdown, on fake platform services.

#include "frame/game_main.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/app.h"
#include "core/frame_timer.h"
#include "core/input.h"
#include "frame/scene_machine.h"
#include "tests/support/fake_input.h"
#include "tests/support/fake_platform.h"
#include "tests/support/game_data.h"
#include "tests/support/temp_dir.h"

namespace {

int g_updates = 0;
int g_draws = 0;
int g_quitAfterUpdates = 0;

void CountingEnter() { SceneState().phase = kPhaseUpdate; }
void CountingUpdate() {
    if (++g_updates >= g_quitAfterUpdates) QuitRequested = 1;
}
void CountingDraw() { ++g_draws; }

constexpr SceneHandlers kCountingTable[kSceneCount] = {{&CountingEnter, &CountingUpdate, nullptr, &CountingDraw}};

class GameMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_updates = g_draws = 0;
        g_quitAfterUpdates = 1 << 30;
        SetSceneTableForTest(&kCountingTable);
        LinkGameData(dir.path());
    }
    void TearDown() override { SetSceneTableForTest(nullptr); }

    int Run() {
        platform::Services services{system, clock, input};
        return GameMain(services);
    }

    ScopedTempDir dir;
    fake::System system;
    fake::Clock clock;
    fake::Input input;
};

TEST_F(GameMainTest, QuitWaitingBeforeTheFirstFrameEndsAtOnceAndStillSaves) {
    system.quit = true;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(input.calls.readKeyboard, 0) << "no frame may run";
    EXPECT_EQ(std::filesystem::file_size("save.dat"), 21'896u);
    EXPECT_FALSE(system.windowCreated) << "the window is destroyed at shutdown";
}

TEST_F(GameMainTest, EscapeOnAMenuEndsTheLoopAtTheNextPass) {
    input.keys[key::Escape] = 0x80;
    EXPECT_EQ(Run(), 0);
    for (const auto& m : system.messages) ADD_FAILURE() << "unexpected message " << m.caption << ": " << m.text;
    EXPECT_EQ(input.calls.readKeyboard, 1);
    EXPECT_TRUE(std::filesystem::exists("save.dat"));
}

TEST_F(GameMainTest, APassThatTakesAnEventRunsNoFrame) {
    system.pendingEvents = 5;
    input.keys[key::Escape] = 0x80;  // the first frame's step asks to quit
    Run();
    EXPECT_EQ(system.pendingEvents, 0);
    EXPECT_EQ(input.calls.readKeyboard, 1) << "five events, then one frame";
}

TEST_F(GameMainTest, SlowFramesRunSeveralStepsAndDrawOnce) {
    // Seven clock reads lie between a frame's start and its step count (the start, the phase marks
    // 1-6, the count): at 40/7 ms a read the frame has taken 40 ms (25 fps), which gives three
    // steps a frame. Frame 1 enters and updates twice; frame 2 draws once and updates three times.
    clock.stepPerRead = 40'000 / 7;
    g_quitAfterUpdates = 5;
    Run();
    EXPECT_EQ(g_updates, 5);
    EXPECT_EQ(g_draws, 1);
    EXPECT_EQ(input.calls.readKeyboard, 2);
}

TEST_F(GameMainTest, FailedStartShowsItsMessageTearsDownOnceAndSaves) {
    input.openKeyboardOk = false;
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(system.messages.size(), 1u);
    EXPECT_EQ(system.messages[0].text, "DI Keyboard の取得に失敗しました。");
    EXPECT_EQ(system.messages[0].caption, "ZBVN");
    EXPECT_EQ(input.calls.readKeyboard, 0);
    EXPECT_TRUE(std::filesystem::exists("save.dat"));
    EXPECT_EQ(FrameTimer(), nullptr);

    ShutdownGame();  // a second teardown does nothing
    EXPECT_EQ(std::filesystem::file_size("save.dat"), 21'896u);
}

TEST_F(GameMainTest, WindowThatCannotBeCreatedEndsBeforeInputStarts) {
    system.failWindow = true;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(input.calls.init, 0);
    EXPECT_TRUE(std::filesystem::exists("save.dat"));
}

TEST_F(GameMainTest, AChatInputThatCannotBeMadeEndsTheStartBeforeTheFirstFrame) {
    system.noTextEntry = true;
    input.keys[key::Escape] = 0x80;
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(input.calls.readKeyboard, 0) << "no frame may run";
    EXPECT_TRUE(system.messages.empty()) << "the chat input shows no message of its own";
    EXPECT_TRUE(std::filesystem::exists("save.dat"));
}

}  // namespace
