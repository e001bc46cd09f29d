// The car showroom: which rule each machine's transformation follows and its timeline of modes,
// timers and sounds, the ring built from the unlocked machines and turned only once settled, the
// camera presets blended over 40 steps, and EXIT.

#include "screens/car_showroom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/game_options.h"
#include "core/input.h"
#include "core/scene_state.h"
#include "frame/scene_machine.h"
#include "render/font_group.h"
#include "screens/race/camera.h"
#include "sound/music.h"
#include "tests/render/render_test_scene.h"
#include "tests/screens/menu_steps.h"

namespace {

// Tests the showroom scene, which is scene 36 in the handler table. ShowroomRuleOf maps machines
// to transformation rules, and StepShowroomTransform advances one car's mode and cooldown and
// plays sounds. The fixture saves game options and resets scene state, then restores both
// afterwards. Enter zeroes the first unlock table, unlocks the listed machines and runs the enter
// handler. Step holds keys for one update and returns the sounds MenuSteps recorded.
constexpr int kShowroom = 36;

// Machine 3 has no rule, and index 15 past the table also gives None.
TEST(ShowroomRule, FollowsTheModeKindThenTheBoostKind) {
    using R = ShowroomRule;
    constexpr R kRules[15] = {R::B, R::A, R::B, R::None, R::C, R::C, R::A, R::C,
                              R::A, R::C, R::C, R::C,    R::C, R::C, R::C};
    for (int machine = 0; machine < 15; ++machine) EXPECT_EQ(ShowroomRuleOf(machine), kRules[machine]) << machine;
    EXPECT_EQ(ShowroomRuleOf(15), R::None);
}

// The timeline runs in order on one car per machine, reinitialised when the machine changes, with
// idleSteps run first. Input is ignored on the step that takes the timer from 1 to 0 and accepted
// on the next one. Rule B: TRANSFORM from mode 0 gives mode 1 and timer 12, and BOOST then gives
// mode 2 and timer 6, then mode 3 and timer 12. Rule C gives a 24 timer on the way back to 0.
TEST(ShowroomTransform, ModesChangeByTheRuleOnlyOnceTheTimerHasRunOut) {
    MenuSteps steps;
    struct Input {
        int machine;
        bool boost, transform;
        int idleSteps;  // steps with no input before this one
        int result, mode, timer;
        std::vector<int> sounds;
    };
    const Input kTimeline[] = {
        // machine 0, rule B: long 12, short 6
        {0, true, false, 0, -1, 0, 0, {}},   // BOOST from mode 0 does nothing
        {0, false, true, 0, 1, 1, 12, {48}},
        {0, true, false, 11, -1, 1, 0, {}},  // the timer's last step: still no input
        {0, true, false, 0, 0, 2, 6, {55}},
        {0, true, false, 6, 0, 3, 12, {55}},
        {0, false, true, 12, -1, 3, 0, {}},  // TRANSFORM only between modes 0 and 1
        {0, true, false, 0, 0, 1, 12, {56}},  // from mode 3: its two extra sounds, where not 0
        // machine 4, rule C: BOOST between modes 0 and 2, TRANSFORM nothing
        {4, false, true, 0, -1, 0, 0, {}},
        {4, true, false, 0, 0, 2, 12, {56}},
        {4, true, false, 12, 0, 0, 24, {56}},
        // machine 1, rule A with a short timer of 0
        {1, false, true, 0, 1, 1, 12, {54}},
        {1, true, false, 12, 0, 2, 0, {57}},
        {1, true, false, 0, 0, 1, 12, {57}},
    };
    CCar car;
    int machine = -1;
    for (size_t i = 0; i < std::size(kTimeline); ++i) {
        const Input& in = kTimeline[i];
        if (in.machine != machine) {
            machine = in.machine;
            car.Init(0, machine, "", {0, 0, 0}, kControlComputer, 0);
        }
        for (int k = 0; k < in.idleSteps; ++k) StepShowroomTransform(car, false, false);
        // Taken before the step so a successful change can be checked to store it as previousMode
        // and to set modeCooldownLength to the new timer.
        const int previousMode = car.mode;
        steps.Release();
        EXPECT_EQ(StepShowroomTransform(car, in.boost, in.transform), in.result) << "input " << i;
        EXPECT_EQ(car.mode, in.mode) << "input " << i;
        EXPECT_EQ(car.modeCooldown, in.timer) << "input " << i;
        EXPECT_EQ(MenuSteps::Played(), in.sounds) << "input " << i;
        if (in.result >= 0) {
            EXPECT_EQ(car.previousMode, previousMode) << "input " << i;
            EXPECT_EQ(car.modeCooldownLength, in.timer) << "input " << i;
        }
    }
}

class ShowroomTest : public RenderScene {
protected:
    // The options copy lets TearDown undo the unlock edits Enter makes.
    void SetUp() override {
        ASSERT_TRUE(CreateFontGroupRenderers());
        savedOptions_ = GameOptions();
        ResetSceneState();
    }
    void TearDown() override {
        // The leave handler runs only if the test left the showroom current, so a test that
        // already left does not run it twice.
        if (SceneState().current == kShowroom) SceneHandlersFor(kShowroom).leave();
        ReleaseFontGroupRenderers();
        GameOptions() = savedOptions_;
        ResetSceneState();
        StopMusic();
    }
    void Enter(std::initializer_list<int> unlocked) {
        CGameOptions& o = GameOptions();
        // Round-trips the options through their byte form so the unlock table can be zeroed in
        // place. This way only the listed machines are unlocked, whatever the options held before.
        std::array<uint8_t, CGameOptions::kSize> block{};
        o.Serialize(block);
        std::fill_n(block.begin() + 32, 15, uint8_t(0));  // unlock table A
        o.Deserialize(block);
        for (int id : unlocked) o.Unlock(id);
        SceneState().current = kShowroom;
        SceneHandlersFor(kShowroom).enter();
        steps.Release();
    }
    // Holds the given keys for exactly one update and returns the sounds that update played.
    std::vector<int> Step(const Held& held = {}) {
        steps.Hold(held);
        SceneHandlersFor(kShowroom).update();
        return MenuSteps::Played();
    }
    const CCarSelectScene& S() const { return CarSelectScene(); }

