#pragma once
// The models the selection screens draw (the display stands of machine select and the showroom,
// the course miniatures of course select), which the title and main menu unload again; and the
// machines' own models, all loaded at start-up, of which a race keeps only its machines'.

#include <span>

inline constexpr int kDisplayStandModel = 1;          // the display stands; also one of the menu models
inline constexpr int kCourseSelectModel = 2;   // one miniature a course
inline constexpr int kMachineSelectModels[] = {kDisplayStandModel};
inline constexpr int kCourseSelectModels[] = {kCourseSelectModel};
inline constexpr int kShowroomModels[] = {kDisplayStandModel};

// Loads the model unless it is loaded.
void LoadModelIfMissing(int modelId);
// Keeps the model groups of the listed machines loaded (loading what is missing) and unloads the
// models of the other machines' groups: a race holds its own machines only. The data file of the
// first model that did not load whole (its own or its textures' archive); null when all did.
const char* KeepMachineModelsOf(std::span<const int> machines);
// Loads what is missing of the listed machines' model groups (the screens that show machines);
// false when a model or its textures did not load.
bool LoadMachineModelsOf(std::span<const int> machines);
// Unloads every loaded model of the three lists but the menu models: the main menu has just
// loaded those with the menu resources, and unloading them would only load them again on the next
// visit behind the now-loading banner.
void UnloadSelectionModels();
// The models of the three lists, then the menu models; the menu texture groups stay (the title's
// sprites are drawn from them).
void UnloadMenuModels();
