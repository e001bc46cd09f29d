#pragma once
// The race screen's drawing: the world (cars, cockpit panel, scenery, course map, particles)
// and the HUD of the race phase: remaining time, best times, place and lap list, the countdown,
// lap banners, the pause menu and the time-over, goal, result, standings, save, retry, waiting
// and game-over screens, replay marks and the ending's staff roll. Everything is queued into the
// sprite queue and the font groups; nothing is drawn at once and nothing is allocated.

#include <cstdint>

// The font groups the race prints into (standard groups of the main set): 3 small times and the
// lap list, 6 the lap counter, 1 the course name, 4 the network players' names, 5 menu rows and
// the network results' names, 7 the name labels over the cars (their mirrored twins go into
// group 0 of the second set).
inline constexpr int kRaceFontGroups[] = {3, 6, 1, 4, 5, 7};
inline constexpr int kNameLabelGroup = 7;

// Empties and disables the race's font groups, or one of them.
void ClearRaceFontGroups();
void ClearRaceFontGroup(int standardGroup);
// Once per step: the time group in every phase but the waiting one, the others always; the
// network names are shown by their list, the name labels placed or parked by the car drawing.
void EnableRaceFontGroups(int phase);

// The menu cursor set up for the retry menu ("NO", "YES") and the save menu ("NO SAVE" and ten
// slots).
void InitRetryMenu();
void InitSaveMenu();

// The network players' names, printed once at the race's entry (scene 18, network races).
void CreateNetworkNameList();
// The name label over each racer's car, printed once at the race's entry.
void CreateRacerNameLabels();

// Times in the HUD's forms, at (x, y) of the 640x480 layout.
void DrawSmallTime(int32_t frames, int32_t correction, float x, float y, uint32_t colour);
void DrawTimeDigits(int32_t frames, int32_t correction, float x, float y, uint32_t colour);
void DrawBlankTime(float x, float y, uint32_t colour);
