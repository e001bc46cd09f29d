/*
 * Loads and unloads models by id through the model library. The machine-select, course-select and
 * showroom lists are unloaded, either sparing the menu resource models or taking them too. Each
 * machine maps to a model group with a first list and a second list. The second list is loaded
 * only when the options have the extra models on. KeepMachineModelsOf first frees the groups not
 * kept, then loads the kept ones, and reports the first file that failed to load whole.
 */
#include "screens/selection_models.h"

#include <algorithm>
#include <array>
#include <span>

#include "core/game_options.h"
#include "layouts/machine_model_groups.h"
#include "render/draw2d.h"
#include "render/model_library.h"

namespace {

// With keep left empty, every loaded model of the list is unloaded.
void UnloadLoaded(std::span<const int> models, std::span<const int> keep = {}) {
    for (int id : models)
        if (IsModelLoaded(id) && std::find(keep.begin(), keep.end(), id) == keep.end()) UnloadModel(id);
}

// Loads the group's lists (the second with the extra models); the data file of the first model
// that did not load whole, null when all did.
const char* LoadGroup(const ModelGroup& group) {
    const char* damagedFile = nullptr;
    // Without the extra models the second list is an empty span, so only the first list loads.
    for (std::span<const int> list : {group.first, GameOptions().ExtraModelsLoaded() ? group.second : std::span<const int>()})
        for (int id : list) {
            const char* modelFile = nullptr;
            // Models already loaded are skipped. Loading carries on after a failure, but only the
            // first failing file is kept.
            if (!IsModelLoaded(id) && !LoadModelFully(id, modelFile) && !damagedFile) damagedFile = modelFile;
        }
    return damagedFile;
}

bool InList(std::span<const int> list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }

}  // namespace

void LoadModelIfMissing(int modelId) {
    if (!IsModelLoaded(modelId)) LoadModel(modelId);
}

void UnloadSelectionModels() {
    // The display stand is in two lists. The IsModelLoaded check stops it from being unloaded
    // twice.
    for (std::span<const int> list : {std::span<const int>(kMachineSelectModels), std::span<const int>(kCourseSelectModels),
                                      std::span<const int>(kShowroomModels)})
        UnloadLoaded(list, MenuResourceModels());
}

void UnloadMenuModels() {
    for (std::span<const int> list : {std::span<const int>(kMachineSelectModels), std::span<const int>(kCourseSelectModels),
                                      std::span<const int>(kShowroomModels), MenuResourceModels()})
        UnloadLoaded(list);
}

const char* KeepMachineModelsOf(std::span<const int> machines) {
    const std::span<const ModelGroup> groups = MachineModelGroups();
    // One flag per group; the static_assert makes sure 16 flags cover every group.
    std::array<bool, 16> kept{};
    static_assert(std::size(machine_models::kGroups) <= 16);
    for (int machine : machines)
        if (const int g = MachineModelGroup(machine); g >= 0) kept[size_t(g)] = true;
    // A model shared with a kept group stays loaded even when another group that lists it is
    // freed.
    auto heldByKept = [&](int id) {
        for (size_t g = 0; g < groups.size(); ++g)
            if (kept[g] && (InList(groups[g].first, id) || InList(groups[g].second, id))) return true;
        return false;
    };
    // The others go first, so that their memory is free before any of these loads.
    for (size_t g = 0; g < groups.size(); ++g) {
        if (kept[g]) continue;
        for (std::span<const int> list : {groups[g].first, groups[g].second})
            for (int id : list)
                if (IsModelLoaded(id) && !heldByKept(id)) UnloadModel(id);
    }
    const char* damagedFile = nullptr;
    // The file returned is the first failure, taking the kept groups in group order.
    for (size_t g = 0; g < groups.size(); ++g)
        if (const char* groupFile = kept[g] ? LoadGroup(groups[g]) : nullptr; groupFile && !damagedFile)
            damagedFile = groupFile;
    return damagedFile;
}

bool LoadMachineModelsOf(std::span<const int> machines) {
    bool loaded = true;
    for (int machine : machines)
        if (const int g = MachineModelGroup(machine); g >= 0) loaded = !LoadGroup(MachineModelGroups()[size_t(g)]) && loaded;
    return loaded;
}
