// The replay camera director over a small course of zones and placed cameras, with a fake ground
// and the seeded generator: shot selection and interludes, zone rows and entries, the drift, the
// car shots and their pans, placed-camera pans and zoom, the ground clamp, and a course without
// placed cameras.

#include "screens/race/camera_director.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "core/game_random.h"
#include "race/car.h"

namespace {

// The fake ground: a height from each query, or none.
std::optional<float> g_ground, g_fallbackGround;
GroundResult g_missing = kGroundMissing;  // what a query without ground answers
int g_sparkResets = 0;

GroundResult Answer(const std::optional<float>& ground, float& height) {
    if (!ground) return g_missing;
    height = *ground;
    return kGroundFound;
}
GroundResult FakeGround(const CCourseData&, const Vec3&, float& height, Vec3&) { return Answer(g_ground, height); }
GroundResult FakeFallback(const CCourseData&, const Vec3&, float& height, Vec3&) { return Answer(g_fallbackGround, height); }

// eye start, eye end, look start, look end, pan, field of view, drift weight, shot
constexpr CCameraRecord kRecords[] = {
    {{0, 100, 0}, {300, 100, 0}, {}, {}, 300, 30, 0.5f, kShotPlaced},
    {{500, 40, 500}, {600, 40, 500}, {}, {}, 100, 35, 1, kShotPlaced},
    {{0, 50, 0}, {0, 50, 0}, {}, {}, 0, 40, 1, kShotPlacedZoom},
    {{0, 300, 0}, {0, 200, 0}, {0, 0, 0}, {1000, 0, 0}, 100, 50, 0, kShotPlacedFixed},
    {{-500, 60, 0}, {-500, 60, 0}, {}, {}, 0, 25, 1, kShotPlaced},
};
// from, to, entries, entry count. Rows 0 and 1 overlap at 150; row 2 holds stale entries past its
// count, one of them record 3.
constexpr CCameraZone kZones[] = {
    {10, 150, {{1, 2, 3}}, 3},
    {150, 200, {{4}}, 1},
    {201, 300, {{4, 0, 3}}, 1},
    {301, 400, {{2}}, 1},
};
const CCourseCameras kCameras{kRecords, kZones};
const CCourseCameras kNoCameras{};

Vec3 CarFrame(const CCar& car, const Vec3& offset) {
    return car.position + Vec3TransformNormal(offset, MatrixRotationY(car.heading));
}

void ExpectNear(const Vec3& actual, const Vec3& expected, const char* what, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_ground.reset();
        g_fallbackGround.reset();
        g_missing = kGroundMissing;
        g_sparkResets = 0;
        GameSrand(1234);
        car.Init(0, 0, "DIR", {1000, 20, 2000}, kControlReplay, 0.6f);
        car.speed = 60;
        car.progress.currentGate = -1;
        director.Reset();
        director.AddTarget(car);
        world.cameras = &kCameras;
        world.course = &course;
        world.ground = FakeGround;
        world.fallbackGround = FakeFallback;
        world.resetSparkTrails = [] { ++g_sparkResets; };
    }

    // One camera step as the camera runs it: its pose (the director's last view) in, the view out.
    void Step(int count = 1) {
        for (int i = 0; i < count; ++i) {
            Vec3 eye, look;
            float fov;
            director.GetView(eye, look, fov);
            director.SetPose(eye, look, fov);
            director.Update(world);
        }
    }
    // Steps with the car at a course point until the zone's placed camera is on, through an
    // interlude if one starts; false when it never is.
    bool TakeCamera(int point) {
        car.progress.currentGate = point;
        for (int i = 0; i < 100; ++i) {
            Step();
            if (!director.interlude && director.shotType >= kShotPlaced) return true;
        }
        return false;
    }
    static bool InEntries(const CCameraZone& zone, int record) {
        for (int i = 0; i < zone.entryCount; ++i)
            if (zone.entries[size_t(i)] == record) return true;
        return false;
    }

    CCourseData course;
    CCar car;
    CCameraDirector director;
    CDirectorWorld world;
};

TEST_F(DirectorTest, OutsideEveryZoneRecordZeroPansWithTheStepCounterThenHolds) {
    struct Case {
        int gate;
        int steps;    // steps run before the one looked at
        float along;  // share of the pan
    };
    const Case cases[] = {{-1, 0, 0}, {-1, 150, 0.5f}, {5, 300, 1}, {999, 450, 1}};
    for (const Case& k : cases) {
        SetUp();
        car.progress.currentGate = k.gate;
        Step(k.steps + 1);
        EXPECT_EQ(director.cameraRecord, 0) << "gate " << k.gate;
        EXPECT_EQ(director.shotType, kShotPlaced);
        ExpectNear(director.eye, {300 * k.along, 100, 0}, "eye on the pan");
        ExpectNear(director.lookAt, car.position + Vec3{0, 5, 0}, "looks at the car");
        EXPECT_EQ(director.fieldOfView, 30);
        // The view adds the record's share of the drift.
        Vec3 eye, look;
        float fov;
        director.GetView(eye, look, fov);
        ExpectNear(look, director.lookAt + director.driftOffset * 0.5f, "drift weighted by the record");
    }
}

