#pragma once
// The race screen's variables: one static record, reset by the enter handler and read and
// written by the step, the phases and the HUD. Scenes 18 (a race), 22 (a replay file), 23 (the
// championship ending) and 24 (the attract demo) share it.

#include <array>
#include <cstdint>

#include "race/course_data.h"
#include "race/racer.h"
#include "screens/race/race_tables.h"

// Race phases.
enum RacePhase : int32_t {
    kRaceHalted = -1,        // the race's data did not load: nothing runs or is drawn (the game ends)
    kRaceWaiting = 0,        // network races: until every player is ready
    kRaceCountdown = 1,
    kRaceRacing = 2,
    kRacePause = 3,
    kRaceTimeOver = 4,
    kRaceNetworkDrop = 5,
    kRaceGoal = 6,
    kRaceResultBanner = 7,
    kRaceResults = 8,
    kRaceStandings = 9,
    kRaceNetworkResults = 10,
    kRaceSaveReplay = 11,
    kRaceRetry = 12,
    kRaceGameOver = 13,
};

// Game modes and race types of the race set-up.
enum RaceGameMode : int32_t { kGameEightCars = 0, kGameOneCar = 1, kGameNetworkHost = 2, kGameNetworkGuest = 3 };
enum RaceType : int32_t { kRaceSingle = 1, kRaceGhost = 2, kRaceChampionship = 3 };

// Laps a race may have and the entries the lap arrays keep: one per lap, up to the laps table's
// largest value. The replay header keeps the first 16.
inline constexpr int kRaceLapEntries = 32;
// Race and lap timers stop here (ten minutes).
inline constexpr int32_t kRaceTimerLimit = 36'000;
inline constexpr int32_t kCountdownSteps = 240;
inline constexpr int kPauseItems = 3;
inline constexpr int kSaveRows = 11;  // "NO SAVE" and the ten slots of a page

struct CRaceState {
    int32_t phase = kRaceCountdown;
    int32_t resumePhase = kRaceCountdown;
    uint8_t restartFlag = 0;  // keeps the course and car models through the leave
    int32_t countdown = kCountdownSteps;
    int32_t countdownDigit = -1;  // 3, 2, 1, 0 (start sign), -1 none
    uint8_t raceClockFlag = 0;
    int32_t remainingTime = 0;   // frames
    int32_t totalFrames = 0;
    int32_t totalCorrection = 0;  // milliseconds
    uint8_t recordFlag = 0;
    int32_t lapsDone = 0;
    int32_t lapsTotal = 0;
    std::array<int32_t, kRaceLapEntries> lapFrames{}, lapCorrections{};
    std::array<uint8_t, kRaceLapEntries> lapRecord{};
    std::array<int32_t, kRaceLapEntries> invalidLapFrames{}, invalidLapCorrections{};
    int32_t validLapBonus = 0, invalidLapBonus = 0;
    int32_t lapBannerTimer = 0, lapBannerKind = 0, lapFlashTimer = 0;
    uint32_t hudAlpha = 0;           // alpha in the top byte; the HUD colour is its NOT
    uint32_t hudColour = 0xFFFFFFFF;
    uint32_t fadeColour = 0x00FFFFFF;  // the result tables
    int32_t cheerLevel = 0, cheerPulse = 0;
    int32_t replayFrame = 0;
    int32_t endingTimer = 0, endingWinner = 0;
    std::array<int32_t, kRaceSlots> slotKinds{};  // CarControlKind
    std::array<int32_t, kRaceSlots> carTypes{};
    int32_t raceView = 4;
    std::array<CGridSlot, kRaceSlots> grid{};
    CCourseLine line;

    // Places: the finishing place of each slot (0 first), the place among the computer racers,
    // and whether a slot has finished.
    std::array<int32_t, kRaceSlots> places{};
    std::array<int32_t, kRaceSlots> computerPlaces{};
    std::array<uint8_t, kRaceSlots> finished{};
    // The championship points of each slot before this race, and each slot's standing after it.
    std::array<int32_t, kRaceSlots> pointsBefore{};
    std::array<int32_t, kRaceSlots> standings{};
    uint8_t finishedThisStep = 0;  // the local car finished in this step
    std::array<uint8_t, kRaceSlots> networkShown{};  // slots listed in the network results
    std::array<int32_t, kRaceSlots> netNameHandles{};  // the network players' names (font group 4)

    // Laps of the local car that ended invalid, and the host's counters of the other players'
    // laps (network races).
    int32_t invalidLapCount = 0;
    int32_t netLapCounter = 0, netInvalidCounter = 0;

    // Phase counters: steps of the time-over, goal, result-banner and game-over phases; the
    // table phases' counter and whether their fade-out has begun; the network waits.
    int32_t phaseTimer = 0;
    int32_t tableCounter = 0;
    uint8_t tableFadeOut = 0;
    int32_t waitSteps = 0;

    // Pause menu.
    int32_t pauseCursor = 0;
    uint32_t pauseTitleColour = 0x00FFFFFF;
    std::array<uint32_t, kPauseItems> pauseColours{};
    // Save-replay and retry menus.
    int32_t menuChosen = -1;  // the row chosen, -1 while choosing
    int32_t menuCounter = 0;  // steps since the choice
    int32_t savePage = 0;
    uint8_t replaySaved = 0;
    // The ending's staff roll.
    std::array<uint32_t, kStaffRollLineCount> staffAlpha{};

    // The race's light: three colour scales moving towards the course's set each step, and the
    // light direction in view space.
    std::array<Vec3, 3> lightColours{};
    Vec3 lightDirection{};
};

CRaceState& RaceState();

// The pause menu: resume and quit in a championship and on the replay screens 22 and 24, resume,
// retry and quit otherwise.
enum class PauseItem { Resume, Retry, Quit };
int PauseMenuItems();
PauseItem PauseMenuItem(int cursor);
// The retry menu's rows.
inline constexpr int kRetryNo = 0, kRetryYes = 1;

// Phase changes shared by the step and the tests: a table phase (8, 9 or 10) from its start, and
// the save menu reset.
void EnterTablePhase(int phase);
void EnterSaveMenu();

// Test-only switches of the race screen (set from the frame's test hooks, never by the game):
// a lap count that overrides the rounds option, and the computer driving the local car.
struct CRaceTestSwitches {
    int32_t laps = 0;        // 1-32; 0 keeps the rounds option
    uint8_t autopilot = 0;
};
CRaceTestSwitches& RaceTestSwitches();

// The local racer slot of the race set-up, 0-7.
int LocalSlot();
// The replay track of a racer slot: its own in an eight-car race, track 0 for the one car.
int ReplayTrackOf(int slot);
// True for the screens that play a replay (22, 23, 24).
bool IsReplayScene(int scene);
