// Machine select and course select: the turntable's list and places, the pace of moves, where
// each set-up leads, the fixed-variant machines leaving from the update, back winning over
// confirm, the carousel's wrap in both directions, and the models each screen loads and unloads.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "core/game_options.h"
#include "core/scene_state.h"
#include "layouts/machine_model_groups.h"
#include "render/gamma_ramp.h"
#include "render/model_library.h"
#include "render/render_frame.h"
#include "render/render_queue.h"
#include "render/screen_burst.h"
#include "render/sprite_queue.h"
#include "screens/course_select.h"
#include "screens/machine_select.h"
#include "screens/selection_models.h"
#include "sound/music.h"
#include "tests/render/render_test_scene.h"
#include "tests/screens/menu_steps.h"

namespace {

// Drives machine select and course select through their static Enter, Update, Draw and Leave
// functions on a 1024x768 render scene. Each test starts from default game options; the saved
// options are restored afterwards. Tests change which machines are unlocked by serializing the
// options, editing bytes 32 to 46 (one per machine, 0 to 14) and deserializing them again.
// MachineSelectChoosing and CourseSelectChoosing run the fixed number of intro updates each screen
// needs before it accepts choices, which is stage 1. StepsToLeave counts updates until the scene
// asks to leave.
class SelectScreenTest : public RenderScene {
protected:
    SelectScreenTest() : RenderScene(1024, 768) {}
    void SetUp() override {
        savedOptions_ = GameOptions();
        GameOptions().SetDefaults();
        ResetSceneState();
    }
    void TearDown() override {
        GameOptions() = savedOptions_;
        ResetSceneState();
        StopMusic();
        DrawSpriteQueue();
    }
    template <class Screen>
    void Step(const Held& held = {}) {
        steps.Hold(held);
        Screen::Update();
    }
    // Machine select past its intro, choosing a machine.
    void MachineSelectChoosing() {
        CMachineSelectScene::Enter();
        for (int i = 0; i < 88; ++i) Step<CMachineSelectScene>();
        ASSERT_EQ(MachineSelectState().stage, 1);
    }
    void CourseSelectChoosing() {
        CCourseSelectScene::Enter();
        for (int i = 0; i < 111; ++i) Step<CCourseSelectScene>();
        ASSERT_EQ(CourseSelectState().stage, 1);
    }
    // Steps until the screen asks to leave; the number of steps.
    template <class Screen>
    int StepsToLeave() {
        int n = 0;
        // The cap of 500 makes a screen that never leaves fail the following EXPECT_LT instead of
        // looping forever.
        while (SceneState().phase != kPhaseLeave && n < 500) {
            Step<Screen>();
            ++n;
        }
        return n;
    }

    MenuSteps steps;
    CGameOptions savedOptions_;
};

TEST_F(SelectScreenTest, TurntableHoldsTheUnlockedMachinesInItsOrderThenTheLockedOnesFromTheEnd) {
    CMachineSelectScene::Enter();
    const CMachineSelectState& s = MachineSelectState();
    // With default options 11 machines are unlocked. The 15-entry list gives them first in
    // turntable order, then the locked machines 14, 13, 12 and 11 counted down from the end.
    EXPECT_EQ(s.count, 11);
    EXPECT_EQ(std::vector<int>(s.list, s.list + 15), (std::vector<int>{0, 5, 9, 2, 8, 10, 4, 7, 1, 6, 3, 14, 13, 12, 11}));
    // Places: the first half to the right of the front, the rest coming round from the left.
    EXPECT_EQ(s.slots[0].x, 0);
    // Slots 0 to 4 sit at x = 100 * i. Slots 5 to 10 sit at x = -100 * (11 - i), so slot 5 is at
    // -600 and slot 10 at -100.
    EXPECT_EQ(s.slots[4].x, 400);
    EXPECT_EQ(s.slots[5].x, -600);
    EXPECT_EQ(s.slots[10].x, -100);
    EXPECT_EQ(s.slots[3].z, -50);
    EXPECT_EQ(s.cars[1].machineType, 5);
    // Car 1 carries list[1], machine 5, placed at slot 1's x of 100.
    EXPECT_FLOAT_EQ(s.cars[1].position.x, 100);
    EXPECT_EQ(CurrentMusic(), 161);

    // No machine unlocked: the first of the order stands alone on the turntable.
    std::array<uint8_t, CGameOptions::kSize> block{};
    GameOptions().Serialize(block);
    std::fill(block.begin() + 32, block.begin() + 47, 0);
    GameOptions().Deserialize(block);
    CMachineSelectScene::Enter();
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.list[0], 0);
    // With nothing unlocked, the locked machines still follow from the end, starting with 14.
    EXPECT_EQ(s.list[1], 14);
}

