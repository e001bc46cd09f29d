// The race screen's enter handler: the race variables, the course line and grid, the racers by
// game mode, the replay recording or playback, lighting, fog and music.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/effect_options.h"
#include "core/game_options.h"
#include "core/scene_state.h"
#include "race/race_hooks.h"
#include "race/replay_bank.h"
#include "render/font_group.h"
#include "screens/race/race_effects.h"
#include "render/render_frame.h"
#include "screens/race/camera.h"
#include "screens/race/cockpit_panel.h"
#include "screens/race/course_scenery.h"
#include "screens/race/race_car_hooks.h"
#include "screens/race/race_hud.h"
#include "screens/race/race_network.h"
#include "screens/race/race_scene.h"
#include "screens/race/race_services.h"
#include "screens/race/race_state.h"

namespace {

CRaceState g_race;
CRaceTestSwitches g_testSwitches;

constexpr int kCheerChannel = 4;
constexpr int kStartCue = 27;
constexpr int kUserMusicIndex = 10000;
constexpr int kMusicFromSilence = -9600;

int ValidMachine(int machine) { return std::clamp(machine, 0, 14); }

// Who and what drives one slot.
struct SlotPlan {
    int kind = kControlEmpty;
    int machine = 0;
    int transmission = 1;
    char name[CCar::kNameSize + 1] = {};
};

void SetName(SlotPlan& plan, const char* name) {
    std::memset(plan.name, 0, sizeof plan.name);
    if (name) std::strncpy(plan.name, name, CCar::kNameSize);
}

// Machine, gearbox and name of a playback track.
void TakeTrack(SlotPlan& plan, const CReplayBank& bank, int track) {
    int machine = 0, setup = 1;
    char name[kReplayNameSize] = {};
    if (!bank.GetTrackInfo(track, machine, setup, name)) return;
    plan.machine = ValidMachine(machine);
    plan.transmission = setup == 0 ? 0 : 1;
    SetName(plan, name);
}

void TurnFogOn(int course) {
    CFogState& fog = FogState();
    fog.enabled = 0;
    const bool allowed = GameOptions().IsFeatureOn(CGameOptions::kSwitchCourseFog) &&
                         GetEffectOptionEx().value[CEffectOptionEx::Fog] != 1;
    if (!allowed) return;
    for (const CourseFog& row : kCourseFog) {
        if (row.course != course) continue;
        fog = {1, row.colour, row.start, row.end};
    }
}

}  // namespace

CRaceState& RaceState() { return g_race; }
CRaceTestSwitches& RaceTestSwitches() { return g_testSwitches; }
int LocalSlot() { return std::clamp(SceneState().race.localRacer, 0, kRaceSlots - 1); }
bool IsReplayScene(int scene) { return scene == kSceneReplayFile || scene == kSceneEnding || scene == kSceneAttractDemo; }

