// The race screen's step: the work common to every step, the fourteen race phases, and the leave
// handler.

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "core/frame_timer.h"
#include "core/game_options.h"
#include "core/input.h"
#include "core/scene_state.h"
#include "race/best_time_table.h"
#include "race/race_hooks.h"
#include "race/replay_bank.h"
#include "render/draw2d.h"
#include "screens/race/race_effects.h"
#include "render/render_frame.h"
#include "screens/race/camera.h"
#include "screens/menu_widgets.h"
#include "screens/race/name_labels.h"
#include "screens/race/race_hud.h"
#include "screens/race/race_network.h"
#include "screens/race/race_positions.h"
#include "screens/race/race_scene.h"
#include "screens/race/race_services.h"
#include "screens/race/race_state.h"
#include "screens/save_failure.h"

namespace {

// The scene that Leave receives on the exits that go back rather than restart the race, run
// another round or play the ending.
constexpr int kPressStart = 1;

// Sound effects and music of the race.
constexpr int kCueCountdown = 86, kCueStart = 85, kCueValidLap = 82, kCueInvalidLap = 84, kCuePause = 3;
constexpr int kCueMenuMove = 36, kCueResume = 93, kCueChoice = 20, kCuePage = 13, kCueUnlock = 19;
// The music index PlayMusic gets when racing starts, outside the ending and the attract demo.
constexpr int kUserMusicIndex = 10000;
constexpr int kFromSilence = -9600;
// The looped-sound channel whose value StepCheer sets to the cheer level every step.
constexpr int kCheerChannel = 4;

// Strengths handed to StartAfterImageBlur; stage two is tested first, so it wins when both
// counters run.
constexpr int kBlurStageTwo = 224, kBlurBoost = 180;
// The countdown stops falling one below this, and on reaching it the digit is hidden; the cues
// come every 60 steps before.
constexpr int kCountdownHidden = -90;
constexpr int kLapBannerSteps = 90, kLapFlashSteps = 45;
constexpr int kGoalSteps = 180;
// The result banner fades in over its first 64 steps, fades out after step 416, and ends after
// step 480 or on confirm.
constexpr int kBannerFadeSteps = 64, kBannerFadeOutFrom = 416, kBannerSteps = 480;
constexpr int kTimeOverSteps = 240, kGameOverSteps = 240;
constexpr int kTableFadeSteps = 64;
// After a menu row is chosen, the choice takes effect at counter 46, while the HUD alpha keeps
// rising up to counter 60.
constexpr int kMenuSaveStep = 46, kMenuFadeSteps = 60;
constexpr int kSavePages = 10;
// A network race waits at most this long for every player to be ready, and after its own goal
// for every player to finish, so that one lost player cannot hold the others for ever.
constexpr int kReadyWaitSteps = 60 * 60;
constexpr int kFinishWaitSteps = 120 * 60;

// Alpha words keep alpha in the top byte, so 0x02000000 raises alpha by 2 and the limits below cap
// it at 0x80 or 0xB0.
constexpr uint32_t kAlphaStep2 = 0x02000000;
constexpr uint32_t kBannerAlphaMax = 0x80000000;
constexpr uint32_t kMenuAlphaMax = 0xB0000000;
// The least a pause row that is not selected fades to: alpha 0x60 with white colour bits.
constexpr uint32_t kPauseItemFloor = 0x60FFFFFF;

constexpr int kEndingMusicFadeStep = 2572, kEndingUnlockStep = 2580, kEndingLastStep = 2700;
constexpr int kEndingFadeMs = 2000;
constexpr int kUnlockChampion = 9, kUnlockChampionMachine9 = 10, kMachineOfSecondUnlock = 9;

constexpr int kKeyF5 = 0x3F;

// Each accessor goes back to the global one on every call, so a network installed with
// SetRaceNetwork is seen at once.
CRaceState& R() { return RaceState(); }
CSceneState& Scene() { return SceneState(); }
CRaceServices& Services() { return RaceServices(); }
CRaceNetwork& Net() { return RaceNetwork(); }
CReplayBank& Bank() { return *ReplayBank(); }
CRacer& LocalRacer() { return Racers()[size_t(LocalSlot())]; }
CCar& LocalCar() { return LocalRacer().GetCar(); }

int GameMode() { return Scene().race.gameMode; }
bool NetworkGame() { return GameMode() == kGameNetworkHost || GameMode() == kGameNetworkGuest; }
bool ReplayScene() { return IsReplayScene(Scene().current); }

// Leave only records the next scene and the leave phase; the calling phase runs to its end within
// the same step.
void Leave(int next) {
    Scene().next = next;
    Scene().phase = kPhaseLeave;
}

// Ends any championship: the round and every slot's points go back to zero.
void ClearRoundRecord() {
    CRaceSetup& setup = Scene().race;
    setup.round = 0;
    for (int32_t& p : setup.points) p = 0;
}

// Adds step (units of 2^24) to the alpha of a word, never past limit.
void RaiseAlpha(uint32_t& word, uint32_t step, uint32_t limit) { word = word > limit - step ? limit : word + step; }

// Whether a slot's car is driven from the playback tracks.
bool ReplayDriven(int slot) {
    // Replay control applies only in replay scenes and game modes up to kGameOneCar; elsewhere
    // slotKinds is not consulted.
    if (!ReplayScene() || GameMode() > kGameOneCar) return false;
    return R().slotKinds[size_t(slot)] == kControlReplay;
}

int32_t TimeInMs(int32_t frames, int32_t correction) {
    // For example 1 minute, 2 seconds and 345 ms give 62345.
    const RecordTime t = FramesToTime(frames, correction);
    return t.minutes * 60000 + t.seconds * 1000 + t.milliseconds;
}

// ---- common work ---------------------------------------------------------------------------

void StepCheer() {
    // The pulse counts down by one each step and pushes the level up by pulse / 10 + 1 while it
    // lasts; once it is zero the level drops by 4 per step, never below 0. For example, a pulse of
    // 64 next step is 63 and adds 7.
    CRaceState& r = R();
    if (r.cheerPulse > 0) --r.cheerPulse;
    if (r.cheerPulse == 0)
        r.cheerLevel -= 4;
    else
        r.cheerLevel += r.cheerPulse / 10 + 1;
    r.cheerLevel = std::max(0, r.cheerLevel);
    Services().SetLoopedSoundValue(kCheerChannel, r.cheerLevel);
}

// The light moves towards the course's set, or its tunnel set while the local car is at a tunnel
// point; before the car has reached a point (index -1) the normal set.
void StepLighting() {
    CRaceState& r = R();
    const int course = Scene().race.course;
    const CourseLighting& light = CourseLightingOf(course);
    const CCourseData& data = GetCourseData(course);
    const int point = LocalCar().progress.currentGate;
    // The index is bounds-checked against the course's points, and the marker is a float, so it is
    // compared within 1e-4 rather than for equality.
    const bool tunnel = point >= 0 && size_t(point) < data.points.size() &&
                        std::fabs(data.points[size_t(point)].marker - kMarkerTunnel) < 1e-4f;
    const std::array<Vec3, 3>& target = tunnel ? light.tunnel : light.normal;
    CSceneLight& scene = SceneLight();
    for (size_t i = 0; i < 3; ++i) {
        // Each step the colour covers 30% of the remaining distance to the target: from 0 towards
        // 1 it reads 0.3, 0.51, 0.657 and so on.
        r.lightColours[i] = r.lightColours[i] + (target[i] - r.lightColours[i]) * 0.3f;
        scene.colourScale[i] = {r.lightColours[i].x, r.lightColours[i].y, r.lightColours[i].z, 1.0f};
    }
    Matrix view = *GetViewMatrix();
    // The translation row is zeroed, so only the view's rotation turns the course's light
    // direction into view space.
    view.m[3][0] = view.m[3][1] = view.m[3][2] = 0;
    r.lightDirection = Normalized(Vec3TransformNormal(light.direction, view));
    scene.direction = {r.lightDirection.x, r.lightDirection.y, r.lightDirection.z, scene.direction.w};
}

void StepEffects() {
    const CCar& car = LocalCar();
    // The screen burst follows the stage-two counter in every phase. The after-image starts again
    // only while racing or paused; other phases only let it run down.
    StepScreenBurst(car.boostStageTwoCounter > 0);
    const int phase = R().phase;
    if (phase == kRaceRacing || phase == kRacePause) {
        if (car.boostStageTwoCounter > 0)
            StartAfterImageBlur(kBlurStageTwo);
        else if (car.boostCounter > 0)
            StartAfterImageBlur(kBlurBoost);
        else
            TickAfterImageBlur();
    } else {
        TickAfterImageBlur();
    }
}

// The time-over or network-drop phase: the loops pause and the time-over music plays.
void EndRaceEarly(int phase) {
    CRaceState& r = R();
    // Resets the phase timer, so PhaseTimeOver counts its 240 steps from here; the same step also
    // serves network drops.
    r.phase = phase;
    r.phaseTimer = 0;
    Services().PauseLoopedSounds();
    Services().StopMusic();
    Services().PlayMusic(kMusicTimeOver, 0, kFromSilence);
}

// A network race whose session ended becomes the network-drop phase.
void CheckNetworkDrop() {
    const CRaceState& r = R();
    if (!NetworkGame()) return;
    // Only these phases are watched. Once the drop phase is entered it is no longer watched, so
    // EndRaceEarly does not run again.
    const bool watched = r.phase == kRaceWaiting || r.phase == kRaceCountdown || r.phase == kRaceRacing ||
                         r.phase == kRaceGoal;
    if (watched && !Net().IsSessionActive()) EndRaceEarly(kRaceNetworkDrop);
}

// ---- racers --------------------------------------------------------------------------------

// Playback input of the replay-driven cars; false when the replay has ended (the screen leaves).
bool PlaybackInput() {
    CRaceState& r = R();
    // Outside replay playback this reports true and does nothing.
    if (!ReplayScene() || GameMode() > kGameOneCar) return true;
    // When the playback runs out of records the screen leaves and the caller must skip the rest of
    // its step, which is why every caller returns on false.
    if (r.replayFrame >= Bank().GetRecordCount()) {
        Leave(kPressStart);
        return false;
    }
    for (int slot = 0; slot < kRaceSlots; ++slot) {
        if (!ReplayDriven(slot)) continue;
        CReplayFrame frame{};
        Bank().GetFrameInput(r.replayFrame, ReplayTrackOf(slot), frame);
        Racers()[size_t(slot)].ApplyReplayInput(frame);
    }
    return true;
}

// Every step the local car's status and this machine's time and places are packed for sending. A
// guest then takes the host's time and places. Each remote slot is stepped from the last received
// status.
void UpdateNetworkRacers() {
    CRaceState& r = R();
    CRaceNetwork& net = Net();
    const CCar& car = LocalCar();
    const CCourseProgress& pr = car.progress;
    const int local = LocalSlot();
    CRaceNetStatus status;
    status.place = r.places[size_t(local)];
    status.mode = car.mode;
    const float steering = ControlState().steering;
    // Stick values beyond half a turn count as steering: above 0.5 is 2 (right), below -0.5 is 1
    // (left), between them 0.
    status.steering = steering > 0.5f ? 2 : steering < -0.5f ? 1 : 0;
    status.boost = car.boostStageTwoCounter >= 1 ? 2 : car.boostCounter > 0 ? 1 : 0;
    status.started = pr.started;
    status.finishedNow = r.finishedThisStep;
    // Only the host ranks the cars: every machine says for as long as the race lasts that its
    // car has finished, so that a lost block cannot hide it.
    status.finished = pr.finished;
    status.laps = pr.laps;
    // The invalid lap count is sent in 0-7, so it wraps after 7.
    status.invalidLaps = r.invalidLapCount & 7;
    status.pointIndex = pr.currentGate;
    status.x = car.position.x;
    status.z = car.position.z;
    status.yaw = car.heading;
    status.speed = float(car.speed);
    status.tieBreak = pr.distanceToNextGate;
    net.PackCarStatus(status);
    net.PackRaceSettings(r.remainingTime, r.places);

    if (GameMode() == kGameNetworkGuest) {
        // A host in the drop phase sets the guest's time to 0, which CountdownCuesAndGoal turns
        // into time over. A host time of 50 or less is not taken, and the guest keeps the last
        // value it took.
        if (net.HostPhase() == kRaceNetworkDrop)
            r.remainingTime = 0;
        else if (net.HostRemainingTime() > 50)
            r.remainingTime = net.HostRemainingTime();
        for (int slot = 0; slot < kRaceSlots; ++slot)
            r.places[size_t(slot)] = std::clamp(net.HostPlace(slot), 0, kRaceSlots - 1);
    }
    for (int slot = 0; slot < kRaceSlots; ++slot) {
        if (r.slotKinds[size_t(slot)] != kControlRemote) continue;
        const CRaceNetSlot player = net.Slot(slot);
        CRemoteCarRecord record;
        record.mode = std::clamp(player.mode, 0, 3);
        record.steering = player.steering;
        record.boostState = player.boost;
        record.x = player.x;
        record.z = player.z;
        record.yaw = player.yaw;
        record.speed = player.speed;
        record.gateDistance = player.tieBreak;
        record.laps = player.laps;
        // A point index beyond this course's gate count becomes -1; a received -1 passes through
        // as -1.
        record.gate = player.pointIndex < r.line.gateCount ? player.pointIndex : -1;
        record.started = player.started;
        // Either flag is enough, so a finish sent only in the step it happened still marks the car
        // as finished.
        record.finished = player.finished || player.finishedNow;
        CRacer& racer = Racers()[size_t(slot)];
        // The controls go in before the car steps, and the received state then overwrites the
        // simulated position, so the remote car ends each step where its machine said.
        racer.ApplyRemoteControls(record);
        racer.Update();
        racer.ApplyRemoteState(record);
    }
}

// Steps every racer of the race; false when a replay ended and the screen leaves.
bool StepRacers() {
    // PlaybackInput runs first, so replay-driven cars have their inputs before any car steps; on
    // false nothing else in the step runs.
    CRaceState& r = R();
    const CSceneState& scene = Scene();
    if (!PlaybackInput()) return false;

    CRacer& local = LocalRacer();
    local.Update();
    local.GetCar().UpdateEngineSound();
    // After the goal the computer drives the player's car on; a replayed car keeps its track,
    // which records who drove it.
    if (r.phase == kRaceGoal && local.GetCar().controlKind == kControlLocal) local.SetAutopilot(true);

    if (scene.current == kSceneRace && scene.race.raceType == kRaceGhost) {
        CRacer& ghost = Racers()[1];
        // The ghost follows replay track 0 while records remain; its simulated position is then
        // replaced by the recorded one. After the recording ends it drives on autopilot.
        if (r.replayFrame < Bank().GetRecordCount()) {
            CReplayFrame frame{};
            Bank().GetFrameInput(r.replayFrame, 0, frame);
            ghost.ApplyReplayInput(frame);
            ghost.Update();
            Bank().GetFramePosition(r.replayFrame, 0, frame);
            Bank().GetFrameExtra(r.replayFrame, 0, frame);
            ghost.ApplyReplayPosition(frame);
        } else {
            ghost.SetAutopilot(true);
            ghost.Update();
        }
    }

    if (GameMode() == kGameEightCars) {
        for (int slot = 0; slot < kRaceSlots; ++slot)
            if (slot != LocalSlot() && r.slotKinds[size_t(slot)] != kControlEmpty) Racers()[size_t(slot)].Update();
    } else if (NetworkGame()) {
        UpdateNetworkRacers();
    }
    return true;
}

// Every step of the countdown the cars stand on their grid places.
void HoldOnGrid() {
    // Runs after the racers have stepped, so each car is put back on its grid position and no
    // countdown step moves it.
    CRaceState& r = R();
    for (int slot = 0; slot < kRaceSlots; ++slot)
        if (r.slotKinds[size_t(slot)] != kControlEmpty) Racers()[size_t(slot)].SetPosition(r.grid[size_t(slot)].position);
}

void ComputePositions() {
    CRaceState& r = R();
    const int mode = GameMode();
    // Places are ranked only where this machine knows every car: eight-car races and the network
    // host. Guests take the host's places in UpdateNetworkRacers.
    if (mode != kGameEightCars && mode != kGameNetworkHost) return;
    std::array<CRaceStanding, 8> cars;
    bool any = false;
    for (int slot = 0; slot < kRaceSlots; ++slot) {
        const int kind = r.slotKinds[size_t(slot)];
        // Eight-car races rank every occupied slot; the host ranks only human-driven cars, local
        // or remote.
        const bool considered = mode == kGameEightCars ? kind != kControlEmpty
                                                       : (kind == kControlLocal || kind == kControlRemote);
        if (!considered) continue;
        any = true;
        const CCourseProgress& pr = Racers()[size_t(slot)].GetCar().progress;
        CRaceStanding& c = cars[size_t(slot)];
        c.considered = true;
        c.drivenHere = kind != kControlRemote;
        c.finished = r.finished[size_t(slot)] != 0;
        c.finishPlace = r.places[size_t(slot)];
        c.started = pr.started != 0;
        c.laps = pr.laps;
        c.point = pr.currentGate;
        c.distanceToNext = pr.distanceToNextGate;
    }
    // When ComputeRacePlaces reports false, places, finish flags and finishedThisStep stay as they
    // were.
    if (!any || !ComputeRacePlaces(cars, r.places)) return;
    const int local = LocalSlot();
    r.finishedThisStep = 0;
    for (int slot = 0; slot < kRaceSlots; ++slot) {
        if (!cars[size_t(slot)].considered) continue;
        CCar& car = Racers()[size_t(slot)].GetCar();
        car.progress.finishOrder = r.places[size_t(slot)];
        // The finish is latched once per slot; finishedThisStep marks only the step in which the
        // local car's latch was set.
        if (car.progress.finished && !r.finished[size_t(slot)]) {
            r.finished[size_t(slot)] = 1;
            if (slot == local) r.finishedThisStep = 1;
        }
        if (slot != local)
            r.computerPlaces[size_t(slot)] =
                r.places[size_t(slot)] - (r.places[size_t(local)] < r.places[size_t(slot)] ? 1 : 0);
    }
}

void StepTimers() {
    CRaceState& r = R();
    // The clocks stop once every lap is done; both counters saturate at kRaceTimerLimit.
    if (r.lapsDone >= r.lapsTotal) return;
    r.totalFrames = std::min(r.totalFrames + 1, kRaceTimerLimit);
    // The lap index is clamped, so laps past the table add into its last entry.
    int32_t& lap = r.lapFrames[size_t(std::clamp(r.lapsDone, 0, kRaceLapEntries - 1))];
    lap = std::min(lap + 1, kRaceTimerLimit);
    // The remaining time falls only offline and outside replay files; a guest takes it from the
    // host and a host only adds bonuses.
    if (!NetworkGame() && Scene().current != kSceneReplayFile && r.remainingTime > 0) --r.remainingTime;
}

void CheckLap() {
    CRaceState& r = R();
    const CCourseProgress& pr = LocalCar().progress;
    const size_t lap = size_t(std::clamp(r.lapsDone, 0, kRaceLapEntries - 1));
    // The grid lies behind the line: the pass from the grid starts the first lap, and every later
    // valid pass ends one and adds the lap bonus. The time limit covers the run-up and the whole
    // first lap.
    const bool valid = pr.validLap && pr.laps >= 2 && r.lapsDone < r.lapsTotal;
    const bool invalid = pr.invalidLap && r.lapsDone < r.lapsTotal;
    if (valid) {
        // lap is the index before lapsDone is increased, so the times recorded here belong to the
        // lap just finished.
        r.lapCorrections[lap] = int32_t(pr.lapCorrectionMs);
        if (Scene().current == kSceneRace) {
            // A best lap accepted at any position adds cheer and marks only this lap in lapRecord,
            // clearing earlier marks.
            if (SubmitBestLap(Services().Now(), r.lapFrames[lap], r.lapCorrections[lap]) >= 0) {
                r.cheerPulse += 64;
                r.lapRecord.fill(0);
                r.lapRecord[lap] = 1;
            }
        }
        ++r.lapsDone;
        // Offline the bonus goes straight onto the clock; in network races the host adds it below,
        // for every player.
        if (!NetworkGame()) r.remainingTime += r.validLapBonus;
        Services().PlayCue(kCueValidLap);
        r.cheerPulse += 64;
        r.lapBannerKind = 1;
        r.lapFlashTimer = kLapFlashSteps;
    } else if (invalid) {
        // An invalid pass does not end the lap: lapsDone stays and the lap's frame counter keeps
        // running, while its time at this pass is stored apart.
        r.invalidLapFrames[lap] = r.lapFrames[lap];
        r.invalidLapCorrections[lap] = int32_t(pr.lapCorrectionMs);
        ++r.invalidLapCount;
        if (!NetworkGame()) r.remainingTime += r.invalidLapBonus;
        Services().PlayCue(kCueInvalidLap);
        r.lapBannerKind = 0;
    }
    if (valid || invalid) r.lapBannerTimer = kLapBannerSteps;

    // The host's clock also grows with the laps the other players run.
    if (GameMode() == kGameNetworkHost) {
        // At most one bonus of each kind per step. netLapCounter follows the highest lap count of
        // any active slot: with it at 3, the first slot to reach 4 laps adds a bonus and sets it
        // to 4, and another slot reaching 4 later adds none.
        if (Net().AnySlotAbove(r.netLapCounter)) {
            r.remainingTime += r.validLapBonus;
            ++r.netLapCounter;
        }
        // The invalid bonus is counted among the slots whose laps equal netLapCounter, against
        // netInvalidCounter.
        if (Net().SlotAbove(r.netLapCounter, r.netInvalidCounter)) {
            r.remainingTime += r.invalidLapBonus;
            ++r.netInvalidCounter;
        }
    }
}

void ReachGoal() {
    CRaceState& r = R();
    CReplayBank& bank = Bank();
    r.phase = kRaceGoal;
    r.phaseTimer = 0;
    r.waitSteps = 0;
    int32_t lapsMs = 0;
    for (int i = 0; i < std::min(r.lapsDone, kRaceLapEntries); ++i)
        lapsMs += TimeInMs(r.lapFrames[size_t(i)], r.lapCorrections[size_t(i)]);
    r.totalCorrection = std::max(0, TimeInMs(r.totalFrames, 0) - lapsMs);

    // The replay header keeps the first 16 laps.
    bank.SetHeaderPair(r.totalFrames, r.totalCorrection);
    for (int i = 0; i < std::min(r.lapsDone, kReplayLapEntries); ++i) {
        bank.SetLapTime(i, r.lapFrames[size_t(i)], r.lapCorrections[size_t(i)]);
        bank.SetSplitTime(i, r.invalidLapFrames[size_t(i)], r.invalidLapCorrections[size_t(i)]);
    }
    if (Scene().current == kSceneRace) {
        // SubmitRaceTime's result 0 adds the largest cheer, and any result of 0 or more sets the
        // record flag. Records are submitted and written only in the normal race scene.
        const int position =
            SubmitRaceTime(Services().Now(), r.totalFrames, r.totalCorrection, LocalCar().boostsUsed, r.lapsDone);
        if (position == 0) r.cheerPulse += 256;
        if (position >= 0) r.recordFlag = 1;
        Services().WriteRecord();
    }
    Services().PauseLoopedSounds();
    Services().StopMusic();
    r.cheerPulse += 128;
    Services().PlayMusic(kMusicGoal, 0, kFromSilence);
    // Cues stay muted until the save menu or the screen's exit unmutes them.
    Services().MuteCues();
}

void CountdownCuesAndGoal() {
    CRaceState& r = R();
    // The countdown falls until -91 and stays there, so each case below fires once. At 60 steps a
    // second it goes 180 → 3, 120 → 2, 60 → 1, 0 → start cue, -90 → digit hidden.
    if (r.countdown > kCountdownHidden - 1) --r.countdown;
    switch (r.countdown) {
    case 180: Services().PlayCue(kCueCountdown); r.countdownDigit = 3; break;
    case 120: Services().PlayCue(kCueCountdown); r.countdownDigit = 2; break;
    case 60: Services().PlayCue(kCueCountdown); r.countdownDigit = 1; break;
    case 0: Services().PlayCue(kCueStart); r.countdownDigit = 0; break;
    case kCountdownHidden: r.countdownDigit = -1; break;
    default: break;
    }
    // The goal is checked before the time, so when both happen in one step time over replaces the
    // goal phase.
    if (r.lapsDone == r.lapsTotal && (r.phase == kRaceCountdown || r.phase == kRaceRacing)) ReachGoal();
    if (r.remainingTime <= 0 && r.phase != kRaceTimeOver) EndRaceEarly(kRaceTimeOver);
}

void PauseRequest() {
    CRaceState& r = R();
    const int id = Scene().current;
    if (id == kSceneEnding || GameMode() > kGameOneCar) return;
    if (r.phase != kRaceCountdown && r.phase != kRaceRacing && r.phase != kRaceGoal) return;
    // resumePhase is recorded every step of a pausable phase, even without a pause request, so
    // Resume returns to the phase that was running when the pause began.
    r.resumePhase = r.phase;
    if (!ControlState().pauseFlag) return;
    r.phase = kRacePause;
    Services().PauseLoopedSounds();
    Services().PlayCue(kCuePause);
    r.pauseCursor = 0;
    r.pauseTitleColour = kClearWhite;
    r.pauseColours.fill(kClearWhite);
}

void ApplyRaceView() {
    CRaceState& r = R();
    if (ControlState().wFlag) {
        const bool race = Scene().current == kSceneRace;
        const std::array<int, 3>& views = race ? kRaceViews : kReplayViews;
        const auto at = std::find(views.begin(), views.end(), r.raceView);
        // A view missing from the list restarts at the first entry; the last entry wraps to the
        // first.
        const size_t next = at == views.end() ? 0 : (size_t(at - views.begin()) + 1) % views.size();
        r.raceView = views[next];
        // Only the race scene stores the choice in the options; replays change it for this run
        // only.
        if (race) GameOptions().SetViewMode(r.raceView);
    }
    SetCameraMode(r.raceView);
}

void FinishStep() {
    CRaceState& r = R();
    const int id = Scene().current;
    UpdateParticlePools();
    // Replay-driven cars are put on their recorded positions for this frame after every car has
    // stepped.
    for (int slot = 0; slot < kRaceSlots; ++slot) {
        if (!ReplayDriven(slot)) continue;
        CReplayFrame frame{};
        Bank().GetFramePosition(r.replayFrame, ReplayTrackOf(slot), frame);
        Bank().GetFrameExtra(r.replayFrame, ReplayTrackOf(slot), frame);
        Racers()[size_t(slot)].ApplyReplayPosition(frame);
    }
    // Only the race scene records: all eight slots in eight-car races and slot 0 in one-car races.
    if (id == kSceneRace) {
        if (GameMode() == kGameEightCars) {
            for (int slot = 0; slot < kRaceSlots; ++slot)
                Bank().RecordFrame(r.replayFrame, slot, Racers()[size_t(slot)].RecordFrame());
        } else if (GameMode() == kGameOneCar) {
            Bank().RecordFrame(r.replayFrame, 0, LocalRacer().RecordFrame());
        }
    }
    // replayFrame advances once per step whatever the scene, so playback and recording use the
    // same frame index.
    ++r.replayFrame;
}

void SetFixedCameraUnlessDirector() {
    if (R().raceView != kCameraDirector) SetCameraMode(kCameraFixed);
}

// ---- phases --------------------------------------------------------------------------------

void PhaseWaiting() {
    CRaceState& r = R();
    if (CFrameTimer* timer = FrameTimer()) timer->ClearLowRateWarning();
    int players = 0;
    for (int kind : r.slotKinds)
        if (kind == kControlLocal || kind == kControlRemote) ++players;
    // Until the start, places count down from the player count. With 3 players, slots 0-2 read 2,
    // 1, 0 and the rest 0.
    for (int slot = 0; slot < kRaceSlots; ++slot) r.places[size_t(slot)] = std::max(0, players - 1 - slot);
    if (Net().AllSlotsReady()) {
        Net().SetNetPhase(4);
        r.phase = kRaceCountdown;
        r.waitSteps = 0;
        return;
    }
    // Players that never get ready hold the race no longer than this.
    if (++r.waitSteps > kReadyWaitSteps) EndRaceEarly(kRaceNetworkDrop);
}

void PhaseCountdown() {
    CRaceState& r = R();
    if (CFrameTimer* timer = FrameTimer()) timer->ClearLowRateWarning();
    if (!StepRacers()) return;
    HoldOnGrid();
    CountdownCuesAndGoal();
    PauseRequest();
    // Racing begins at -1, one step after the start cue at 0; the countdown goes on falling in
    // PhaseRacing, which hides the digit.
    if (r.phase == kRaceCountdown && r.countdown < 0) {
        r.phase = kRaceRacing;
        const int id = Scene().current;
        if (id != kSceneEnding && id != kSceneAttractDemo) Services().PlayMusic(kUserMusicIndex, 0, kFromSilence);
    }
    ApplyRaceView();
    FinishStep();
    // raceClockFlag is cleared before each phase runs, so it is 1 only after a full countdown or
    // racing step.
    r.raceClockFlag = 1;
}

void PhaseRacing() {
    CRaceState& r = R();
    if (!StepRacers()) return;
    // Places come before the lap check, and finishedThisStep set here is packed by the next step's
    // UpdateNetworkRacers.
    ComputePositions();
    StepTimers();
    CheckLap();
    CountdownCuesAndGoal();
    if (r.lapBannerTimer > 0) --r.lapBannerTimer;
    PauseRequest();
    ApplyRaceView();
    FinishStep();
    r.raceClockFlag = 1;
}

void PhasePause() {
    CRaceState& r = R();
    const int id = Scene().current;
    if (MenuUpPressed()) {
        --r.pauseCursor;
        Services().PlayCue(kCueMenuMove);
    } else if (MenuDownPressed()) {
        ++r.pauseCursor;
        Services().PlayCue(kCueMenuMove);
    }
    RaiseAlpha(r.pauseTitleColour, 0x08000000, 0xFFFFFFFF);
    const int items = PauseMenuItems();
    // The cursor wraps both ways: with 3 rows, up from 0 gives 2 and down from 2 gives 0.
    if (r.pauseCursor < 0) r.pauseCursor = items - 1;
    if (r.pauseCursor >= items) r.pauseCursor = 0;
    for (int i = 0; i < kPauseItems; ++i) {
        uint32_t& c = r.pauseColours[size_t(i)];
        // The selected row rises by 8 of alpha per step to full; the others fall by 8 per step to
        // the floor.
        if (i == r.pauseCursor)
            RaiseAlpha(c, 0x08000000, 0xFFFFFFFF);
        else
            c = c < kPauseItemFloor + 0x08000000 ? kPauseItemFloor : c - 0x08000000;
    }
    if (MenuConfirmPressed()) {
        switch (PauseMenuItem(r.pauseCursor)) {
        case PauseItem::Resume:
            Services().PlayCue(kCueResume);
            r.phase = r.resumePhase;
            break;
        case PauseItem::Retry:
            Services().PlayCue(kCueChoice);
            r.restartFlag = 1;
            Leave(id);
            break;
        case PauseItem::Quit:
            Services().PlayCue(kCueChoice);
            // With two rows, Quit also ends a championship's round record.
            if (items == 2) ClearRoundRecord();
            Leave(kPressStart);
            break;
        }
        // The loops resume on every confirmed row, including Retry and Quit.
        Services().ResumeLoopedSounds();
    }
    SetCameraMode(kCameraFixed);
}

void PhaseTimeOver() {
    CRaceState& r = R();
    const CRaceSetup& setup = Scene().race;
    Net().SetNetPhase(5);
    // Replay-driven cars keep taking their tracks during time over, and a replay ending here also
    // leaves.
    if (!PlaybackInput()) return;
    ++r.phaseTimer;
    if (r.phaseTimer > kTimeOverSteps || MenuConfirmPressed()) {
        Services().StopAllMusic();
        // Only an eight-car championship goes on to the game-over screen; every other race leaves.
        if (setup.gameMode != kGameEightCars || setup.raceType == kRaceSingle) {
            Leave(kPressStart);
        } else {
            r.phase = kRaceGameOver;
            r.phaseTimer = 0;
            LocalCar().StopCueSounds();
            Services().StopMusic();
            Services().PlayMusic(kMusicGameOver, 0, kFromSilence);
            ClearRoundRecord();
        }
    }
    SetCameraMode(kCameraFixed);
    FinishStep();
}

void PhaseGoal() {
    CRaceState& r = R();
    const int id = Scene().current;
    Net().SetNetPhase(6);
    if (!StepRacers()) return;
    // Offline the goal timer runs at once. In network races it waits for every player to finish,
    // or for the wait limit. waitSteps grows only while AllSlotsDone is false, because of
    // short-circuiting.
    if (!NetworkGame() || Net().AllSlotsDone() || ++r.waitSteps > kFinishWaitSteps) ++r.phaseTimer;
    if (r.phaseTimer > kGoalSteps) {
        // The attract demo restarts its own scene instead of showing results.
        if (id == kSceneAttractDemo) {
            Leave(kSceneAttractDemo);
        } else {
            r.phase = kRaceResultBanner;
            r.phaseTimer = 0;
        }
    }
    PauseRequest();
    SetFixedCameraUnlessDirector();
    FinishStep();
}

void PhaseResultBanner() {
    CRaceState& r = R();
    CRaceSetup& setup = Scene().race;
    const int id = Scene().current;
    Net().SetNetPhase(7);
    if (!StepRacers()) return;
    ++r.phaseTimer;
    if (r.phaseTimer <= kBannerFadeSteps) {
        RaiseAlpha(r.hudAlpha, kAlphaStep2, kBannerAlphaMax);
        StepFade(r.fadeColour, 4);
    }
    if (r.phaseTimer > kBannerFadeOutFrom) StepFade(r.fadeColour, -4);
    if (r.phaseTimer > kBannerSteps || MenuConfirmPressed()) {
        r.hudAlpha = kBannerAlphaMax;
        r.fadeColour = kClearWhite;
        Services().StopAllMusic();
        if (id == kSceneReplayFile) {
            Leave(kPressStart);
        } else if (setup.gameMode == kGameEightCars) {
            // pointsBefore keeps the points before this race; each slot then gains the points for
            // its place, clamped into 0-7.
            for (int slot = 0; slot < kRaceSlots; ++slot) {
                r.pointsBefore[size_t(slot)] = setup.points[slot];
                setup.points[slot] += kPositionPoints[size_t(std::clamp(r.places[size_t(slot)], 0, 7))];
            }
            Services().StopMusic();
            Services().PlayMusic(kMusicResults, 0, kFromSilence);
            EnterTablePhase(kRaceResults);
        } else if (NetworkGame()) {
            EnterTablePhase(kRaceNetworkResults);
        } else {
            EnterSaveMenu();
        }
    }
    SetFixedCameraUnlessDirector();
    FinishStep();
}

// The championship table: a slot's standing is the number of slots with more points; the
// player's standing and points are the final rank and points of the championship so far.
void ComputeStandings() {
    CRaceState& r = R();
    CRaceSetup& setup = Scene().race;
    for (int slot = 0; slot < kRaceSlots; ++slot) {
        int standing = 0;
        // Tied slots share a standing: with points 10, 10 and 5 the standings are 0, 0 and 2.
        for (int other = 0; other < kRaceSlots; ++other)
            if (setup.points[other] > setup.points[slot]) ++standing;
        r.standings[size_t(slot)] = standing;
    }
    const int local = LocalSlot();
    setup.finalRank = r.standings[size_t(local)];
    setup.finalPoints = setup.points[local];
}

void PhaseTables() {
    CRaceState& r = R();
    ++r.tableCounter;
    // On the first step of the network results, the active slots and the local one are marked to
    // be shown.
    if (r.phase == kRaceNetworkResults && r.tableCounter == 1) {
        for (int slot = 0; slot < kRaceSlots; ++slot) r.networkShown[size_t(slot)] = Net().Slot(slot).active ? 1 : 0;
        r.networkShown[size_t(LocalSlot())] = 1;
    }
    // Until confirm the table fades in over its first 64 steps; after confirm it fades out, and
    // only once fadeColour is back to kClearWhite does the next table or menu follow.
    if (!r.tableFadeOut) {
        if (r.tableCounter <= kTableFadeSteps) StepFade(r.fadeColour, 4);
        if (MenuConfirmPressed()) r.tableFadeOut = 1;
        return;
    }
    StepFade(r.fadeColour, -4);
    if (r.fadeColour != kClearWhite) return;
    const int phase = r.phase;
    r.tableCounter = 0;
    r.tableFadeOut = 0;
    if (phase == kRaceResults) {
        // A single eight-car race goes straight to the save menu; a championship shows the
        // standings first.
        if (Scene().race.raceType == kRaceSingle) {
            EnterSaveMenu();
        } else {
            ComputeStandings();
            EnterTablePhase(kRaceStandings);
        }
    } else if (phase == kRaceStandings) {
        EnterSaveMenu();
    } else {
        ClearRaceFontGroup(5);
        Leave(kPressStart);
    }
}

// The save and retry menus: the cursor until a row is chosen, then the fade; 46 steps after the
// choice the choice is carried out.
int StepMenu() {
    CRaceState& r = R();
    if (r.menuChosen < 0) {
        const int row = UpdateMenuCursor();
        if (row >= 0) {
            r.menuChosen = row;
            r.menuCounter = 0;
            Services().PlayCue(kCueChoice);
        }
    } else {
        ++r.menuCounter;
    }
    // The HUD alpha rises while the cursor is active and for 60 steps after the choice.
    if (r.menuChosen < 0 || r.menuCounter <= kMenuFadeSteps) RaiseAlpha(r.hudAlpha, kAlphaStep2, kMenuAlphaMax);
    // The chosen row is returned in one step only, when the counter reaches 46; callers act on
    // that step alone.
    return r.menuChosen >= 0 && r.menuCounter == kMenuSaveStep ? r.menuChosen : -1;
}

void NextRound() {
    CRaceSetup& setup = Scene().race;
    ClearRaceFontGroup(5);
    // Races outside an eight-car championship end here and go back.
    if (setup.gameMode != kGameEightCars || setup.raceType == kRaceSingle) {
        ClearRoundRecord();
        Leave(kPressStart);
        return;
    }
    ++setup.round;
    // Rounds still to run restart the same scene, and points and round number are kept.
    if (setup.round < kChampionshipRounds) {
        Leave(Scene().current);
        return;
    }
    // After the last round, restartFlag keeps the machine and course resources loaded through
    // ExitRaceScene. The recording is copied to playback for the ending.
    R().restartFlag = 1;
    ClearRoundRecord();
    Bank().CopyRecordingToPlayback();
    Leave(kSceneEnding);
}

void PhaseSaveReplay() {
    CRaceState& r = R();
    Net().SetNetPhase(8);
    Services().UnmuteCues();
    // The page changes only before a row is chosen, and wraps in both directions over ten pages.
    if (r.menuChosen < 0) {
        if (MenuRightPressed()) {
            r.savePage = (r.savePage + 1) % kSavePages;
            Services().PlayCue(kCuePage);
        } else if (MenuLeftPressed()) {
            r.savePage = (r.savePage + kSavePages - 1) % kSavePages;
            Services().PlayCue(kCuePage);
        }
    }
    const int row = StepMenu();
    if (row < 0) return;
    r.hudAlpha = kMenuAlphaMax;
    if (row > 0) {
        // Row 0 is "NO SAVE"; other rows name slots ten per page, so page 2 row 3 is slot 22.
        const int slot = r.savePage * 10 + row - 1;
        const platform::SaveResult result = Bank().SaveReplay(slot);
        // errno is read right after SaveReplay, so it is the value left by the save.
        ReportReplaySave(slot, result, errno);
        r.replaySaved = result != platform::SaveResult::Failed ? 1 : 0;
        if (!r.replaySaved) {
            // The slot keeps its old file; the line says so and the menu stays up for another
            // choice. A replay written whose directory could not be synced is in its slot: its
            // line says it is not synced to disk, and the race goes on.
            r.menuChosen = -1;
            r.menuCounter = 0;
            return;
        }
    }
    // One-car races offer a retry next; every other mode goes on through NextRound.
    if (GameMode() == kGameOneCar) {
        r.phase = kRaceRetry;
        r.menuChosen = -1;
        r.menuCounter = 0;
        // menuChosen and menuCounter are reset before the retry menu, because StepMenu works on
        // the same fields.
        InitRetryMenu();
    } else {
        NextRound();
    }
}

void PhaseRetry() {
    CRaceState& r = R();
    const int row = StepMenu();
    if (row < 0) return;
    // Yes restarts this scene with its resources kept; No goes through NextRound, which outside a
    // championship clears the record and leaves.
    if (row == kRetryYes) {
        r.restartFlag = 1;
        Leave(Scene().current);
    } else {
        NextRound();
    }
}

void PhaseGameOver() {
    CRaceState& r = R();
    Net().SetNetPhase(8);
    ++r.phaseTimer;
    if (r.phaseTimer > kGameOverSteps || MenuConfirmPressed()) {
        ClearRoundRecord();
        Leave(kPressStart);
        Services().StopAllMusic();
    }
}

void StepEnding() {
    CRaceState& r = R();
    CGameOptions& options = GameOptions();
    const int machine = Scene().race.machine;
    // A staff roll line fades in while endingTimer is within its from-to range and fades out
    // otherwise.
    for (int i = 0; i < kStaffRollLineCount; ++i) {
        const StaffRollLine& line = StaffRollLineOf(i);
        const bool shown = r.endingTimer >= line.from && r.endingTimer <= line.to;
        StepFade(r.staffAlpha[size_t(i)], shown ? 4 : -4);
    }
    if (r.endingTimer == kEndingMusicFadeStep) Services().FadeOutMusic(kEndingFadeMs);
    // After the music fade starts, the HUD alpha rises by 2 per step up to 0xFF.
    if (r.endingTimer > kEndingMusicFadeStep) RaiseAlpha(r.hudAlpha, kAlphaStep2, 0xFF000000);
    // The unlocks come only for a winner, once, at step 2580; the unlock cue plays only if the
    // first unlock is new.
    if (r.endingTimer == kEndingUnlockStep && r.endingWinner) {
        if (!options.IsUnlocked(kUnlockChampion)) {
            options.Unlock(kUnlockChampion);
            Services().PlayCue(kCueUnlock);
        }
        if (machine == kMachineOfSecondUnlock) options.Unlock(kUnlockChampionMachine9);
    }
    // The machine's UnlockB flag is set on every ending step until it reads as set.
    if (!options.IsUnlockedB(machine)) options.UnlockB(machine);
    if (r.endingTimer > kEndingLastStep) Leave(kPressStart);
    ++r.endingTimer;
}

}  // namespace