TEST_F(SelectScreenTest, AMoveTurnsTheTableAndTheNextIsReadTwentyFiveStepsLater) {
    MachineSelectChoosing();
    const CMachineSelectState& s = MachineSelectState();
    int moves = 0, lastMove = 0;
    for (int step = 1; step <= 60; ++step) {
        // Right is held only on odd steps. Releasing it on even steps makes each hold a new press.
        Step<CMachineSelectScene>(step % 2 ? Held{{key::Right}} : Held{});
        if (!MenuSteps::Played().empty()) {
            EXPECT_EQ(MenuSteps::Played(), std::vector<int>{13});
            if (moves == 1) {
                EXPECT_EQ(step - lastMove, 26) << "the first odd step 25 or more after";
            }
            ++moves;
            lastMove = step;
        }
    }
    // Moves land on steps 1, 27 and 53. The next one would come at 79, which is past the 60 steps,
    // so there are three moves.
    EXPECT_EQ(moves, 3);
    EXPECT_EQ(s.cursor, 3);
    EXPECT_EQ(s.turnDirection, -1);
    // The shown entries are the cursor, the next entry and the previous one.
    EXPECT_EQ(s.shown[0], 3);
    EXPECT_EQ(s.shown[1], 4);
    EXPECT_EQ(s.shown[2], 2);
    // The cars glide to their places by 3 % a step, the one across the wrap (list entry 8, from
    // -600 to 400 after the next move) by 30 %.
    while (s.turnTimer >= 0) Step<CMachineSelectScene>();
    Step<CMachineSelectScene>({{key::Right}});
    const float near = s.cars[4].position.x, far = s.cars[8].position.x;
    ASSERT_GT(std::fabs(far - 400), 200);
    Step<CMachineSelectScene>();
    EXPECT_NEAR(s.cars[4].position.x, near * 0.97f, 1e-3);
    EXPECT_NEAR(s.cars[8].position.x - 400, (far - 400) * 0.7f, 1e-3);
    // The heading value is the one car 4 holds one update after this move.
    EXPECT_FLOAT_EQ(s.cars[4].heading, 2.827f);

    // With one machine the moves still sound and restart the timer.
    std::array<uint8_t, CGameOptions::kSize> block{};
    GameOptions().Serialize(block);
    std::fill(block.begin() + 32, block.begin() + 47, 0);
    // Only machine 7's byte is set, so the turntable holds a single machine.
    block[32 + 7] = 1;
    GameOptions().Deserialize(block);
    MachineSelectChoosing();
    // One empty update first, so the Left that follows reads as a fresh press after the intro.
    Step<CMachineSelectScene>();
    Step<CMachineSelectScene>({{key::Left}});
    EXPECT_EQ(MenuSteps::Played(), std::vector<int>{13});
    EXPECT_EQ(s.cursor, 0);
    EXPECT_EQ(s.turnTimer, 23);
}

TEST_F(SelectScreenTest, MachineSelectLeadsByTheSetUpAndWritesTheMachineAndVariant) {
    struct Case { const char* what; int gameMode, raceType; bool back; int next; bool musicStops; };
    // Championship and ghost race lead to 18 and stop the music. Single race and time trial lead
    // to 17 and keep music 161 playing. Backing out leads to 3.
    constexpr Case kCases[] = {
        {"championship", 0, 3, false, 18, true},
        {"single race", 0, 1, false, 17, false},
        {"time trial", 1, 3, false, 17, false},
        {"ghost race", 1, 2, false, 18, true},
        {"backed out", 0, 1, true, 3, true},
    };
    for (const Case& c : kCases) {
        SceneState().race.gameMode = c.gameMode;
        SceneState().race.raceType = c.raceType;
        SceneState().phase = kPhaseUpdate;
        MachineSelectChoosing();
        // From cursor 0, Right moves to list[1], which is machine 5.
        Step<CMachineSelectScene>({{key::Right}});  // to machine 5
        if (c.back) {
            Step<CMachineSelectScene>({{key::S}});
        } else {
            Step<CMachineSelectScene>({{key::Return}});
            // Left from variant 0 lands on variant 1.
            Step<CMachineSelectScene>({{key::Left}});  // variant 1
            // Z confirms the variant, after Return confirmed the machine.
            Step<CMachineSelectScene>({{key::Z}});
            EXPECT_EQ(MenuSteps::Played(), std::vector<int>{22}) << c.what;
        }
        EXPECT_EQ(MachineSelectState().stage, 3) << c.what;
        EXPECT_LT(StepsToLeave<CMachineSelectScene>(), 500) << c.what << ": leaves once faded out";
        CMachineSelectScene::Leave();
        EXPECT_EQ(SceneState().next, c.next) << c.what;
        EXPECT_EQ(SceneState().race.machine, 5) << c.what;
        // Backing out leaves the variant at 0.
        EXPECT_EQ(SceneState().race.variant, c.back ? 0 : 1) << c.what;
        EXPECT_EQ(CurrentMusic(), c.musicStops ? kMusicNone : 161) << c.what;
    }
}