    MenuSteps steps;
    CGameOptions savedOptions_;
};

// Machines 0, 3 and 7 fill three places in list order. Place 0 is at the origin and the others lie
// on a circle of radius 450 centred at (0, −450).
TEST_F(ShowroomTest, TheRingHoldsTheUnlockedMachinesAndTurnsOnlyOnceSettled) {
    Enter({0, 3, 7});
    ASSERT_EQ(S().count, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(S().cars[i].machineType, S().list[i]) << "place " << i;
    EXPECT_EQ(S().list[1], 3);
    EXPECT_FLOAT_EQ(S().places[0].x, 0);
    EXPECT_FLOAT_EQ(S().places[0].z, 0);
    EXPECT_NEAR(std::hypot(S().places[1].x, S().places[1].z + 450), 450, 0.01) << "a ring of radius 450";

    EXPECT_EQ(Step({{key::Right}}), std::vector<int>{42});
    EXPECT_EQ(S().cursor, 1);
    Step();
    EXPECT_EQ(Step({{key::Right}}), std::vector<int>{}) << "refused while the ring moves into place";
    EXPECT_EQ(S().cursor, 1);
    for (int i = 0; i < 300; ++i) Step();
    EXPECT_EQ(S().settled, 1);
    EXPECT_NEAR(S().cars[1].position.x, 0, 0.01) << "machine 3 in front";
    EXPECT_NEAR(S().cars[1].position.z, 0, 0.01);
    EXPECT_EQ(Step({{key::Left}}), std::vector<int>{42});
    EXPECT_EQ(S().cursor, 0);
    EXPECT_EQ(Step({{key::Left}}), std::vector<int>{}) << "the ring is moving again";

    // Facing: odd places turn one way, even ones the other.
    EXPECT_GT(S().cars[1].heading, 3.0f);
    EXPECT_LT(S().cars[2].heading, 3.0f);
}

// One machine: Right still plays sound 42 but the cursor stays 0. No machines: Right and two draw
// calls run on an empty ring and the cursor stays 0.
TEST_F(ShowroomTest, OneMachineOrNoneTurnsToNothing) {
    Enter({5});
    EXPECT_EQ(Step({{key::Right}}), std::vector<int>{42});
    EXPECT_EQ(S().cursor, 0);
    SceneHandlersFor(kShowroom).leave();

    Enter({});
    EXPECT_EQ(S().count, 0);
    for (int i = 0; i < 3; ++i) Step({{key::Right}});
    SceneHandlersFor(kShowroom).draw();
    SceneHandlersFor(kShowroom).draw();
    EXPECT_EQ(S().cursor, 0);
}

// Z with Left picks preset 1 and starts a 40-step blend, so the change's step plus 20 more leave
// the counter at 19. Picking preset 0 mid-blend restarts at 39 from the current camera, and 39
// more steps land on preset 0.
TEST_F(ShowroomTest, ZWithLeftOrRightBlendsToAnotherPresetOverFortySteps) {
    Enter({0, 1});
    // Compares only field of view, eye x and y, and target z, each within 0.001.
    auto near = [](const CShowroomCamera& a, const CShowroomCamera& b) {
        return std::fabs(a.fieldOfView - b.fieldOfView) < 1e-3f && std::fabs(a.eye.x - b.eye.x) < 1e-3f &&
               std::fabs(a.eye.y - b.eye.y) < 1e-3f && std::fabs(a.target.z - b.target.z) < 1e-3f;
    };
    Step({{key::Z}});
    Step({{key::Z, key::Left}});
    EXPECT_EQ(S().cameraPreset, 1);
    EXPECT_EQ(S().cursor, 0) << "Left with Z held turns the camera, not the ring";
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(S().blendCounter, 19) << "the change's own step and twenty more";
    const CShowroomCamera halfWay = S().camera;
    EXPECT_FALSE(near(halfWay, ShowroomPreset(0)));
    EXPECT_FALSE(near(halfWay, ShowroomPreset(1)));

    Step({{key::Z}});
    Step({{key::Z, key::Right}});
    EXPECT_EQ(S().cameraPreset, 0);
    EXPECT_EQ(S().blendCounter, 39) << "a new blend of 40 steps, one already taken";
    EXPECT_LT(std::fabs(S().camera.eye.x - halfWay.eye.x), 2.0f) << "from where the camera was";
    for (int i = 0; i < 39; ++i) Step();
    EXPECT_TRUE(near(S().camera, ShowroomPreset(0)));
    EXPECT_FLOAT_EQ(GetCameraEye()->y, ShowroomPreset(0).eye.y) << "handed to the camera";
}

// X transforms only the car at the cursor, into mode 1 with sound 48. Down moves to EXIT with
// sound 36, and Return plays 93 and starts the leave phase.
TEST_F(ShowroomTest, TheMachineInFrontTransformsAndExitLeadsToTheMainMenu) {
    Enter({0, 1});
    EXPECT_EQ(Step({{key::X}}), std::vector<int>{48});
    EXPECT_EQ(S().cars[0].mode, 1);
    EXPECT_EQ(S().animationFlags[0], 1);
    EXPECT_EQ(S().cars[1].mode, 0) << "only the machine in front";

    Step();
    EXPECT_EQ(Step({{key::Down}}), std::vector<int>{36});
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(Step({{key::Return}}), std::vector<int>{93});
    EXPECT_EQ(SceneState().phase, kPhaseLeave);
    SceneHandlersFor(kShowroom).leave();
    EXPECT_EQ(SceneState().next, 3);
    // Moving off the showroom keeps TearDown from calling the leave handler a second time.
    SceneState().current = 3;
}

}  // namespace
