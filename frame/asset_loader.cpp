#include "frame/asset_loader.h"

#include "core/effect_options.h"
#include "core/game_options.h"
#include "render/loading_screen.h"
#include "render/model_library.h"

uint8_t ExtraModelsFlag = 0;

namespace {

constexpr int kGroup0[] = {100, 5}, kGroup0Extra[] = {101};
constexpr int kGroup1[] = {102, 8}, kGroup1Extra[] = {103};
constexpr int kGroup2[] = {104, 11}, kGroup2Extra[] = {105};
constexpr int kGroup3[] = {12, 14};
constexpr int kGroup4[] = {106, 17}, kGroup4Extra[] = {107};
constexpr int kGroup5[] = {108, 20}, kGroup5Extra[] = {109};
constexpr int kGroup6[] = {110, 8}, kGroup6Extra[] = {111};
constexpr int kGroup7[] = {112, 26}, kGroup7Extra[] = {113};
constexpr int kGroup8[] = {116, 35}, kGroup8Extra[] = {117};
constexpr int kGroup9[] = {114, 32}, kGroup9Extra[] = {115};
constexpr int kGroup10[] = {118, 119, 122};

// group: {first list, second list}
constexpr ModelGroup kGroups[] = {
    {kGroup0, kGroup0Extra}, {kGroup1, kGroup1Extra}, {kGroup2, kGroup2Extra}, {kGroup3, {}},
    {kGroup4, kGroup4Extra}, {kGroup5, kGroup5Extra}, {kGroup6, kGroup6Extra}, {kGroup7, kGroup7Extra},
    {kGroup8, kGroup8Extra}, {kGroup9, kGroup9Extra}, {kGroup10, {}},
};

// The options' feature switch of the extra model lists.
constexpr int kExtraModelsSwitch = 0;

bool LoadList(std::span<const int> models) {
    for (int id : models)
        if (!LoadModel(id)) return false;
    return true;
}

}  // namespace

std::span<const ModelGroup> StartupModelGroups() { return kGroups; }

bool CAssetLoader::LoadAll(int& progress, int total) {
    ExtraModelsFlag = GameOptions().IsFeatureOn(kExtraModelsSwitch) &&
                      GetEffectOptionEx().value[CEffectOptionEx::Modification] != 1;
    // The car drawing reads the flag from the byte beside the options block.
    GameOptions().SetExtraModelsLoaded(ExtraModelsFlag != 0);
    auto advance = [&] {
        ++progress;
        DrawLoadingScreen(total, progress);
    };
    for (const ModelGroup& group : kGroups) {
        if (!LoadList(group.first)) return false;
        advance();
        if (ExtraModelsFlag && !group.second.empty()) {
            if (!LoadList(group.second)) return false;
            advance();
        }
    }
    return true;
}