void EnterTablePhase(int phase) {
    CRaceState& r = R();
    r.phase = phase;
    r.tableCounter = 0;
    r.tableFadeOut = 0;
    // Starts a table at kClearWhite, the value PhaseTables waits for after fading out.
    r.fadeColour = kClearWhite;
}

void EnterSaveMenu() {
    CRaceState& r = R();
    // Starts on page 0 with no row chosen; cues are unmuted again by PhaseSaveReplay.
    r.phase = kRaceSaveReplay;
    r.menuChosen = -1;
    r.menuCounter = 0;
    r.savePage = 0;
    InitSaveMenu();
}

int PauseMenuItems() {
    const CSceneState& scene = SceneState();
    const bool championship = scene.race.gameMode == kGameEightCars && scene.race.raceType != kRaceSingle;
    // Championships, replay files and the attract demo have no Retry row, so their menu is Resume
    // and Quit.
    return championship || scene.current == kSceneReplayFile || scene.current == kSceneAttractDemo ? 2 : 3;
}

PauseItem PauseMenuItem(int cursor) {
    if (PauseMenuItems() == 2) return cursor == 0 ? PauseItem::Resume : PauseItem::Quit;
    return cursor == 0 ? PauseItem::Resume : cursor == 1 ? PauseItem::Retry : PauseItem::Quit;
}