void InitRaceScene() {
    CSceneState& scene = SceneState();
    CRaceSetup& setup = scene.race;
    const int id = scene.current;
    const bool replay = IsReplayScene(id);
    CRaceServices& services = RaceServices();
    CRaceNetwork& network = RaceNetwork();
    CReplayBank& bank = *ReplayBank();
    CRaceState& r = g_race;
    r = CRaceState{};
    SetRaceHooks(&GameRaceHooks());

    // 1. The HUD's text and the effects start empty.
    ClearRaceFontGroups();
    ClearScreenBurst();
    EnableSparkTrails(true);
    ResetSmokeTrails();
    ClearSmokeTrails();

    // 2. The attract demo plays the next saved replay, as it was recorded.
    if (id == kSceneAttractDemo) {
        services.ShowLoadingPicture(-1, -1);
        bank.LoadNextReplay();
        setup.gameMode = bank.Playback().header.gameMode;
        setup.course = bank.Playback().header.course;
        setup.machine = bank.GetFirstTrackCar();
        setup.variant = bank.GetFirstTrackSetup();
    }
    // Replays play eight-car races and one-car runs only.
    if (replay) setup.gameMode = setup.gameMode == kGameEightCars ? kGameEightCars : kGameOneCar;
    const int mode = std::clamp(setup.gameMode, 0, 3);
    setup.gameMode = mode;
    const bool networkRace = mode == kGameNetworkHost || mode == kGameNetworkGuest;
    const bool championship = id == kSceneRace && mode == kGameEightCars && setup.raceType != kRaceSingle;
    const bool ghostRace = id == kSceneRace && setup.raceType == kRaceGhost;

    // 3. The local slot; a championship takes its course from the round.
    int local = 0;
    if (championship) {
        setup.round = std::clamp(setup.round, 0, kChampionshipRounds - 1);
        setup.course = kChampionshipCourses[size_t(setup.round)];
    } else if (networkRace) {
        local = std::clamp(network.LocalSlot(), 0, kRaceSlots - 1);
    }
    setup.localRacer = local;
    setup.course = ValidCourse(setup.course);
    setup.machine = ValidMachine(setup.machine);
    const int course = setup.course;
    const int machine = setup.machine;

    // 4. The loading picture; the race's resources (5) load once every slot's machine is known.
    if (id == kSceneAttractDemo)
        services.ShowLoadingPicture(-1, -1);
    else if (id != kSceneEnding)
        services.ShowLoadingPicture(course, championship ? setup.round : -1);

    // 6. The clock of the course.
    const CCourseData& data = GetCourseData(course);
    r.remainingTime = data.timeLimit;
    r.validLapBonus = data.lapBonus;
    r.invalidLapBonus = data.checkpointBonus;

    // 7. Laps: the rounds option, the network race's, or the played replay's.
    int rounds = GameOptions().GetRounds();
    if (networkRace) rounds = network.RaceOption();
    if (replay || ghostRace) rounds = bank.GetWord4();
    const int recordedRounds = std::clamp(rounds, 0, int(kLapsByRounds.size()) - 1);
    r.lapsTotal = LapsForRounds(rounds);
    if (g_testSwitches.laps > 0) r.lapsTotal = std::clamp(g_testSwitches.laps, 1, kRaceLapEntries);

    // 8. Fog and light.
    TurnFogOn(course);
    r.lightColours = CourseLightingOf(course).normal;

    // 9. The machines: the player's, then the opponents from the last entry of their row.
    const std::array<int, 7>& opponents = OpponentRow(machine);
    for (int slot = 0, next = 6; slot < kRaceSlots; ++slot) {
        if (slot == local) {
            r.carTypes[size_t(slot)] = machine;
        } else {
            r.carTypes[size_t(slot)] = opponents[size_t(std::max(next, 0))];
            --next;
        }
    }

    // 10. One gate per course point and the marked gates.
    BuildCourseLine(data, r.line);

    // 12. The grid; the ghost starts on the player's place.
    for (int slot = 0; slot < kRaceSlots; ++slot) r.grid[size_t(slot)] = StartGridSlot(data, slot);
    if (ghostRace) r.grid[1] = r.grid[0];

    // Who drives each slot (steps 13, 14, 18, 19 and 20).
    std::array<SlotPlan, kRaceSlots> plans;
    for (int slot = 0; slot < kRaceSlots; ++slot) {
        plans[size_t(slot)].machine = r.carTypes[size_t(slot)];
        SetName(plans[size_t(slot)], DriverName(r.carTypes[size_t(slot)]));
    }
    SlotPlan& localPlan = plans[size_t(local)];
    localPlan.kind = replay ? kControlReplay : kControlLocal;
    localPlan.transmission = setup.variant == 0 ? 0 : 1;
    SetName(localPlan, GameOptions().GetPlayerName());
    for (int slot = 0; slot < kRaceSlots; ++slot) {
        if (slot == local) continue;
        SlotPlan& plan = plans[size_t(slot)];
        if (mode == kGameEightCars) {
            plan.kind = replay ? kControlReplay : kControlComputer;
        } else if (networkRace) {
            const CRaceNetSlot player = network.Slot(slot);
            if (player.active) {
                plan.kind = kControlRemote;
                plan.machine = ValidMachine(player.machine);
                plan.transmission = player.transmission == 0 ? 0 : 1;
                char name[sizeof player.name + 1] = {};
                std::memcpy(name, player.name, sizeof player.name);
                SetName(plan, name);
            }
        }
    }
    if (ghostRace) {
        plans[1].kind = kControlReplay;
        TakeTrack(plans[1], bank, 0);
    }
    if (replay) {
        for (int slot = 0; slot < kRaceSlots; ++slot)
            if (plans[size_t(slot)].kind == kControlReplay) TakeTrack(plans[size_t(slot)], bank, ReplayTrackOf(slot));
        setup.machine = plans[size_t(local)].machine;
    }

    // 5. The race's resources, now that the machines of every slot are known.
    std::array<int, kRaceSlots> racingMachines{};
    size_t racingCount = 0;
    for (const SlotPlan& plan : plans)
        if (plan.kind != kControlEmpty) racingMachines[racingCount++] = plan.machine;
    // A race never runs without what it draws: a damaged data file ends the game before it starts.
    const std::span<const int> machinesRacing = std::span(racingMachines).first(racingCount);
    if (const char* damagedFile = services.LoadRaceResources(machine, course, machinesRacing)) {
        services.ReportDamagedRaceData(damagedFile);
        r.phase = r.resumePhase = kRaceHalted;
        scene.phase = kPhaseUpdate;
        return;
    }

    // 11. Music of the course and the crowd's loop, once the loading is done.
    services.SetUserMusicChoice(course);
    services.HoldRaceMusic(course);
    services.ResetLoopedSounds();
    services.StartLoopedSound(kCheerChannel);

    CRaceContext context;
    context.course = course;
    context.courseData = &data;
    context.driverData = &GetCourseDriverData(course);
    context.playerMachine = setup.machine;
    context.difficulty = GameOptions().GetDifficulty();
    context.transmission = localPlan.transmission;
    context.localSlot = local;
    std::array<CRacer, kRacerCount>& racers = Racers();
    for (int slot = 0; slot < kRaceSlots; ++slot) {
        const SlotPlan& plan = plans[size_t(slot)];
        r.slotKinds[size_t(slot)] = plan.kind;
        r.carTypes[size_t(slot)] = plan.machine;
        if (plan.kind == kControlEmpty) continue;
        CRacer& racer = racers[size_t(slot)];
        racer.Init(context, plan.machine, slot, plan.name, plan.kind, r.lapsTotal, r.grid[size_t(slot)].position,
                   r.grid[size_t(slot)].yaw, r.line.checkpoints.data(), r.line.checkpointCount, r.line.gates.data(),
                   r.line.gateCount, std::span(r.line.gateBoxes.data(), size_t(r.line.gateBoxCount)));
        // A replayed car shifts as its recorded car did.
        if (plan.kind == kControlReplay) racer.GetCar().transmission = plan.transmission;
        if (slot != local && (plan.kind == kControlComputer || plan.kind == kControlRemote || mode == kGameEightCars))
            racers[size_t(local)].GetCar().AddOtherCar(&racer.GetCar());
    }
    CreateRacerNameLabels();
    CRacer& localRacer = racers[size_t(local)];
    if (id != kSceneEnding) localRacer.ResetSounds();
    if (id == kSceneRace && g_testSwitches.autopilot) localRacer.SetAutopilot(true);
    const int racing = mode == kGameEightCars ? kRaceSlots : networkRace ? kRaceSlots : 1;
    for (int slot = 0; slot < kRaceSlots; ++slot) {
        r.places[size_t(slot)] = std::max(0, racing - 1 - slot);
        if (r.slotKinds[size_t(slot)] != kControlEmpty)
            racers[size_t(slot)].GetCar().progress.finishOrder = r.places[size_t(slot)];
    }

    // 15. The camera.
    ResetCamera();

    // 16. Pause menu and the race view.
    r.pauseCursor = 0;
    r.pauseTitleColour = 0x00FFFFFF;
    r.pauseColours.fill(0x00FFFFFF);
    r.raceView = 4;
    const int savedView = GameOptions().GetViewMode();
    if (std::find(kRaceViews.begin(), kRaceViews.end(), savedView) != kRaceViews.end()) r.raceView = savedView;
    if (id == kSceneReplayFile || id == kSceneEnding) r.raceView = kCameraDirector;
    if (id == kSceneAttractDemo) r.raceView = kCameraDirectorDemo;

    // 17. The countdown.
    r.phase = r.resumePhase = kRaceCountdown;
    r.restartFlag = 0;

    // 19. A network race waits for its players first.
    if (networkRace) {
        network.SetNetPhase(3);
        r.phase = r.resumePhase = kRaceWaiting;
    }

    // 20 and 21. Record this race (the ghost race keeps its replay's rounds), or play one.
    if (id == kSceneRace && !networkRace) {
        bank.BeginRecording(course, mode, recordedRounds);
        for (int slot = 0; slot < kRaceSlots; ++slot) {
            const SlotPlan& plan = plans[size_t(slot)];
            if (mode == kGameOneCar && slot != local) continue;
            bank.SetTrackInfo(ReplayTrackOf(slot), plan.machine, plan.transmission, plan.name);
        }
    }
    r.replayFrame = 0;
    bank.BuildReplayList();

    // 22. The ending: the winner's picture when the championship was won.
    r.endingTimer = 0;
    r.endingWinner = setup.finalRank == 0 ? 1 : 0;

    // 23. Staff roll, retry menu, save menu.
    r.staffAlpha.fill(0x00FFFFFF);
    InitRetryMenu();
    r.menuChosen = -1;
    r.menuCounter = 0;
    r.savePage = 0;

    // 24. The network players' names.
    if (id == kSceneRace && networkRace) CreateNetworkNameList();

    // 25. Music: the ending's, the player's for the demo, else the start jingle (the race music
    // starts with the start sign).
    if (id == kSceneEnding) {
        services.PlayMusic(kEndingMusic, 0, kMusicFromSilence);
        services.MuteCues();
    } else if (id == kSceneAttractDemo) {
        services.PlayMusic(kUserMusicIndex, 0, kMusicFromSilence);
    } else {
        services.PlayCue(kStartCue);
    }

    // 26.
    ResetCourseMovingObject();
    scene.phase = kPhaseUpdate;
}

int ReplayTrackOf(int slot) {
    return SceneState().race.gameMode == kGameEightCars ? std::clamp(slot, 0, kReplayTracks - 1) : 0;
}
