/*
 * Turns course points into gates, gate boxes and checkpoints, and tracks each car's progress over
 * them: which gate its last move crossed, the signed count of gates run, laps, and whether a lap
 * was valid. CRacer couples one car with its computer driver, pointing the car's progress at
 * shared gate and checkpoint arrays in Init. Each Update picks the inputs for the control kind,
 * steps the car and only then calls AdvanceCourseProgress, which reads the previous and current
 * positions that the step leaves. Remote records and replay frames write inputs or state into the
 * car between updates, and RecordFrame writes the same fields into a replay frame.
 */
#include "race/racer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/game_options.h"
#include "core/input.h"
#include "race/course_queries.h"

namespace {

// Half of each gate's length on either side of its point: a start-line gate spans 1000 and every
// other gate 600.
constexpr float kStartHalfWidth = 500, kGateHalfWidth = 300;

// Markers are stored as floats, so they are matched within 1e-4 rather than with ==.
bool IsMarker(float value, float marker) { return std::fabs(value - marker) < 1e-4f; }

// The gate the car's last move crossed, the highest index winning, or -1.
int FindCrossedGate(const CCar& car, CPointXZ& crossing) {
    const CCourseProgress& pr = car.progress;
    const CPointXZ p{car.previousPosition.x, car.previousPosition.z};
    const CPointXZ q{car.position.x, car.position.z};
    // The movement's box lets gates and boxes lying wholly beyond one side of it be skipped.
    const float minX = std::min(p.x, q.x), maxX = std::max(p.x, q.x);
    const float minZ = std::min(p.z, q.z), maxZ = std::max(p.z, q.z);
    // Gates first to last-1, highest first. Most gates lie wholly to one side of a step's
    // movement; the segment test would reject them, so they are passed over without the call.
    const auto search = [&](int first, int last) {
        for (int i = last - 1; i >= first; --i) {
            const CCourseGate& g = pr.gates[i];
            if ((g.endA.x < minX && g.endB.x < minX) || (g.endA.x > maxX && g.endB.x > maxX)) continue;
            if ((g.endA.z < minZ && g.endB.z < minZ) || (g.endA.z > maxZ && g.endB.z > maxZ)) continue;
            if (IntersectSegments2D(p, q, {g.endA.x, g.endA.z}, {g.endB.x, g.endB.z}, crossing)) return i;
        }
        return -1;
    };
    // Without gate boxes, every gate is searched.
    if (!pr.gateBoxes || pr.gateBoxCount <= 0) return search(0, pr.gateCount);
    // A box wholly to one side of the movement holds only gates wholly to that side, so passing
    // over it finds what the search of every gate finds.
    for (int b = pr.gateBoxCount - 1; b >= 0; --b) {
        const CGateBox& box = pr.gateBoxes[b];
        if (box.boxMax.x < minX || box.boxMin.x > maxX || box.boxMax.z < minZ || box.boxMin.z > maxZ) continue;
        // Clamping keeps a box's range inside the gate list: with 64 gates, firstGate 60 and
        // gateCount 8 search only gates 60 to 63.
        const int first = std::clamp(box.firstGate, 0, pr.gateCount);
        const int found = search(first, std::clamp(first + box.gateCount, first, pr.gateCount));
        if (found >= 0) return found;
    }
    return -1;
}

// Gates inside any exception range never count as backwards. Otherwise a step is backwards when it
// goes down by less than half the gates, or up by more than half. With 100 gates: 50 to 45 is
// backwards, 98 to 2 is a forward wrap, and 2 to 98 is backwards.
bool MovedBackwards(const CCourseProgress& pr, std::span<const CGateRange> exceptions) {
    for (const CGateRange& r : exceptions)
        if (pr.currentGate >= r.first && pr.currentGate <= r.last) return false;
    if (pr.currentGate < 0 || pr.previousGate < 0) return false;
    const int half = pr.gateCount / 2;
    if (pr.currentGate < pr.previousGate) return pr.previousGate - pr.currentGate < half;
    if (pr.currentGate > pr.previousGate) return pr.currentGate - pr.previousGate > half;
    return false;
}

// Milliseconds the car ran past the line in this step; none when it is further past the line than
// one step carries it, or when it stands (no step distance to divide by).
float LapCorrection(const CCar& car) {
    // d is the distance from the gate crossing to the car. speed/6 is taken as the distance of one
    // step, and d/e as the share of the step that lies past the line, scaled by 16.666666 ms. For
    // example, speed 60 gives e 10, and d 4 gives 6.67 ms.
    const float dx = car.position.x - car.progress.crossing.x;
    const float dz = car.position.z - car.progress.crossing.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    const double e = car.speed / 6;
    if (e <= 0 || d > e) return 0;
    return float(d / e * 16.666666);
}

}  // namespace

