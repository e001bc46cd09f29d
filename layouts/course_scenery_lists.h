#pragma once
// The scenery lists of the courses: what each part of a course's scenery model shows and how the
// race screen routes it. The content builder makes each listed part as its kind says and the race
// screen queues the same list, so the two cannot drift. Constants only.

#include <array>
#include <cstdint>
#include <span>

#include "race/course_data.h"
#include "render/render_queue.h"

// What a scenery part shows; the content builder makes it for its course.
enum class SceneryKind : uint8_t {
    Course,     // the course model's part 0 (road, run-off, walls, embankments)
    Sky,        // a dome of the course's sky colours
    Ground,     // the land around the course
    Trees,      // broad-leaved trees beside the course
    Pines,
    Palms,
    Cacti,
    Rocks,
    Mountains,  // a ring of far peaks or mesas
    Skyline,    // far towers of a city
    Buildings,  // blocks beside the course
    Hangars,
    Towers,     // tall masts or a lighthouse
    Stands,     // grandstands with a roof
    Crowd,      // people in the stands
    Lamps,      // lamp posts; their heads glow
    Signs,      // lit signs and boards
    Banners,    // arches over the course
    Gantry,     // the start gantry with its lights
    Fences,
    Cones,
    Pylons,     // power pylons
    Water,      // a sea or lake, its texture scrolling
    Stream,     // falling water, scrolling downwards
    Dunes,
    Snow,       // snowfields and drifts
    Vines,      // rows of vines on the hills
    Markings,   // runway stripes
};

struct CSceneryItem {
    SceneryKind kind;
    uint32_t flags;       // render queue routing (CDrawItem flags)
    float uRate, vRate;   // texture scroll per step
    float alpha;          // glare intensity of the glowing parts
};

// The items of a course: item 0 is the course model's part 0, item i the course's scenery model
// part i - 1.
constexpr std::span<const CSceneryItem> SceneryItems(int course);
// The course's scenery model: 41, 45, 56, 60, 68, 72, 76, 80, 91, 87, 95, 51 for courses 0-11.
constexpr int CourseSceneryModel(int course);
// Models of course-map markers and of the course-3 flying object.
inline constexpr int kMarkerModel = 0x7B;
inline constexpr int kPassingModel = 0x53;

