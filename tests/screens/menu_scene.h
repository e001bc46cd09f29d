#pragma once
// A menu screen on the recording device: the font renderers made, the options at their defaults
// and the scene state reset for each test, and all of it put back afterwards.

#include "core/game_options.h"
#include "core/scene_state.h"
#include "render/font_group.h"
#include "render/sprite_queue.h"
#include "sound/music.h"
#include "tests/render/render_test_scene.h"

class MenuScene : public RenderScene {
protected:
    explicit MenuScene(int width = 640, int height = 480) : RenderScene(width, height) {}
    void SetUp() override {
        ASSERT_TRUE(CreateFontGroupRenderers());
        savedOptions_ = GameOptions();
        GameOptions().SetDefaults();
        ResetSceneState();
    }
    void TearDown() override {
        ReleaseFontGroupRenderers();
        GameOptions() = savedOptions_;
        ResetSceneState();
        StopMusic();
        DrawSpriteQueue();
    }
    CGameOptions savedOptions_;
};