TEST_F(SelectScreenTest, FixedVariantMachinesLeaveFromTheUpdateWithVariantOne) {
    SceneState().race.gameMode = 0;
    SceneState().race.raceType = 1;
    MachineSelectChoosing();
    // Machine 1 is list entry 8. Each Right is followed by 25 quiet updates so the table is ready
    // for the next move.
    for (int i = 0; i < 8; ++i) {  // machine 1, eighth in the order
        Step<CMachineSelectScene>({{key::Right}});
        for (int w = 0; w < 25; ++w) Step<CMachineSelectScene>();
    }
    ASSERT_EQ(MachineSelectState().list[MachineSelectState().cursor], 1);
    Step<CMachineSelectScene>({{key::Return}});
    // A single update after Return is enough to request leaving; this machine skips the variant
    // stage and takes variant 1.
    Step<CMachineSelectScene>();
    EXPECT_EQ(SceneState().phase, kPhaseLeave) << "no draw needed";
    CMachineSelectScene::Leave();
    EXPECT_EQ(SceneState().race.machine, 1);
    EXPECT_EQ(SceneState().race.variant, 1);
}

TEST_F(SelectScreenTest, BackWinsOverConfirmAndTheVariantStaysVisibleAtItsFloor) {
    MachineSelectChoosing();
    Step<CMachineSelectScene>({{key::A}});
    // A produces both sounds, 25 then 116. The screen ends in stage 3 with leaveToMenu set, which
    // is the back outcome.
    EXPECT_EQ(MenuSteps::Played(), (std::vector<int>{25, 116}));
    EXPECT_EQ(MachineSelectState().stage, 3);
    EXPECT_EQ(MachineSelectState().leaveToMenu, 1);

    MachineSelectChoosing();
    Step<CMachineSelectScene>({{key::Return}});
    EXPECT_EQ(MachineSelectState().stage, 2);
    for (int i = 0; i < 3; ++i) Step<CMachineSelectScene>();
    // Three updates into the variant stage, variant 0's alpha is 24 and variant 1 sits at its 0x40
    // floor.
    EXPECT_EQ(MachineSelectState().variants[0] >> 24, 24u);
    EXPECT_EQ(MachineSelectState().variants[1] >> 24, 0x40u);
    Step<CMachineSelectScene>({{key::Right}});
    EXPECT_EQ(MenuSteps::Played(), std::vector<int>{8});
    EXPECT_EQ(MachineSelectState().variant, 1) << "wraps from 0";
    // X in the variant stage plays 116 and returns to machine choosing.
    Step<CMachineSelectScene>({{key::X}});
    EXPECT_EQ(MenuSteps::Played(), std::vector<int>{116});
    EXPECT_EQ(MachineSelectState().stage, 1) << "back to the machines";
}

TEST_F(SelectScreenTest, ConfirmingWithDownHeldAsksForTheScreenBurstAtTheHighPresetsOnly) {
    struct Case { int preset; bool downHeld; bool before, after; };
    // Preset 4 with Down switches the burst on. Preset 3 without Down switches it off. At preset 2
    // the burst keeps its earlier state either way.
    constexpr Case kCases[] = {
        {4, true, false, true}, {3, false, true, false}, {2, true, false, false}, {2, false, true, true},
    };
    ASSERT_TRUE(CreateGammaRamp());
    ASSERT_TRUE(CreateScreenBurst());
    CScreenBurst& burst = *ScreenBurst();
    // If the burst were not allowed, none of the cases could change it.
    ASSERT_TRUE(burst.Allowed());
    for (const Case& c : kCases) {
        burst.SetActive(c.before);
        GameOptions().SetQualityPreset(c.preset);
        MachineSelectChoosing();
        Step<CMachineSelectScene>({{key::Return}});
        Step<CMachineSelectScene>(c.downHeld ? Held{{key::Down, key::Z}} : Held{{key::Z}});
        EXPECT_EQ(MachineSelectState().stage, 3);
        EXPECT_EQ(burst.Active(), c.after) << c.preset << (c.downHeld ? " with Down" : "");
    }
    ReleaseScreenBurst();
    ReleaseGammaRamp();
}

