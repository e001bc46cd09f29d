/*
 * Drives the scene machine against a test table of two recording screens and checks the order in
 * which it calls their enter, update, leave and draw handlers. Each handler appends a tag to one
 * shared log string, so a single expected string pins down both which handlers ran and in what
 * order across UpdateScene and DrawScene calls. The fixture installs the test table and resets the
 * scene state, input state and quit flag before each test, and restores the game's table
 * afterwards, because all of these are globals shared between tests. Further tests cover the
 * Escape quit rule and the frame counter's wraparound.
 */
#include "frame/scene_machine.h"

#include <gtest/gtest.h>

#include <string>

#include "core/app.h"
#include "core/input.h"

namespace {

// Handlers of two recording screens, A (id 3) and B (id 5).
std::string g_log;
// When false, A's enter handler leaves the phase at enter, so a test can watch a screen that never
// reaches its update phase.
bool g_enterAdvances = true;

// Enter is what moves the phase on to update; the machine does not advance it by itself, as the
// non-advancing test shows.
void EnterA() { g_log += "eA "; if (g_enterAdvances) SceneState().phase = kPhaseUpdate; }
void UpdateA() { g_log += "uA "; }
// Leaving A names id 5 (B) as the next screen, so the switch after the leave step lands on B.
void LeaveA() { g_log += "lA "; SceneState().next = 5; }
void DrawA() { g_log += "dA "; }
void EnterB() { g_log += "eB "; SceneState().phase = kPhaseUpdate; }
void UpdateB() { g_log += "uB "; }
void DrawB() { g_log += "dB "; }

// The array index is the scene id: slots 3 and 5 hold A and B and every other slot is empty. B's
// leave is null, and the switch still goes ahead without it (see the re-enter test).
constexpr SceneHandlers kTestTable[kSceneCount] = {
    {}, {}, {}, {&EnterA, &UpdateA, &LeaveA, &DrawA}, {}, {&EnterB, &UpdateB, nullptr, &DrawB},
};

class SceneStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSceneTableForTest(&kTestTable);
        ResetSceneState();
        // Reset puts current at 0, which is an empty slot in this table, so the tests start on A
        // instead.
        SceneState().current = 3;
        g_log.clear();
        g_enterAdvances = true;
        QuitRequested = 0;
        InputState() = CInputState{};
    }
    void TearDown() override {
        // Null puts the game's own table back for any test that runs later.
        SetSceneTableForTest(nullptr);
        InputState() = CInputState{};
        QuitRequested = 0;
    }
};

// Reset clears the race settings (course 7 goes back to 0) but sets race type to 3, and it picks
// randomStart in the range 0 to 2.
TEST_F(SceneStateTest, ResetStartsAtTheSplashWithRaceTypeThree) {
    SceneState().race.course = 7;
    ResetSceneState();
    EXPECT_EQ(SceneState().current, 0);
    EXPECT_EQ(SceneState().phase, kPhaseEnter);
    EXPECT_EQ(SceneState().race.raceType, 3);
    EXPECT_EQ(SceneState().race.course, 0);
    EXPECT_GE(SceneState().randomStart, 0);
    EXPECT_LT(SceneState().randomStart, 3);
}

// Traces one full switch. A screen is still drawn while leaving. After the switch step the next
// screen is drawn only once its enter has run, so the draw in between logs nothing.
TEST_F(SceneStateTest, LeaveSwitchesAtTheEndOfItsStepAndTheNextScreenEntersInTheFollowingStep) {
    UpdateScene();  // enter A
    DrawScene();
    UpdateScene();  // update A
    SceneState().phase = kPhaseLeave;
    DrawScene();    // still drawn while leaving
    UpdateScene();  // leave A, switch
    EXPECT_EQ(SceneState().current, 5);
    EXPECT_EQ(SceneState().phase, kPhaseEnter);
    DrawScene();    // B not entered yet: nothing drawn
    UpdateScene();  // enter B
    DrawScene();
    EXPECT_EQ(g_log, "eA dA uA dA lA eB dB ");
}

// B's leave handler is null and next already equals current, so the switch re-enters the same id;
// the only log entry is the second step's enter.
TEST_F(SceneStateTest, LeaveWithoutANewIdEntersTheSameScreenAgain) {
    SceneState().current = 5;
    SceneState().next = 5;
    SceneState().phase = kPhaseLeave;
    UpdateScene();
    UpdateScene();
    EXPECT_EQ(SceneState().current, 5);
    EXPECT_EQ(g_log, "eB ");
}

// Draw is skipped while the phase is still enter, and enter runs again on each update until a
// handler moves the phase on.
TEST_F(SceneStateTest, EnterThatDoesNotAdvanceRunsEveryStepAndIsNeverDrawn) {
    g_enterAdvances = false;
    for (int i = 0; i < 3; ++i) {
        UpdateScene();
        DrawScene();
    }
    EXPECT_EQ(g_log, "eA eA eA ");
}

// Empty slots (2, 41), an id past the table (42) and a negative id run no handler in any phase,
// and none on draw.
TEST_F(SceneStateTest, IdsWithoutAScreenRunNothing) {
    for (int id : {2, 19, 41, 42, -1}) {
        SceneState().current = id;
        for (int phase : {0, 1, 2}) {
            SceneState().phase = phase;
            SceneState().next = id;
            UpdateScene();
            DrawScene();
        }
    }
    EXPECT_EQ(g_log, "");
}

// With Escape's key byte at 0x80, UpdateScene sets QuitRequested on most screens. Ids 18, 22, 23
// and 24 (race screens in the game's table) and 35 (the lobby) are exempt, whatever handlers the
// slot holds.
TEST_F(SceneStateTest, EscapeEndsTheProgramExceptOnRaceScreensAndTheLobby) {
    struct Case { int id; bool quits; };
    constexpr Case kCases[] = {{0, true},   {3, true},   {16, true},  {17, true},  {19, true},
                               {18, false}, {22, false}, {23, false}, {24, false}, {35, false}};
    InputState().keys[key::Escape] = 0x80;
    for (const Case& c : kCases) {
        QuitRequested = 0;
        SceneState().current = c.id;
        SceneState().phase = kPhaseUpdate;
        UpdateScene();
        EXPECT_EQ(QuitRequested != 0, c.quits) << "screen " << c.id;
    }
}

TEST_F(SceneStateTest, EscapeRuleLooksAtTheScreenAfterTheSwitch) {
    // Leaving the race for the main menu while Escape is held ends the program in that step.
    InputState().keys[key::Escape] = 0x80;
    SceneState().current = 18;
    SceneState().next = 3;
    SceneState().phase = kPhaseLeave;
    // The check is made against current after the switch: 18 is exempt but 3 is not, so this step
    // sets the quit flag.
    UpdateScene();
    EXPECT_EQ(QuitRequested, 1);
}

// The counter is a signed 32-bit value that steps from INT32_MAX to 0 rather than to a negative
// number.
TEST_F(SceneStateTest, FrameCounterWrapsToZero) {
    SceneState().frameCounter = INT32_MAX - 1;
    UpdateScene();
    EXPECT_EQ(SceneState().frameCounter, INT32_MAX);
    UpdateScene();
    EXPECT_EQ(SceneState().frameCounter, 0);
}

}  // namespace
