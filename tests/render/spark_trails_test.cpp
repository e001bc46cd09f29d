// The spark trails and their line batch: the streak quads, the batch's cap, arming and switches,
// the ring (its cap, its wrap, and only the slots before the write index), the physics cadence, the
// bounce on ground that exists, the fade of the colour, and the pause.

#include "render/spark_trails.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/effect_options.h"
#include "core/game_options.h"
#include "core/scene_state.h"
#include "render/projection.h"
#include "render/render_device.h"
#include "tests/support/recording_device.h"

namespace {

// The ground at one height everywhere, or nowhere.
class FlatGround : public CGroundQuery {
public:
    // With exists true, reports ground at one height everywhere; with exists false, reports none
    // anywhere.
    FlatGround(bool exists, float height) : exists_(exists), height_(height) {}
    // height is written only when ground exists, so a caller must not read it after a false
    // return.
    bool GroundHeight(const Vec3&, float& height) const override {
        if (exists_) height = height_;
        return exists_;
    }

private:
    bool exists_;
    float height_;
};

TEST(Line3D, QuadLiesOnOneSideAcrossTheViewDirection) {
    C3DLine lines;
    ASSERT_TRUE(lines.Create(4));
    lines.SetWidth(0.5f);
    lines.AddLine({0, 0, 0}, {10, 0, 0}, 0xFF112233, 0x00445566);
    ASSERT_EQ(lines.Count(), 1);
    const auto v = lines.Vertices();
    // One line is one quad of two triangles, which is six vertices.
    ASSERT_EQ(v.size(), 6u);
    // (p1 - p0) x (0, 0, -1) points along +y: the quad lies half a unit below the segment.
    const struct {
        float x, y, u, v;
        gfx::Argb colour;
    } kExpected[6] = {{0, 0, 0.2f, 0, 0xFF112233},    {0, -0.5f, 0.2f, 1, 0xFF112233}, {10, 0, 0.8f, 0, 0x00445566},
                      {0, -0.5f, 0.2f, 1, 0xFF112233}, {10, -0.5f, 0.8f, 1, 0x00445566}, {10, 0, 0.8f, 0, 0x00445566}};
    // Along the line, u runs from 0.2 at the start to 0.8 at the end. Across it, v is 0 on the
    // segment and 1 on the offset edge. Each end keeps its own colour, alpha included.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, kExpected[i].x) << i;
        EXPECT_FLOAT_EQ(v[i].y, kExpected[i].y) << i;
        EXPECT_FLOAT_EQ(v[i].u, kExpected[i].u) << i;
        EXPECT_FLOAT_EQ(v[i].v, kExpected[i].v) << i;
        EXPECT_EQ(v[i].diffuse, kExpected[i].colour) << i;
    }
}

TEST(Line3D, LinesWithoutASideAreDegenerateAndAFullBatchDropsMore) {
    C3DLine lines;
    // The first two lines have no side direction: one has zero length and one runs along the view
    // direction, so their offset corners fall on their ends. The third line finds the batch of 2
    // full and is not added.
    ASSERT_TRUE(lines.Create(2));
    lines.AddLine({1, 2, 3}, {1, 2, 3}, 0xFFFFFFFF, 0);     // no length
    lines.AddLine({0, 0, 0}, {0, 0, -40}, 0xFFFFFFFF, 0);   // along the view direction
    lines.AddLine({0, 0, 0}, {5, 0, 0}, 0xFFFFFFFF, 0);     // no room
    EXPECT_EQ(lines.Count(), 2);
    const auto v = lines.Vertices();
    for (int line = 0; line < 2; ++line) {
        // Each offset corner coincides with its end: the quad has no area.
        EXPECT_FLOAT_EQ(v[size_t(line) * 6 + 1].x, v[size_t(line) * 6].x);
        EXPECT_FLOAT_EQ(v[size_t(line) * 6 + 1].y, v[size_t(line) * 6].y);
        EXPECT_FLOAT_EQ(v[size_t(line) * 6 + 4].z, v[size_t(line) * 6 + 2].z);
    }
}

