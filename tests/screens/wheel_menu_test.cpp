// The wheel menus: every row of their leave table (next screen, race set-up words, music), the
// replay demo without and with a replay file, the step's timeline (caption first, fade-out before
// leaving, ring spin, glow) and the backdrop's drawing.

#include "screens/wheel_menu_screens.h"

#include <gtest/gtest.h>

#include "core/app.h"
#include "core/scene_state.h"
#include "race/replay_bank.h"
#include "render/model_library.h"
#include "render/sprite_queue.h"
#include "screens/selection_models.h"
#include "sound/music.h"
#include "tests/render/render_test_scene.h"
#include "tests/screens/menu_steps.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kKept = 77;  // a race set-up word the leave must not touch
// The music the leave tests start before each leave, so music kept through a leave reads back as
// 162.
constexpr int kPlaying = 162;

// Resets the scene state and the quit request before and after a test; the destructor also stops
// the music.
struct SceneReset {
    SceneReset() {
        ResetSceneState();
        QuitRequested = 0;
    }
    ~SceneReset() {
        ResetSceneState();
        QuitRequested = 0;
        StopMusic();
    }
};

// Leaves wheel menu screen with choice, music kPlaying playing; the scene afterwards.
void LeaveWith(int screen, int choice) {
    CSceneState& scene = SceneState();
    // Race words set to kKept and a next of -5 show whether the leave wrote them.
    scene.race.gameMode = kKept;
    scene.race.raceType = kKept;
    scene.next = -5;
    WheelMenuScreen(screen)->choice = choice;
    StopMusic();
    PlayMusic(kPlaying, 0, 0);
    // Only screens 3, 5, 38 and 40 have a leave here; any other number fails the test.
    switch (screen) {
    case 3: CMainMenuBScene::Leave(); break;
    case 5: CSettingsMenuBScene::Leave(); break;
    case 38: CTrialMenuBScene::Leave(); break;
    case 40: CReplayMenuBScene::Leave(); break;
    default: FAIL() << screen;
    }
}

TEST(WheelMenuLeave, EveryChoiceLeadsToItsScreenWithItsSetUpAndMusic) {
    SceneReset reset;
    // An empty temporary directory, so choice 1 of the replay menu finds no replay file.
    ScopedTempDir noReplays;
    // Each row: screen and choice, then the next scene, the race words, whether music 162 plays on
    // and whether a quit is requested.
    struct Row { int screen, choice, next, gameMode, raceType; bool musicKept, quits; };
    constexpr Row kRows[] = {
        {3, 0, 16, 0, 3, false, false},        {3, 1, 38, kKept, kKept, true, false},
        {3, 2, 28, kKept, kKept, true, false}, {3, 3, 15, kKept, kKept, false, false},
        {3, 4, 40, kKept, kKept, true, false}, {3, 5, 26, kKept, kKept, false, false},
        {3, 6, 36, kKept, kKept, false, false}, {3, 7, 5, kKept, kKept, false, false},
        {3, 8, 3, kKept, kKept, false, true},
        {5, 0, 7, kKept, kKept, true, false},  {5, 1, 9, kKept, kKept, true, false},
        {5, 2, 11, kKept, kKept, true, false}, {5, 3, 13, kKept, kKept, true, false},
        {5, 4, 3, kKept, kKept, false, false},
        {38, 0, 16, 1, 3, false, false},       {38, 1, 16, 0, 1, false, false},
        {38, 2, 20, 1, 2, true, false},        {38, 3, 3, kKept, kKept, true, false},
        {40, 0, 21, kKept, 3, true, false},
        {40, 1, 40, kKept, kKept, true, false},  // no replay file: the replay menu again, music on
        {40, 2, 3, kKept, kKept, true, false},
    };
    for (const Row& r : kRows) {
        // Reset for every row, so only the row that quits (main menu choice 8) can show 1.
        QuitRequested = 0;
        LeaveWith(r.screen, r.choice);
        const CSceneState& scene = SceneState();
        const std::string what = std::to_string(r.screen) + "/" + std::to_string(r.choice);
        EXPECT_EQ(scene.next, r.next) << what;
        EXPECT_EQ(scene.race.gameMode, r.gameMode) << what;
        EXPECT_EQ(scene.race.raceType, r.raceType) << what;
        EXPECT_EQ(CurrentMusic(), r.musicKept ? kPlaying : kMusicNone) << what;
        EXPECT_EQ(QuitRequested, r.quits ? 1 : 0) << what;
    }
}