namespace scenery_lists {

constexpr CSceneryItem I(SceneryKind kind, uint32_t flags = 0) { return {kind, flags, 0, 0, 0}; }
constexpr CSceneryItem Glowing(SceneryKind kind, float alpha) { return {kind, kItemAlsoGlare, 0, 0, alpha}; }
constexpr CSceneryItem Scrolling(SceneryKind kind, float u, float v) { return {kind, kItemScroll, u, v, 0}; }
using K = SceneryKind;
constexpr uint32_t kUnlit = kItemPlain, kCutOut = kItemAlphaTest;

// 0: the speed bowl.
inline constexpr CSceneryItem kCourse0[] = {I(K::Course), I(K::Sky, kUnlit), I(K::Ground), I(K::Stands), Glowing(K::Lamps, 0.6f),
                                            I(K::Banners)};
// 1: the coastal speedway.
inline constexpr CSceneryItem kCourse1[] = {I(K::Course),  I(K::Sky, kUnlit), I(K::Ground), Scrolling(K::Water, 0.001f, 0.0015f),
                                            I(K::Palms),   I(K::Stands),      Glowing(K::Lamps, 0.5f), I(K::Gantry)};
// 2: the forest circuit, with a lake and a waterfall.
inline constexpr CSceneryItem kCourse2[] = {
    I(K::Course),    I(K::Sky, kUnlit), I(K::Ground),    I(K::Trees),  I(K::Trees),  I(K::Pines),
    I(K::Pines),     I(K::Trees),       I(K::Rocks),     I(K::Mountains), Scrolling(K::Water, 0.002f, 0.002f),
    Scrolling(K::Stream, 0, -0.03f),    I(K::Stands),    I(K::Gantry), I(K::Banners), I(K::Fences), I(K::Cones)};
// 3: the night canyon, where something crosses the sky.
inline constexpr CSceneryItem kCourse3[] = {
    I(K::Course), I(K::Sky, kUnlit), I(K::Ground),  I(K::Mountains), I(K::Mountains), I(K::Rocks),
    I(K::Rocks),  I(K::Rocks),       I(K::Cacti),   I(K::Cacti),     I(K::Dunes),     I(K::Pylons),
    I(K::Signs, kUnlit), Glowing(K::Lamps, 0.8f), Glowing(K::Lamps, 0.8f), I(K::Gantry), I(K::Banners), I(K::Fences),
    I(K::Stands), I(K::Crowd)};
// 4: the airfield, an airship passing over.
inline constexpr CSceneryItem kCourse4[] = {
    I(K::Course),  I(K::Sky, kUnlit), I(K::Ground), I(K::Markings, kUnlit), I(K::Hangars), I(K::Hangars),
    I(K::Hangars), I(K::Towers),      Glowing(K::Lamps, 0.5f), Glowing(K::Lamps, 0.5f), I(K::Pylons), I(K::Fences),
    I(K::Signs),   I(K::Cones),       I(K::Cones),  I(K::Stands), I(K::Gantry), I(K::Banners), I(K::Buildings), I(K::Trees)};
// 5: the snowy pass with its long tunnel, at dusk.
inline constexpr CSceneryItem kCourse5[] = {
    I(K::Course),  I(K::Sky, kUnlit), I(K::Ground),   I(K::Mountains), I(K::Mountains), I(K::Mountains),
    I(K::Pines),   I(K::Pines),       I(K::Pines),    I(K::Pines),     I(K::Rocks),     I(K::Rocks),
    I(K::Rocks),   I(K::Snow),        Glowing(K::Lamps, 0.7f), Glowing(K::Lamps, 0.7f), I(K::Gantry), I(K::Banners),
    I(K::Fences),  I(K::Signs),       I(K::Stands),   Scrolling(K::Water, 0.0005f, 0.001f), I(K::Buildings), I(K::Crowd)};
// 6: the cliff road by the sea.
inline constexpr CSceneryItem kCourse6[] = {I(K::Course), I(K::Sky, kUnlit), I(K::Ground), Scrolling(K::Water, 0.001f, 0.001f),
                                            I(K::Rocks),  I(K::Rocks),       I(K::Palms),  I(K::Towers), I(K::Gantry), I(K::Banners)};
// 7: the city in the mist.
inline constexpr CSceneryItem kCourse7[] = {
    I(K::Course),    I(K::Sky, kUnlit), I(K::Ground),    I(K::Buildings), I(K::Buildings), I(K::Buildings),
    I(K::Buildings), I(K::Buildings),   I(K::Skyline),   Glowing(K::Lamps, 0.6f), Glowing(K::Lamps, 0.6f), Glowing(K::Lamps, 0.6f),
    I(K::Signs, kUnlit), I(K::Signs, kUnlit), I(K::Fences), I(K::Cones), I(K::Gantry), I(K::Banners), I(K::Crowd), I(K::Towers)};
// 8: the grand prix park.
inline constexpr CSceneryItem kCourse8[] = {
    I(K::Course), I(K::Sky, kUnlit), I(K::Ground), I(K::Trees),  I(K::Trees),  I(K::Trees),  I(K::Stands), I(K::Stands),
    I(K::Crowd),  I(K::Buildings),   Glowing(K::Lamps, 0.5f), I(K::Gantry), I(K::Banners), I(K::Fences),
    Scrolling(K::Water, 0.001f, 0.001f), I(K::Signs)};
// 9: the vineyard hills.
inline constexpr CSceneryItem kCourse9[] = {I(K::Course), I(K::Sky, kUnlit), I(K::Ground), I(K::Vines), I(K::Trees),
                                            I(K::Buildings), I(K::Mountains), I(K::Gantry), I(K::Banners)};
// 10: the desert at night, lit by its signs.
inline constexpr CSceneryItem kCourse10[] = {
    I(K::Course), I(K::Sky, kUnlit), I(K::Ground), I(K::Dunes), I(K::Dunes), Glowing(K::Lamps, 0.8f), Glowing(K::Lamps, 0.8f),
    Glowing(K::Lamps, 0.8f), Glowing(K::Lamps, 0.8f), I(K::Pylons), I(K::Pylons), I(K::Signs, kUnlit), I(K::Signs, kUnlit),
    I(K::Towers), I(K::Cacti), I(K::Rocks), I(K::Rocks), I(K::Gantry), I(K::Banners), I(K::Fences)};
// 11: the test track: the course alone.
inline constexpr CSceneryItem kCourse11[] = {I(K::Course)};

inline constexpr std::array<std::span<const CSceneryItem>, kCourseCount> kLists = {
    kCourse0, kCourse1, kCourse2, kCourse3, kCourse4, kCourse5, kCourse6, kCourse7, kCourse8, kCourse9, kCourse10, kCourse11};
inline constexpr std::array<int, kCourseCount> kSceneryModels = {41, 45, 56, 60, 68, 72, 76, 80, 91, 87, 95, 51};

}  // namespace scenery_lists

constexpr std::span<const CSceneryItem> SceneryItems(int course) {
    return course >= 0 && course < kCourseCount ? scenery_lists::kLists[size_t(course)] : std::span<const CSceneryItem>{};
}
constexpr int CourseSceneryModel(int course) {
    return course >= 0 && course < kCourseCount ? scenery_lists::kSceneryModels[size_t(course)] : -1;
}