// Each test starts at the highest quality preset with default effect options, outside the pause
// menu, with an identity camera view, and with a created, armed spark set.
class SparkTrailsTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameOptions().SetDefaults();  // the highest preset: sparks on
        GetEffectOptionEx().SetDefaults();
        SceneState().raceInPauseMenu = 0;
        FrameCamera().view = MatrixIdentity();
        ASSERT_TRUE(sparks->Create());
        sparks->SetArmed(true);
    }
    void TearDown() override {
        GameOptions().SetDefaults();
        GetEffectOptionEx().SetDefaults();
    }

    CSparkStep StepAt(int frame) {
        CSparkStep step;
        step.view = MatrixIdentity();
        step.frameCounter = frame;
        return step;
    }
    // Steps at one frame count: phase 1 keeps slot 0 out of the physics.
    void Run(int steps, int frame = 1) {
        for (int i = 0; i < steps; ++i) {
            sparks->BeginStep();
            sparks->Step(StepAt(frame));
        }
    }

    std::unique_ptr<CSparkTrails> sparks = std::make_unique<CSparkTrails>();
};

// An emit moves the write index from 0 to 1 only when the set is armed, the quality preset is 1 or
// more, and SPARK is not 1. SPARK 0 and 3 both let it through.
TEST_F(SparkTrailsTest, EmitIsIgnoredUnarmedOrSwitchedOff) {
    struct Case {
        bool armed;
        int preset;   // quality preset: below 1 the spark feature switch is off
        int option;   // SPARK
        bool taken;
    };
    const Case kCases[] = {{true, 4, 3, true}, {false, 4, 3, false}, {true, 0, 3, false}, {true, 4, 1, false},
                           {true, 4, 0, true}};
    for (const Case& c : kCases) {
        // Reset runs before each case so the write index starts from 0.
        sparks->Reset();
        sparks->SetArmed(c.armed);
        GameOptions().SetQualityPreset(c.preset);
        GetEffectOptionEx().value[CEffectOptionEx::Spark] = c.option;
        sparks->Emit({0, 10, 0}, {1, 0, 0});
        EXPECT_EQ(sparks->WriteIndex(), c.taken ? 1 : 0)
            << "armed " << c.armed << ", preset " << c.preset << ", SPARK " << c.option;
    }
}

TEST_F(SparkTrailsTest, RingHoldsAtMost127AndWrapsAsOldSparksRetire) {
    // 130 emits stop at 127 with one slot kept free, so the ring has 128 slots.
    for (int i = 0; i < 130; ++i) sparks->Emit({0, 10, 0}, {});
    EXPECT_EQ(sparks->WriteIndex(), 127) << "one slot always stays free";
    // kLife steps age all 127 sparks out, bringing the read index level with the write index.
    Run(CSparkTrails::kLife);
    EXPECT_EQ(sparks->ReadIndex(), 127) << "all retired";
    // The five new sparks take slots 127, 0, 1, 2 and 3.
    for (int i = 0; i < 5; ++i) sparks->Emit({0, 10, 0}, {});
    EXPECT_EQ(sparks->WriteIndex(), 4) << "127 wraps to 0";
    sparks->BeginStep();
    // One step puts all five live sparks into the batch, one line each.
    sparks->Step(StepAt(0));
    EXPECT_EQ(sparks->Lines().Count(), 5);
}

TEST_F(SparkTrailsTest, OnlySlotsBeforeTheWriteIndexStep) {
    // Three emits followed by a Reset bring the write index back to 0, while slots 1 and 2 keep
    // their old lives. The new emit takes slot 0.
    for (int i = 0; i < 3; ++i) sparks->Emit({0, 10, 0}, {});
    sparks->Reset();  // the old sparks' slots keep their lives
    sparks->Emit({0, 10, 0}, {});
    sparks->BeginStep();
    sparks->Step(StepAt(0));
    EXPECT_EQ(sparks->Lines().Count(), 1) << "the slot at the write index is not live";
    // Slot 1's life stays at kLife because it was not stepped.
    EXPECT_EQ(sparks->Spark(1).life, CSparkTrails::kLife) << "and is left alone";
}

TEST_F(SparkTrailsTest, PhysicsRunsEveryFourthStepBySlot) {
    sparks->Emit({0, 1000, 0}, {});  // slot 0
    sparks->Emit({0, 1000, 0}, {});  // slot 1
    const float kGravity = 0.32666665f;
    struct Case {
        int frame;
        float slot0, slot1;  // velocity y after the step
    };
    // The table fits a slot taking its physics step when the frame minus its index is a multiple
    // of 4. Slot 1 steps on frames 1 and 5 and slot 0 on frame 4, each step adding -kGravity to
    // velocity y.
    const Case kCases[] = {{1, 0, -kGravity}, {2, 0, -kGravity}, {3, 0, -kGravity}, {4, -kGravity, -kGravity},
                           {5, -kGravity, -2 * kGravity}};
    for (const Case& c : kCases) {
        sparks->BeginStep();
        sparks->Step(StepAt(c.frame));
        EXPECT_FLOAT_EQ(sparks->Spark(0).velocity.y, c.slot0) << "frame " << c.frame;
        EXPECT_FLOAT_EQ(sparks->Spark(1).velocity.y, c.slot1) << "frame " << c.frame;
    }
}