TEST(WheelMenuLeave, ReplayDemoWithAReplayFileGoesToTheAttractDemoAndStopsTheMusic) {
    SceneReset reset;
    ScopedTempDir dir;
    CreateReplayBank();
    CReplayBank& bank = *ReplayBank();
    // A recording with every track filled in and marked complete is saved into slot 3 of the
    // temporary directory, so choice 1 now finds a replay file.
    bank.BeginRecording(4, 0, 3);
    for (int t = 0; t < kReplayTracks; ++t) bank.SetTrackInfo(t, t, 1, "CPU");
    bank.MarkRecordingComplete();
    ASSERT_EQ(bank.SaveReplay(3), platform::SaveResult::Saved);
    LeaveWith(40, 1);
    EXPECT_EQ(SceneState().next, kSceneAttractDemo);
    EXPECT_EQ(SceneState().race.raceType, 3);
    EXPECT_EQ(CurrentMusic(), kMusicNone);
}

class WheelMenuStepTest : public ::testing::Test {
protected:
    void Enter38() {
        CTrialMenuBScene::Enter();
        // Screen 38 is the trial menu's object, which every step test updates.
        screen = WheelMenuScreen(38);
    }
    SceneReset reset;
    MenuSteps steps;
    CWheelMenuScreen* screen = nullptr;
};

TEST_F(WheelMenuStepTest, NothingIsReadUntilEveryCaptionLetterHasStarted) {
    // The main menu's form with its ten caption letters, on the trial menu's object.
    Enter38();
    // The trial menu's object is given the main menu's nine items and ten caption letters.
    BeginWheelMenu(*screen, WheelItems(menu_art::kMainItems, 9, 378).Items(),
                   CaptionLetters(menu_art::kMainCaption).Items());
    ASSERT_EQ(screen->caption.count, 10);
    for (int step = 1; step <= 69; ++step) {
        steps.Hold(step % 2 == 0 ? Held{{key::Down}} : Held{});
        UpdateSpriteMenuScene(*screen);
    }
    // For 69 steps, the Down held on every even step neither moves the wheel nor starts the frame
    // counter.
    EXPECT_EQ(screen->wheel.cursor, 0) << "69 steps read no input";
    EXPECT_EQ(screen->frameCounter, 0);
    steps.Hold({{key::Down}});
    UpdateSpriteMenuScene(*screen);
    // Step 70 reads the Down, moves the cursor to 1 and plays 36.
    EXPECT_EQ(screen->wheel.cursor, 1);
    EXPECT_EQ(MenuSteps::Played(), std::vector<int>{36});
}

TEST_F(WheelMenuStepTest, AChoiceFadesTheScreenOutForSixteenStepsBeforeItLeaves) {
    Enter38();
    for (int i = 0; i < 60; ++i) {
        steps.Release();
        UpdateSpriteMenuScene(*screen);
    }
    // 60 steps with nothing held bring the background up to opaque white.
    ASSERT_EQ(screen->background, kOpaqueWhite);
    steps.Hold({{key::Down}});
    UpdateSpriteMenuScene(*screen);
    for (int i = 0; i < 5; ++i) {
        steps.Release();
        UpdateSpriteMenuScene(*screen);
    }
    steps.Hold({{key::Return}});
    UpdateSpriteMenuScene(*screen);
    // Down then 5 settle steps put the cursor on item 1, and Return chooses it with sound 20.
    EXPECT_EQ(screen->choice, 1);
    EXPECT_EQ(MenuSteps::Played(), std::vector<int>{20});
    int steps16 = 0;
    while (SceneState().phase != kPhaseLeave && steps16 < 100) {
        steps.Hold({{key::Up}});  // no longer read by the wheel
        UpdateSpriteMenuScene(*screen);
        ++steps16;
    }
    // The phase becomes leave after 16 steps, and the held Up does not change the choice during
    // them.
    EXPECT_EQ(steps16, 16);
    EXPECT_EQ(screen->choice, 1);

    // The last item (back) plays the back sound.
    Enter38();
    // caption.done = 1 skips the wait for the caption letters.
    screen->caption.done = 1;
    screen->wheel.cursor = 3;
    // Z confirms the last item, 3, which plays 93 instead of 20.
    steps.Hold({{key::Z}});
    UpdateSpriteMenuScene(*screen);
    EXPECT_EQ(screen->choice, 3);
    EXPECT_EQ(MenuSteps::Played(), std::vector<int>{93});
}

TEST_F(WheelMenuStepTest, UpAndDownSpinTheRingATurnAndAnotherUpAddsOneWhileItTurns) {
    Enter38();
    screen->caption.done = 1;
    struct Step { std::vector<int> keys; int spin; };
    const Step kSteps[] = {
        {{key::Up}, 330}, {{}, 300}, {{key::Up}, 630}, {{}, 600}, {{key::Up}, 570},  // 600 is a full turn ahead
        {{key::Down}, 180}, {{}, 150}, {{key::Down}, -180}, {{}, -150}, {{key::Down}, -480}, {{}, -450},
        {{key::Down}, -420},  // -450 is a full turn behind
    };
    for (const Step& s : kSteps) {
        steps.Hold({s.keys});
        UpdateSpriteMenuScene(*screen);
        EXPECT_EQ(screen->spin, s.spin);
    }
}

