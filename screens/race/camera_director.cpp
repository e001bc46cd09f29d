/*
 * Chooses and computes the replay camera's pose once per fixed step for the car it follows. Update
 * first calls SelectShot, which picks the shot type from the car's gate and the course's camera
 * zones and inserts a 62-step car shot when one placed camera would cut to another. RunPlacedShot
 * then pans between a record's start and end points, or RunCarShot places the eye and look-at
 * relative to the car from kCarShots. KeepAboveGround lifts the eye last. Wander advances a random
 * drift that offsets the look-at point, and GetView adds it only on the way out.
 */
#include "screens/race/camera_director.h"

#include <algorithm>

#include "core/game_random.h"
#include "core/scene_state.h"
#include "race/car.h"
#include "render/spark_trails.h"
#include "screens/race/camera.h"

namespace {

// A car shot: eye and look-at offsets from the car, turned with the car's heading (turns) or in
// world axes; a pair of offsets pans from the first to the second over the 60 steps of the
// interlude counter.
struct CarShot {
    int32_t type;
    Vec3 eyeFrom, eyeTo;
    bool eyeTurns;
    Vec3 lookFrom, lookTo;
    bool lookTurns;
    float fieldOfView;
    // Whether Wander advances the look-at drift during this shot.
    bool drift;
};

// type, eye from, eye to, turns, look from, look to, turns, field of view, drift
constexpr CarShot kCarShots[] = {
    {0, {0, 15, -60}, {0, 15, -60}, true, {0, 2, 0}, {0, 2, 0}, false, 30, true},
    {1, {10, 5.7f, -50}, {-10, 5.7f, -50}, true, {5, 0, 20}, {-5, 0, 20}, true, 60, true},
    {2, {-10, 9, -80}, {5, 4, -80}, true, {10, 0, 20}, {10, 0, 20}, true, 30, true},
    {3, {-5, 12, -100}, {5, 12, -40}, true, {0, 1, 10}, {0, 1, 60}, true, 60, true},
    {4, {-5, 20, -120}, {5, 20, 0}, true, {0, 7, -50}, {0, 7, 10}, true, 30, true},
    {8, {40, 7, 0}, {40, 7, 0}, true, {0, 4, 15}, {0, 4, 15}, true, 30, true},
    {9, {-40, 7, 0}, {-40, 7, 0}, true, {0, 4, 15}, {0, 4, 15}, true, 30, true},
    {10, {15, 30, -30}, {15, 30, -30}, false, {0, 2, 0}, {0, 2, 0}, false, 60, true},
    {11, {-50, 10, -200}, {-50, 10, -200}, false, {0, 0, 0}, {0, 0, 0}, false, 12, true},
    {12, {0, 6, -25}, {0, 6, -25}, true, {0, 6, -40}, {0, 6, -40}, true, 90, false},
    {13, {0, 6, 20}, {0, 6, 20}, true, {0, 6, 40}, {0, 6, 40}, true, 90, false},
    {14, {14, 10, -45}, {14, 10, -45}, true, {-5, 1, 10}, {-5, 1, 10}, true, 60, true},
    {15, {50, 30, 0}, {50, 30, 0}, true, {-5, 1, -20}, {-5, 1, 10}, true, 30, false},
    {16, {50, 3, -40}, {50, 10, 20}, true, {-5, 5, -20}, {-5, 5, 20}, true, 40, false},
    {17, {3, 10, 60}, {-3, 2, 60}, true, {0, 4, -20}, {0, 4, -20}, true, 45, true},
    {18, {30, 10, 50}, {-20, 10, 50}, true, {5, 3, 10}, {0, 3, 10}, true, 30, false},
};

constexpr float kPanSteps = 60;
constexpr int kInterludeLastCounter = kInterludeSteps - 2;  // the flag clears when the counter passes it
constexpr float kEyeAboveGround = 5;
constexpr float kAheadEyeAboveGround = 5.7f;

bool IsPlaced(int shot) { return shot >= kShotPlaced && shot <= kShotPlacedFixed; }

const CarShot* FindCarShot(int type) {
    for (const CarShot& shot : kCarShots)
        if (shot.type == type) return &shot;
    return nullptr;
}

// -1..1 from the game's 15-bit generator.
float RandomUnit() { return float(EffectRand()) / float(kGameRandMax) * 2 - 1; }
// 40 to 60 steps, 60 only when the generator returns its maximum.
int RandomDriftSteps() { return 40 + int(float(EffectRand()) / float(kGameRandMax) * 20); }

Vec3 TurnY(const Vec3& v, float yaw) { return Vec3TransformNormal(v, MatrixRotationY(yaw)); }

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

// A zone that claims zero or too many entries is read as having 1 or kMaxZoneEntries.
int EntryCount(const CCameraZone& zone) { return std::clamp(int(zone.entryCount), 1, kMaxZoneEntries); }

// The record a zone entry names; -1 for an entry index the zone does not have (an index kept from
// a zone with more entries).
int EntryRecord(const CCameraZone& zone, int entry) {
    return entry >= 0 && entry < EntryCount(zone) ? zone.entries[size_t(entry)] : -1;
}

// A record by index; an index the course does not have falls back to record 0.
const CCameraRecord& RecordAt(const CCourseCameras& cameras, int index) {
    return cameras.records[index >= 0 && size_t(index) < cameras.records.size() ? size_t(index) : 0];
}

// A null query or a null course counts as no ground and leaves the caller's height untouched.
bool FindsGround(DirectorGroundQuery query, const CCourseData* course, const Vec3& point, float& height) {
    if (!query || !course) return false;
    Vec3 normal;
    return query(*course, point, height, normal) == kGroundFound;
}

}  // namespace

