// Course scenery and the course map on the recording device: the lists, the passing and flying
// objects, and the map's markers by racer state.

#include "screens/race/course_scenery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/scene_state.h"
#include "race/racer.h"
#include "render/projection.h"
#include "screens/race/camera.h"
#include "tests/render/render_test_scene.h"

namespace {

// Fixture that draws course scenery through the render test scene with the passing and marker
// models loaded. The race setup is copied on construction and written back on destruction, so a
// test may change the course and local racer freely.
class CourseScenery : public RenderScene {
protected:
    CourseScenery() {
        LoadModels({kPassingModel, kMarkerModel});
        saved_ = SceneState().race;
        // The camera is reset, updated and its transforms applied, in that order, so scenery and
        // map matrices are built against a known view.
        ResetCamera();
        UpdateCamera();
        ApplyCameraTransforms();
    }
    ~CourseScenery() override { SceneState().race = saved_; }
    // Sets the course and loads each model its scenery uses. A test that walks through several
    // courses unloads them itself, as the first test does.
    void OnCourse(int course) {
        SceneState().race.course = course;
        for (int id : CourseModels(course)) LoadModel(id);
    }
    // Sums the queued draws of every bucket. It is zero after Clear and when a draw queued
    // nothing.
    int Total() {
        int n = 0;
        for (int b = 0; b < kDrawTypeCount; ++b) n += DrawBucketCount(b);
        return n;
    }
    // Gives the first index of the part handle within one bucket, or -1 when that bucket does not
    // hold it.
    int Find(int bucket, uint32_t part) {
        for (int i = 0; i < DrawBucketCount(bucket); ++i)
            if (DrawBucketPart(bucket, i) == part) return i;
        return -1;
    }
    // Empties the frame's queues and the matrix stack so the next draw starts from empty buckets.
    // Without it, counts and indices from one draw would carry into the next.
    void Clear() {
        EndFrameQueues();
        ResetMatrixStack();
    }
    // The race setup as it stood before the test, restored by the destructor.
    CRaceSetup saved_;
};

TEST_F(CourseScenery, EveryCourseQueuesItsListWithTheCourseFirst) {
    // The expected scenery list length for each course, indexed by course. Entry 0 of every list
    // is the course model itself.
    constexpr size_t kCounts[kCourseCount] = {6, 8, 17, 20, 20, 24, 10, 20, 16, 9, 20, 1};
    for (int course = 0; course < kCourseCount; ++course) {
        ASSERT_EQ(SceneryItems(course).size(), kCounts[course]) << "course " << course;
        EXPECT_EQ(SceneryItems(course)[0].kind, SceneryKind::Course);
        OnCourse(course);
        SceneState().frameCounter = 1;  // a step the flying object has not yet left
        ResetCourseMovingObject();
        DrawCourseScenery();
        // Courses 3 to 6 also draw a flying or passing object outside the list, so one more draw
        // is expected. The check is a lower bound and allows further draws.
        const bool moving = course >= 3 && course <= 6;
        EXPECT_GE(Total(), int(kCounts[course]) + (moving ? 1 : 0)) << "course " << course;
        bool courseQueued = false;
        // The course model's part 0 may sit in any bucket, depending on its draw type, so every
        // bucket is searched.
        for (int b = 0; b < kDrawTypeCount; ++b)
            courseQueued = courseQueued || Find(b, MakePartHandle(kCourseVisualModels[size_t(course)], 0)) >= 0;
        EXPECT_TRUE(courseQueued) << "course " << course;
        // Queues and matrices are cleared and this course's models unloaded before the next course
        // loads its own.
        Clear();
        for (int id : CourseModels(course)) UnloadModel(id);
    }
    // Course 12 lies past the last course, and drawing it queues nothing. Clear ran at the end of
    // the loop, so any count here would come from this draw alone.
    SceneState().race.course = 12;
    DrawCourseScenery();
    EXPECT_EQ(Total(), 0) << "no course 12";
}

TEST_F(CourseScenery, ScrollingItemsMoveTheirTextureWithTheStepCounter) {
    // Course 2 queues two scrolling items, read in queue order: the lake at index 0 and the
    // waterfall at 1.
    OnCourse(2);
    // A step where neither offset is a whole number, so an item that stood still would show.
    SceneState().frameCounter = 110;
    DrawCourseScenery();
    ASSERT_EQ(DrawBucketCount(kBucketScrolling), 2) << "the lake and the waterfall";
    // Each offset keeps only the fractional part of the counter times the item's rate. The lake
    // moves by the same amount along x and y.
    EXPECT_NEAR(DrawBucketOffset(0).x, 0.22f, 1e-5f);
    EXPECT_NEAR(DrawBucketOffset(0).y, 0.22f, 1e-5f);
    EXPECT_NEAR(DrawBucketOffset(1).x, 0.0f, 1e-5f) << "the waterfall runs down only";
    EXPECT_NEAR(DrawBucketOffset(1).y, -0.3f, 1e-4f) << "-0.03 x 110 = -3.3, its fraction kept";
}

TEST_F(CourseScenery, PassingObjectsFollowTheSceneStepCounter) {
    struct Case {
        int course, counter;
        float x, z;
        int part;
    };
    // Each case gives the course, the step counter, the expected x and z of the object's
    // translation, and the passing model part drawn. On course 5, z goes from -9800 at counter 0
    // to -9700 at 1000 while x stays at -4836. Every case stands at height 1261.
    const Case cases[] = {{4, 0, -10115, -6689, 0}, {5, 0, -4836, -9800, 2}, {5, 1000, -4836, -9700, 2}, {6, 50, 10115, -6684, 1}};
    for (const Case& c : cases) {
        OnCourse(c.course);
        SceneState().frameCounter = c.counter;
        DrawCourseScenery();
        bool found = false;
        // Every bucket is searched, and each copy found must carry the expected translation in its
        // matrix's last row.
        for (int b = 0; b < kDrawTypeCount; ++b) {
            const int i = Find(b, MakePartHandle(kPassingModel, c.part));
            if (i < 0) continue;
            const Matrix& m = DrawBucketMatrix(b, i);
            EXPECT_FLOAT_EQ(m.m[3][0], c.x);
            EXPECT_FLOAT_EQ(m.m[3][1], 1261);
            EXPECT_FLOAT_EQ(m.m[3][2], c.z);
            found = true;
        }
        EXPECT_TRUE(found) << "course " << c.course;
        Clear();
    }
}

TEST_F(CourseScenery, FlyingObjectCrossesFor1080FramesWithItsLightBlinking) {
    OnCourse(3);
    // Restarting the flying object puts it at its start, from which the final check counts z.
    ResetCourseMovingObject();
    const uint32_t body = MakePartHandle(kPassingModel, 0x13), lightA = MakePartHandle(kPassingModel, 0x15), lightB = MakePartHandle(kPassingModel, 0x14);
    const auto has = [&](uint32_t part) {
        for (int b = 0; b < kDrawTypeCount; ++b)
            if (Find(b, part) >= 0) return true;
        return false;
    };
    // The step counter is never changed here, so each DrawCourseScenery call moves the object on
    // by one step. Frame 1081 is the first after the crossing.
    for (int frame = 1; frame <= 1081; ++frame) {
        DrawCourseScenery();
        // Only the edges are checked. 59/60 = 0 shows light B, 60/60 = 1 light A, and 120/60 = 2
        // light B again. 1080 is the last frame with the body and 1081 the first without any part.
        if (frame == 1 || frame == 59 || frame == 60 || frame == 120 || frame == 1080 || frame == 1081) {
            EXPECT_EQ(has(body), frame <= 1080) << "frame " << frame;
            EXPECT_EQ(has(lightA), frame <= 1080 && (frame / 60) % 2 == 1) << "frame " << frame;
            EXPECT_EQ(has(lightB), frame <= 1080 && (frame / 60) % 2 == 0) << "frame " << frame;
        }
        Clear();
    }
    // 1080 steps at 4.259259 each add about 4600, so z ends near -3000 + 4600 = 1600.
    EXPECT_NEAR(FlyingObject().position.z, -3000 + 1080 * 4.259259f, 0.5f);
}

TEST_F(CourseScenery, MapShowsAMarkerForTheLocalRacerAndRacersOfStatesOneToThree) {
    // Slot 2 is made the local racer, and each car is placed at x 100 per slot and z -50 per slot,
    // so every marker's place differs.
    SceneState().race.localRacer = 2;
    for (int slot = 0; slot < 8; ++slot) Racers()[size_t(slot)].GetCar().position = {float(slot) * 100, 0, -float(slot) * 50};
    // Slots 0, 1, 3 and 6 hold states 1 to 3 and get half-size markers. Slots 2 and 5 hold 0, and
    // slots 4 and 7 hold 4 and 7. Of these, only slot 2 is marked, as the local racer.
    const std::array<int32_t, 8> states = {1, 2, 0, 3, 4, 0, 2, 7};
    // Courses 0, 1 and 11 have no map, so nothing is queued for them, markers included.
    for (int course : {0, 1, 11}) {
        OnCourse(course);
        DrawCourseMap(states);
        EXPECT_EQ(Total(), 0) << "course " << course << " has no map";
    }
    OnCourse(4);
    DrawCourseMap(states);
    // The map model is queued first in the overlay bucket. The markers follow it in the order of
    // the expected table.
    const int map = Find(kBucketOverlay, CourseMapRow(4).model);
    ASSERT_EQ(map, 0) << "the map first";
    struct Expected {
        int slot, part;
        float size;
    };
    // Slot 2 is the local racer (its own marker at full size); slots 2, 5 and 7 otherwise none.
    const Expected expected[] = {{0, 1, 0.5f}, {1, 2, 0.5f}, {2, 0, 1}, {3, 1, 0.5f}, {6, 2, 0.5f}};
    ASSERT_EQ(DrawBucketCount(kBucketOverlay), 1 + int(std::size(expected)));
    const Matrix& mapMatrix = DrawBucketMatrix(kBucketOverlay, 0);
    for (size_t k = 0; k < std::size(expected); ++k) {
        EXPECT_EQ(DrawBucketPart(kBucketOverlay, int(k) + 1), MakePartHandle(kMarkerModel, expected[k].part)) << "marker " << k;
        // The marker stands on the car's place in the map's frame, 100 above it.
        const Vec3& p = Racers()[size_t(expected[k].slot)].GetCar().position;
        const Vec3 want = Vec3TransformCoord({p.x, p.y + 100, p.z}, mapMatrix);
        const Matrix& m = DrawBucketMatrix(kBucketOverlay, int(k) + 1);
        EXPECT_NEAR(m.m[3][0], want.x, 0.05f) << "marker " << k;
        EXPECT_NEAR(m.m[3][1], want.y, 0.05f) << "marker " << k;
        // The length of the matrix's first row is its x scale. It must equal the marker's size
        // times the course map's scale.
        EXPECT_NEAR(std::hypot(m.m[0][0], m.m[0][1], m.m[0][2]), expected[k].size * CourseMapRow(4).scale, 1e-5f);
    }
}

TEST_F(CourseScenery, EveryCourseMapLiesInsideTheScreenInEveryRaceView) {
    // The map is placed in front of the eye and drawn through the race view's own projection, so
    // its place on the 640x480 screen depends on the view's field of view, narrowest in the speed
    // chase at a standstill. Every wall point, where the map model draws the course's edge, must
    // fall inside the screen, clear of its edges and left of the lap list at the right (96 pixels
    // from the edge, down to the eighth lap's row).
    constexpr float kMargin = 8, kLapListLeft = 640 - 96;
    // Every racer state is zero. The map still comes first in the overlay bucket, and only entry 0
    // is read.
    const std::array<int32_t, 8> none{};
    // Each race view sets its own field of view, so each is updated and applied before any course
    // draws through it.
    for (const int view : {kCameraChase, kCameraSpeedChase, kCameraCockpit}) {
        SetCameraMode(view);
        UpdateCamera();
        ApplyCameraTransforms();
        for (int course = 0; course < kCourseCount; ++course) {
            // A map row naming model 0 means the course has no map, so it is skipped.
            if (CourseMapRow(course).model == 0) continue;
            OnCourse(course);
            DrawCourseMap(none);
            ASSERT_EQ(DrawBucketPart(kBucketOverlay, 0), CourseMapRow(course).model) << "course " << course;
            const Matrix map = DrawBucketMatrix(kBucketOverlay, 0);
            float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
            for (const CWall& wall : GetCourseData(course).walls)
                for (const CWallPoint& w : wall.points) {
                    // Each wall point, at height 0 in the map's frame, is projected to screen
                    // pixels. A depth outside 0 to 1 means the map falls outside the view volume,
                    // so the test stops there.
                    const Vec3 p = ProjectToScreen(MatrixTranslation(w.x, 0, w.z) * map);
                    ASSERT_GT(p.z, 0) << "course " << course << ": the map lies behind the eye";
                    ASSERT_LT(p.z, 1) << "course " << course << ": the map lies beyond the far plane";
                    left = std::min(left, p.x), right = std::max(right, p.x);
                    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
                }
            const std::string where = "course " + std::to_string(course) + " view " + std::to_string(view) +
                                      ": the map spans x " + std::to_string(left) + ".." + std::to_string(right) +
                                      ", y " + std::to_string(top) + ".." + std::to_string(bottom);
            EXPECT_GE(left, kMargin) << where;
            EXPECT_LE(right, kLapListLeft) << where;
            EXPECT_GE(top, kMargin) << where;
            EXPECT_LE(bottom, 480 - kMargin) << where;
            Clear();
        }
    }
    // The camera is reset so the mode chosen last does not stay set after this test.
    ResetCamera();
}

}  // namespace
