// The test switch that starts a race: its four values and their ranges.

#include "frame/test_hooks.h"

#include <gtest/gtest.h>

namespace {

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

}  // namespace
