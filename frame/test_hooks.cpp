#include "frame/test_hooks.h"

#include <charconv>
#include <cstdlib>

#include "core/app.h"
#include "core/scene_state.h"
#include "screens/race/race_state.h"

namespace {

CTestHooks g_hooks;
bool g_raceEntered = false;

bool ParseInt(std::string_view& text, int low, int high, int& out) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || value < low || value > high) return false;
    text.remove_prefix(size_t(end - text.data()));
    out = value;
    return true;
}

bool InRaceScreens(int id) {
    return id == kSceneRace || id == kSceneReplayFile || id == kSceneEnding || id == kSceneAttractDemo;
}

}  // namespace

const CTestHooks& TestHooks() { return g_hooks; }

bool ParseRaceHook(std::string_view text, CTestHooks& out) {
    CTestHooks parsed = out;
    const int ranges[4][2] = {{0, 11}, {0, 14}, {0, 1}, {1, kRaceLapEntries}};
    int* fields[4] = {&parsed.course, &parsed.machine, &parsed.gameMode, &parsed.laps};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (text.empty() || text.front() != ',') return false;
            text.remove_prefix(1);
        }
        if (!ParseInt(text, ranges[i][0], ranges[i][1], *fields[i])) return false;
    }
    if (!text.empty()) return false;
    parsed.race = true;
    out = parsed;
    return true;
}

void ReadTestHooks() {
    g_hooks = {};
    g_raceEntered = false;
    if (const char* race = std::getenv("ZBVN_RACE")) ParseRaceHook(race, g_hooks);
    if (const char* autopilot = std::getenv("ZBVN_AUTOPILOT")) g_hooks.autopilot = std::string_view(autopilot) == "1";
    if (const char* steps = std::getenv("ZBVN_UNTHROTTLED")) {
        std::string_view text = steps;
        int n = 0;
        if (ParseInt(text, 1, 100000, n) && text.empty()) g_hooks.unthrottledSteps = n;
    }
}

void StartTestRace() {
    CRaceTestSwitches& switches = RaceTestSwitches();
    switches.autopilot = g_hooks.autopilot ? 1 : 0;
    switches.laps = 0;
    if (!g_hooks.race) return;
    switches.laps = g_hooks.laps;
    CSceneState& scene = SceneState();
    CRaceSetup& setup = scene.race;
    setup.course = g_hooks.course;
    setup.machine = g_hooks.machine;
    setup.variant = 1;
    setup.gameMode = g_hooks.gameMode;
    setup.raceType = g_hooks.gameMode == kGameEightCars ? kRaceSingle : kRaceChampionship;
    scene.current = scene.next = kSceneRace;
    scene.phase = kPhaseEnter;
    g_raceEntered = true;
}

void CheckTestRaceEnd() {
    if (!g_hooks.race || !g_raceEntered) return;
    if (!InRaceScreens(SceneState().current)) QuitRequested = 1;
}
