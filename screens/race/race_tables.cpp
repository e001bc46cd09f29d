/*
 * Holds the race screen's constant tables and the lookups that index them; each lookup clamps or
 * bounds-checks its argument, so an out-of-range machine, course, rounds index or staff-roll line
 * still yields a table entry. Opponents, lighting and loading pictures are returned as references
 * into constant tables. The model and music lookups fill function-local static arrays and return
 * spans over them, so a second call to the same function overwrites the list the first call
 * returned; use or copy the span before calling again.
 */
#include "screens/race/race_tables.h"

#include <algorithm>

#include "layouts/hud_sprites.h"
#include "layouts/panel_model_set.h"
#include "race/course_data.h"
#include "screens/race/course_scenery.h"
#include "sound/music.h"

namespace {

// player machine: its seven computer opponents (slot 7 first)
constexpr std::array<std::array<int, 7>, 15> kOpponents = {{
    {2, 8, 5, 1, 6, 4, 3},    //  0
    {0, 6, 2, 8, 5, 3, 7},    //  1
    {0, 8, 5, 6, 1, 7, 4},    //  2
    {8, 0, 2, 5, 7, 4, 9},    //  3
    {7, 3, 5, 0, 8, 2, 10},   //  4
    {8, 2, 0, 4, 3, 7, 6},    //  5
    {1, 0, 2, 8, 5, 3, 4},    //  6
    {4, 3, 5, 8, 0, 9, 10},   //  7
    {0, 2, 5, 6, 1, 3, 4},    //  8
    {10, 7, 4, 3, 5, 8, 0},   //  9
    {9, 7, 4, 3, 8, 5, 2},    // 10
    {12, 13, 14, 9, 10, 0, 2},  // 11
    {11, 13, 14, 9, 10, 0, 8},  // 12
    {14, 11, 12, 10, 9, 2, 5},  // 13
    {13, 12, 11, 9, 10, 8, 0},  // 14
}};

// course: left, right entry of group 4; the last row is the attract demo's
constexpr std::array<RaceLoadingPicture, 13> kLoadingPictures = {{
    {0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}, {12, 13}, {14, 15}, {16, 17},
    {30, 31}, {32, 33}, {34, 35}, {36, 37},
}};

// Model ids: the map markers and the effects.
constexpr int kMapMarkers = 123;
constexpr int kEffects = 48;

constexpr Vec3 kWhite{1, 1, 1};
constexpr Vec3 kTunnel{0.45f, 0.45f, 0.5f};
// Each component of 0.577 gives a vector of about unit length (3 × 0.577² ≈ 1); the hand-written
// directions below are also close to unit length, e.g. 0.3² + 0.9² + 0.3² = 0.99.
constexpr Vec3 kSun{0.577f, -0.577f, 0.577f};

using LightSet = std::array<Vec3, 3>;
// A set is ordered specular, diffuse, ambient; a white scale of 1 on every channel leaves that
// light as it is.
constexpr LightSet kDay = {kWhite, kWhite, kWhite};
constexpr LightSet kTunnels = {kTunnel, kTunnel, kTunnel};
constexpr LightSet kWarmDay = {kWhite, Vec3{1.05f, 1.0f, 0.95f}, kWhite};
constexpr LightSet kNight = {Vec3{0.5f, 0.5f, 0.7f}, Vec3{0.55f, 0.55f, 0.8f}, Vec3{0.6f, 0.6f, 0.85f}};
constexpr LightSet kSunset = {Vec3{1.1f, 0.85f, 0.7f}, Vec3{1.1f, 0.85f, 0.7f}, Vec3{1.0f, 0.8f, 0.7f}};
constexpr LightSet kClearSky = {kWhite, kWhite, Vec3{0.9f, 0.95f, 1.0f}};
constexpr LightSet kMist = {Vec3{0.85f, 0.85f, 0.9f}, Vec3{0.85f, 0.85f, 0.9f}, Vec3{0.9f, 0.9f, 0.95f}};
constexpr LightSet kCoolDay = {kWhite, Vec3{1.0f, 1.0f, 1.05f}, kWhite};

// course: normal set (specular, diffuse, ambient), tunnel set, direction
constexpr std::array<CourseLighting, 12> kLighting = {{
    {kDay, kTunnels, kSun},
    {kDay, kTunnels, {-0.577f, -0.577f, 0.577f}},
    {kWarmDay, kTunnels, {0.3f, -0.9f, 0.3f}},
    {kNight, kTunnels, {0.2f, -0.95f, -0.2f}},
    {kDay, kTunnels, {0.577f, -0.577f, -0.577f}},
    {kSunset, kTunnels, {0.8f, -0.3f, 0.5f}},
    {kClearSky, kTunnels, kSun},
    {kMist, kTunnels, {0.1f, -0.99f, 0.1f}},
    {kDay, kTunnels, {-0.577f, -0.577f, -0.577f}},
    {kCoolDay, kTunnels, kSun},
    {kDay, kTunnels, {0.6f, -0.7f, 0.4f}},
    {kDay, kTunnels, kSun},
}};

// line: first step, last step, width
constexpr std::array<StaffRollLine, kStaffRollLineCount> kStaffRoll = {{
    {60, 200, 256},    {210, 350, 256},   {360, 500, 256},   {510, 650, 256},   {660, 800, 256},
    {810, 950, 256},   {960, 1100, 256},  {1110, 1250, 256}, {1260, 1400, 256}, {1410, 1550, 256},
    {1560, 1700, 256}, {1710, 1850, 256}, {1860, 2000, 256}, {2010, 2150, 256}, {2160, 2400, 256},
    {2420, 2700, 256},
}};

// Clamps to 0..14, the fifteen rows of kOpponents: machine 20 gives 14, and -3 gives 0.
int ValidMachine(int machine) { return std::clamp(machine, 0, 14); }

}  // namespace

