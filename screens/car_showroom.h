#pragma once
// The car showroom (screen 36): the unlocked machines stand on a turning ring. Left and Right
// turn the ring to bring the next machine to the front; with Z (or the ACCELERATOR button) held,
// Left and Right change between three camera views instead, blended over 40 steps; BOOST and
// TRANSFORM make the machine in front change mode, with its transformation animation. EXIT leads
// back to the main menu. It writes no race set-up.

#include <cstdint>

#include "core/math.h"
#include "race/car.h"
#include "screens/menu_widgets.h"

constexpr int kShowroomPlaces = 15;
constexpr int kShowroomPresets = 3;
constexpr int kShowroomBlendSteps = 40;

// The camera as the showroom blends it: field of view (degrees), eye, target, up.
struct CShowroomCamera {
    float fieldOfView;
    Vec3 eye, target, up;
};

struct CCarSelectScene {
    uint8_t settled = 1;  // the last machine is within 10 units (x) of its place: the ring turns
    int32_t count = 0;    // unlocked machines
    int32_t list[kShowroomPlaces] = {};            // their ids in increasing order
    int32_t animationFlags[kShowroomPlaces] = {};  // flipped by each transformation
    int32_t cursor = 0;                            // the ring place in front
    Vec3 places[kShowroomPlaces] = {};
    CCar cars[kShowroomPlaces];  // the machine of each list entry, at its ring place
    uint32_t nameColours[kShowroomPlaces] = {};
    uint32_t fade = kClearWhite;
    COptionListB menu{1};  // "CAR SELECT", "EXIT"
    int32_t fontGroup = -1;
    int32_t cameraPreset = 0;
    int32_t blendCounter = 0;
    CShowroomCamera camera{};
    CShowroomCamera cameraTarget{};
    int32_t draws = 0;  // frames drawn since enter

    static void Enter();
    static void Update();
    static void Leave();
    static void Draw();
};

// The one object, for tests.
const CCarSelectScene& CarSelectScene();

const CShowroomCamera& ShowroomPreset(int preset);

// How the machine in front answers BOOST and TRANSFORM, from its mode kind and boost kind.
enum class ShowroomRule { None, A, B, C };
ShowroomRule ShowroomRuleOf(int machine);

// One step of a display car's transformation input: the mode timer counts down, and once it has
// run out a BOOST or TRANSFORM press changes the mode by the machine's rule. The sound effects of
// the change are played. Returns 1 for a TRANSFORM change, 0 for a BOOST change, -1 for none.
int StepShowroomTransform(CCar& car, bool boost, bool transform);
