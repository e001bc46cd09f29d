// A digest of whole races, for checking that a change meant to leave the race as it was (a
// refactoring, a faster way to the same result) does: every car must come out of every step bit
// for bit the same. Each course is raced in the race screen, headless,
// as several races (eight computer-driven cars under two seeds and two machines, eight cars with
// the player on the keys, a time trial on the keys), and every car's state,
// the race's clock and places, the sound cues and the effect particles are hashed after every
// step. Build it on both sides of a change and compare the lines. A figure tool, not a test: run
// it by hand.
//
//     build/race_digest          every course
//     build/race_digest 4 7      courses 4 and 7

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "core/game_options.h"
#include "core/game_random.h"
#include "core/input.h"
#include "core/scene_state.h"
#include "race/replay_bank.h"
#include "render/particle_pool.h"
#include "screens/race/camera.h"
#include "screens/race/race_scene.h"
#include "screens/race/race_services.h"
#include "screens/race/race_state.h"
#include "tests/race/key_driver.h"
#include "tests/support/race_entry.h"

namespace {

// FNV-1a over the bytes of plain values, one field at a time (no padding is read).
struct Digest {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    template <class T>
    void operator()(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&value, sizeof value);
    }
};

Digest g_cues;

class DigestServices final : public CRaceServices {
public:
    void PlayCue(int effect) override { g_cues(effect); }
    void ShowLoadingPicture(int, int) override {}
    const char* LoadRaceResources(int, int, std::span<const int>) override { return nullptr; }
    void UnloadRaceResources(int, int) override {}
    int64_t Now() override { return 1'700'000'000; }
    void WriteRecord() override {}
};

void HashCar(Digest& d, const CCar& c) {
    d(c.controlKind), d(c.autopilot), d(c.steeringInput), d(c.throttle), d(c.brake), d(c.buttons);
    d(c.position), d(c.previousPosition), d(c.loadOffset), d(c.heading), d(c.pitch), d(c.roll);
    d(c.previousHeading), d(c.previousPitch), d(c.previousRoll), d(c.shownPitch), d(c.shownRoll);
    d(c.courseHeading), d(c.sideSlope), d(c.sway), d(c.orientation);
    d(c.rpm), d(c.shownRpm), d(c.driveTorque), d(c.wheelTorque), d(c.frontForce), d(c.rearForce);
    d(c.ratioFactor), d(c.clutch), d(c.clutchStore), d(c.speed), d(c.acceleration), d(c.frontLoad), d(c.rearLoad);
    d(c.frontGrip), d(c.rearGrip), d(c.frontResistance), d(c.rearResistance), d(c.frontSideDrag);
    d(c.rearSideDrag), d(c.frontSideForce), d(c.rearSideForce), d(c.loadShare), d(c.frontSplit), d(c.rearSplit);
    d(c.yawMoment), d(c.steeringApplied), d(c.gear), d(c.previousGear), d(c.lateralMove);
    d(c.cornerOffset), d(c.cornerWorld), d(c.cornerPrevious), d(c.groundResult), d(c.onPrimaryGround);
    d(c.wallHit), d(c.wallPoint), d(c.wallDirection), d(c.cornerHeight), d(c.groundNormal);
    d(c.wheelSpin), d(c.wheelTurn), d(c.throttleAnim), d(c.throttlePhase);
    d(c.mode), d(c.previousMode), d(c.modeCooldown), d(c.modeCooldownLength), d(c.boostCounter);
    d(c.boostStageTwoCounter), d(c.boostLength), d(c.boostCooldown), d(c.boostFlameTimer), d(c.boostTorque);
    d(c.boostCharges), d(c.boostsUsed), d(c.detailLevel), d(c.visible), d(c.offView), d(c.smokeTrails);
    d(c.engineLevel), d(c.brakeLevel), d(c.tyreLevel), d(c.rumbleLevel), d(c.grateLevel);
    d(c.wallCueCooldown), d(c.bumpCueCooldown), d(c.skidTimer), d(c.stepCount);
    const CCourseProgress& p = c.progress;
    d(p.currentGate), d(p.previousGate), d(p.onLine), d(p.nextCheckpoint), d(p.lastCheckpoint);
    d(p.checkpointBefore), d(p.checkpointPassed), d(p.laps), d(p.validLap), d(p.invalidLap), d(p.gatesRun);
    d(p.started), d(p.finished), d(p.finishOrder), d(p.crossing), d(p.lapCorrectionMs), d(p.distanceToNextGate);
}

void HashRace(Digest& d) {
    const CRaceState& r = RaceState();
    d(r.phase), d(r.remainingTime), d(r.totalFrames), d(r.lapsDone), d(r.lapFrames), d(r.lapCorrections);
    d(r.invalidLapCount), d(r.places), d(r.computerPlaces), d(r.finished), d(r.cheerLevel);
    for (const CRacer& racer : Racers()) HashCar(d, racer.GetCar());
    for (const CParticlePool* pool : {&BurstParticles(), &DebrisParticles(), &FlashParticles()}) {
        d(pool->LiveCount());
        for (int i = 0; i < CParticlePool::kCapacity; ++i) {
            const CParticle& p = pool->Slot(i);
            if (p.kind == CParticlePool::kFree) continue;
            d(i), d(p.kind), d(p.position), d(p.velocity), d(p.baseSize), d(p.drawnSize), d(p.age), d(p.lifetime);
        }
    }
}

enum class Driver { Computer, Keys };

struct RaceRun {
    const char* name;
    int gameMode;
    Driver driver;
    unsigned seed;
    int machineOffset;  // the player's machine: (course x 7 + offset) mod 15
};

constexpr RaceRun kRuns[] = {
    {"eight cars, computer, seed 11", kGameEightCars, Driver::Computer, 11, 0},
    {"eight cars, computer, seed 12345", kGameEightCars, Driver::Computer, 12345, 4},
    {"eight cars, keys", kGameEightCars, Driver::Keys, 77, 9},
    {"time trial, keys", kGameOneCar, Driver::Keys, 5, 2},
};

// Steps after the goal, while the computer drives the player's car on.
constexpr int kAfterGoal = 300;
constexpr int kStepLimit = 5 * 60 * 60;

DigestServices g_services;

void ReleaseKeys() {
    std::memset(InputState().keys, 0, sizeof InputState().keys);
    InputState().joy = {};
}

uint64_t RunRace(int course, const RaceRun& run, int& steps) {
    GameSrand(run.seed);
    CreateReplayBank();
    SetRaceServices(&g_services);
    RaceTestSwitches() = {};
    RaceTestSwitches().autopilot = run.driver == Driver::Computer ? 1 : 0;
    RaceTestSwitches().laps = 3;
    GameOptions().SetViewMode(4);
    ReleaseKeys();
    SavePreviousInput();
    const int machine = (course * 7 + run.machineOffset) % kMachineCount;
    EnterRaceScene(kSceneRace, course, machine, run.gameMode, kRaceSingle);
    const CSceneState& scene = SceneState();

    race_test::KeyDriver keys(machine);
    Digest d;
    g_cues = Digest{};
    int afterGoal = 0;
    for (steps = 0; steps < kStepLimit && afterGoal < kAfterGoal && scene.phase == kPhaseUpdate; ++steps) {
        ReleaseKeys();
        if (run.driver == Driver::Keys) {
            CControlState wanted{};
            keys.Drive(Racers()[size_t(LocalSlot())].GetCar(), GetCourseData(course), wanted);
            if (wanted.steering < 0) InputState().keys[key::Left] = 0x80;
            if (wanted.steering > 0) InputState().keys[key::Right] = 0x80;
            if (wanted.accelerator > 0) InputState().keys[key::Z] = 0x80;
            if (wanted.brake > 0) InputState().keys[key::A] = 0x80;
        }
        MapControls();
        UpdateRaceScene();
        UpdateCamera();
        SavePreviousInput();
        HashRace(d);
        const int phase = RaceState().phase;
        if (phase == kRaceTimeOver) break;
        if (phase >= kRaceGoal) ++afterGoal;
    }
    d(g_cues.h);
    SetRaceServices(nullptr);
    return d.h;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> courses;
    for (int i = 1; i < argc; ++i) courses.push_back(std::atoi(argv[i]));
    if (courses.empty())
        for (int c = 0; c < kCourseCount; ++c) courses.push_back(c);
    Digest all;
    for (int course : courses) {
        if (course < 0 || course >= kCourseCount) {
            std::fprintf(stderr, "race_digest: no course %d\n", course);
            return 2;
        }
        for (const RaceRun& run : kRuns) {
            int steps = 0;
            const uint64_t h = RunRace(course, run, steps);
            all(h);
            std::printf("course %2d  %-34s %6d steps  %016llx\n", course, run.name, steps, (unsigned long long)h);
        }
    }
    std::printf("all %016llx\n", (unsigned long long)all.h);
    return 0;
}