TEST_F(SparkTrailsTest, BouncesOnlyOnGroundThatExists) {
    struct Case {
        bool exists;
        float height;
        float vy;  // after one physics step from -1
        float vx;
    };
    const float g = 0.32666665f;
    // Starting from velocity (2, -1, 0), one physics step adds -g to y and scales x by 0.9. A
    // bounce also reverses y and scales both by a further 0.7, giving (1 + g) x 0.7 and 2 x 0.7 x
    // 0.9.
    const Case kCases[] = {
        {true, 9, (1 + g) * 0.7f, 2 * 0.7f * 0.9f},  // the probe (10 - 4 x 1.33) is below 9: a bounce
        {true, 0, -1 - g, 2 * 0.9f},                 // ground far below: falls on
        {false, 0, -1 - g, 2 * 0.9f},                // no ground: falls on
    };
    for (const Case& c : kCases) {
        // ground lives only inside the loop body, so the query is cleared at the end of each case,
        // before the sparks could reach a destroyed object.
        FlatGround ground(c.exists, c.height);
        sparks->Reset();
        sparks->SetGroundQuery(&ground);
        sparks->Emit({0, 10, 0}, {2, -1, 0});
        sparks->BeginStep();
        // Frame 0 is slot 0's physics frame.
        sparks->Step(StepAt(0));
        EXPECT_FLOAT_EQ(sparks->Spark(0).velocity.y, c.vy) << "ground " << c.exists << " at " << c.height;
        EXPECT_FLOAT_EQ(sparks->Spark(0).velocity.x, c.vx) << "ground " << c.exists << " at " << c.height;
        sparks->SetGroundQuery(nullptr);
    }
}

TEST_F(SparkTrailsTest, StreakRunsFromNewestToOldestAndFadesOverTheLastSteps) {
    // Run steps at frame 1, so slot 0 skips physics, keeps velocity (1, 0, 0) and moves 1 in x per
    // step.
    sparks->Emit({0, 0, 0}, {1, 0, 0});
    struct Case {
        int steps;
        gfx::Argb colour;
        float newestX, oldestX;
    };
    // The streak spans 8 points: the newest x equals the step count, and the oldest stays at 0 up
    // to step 7, then trails by 7. From step 22, alpha and red fall by 11 per step while green
    // stays FF: 255 - 11 = 244 (F4) at step 22, and 255 - 11 x 19 = 46 (2E) at step 40.
    const Case kCases[] = {{1, 0xFFFFFF00, 1, 0},  {7, 0xFFFFFF00, 7, 0},  {8, 0xFFFFFF00, 8, 1},
                           {21, 0xFFFFFF00, 21, 14}, {22, 0xF4F4FF00, 22, 15}, {40, 0x2E2EFF00, 40, 33}};
    int done = 0;
    for (const Case& c : kCases) {
        // The case step counts are cumulative, so only the difference from the previous case is
        // run.
        Run(c.steps - done);
        done = c.steps;
        const CSpark& s = sparks->Spark(0);
        EXPECT_EQ(s.colour, c.colour) << "after " << c.steps << " steps";
        ASSERT_EQ(sparks->Lines().Count(), 1);
        const auto v = sparks->Lines().Vertices();
        // Vertex 0 is the newest end and vertex 2 the oldest, matching the quad layout of the
        // first test.
        EXPECT_FLOAT_EQ(v[0].x, c.newestX) << c.steps;
        EXPECT_FLOAT_EQ(v[2].x, c.oldestX) << c.steps;
        EXPECT_EQ(v[0].diffuse, c.colour);
        EXPECT_EQ(v[2].diffuse, 0u) << "transparent black at the old end";
    }
    Run(1);
    // Step 41 retires the spark and moves the read index to 1.
    EXPECT_EQ(sparks->ReadIndex(), 1) << "retired after 40 steps";
}