void CCameraDirector::Reset() {
    // The pose survives the reset, so the next GetView does not jump. Everything else returns to
    // its defaults, the targets included, so AddTarget must be called again afterwards.
    const Vec3 keptEye = eye, keptLook = lookAt;
    const float keptFov = fieldOfView;
    *this = CCameraDirector{};
    eye = keptEye;
    lookAt = keptLook;
    fieldOfView = keptFov;
    StartRandomShot();
}

void CCameraDirector::AddTarget(const CCar& car) {
    if (targetCount < kMaxTargets) targets[size_t(targetCount++)] = &car;
}

void CCameraDirector::SetPose(const Vec3& newEye, const Vec3& newLookAt, float newFieldOfView) {
    eye = newEye;
    lookAt = newLookAt;
    fieldOfView = newFieldOfView;
}

void CCameraDirector::GetView(Vec3& outEye, Vec3& outLookAt, float& outFieldOfView) const {
    outEye = eye;
    // Drift is added only here, scaled by driftWeight, which is 1 unless a placed record sets
    // another value.
    outLookAt = lookAt + driftOffset * driftWeight;
    outFieldOfView = fieldOfView;
}

void CCameraDirector::StartRandomShot() {
    driftVelocity = {};
    driftOffset = {};
    // Each goal component is -1..1, and Wander scales it by 30.
    driftGoal = {RandomUnit(), RandomUnit(), RandomUnit()};
    driftBlend = 0;
    driftStepsLeft = RandomDriftSteps();
}

void CCameraDirector::Wander() {
    float* offset[3] = {&driftOffset.x, &driftOffset.y, &driftOffset.z};
    const float goal[3] = {driftGoal.x, driftGoal.y, driftGoal.z};
    const float velocity[3] = {driftVelocity.x, driftVelocity.y, driftVelocity.z};
    float v[3];
    for (int a = 0; a < 3; ++a) {
        // Per axis, the pull toward goal times 30 is 0.4% of the remaining gap per step: goal 0.5
        // with offset 0 gives 0.06. driftBlend phases this pull in while the previous period's
        // velocity fades out, so the motion has no sharp turn when the goal changes.
        v[a] = (goal[a] * 30 - *offset[a]) * 0.004f;
        *offset[a] += driftBlend * v[a];
        *offset[a] += (1 - driftBlend) * velocity[a];
    }
    // At the end of a period the current pull becomes the carried velocity, and a new goal and
    // period start with the blend back at 0.
    if (driftStepsLeft < 1) {
        driftVelocity = {v[0], v[1], v[2]};
        driftGoal = {RandomUnit(), RandomUnit(), RandomUnit()};
        driftStepsLeft = RandomDriftSteps();
        driftBlend = 0;
    }
    // At 0.033 per step, the new pull takes full effect after about 30 steps.
    driftBlend = std::min(1.0f, driftBlend + 0.033f);
    --driftStepsLeft;
}

