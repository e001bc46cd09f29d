// The splash and press-start screens: the splash's timeline with and without a key, the first-run
// unlock and its sound, the press-start screen's wait, blink and music change, and what it unloads.

#include "screens/title_screens.h"

#include <gtest/gtest.h>

#include <array>

#include "core/game_options.h"
#include "core/scene_state.h"
#include "render/draw2d.h"
#include "render/model_library.h"
#include "render/sprite_queue.h"
#include "render/texture_archive.h"
#include "screens/selection_models.h"
#include "sound/music.h"
#include "tests/render/render_test_scene.h"
#include "tests/screens/menu_steps.h"

namespace {

// Renders at 1024 by 768; the options are copied in SetUp and put back in TearDown, so a test may
// change them freely.
class TitleScreenTest : public RenderScene {
protected:
    TitleScreenTest() : RenderScene(1024, 768) {}
    void SetUp() override {
        savedOptions_ = GameOptions();
        ResetSceneState();
    }
    void TearDown() override {
        GameOptions() = savedOptions_;
        ResetSceneState();
        StopMusic();
        DrawSpriteQueue();
    }
    // Steps the splash until it asks to leave; the number of steps.
    int RunSplash(int pressAt = -1) {
        int step = 0;
        while (SceneState().phase != kPhaseLeave && step < 1000) {
            ++step;
            steps.Hold(step == pressAt ? Held{{key::Space}} : Held{});
            CSplashScene::Update();
        }
        return step;
    }