bool BuildCourseLine(const CCourseData& course, CCourseLine& out) {
    // The counts are zeroed first, so a failed build leaves an empty line.
    out.gateCount = 0;
    out.gateBoxCount = 0;
    out.checkpointCount = 0;
    const size_t n = course.points.size();
    if (n < 2 || n > size_t(kMaxCourseGates)) return false;
    int start = -1;
    for (size_t i = 0; i < n; ++i) {
        const CCoursePoint& p = course.points[i];
        // The last point's gate faces point 0, so the course closes.
        const CCoursePoint& next = course.points[(i + 1) % n];
        Vec3 d{next.x - p.x, 0, next.z - p.z};
        d = Normalized(d);
        const float half = IsMarker(p.marker, kMarkerStartLine) ? kStartHalfWidth : kGateHalfWidth;
        // d turned by +90 and -90 degrees about Y.
        const Vec3 side{-d.z, 0, d.x};
        const Vec3 centre{p.x, 0, p.z};
        // Each gate stores its index, its point's marker and two ends, set across the direction to
        // the next point.
        out.gates[i] = {float(i), p.marker, centre + side * half, centre - side * half};
        if (IsMarker(p.marker, kMarkerStartLine) && start < 0) start = int(i);
    }
    // Without a start-line marker the build fails and gateCount stays 0, even though gates were
    // written.
    if (start < 0) return false;
    out.gateCount = int32_t(n);
    // Each box covers kGatesPerBox consecutive gates and the last box takes whatever is left. Its
    // bounds are the min and max of all its gate ends.
    for (size_t first = 0; first < n; first += kGatesPerBox) {
        CGateBox& box = out.gateBoxes[size_t(out.gateBoxCount++)];
        box.firstGate = int32_t(first);
        box.gateCount = int32_t(std::min(n - first, size_t(kGatesPerBox)));
        box.boxMin = {out.gates[first].endA.x, out.gates[first].endA.z};
        box.boxMax = box.boxMin;
        for (size_t i = first; i < first + size_t(box.gateCount); ++i) {
            for (const Vec3& end : {out.gates[i].endA, out.gates[i].endB}) {
                box.boxMin = {std::min(box.boxMin.x, end.x), std::min(box.boxMin.z, end.z)};
                box.boxMax = {std::max(box.boxMax.x, end.x), std::max(box.boxMax.z, end.z)};
            }
        }
    }
    // Checkpoint 0 is the first start-line gate. The checkpoint-marked points follow in point
    // order, up to kMaxCheckpoints.
    out.checkpoints[0] = {start, kMarkerStartLine};
    out.checkpointCount = 1;
    for (size_t i = 0; i < n && out.checkpointCount < kMaxCheckpoints; ++i)
        if (IsMarker(course.points[i].marker, kMarkerCheckpoint))
            out.checkpoints[size_t(out.checkpointCount++)] = {int32_t(i), kMarkerCheckpoint};
    return true;
}

