#pragma once
// The replay camera director: the automatic camera of the director views (camera modes 9 and
// 10). It watches how far the followed car has come along the course, films each zone of the lap
// with one of the zone's placed cameras, and between two placed cameras cuts to a car-relative
// shot of 62 steps drawn from a fixed list. Every shot is recomputed once per fixed step; a slow
// random drift of the look-at point keeps most shots alive. Random numbers come from the game's
// effect stream, so filming a replay never changes what the race itself draws. No allocation.
//
// The camera calls it each step of modes 9 and 10: SetPose with its eye, look-at and field of
// view, Update, then GetView back into the camera (InstallCameraDirector wires that up).

#include <array>
#include <cstdint>

#include "core/math.h"
#include "race/course_cameras.h"
#include "race/course_queries.h"

class CCar;

// Ground height under a point (the signature of QueryGroundHeight).
using DirectorGroundQuery = GroundResult (*)(const CCourseData& course, const Vec3& point, float& height,
                                             Vec3& normal);

// What one director step reads besides its cars: the course's placed cameras and zones, its
// ground, and the spark trails to empty when the shot changes.
struct CDirectorWorld {
    const CCourseCameras* cameras = nullptr;  // null or no records: the fixed car shot
    const CCourseData* course = nullptr;      // null: no ground (the eye is not kept above it)
    DirectorGroundQuery ground = QueryGroundHeight;
    DirectorGroundQuery fallbackGround = QueryFallbackGroundHeight;
    void (*resetSparkTrails)() = nullptr;
};

// Shot types: 0-4 and 8-19 film the car from offsets of their own; 20-22 are the placed cameras.
inline constexpr int kShotAheadOfCar = 19;  // a point ahead of the car that it drives past
// The shot of a course without placed cameras: behind the car, looking past it.
inline constexpr int kFixedCarShot = 17;
inline constexpr int kInterludeSteps = 62;
// The car shots of the interludes (12 and 19 twice).
inline constexpr std::array<int32_t, 19> kInterludeShots = {0,  1,  2,  3,  4,  8,  9,  10, 11, 12,
                                                             12, 13, 14, 15, 16, 17, 18, 19, 19};

class CCameraDirector {
public:
    static constexpr int kMaxTargets = 8;

    // Clears the targets, record, zone entry, shot types, interlude and counters, and starts a new
    // drift.
    void Reset();
    // Appends a car that may be followed; more than eight are ignored. The director follows the
    // first.
    void AddTarget(const CCar& car);
    void SetPose(const Vec3& eye, const Vec3& lookAt, float fieldOfView);
    // One fixed step: choose the shot, run it, keep the eye above ground. Without a target the
    // pose stays as set.
    void Update(const CDirectorWorld& world);
    // The eye, the look-at point with the weighted drift added, and the field of view.
    void GetView(Vec3& eye, Vec3& lookAt, float& fieldOfView) const;

    // The parts of a step. SelectShot: the interlude, the zone of the car's course point, the
    // zone's camera or an interlude before it. StartRandomShot: a new drift from rest. Wander: one
    // step of the drift.
    void SelectShot(const CCourseCameras& cameras, const CCar& car);
    void StartRandomShot();
    void Wander();

    Vec3 eye;
    Vec3 lookAt;  // before the drift
    float fieldOfView = 45;
    Vec3 driftOffset;
    Vec3 driftGoal;      // -1..1 a component
    Vec3 driftVelocity;  // of the previous goal period
    float driftBlend = 0;
    int32_t driftStepsLeft = 0;
    float driftWeight = 1;
    std::array<const CCar*, kMaxTargets> targets{};
    int32_t targetCount = 0;
    int32_t currentTarget = 0;
    int32_t cameraRecord = 0;
    int32_t zoneEntry = 0;
    int32_t shotType = 0;
    int32_t previousShotType = 0;
    int32_t interludeShotType = 0;
    uint8_t interlude = 0;
    int32_t interludeCounter = 0;  // 0-61
    int32_t stepCounter = 0;       // steps since the camera record was taken

private:
    void RunCarShot(const CCar& car, const CDirectorWorld& world);
    void RunPlacedShot(const CCameraRecord& record, const CCar& car);
    void KeepAboveGround(const CDirectorWorld& world);
};

// The one director object. The camera's director hooks run it on the course being raced (the
// scene state's course), its ground and its placed cameras.
CCameraDirector& CameraDirector();
// Sets the camera's director hooks (reset, targets, one step).
void InstallCameraDirector();