TEST_F(DirectorTest, EnteringAZoneFromAPlacedCameraRunsACarShotFor62StepsThenTheZoneCameraFromItsStart) {
    Step();
    ASSERT_EQ(director.shotType, kShotPlaced);
    const int resets = g_sparkResets;
    car.progress.currentGate = 20;
    Step();
    ASSERT_TRUE(director.interlude);
    const int shot = director.shotType;
    EXPECT_NE(std::find(kInterludeShots.begin(), kInterludeShots.end(), shot), kInterludeShots.end());
    EXPECT_EQ(g_sparkResets, resets + 1) << "the cut to the car shot empties the spark trails";
    for (int counter = 1; counter <= 61; ++counter) {
        Step();
        EXPECT_EQ(director.interludeCounter, counter);
        EXPECT_EQ(director.shotType, shot) << "counter " << counter;
    }
    EXPECT_FALSE(director.interlude);
    EXPECT_EQ(g_sparkResets, resets + 1) << "one shot throughout the interlude";
    Step();
    EXPECT_GE(director.shotType, kShotPlaced);
    EXPECT_TRUE(InEntries(kZones[0], director.cameraRecord)) << "record " << director.cameraRecord;
    EXPECT_EQ(g_sparkResets, resets + 2);
    const CCameraRecord& r = kRecords[director.cameraRecord];
    ExpectNear(director.eye, r.eyeStart, "the camera starts at step 0 of its pan");
    EXPECT_EQ(director.stepCounter, 1);
}

TEST_F(DirectorTest, ZoneRowsAreSearchedInOrderAndEveryEntryCanBeDrawn) {
    bool drawn[5] = {};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SetUp();
        GameSrand(seed);
        ASSERT_TRUE(TakeCamera(150));
        EXPECT_TRUE(InEntries(kZones[0], director.cameraRecord)) << "at 150 the first of two rows wins";
        drawn[director.cameraRecord] = true;
    }
    EXPECT_TRUE(drawn[1] && drawn[2] && drawn[3]);
    ASSERT_TRUE(TakeCamera(151));
    EXPECT_EQ(director.cameraRecord, 4);
}

TEST_F(DirectorTest, AZoneEntryKeptFromALargerZoneIsTakenAsDiffering) {
    ASSERT_TRUE(TakeCamera(100));
    // Entry 2 of the first zone is record 3; the next zone has one entry, but its stale third
    // slot also names record 3.
    director.zoneEntry = 2;
    director.cameraRecord = 3;
    director.shotType = kShotPlacedFixed;
    car.progress.currentGate = 250;
    Step();
    EXPECT_TRUE(director.interlude) << "a cut, not record 3 kept";
    ASSERT_TRUE(TakeCamera(250));
    EXPECT_EQ(director.cameraRecord, 4);
    EXPECT_EQ(director.zoneEntry, 0);
}

TEST_F(DirectorTest, StayingOnOneShotKeepsTheSparkTrails) {
    car.progress.currentGate = 120;
    Step(5);
    EXPECT_EQ(g_sparkResets, 1) << "shot 0 after the reset to the zone's camera";
    car.progress.currentGate = 140;  // the same zone and camera
    Step(50);
    EXPECT_EQ(g_sparkResets, 1);
}

TEST_F(DirectorTest, ACourseWithoutPlacedCamerasShowsOneCarShotAllTheWayRound) {
    for (const CCourseCameras* cameras : {&kNoCameras, &GetCourseCameras(11)}) {
        SetUp();
        world.cameras = cameras;
        for (int gate : {-1, 0, 60, 150}) {
            car.progress.currentGate = gate;
            car.heading += 0.3f;
            Step(70);
            EXPECT_EQ(director.shotType, kFixedCarShot);
            EXPECT_FALSE(director.interlude);
            ExpectNear(director.eye, CarFrame(car, {3, 10, 60}), "behind the car");
            ExpectNear(director.lookAt, CarFrame(car, {0, 4, -20}), "past the car");
            EXPECT_EQ(director.fieldOfView, 45);
        }
        EXPECT_EQ(g_sparkResets, 1);
    }
    SetUp();
    world.cameras = nullptr;
    Step();
    EXPECT_EQ(director.shotType, kFixedCarShot);
}