void AdvanceCourseProgress(CCar& car, std::span<const CGateRange> backwardsExceptions) {
    CCourseProgress& pr = car.progress;
    // These three flags hold only for the step that sets them.
    pr.checkpointPassed = 0;
    pr.validLap = 0;
    pr.invalidLap = 0;
    if (!pr.gates || pr.gateCount <= 0) return;

    CPointXZ crossing;
    const int crossed = FindCrossedGate(car, crossing);
    // A step that crosses no gate clears onLine but keeps the gate indices.
    if (crossed < 0) {
        pr.onLine = 0;
    } else {
        pr.crossing = crossing;
        pr.previousGate = pr.currentGate;
        pr.currentGate = crossed;
        pr.onLine = 1;
        if (pr.previousGate >= 0) {
            // The gap is wrapped into the nearer direction. With 100 gates, 98 to 2 gives -96 and
            // then +4, and 2 to 98 gives 96 and then -4.
            int run = pr.currentGate - pr.previousGate;
            if (run > pr.gateCount / 2) run -= pr.gateCount;
            if (run <= -pr.gateCount / 2) run += pr.gateCount;
            pr.gatesRun += run;
        }
    }

    // A checkpoint counts only on a crossing that is not backwards. When several checkpoints share
    // the gate, the last one wins.
    if (pr.onLine && !MovedBackwards(pr, backwardsExceptions)) {
        int found = -1;
        for (int i = 0; i < pr.checkpointCount; ++i)
            if (pr.checkpoints[i].gate == pr.currentGate) found = i;
        if (found >= 0) {
            const bool line = IsMarker(pr.checkpoints[found].marker, kMarkerStartLine);
            // Checkpoints must be passed in order. nextCheckpoint cycles through 0..count-1,
            // starting with the start line.
            if (found == pr.nextCheckpoint) {
                pr.checkpointPassed = 1;
                pr.checkpointBefore = pr.lastCheckpoint;
                pr.lastCheckpoint = found;
                if (line) {
                    // Each counted line pass adds one boost charge, up to the machine's limit.
                    // finished is set on the pass that takes laps above lapsToRun, so with
                    // lapsToRun 3 it is the fourth pass.
                    pr.lapCorrectionMs = LapCorrection(car);
                    car.boostCharges = std::min(car.boostCharges + 1, car.Machine().boostCharges);
                    ++pr.laps;
                    pr.validLap = 1;
                    if (pr.laps > pr.lapsToRun) pr.finished = 1;
                }
                pr.nextCheckpoint = (pr.nextCheckpoint + 1) % pr.checkpointCount;
            } else if (line && pr.laps > 0 && pr.gatesRun > pr.gateCount / 2) {
                // A car pushed back over the line and across it again has not come round.
                pr.invalidLap = 1;
            }
            // gatesRun restarts at every start-line crossing, counted or not.
            if (line) pr.gatesRun = 0;
            // started is set only when gate 0 is a checkpoint gate being crossed.
            if (pr.currentGate == 0) pr.started = 1;
        }
    }

    // The next gate is gate 0 both before any gate is crossed (currentGate -1) and after the last
    // gate.
    const int next = pr.currentGate + 1 >= pr.gateCount ? 0 : std::max(0, pr.currentGate + 1);
    const CCourseGate& g = pr.gates[next];
    const float mx = (g.endA.x + g.endB.x) / 2 - car.position.x;
    const float mz = (g.endA.z + g.endB.z) / 2 - car.position.z;
    pr.distanceToNextGate = std::sqrt(mx * mx + mz * mz);
}

void CRacer::Init(const CRaceContext& race, int machineType, int gridSlot, const char* name, int controlKind,
                  int lapsToRun, const Vec3& start, float yaw, const CCheckpoint* checkpoints, int checkpointCount,
                  const CCourseGate* gates, int gateCount, std::span<const CGateBox> gateBoxes) {
    race_ = race;
    gridSlot_ = gridSlot;
    labelHandles[0] = labelHandles[1] = -1;
    car_.SetCourse(race.courseData, race.course);
    car_.Init(gridSlot, machineType, name, start, controlKind, yaw);
    car_.transmission = controlKind == kControlLocal ? race.transmission : 1;
    car_.isLocal = gridSlot == race.localSlot;

    CCourseProgress& pr = car_.progress;
    // Progress is reset, then kept pointing at the caller's gate, box and checkpoint arrays, which
    // are not copied and so must outlive this racer. Boxes are used only when gates are given.
    pr = CCourseProgress{};
    if (gates && gateCount > 0) {
        pr.gates = gates;
        pr.gateCount = gateCount;
        if (!gateBoxes.empty()) {
            pr.gateBoxes = gateBoxes.data();
            pr.gateBoxCount = int32_t(gateBoxes.size());
        }
    }
    if (checkpoints && checkpointCount > 0) {
        pr.checkpoints = checkpoints;
        pr.checkpointCount = std::min(checkpointCount, kMaxCheckpoints);
    }
    pr.lapsToRun = lapsToRun;
    // finishOrder counts down with the grid slot: slot 0 gets 7 and slot 7 gets 0.
    pr.finishOrder = 7 - gridSlot;

    // The lateral offset is 15 when the race has no driver data.
    const float lateral = race.driverData ? race.driverData->lateralOffset : 15.0f;
    driver_.Init(gridSlot, pr.gates, pr.gateCount, lateral);
}

void CRacer::Update() {
    const int kind = car_.controlKind;
    if (kind == kControlEmpty) return;
    // Autopilot hands even a local car to the driver. Replay and remote cars step with whatever
    // inputs were last written into the car.
    if (kind == kControlComputer || car_.autopilot) {
        driver_.Drive(car_, race_);
    } else if (kind == kControlLocal) {
        const CControlState& controls = ControlState();
        // The control value is scaled by the machine's turn limit, turned from degrees to radians
        // and negated. For example, 0.5 with a 30-degree limit gives -0.2618.
        car_.steeringInput = controls.steering * car_.Machine().wheelTurnLimitMode0 * -kPiF / 180;
        car_.throttle = controls.accelerator;
        car_.brake = controls.brake;
        for (int i = 0; i < 4; ++i) car_.buttons[size_t(i)] = controls.carButton[i];
    }
    car_.Step();
    // Skid cues are updated only for local and replay cars.
    if (kind == kControlLocal || kind == kControlReplay) car_.UpdateSkidCue();
    AdvanceCourseProgress(car_, race_.driverData ? race_.driverData->backwardsTestExceptions
                                                 : std::span<const CGateRange>{});
    // Local cars and the replay of slot 0 emit speed effects with true. Other cars emit them with
    // false, and only when the detail word is 0.
    if (kind == kControlLocal || (kind == kControlReplay && gridSlot_ == 0))
        car_.EmitSpeedEffects(true);
    else if (GameOptions().GetDetailWord() == 0)
        car_.EmitSpeedEffects(false);
}

