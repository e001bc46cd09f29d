#include "screens/selection_models.h"

#include <span>

#include "render/draw2d.h"
#include "render/model_library.h"

namespace {

void UnloadLoaded(std::span<const int> models) {
    for (int id : models)
        if (IsModelLoaded(id)) UnloadModel(id);
}

}  // namespace

void LoadModelIfMissing(int modelId) {
    if (!IsModelLoaded(modelId)) LoadModel(modelId);
}

void UnloadSelectionModels() {
    UnloadLoaded(kMachineSelectModels);
    UnloadLoaded(kCourseSelectModels);
    UnloadLoaded(kShowroomModels);
}

void UnloadMenuModels() {
    UnloadSelectionModels();
    UnloadLoaded(MenuResourceModels());
}