TEST_F(DirectorTest, DriftGoalsAndPeriodsComeFromTheSeededGenerator) {
    const auto unit = [](int r) { return float(r) / 32767 * 2 - 1; };
    for (unsigned seed : {1u, 99u, 31337u}) {
        GameSrand(seed);
        const int r[4] = {EffectRand(), EffectRand(), EffectRand(), EffectRand()};
        GameSrand(seed);
        director.Reset();
        ExpectNear(director.driftGoal, {unit(r[0]), unit(r[1]), unit(r[2])}, "goal");
        EXPECT_EQ(director.driftStepsLeft, 40 + int(float(r[3]) / 32767 * 20));
        ExpectNear(director.driftOffset, {}, "offset from rest");
        EXPECT_EQ(director.driftBlend, 0);
    }
    // Many periods: goals stay in -1..1, periods in 40..60, the offset within the goal's reach.
    GameSrand(7);
    director.Reset();
    for (int i = 0; i < 20000; ++i) {
        director.Wander();
        for (float g : {director.driftGoal.x, director.driftGoal.y, director.driftGoal.z}) ASSERT_LE(std::fabs(g), 1.0f);
        ASSERT_GE(director.driftStepsLeft, 0);
        ASSERT_LE(director.driftStepsLeft, 60);
        for (float o : {director.driftOffset.x, director.driftOffset.y, director.driftOffset.z}) ASSERT_LE(std::fabs(o), 31.0f);
    }
}

TEST_F(DirectorTest, WanderBlendsTowardsTheGoalAndCarriesThePreviousPeriod) {
    director.driftGoal = {1, -1, 0.5f};
    director.driftOffset = {0, 3, 0};
    director.driftVelocity = {0.1f, 0, -0.2f};
    director.driftBlend = 0.5f;
    director.driftStepsLeft = 1;
    director.Wander();
    // v = (goal x 30 - offset) x 0.004; offset += blend v + (1 - blend) velocity.
    ExpectNear(director.driftOffset, {0.5f * 0.12f + 0.05f, 3 + 0.5f * (-33 * 0.004f), 0.5f * 0.06f - 0.1f}, "offset");
    EXPECT_NEAR(director.driftBlend, 0.533f, 1e-6f);
    EXPECT_EQ(director.driftStepsLeft, 0);
    // The period ends: this step's v becomes the carried velocity, a new goal is drawn.
    const Vec3 before = director.driftOffset;
    const Vec3 v = (Vec3{30, -30, 15} - before) * 0.004f;
    director.Wander();
    ExpectNear(director.driftVelocity, v, "carried velocity");
    EXPECT_NEAR(director.driftBlend, 0.033f, 1e-6f);
    EXPECT_GE(director.driftStepsLeft, 39);
    director.driftBlend = 0.99f;
    director.Wander();
    EXPECT_EQ(director.driftBlend, 1.0f);
}

TEST_F(DirectorTest, CarShotsPanOverTheInterludeCounter) {
    struct Case {
        int type, counter;
        Vec3 eye;
        bool eyeTurns;
        Vec3 look;
        bool lookTurns;
        float fov;
    };
    const Case cases[] = {
        {0, 20, {0, 15, -60}, true, {0, 2, 0}, false, 30},
        {1, 30, {0, 5.7f, -50}, true, {0, 0, 20}, true, 60},
        {3, 30, {0, 12, -70}, true, {0, 1, 35}, true, 60},
        {4, 15, {-2.5f, 20, -90}, true, {0, 7, -35}, true, 30},
        {10, 40, {15, 30, -30}, false, {0, 2, 0}, false, 60},
        {11, 45, {-50, 10, -200}, false, {0, 0, 0}, false, 12},
        {13, 10, {0, 6, 20}, true, {0, 6, 40}, true, 90},
        {16, 60, {50, 10, 20}, true, {-5, 5, 20}, true, 40},
        {18, 12, {20, 10, 50}, true, {4, 3, 10}, true, 30},
    };
    for (const Case& k : cases) {
        SetUp();
        car.progress.currentGate = 20;
        director.interlude = 1;
        director.interludeShotType = director.shotType = k.type;
        director.interludeCounter = k.counter - 1;  // SelectShot counts this step
        Step();
        const std::string what = "shot " + std::to_string(k.type) + " at " + std::to_string(k.counter);
        ExpectNear(director.eye, k.eyeTurns ? CarFrame(car, k.eye) : car.position + k.eye, what.c_str());
        ExpectNear(director.lookAt, k.lookTurns ? CarFrame(car, k.look) : car.position + k.look, what.c_str());
        EXPECT_EQ(director.fieldOfView, k.fov) << what;
    }
}

