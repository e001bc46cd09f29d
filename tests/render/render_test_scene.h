#pragma once
// A recording device at a chosen size with the game's data loaded from the run directory, for
// tests of the frame's queues and 2D helpers. Restores the screen size and empties the queues.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>

#include "core/app.h"
#include "core/scene_state.h"
#include "render/matrix_stack.h"
#include "render/model_library.h"
#include "render/render_device.h"
#include "render/render_queue.h"
#include "render/texture_archive.h"
#include "tests/support/game_data.h"
#include "tests/support/recording_device.h"

class RenderScene : public ::testing::Test {
protected:
    explicit RenderScene(int width = 640, int height = 480) : device(width, height), scoped(&device) {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(GameDataDir().parent_path());
        savedWidth_ = ScreenWidth;
        savedHeight_ = ScreenHeight;
        ScreenWidth = width;
        ScreenHeight = height;
        ClearDrawQueues();
        ResetMatrixStack();
        SceneState().frameCounter = 0;
    }
    ~RenderScene() override {
        ClearDrawQueues();
        EndFrameQueues();
        UnloadAllModels();
        ReleaseAllTextureGroups();
        ScreenWidth = savedWidth_;
        ScreenHeight = savedHeight_;
        std::filesystem::current_path(previous_);
    }

    void LoadModels(std::initializer_list<int> ids) {
        for (int id : ids) ASSERT_TRUE(LoadModel(id)) << "model " << id;
    }
    void LoadGroups(std::initializer_list<int> ids) {
        for (int id : ids) ASSERT_TRUE(LoadTextureArchive(id)) << "group " << id;
    }
    // The draws one entry of a part makes (a part draws one call per subset).
    size_t DrawsOfPart(uint32_t part) {
        const size_t before = device.draws.size();
        GetModelPartByHandle(part)->Draw(device);
        const size_t n = device.draws.size() - before;
        device.draws.resize(before);
        return n;
    }

    fake::RecordingDevice device;
    ScopedRenderDevice scoped;

private:
    std::filesystem::path previous_;
    int savedWidth_ = 0, savedHeight_ = 0;
};
