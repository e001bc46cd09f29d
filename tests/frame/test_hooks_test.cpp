// The test switch that starts a race: its four values and their ranges; and the trace, whose
// lines a player's text cannot cut or forge.

#include "frame/test_hooks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/scene_state.h"
#include "screens/network/lobby_screen.h"
#include "screens/network/network_scenes.h"
#include "tests/support/temp_dir.h"

namespace {

// The hook text must be exactly four comma-separated integers, with no spaces and no trailing
// comma. The tested bounds are course 0 to 11, machine 0 to 14, game mode 0 to 1 and laps 1 to 32.
// On rejection hooks.race stays false.
TEST(TestHooks, RaceSwitchTakesCourseMachineGameModeAndLapsInRange) {
    struct Case {
        const char* text;
        bool accepted;
        int course = 0, machine = 0, gameMode = 0, laps = 0;
    };
    const Case cases[] = {
        {"4,2,0,3", true, 4, 2, 0, 3},
        {"11,14,1,32", true, 11, 14, 1, 32},
        {"0,0,0,1", true, 0, 0, 0, 1},
        {"12,0,0,3", false},     // course
        {"0,15,0,3", false},     // machine
        {"0,0,2,3", false},      // network races need a session
        {"0,0,0,0", false},      // laps
        {"0,0,0,33", false},
        {"4,2,0", false},
        {"4,2,0,3,", false},
        {"4, 2,0,3", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // A fresh CTestHooks for each case, so a rejected case cannot inherit the race flag from
        // an accepted one.
        CTestHooks hooks;
        EXPECT_EQ(ParseRaceHook(c.text, hooks), c.accepted) << '"' << c.text << '"';
        EXPECT_EQ(hooks.race, c.accepted) << '"' << c.text << '"';
        if (!c.accepted) continue;
        EXPECT_EQ(hooks.course, c.course);
        EXPECT_EQ(hooks.machine, c.machine);
        EXPECT_EQ(hooks.gameMode, c.gameMode);
        EXPECT_EQ(hooks.laps, c.laps);
    }
}

TEST(TestHooks, TraceShowsZeroBytesAndLineFeedsOfAChatLineEscaped) {
    using namespace std::string_literals;
    ScopedTempDir dir;
    setenv("ZBVN_TRACE", "trace.txt", 1);
    // ReadTestHooks reads the trace file name from the environment here, and the variable is
    // removed straight after so that later tests do not pick it up.
    ReadTestHooks();
    unsetenv("ZBVN_TRACE");
    const int scene = SceneState().current;
    SceneState().current = kSceneLobby;
    // The s suffix keeps the embedded zero byte in the string. The zero and the line feed come out
    // as \x00 and \x0A, while |, * and spaces pass unchanged, so the chat line cannot end early or
    // start a forged trace line.
    LobbyScreen().chat = {{7, "EVE", "hi\0cut\nroom HOST|GUEST*"s}};
    TraceTestStep();
    LobbyScreen().chat.clear();
    // The scene id and chat list are put back because both are shared state that other tests read.
    SceneState().current = scene;
    EndTestHooks();

    const auto bytes = ReadFileBytes("trace.txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "scene " + std::to_string(kSceneLobby) + "\nchat EVE: hi\\x00cut\\x0Aroom HOST|GUEST*\n");
}

}  // namespace