    MenuSteps steps;
    CGameOptions savedOptions_;
};

TEST_F(TitleScreenTest, SplashFadesInHoldsFadesOutAndPausesBeforeItLeavesForPressStart) {
    CSplashScene::Enter();
    EXPECT_EQ(SceneState().phase, kPhaseUpdate);
    // Entering the splash starts music 129.
    EXPECT_EQ(CurrentMusic(), 129);
    std::array<int, 4> stageEnds{};  // the step at which each stage was last seen
    int step = 0;
    while (SceneState().phase != kPhaseLeave && step < 1000) {
        ++step;
        steps.Release();
        CSplashScene::Update();
        // Written on every step, so each entry ends as the last step its stage was seen on.
        stageEnds[size_t(SplashState().stage)] = step;
    }
    EXPECT_EQ(stageEnds[0], 254) << "255 steps of fade-in, the last one already holding";
    EXPECT_EQ(stageEnds[1], 255 + 30);
    EXPECT_EQ(stageEnds[2], 255 + 31 + 63);
    // 255 + 31 + 64 + 31 = 381 steps in all, the last 31 the pause after the fade-out.
    EXPECT_EQ(step, 255 + 31 + 64 + 31);
    CSplashScene::Leave();
    EXPECT_EQ(SceneState().next, 1);

    // The logo, centred, in the fade colour.
    CSplashScene::Draw();
    ASSERT_EQ(SpriteQueueCount(), 1);
    EXPECT_EQ(SpriteQueueEntry(0).texture, MakeTextureHandle(0, 37));
    // Centred: x 384 = 1024 / 2 - 128 and y 304 = 768 / 2 - 80.
    EXPECT_FLOAT_EQ(SpriteQueueEntry(0).x, 512 - 128);
    EXPECT_FLOAT_EQ(SpriteQueueEntry(0).y, 384 - 80);
}

TEST_F(TitleScreenTest, AKeyDuringTheFadeInStartsTheFadeOutFromTheAlphaReached) {
    CSplashScene::Enter();
    for (int i = 0; i < 99; ++i) {
        steps.Release();
        CSplashScene::Update();
    }
    steps.Hold({{key::Return}});
    // On step 100 the key jumps the splash to stage 2 with an alpha of 100; the next step takes 4
    // off, giving 96.
    CSplashScene::Update();
    EXPECT_EQ(SplashState().stage, 2);
    EXPECT_EQ(SplashState().fade >> 24, 100u);
    steps.Release();
    CSplashScene::Update();
    EXPECT_EQ(SplashState().fade >> 24, 96u);
    // 96 - 4 × 23 = 4, so 23 more fade steps, one to reach 0, then the 31-step pause.
    EXPECT_EQ(RunSplash(), 23 + 1 + 31) << "from 96 down to 4 in 23 steps, one to clear, then the pause";
}

TEST_F(TitleScreenTest, FirstRunUnlocksEntryEightWithItsSound) {
    // Defaults unlock entry 8 already: a game started without a save file is the first run too.
    struct Case { const char* what; bool fromDefaults; bool entry8; bool sound; };
    constexpr Case kCases[] = {
        {"no save file", true, true, true},
        {"a save with entry 8 set", false, true, false},
        {"a save without entry 8", false, false, true},
    };
    for (const Case& c : kCases) {
        CGameOptions& options = GameOptions();
        options.SetDefaults();
        if (!c.fromDefaults) {
            std::array<uint8_t, CGameOptions::kSize> block{};
            options.Serialize(block);
            // Byte 32 + 8 of the serialized block is written and read back, setting or clearing
            // entry 8 before the splash runs.
            block[32 + 8] = c.entry8 ? 1 : 0;
            options.Deserialize(block);
        }
        steps.Release();
        CSplashScene::Enter();
        EXPECT_TRUE(options.IsUnlocked(8)) << c.what;
        // Sound 19 is played only when the splash had to unlock entry 8 itself, and after defaults
        // it always has to.
        EXPECT_EQ(MenuSteps::Played(), c.sound ? std::vector<int>{19} : std::vector<int>{}) << c.what;
    }
}

TEST_F(TitleScreenTest, PressStartUnloadsModelsButHasItsSpritesAndWaitsForAConfirm) {
    LoadModels({kDisplayStandModel, kCourseSelectModel});
    LoadGroups({2, 112, 3});  // as a race leaves them: group 1 released, the race's group 3 loaded
    CPressStartBScene::Enter();
    EXPECT_FALSE(IsTextureGroupLoaded(3)) << "the race's pictures go";
    for (int model : {kDisplayStandModel, kCourseSelectModel}) EXPECT_FALSE(IsModelLoaded(model)) << model;
    for (int model : MenuResourceModels()) EXPECT_FALSE(IsModelLoaded(model)) << "menu model " << model;
    // Groups 1, 2 and 112 are the title's sprites and must stay, though the press-start screen
    // unloads the race's group 3 and every model.
    for (int group : {1, 2, 112}) EXPECT_TRUE(IsTextureGroupLoaded(group)) << "sprites of the title: group " << group;
    EXPECT_EQ(CurrentMusic(), 129);

    // Fades in by 8 a step, then blinks its prompt and waits.
    for (int step = 1; step <= 2700; ++step) {
        steps.Release();
        CPressStartBScene::Update();
        if (step == 31 || step == 32) {
            EXPECT_EQ(PressStartState().stage, step == 31 ? 0 : 1);
        }
    }
    EXPECT_EQ(SceneState().phase, kPhaseUpdate) << "no leave without a confirm";
    EXPECT_EQ(CurrentMusic(), 129);
    steps.Release();
    CPressStartBScene::Update();
    // The 2701st step changes the music to 155.
    EXPECT_EQ(CurrentMusic(), 155) << "after 45 seconds the title music changes, once";

    steps.Hold({{key::NumpadEnter}});
    // NumpadEnter confirms: sound 20, stage 2 and next scene 3 are set at once, before the
    // fade-out.
    CPressStartBScene::Update();
    EXPECT_EQ(MenuSteps::Played(), std::vector<int>{20});
    EXPECT_EQ(PressStartState().stage, 2);
    EXPECT_EQ(SceneState().next, 3);
    int fadeSteps = 0;
    while (SceneState().phase != kPhaseLeave && fadeSteps < 100) {
        steps.Release();
        CPressStartBScene::Update();
        ++fadeSteps;
    }
    EXPECT_EQ(fadeSteps, 17) << "16 steps of fade-out, then the done stage";
    // The fade-out leaves the prompt opaque white.
    EXPECT_EQ(PressStartState().prompt, 0xFFFFFFFFu);
    CPressStartBScene::Leave();
    EXPECT_EQ(SceneState().next, 3);
    // The leave stops the music.
    EXPECT_EQ(CurrentMusic(), kMusicNone);
}

TEST_F(TitleScreenTest, PressStartPromptBlinksByItsTable) {
    CPressStartBScene::Enter();
    std::vector<uint32_t> alpha;
    for (int step = 0; step < 32 + 56; ++step) {
        steps.Release();
        CPressStartBScene::Update();
        // counter is the frame counter less one, sampled only in stage 1 at positions 7, 8, 24, 25
        // and 55 of its 56-step cycle.
        const int counter = PressStartState().frameCounter - 1;
        if (PressStartState().stage == 1 && (counter % 56 == 7 || counter % 56 == 8 || counter % 56 == 24 ||
                                              counter % 56 == 25 || counter % 56 == 55))
            alpha.push_back(PressStartState().prompt >> 24);
    }
    EXPECT_EQ(alpha, (std::vector<uint32_t>{0, 224, 255, 255, 240})) << "counters 55, 63, 64, 80, 81";

    CPressStartBScene::Draw();
    ASSERT_EQ(SpriteQueueCount(), 4);
    // 1.6 is 1024 / 640, the scale for this screen width.
    EXPECT_FLOAT_EQ(SpriteQueueEntry(0).scaleX, 1.6f) << "the title picture stretched";
    EXPECT_FLOAT_EQ(SpriteQueueEntry(2).x, 0.1828125f * 1024);
    EXPECT_NEAR(SpriteQueueEntry(2).y, 0.91041666f * 768, 1e-3);
    EXPECT_EQ(SpriteQueueEntry(2).colour, 0xFFFFFFFFu) << "the prompt's frame";
    // Sprite 3 is drawn in the prompt's current blink colour.
    EXPECT_EQ(SpriteQueueEntry(3).colour, PressStartState().prompt);
}

}  // namespace