TEST_F(WheelMenuStepTest, GlowRisesForSixtyStepsThenFallsUntilTheCounterWrapsAt180) {
    Enter38();
    screen->caption.done = 1;
    std::vector<int> alpha;
    for (int step = 0; step < 182; ++step) {
        steps.Release();
        UpdateSpriteMenuScene(*screen);
        // Samples at steps 40, 59 and 60 (rise, peak, first fall) and 179 and 180 (end of the
        // fall, after the wrap).
        if (step == 40 || step == 59 || step == 60 || step == 179 || step == 180) alpha.push_back(int(screen->glow >> 24));
    }
    EXPECT_EQ(alpha, (std::vector<int>{246, 255, 253, 15, 21}));
}

class WheelMenuDrawTest : public RenderScene {
protected:
    // Renders at 1024 by 768; TearDown drains whatever sprites a test left queued.
    WheelMenuDrawTest() : RenderScene(1024, 768) {}
    void TearDown() override { DrawSpriteQueue(); }
    SceneReset reset;
};

TEST_F(WheelMenuDrawTest, BackdropFadesWithTheScreenAndTheSpinTurnsTheRingAndLightsItsArrow) {
    CWheelMenuScreen screen;
    BeginWheelMenu(screen, WheelItems(menu_art::kTrialItems, 4, 430).Items(), CaptionLetters(menu_art::kTrialCaption).Items());
    // A background alpha of 0x80 and a glow alpha of 0x40 give the glow sprite 0x40 × 0x80 / 256 =
    // 0x20.
    screen.background = 0x80FFFFFF;
    screen.glow = 0x40FFFFFF;
    struct Case { int spin; uint32_t lower, upper; };
    // Spin 0 lights neither arrow; negative spins tint the lower arrow, sprite 5, and positive
    // ones the upper, sprite 6, each blended toward 0xFFE08003.
    const Case kCases[] = {
        {0, 0x80FFFFFF, 0x80FFFFFF},
        {-360, LerpColour(360.0f / 1080, 0xFFFFFFFF, 0xFFE08003), 0x80FFFFFF},
        {90, 0x80FFFFFF, LerpColour(630.0f / 1080, 0xFFFFFFFF, 0xFFE08003)},
        {-30, LerpColour(690.0f / 1080, 0xFFFFFFFF, 0xFFE08003), 0x80FFFFFF},
    };
    for (const Case& c : kCases) {
        screen.spin = c.spin;
        DrawSpriteMenuScene(screen);
        ASSERT_GE(SpriteQueueCount(), 7);
        const CSpriteEntry& background = SpriteQueueEntry(0);
        // The backdrop is stretched from 16 by 15 to the whole 1024 by 768 screen.
        EXPECT_FLOAT_EQ(background.scaleX, 1024 / 16.0f);
        EXPECT_FLOAT_EQ(background.scaleY, 768 / 15.0f);
        EXPECT_EQ(background.colour, 0x80FFFFFFu);
        EXPECT_EQ(SpriteQueueEntry(1).colour, 0x20FFFFFFu) << "glow alpha times background alpha / 256";
        const CSpriteEntry& ring = SpriteQueueEntry(2);
        EXPECT_FLOAT_EQ(ring.x, 26 * 1.6f);
        EXPECT_FLOAT_EQ(ring.centreX, 131 * 1.6f);
        // The ring turns by minus the spin in degrees, converted to radians.
        EXPECT_NEAR(ring.rotation, -float(c.spin) * 0.017453289f, 1e-5);
        EXPECT_EQ(SpriteQueueEntry(5).colour, c.lower) << c.spin;
        EXPECT_EQ(SpriteQueueEntry(6).colour, c.upper) << c.spin;
        EXPECT_FLOAT_EQ(SpriteQueueEntry(5).y, 315 * 1.6f);
        // Drained after every case, so the next case's sprites start again at entry 0.
        DrawSpriteQueue();
    }
}

// Entering the main menu drops the course select model but keeps the stands, loads groups 1, 2 and
// 112, plays 162 and builds its 9 items and 10 caption letters.
TEST_F(WheelMenuDrawTest, MainMenuSwitchesToTheMenuResourcesUnloadsTheSelectionModelsAndPlaysItsMusic) {
    LoadModels({kCourseSelectModel});
    CMainMenuBScene::Enter();
    EXPECT_FALSE(IsModelLoaded(kCourseSelectModel));
    EXPECT_TRUE(IsModelLoaded(kDisplayStandModel)) << "the stands are a menu model and stay";
    for (int group : {1, 2, 112}) EXPECT_TRUE(IsTextureGroupLoaded(group)) << group;
    EXPECT_EQ(CurrentMusic(), 162);
    EXPECT_EQ(SceneState().phase, kPhaseUpdate);
    EXPECT_EQ(WheelMenuScreen(3)->wheel.count, 9);
    EXPECT_EQ(WheelMenuScreen(3)->caption.count, 10);
}

}  // namespace
