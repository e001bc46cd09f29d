/*
 * Turns test switches from the environment into changes to the running game. ReadTestHooks fills
 * g_hooks and opens the trace file, and StartTestRace then writes the race set-up and start screen
 * into the scene state. After that, each fixed step calls TraceTestStep and each frame calls
 * CheckTestRaceEnd, while UnthrottledSteps tells the main loop how many steps to run back to back.
 * g_trace keeps what the trace last wrote, so each line appears only when its value changes;
 * EndTestHooks closes the file.
 */
#include "frame/test_hooks.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/app.h"
#include "core/text_utils.h"
#include "core/scene_state.h"
#include "frame/scene_machine.h"
#include "screens/network/entry_room.h"
#include "screens/network/lobby_screen.h"
#include "screens/network/network_scenes.h"
#include "screens/race/race_state.h"

namespace {

CTestHooks g_hooks;
// Set once a race screen has been seen, so CheckTestRaceEnd quits on leaving the race screens and
// never before a race was reached.
bool g_raceEntered = false;

// What the trace last wrote, to write only changes.
struct TraceState {
    std::FILE* file = nullptr;
    // -1 matches no screen id 0-41, so the first traced step always writes a scene line.
    int scene = -1;
    int racePhase = -1;
    std::string room;
    std::string chat;
    size_t chatLines = 0;
} g_trace;

// Reads a decimal integer at the front of text with std::from_chars, which takes no leading spaces
// or '+'. On success it drops the digits, so "7,3" with range 0-11 yields 7 and leaves ",3". On a
// bad number or one outside low-high, text and out stay unchanged.
bool ParseInt(std::string_view& text, int low, int high, int& out) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || value < low || value > high) return false;
    text.remove_prefix(size_t(end - text.data()));
    out = value;
    return true;
}

// A whole variable as an integer in range; false when unset or anything else.
bool ReadInt(const char* name, int low, int high, int& out) {
    const char* value = std::getenv(name);
    if (!value) return false;
    std::string_view text = value;
    int n = 0;
    // Rejects trailing text, so "12x" or "12 " counts as unset.
    if (!ParseInt(text, low, high, n) || !text.empty()) return false;
    out = n;
    return true;
}

bool InRaceScreens(int id) {
    return id == kSceneRace || id == kSceneReplayFile || id == kSceneEnding || id == kSceneAttractDemo;
}

// A line of the trace; a zero byte or a line feed in a player's name or chat text shows escaped,
// so that it can neither cut the line nor forge one that the tests wait for.
void Trace(const std::string& line) {
    if (!g_trace.file) return;
    const std::string shown = EscapeControlBytes(line) + "\n";
    std::fwrite(shown.data(), 1, shown.size(), g_trace.file);
    std::fflush(g_trace.file);  // the test reads the file while the game runs
}

// The prefix "room " is five characters long, so a length above 5 means a name is already in and
// the next one needs a '|' before it.
std::string RoomLine() {
    std::string line = "room ";
    const CEntryRoomScreen& room = EntryRoomScreen();
    for (const CNetPlayerSlot& slot : room.slots) {
        if (!slot.active) continue;
        if (line.size() > 5) line += '|';
        line += slot.name;
        if (slot.ready) line += '*';
    }
    return line;
}

}  // namespace

const CTestHooks& TestHooks() { return g_hooks; }

bool ParseRaceHook(std::string_view text, CTestHooks& out) {
    // Works on a copy, so out is untouched unless the whole text parses.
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
    // Closes an earlier trace file first, because the reset of g_trace below would otherwise drop
    // its handle.
    EndTestHooks();
    g_hooks = {};
    g_trace = {};
    g_raceEntered = false;
    if (const char* race = std::getenv("ZBVN_RACE")) ParseRaceHook(race, g_hooks);
    if (const char* autopilot = std::getenv("ZBVN_AUTOPILOT")) g_hooks.autopilot = std::string_view(autopilot) == "1";
    if (const char* end = std::getenv("ZBVN_END_AFTER_RACE")) g_hooks.endAfterRace = std::string_view(end) == "1";
    ReadInt("ZBVN_UNTHROTTLED", 1, 100000, g_hooks.unthrottledSteps);
    ReadInt("ZBVN_RACE_UNTHROTTLED", 1, 100000, g_hooks.raceUnthrottledSteps);
    ReadInt("ZBVN_LAPS", 1, kRaceLapEntries, g_hooks.allLaps);
    int scene = -1;
    // A start scene is kept only for an id whose enter handler is non-null; otherwise startScene
    // stays -1.
    if (ReadInt("ZBVN_START_SCENE", 0, kSceneCount - 1, scene) && SceneHandlersFor(scene).enter) g_hooks.startScene = scene;
    // An empty name writes no trace. If fopen fails, the file stays null and Trace writes nothing.
    if (const char* trace = std::getenv("ZBVN_TRACE"); trace && *trace) g_trace.file = std::fopen(trace, "w");
}