TEST_F(SelectScreenTest, TurntableLightIsTheDefaultLight) {
    // The light is set to non-default values first, so that Enter's reset to the default light can
    // be seen.
    SceneLight().direction = {0, 1, 0, 0};
    SceneLight().colourScale[1] = {0.2f, 0.2f, 0.2f, 1};
    CMachineSelectScene::Enter();
    EXPECT_FLOAT_EQ(SceneLight().direction.x, kEffectLightDirection.x);
    EXPECT_FLOAT_EQ(SceneLight().direction.y, kEffectLightDirection.y);
    EXPECT_FLOAT_EQ(SceneLight().colourScale[1].x, 1.0f);
}

TEST_F(SelectScreenTest, SelectionScreensLoadTheirModelsWhenMissingAndCourseSelectUnloadsItsOwn) {
    // These models are unloaded first so that Enter's loading can be observed.
    for (int model : {100, 108, 114, 32, kDisplayStandModel, kCourseSelectModel})
        if (IsModelLoaded(model)) UnloadModel(model);
    // Machine 12 alone on the turntable: a buggy of body model 114 (with its near detail, model
    // 32), which machine 9 shares.
    std::array<uint8_t, CGameOptions::kSize> block{};
    GameOptions().Serialize(block);
    // Only machine 12's byte is set, which leaves exactly one machine on the turntable.
    for (int machine = 0; machine < 15; ++machine) block[size_t(32 + machine)] = machine == 12 ? 1 : 0;
    GameOptions().Deserialize(block);
    CMachineSelectScene::Enter();
    ASSERT_EQ(MachineSelectState().count, 1);
    for (int model : {114, 32, kDisplayStandModel}) EXPECT_TRUE(IsModelLoaded(model)) << model;
    EXPECT_FALSE(IsModelLoaded(100)) << "the first body type's model is not machine 12's";
    CCourseSelectScene::Enter();
    EXPECT_TRUE(IsModelLoaded(kCourseSelectModel));
    CCourseSelectScene::Leave();
    EXPECT_FALSE(IsModelLoaded(kCourseSelectModel));
}

