#pragma once
// The start-up loader of the eleven model groups, and whether the extra (deformation) models of
// the cars are loaded.
//
// Window placements: full screen here is the game's own window covering the desktop, with no
// display-mode switch, so the desktop's other windows are never moved or resized; there are no
// placements to save before the device is created or to restore after it is gone.

#include <cstdint>
#include <span>

#include "layouts/machine_model_groups.h"

// Set by CAssetLoader::LoadAll: 1 when the second model lists were loaded. Read by the car
// drawing; never saved.
extern uint8_t ExtraModelsFlag;

// The eleven groups, in load order.
std::span<const ModelGroup> StartupModelGroups();

class CAssetLoader {
public:
    // Sets the extra-models flag (feature switch 0 on and MODIFICATION not 1), then loads each
    // group's first list and, with the flag, its second list. Progress rises by one after each
    // list that was loaded, and the loading screen is redrawn with it. False at the first model
    // that fails, or whose textures fail; damagedFile then names the data file at fault.
    bool LoadAll(int& progress, int total, const char*& damagedFile);
};
