// The twelve course descriptions. Lengths and radii in world units (a tenth of a metre),
// heights in world units, turns and banks in degrees; positive turns go left.

#include <cmath>

#include "content/courses.h"

namespace content {

namespace {

constexpr float kDegree = 3.14159265f / 180;
// Turns are drawn at this multiple of their written radius: the machines' steering turns a path
// of about 1300 units at 280 km/h, so no fast turn should be tighter than about 1400.
constexpr float kRadiusScale = 1.5f;

CoursePiece Straight(float length, float endHeight = 0, float marker = 0) { return {length, 0, endHeight, 0, marker}; }

CoursePiece Turn(float degrees, float radius, float endHeight = 0, float bank = 0, float marker = 0) {
    return {radius * kRadiusScale * std::fabs(degrees) * kDegree, degrees, endHeight, bank, marker};
}

constexpr float kBanked = 2.8f;
constexpr float kTunnel = 2.5f;
constexpr float kGrate = 2.0f;
constexpr float kSmooth = 2.6f;

std::vector<CourseDescription> Designs() {
    std::vector<CourseDescription> d;
    // 0: a banked oval, flat out most of the way.
    d.push_back({"OVAL", 200, 50, 30,
                 {Straight(6000), Turn(180, 1800, 0, 10, kBanked), Straight(6000), Turn(180, 1800, 0, 10, kBanked)},
                 -1, -1, 4200, 2, -1, 15, 0, 0x5A5A60, 0x8C7A55, 0xC83232, 0x2E6E30});
    // 1: a D-shaped speedway with a kink on the back straight.
    d.push_back({"SPEEDWAY", 190, 50, 30,
                 {Straight(6500), Turn(150, 1800, 0, 8, kBanked), Straight(2600), Turn(60, 2600), Straight(2600),
                  Turn(150, 1800, 0, 8, kBanked)},
                 2, 4, 4300, 2, 4, 15, 0, 0x505058, 0x9A8A60, 0x2850C8, 0x356A2A});
    // 2: a technical circuit with chicanes and an S-bend.
    d.push_back({"TECHNICAL", 170, 60, 30,
                 {Straight(5000), Turn(90, 1000), Straight(1500), Turn(-45, 900), Turn(45, 900), Straight(1500),
                  Turn(90, 1000), Straight(3000), Turn(60, 1000), Turn(-60, 1000), Straight(1000), Turn(90, 1200),
                  Straight(1500), Turn(90, 900)},
                 7, 12, 4000, 7, -1, 20, 0, 0x55555C, 0x8A8A8A, 0xE0E0E0, 0x3A7A3A});
    // 3: hills: a climb through a sweeping turn, a crest and a long descent.
    d.push_back({"HILLS", 180, 60, 30,
                 {Straight(4300), Turn(90, 1500, 150), Straight(1500, 190), Turn(90, 1200, 300), Turn(-60, 1200, 280),
                  Turn(60, 1200, 240), Straight(2000, 120), Turn(90, 1300, 40), Straight(2400, 0), Turn(90, 1300, 0)},
                 2, 6, 4000, 2, 6, 15, 0, 0x4E4E52, 0x7A6A48, 0x9A9AA0, 0x2A5A28});
    // 4: long straights joined by tight turns.
    d.push_back({"STRAIGHTS", 180, 60, 30,
                 {Straight(7000), Turn(135, 1000), Straight(4000), Turn(90, 1200), Straight(3000), Turn(135, 1000)},
                 2, 4, 4500, 2, 4, 15, 0, 0x58585E, 0x9C8C64, 0xD8B030, 0x3C7034});
    // 5: a loop with a long tunnel on the far side.
    d.push_back({"TUNNEL", 180, 50, 35,
                 {Straight(5500), Turn(90, 1400), Straight(1500), Turn(90, 1400), Straight(300),
                  Straight(2500, 0, kTunnel), Straight(1000), Turn(90, 1400), Straight(1000), Turn(90, 1400)},
                 2, 6, 4000, 5, -1, 15, 0, 0x48484E, 0x6A6458, 0x8080A0, 0x2A4A30});
    // 6: a twisting mountain road.
    d.push_back({"MOUNTAIN", 170, 60, 30,
                 {Straight(4500), Turn(90, 1000, 100), Straight(600, 200), Turn(-45, 900, 260), Turn(45, 900, 300),
                  Straight(500, 300), Turn(90, 1000, 250), Straight(1500, 180), Turn(-45, 1000, 150), Turn(45, 1000, 120),
                  Straight(800, 80), Turn(90, 1100, 40), Straight(1000, 0), Turn(90, 1000, 0)},
                 7, 12, 3900, 7, -1, 15, 0, 0x505054, 0x7C6E50, 0xA05030, 0x2C5C2C});
    // 7: a city block with a grate bridge and an underpass.
    d.push_back({"CITY", 170, 50, 40,
                 {Straight(4500), Turn(90, 900), Straight(1000, 0, kGrate), Turn(90, 900), Straight(1500),
                  Straight(2500, 0, kTunnel), Straight(1000), Turn(90, 900), Straight(1400), Turn(90, 900)},
                 2, 6, 4000, 4, 8, 15, 0, 0x3C3C44, 0x707078, 0xC0C0D0, 0x303038});
    // 8: the long circuit: a long main straight and a notch on the far side.
    d.push_back({"GRAND", 180, 60, 30,
                 {Straight(5500), Turn(90, 1100), Straight(2000), Turn(90, 1000), Straight(300), Turn(30, 1000),
                  Straight(600), Turn(-30, 1000), Straight(300), Turn(-30, 1000), Straight(600), Turn(30, 1000),
                  Straight(1000), Turn(90, 1000), Straight(1000), Turn(90, 1000)},
                 2, 12, 4200, 2, 14, 15, 0, 0x55555A, 0x8E7E5A, 0x30A050, 0x367234});
    // 9: a kidney-shaped course over a hill.
    d.push_back({"KIDNEY", 180, 60, 30,
                 {Straight(4500), Turn(120, 1000, 80), Turn(-20, 1000, 120), Straight(1000, 100), Turn(100, 900, 60),
                  Straight(2000, 0), Turn(160, 900, 0)},
                 3, 5, 4000, 5, -1, 15, 0, 0x525258, 0x907A50, 0xB040B0, 0x3A6A30});
    // 10: fast sweeping curves.
    d.push_back({"SWEEP", 190, 60, 30,
                 {Straight(5000), Turn(100, 1300), Turn(-30, 1500), Straight(1000), Turn(110, 1200), Straight(2000),
                  Turn(90, 1200), Straight(500), Turn(90, 1300)},
                 5, 7, 4500, 5, 3, 15, 0, 0x5C5C62, 0x9A8C66, 0x40B0D0, 0x40763A});
    // 11: the test track: a smooth rounded rectangle.
    d.push_back({"TEST", 200, 50, 25,
                 {Straight(5000, 0, kSmooth), Turn(90, 1200), Straight(2000), Turn(90, 1200), Straight(5000),
                  Turn(90, 1200), Straight(2000), Turn(90, 1200)},
                 2, 4, 4200, 4, -1, 15, 1, 0x606068, 0xA09A80, 0xF0F0F0, 0x48804A});
    return d;
}

}  // namespace

const std::vector<CourseDescription>& CourseDescriptions() {
    static const std::vector<CourseDescription> designs = Designs();
    return designs;
}

}  // namespace content
