#pragma once
// The models the selection screens load for themselves (the machine stands of machine select and
// the showroom, the course miniatures of course select), which the title and main menu unload
// again. The machines' own models are the start-up models the race also uses: they stay loaded.

inline constexpr int kMachineStandModel = 3;   // one stand a machine, and the extra stand
inline constexpr int kCourseSelectModel = 2;   // one miniature a course
inline constexpr int kMachineSelectModels[] = {kMachineStandModel};
inline constexpr int kCourseSelectModels[] = {kCourseSelectModel};
inline constexpr int kShowroomModels[] = {kMachineStandModel};

// Loads the model unless it is loaded.
void LoadModelIfMissing(int modelId);
// Unloads every loaded model of the three lists.
void UnloadSelectionModels();
// The three lists, then the menu models; the menu texture groups stay (their sprites are on
// screen).
void UnloadMenuModels();
