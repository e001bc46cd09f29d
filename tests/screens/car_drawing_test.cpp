// Car drawing on the recording device: what a car queues by detail level, the body shown during a
// transformation, wheels, flames and afterburn, name tags, the reflection matrix and the stand.

#include "screens/race/car_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/game_options.h"
#include "race/car.h"
#include "render/font_group.h"
#include "render/render_queue.h"
#include "screens/race/camera.h"
#include "screens/race/name_labels.h"
#include "tests/render/render_test_scene.h"

namespace {

// Tests car drawing by building a car with the fixture's NewCar and calling DrawCar,
// ChooseBodyPart, SetCarReflectionTransform or DrawCarPreview, then reading the draw buckets back
// by part handle, matrix and alpha. The fixture loads models, resets game options and the draw
// hooks before and after each test. Clear ends the frame queues and resets the matrix stack, so
// the next draw starts from empty buckets. Bucket 2 is read as the body bucket, where bodies and
// tyres land, and the additive bucket holds flames and afterburns.
constexpr int kBodyBucket = 2, kAdditiveBucket = kBucketAdditive;

// The length of a row's first three entries is the matrix's scale along that axis: a pure rotation
// gives 1, a uniform scale of 0.5 gives 0.5.
float RowLength(const Matrix& m, int row) { return std::hypot(m.m[row][0], m.m[row][1], m.m[row][2]); }

class CarDrawing : public RenderScene {
protected:
    // Extra models are on by default so ChooseBodyPart may pick transformation frames; hooks start
    // empty so no callback set by another test fires.
    CarDrawing() : RenderScene(640, 480) {
        LoadModels({1, 5, 11, 48, 81, 82, 100, 101, 104, 105, 114, 115, 118, 119, 120, 121, 122});
        GameOptions().SetDefaults();
        GameOptions().SetExtraModelsLoaded(true);
        CarDrawHooks() = {};
    }
    // Undoes the hook and option changes a test makes so they do not carry into the next test.
    ~CarDrawing() override {
        CarDrawHooks() = {};
        GameOptions().SetDefaults();
    }
    // Reinitialises the one fixture car as a locally controlled car of the given machine type at
    // the origin, and returns it so a field can be set in the same statement.
    CCar& NewCar(int type) {
        car.Init(0, type, nullptr, {0, 0, 0}, kControlLocal, 0);
        return car;
    }
    // Copies one bucket's part handles in queue order.
    std::vector<uint32_t> Parts(int bucket) {
        std::vector<uint32_t> parts;
        for (int i = 0; i < DrawBucketCount(bucket); ++i) parts.push_back(DrawBucketPart(bucket, i));
        return parts;
    }
    // True if the handle was queued in any draw type's bucket.
    bool Queued(uint32_t part) {
        for (int b = 0; b < kDrawTypeCount; ++b)
            for (int i = 0; i < DrawBucketCount(b); ++i)
                if (DrawBucketPart(b, i) == part) return true;
        return false;
    }
    int Total() {
        int n = 0;
        for (int b = 0; b < kDrawTypeCount; ++b) n += DrawBucketCount(b);
        return n;
    }
    // Needed between draws in one test; without it the next DrawCar's parts add to the counts
    // already queued.
    void Clear() {
        EndFrameQueues();
        ResetMatrixStack();
    }

