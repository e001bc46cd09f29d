#pragma once
// The race screen's static tables: the championship, laps, views, the computer opponents and
// their names, the loading pictures, the models a race loads, the course lighting and fog, the
// points and the staff roll of the ending.

#include <array>
#include <cstdint>
#include <span>

#include "core/math.h"

inline constexpr int kRaceSlots = 8;

// Championship rounds 0-8 run these courses.
inline constexpr std::array<int, 9> kChampionshipCourses = {4, 9, 10, 8, 2, 7, 6, 5, 3};
inline constexpr int kChampionshipRounds = 9;

// Laps of a race by the rounds option (0-5).
inline constexpr std::array<int, 6> kLapsByRounds = {3, 5, 8, 12, 16, 32};
// The laps of rounds option index, the index clamped into the table.
int LapsForRounds(int rounds);

// Points by finishing place 0-7.
inline constexpr std::array<int, 8> kPositionPoints = {10, 6, 4, 3, 2, 1, 0, 0};

// Race views the W key cycles through: the race (scene 18), and the replay screens.
inline constexpr std::array<int, 3> kRaceViews = {5, 4, 3};
inline constexpr std::array<int, 3> kReplayViews = {9, 4, 5};

// The seven computer machines of a race, by the player's machine. Slot 1 takes the last entry,
// slot 7 (the front of the grid) the first.
const std::array<int, 7>& OpponentRow(int playerMachine);
// The name of the computer driver of a machine (at most 8 characters).
const char* DriverName(int machine);

// Loading pictures: entries of texture group 4 (the left 512 and right 128 pixels of 640).
struct RaceLoadingPicture {
    int left, right;
};
// The picture of course 0-11; any other course gives the attract demo's.
const RaceLoadingPicture& LoadingPictureOf(int course);
// Round banners of the loading picture, entries of group 4.
inline constexpr int kFirstRoundBanner = 18;
inline constexpr int kRoundBannerCount = 12;

// Models a race loads (the machine's cockpit panel, the course, its scenery and map, the map
// markers), those whose textures it only preloads (the effects), and those its exit unloads
// unless the race restarts (the panel, the course and its scenery). The car bodies stay loaded
// from start-up on.
std::span<const int> RaceModelsOf(int machine, int course);
std::span<const int> PreloadedModelsOf(int course);
std::span<const int> ModelsUnloadedAfterRace(int machine, int course);

// The built-in music a race plays: the jingles of its end, the ending's track and the course's own.
constexpr int kMusicGoal = 166, kMusicTimeOver = 150, kMusicResults = 145, kMusicGameOver = 149;
constexpr int kEndingMusic = 164;
std::span<const int> RaceMusicTracks(int course);

// Course lighting: scales of the three light colours (specular, diffuse, ambient; rgb), the same
// inside tunnels, and the direction the light comes from in the world.
struct CourseLighting {
    std::array<Vec3, 3> normal;
    std::array<Vec3, 3> tunnel;
    Vec3 direction;
};
const CourseLighting& CourseLightingOf(int course);

// Course fog of courses 3, 5 and 7 (when the options and the FOG effect option allow it).
struct CourseFog {
    int course;
    uint32_t colour;
    float start, end;
};
inline constexpr std::array<CourseFog, 3> kCourseFog = {{
    {3, 0xFF000020, 1000, 10000},
    {5, 0xFF804020, 2000, 10000},
    {7, 0xFFC0C0D0, 0, 10000},
}};

// The staff roll of the ending: each line shows while the ending timer lies in its window.
struct StaffRollLine {
    int from, to;  // ending steps
    int width;     // texels, to centre it
};
inline constexpr int kStaffRollLineCount = 16;
const StaffRollLine& StaffRollLineOf(int line);
