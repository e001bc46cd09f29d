// The real game binary, headless: the showroom turns through every unlocked machine and makes
// each change mode. Two runs take the same steps, one pressing TRANSFORM (BOOST for the machines
// that change only by boost) and one not, so their frames differ exactly where a machine changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "race/car_spec.h"
#include "screens/car_showroom.h"
#include "tests/support/scripted_run.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kStepsPerFrame = 4;
constexpr int kGarageItem = 6;  // of the main menu
constexpr int kUnlocked = 11;   // machines 0-10, the default unlocks
constexpr int kSameInEveryMode = 10;

struct Shots {
    std::vector<int> settled, changed;  // frames: a machine in front, then after its change
};

// From the main menu into the showroom, then machine by machine: a look, the change (when asked
// for), a look, and a turn to the next.
InputScriptBuilder ShowroomScript(bool change, Shots& shots) {
    InputScriptBuilder s(kStepsPerFrame);
    ToMainMenu(s);
    ChooseMainItem(s, kGarageItem);
    s.Wait(120);
    for (int machine = 0; machine < kUnlocked; ++machine) {
        shots.settled.push_back(s.Frame());
        s.Wait(8);
        const char* key = ShowroomRuleOf(machine) == ShowroomRule::C ? "S" : "X";
        if (change) s.Press(key);
        else s.Wait(12);
        s.Wait(40);
        shots.changed.push_back(s.Frame());
        s.Wait(8).Press("RIGHT").Wait(130);
    }
    s.Press("ESCAPE");
    return s;
}

TEST(ShowroomE2E, TurnsThroughEveryUnlockedMachineAndEachChangesMode) {
    ScopedTempDir changedDir, plainDir;
    Shots shots, plainShots;
    const InputScriptBuilder changing = ShowroomScript(true, shots);
    const InputScriptBuilder plain = ShowroomScript(false, plainShots);
    ASSERT_EQ(shots.changed, plainShots.changed) << "both runs take the same steps";

    std::vector<int> frames = shots.settled;
    frames.insert(frames.end(), shots.changed.begin(), shots.changed.end());
    for (const auto* dir : {&changedDir, &plainDir}) {
        std::filesystem::current_path(dir->path());
        ASSERT_TRUE(WriteSaveFor1024());
        const GameRun run = RunScripted(dir->path(), dir == &changedDir ? changing : plain, frames);
        ASSERT_TRUE(run.finished) << run.errors;
        EXPECT_EQ(run.exitCode, 0);
    }

    // The machine in front stands in the middle; the name strip below it. A machine with no other
    // mode is compared below the ring's far machines, whose wheels turn on their own.
    constexpr int kCarBox[4] = {120, 180, 904, 550};
    constexpr int kBelowRingBox[4] = {120, 250, 904, 550};
    constexpr int kNameBox[4] = {0, 570, 680, 640};
    auto lit = [](Rgb c) { return std::max({c.r, c.g, c.b}) > 120; };
    for (int machine = 0; machine < kUnlocked; ++machine) {
        const std::string what = "machine " + std::to_string(machine);
        const Screenshot settled(ShotPath(plainDir.path(), shots.settled[size_t(machine)]));
        ASSERT_TRUE(settled.Valid()) << what;
        EXPECT_GT(settled.Count(kCarBox[0], kCarBox[1], kCarBox[2], kCarBox[3], lit), 3000) << what << " in front";

        if (machine + 1 < kUnlocked) {
            const Screenshot next(ShotPath(plainDir.path(), shots.settled[size_t(machine) + 1]));
            EXPECT_GT(CountDiffering(settled, next, kNameBox[0], kNameBox[1], kNameBox[2], kNameBox[3]), 300)
                << what << ": the ring turned to the next name";
        }

        const Screenshot changed(ShotPath(changedDir.path(), shots.changed[size_t(machine)]));
        const Screenshot unchanged(ShotPath(plainDir.path(), shots.changed[size_t(machine)]));
        ASSERT_TRUE(changed.Valid() && unchanged.Valid()) << what;
        // Machine 3 has no other mode; machine 10's body is drawn alike in every mode.
        if (ShowroomRuleOf(machine) == ShowroomRule::None || machine == kSameInEveryMode)
            EXPECT_LT(CountDiffering(changed, unchanged, kBelowRingBox[0], kBelowRingBox[1], kBelowRingBox[2],
                                     kBelowRingBox[3]),
                      100)
                << what << " looks the same";
        else
            EXPECT_GT(CountDiffering(changed, unchanged, kCarBox[0], kCarBox[1], kCarBox[2], kCarBox[3]), 1500)
                << what << " changed mode";
    }
}

}  // namespace
