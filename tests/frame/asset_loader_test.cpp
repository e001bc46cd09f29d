// The start-up model groups: which lists load, and the loading-screen progress they give.

#include "frame/asset_loader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/effect_options.h"
#include "core/game_options.h"
#include "render/loading_screen.h"
#include "render/model_library.h"
#include "render/render_device.h"
#include "render/texture_archive.h"
#include "tests/support/game_data.h"
#include "tests/support/recording_device.h"

namespace fs = std::filesystem;

namespace {

TEST(AssetLoader, ProgressRisesOnceForEachListLoaded) {
    const fs::path previous = fs::current_path();
    // The loader runs with the working directory set to the parent of the game data directory. The
    // preset, the MODIFICATION option and the directory are all put back at the end.
    fs::current_path(GameDataDir().parent_path());
    const int savedPreset = GameOptions().GetQualityPreset();
    const int savedModification = GetEffectOptionEx().value[CEffectOptionEx::Modification];
    fake::RecordingDevice device;
    ScopedRenderDevice scoped(&device);
    // The loading-screen textures are loaded once for all three cases and released after them.
    ASSERT_TRUE(LoadLoadingTextures());

    struct Case {
        int preset;        // preset 0 clears feature switch 0, preset 2 sets it
        int modification;  // 1 turns the extra models off
        bool extra;
    };
    // Only preset 2 with MODIFICATION 0 loads the second lists and the extra models.
    constexpr Case kCases[] = {{0, 0, false}, {2, 0, true}, {2, 1, false}};
    for (const Case& c : kCases) {
        GameOptions().SetQualityPreset(c.preset);
        GetEffectOptionEx().value[CEffectOptionEx::Modification] = c.modification;
        // Resets the present count, so each case counts only the loading screens it drew itself.
        device.presents = 0;
        // Progress rises by one per list, from 6 to 17 with eleven lists or to 26 with twenty.
        int progress = 6;
        const char* damagedFile = nullptr;
        ASSERT_TRUE(CAssetLoader().LoadAll(progress, 24, damagedFile));
        const int lists = c.extra ? 20 : 11;  // eleven first lists, nine second lists
        EXPECT_EQ(progress, 6 + lists) << "preset " << c.preset << ", MODIFICATION " << c.modification;
        EXPECT_EQ(device.presents, lists) << "one loading screen per list";
        EXPECT_EQ(ExtraModelsFlag, c.extra ? 1 : 0);
        EXPECT_EQ(GameOptions().ExtraModelsLoaded(), c.extra) << "the byte the car drawing reads";
        for (const ModelGroup& group : StartupModelGroups()) {
            for (int id : group.first) EXPECT_TRUE(IsModelLoaded(id)) << id;
            for (int id : group.second) EXPECT_EQ(IsModelLoaded(id), c.extra) << id;
        }
        // Unloads everything, so the next case's IsModelLoaded checks see only what that case
        // loaded.
        UnloadAllModels();
        ReleaseAllTextureGroups();
    }

    ReleaseLoadingTextures();
    GameOptions().SetQualityPreset(savedPreset);
    GetEffectOptionEx().value[CEffectOptionEx::Modification] = savedModification;
    fs::current_path(previous);
}

}  // namespace