TEST_F(SparkTrailsTest, PauseKeepsStreaksAsTheyAreAndSwitchingOffEmptiesTheRing) {
    sparks->Emit({0, 0, 0}, {1, 0, 0});
    Run(3);
    const CSpark before = sparks->Spark(0);
    // Frame 4 would be slot 0's physics frame, so the pause is checked on a step that would
    // otherwise change the velocity.
    CSparkStep paused = StepAt(4);
    paused.paused = true;
    sparks->BeginStep();
    sparks->Step(paused);
    EXPECT_EQ(sparks->Spark(0).life, before.life);
    EXPECT_EQ(sparks->Spark(0).newest, before.newest);
    EXPECT_FLOAT_EQ(sparks->Spark(0).velocity.y, before.velocity.y);
    ASSERT_EQ(sparks->Lines().Count(), 1) << "the streak is still drawn";
    // The paused step still puts the streak into the batch, at x 3.
    EXPECT_FLOAT_EQ(sparks->Lines().Vertices()[0].x, 3);

    CSparkStep off = StepAt(5);
    off.enabled = false;
    // A step with the feature off, even without a BeginStep, empties the ring and the batch.
    sparks->Step(off);
    EXPECT_EQ(sparks->ReadIndex(), 0);
    EXPECT_EQ(sparks->WriteIndex(), 0);
    EXPECT_EQ(sparks->Lines().Count(), 0);
}

TEST_F(SparkTrailsTest, CameraPointsTakeTheViewOfTheStepThatMadeThem) {
    // Emit places the new point using the frame camera's view, giving z -100, while a step uses
    // the view carried in the step, giving z -50. The older point, shifted along, keeps -100.
    FrameCamera().view = MatrixTranslation(0, 0, -100);
    sparks->Emit({0, 0, 0}, {1, 0, 0});
    EXPECT_FLOAT_EQ(sparks->Spark(0).cameraPoints[0].z, -100);
    CSparkStep step = StepAt(1);
    step.view = MatrixTranslation(0, 0, -50);
    sparks->Step(step);
    EXPECT_FLOAT_EQ(sparks->Spark(0).cameraPoints[1].z, -50);
    EXPECT_FLOAT_EQ(sparks->Spark(0).cameraPoints[2].z, -100) << "older points keep their own view";
}

TEST_F(SparkTrailsTest, DrawFlushesWithItsOwnStatesAndLeavesTheDeviceAsItWas) {
    fake::RecordingDevice device;
    ScopedRenderDevice scoped(&device);
    ASSERT_TRUE(sparks->Create());
    sparks->SetArmed(true);
    sparks->Draw();
    EXPECT_TRUE(device.draws.empty()) << "an empty batch draws nothing";

    sparks->Emit({0, 0, 0}, {1, 0, 0});
    Run(2);
    // A non-identity view is set so the test can see the draw replace it and then restore it.
    device.SetTransform(gfx::TransformKind::View, ToDeviceMatrix(MatrixTranslation(0, -5, -300)));
    const gfx::RenderStates states = device.States();
    const gfx::TextureStage stage = device.Stage();
    const gfx::Matrix view = device.Transform(gfx::TransformKind::View);
    sparks->Draw();
    ASSERT_EQ(device.draws.size(), 1u);
    const auto& d = device.draws[0];
    // One spark line after two steps is one quad, 2 triangles. It is drawn unlit, without culling,
    // blended additively, using the diffuse colour and modulated alpha.
    EXPECT_EQ(d.primitiveCount, 2);
    EXPECT_FALSE(d.states.lighting);
    EXPECT_EQ(d.states.cull, gfx::CullMode::None) << "a quad's winding follows its line's direction";
    EXPECT_TRUE(d.states.alphaBlend);
    EXPECT_EQ(d.states.destBlend, gfx::Blend::One);
    EXPECT_EQ(d.stage.colorOp, gfx::TextureOp::SelectArg1);
    EXPECT_EQ(d.stage.colorArg1, gfx::TextureArg::Diffuse);
    EXPECT_EQ(d.stage.alphaOp, gfx::TextureOp::Modulate);
    // Element (3, 2) holds the view's z translation, set to -300 above. Zero shows that the draw
    // used a view of its own.
    EXPECT_FLOAT_EQ(d.view(3, 2), 0) << "points are in camera space already";
    EXPECT_EQ(device.States(), states);
    EXPECT_EQ(device.Stage(), stage);
    EXPECT_EQ(device.Transform(gfx::TransformKind::View), view);
    EXPECT_EQ(sparks->Lines().Count(), 0) << "the batch is emptied once drawn";

    device.ClearLog();
    sparks->Emit({0, 0, 0}, {1, 0, 0});
    Run(1);
    // Preset 0 turns the spark switch off, so Draw draws nothing even with a live spark.
    GameOptions().SetQualityPreset(0);
    sparks->Draw();
    EXPECT_TRUE(device.draws.empty()) << "switched off: nothing drawn";
}

}  // namespace