// Out-of-range rounds are clamped to the table: rounds 7 gives index 5 and 32 laps, rounds -1
// gives index 0 and 3 laps.
int LapsForRounds(int rounds) { return kLapsByRounds[size_t(std::clamp(rounds, 0, int(kLapsByRounds.size()) - 1))]; }

const std::array<int, 7>& OpponentRow(int playerMachine) { return kOpponents[size_t(ValidMachine(playerMachine))]; }

const char* DriverName(int machine) { return hud::kDriverNames[size_t(ValidMachine(machine))]; }

const RaceLoadingPicture& LoadingPictureOf(int course) {
    // Only courses 0..11 get their own row; any other value, including the -1 the attract demo
    // passes, gets the thirteenth row.
    return course >= 0 && course < 12 ? kLoadingPictures[size_t(course)] : kLoadingPictures.back();
}

std::span<const int> RaceModelsOf(int machine, int course) {
    // When the machine has no cockpit panel model (negative id), the map markers take its place,
    // so the list keeps five entries and the markers are named twice.
    static std::array<int, 5> models;
    const std::array<int, 3> courseModels = CourseModels(course);
    const int panel = CockpitPanelModel(ValidMachine(machine));
    models = {panel >= 0 ? panel : kMapMarkers, courseModels[0], courseModels[1], courseModels[2], kMapMarkers};
    return models;
}

// Every course preloads only the effects model; the argument is not read.
std::span<const int> PreloadedModelsOf(int) {
    static constexpr std::array<int, 1> models = {kEffects};
    return models;
}

// The first three entries of RaceModelsOf: the course's third model and the map markers stay
// loaded after the race.
std::span<const int> ModelsUnloadedAfterRace(int machine, int course) {
    static std::array<int, 3> models;
    const std::array<int, 3> courseModels = CourseModels(course);
    const int panel = CockpitPanelModel(ValidMachine(machine));
    models = {panel >= 0 ? panel : kMapMarkers, courseModels[0], courseModels[1]};
    return models;
}

// Six tracks: the four end jingles, the ending's track and the course's own, e.g. course 3 gives 3
// + kCourseMusicBase.
std::span<const int> RaceMusicTracks(int course) {
    static std::array<int, 6> tracks;
    tracks = {kMusicGoal, kMusicTimeOver, kMusicResults, kMusicGameOver, kEndingMusic, ValidCourse(course) + kCourseMusicBase};
    return tracks;
}

const CourseLighting& CourseLightingOf(int course) { return kLighting[size_t(ValidCourse(course))]; }

const StaffRollLine& StaffRollLineOf(int line) {
    return kStaffRoll[size_t(std::clamp(line, 0, kStaffRollLineCount - 1))];
}