void CCameraDirector::SelectShot(const CCourseCameras& cameras, const CCar& car) {
    if (interlude) {
        // During an interlude only the counter moves; once it passes 60 the flag clears, and the
        // next step takes the zone's camera.
        if (++interludeCounter > kInterludeLastCounter) interlude = 0;
        return;
    }
    if (cameras.records.empty()) {
        // A course without placed cameras: one car shot all the way round.
        cameraRecord = 0;
        shotType = kFixedCarShot;
        return;
    }
    const int point = car.progress.currentGate;
    const auto zone = std::find_if(cameras.zones.begin(), cameras.zones.end(),
                                   [point](const CCameraZone& z) { return z.from <= point && point <= z.to; });
    // A gate outside every zone uses record 0's shot type and leaves zoneEntry and the drift
    // alone.
    if (zone == cameras.zones.end()) {
        cameraRecord = 0;
        shotType = cameras.records[0].shotType;
        return;
    }
    // The record in use no longer matches the zone's chosen entry, either because of a new zone or
    // because the entry index does not exist and gives -1. A random entry is drawn, and the drift
    // and step counter restart.
    if (cameraRecord != EntryRecord(*zone, zoneEntry)) {
        StartRandomShot();
        zoneEntry = EffectRand() % EntryCount(*zone);
        stepCounter = 0;
    }
    const int chosen = EntryRecord(*zone, zoneEntry);
    // An interlude comes only when one placed camera is left for a different one; after a car shot
    // the new record is taken at once.
    if (IsPlaced(shotType) && cameraRecord != chosen) {
        // Between two placed cameras: a car shot first; the zone's camera is taken after it.
        interlude = 1;
        interludeShotType = kInterludeShots[size_t(EffectRand()) % kInterludeShots.size()];
        interludeCounter = 0;
        shotType = interludeShotType;
        return;
    }
    cameraRecord = chosen;
    shotType = RecordAt(cameras, chosen).shotType;
}

void CCameraDirector::RunCarShot(const CCar& car, const CDirectorWorld& world) {
    const Vec3& p = car.position;
    if (shotType == kShotAheadOfCar) {
        // A point the car will pass about 30 steps on; set once, at the start of the shot.
        if (interludeCounter == 0) {
            // The eye goes speed times 5 along the heading-turned axis from the car, plus a fixed
            // side and height offset.
            eye = p + TurnY({0, 0, -float(car.speed)}, car.heading) * 5 + Vec3{20, 5.7f, 20};
            float ground = 0;
            // With no ground under that point the eye goes 50 above the car; otherwise it is kept
            // at least 5.7 above the ground.
            if (!FindsGround(world.ground, world.course, eye, ground)) eye = p + Vec3{1, 50, 1};
            else if (ground + kAheadEyeAboveGround > eye.y) eye.y = ground + kAheadEyeAboveGround;
        }
        lookAt = p;
        fieldOfView = 90;
        return;
    }
    const CarShot* shot = FindCarShot(shotType);
    if (!shot) return;
    // The pan share: counter 30 gives 0.5, halfway between the from and to offsets. Outside
    // interludes the counter keeps its last value.
    const float c = float(interludeCounter) / kPanSteps;
    const Vec3 eyeOffset = Lerp(shot->eyeFrom, shot->eyeTo, c);
    const Vec3 lookOffset = Lerp(shot->lookFrom, shot->lookTo, c);
    eye = p + (shot->eyeTurns ? TurnY(eyeOffset, car.heading) : eyeOffset);
    lookAt = p + (shot->lookTurns ? TurnY(lookOffset, car.heading) : lookOffset);
    fieldOfView = shot->fieldOfView;
    if (shot->drift) Wander();
}