void CRacer::ApplyRemoteControls(const CRemoteCarRecord& record) {
    const float limit = car_.Machine().wheelTurnLimitMode0 * kPiF / 180;
    // Steering code 1 turns full one way, 2 turns full the other way, and any other value centres
    // the wheel.
    car_.steeringInput = record.steering == 1 ? limit : record.steering == 2 ? -limit : 0;
    // All buttons are cleared, so each call presses only the buttons that move the car toward the
    // record.
    car_.buttons = {};
    if (record.mode != car_.mode && (car_.mode == kModeNormal || car_.mode == kModeAlternate))
        car_.buttons[kButtonMode] = 1;
    // Boost is pressed to start it (state 1), to stop it (state 0), or while it runs with the
    // stage-two counter at 0 (state 2).
    const bool running = car_.BoostRunning();
    if ((record.boostState == 1 && !running) || (record.boostState == 2 && car_.boostStageTwoCounter == 0 && running) ||
        (record.boostState == 0 && running))
        car_.buttons[kButtonBoost] = 1;
}

void CRacer::ApplyRemoteState(const CRemoteCarRecord& record) {
    // A record with a value no car can have (not finite, or far off any course) is dropped whole.
    constexpr float kMaxCoordinate = 1.0e6f, kMaxAngle = 1.0e4f, kMaxSpeed = 1.0e3f;
    constexpr int32_t kMaxLaps = 999;  // far more line passes than any race has
    auto within = [](float v, float limit) { return std::isfinite(v) && std::fabs(v) <= limit; };
    if (!within(record.x, kMaxCoordinate) || !within(record.z, kMaxCoordinate) || !within(record.yaw, kMaxAngle) ||
        !within(record.speed, kMaxSpeed) || !within(record.gateDistance, kMaxCoordinate) || record.laps < 0 ||
        record.laps > kMaxLaps)
        return;
    // The position eases 10% of the gap toward the record on each call, so a gap of 50 closes by
    // 5. Y is left alone.
    car_.position.x += (record.x - car_.position.x) * 0.1f;
    car_.position.z += (record.z - car_.position.z) * 0.1f;
    car_.heading = record.yaw;
    car_.speed = record.speed;
    CCourseProgress& pr = car_.progress;
    pr.distanceToNextGate = record.gateDistance;
    pr.laps = record.laps;
    pr.onLine = record.onLine;
    // A gate index from the network is used only when it names a gate of this course.
    if (record.gate >= -1 && record.gate < pr.gateCount) pr.currentGate = record.gate;
    // started and finished are only ever set here, never cleared.
    if (record.started) pr.started = 1;
    if (record.finished) pr.finished = 1;
}

void CRacer::ApplyReplayInput(const CReplayFrame& frame) {
    // Only bit 0 of each button byte is a press. kReplayComputerFlag on button 0 marks a
    // computer-driven car.
    for (int i = 0; i < 4; ++i) car_.buttons[size_t(i)] = frame.buttons[i] & 1;
    car_.replayedComputer = (frame.buttons[0] & kReplayComputerFlag) ? 1 : 0;
    car_.steeringInput = frame.steering;
    car_.throttle = frame.throttle;
    car_.brake = frame.brake;
}

void CRacer::ApplyReplayPosition(const CReplayFrame& frame) {
    // Only x, z and heading are applied; the frame's y is not.
    car_.position.x = frame.x;
    car_.position.z = frame.z;
    car_.heading = frame.yaw;
}

CReplayFrame CRacer::RecordFrame() const {
    CReplayFrame frame{};
    for (int i = 0; i < 4; ++i) frame.buttons[i] = car_.buttons[size_t(i)] ? 1 : 0;
    // The computer flag rides on button 0, as ApplyReplayInput reads it.
    if (car_.IsComputerDriven()) frame.buttons[0] |= kReplayComputerFlag;
    frame.steering = car_.steeringInput;
    frame.throttle = car_.throttle;
    frame.brake = car_.brake;
    frame.x = car_.position.x;
    frame.y = car_.position.y;
    frame.z = car_.position.z;
    frame.yaw = car_.heading;
    return frame;
}

// The racers are created on first call and shared by every caller.
std::array<CRacer, kRacerCount>& Racers() {
    static std::array<CRacer, kRacerCount> racers;
    return racers;
}
