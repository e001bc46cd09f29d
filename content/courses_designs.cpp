// The twelve course descriptions. Lengths and radii in world units (a tenth of a metre),
// heights in world units, turns and banks in degrees; positive turns go left.

#include <algorithm>
#include <cmath>

#include "content/courses.h"

namespace content {

namespace {

constexpr float kDegree = 3.14159265f / 180;
// Turns are drawn at this multiple of their written radius.
constexpr float kRadiusScale = 1.5f;
// Below 100 km/h a computer car never brakes, and there the slowest-turning machines (grip scale 1)
// hold a path of about 2,000 units at best. A turn must leave room for that path inside the road:
// a path of this radius through the turn strays from the centre line by at most kStray more than
// the turn itself does, so a short bend stays tight and a long one opens up.
constexpr float kCarPathRadius = 2600;
constexpr float kStray = 150;

// The radius a turn of this many degrees is drawn with.
float DrawnRadius(float degrees, float radius) {
    const float sagitta = 1 - std::cos(std::fabs(degrees) * kDegree / 2);  // per unit of radius
    return std::max(radius * kRadiusScale, kCarPathRadius - kStray / sagitta);
}

CoursePiece Straight(float length, float endHeight = 0, float marker = 0) { return {length, 0, endHeight, 0, marker}; }

CoursePiece Turn(float degrees, float radius, float endHeight = 0, float bank = 0, float marker = 0) {
    return {DrawnRadius(degrees, radius) * std::fabs(degrees) * kDegree, degrees, endHeight, bank, marker};
}

// A turn drawn at its written radius only: the forest's woodland bends, which the computer cars
// take slowly.
CoursePiece TightTurn(float degrees, float radius, float endHeight = 0) {
    return {radius * kRadiusScale * std::fabs(degrees) * kDegree, degrees, endHeight, 0, 0};
}

// A piece whose road is narrower or wider than the course's own half width.
CoursePiece Wide(CoursePiece piece, float widthScale) {
    piece.widthScale = widthScale;
    return piece;
}

constexpr float kBanked = 2.8f;
constexpr float kTunnel = 2.5f;
constexpr float kGrate = 2.0f;
constexpr float kSmooth = 2.6f;

std::vector<CourseDescription> Designs() {
    std::vector<CourseDescription> d;
    // 0: the speed bowl: a banked tri-oval, wide and flat out.
    d.push_back({"BOWL", 190, 50, 30,
                 {Wide(Straight(5000), 1.15f), Wide(Turn(120, 1100, 0, 14, kBanked), 1.15f), Wide(Straight(5000), 1.15f),
                 Wide(Turn(120, 1100, 0, 14, kBanked), 1.15f), Wide(Straight(5000), 1.15f), Wide(Turn(120, 1100, 0, 14, kBanked), 1.15f)},
                 -1, -1, 4000, 2, 4, 15, 0, 0x55555C, 0x6E7E6A, 0xC83232, 0x3A7A30});
    // 1: the coastal speedway: banked ends, a bus-stop chicane on the back straight.
    d.push_back({"COAST", 190, 50, 30,
                 {Straight(4600), Turn(180, 1100, 0, 10, kBanked), Straight(1475),
                 Turn(-30, 550), Turn(60, 550), Turn(-30, 550),
                 Straight(1475), Turn(180, 1100, 0, 10, kBanked)},
                 0, -1, 4000, 6, -1, 15, 0, 0x5A5A62, 0xC8B480, 0x2850C8, 0xD8C890});
    // 2: the forest circuit: a chicane, a narrow woodland hairpin and S-bends.
    d.push_back({"FOREST", 180, 60, 30,
                 {Straight(4600), TightTurn(90, 562), Straight(525),
                 TightTurn(-25, 450), TightTurn(50, 450), TightTurn(-25, 450),
                 Straight(450), TightTurn(90, 562), Wide(Straight(525, 40), 0.75f),
                 Wide(TightTurn(-90, 600, 60), 0.75f), Wide(Straight(450, 60), 0.75f), Wide(TightTurn(180, 600, 60), 0.75f),
                 Wide(Straight(450, 60), 0.75f), Wide(TightTurn(-90, 600, 60), 0.75f), Wide(Straight(525, 40), 0.75f),
                 TightTurn(-35, 525, 20), TightTurn(70, 525), TightTurn(-35, 525),
                 Straight(375), TightTurn(90, 562), Straight(675),
                 TightTurn(90, 562)},
                 0, 12, 4000, 20, -1, 20, 0, 0x505056, 0x4E8A3A, 0xE6E6E6, 0x2E6E2A});
    // 3: the night canyon: a long climb, a chicane through the narrow canyon at the top, a long drop.
    d.push_back({"CANYON", 180, 55, 35,
                 {Straight(4400), Turn(90, 1000, 60), Straight(1200, 180),
                 Turn(90, 1000, 220), Wide(Straight(400, 220), 0.7f), Wide(Turn(-22, 800, 220), 0.7f),
                 Wide(Turn(44, 800, 220), 0.7f), Wide(Turn(-22, 800, 220), 0.7f), Wide(Straight(400, 200), 0.7f),
                 Turn(90, 1000, 160), Straight(1200, 40), Turn(90, 1000)},
                 2, 4, 4000, 2, 12, 15, 0, 0x3C3C44, 0x7A4A30, 0xA0A0A8, 0x5A3420});
    // 4: the airfield: a wide runway and a taxiway with a chicane, joined by hairpins.
    d.push_back({"AIRFIELD", 180, 60, 30,
                 {Wide(Straight(6500), 1.15f), Turn(180, 520), Straight(2425),
                 Turn(-30, 550), Turn(60, 550), Turn(-30, 550),
                 Straight(2425), Turn(180, 520)},
                 0, -1, 4000, 2, 6, 15, 0, 0x606068, 0x9A9A9A, 0xD8B030, 0x6A8A50});
    // 5: the snowy pass: a climb, the long tunnel through the top, a chicane on the way down.
    d.push_back({"PASS", 180, 50, 35,
                 {Straight(4400), Turn(90, 1000, 60), Straight(770, 160),
                 Turn(90, 1000, 220), Wide(Straight(140, 240), 0.75f), Wide(Straight(1400, 240, kTunnel), 0.75f),
                 Wide(Straight(140, 240), 0.75f), Turn(90, 1000, 160), Straight(280, 120),
                 Turn(-15, 1000, 100), Turn(30, 1000, 100), Turn(-15, 1000, 100),
                 Straight(490, 40), Turn(90, 1000)},
                 2, 4, 4000, 5, -1, 15, 0, 0x46464E, 0xD8DCE6, 0x8080A0, 0xD0D4E0});
    // 6: the cliff road: S-bends climbing along the sea, round the headland and down.
    d.push_back({"CLIFFS", 180, 55, 30,
                 {Straight(4400), Turn(90, 527, 40), Straight(372, 60),
                 Wide(Turn(30, 496, 90), 0.8f), Wide(Turn(-60, 496, 120), 0.8f), Wide(Turn(60, 496, 140), 0.8f),
                 Wide(Turn(-30, 496, 150), 0.8f), Straight(434, 150), Turn(90, 527, 140),
                 Straight(930, 80), Turn(90, 527), Straight(310),
                 Turn(90, 527), Straight(310)},
                 9, 11, 4000, 13, -1, 15, 0, 0x55555A, 0x8E7E5A, 0xA05030, 0x8A7A50});
    // 7: the city: a narrow street, square corners, a grate bridge, an underpass and a chicane.
    d.push_back({"CITY", 170, 50, 40,
                 {Wide(Straight(4400), 0.8f), Turn(90, 1000), Wide(Straight(450, 0, kGrate), 0.8f),
                 Turn(90, 1000), Wide(Straight(200), 0.8f), Wide(Straight(850, 0, kTunnel), 0.8f),
                 Wide(Straight(200), 0.8f), Turn(90, 1000), Wide(Straight(150), 0.8f),
                 Turn(-20, 1000), Turn(20, 1000), Wide(Straight(150), 0.8f),
                 Turn(90, 1000)},
                 2, 4, 4000, 5, 2, 15, 0, 0x3A3A42, 0x707078, 0xC0C0D0, 0x404048});
    // 8: the grand park: a long main straight, a hairpin, the chicane and a double-apex last turn.
    d.push_back({"PARK", 180, 60, 30,
                 {Wide(Straight(4600), 1.1f), Turn(180, 1000), Straight(1524),
                 Turn(15, 1000), Turn(-30, 1000), Turn(15, 1000),
                 Straight(1523), Turn(180, 1000)},
                 0, -1, 4000, 2, 6, 15, 0, 0x55555A, 0x4E9A40, 0x30A050, 0x367234});
    // 9: the vineyard hills: over the crest and down through the dip.
    d.push_back({"VINEYARD", 180, 60, 30,
                 {Straight(4400), Turn(120, 1050, 80), Turn(-20, 1100, 120),
                 Straight(560, 120), Turn(100, 1000, 60), Straight(1200),
                 Turn(160, 1000)},
                 3, 5, 4000, 2, -1, 15, 0, 0x5A5450, 0x9A8A50, 0x902040, 0x8A8A40});
    // 10: the desert at night: long straights and fast banked sweepers, wide.
    d.push_back({"DESERT", 190, 55, 30,
                 {Wide(Straight(5800), 1.15f), Wide(Turn(100, 1100, 0, 6, kBanked), 1.15f), Wide(Straight(780), 1.15f),
                 Wide(Turn(-30, 1300), 1.15f), Wide(Straight(650), 1.15f), Wide(Turn(110, 1100, 0, 8, kBanked), 1.15f),
                 Wide(Straight(1040), 1.15f), Turn(90, 1000), Straight(455),
                 Turn(90, 1000)},
                 6, 8, 4000, 2, 6, 15, 0, 0x404048, 0x8A6A40, 0x40B0D0, 0x6A5030});
    // 11: the test track: a smooth rounded rectangle.
    d.push_back({"TEST", 200, 50, 25,
                 {Straight(5000, 0, kSmooth), Turn(90, 1000), Straight(1600),
                 Turn(90, 1000), Straight(5000), Turn(90, 1000),
                 Straight(1600), Turn(90, 1000)},
                 -1, -1, 4200, 4, -1, 15, 1, 0x606068, 0xA09A80, 0xF0F0F0, 0x48804A});
    return d;
}

}  // namespace

const std::vector<CourseDescription>& CourseDescriptions() {
    static const std::vector<CourseDescription> designs = Designs();
    return designs;
}

}  // namespace content
