#pragma once
// The models the selection screens draw (the display stands of machine select and the showroom,
// the course miniatures of course select), which the title and main menu unload again. The
// machines' own models are the start-up models the race also uses: they stay loaded.

inline constexpr int kDisplayStandModel = 1;          // the display stands; also one of the menu models
inline constexpr int kCourseSelectModel = 2;   // one miniature a course
inline constexpr int kMachineSelectModels[] = {kDisplayStandModel};
inline constexpr int kCourseSelectModels[] = {kCourseSelectModel};
inline constexpr int kShowroomModels[] = {kDisplayStandModel};

// Loads the model unless it is loaded.
void LoadModelIfMissing(int modelId);
// Unloads every loaded model of the three lists but the menu models: the press-start screen and
// the main menu keep those with the menu resources, and unloading them would only load them again
// on the next screen behind the now-loading banner.
void UnloadSelectionModels();
