// The start-up road, the main loop and the shutdown, on fake platform services.

#include "frame/game_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app.h"
#include "core/frame_timer.h"
#include "core/input.h"
#include "frame/scene_machine.h"
#include "render/top_notice.h"
#include "screens/menu_widgets.h"
#include "tests/support/fake_input.h"
#include "tests/support/fake_platform.h"
#include "tests/support/file_size_limit.h"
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
// When set, each draw under a line logs the time on the clock and the line.
struct NoticeDraw {
    int64_t at;
    std::string text;
};
std::vector<NoticeDraw>* g_noticeDraws = nullptr;
const fake::Clock* g_drawClock = nullptr;

void CountingDraw() {
    ++g_draws;
    if (g_noticeDraws && !TopNoticeText().empty())
        g_noticeDraws->push_back({g_drawClock->now, std::string(TopNoticeText())});
}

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

// Two files refused at start-up tell two lines, the first shown while the game loads; the player
// quits at once and the save at quit fails. Its line waits behind the second start-up line, and
// the window stays until it has been shown its full time.
TEST_F(GameMainTest, AFailedSaveAtQuitIsShownItsFullTimeAfterTheStartUpLines) {
    WriteFileBytes("save.dat", std::vector<uint8_t>(100, 0x5A));
    const std::string brokenEffects = "[SECTION]\nENABLE=1\nGLARE=abc\n[/SECTION]\n";
    WriteFileBytes("effectOptionEx.ini", std::vector<uint8_t>(brokenEffects.begin(), brokenEffects.end()));
    std::vector<NoticeDraw> draws;
    g_noticeDraws = &draws;
    g_drawClock = &clock;
    g_quitAfterUpdates = 1;
    {
        const ScopedFileSizeLimit noRoomForTheSave(8'000);  // the defaults of the effect options fit
        Run();
    }
    g_noticeDraws = nullptr;

    const std::string quitLine = "\"SAVE.DAT\" NOT SAVED - FILE TOO LARGE";
    const std::string secondLine = "\"SAVE.DAT\" REFUSED - KEPT AS \"SAVE.DAT.BAK\"";
    const auto isQuitLine = [&](const NoticeDraw& d) { return d.text == quitLine; };
    const auto first = std::find_if(draws.begin(), draws.end(), isQuitLine);
    ASSERT_NE(first, draws.end()) << "the quit's line was never drawn";
    EXPECT_TRUE(std::all_of(first, draws.end(), isQuitLine))
        << "it is the last line, drawn until the window closes";
    EXPECT_TRUE(std::any_of(draws.begin(), first, [&](const NoticeDraw& d) { return d.text == secondLine; }))
        << "the second start-up line comes before it";
    constexpr int64_t kFrame = 16'000;
    EXPECT_GE(draws.back().at - first->at, int64_t(kTopNoticeSeconds) * 1'000'000 - 2 * kFrame)
        << "drawn for its six seconds";
    EXPECT_FALSE(system.windowCreated) << "then the window closes";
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

// A screen that logs, as " <frame>:<step in frame>", each step in which Down shows as newly
// pressed to the key test, to the car's controls and to the menu cursor the race's menus use.
struct PressLog {
    std::string key, car, menu;
};
PressLog g_presses;
const fake::Input* g_keyInput = nullptr;
int g_frame = 0, g_stepInFrame = 0;

std::string StepMark() {
    const int frame = g_keyInput->calls.readKeyboard;
    g_stepInFrame = frame == g_frame ? g_stepInFrame + 1 : 0;
    g_frame = frame;
    return " " + std::to_string(frame) + ":" + std::to_string(g_stepInFrame);
}
void MenuEnter() {
    StepMark();
    constexpr CMenuItem kItems[4] = {};
    InitMenuCursor(4, kItems);
    SceneState().phase = kPhaseUpdate;
}
void MenuUpdate() {
    const std::string at = StepMark();
    if (KeyNewlyPressed(key::Down)) g_presses.key += at;
    if (ControlState().carButton[2]) g_presses.car += at;
    const int before = GetMenuCursor();
    UpdateMenuCursor();
    if (GetMenuCursor() != before) g_presses.menu += at;
    if (g_frame >= 8) QuitRequested = 1;
}
constexpr SceneHandlers kMenuTable[kSceneCount] = {{&MenuEnter, &MenuUpdate, nullptr, nullptr}};

class GameMainStepsTest : public GameMainTest, public ::testing::WithParamInterface<int> {};

// The keyboard is read once a frame; a key that went down since the last read counts as pressed
// once, in the frame's first step, however many steps the frame runs: a tap let go before the
// read, a press held over the next frames, and a key let go and pressed again between two reads
// that both see it held.
TEST_P(GameMainStepsTest, EveryKeyThatWentDownBetweenFramesIsPressedOnceInTheFirstStep) {
    SetSceneTableForTest(&kMenuTable);
    g_presses = {};
    g_keyInput = &input;
    g_frame = g_stepInFrame = 0;
    input.beforeRead = [this](int read) {
        std::fill(std::begin(input.keys), std::end(input.keys), uint8_t(0));
        const bool tapped = read == 2, pressed = read == 4 || read == 6, held = read >= 4 && read <= 6;
        input.pressed[key::Down] = tapped || pressed ? 0x80 : 0;
        input.keys[key::Down] = held ? 0x80 : 0;
    };
    setenv("ZBVN_UNTHROTTLED", std::to_string(GetParam()).c_str(), 1);
    Run();
    unsetenv("ZBVN_UNTHROTTLED");
    EXPECT_EQ(input.calls.readKeyboard, 8);
    EXPECT_EQ(g_presses.key, " 2:0 4:0 6:0");
    EXPECT_EQ(g_presses.car, " 2:0 4:0 6:0");
    EXPECT_EQ(g_presses.menu, " 2:0 4:0 6:0");
    EXPECT_EQ(GetMenuCursor(), 3);
}

INSTANTIATE_TEST_SUITE_P(StepsAFrame, GameMainStepsTest, ::testing::Values(1, 4, 20));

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