void UpdateRaceScene() {
    CRaceState& r = RaceState();
    CSceneState& scene = SceneState();
    const int id = scene.current;
    // A halted race does no work at all, not even sounds or network sends.
    if (r.phase == kRaceHalted) return;

    // 1-4: sound, the network, the light.
    Services().UpdateLoopedSounds();
    StepCheer();
    // The state is sent each step before the phases run, so it carries what the previous step
    // packed.
    if (Net().HasSession()) Net().SendState();
    StepLighting();
    // 5-7: the HUD's text groups and the effects.
    EnableRaceFontGroups(r.phase);
    StepEffects();
    // 8.
    CheckNetworkDrop();
    // 9, 10.
    r.raceClockFlag = 0;
    // Time over and network drop share one phase step, as do the three tables.
    switch (r.phase) {
    case kRaceWaiting: PhaseWaiting(); break;
    case kRaceCountdown: PhaseCountdown(); break;
    case kRaceRacing: PhaseRacing(); break;
    case kRacePause: PhasePause(); break;
    case kRaceTimeOver:
    case kRaceNetworkDrop: PhaseTimeOver(); break;
    case kRaceGoal: PhaseGoal(); break;
    case kRaceResultBanner: PhaseResultBanner(); break;
    case kRaceResults:
    case kRaceStandings:
    case kRaceNetworkResults: PhaseTables(); break;
    case kRaceSaveReplay: PhaseSaveReplay(); break;
    case kRaceRetry: PhaseRetry(); break;
    case kRaceGameOver: PhaseGameOver(); break;
    default: break;
    }
    // 11-13.
    if (id == kSceneRace) {
        // Only the race scene updates the low-rate warning; the waiting and countdown phases clear
        // it.
        if (CFrameTimer* timer = FrameTimer()) timer->UpdateLowRateWarning();
    } else if (id == kSceneEnding) {
        StepEnding();
    }
    if (KeyNewlyPressed(kKeyF5)) ToggleNameTags();
    // The HUD colour is the bitwise complement of hudAlpha: for example 0x80000000 gives
    // 0x7FFFFFFF.
    r.hudColour = ~r.hudAlpha;
    // Sparks, smoke trails and the after-image hold still while the pause menu is open.
    scene.raceInPauseMenu = r.phase == kRacePause;
}

