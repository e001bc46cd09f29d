// The twelve course descriptions. Lengths and radii in world units (a tenth of a metre),
// heights in world units, turns and banks in degrees; positive turns go left.

#include <algorithm>
#include <cmath>

#include "content/courses.h"

namespace content {

namespace {

constexpr float kDegree = 3.14159265f / 180;

// How the machines turn decides the bends. On the keys a machine turns its wheels only to the
// lock, and at the lock its path turns slowly: about 0.1 rad/s at speed, 0.06 on the
// slowest-turning machines. A banked road turns every car towards its low side by itself, at a
// rate of 0.012 x sin(bank) x speed (rad/s, speed in m/s), the same for every machine. So each
// bend is banked enough to carry a car round it at the speed machines reach on a straight with
// what the slowest-turning ones add at the lock: every machine takes the bends fast, and a lap
// is decided by speed and line more than by which machine steers hardest. Flat bends (the
// chicanes, whose banks would cancel) turn little.
constexpr float kBendSpeed = 85;       // m/s
constexpr float kSlowLockRate = 0.06f;  // rad/s
constexpr float kBankTurn = 0.012f;
constexpr float kBankMargin = 1.15f;    // the bank blends in and out over a bend's ends
constexpr float kMaxBank = 25;

float BankFor(float radius) {
    const float needed = (kBendSpeed / (radius / 10) - kSlowLockRate) / (kBankTurn * kBendSpeed) * kBankMargin;
    return std::clamp(std::asin(std::clamp(needed, 0.0f, 1.0f)) / kDegree, 0.0f, kMaxBank);
}

CoursePiece Straight(float length, float endHeight = 0, float marker = 0) { return {length, 0, endHeight, 0, marker}; }

// A turn of `degrees` (positive to the left) drawn at `radius`, banked for its radius (as drawn,
// after any scaling) unless a bank is given; bank 0 makes it flat.
constexpr float kBankForRadius = -1;
CoursePiece Turn(float degrees, float radius, float endHeight = 0, float bank = kBankForRadius, float marker = 0) {
    return {radius * std::fabs(degrees) * kDegree, degrees, endHeight, bank, marker};
}

// A flat turn: the bends of a chicane.
CoursePiece Flat(float degrees, float radius, float endHeight = 0) { return Turn(degrees, radius, endHeight, 0); }

// A piece whose road is narrower or wider than the course's own half width.
CoursePiece Wide(CoursePiece piece, float widthScale) {
    piece.widthScale = widthScale;
    return piece;
}

// The pieces with every length (and so every radius) times k: a course's size, its shape kept.
std::vector<CoursePiece> Scaled(float k, std::vector<CoursePiece> pieces) {
    for (CoursePiece& piece : pieces) piece.length *= k;
    return pieces;
}

constexpr float kTunnel = 2.5f;
constexpr float kGrate = 2.0f;
constexpr float kSmooth = 2.6f;

std::vector<CourseDescription> Designs() {
    std::vector<CourseDescription> d;
    // 0: the speed bowl: a banked tri-oval, wide and flat out.
    d.push_back({"BOWL", 190, 50, 30,
                 Scaled(1.26f, {Wide(Straight(6000), 1.15f), Wide(Turn(120, 2900), 1.15f), Wide(Straight(6000), 1.15f),
                               Wide(Turn(120, 2900), 1.15f), Wide(Straight(6000), 1.15f), Wide(Turn(120, 2900), 1.15f)}),
                 -1, -1, 4000, 2, 4, 15, 0, 0x55555C, 0x6E7E6A, 0xC83232, 0x3A7A30, 0});
    // 1: the coastal speedway: banked ends, a bus-stop chicane on the back straight.
    d.push_back({"COAST", 190, 50, 30,
                 Scaled(1.49f, {Straight(5500), Turn(180, 2800), Straight(1900),
                               Flat(-12, 2000), Flat(24, 2000), Flat(-12, 2000),
                               Straight(1900), Turn(180, 2800)}),
                 0, -1, 4000, 6, -1, 15, 0, 0x5A5A62, 0xC8B480, 0x2850C8, 0xD8C890, 0});
    // 2: the forest circuit: a chicane, a narrow woodland hairpin and S-bends.
    d.push_back({"FOREST", 180, 60, 30,
                 Scaled(0.86f, {Straight(4600), Turn(90, 2200), Straight(1200),
                               Flat(-10, 2000), Flat(20, 2000), Flat(-10, 2000),
                               Straight(1000), Turn(90, 2200), Wide(Straight(400, 40), 0.8f),
                               Wide(Turn(-90, 2200, 60), 0.8f), Wide(Straight(300, 60), 0.8f), Wide(Turn(180, 2200, 60), 0.8f),
                               Wide(Straight(300, 60), 0.8f), Wide(Turn(-90, 2200, 60), 0.8f), Wide(Straight(300, 40), 0.8f),
                               Flat(-10, 2000, 20), Flat(20, 2000), Flat(-10, 2000),
                               Straight(300), Turn(90, 2200), Straight(1300),
                               Turn(90, 2200)}),
                 0, 12, 4000, 20, -1, 20, 0, 0x505056, 0x4E8A3A, 0xE6E6E6, 0x2E6E2A, 126});
    // 3: the night canyon: a long climb, a chicane through the narrow canyon at the top, a long drop.
    d.push_back({"CANYON", 180, 55, 35,
                 Scaled(1.0f, {Straight(12000), Turn(90, 2400, 100), Straight(400, 140),
                               Turn(90, 2400, 220), Wide(Straight(500, 220), 0.75f), Wide(Flat(-16, 2000, 220), 0.75f),
                               Wide(Flat(32, 2000, 220), 0.75f), Wide(Flat(-16, 2000, 220), 0.75f), Wide(Straight(500, 220), 0.75f),
                               Turn(90, 2400, 140), Straight(400, 100), Turn(90, 2400)}),
                 2, 4, 4000, 2, 12, 15, 0, 0x3C3C44, 0x7A4A30, 0xA0A0A8, 0x5A3420, 131});
    // 4: the airfield: a wide runway and a taxiway with a chicane, joined by hairpins.
    d.push_back({"AIRFIELD", 180, 60, 30,
                 Scaled(1.27f, {Wide(Straight(7000), 1.15f), Turn(180, 2600), Straight(2600),
                               Flat(-12, 2000), Flat(24, 2000), Flat(-12, 2000),
                               Straight(2600), Turn(180, 2600)}),
                 0, -1, 4000, 2, 6, 15, 0, 0x606068, 0x9A9A9A, 0xD8B030, 0x6A8A50, 121});
    // 5: the snowy pass: a climb, the long tunnel through the top, a chicane on the way down.
    d.push_back({"PASS", 180, 50, 35,
                 Scaled(1.28f, {Straight(4400), Turn(90, 2800, 60), Straight(900, 160),
                               Turn(90, 2800, 220), Wide(Straight(200, 240), 0.8f), Wide(Straight(1800, 240, kTunnel), 0.8f),
                               Wide(Straight(200, 240), 0.8f), Turn(90, 2800, 160), Straight(400, 120),
                               Flat(-14, 2200, 100), Flat(28, 2200, 100), Flat(-14, 2200, 100),
                               Straight(600, 40), Turn(90, 2800)}),
                 2, 4, 4000, 5, -1, 15, 0, 0x46464E, 0xD8DCE6, 0x8080A0, 0xD0D4E0, 292});
    // 6: the cliff road: S-bends climbing along the sea, round the headland and down.
    d.push_back({"CLIFFS", 180, 55, 30,
                 Scaled(1.10f, {Straight(4400), Turn(90, 2600, 40), Straight(500, 60),
                               Wide(Turn(30, 2400, 90), 0.85f), Wide(Turn(-60, 2400, 120), 0.85f), Wide(Turn(60, 2400, 140), 0.85f),
                               Wide(Turn(-30, 2400, 150), 0.85f), Straight(500, 150), Turn(90, 2600, 140),
                               Straight(1000, 80), Turn(90, 2600), Straight(400),
                               Turn(90, 2600), Straight(400)}),
                 9, 11, 4000, 13, -1, 15, 0, 0x55555A, 0x8E7E5A, 0xA05030, 0x8A7A50, 205});
    // 7: the city: a narrow street, square corners, a grate bridge, an underpass and a chicane.
    d.push_back({"CITY", 170, 50, 40,
                 Scaled(1.57f, {Wide(Straight(4400), 0.85f), Turn(90, 2600), Wide(Straight(600, 0, kGrate), 0.85f),
                               Turn(90, 2600), Wide(Straight(300), 0.85f), Wide(Straight(1000, 0, kTunnel), 0.85f),
                               Wide(Straight(300), 0.85f), Turn(90, 2600), Wide(Straight(300), 0.85f),
                               Flat(-14, 2000), Flat(14, 2000), Wide(Straight(300), 0.85f),
                               Turn(90, 2600)}),
                 2, 4, 4000, 5, 2, 15, 0, 0x3A3A42, 0x707078, 0xC0C0D0, 0x404048, 124});
    // 8: the grand park: a long main straight, a hairpin, the chicane and a double-apex last turn.
    d.push_back({"PARK", 180, 60, 30,
                 Scaled(1.49f, {Wide(Straight(5500), 1.1f), Turn(180, 2600), Straight(1800),
                               Flat(12, 2200), Flat(-24, 2200), Flat(12, 2200),
                               Straight(1800), Turn(90, 2450), Straight(300), Turn(90, 2450)}),
                 0, -1, 4000, 2, 6, 15, 0, 0x55555A, 0x4E9A40, 0x30A050, 0x367234, 117});
    // 9: the vineyard hills: over the crest and down through the dip.
    d.push_back({"VINEYARD", 180, 60, 30,
                 Scaled(1.21f, {Straight(4400), Turn(120, 2800, 80), Turn(-20, 2400, 120),
                               Straight(1200, 120), Turn(100, 2800, 60), Straight(1200),
                               Turn(160, 2800)}),
                 0, 5, 4000, 2, -1, 15, 0, 0x5A5450, 0x9A8A50, 0x902040, 0x8A8A40, 286});
    // 10: the desert at night: long straights and fast banked sweepers, wide.
    d.push_back({"DESERT", 190, 55, 30,
                 Scaled(1.0f, {Wide(Straight(12000), 1.15f), Wide(Turn(90, 2600), 1.15f), Wide(Straight(600), 1.15f),
                               Wide(Turn(90, 2600), 1.15f), Wide(Straight(5500), 1.15f), Wide(Turn(-20, 3000), 1.15f),
                               Wide(Turn(20, 3000), 1.15f), Wide(Straight(5500), 1.15f), Turn(90, 2600), Straight(962),
                               Turn(90, 2600)}),
                 0, -1, 4000, 4, 7, 15, 0, 0x404048, 0x8A6A40, 0x40B0D0, 0x6A5030, 140});
    // 11: the test track: a smooth rounded rectangle.
    d.push_back({"TEST", 200, 50, 25,
                 Scaled(1.40f, {Straight(5500, 0, kSmooth), Turn(90, 2800), Straight(1800),
                               Turn(90, 2800), Straight(5500), Turn(90, 2800),
                               Straight(1800), Turn(90, 2800)}),
                 -1, -1, 4200, 4, -1, 15, 1, 0x606068, 0xA09A80, 0xF0F0F0, 0x48804A, 0});
    for (CourseDescription& course : d)
        for (CoursePiece& piece : course.pieces)
            if (piece.bankDegrees == kBankForRadius)
                piece.bankDegrees = BankFor(piece.length / (std::fabs(piece.turnDegrees) * kDegree));
    return d;
}

}  // namespace

const std::vector<CourseDescription>& CourseDescriptions() {
    static const std::vector<CourseDescription> designs = Designs();
    return designs;
}

}  // namespace content