void CCameraDirector::RunPlacedShot(const CCameraRecord& r, const CCar& car) {
    // Example: a panLength of 120 at step 60 gives x 0.5; a zero or negative length holds the
    // start points.
    const float x = r.panLength > 0 ? std::min(1.0f, float(stepCounter) / float(r.panLength)) : 0.0f;
    eye = Lerp(r.eyeStart, r.eyeEnd, x);
    fieldOfView = r.fieldOfView;
    driftWeight = r.driftWeight;
    if (r.shotType == kShotPlacedFixed) {
        // Fixed records return before Wander, so their drift offset does not advance.
        lookAt = Lerp(r.lookStart, r.lookEnd, x);
        return;
    }
    // Tracking records look 5 above the car; a zoom record also scales its field of view by
    // PlacedZoomFactor of the eye-to-car distance.
    lookAt = car.position + Vec3{0, 5, 0};
    if (r.shotType == kShotPlacedZoom) {
        const float d = Length(car.position - eye);
        fieldOfView = r.fieldOfView * PlacedZoomFactor(d);
    }
    Wander();
}

void CCameraDirector::KeepAboveGround(const CDirectorWorld& world) {
    float ground = 0;
    // The fallback query runs only if the main one finds nothing; with neither, the eye stays
    // where the shot put it.
    if (FindsGround(world.ground, world.course, eye, ground) || FindsGround(world.fallbackGround, world.course, eye, ground))
        if (ground + kEyeAboveGround > eye.y) eye.y = ground + kEyeAboveGround;
}

void CCameraDirector::Update(const CDirectorWorld& world) {
    // With no usable target, the pose stays exactly as SetPose set it.
    if (currentTarget >= targetCount || !targets[size_t(currentTarget)]) return;
    const CCar& car = *targets[size_t(currentTarget)];
    static const CCourseCameras kNoCameras;
    // A null camera set is read as an empty one, which SelectShot answers with the fixed car shot.
    const CCourseCameras& cameras = world.cameras ? *world.cameras : kNoCameras;

    SelectShot(cameras, car);
    // Any change of shot type, interludes included, empties the spark trails at the cut.
    if (shotType != previousShotType && world.resetSparkTrails) world.resetSparkTrails();
    // Reset every step, so only a placed record changes the weight.
    driftWeight = 1.0f;
    if (IsPlaced(shotType)) RunPlacedShot(RecordAt(cameras, cameraRecord), car);
    else RunCarShot(car, world);
    KeepAboveGround(world);
    previousShotType = shotType;
    // Counted after the shot runs, so a record's first step reads counter 0.
    ++stepCounter;
}

namespace {

CCameraDirector g_director;

void ResetDirector() { g_director.Reset(); }
void ResetSparkTrails() {
    if (CSparkTrails* sparks = SparkTrails()) sparks->Reset();
}
void AddDirectorTarget(const CCar& car) { g_director.AddTarget(car); }

void RunDirector(Vec3& eye, Vec3& target, float& fieldOfView) {
    const int course = SceneState().race.course;
    CDirectorWorld world;
    world.cameras = &GetCourseCameras(course);
    world.course = &GetCourseData(course);
    world.resetSparkTrails = ResetSparkTrails;
    g_director.SetPose(eye, target, fieldOfView);
    g_director.Update(world);
    g_director.GetView(eye, target, fieldOfView);
}

}  // namespace

CCameraDirector& CameraDirector() { return g_director; }

void InstallCameraDirector() {
    CCameraHooks& hooks = CameraHooks();
    hooks.resetDirector = ResetDirector;
    hooks.addDirectorTarget = AddDirectorTarget;
    hooks.runDirector = RunDirector;
}