TEST_F(SelectScreenTest, ARaceKeepsItsMachinesModelGroupsAndAModelItSharesWithAnotherGroup) {
    constexpr int kAll[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    // Every machine's models are loaded first, so KeepMachineModelsOf has others to drop.
    ASSERT_TRUE(LoadMachineModelsOf(kAll));
    // Body types 6 (models 110 and 8) and 9 (114 and 32) race; type 1 (102 and 8) shares model 8.
    int raced[2] = {-1, -1};
    for (int machine : kAll) {
        if (MachineModelGroup(machine) == 6) raced[0] = machine;
        if (MachineModelGroup(machine) == 9) raced[1] = machine;
    }
    ASSERT_TRUE(raced[0] >= 0 && raced[1] >= 0);
    // The test expects KeepMachineModelsOf to return nullptr.
    ASSERT_EQ(KeepMachineModelsOf(raced), nullptr);
    for (int model : {110, 8, 114, 32}) EXPECT_TRUE(IsModelLoaded(model)) << model;
    // Model 8 is missing from this list: type 1 shares it with the racing type 6, so it stays
    // loaded.
    for (int model : {100, 5, 102, 104, 12, 118, 119, 122}) EXPECT_FALSE(IsModelLoaded(model)) << model;
    // Loading all machines again brings back every model in every group.
    ASSERT_TRUE(LoadMachineModelsOf(kAll));
    for (const ModelGroup& group : MachineModelGroups())
        for (int model : group.first) EXPECT_TRUE(IsModelLoaded(model)) << model;
}

TEST_F(SelectScreenTest, CarouselWrapsBothWaysAndAStepWithBothShiftsTwice) {
    CourseSelectChoosing();
    const CCourseSelectState& s = CourseSelectState();
    // The five shown entries run from cursor - 2 to cursor + 2, wrapping over the nine entries 0
    // to 8.
    EXPECT_EQ(std::vector<int>(s.shown, s.shown + 5), (std::vector<int>{7, 8, 0, 1, 2}));
    Step<CCourseSelectScene>({{key::Left}});
    EXPECT_EQ(s.cursor, 8);
    EXPECT_EQ(std::vector<int>(s.shown, s.shown + 5), (std::vector<int>{6, 7, 8, 0, 1}));
    // With cursor 8 the row becomes 6, 7, 8, 0, 1.
    EXPECT_FLOAT_EQ(s.positions[0].x, -1600) << "the new course comes in from the left end";
    EXPECT_EQ(MenuSteps::Played(), std::vector<int>{13});
    Step<CCourseSelectScene>({{key::Right}});
    EXPECT_EQ(s.cursor, 0) << "right from the last course shows the first";
    EXPECT_EQ(std::vector<int>(s.shown, s.shown + 5), (std::vector<int>{7, 8, 0, 1, 2}));

    Step<CCourseSelectScene>();
    // A plain update moves the leftmost entry away from -1600, so the next check can see it reset.
    ASSERT_NE(s.positions[0].x, -1600);
    // Left and Right in the same update leave the cursor where it was, but the carousel shifts
    // twice.
    Step<CCourseSelectScene>({{key::Left, key::Right}});
    EXPECT_EQ(s.cursor, 0);
    EXPECT_EQ(std::vector<int>(s.shown, s.shown + 5), (std::vector<int>{7, 8, 0, 1, 2}));
    EXPECT_FLOAT_EQ(s.positions[0].x, -1600) << "shifted twice: the left end came in anew";
}

TEST_F(SelectScreenTest, CourseSelectTakesTheCourseInFrontAndLeadsToTheRaceOrBack) {
    struct Case { std::vector<int> keys; int next; bool musicStops; };
    // Return leads to 18 and stops the music; X leads to 16 and keeps it.
    const Case kCases[] = {{{key::Return}, 18, true}, {{key::X}, 16, false}};
    for (const Case& c : kCases) {
        // Music 161 is started first so that stopping or keeping it can be observed.
        PlayMusic(161, 0, 0);
        CourseSelectChoosing();
        // One Right from the start puts course 9 in front.
        Step<CCourseSelectScene>({{key::Right}});
        Step<CCourseSelectScene>({c.keys});
        EXPECT_EQ(CourseSelectState().stage, 2);
        EXPECT_LT(StepsToLeave<CCourseSelectScene>(), 500);
        CCourseSelectScene::Leave();
        EXPECT_EQ(SceneState().race.course, 9);
        EXPECT_EQ(SceneState().next, c.next);
        EXPECT_EQ(CurrentMusic(), c.musicStops ? kMusicNone : 161);
    }
}

TEST_F(SelectScreenTest, CourseSelectDrawsFiveTurningMiniaturesAtTheirScaleAndTheNames) {
    CourseSelectChoosing();
    Step<CCourseSelectScene>();
    ClearDrawQueues();
    DrawSpriteQueue();
    CCourseSelectScene::Draw();
    const uint32_t front = MakePartHandle(kCourseSelectModel, 4);  // course 4 in front
    const int bucket = GetModelPartByHandle(front)->DrawType();
    // The five miniatures all go into the draw bucket of the front part's draw type.
    ASSERT_EQ(DrawBucketCount(bucket), 5);
    bool found = false;
    for (int i = 0; i < 5; ++i) {
        if (DrawBucketPart(bucket, i) != front) continue;
        found = true;
        const Matrix& m = DrawBucketMatrix(bucket, i);
        // The length of the matrix's first row gives the part's scale.
        EXPECT_NEAR(std::hypot(m.m[0][0], m.m[0][1], m.m[0][2]), 0.027f, 1e-5) << "course 4's scale";
        // The translation's x stays within 30 of 0, which is the middle place.
        EXPECT_NEAR(m.m[3][0], 0, 30) << "at the middle place";
    }
    EXPECT_TRUE(found);
    // Panels (left, right, repeats to 1024) and twelve names, only course 4's lit.
    ASSERT_EQ(SpriteQueueCount(), 2 + 3 + 12);
    // Name sprites start at index 5. Course 4's name has non-zero alpha and course 9's has zero.
    EXPECT_GT(SpriteQueueEntry(5 + 4).colour >> 24, 0u);
    EXPECT_EQ(SpriteQueueEntry(5 + 9).colour >> 24, 0u);
    // The panel at index 5 sits at y = 0.75 * 768, which is 576.
    EXPECT_FLOAT_EQ(SpriteQueueEntry(5).y, 0.75f * 768);
}

}  // namespace