void ExitRaceScene() {
    CRaceState& r = RaceState();
    const CRaceSetup& setup = SceneState().race;
    ClearRaceFontGroups();
    ClearScreenBurst();
    ResetSparkTrails();
    EnableSparkTrails(false);
    RequestScreenBurstReset();
    StopAfterImageBlur();
    ResetSmokeTrails();
    SceneState().raceInPauseMenu = 0;
    if (Net().HasSession()) Net().CloseSession();
    ClearParticlePools();
    Services().StopLoopedSounds();
    Services().StopAllMusic();
    Services().UnmuteCues();
    Bank().MarkRecordingComplete();
    FogState().enabled = 0;
    ResetSceneLight();
    // A restart, set by Retry, by a yes on the retry menu, or at the end of a championship, keeps
    // the machine and course resources and the race music loaded.
    if (!r.restartFlag) {
        Services().UnloadRaceResources(setup.machine, setup.course);
        Services().ReleaseRaceMusic();
    }
    SetRaceHooks(nullptr);
    // The game is saved last, after every race resource is released and the race hooks are
    // removed.
    Services().SaveGame();
}

void CRaceScreen::Enter() { InitRaceScene(); }
void CRaceScreen::Update() { UpdateRaceScene(); }
void CRaceScreen::Leave() { ExitRaceScene(); }
void CRaceScreen::Draw() { DrawRaceScene(); }
