#include "screens/selection_models.h"

#include <algorithm>
#include <span>

#include "render/draw2d.h"
#include "render/model_library.h"

namespace {

void UnloadLoaded(std::span<const int> models, std::span<const int> keep = {}) {
    for (int id : models)
        if (IsModelLoaded(id) && std::find(keep.begin(), keep.end(), id) == keep.end()) UnloadModel(id);
}

}  // namespace

void LoadModelIfMissing(int modelId) {
    if (!IsModelLoaded(modelId)) LoadModel(modelId);
}

void UnloadSelectionModels() {
    for (std::span<const int> list : {std::span<const int>(kMachineSelectModels), std::span<const int>(kCourseSelectModels),
                                      std::span<const int>(kShowroomModels)})
        UnloadLoaded(list, MenuResourceModels());
}