TEST_F(DirectorTest, TheShotAheadPicksItsPointOnceAboveTheGround) {
    car.progress.currentGate = 20;
    director.interlude = 1;
    director.interludeShotType = director.shotType = kShotAheadOfCar;
    director.interludeCounter = -1;
    g_ground = car.position.y + 10;
    Step();
    Vec3 expected = CarFrame(car, {0, 0, -60 * 5}) + Vec3{20, 5.7f, 20};
    expected.y = car.position.y + 10 + 5.7f;
    ExpectNear(director.eye, expected, "ahead, raised above the ground");
    ExpectNear(director.lookAt, car.position, "looks at the car");
    EXPECT_EQ(director.fieldOfView, 90);
    // Later steps keep the eye where the camera holds it while the car comes by.
    car.position = car.position + Vec3{30, 0, -40};
    Step(5);
    ExpectNear(director.eye, expected, "kept");
    ExpectNear(director.lookAt, car.position, "follows the car");

    SetUp();
    car.progress.currentGate = 20;
    director.interlude = 1;
    director.shotType = kShotAheadOfCar;
    director.interludeCounter = -1;
    Step();
    ExpectNear(director.eye, car.position + Vec3{1, 50, 1}, "above the car where the point ahead has no ground");
}

TEST_F(DirectorTest, PlacedCamerasPanOverTheirLengthAndTheZoomNarrowsWithDistance) {
    // Record 3 pans eye and look over 100 steps and does not follow the car.
    director.cameraRecord = 3;
    director.zoneEntry = 2;
    director.shotType = kShotPlacedFixed;
    car.progress.currentGate = 20;
    director.stepCounter = 25;
    Step();
    ExpectNear(director.eye, {0, 275, 0}, "a quarter of the eye pan");
    ExpectNear(director.lookAt, {250, 0, 0}, "a quarter of the look pan");
    EXPECT_EQ(director.fieldOfView, 50);
    Vec3 eye, look;
    float fov;
    director.GetView(eye, look, fov);
    ExpectNear(look, {250, 0, 0}, "no drift on a fixed camera");

    // Record 2 (field of view 40) zooms by the distance from its eye (0, 50, 0) to the car.
    struct Case {
        float distance, fov;
    };
    for (const Case& k : {Case{0, 40}, Case{1500, 30}, Case{3000, 20}, Case{6000, 20}}) {
        SetUp();
        car.position = {k.distance, 50, 0};
        car.progress.currentGate = 350;
        Step();
        ASSERT_EQ(director.shotType, kShotPlacedZoom);
        EXPECT_NEAR(director.fieldOfView, k.fov, 1e-4f) << "at " << k.distance;
    }
}

TEST_F(DirectorTest, TheEyeIsKeptFiveAboveTheGroundFoundFirst) {
    struct Case {
        std::optional<float> ground, fallback;
        GroundResult missing;
        float eyeY;
    };
    // Shot 0 puts the eye 15 above the car (the car at y 20): 35.
    const Case cases[] = {
        {40.0f, std::nullopt, kGroundMissing, 45},
        {25.0f, std::nullopt, kGroundMissing, 35},
        {std::nullopt, 50.0f, kGroundMissing, 55},
        {std::nullopt, 50.0f, kGroundVertical, 55},
        {25.0f, 50.0f, kGroundMissing, 35},
        {std::nullopt, std::nullopt, kGroundVertical, 35},
    };
    for (const Case& k : cases) {
        SetUp();
        g_ground = k.ground;
        g_fallbackGround = k.fallback;
        g_missing = k.missing;
        car.progress.currentGate = 20;
        director.interlude = 1;
        director.shotType = 0;
        Step();
        EXPECT_NEAR(director.eye.y, k.eyeY, 1e-4f) << "ground " << k.ground.value_or(-1) << ", fallback "
                                                   << k.fallback.value_or(-1);
    }
}

TEST_F(DirectorTest, WithoutATargetThePoseStays) {
    director.Reset();
    director.SetPose({1, 2, 3}, {4, 5, 6}, 33);
    director.Update(world);
    Vec3 eye, look;
    float fov;
    director.GetView(eye, look, fov);
    ExpectNear(eye, {1, 2, 3}, "eye");
    EXPECT_EQ(fov, 33);
    for (int i = 0; i < 12; ++i) director.AddTarget(car);
    EXPECT_EQ(director.targetCount, CCameraDirector::kMaxTargets);
}

}  // namespace