void StartTestRace() {
    CRaceTestSwitches& switches = RaceTestSwitches();
    // These two switches are set on every run, before the early return, so ZBVN_AUTOPILOT and
    // ZBVN_LAPS also act without ZBVN_RACE.
    switches.autopilot = g_hooks.autopilot ? 1 : 0;
    switches.laps = g_hooks.allLaps;
    CSceneState& scene = SceneState();
    if (!g_hooks.race) {
        if (g_hooks.startScene >= 0) {
            scene.current = scene.next = g_hooks.startScene;
            scene.phase = kPhaseEnter;
        }
        return;
    }
    switches.laps = g_hooks.laps;
    CRaceSetup& setup = scene.race;
    setup.course = g_hooks.course;
    setup.machine = g_hooks.machine;
    setup.variant = 1;
    setup.gameMode = g_hooks.gameMode;
    // Game mode kGameEightCars gives kRaceSingle and any other mode gives kRaceChampionship. For
    // example, "4,2,1,3" enters course 4 with machine 2 and kRaceChampionship, and its 3 laps
    // replace ZBVN_LAPS.
    setup.raceType = g_hooks.gameMode == kGameEightCars ? kRaceSingle : kRaceChampionship;
    scene.current = scene.next = kSceneRace;
    scene.phase = kPhaseEnter;
    g_raceEntered = true;
}

int UnthrottledSteps() {
    if (!InRaceScreens(SceneState().current)) return g_hooks.unthrottledSteps;
    // A network race's wait for its players counts steps: unthrottled, a game that loaded first
    // would give up on one still loading on a busy machine within seconds. On the clock it waits
    // the minute a player's game waits.
    if (RaceState().phase == kRaceWaiting) return 0;
    return g_hooks.raceUnthrottledSteps > 0 ? g_hooks.raceUnthrottledSteps : g_hooks.unthrottledSteps;
}

void TraceTestStep() {
    const int current = SceneState().current;
    if (InRaceScreens(current)) g_raceEntered = true;
    if (!g_trace.file) return;
    // A new screen resets the remembered race phase and room, so those lines are written again for
    // it.
    if (current != g_trace.scene) {
        g_trace.scene = current;
        g_trace.racePhase = -1;
        g_trace.room.clear();
        Trace("scene " + std::to_string(current));
    }
    if (InRaceScreens(current) && RaceState().phase != g_trace.racePhase) {
        g_trace.racePhase = RaceState().phase;
        Trace("race phase " + std::to_string(g_trace.racePhase));
    }
    // The network results table, once its players are known: each shown slot's place.
    if (InRaceScreens(current) && RaceState().phase == kRaceNetworkResults && RaceState().tableCounter == 1) {
        const CRaceState& r = RaceState();
        std::string line = "results";
        for (int slot = 0; slot < kRaceSlots; ++slot)
            if (r.networkShown[size_t(slot)])
                line += " " + std::to_string(slot) + ":" + std::to_string(r.places[size_t(slot)]);
        Trace(line);
    }
    if (current == kSceneEntryRoom) {
        if (std::string room = RoomLine(); room != g_trace.room) {
            g_trace.room = room;
            Trace(room);
        }
    }
    if (current == kSceneLobby) {
        const std::vector<CLobbyChatLine>& chat = LobbyScreen().chat;
        if (!chat.empty()) {
            const std::string line = "chat " + chat.front().senderName + ": " + chat.front().text;
            if (line != g_trace.chat || chat.size() != g_trace.chatLines) {
                g_trace.chat = line;
                g_trace.chatLines = chat.size();
                Trace(line);
            }
        }
    }
}

void CheckTestRaceEnd() {
    if (!(g_hooks.race || g_hooks.endAfterRace) || !g_raceEntered) return;
    if (!InRaceScreens(SceneState().current)) QuitRequested = 1;
}

void EndTestHooks() {
    // Nulling the pointer makes a second call harmless, which ReadTestHooks relies on when it
    // calls this first.
    if (g_trace.file) std::fclose(g_trace.file);
    g_trace.file = nullptr;
}
