/*
 * Decides once per load whether the extra model lists are wanted and publishes that in a global
 * byte and in the options. It then loads each machine group's lists in order, raising the caller's
 * progress counter and redrawing the loading screen after each list.
 */
#include "frame/asset_loader.h"

#include "core/effect_options.h"
#include "core/game_options.h"
#include "render/loading_screen.h"
#include "render/model_library.h"

uint8_t ExtraModelsFlag = 0;

namespace {

// The options' feature switch of the extra model lists.
constexpr int kExtraModelsSwitch = 0;

bool LoadList(std::span<const int> models, const char*& damagedFile) {
    for (int id : models)
        if (!LoadModelFully(id, damagedFile)) return false;
    return true;
}

}  // namespace

std::span<const ModelGroup> StartupModelGroups() { return MachineModelGroups(); }

bool CAssetLoader::LoadAll(int& progress, int total, const char*& damagedFile) {
    // The bool is stored as 0 or 1; at 0 the second lists are skipped, and progress rises once per
    // group.
    ExtraModelsFlag = GameOptions().IsFeatureOn(kExtraModelsSwitch) &&
                      GetEffectOptionEx().value[CEffectOptionEx::Modification] != 1;
    // The car drawing reads the flag from the byte beside the options block.
    GameOptions().SetExtraModelsLoaded(ExtraModelsFlag != 0);
    auto advance = [&] {
        ++progress;
        DrawLoadingScreen(total, progress);
    };
    for (const ModelGroup& group : MachineModelGroups()) {
        if (!LoadList(group.first, damagedFile)) return false;
        advance();
        // A group whose second list is empty adds no progress step, even with the flag set.
        if (ExtraModelsFlag && !group.second.empty()) {
            if (!LoadList(group.second, damagedFile)) return false;
            advance();
        }
    }
    return true;
}