    CCar car;
};

// The cases fit 12 × (length − timer) / length, truncated and clamped to 0-11: length 30 with
// timer 15 gives 6, and length 5 with timer 1 gives 48 / 5 = 9. Short changes skip frames but
// still end near 11, and length 0 gives 0 instead of dividing.
TEST(TransitionFrame, RunsThroughTwelveFramesForEveryLength) {
    struct Case {
        int timer, length, frame;
    };
    const Case cases[] = {
        {30, 30, 0}, {1, 30, 11}, {15, 30, 6},  // long transitions
        {3, 5, 4},   {1, 5, 9},   {2, 3, 4},   {1, 3, 8},  // shorter than 12 steps: every frame still shows
        {1, 1, 0},   {8, 6, 0},   {-4, 6, 11},          // out of range stays within 0-11
        {5, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransitionFrame(c.timer, c.length), c.frame) << "timer " << c.timer << " length " << c.length;
}

// With extra models and a running timer, the body comes from the frames table for the change into
// that mode, and for mode 1 also from the mode it left, at TransitionFrame(timer, length). Timer 3
// of 30 gives frame 10 and timer 3 of 5 gives 4. Otherwise a plain body is chosen, and a mode
// outside 0-3 falls back to plain[0].
TEST_F(CarDrawing, BodyFollowsTheModeAndTheTransformation) {
    const CBodyTables& t = CarModelSet(0).body;
    struct Case {
        bool extras;
        int mode, previous, timer, length;
        uint32_t body;
    };
    const Case cases[] = {
        {false, 1, 0, 6, 12, t.plain[1]},                    // no extra models: the plain body
        {true, 2, 1, 0, 12, CarPart(0x64, 0)},               // no transformation running
        {true, 0, 1, 12, 12, t.frames[kIntoMode0][0]},
        {true, 1, 2, 1, 12, t.frames[kIntoMode1From2][11]},
        {true, 1, 3, 6, 12, t.frames[kIntoMode1From3][6]},
        {true, 3, 2, 3, 30, t.frames[kIntoMode3][10]},
        {true, 2, 1, 3, 5, t.frames[kIntoMode2][4]},        // a five-step change
        {true, 1, 1, 5, 12, t.plain[1]},                     // no animation from mode 1 into mode 1
        {true, 7, 0, 5, 12, t.plain[0]},                     // a mode outside 0-3
    };
    for (const Case& c : cases) {
        GameOptions().SetExtraModelsLoaded(c.extras);
        NewCar(0);
        car.mode = c.mode;
        car.previousMode = c.previous;
        car.modeCooldown = c.timer;
        car.modeCooldownLength = c.length;
        EXPECT_EQ(ChooseBodyPart(car, t), c.body) << "mode " << c.mode << " from " << c.previous << " timer " << c.timer;
    }
    EXPECT_EQ(t.plain[0], CarPart(0x64, 2));
    EXPECT_EQ(t.plain[3], CarPart(0x64, 3));
}

// Level 2 queues nothing and level 1 queues exactly one part. Level 0 queues the full set: plain
// body, near detail, the mode's attachment and every front-steered row. No Clear is needed after
// level 2 because it queued nothing.
TEST_F(CarDrawing, DetailLevelChoosesFullFarOrNothing) {
    NewCar(0).detailLevel = 2;
    DrawCar(car, -1, -1);
    EXPECT_EQ(Total(), 0);

    car.detailLevel = 1;
    DrawCar(car, -1, -1);
    EXPECT_EQ(Total(), 1);
    EXPECT_TRUE(Queued(CarPart(0x51, 0)));
    Clear();

    car.detailLevel = 0;
    DrawCar(car, -1, -1);
    EXPECT_TRUE(Queued(CarPart(0x64, 2))) << "the plain body of mode 0";
    EXPECT_TRUE(Queued(CarPart(0x05, 2))) << "near detail";
    EXPECT_TRUE(Queued(CarPart(0x52, car0::kWingMode0))) << "the attachment of mode 0";
    for (const CCarPartRow& row : car0::kFrontSteered) EXPECT_TRUE(Queued(row.part));
    Clear();

    car.visible = {0, 0, 0, 0};  // flags off: only the body
    DrawCar(car, -1, -1);
    EXPECT_EQ(Total(), 1);
}

// These models serve the machine types beyond those the fixture loads. Each type 0-14 must queue a
// body and at least four parts in all. DrawCar stores the wheel matrices on the car: the first
// one's x translation is the car's x 100 plus that machine's first corner point x.
TEST_F(CarDrawing, EveryMachineDrawsABodyAndItsPointMatrices) {
    LoadModels({8, 12, 14, 17, 20, 26, 32, 35, 102, 103, 106, 107, 108, 109, 110, 111, 112, 113, 116, 117});
    for (int type = 0; type < 15; ++type) {
        NewCar(type);
        car.position = {100, 20, -300};
        DrawCar(car, -1, -1);
        EXPECT_GE(DrawBucketCount(kBodyBucket), 1) << "machine " << type;
        EXPECT_GE(Total(), 4) << "machine " << type;
        EXPECT_FLOAT_EQ(car.wheelMatrices[0].m[3][0], 100 + car.Machine().cornerPoints[0].x) << "machine " << type;
        Clear();
    }
}

// drawScale scales the body matrix uniformly, so row 0's length follows it, 0.5 then 1.
TEST_F(CarDrawing, DrawScaleShrinksTheWholeCar) {
    NewCar(0).drawScale = 0.5f;
    DrawCar(car, -1, -1);
    ASSERT_GE(DrawBucketCount(kBodyBucket), 1);
    EXPECT_NEAR(RowLength(DrawBucketMatrix(kBodyBucket, 0), 0), 0.5f, 1e-5f);
    Clear();
    car.drawScale = 1.0f;
    DrawCar(car, -1, -1);
    EXPECT_NEAR(RowLength(DrawBucketMatrix(kBodyBucket, 0), 0), 1.0f, 1e-5f);
}

// With wheelTurn 0.3 the front tyre's matrix is turned about y, so m[0][0] is cos 0.3 ≈ 0.955,
// while the rear tyre's stays 1. Both tyres must be found for the test to pass.
TEST_F(CarDrawing, FrontWheelsSteerAndRearWheelsOnlyRoll) {
    LoadModels({8, 102, 103});
    NewCar(1).wheelTurn = 0.3f;
    DrawCar(car, -1, -1);
    bool front = false, rear = false;
    for (int i = 0; i < DrawBucketCount(kBodyBucket); ++i) {
        const Matrix& m = DrawBucketMatrix(kBodyBucket, i);
        if (DrawBucketPart(kBodyBucket, i) == CarPart(car1::kBodyType1, car1::kFrontTyre)) {
            EXPECT_NEAR(m.m[0][0], std::cos(0.3f), 1e-5f) << "turned about y by the steer angle";
            front = true;
        }
        if (DrawBucketPart(kBodyBucket, i) == CarPart(car1::kBodyType1, car1::kRearTyre)) {
            EXPECT_NEAR(m.m[0][0], 1, 1e-5f);
            rear = true;
        }
    }
    EXPECT_TRUE(front && rear);
}

// Machine type 2 records in wheelsShown whether its tyres were drawn: 1 with the front tyre queued
// in mode 0, and 0 with no tyre in mode 2.
TEST_F(CarDrawing, BodyType2LiftsItsWheelsWithTheBoostBodies) {
    NewCar(2);
    DrawCar(car, -1, -1);
    EXPECT_EQ(car.wheelsShown, 1);
    EXPECT_TRUE(Queued(CarPart(car2::kBody, car2::kFrontTyre)));
    Clear();
    car.mode = 2;
    DrawCar(car, -1, -1);
    EXPECT_EQ(car.wheelsShown, 0);
    EXPECT_FALSE(Queued(CarPart(car2::kBody, car2::kFrontTyre)));
}

// Brake 0.05 lights nothing, while brake 0.5 queues the brake part and exactly one glare entry;
// the alpha read back equals the brake value.
TEST_F(CarDrawing, TruckLightsItsBrakeLampsWhileBraking) {
    NewCar(10).brake = 0.05f;
    DrawCar(car, -1, -1);
    EXPECT_FALSE(Queued(CarPart(car10::kBrake, 0)));
    Clear();
    car.brake = 0.5f;
    DrawCar(car, -1, -1);
    EXPECT_TRUE(Queued(CarPart(car10::kBrake, 0)));
    ASSERT_EQ(DrawBucketCount(kBucketGlare), 1);
    EXPECT_FLOAT_EQ(DrawBucketAlpha(0), 0.5f);
}

// Flames: the layers queued, each with its cross-section w and length l after the flame scale s.
struct FlameLayer {
    float w, l;
};
// type is the machine, t the boost counter and u the stage-two counter. The rest is what DrawCar
// must queue: layers, nozzle count, the first flame's x translation, and the count and width of
// the afterburns after the flames.
struct FlameCase {
    int type, t, u;
    std::vector<FlameLayer> layers;  // in queue order, each once per nozzle
    int nozzles;
    float firstNozzleX;
    int afterburns;
    float afterburnSize;
};

TEST_F(CarDrawing, FlamesGrowAndChangeWithTheBoostTimers) {
    // Stage-one flame scales for machines 0 and 2.
    const float s0 = 0.85f, s2 = 0.45f;
    const std::vector<FlameCase> cases = {
        {0, 0, 0, {}, 2, 0, 0, 0},
        // Early boost: layer 0 flares (5 - 5 t/15 wide, t/15 long), layer 2 grows in.
        {0, 5, 0, {{s0 * (5 - 5 * 5 / 15.0f), s0 * 5 / 15.0f}, {s0 * 5 / 30.0f, s0 * (3 - 2 * 5 / 30.0f)}}, 2, -10.1f, 0, 0},
        {0, 40, 0, {{s0, s0}}, 2, -10.1f, 0, 0},
        // Past the second-boost threshold: the afterburn at max(0, 2 - (t - 180) / 15).
        {0, 190, 0, {{s0, s0}}, 2, -10.1f, 2, 2 - 10 / 15.0f},
        // Stage two: scale 1, all three layers, from drawing points 2 and 3.
        {0, 100, 4, {{4 - 1.2f, 0.4f}, {3 - 0.8f, 0.4f}, {0.2f, 2.6f}}, 2, -10.3f, 0, 0},
        // Body type 2: four nozzles, layers 0 and 1 grow together over ten steps.
        {2, 5, 0, {{s2 * 2, s2 * 0.5f}, {s2 * 1.5f, s2 * 0.5f}, {s2 * 5 / 30.0f, s2 * (3 - 2 * 5 / 30.0f)}}, 4, -8.46f, 0, 0},
        {1, 40, 0, {}, 0, 0, 0, 0},
    };
    // Worked case, machine 0 at t 5: layer 0 is 0.85 × (5 − 25/15) ≈ 2.833 wide and 0.85 × 5/15 ≈
    // 0.283 long, and layer 2 is 0.85 × 5/30 ≈ 0.142 wide. At t 190 each of two afterburns is 2 −
    // 10/15 ≈ 1.333 wide. Machine 1 queues no flames at all.
    for (const FlameCase& c : cases) {
        NewCar(c.type);
        car.boostCounter = c.t;
        car.boostStageTwoCounter = c.u;
        DrawCar(car, -1, -1);
        const std::vector<uint32_t> parts = Parts(kAdditiveBucket);
        // Flames come first in the additive bucket, then afterburns, so the expected size is
        // layers × nozzles plus afterburns.
        const size_t flames = c.layers.size() * size_t(c.nozzles);
        ASSERT_EQ(parts.size(), flames + size_t(c.afterburns)) << "machine " << c.type << " t " << c.t << " u " << c.u;
        for (size_t i = 0; i < flames; ++i) {
            const Matrix& m = DrawBucketMatrix(kAdditiveBucket, int(i));
            // Queue order is layer by layer: with two nozzles, entries 0 and 1 are layer 0 and
            // entries 2 and 3 are layer 1.
            const FlameLayer& layer = c.layers[i / size_t(c.nozzles)];
            EXPECT_NEAR(RowLength(m, 0), layer.w, 1e-4f) << "machine " << c.type << " t " << c.t << " entry " << i;
            EXPECT_NEAR(RowLength(m, 2), layer.l, 1e-4f) << "machine " << c.type << " t " << c.t << " entry " << i;
        }
        if (flames > 0) {
            EXPECT_NEAR(DrawBucketMatrix(kAdditiveBucket, 0).m[3][0], c.firstNozzleX, 1e-4f);
        }
        for (int i = 0; i < c.afterburns; ++i) {
            EXPECT_EQ(parts[flames + size_t(i)], CarPart(kEffectsModel, kAfterburnPart));
            EXPECT_NEAR(RowLength(DrawBucketMatrix(kAdditiveBucket, int(flames) + i), 0), c.afterburnSize, 1e-4f);
        }
        // Each additive entry, afterburns included, must have a matching glare entry.
        EXPECT_EQ(DrawBucketCount(kBucketGlare), int(parts.size())) << "every flame glows";
        Clear();
    }
}

// The hook lambdas below capture nothing and count their calls here; each case resets the update
// and stop counts.
int g_updates = 0, g_stops = 0, g_lastFrames = 0;

// With trails enabled, a local car's trail slots 3 and 4 get updateSmokeTrail with boostFlameTimer
// as the frame count instead of additive plumes; the trail continues after the boost and each slot
// is stopped once the timer is 0. A computer car queues two plumes unless the flag is 1, which
// lets it feed trails too.
TEST_F(CarDrawing, ThePlayersFlamesFeedTheSmokeTrailsInsteadOfThePlume) {
    CarDrawHooks().smokeTrailsEnabled = [] { return true; };
    CarDrawHooks().updateSmokeTrail = [](int, const Matrix&, int frames) {
        ++g_updates;
        g_lastFrames = frames;
    };
    CarDrawHooks().stopSmokeTrail = [](int) { ++g_stops; };
    struct Case {
        int everyCar, control, t, trail;
        int updates, stops, plumes;
    };
    const Case cases[] = {
        {0, kControlLocal, 40, 21, 2, 0, 0},     // the plume becomes the trail
        {0, kControlLocal, 0, 12, 2, 0, 0},      // the trail runs on after the boost
        {0, kControlLocal, 0, 0, 0, 2, 0},       // and stops when the trail value is spent
        {0, kControlComputer, 40, 21, 0, 0, 2},  // another's car shows the plume
        {1, kControlComputer, 40, 21, 2, 0, 0},  // unless every car may leave a trail
    };
    for (const Case& c : cases) {
        g_updates = g_stops = 0;
        GameOptions().SetPlayerOnlyFlag(c.everyCar);
        NewCar(0).controlKind = c.control;
        car.smokeTrails = {3, 4, -1, -1};
        car.boostCounter = c.t;
        car.boostFlameTimer = c.trail;
        DrawCar(car, -1, -1);
        EXPECT_EQ(g_updates, c.updates) << "every car " << c.everyCar << " control " << c.control << " t " << c.t;
        EXPECT_EQ(g_stops, c.stops) << "control " << c.control << " t " << c.t;
        EXPECT_EQ(DrawBucketCount(kAdditiveBucket), c.plumes) << "control " << c.control << " t " << c.t;
        if (c.updates) {
            EXPECT_EQ(g_lastFrames, c.trail);
        }
        Clear();
    }
}

// For position (500, 10, −1000) and heading 0.7, the texture-0 transform read during draw type 3
// equals a y rotation by the heading times a translation of the position divided by 500: (1, 0.02,
// −2).
TEST_F(CarDrawing, ReflectionFollowsTheCarsPlaceAndAttitude) {
    NewCar(0).position = {500, 10, -1000};
    car.heading = 0.7f;
    SetCarReflectionTransform(car);
    BeginDrawType(3);
    const gfx::Matrix& t = device.Transform(gfx::TransformKind::Texture0);
    EndDrawType(3);
    const Matrix expected = MatrixRotationY(0.7f) * MatrixTranslation(1.0f, 0.02f, -2.0f);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(t(r, k), expected.m[r][k], 1e-5f) << r << "," << k;
}

// The preview queues the machine's stand model, plate and rim, hull and extra-model wing. The
// stand row's extra part appears only after UnlockB for that machine.
TEST_F(CarDrawing, PreviewStandsTheCarOnItsStandWithTheTrophyOnceWon) {
    NewCar(3);
    LoadModels({12, 14});
    DrawCarPreview(car);
    EXPECT_TRUE(Queued(StandModel(3)));
    EXPECT_TRUE(Queued(CarPart(kStandModel, kStandPlate)));
    EXPECT_TRUE(Queued(CarPart(kStandModel, kStandRim)));
    EXPECT_FALSE(Queued(StandRows()[3].extra));
    EXPECT_TRUE(Queued(CarPart(car3::kBody, car3::kHull)));
    EXPECT_TRUE(Queued(CarPart(0x52, car3::kWing))) << "the extra model";
    Clear();
    GameOptions().UnlockB(3);
    DrawCarPreview(car);
    EXPECT_TRUE(Queued(StandRows()[3].extra));
}

// Name tags: the labels of a car in front of the camera, behind it, off the main view, switched off.
class NameTags : public CarDrawing {
protected:
    // Prints ACE once in each group set so first and second hold label handles. The camera at (0,
    // 20, 100) looks at the origin with a field of view of 45, so a car at the origin lies
    // straight ahead in the 640 × 480 view.
    NameTags() {
        LoadGroups({0});
        EXPECT_TRUE(CreateFontGroupRenderers());
        CFontGroupSet& main = MainFontGroups();
        main.Select(StandardFontGroup(0));
        first = main.PrintString("ACE");
        SecondFontGroups().Select(0);
        second = SecondFontGroups().PrintString("ACE");
        ResetCamera();
        SetCameraView({0, 20, 100}, {0, 0, 0}, 45);
        UpdateCamera();
        ApplyCameraTransforms();
    }
    // The test toggles name tags; this leaves them on for the tests after it.
    ~NameTags() override {
        if (!NameTagsShown()) ToggleNameTags();
        ReleaseFontGroupRenderers();
    }
    // A handle holds the group index in its high 16 bits and the string index in its low 16:
    // 0x00020005 reads group 2, string 5.
    static Vec2 Pen(CFontGroupSet& set, int handle) {
        const FontStringRecord& r = set.Group(handle >> 16)->strings[size_t(handle & 0xFFFF)];
        return {r.penX, r.penY};
    }
    // A label that is not shown is moved to the fixed parked pen position, not removed, so parking
    // is checked by position.
    bool Parked(CFontGroupSet& set, int handle) {
        const Vec2 p = Pen(set, handle);
        return p.x == kParkedLabelX && p.y == kParkedLabelY;
    }
    int first = -1, second = -1;
};

// At the origin the main label lands near x 320, the view's centre column, and above y 240, while
// the second set's label stays parked.
TEST_F(NameTags, FollowTheCarOnScreenAndParkEverywhereElse) {
    NewCar(0).position = {0, 0, 0};
    DrawCar(car, first, second);
    const Vec2 shown = Pen(MainFontGroups(), first);
    EXPECT_NEAR(shown.x, 320, 1) << "the car lies straight ahead";
    EXPECT_LT(shown.y, 240) << "the label sits above the car";
    EXPECT_TRUE(Parked(SecondFontGroups(), second));

    car.position = {0, 0, 400};  // behind the eye: its projection would land mirrored
    DrawCar(car, first, second);
    EXPECT_TRUE(Parked(MainFontGroups(), first));

    car.position = {0, 0, 0};
    car.offView = 1;  // kept for the rear view, which needs the view pass
    DrawCar(car, first, second);
    EXPECT_TRUE(Parked(MainFontGroups(), first));
    EXPECT_TRUE(Parked(SecondFontGroups(), second)) << "no post-processing object: no rear view";

    car.offView = 0;
    DrawCar(car, first, second);
    // The label was placed by the draw just before, so this checks that switching off moves it
    // back to the parked position.
    ToggleNameTags();
    car.detailLevel = 0;
    DrawCar(car, first, second);
    EXPECT_TRUE(Parked(MainFontGroups(), first)) << "switched off";

    ToggleNameTags();
    car.detailLevel = 2;
    DrawCar(car, first, second);
    EXPECT_TRUE(Parked(MainFontGroups(), first)) << "hidden car";
}

}  // namespace
