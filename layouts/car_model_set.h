#pragma once
// The model parts every machine is drawn from: for each body type its plain bodies by machine
// mode, the frames of its six transformation animations, its near-detail parts, its part tables
// (wheels, steered and angled parts with their offsets), its extra model by mode and its flames;
// the low-detail stand-ins, the display stands and the flame parts. The car drawing reads these
// tables and the content builder makes exactly the parts they name, so the two cannot drift.
//
// Car space: x to the right, y up, the nose towards -z (the car drives along -z); one unit is a
// tenth of a metre. A part handle is model id << 24 | part index.

#include <array>
#include <cstdint>
#include <span>

constexpr uint32_t CarPart(int model, int part) { return uint32_t(model) << 24 | uint32_t(part); }

// The machines' paint by machine type (red, green, blue, 0..1): the main colour covers the body,
// the second the trim. Every picture that shows a machine takes its colour from here.
struct CPaint {
    float r, g, b;
};
struct CMachinePaint {
    CPaint main, second;
};
inline constexpr CPaint kPaintWhite{0.94f, 0.94f, 0.94f}, kPaintChrome{0.82f, 0.83f, 0.86f};
inline constexpr CMachinePaint kMachinePaints[15] = {
    {{0.85f, 0.08f, 0.08f}, kPaintWhite},                 // 0 red and white
    {{0.12f, 0.3f, 0.85f}, kPaintWhite},                  // 1 blue and white
    {{0.95f, 0.48f, 0.08f}, {0.2f, 0.2f, 0.22f}},         // 2 orange and charcoal
    {{0.96f, 0.84f, 0.08f}, {0.1f, 0.1f, 0.1f}},          // 3 yellow and black
    {{0.5f, 0.18f, 0.75f}, {0.8f, 0.8f, 0.84f}},          // 4 violet and silver
    {{0.93f, 0.93f, 0.96f}, {0.1f, 0.28f, 0.8f}},         // 5 white and blue
    {{0.08f, 0.55f, 0.22f}, {0.98f, 0.85f, 0.1f}},        // 6 green and yellow
    {{0.05f, 0.62f, 0.62f}, {0.98f, 0.5f, 0.1f}},         // 7 teal and orange
    {{0.2f, 0.72f, 0.92f}, kPaintWhite},                  // 8 sky and white
    {{0.5f, 0.85f, 0.12f}, {0.12f, 0.12f, 0.12f}},        // 9 lime and black
    {{0.5f, 0.06f, 0.08f}, kPaintChrome},                 // 10 maroon and chrome
    {{0.82f, 0.12f, 0.1f}, {0.95f, 0.8f, 0.2f}},          // 11 red and gold
    {{0.1f, 0.25f, 0.7f}, {0.9f, 0.9f, 0.9f}},            // 12 navy and white
    {{0.12f, 0.12f, 0.13f}, {0.95f, 0.7f, 0.05f}},        // 13 black and amber
    {{0.92f, 0.92f, 0.9f}, {0.85f, 0.15f, 0.15f}},        // 14 white and red
};

// The six transformation animations, indexed as in CBodyTables::frames.
enum CarTransition : int {
    kIntoMode0 = 0,
    kIntoMode1From0 = 1,
    kIntoMode1From2 = 2,
    kIntoMode1From3 = 3,
    kIntoMode2 = 4,
    kIntoMode3 = 5,
};
inline constexpr int kTransitionCount = 6;
inline constexpr int kTransitionFrames = 12;

using FrameTable = std::array<std::array<uint32_t, kTransitionFrames>, kTransitionCount>;

// One drawn piece of a body: the plain part by machine mode, and the frames shown while the
// machine changes into a mode. A zero handle queues nothing.
struct CBodyTables {
    std::array<uint32_t, 4> plain{};
    FrameTable frames{};
};

// The machines of the full mode form (0, 1, 2, 6, 8) change between all four modes; the others
// only between modes 0 and 2, so they carry frames for those two animations alone.
enum class ModeForm : uint8_t { Full, Simple };

// Transition frames laid out one animation after another from part `first` of `model`: all six
// for the full form, only "into mode 0" and "into mode 2" for the simple form, whose other tables
// show `fallback`.
constexpr FrameTable FrameRun(int model, int first, ModeForm form, uint32_t fallback = 0) {
    FrameTable t{};
    int next = first;
    for (int k = 0; k < kTransitionCount; ++k) {
        const bool used = form == ModeForm::Full || k == kIntoMode0 || k == kIntoMode2;
        for (int f = 0; f < kTransitionFrames; ++f) t[size_t(k)][size_t(f)] = used ? CarPart(model, next++) : fallback;
    }
    return t;
}
// Every frame of every table the same part (machines without an animation of their own).
constexpr FrameTable FrameFill(uint32_t part) {
    FrameTable t{};
    for (auto& table : t) table.fill(part);
    return t;
}
// The number of frame parts FrameRun lays out.
constexpr int FrameRunLength(ModeForm form) { return (form == ModeForm::Full ? 6 : 2) * kTransitionFrames; }

// How a part of a part table turns.
enum class PartTurn : uint8_t {
    Fixed,        // as it is
    Rolling,      // about X by the wheel spin
    Steered,      // about Y by the wheel steer angle, then about X by the spin
    AngledLeft,   // about Z by -5 degrees, about X by minus the second spin angle
    AngledRight,  // about Z by +5 degrees, about X by minus the second spin angle
};

// x, y, z offset in the car frame and the part queued there.
struct CCarPartRow {
    float x, y, z;
    uint32_t part;
};
static_assert(sizeof(CCarPartRow) == 16);

struct CCarPartTable {
    std::span<const CCarPartRow> rows;
    PartTurn turn;
};

// ---- Body type 0: a six-wheeler that folds its front wheels into booster pods.
namespace car0 {
inline constexpr int kBody = 0x64, kFrames = 0x65, kNear = 0x05, kAttach = 0x52;
// Parts of the body model.
inline constexpr int kPlainMode0 = 2, kPlainMode1 = 1, kPlainMode2 = 0, kPlainMode3 = 3;
inline constexpr int kFrontDisc = 0x04, kRearTyre = 0x08, kStrut = 0x0A, kFrontTyre = 0x10, kRearHub = 0x14;
inline constexpr int kPartCount = 0x16;
// Parts of the attachment model: the pods over the front wheels and the front wing by mode.
inline constexpr int kPod = 0x0B, kWingMode2 = 0x08, kWingMode1 = 0x09, kWingMode0 = 0x0A, kWingMode3 = 0x0F;

inline constexpr CCarPartRow kFixed[] = {
    {-8.45f, 2.1f, -12.7f, CarPart(kBody, 0x0A)}, {8.45f, 2.1f, -12.7f, CarPart(kBody, 0x0B)},
    {-8.45f, 2.1f, -8.3f, CarPart(kBody, 0x0C)},  {8.45f, 2.1f, -8.3f, CarPart(kBody, 0x0D)},
    {-10.7f, 2.9f, 12.6f, CarPart(kBody, 0x0E)},  {10.7f, 2.9f, 12.6f, CarPart(kBody, 0x0F)},
};
inline constexpr CCarPartRow kFrontRolling[] = {
    {-8.45f, 2.1f, -12.7f, CarPart(kBody, 0x04)}, {8.45f, 2.1f, -12.7f, CarPart(kBody, 0x05)},
    {-8.45f, 2.1f, -8.3f, CarPart(kBody, 0x06)},  {8.45f, 2.1f, -8.3f, CarPart(kBody, 0x07)},
};
inline constexpr CCarPartRow kFrontSteered[] = {
    {-8.45f, 2.1f, -12.7f, CarPart(kBody, 0x10)}, {8.45f, 2.1f, -12.7f, CarPart(kBody, 0x11)},
    {-8.45f, 2.1f, -8.3f, CarPart(kBody, 0x12)},  {8.45f, 2.1f, -8.3f, CarPart(kBody, 0x13)},
};
inline constexpr CCarPartRow kRear[] = {
    {-10.7f, 2.9f, 12.6f, CarPart(kBody, 0x08)}, {10.7f, 2.9f, 12.6f, CarPart(kBody, 0x09)},
    {-10.7f, 2.9f, 12.6f, CarPart(kBody, 0x14)}, {10.7f, 2.9f, 12.6f, CarPart(kBody, 0x15)},
};
inline constexpr CCarPartRow kAttachments[] = {
    {-8.45f, 2, -12.7f, CarPart(kAttach, 0x0D)}, {8.45f, 2, -12.7f, CarPart(kAttach, 0x0E)},
    {-8.45f, 2, -8.3f, CarPart(kAttach, 0x0B)},  {8.45f, 2, -8.3f, CarPart(kAttach, 0x0C)},
};
inline constexpr std::array<uint32_t, 4> kAttachmentByMode = {CarPart(kAttach, kWingMode0), CarPart(kAttach, kWingMode1),
                                                              CarPart(kAttach, kWingMode2), CarPart(kAttach, kWingMode3)};
}  // namespace car0

// ---- Body types 1 and 6: front-drive coupes (a saloon and a rally hatch) with an aero mode.
namespace car1 {
inline constexpr int kBodyType1 = 102, kFramesType1 = 103, kBodyType6 = 110, kFramesType6 = 111, kNear = 8;
inline constexpr int kFrontTyre = 4, kRearTyre = 5, kExtra = 6, kMirrorLeft = 10, kMirrorRight = 11, kPartCount = 12;
}  // namespace car1

// ---- Body type 2: a heavy prototype that lifts its wheels into the body when it boosts.
namespace car2 {
inline constexpr int kBody = 104, kFrames = 105, kNear = 11;
inline constexpr int kFrontTyre = 4, kRearTyre = 5, kExtra = 6, kPartCount = 10;
}  // namespace car2

// ---- Body type 3: a rocket dragster, one body without modes.
namespace car3 {
inline constexpr int kBody = 0x0C, kNear = 0x0E, kWing = 0x16;
inline constexpr int kHull = 0, kFrontTyre = 1, kRearTyre = 2, kWheelieBar = 3, kPartCount = 4;
}  // namespace car3

// ---- Body types 4 and 7: hover bikes: a hull that lifts off the ground, an upper fairing with the
// rider that leans into turns, and two turbines at the sides.
namespace car4 {
inline constexpr int kBodyType4 = 106, kFramesType4 = 107, kNearType4 = 17;
inline constexpr int kBodyType7 = 112, kFramesType7 = 113, kNearType7 = 26;
inline constexpr int kHull = 0, kFairing = 4, kTurbineLeft = 8, kTurbineRight = 9, kTailFin = 10, kHullGlow = 12,
                     kWindshield = 13, kPartCount = 14;
inline constexpr int kStruts = 0x17, kBoostRing = 0x18;  // parts of the attachment model 0x52
// Where the fairing sits on the hull.
inline constexpr float kFairingX = 0, kFairingY = 3, kFairingZ = -1;
}  // namespace car4

// ---- Body type 5: a delta-wing jet car whose wings sweep back for speed.
namespace car5 {
inline constexpr int kBody = 108, kFrames = 109, kNear = 20;
inline constexpr int kWings = 4, kFrontTyre = 8, kRearTyre = 9, kExtra = 10, kPartCount = 14;
}  // namespace car5

// ---- Body type 8: an amphibious skimmer: wheels on land, skids and flaps at speed.
namespace car8 {
inline constexpr int kBody = 0x74, kFrames = 117, kNear = 35;
inline constexpr int kWheeled = 0, kArches = 1, kCanopy = 2, kSkid = 3, kBoost = 4, kFrontTyre = 5, kRearTyre = 6,
                     kFlapClosed = 7, kFlapOpen = 8, kExtra = 9, kPartCount = 13;
}  // namespace car8

// ---- Body type 9 and machines 11-14: dune buggies with a roll cage.
namespace car9 {
inline constexpr int kBody = 114, kFrames = 115, kNear = 32;
inline constexpr int kCage = 4, kFrontTyre = 8, kRearTyre = 9, kExtra = 10, kVariantBody = 14, kVariantCage = 18,
                     kPartCount = 22;
}  // namespace car9

// ---- Body type 10: a truck cab on six wheels, without modes or boost.
namespace car10 {
inline constexpr int kBody = 0x76, kNear = 0x77, kLow = 0x78, kExtra = 0x79, kBrake = 0x7A;
inline constexpr int kCab = 0, kFrontTyre = 1, kRearTyre = 2, kTank = 3, kMudflap = 4, kChassis = 5, kPartCount = 6;
}  // namespace car10

// ---- Flames: three layers, each drawn with one of three parts of the effects model.
inline constexpr int kEffectsModel = 0x30;
inline constexpr int kAfterburnPart = 0x41;
enum class FlameColour : uint8_t { Orange, Blue, Violet, Green };
inline constexpr int kFlameColours = 4;
// The nine flame parts of a colour (three layers of three), from this part of the effects model.
constexpr int FirstFlamePart(FlameColour colour) {
    switch (colour) {
    case FlameColour::Orange: return 66;
    case FlameColour::Blue: return 0;
    case FlameColour::Violet: return 9;
    case FlameColour::Green: return 18;
    }
    return 66;
}

// How a machine's flames grow when a boost begins.
enum class FlameGrowth : uint8_t {
    Flash,  // layer 0 flares wide and short, then narrows: w0 = 5 - 5 t/g, l0 = t/g
    Twin,   // layers 0 and 1 grow together: w0 = 3 - 2 t/g, w1 = 2 - t/g, l0 = l1 = t/g
};

struct CFlameStyle {
    int nozzles;               // drawing points used at once (0 draws no flames)
    bool stageTwoNozzles;      // stage two moves the flames to drawing points 2 and 3
    float scale, stageTwoScale;
    FlameGrowth growth;
    int growthSteps;
    FlameColour colour;
    bool smokeTrails;          // layer 2 feeds the nozzle's smoke trail where the car may emit
    bool afterburn;            // the afterburn glow while stage two is ready
};

// ---- Everything one machine is drawn from.
enum class BodyLayout : uint8_t {
    Plain,       // body, near detail; parts after the tilt (types 0 and 2)
    PartsFirst,  // parts in the untilted frame, then body and near detail (types 1, 6 and 3)
    Halves,      // two halves, each a pair of parts (types 4, 7)
    TwoParts,    // body and a second part by mode, then near detail; parts after (types 5, 9, 11-14)
    Skimmer,     // body, canopy and arches by frame; parts chosen by the body shown (type 8)
    Truck,       // cab and chassis, near detail, brake lamps; parts after (type 10)
};

struct CCarModelSet {
    BodyLayout layout;
    CBodyTables body;        // the plain body and its frames; the first half of types 4, 7
    CBodyTables bodyPair;    // the first half's second part (types 4, 7)
    CBodyTables second;      // the second part (types 5, 9, 10) or the second half (types 4, 7)
    CBodyTables secondPair;  // the second half's second part (types 4, 7)
    std::array<uint32_t, 4> nearDetail;
    std::array<uint32_t, 4> extraByMode;  // zero: none in that mode
    std::array<CCarPartTable, 4> parts;   // in drawing order; empty tables draw nothing
    uint32_t lowDetail;
    CFlameStyle flames;
};

namespace car_tables {

constexpr std::array<uint32_t, 4> Run4(int model, int first) {
    return {CarPart(model, first), CarPart(model, first + 1), CarPart(model, first + 2), CarPart(model, first + 3)};
}
constexpr std::array<uint32_t, 4> Same4(uint32_t part) { return {part, part, part, part}; }
constexpr CBodyTables Animated(int model, int firstPlain, int frameModel, int firstFrame, ModeForm form) {
    return {Run4(model, firstPlain), FrameRun(frameModel, firstFrame, form, CarPart(model, firstPlain + 1))};
}
constexpr CBodyTables Still(uint32_t part) { return {Same4(part), FrameFill(part)}; }

// Wheels in pairs: left and right at (+-x, y, z).
#define ZBVN_WHEEL_PAIR(x, y, z, part) {-(x), y, z, part}, {x, y, z, part}

inline constexpr CCarPartRow kType1Front[] = {ZBVN_WHEEL_PAIR(8.2f, 2.4f, -15.5f, CarPart(car1::kBodyType1, car1::kFrontTyre))};
inline constexpr CCarPartRow kType1Rear[] = {ZBVN_WHEEL_PAIR(8.2f, 2.4f, 15.5f, CarPart(car1::kBodyType1, car1::kRearTyre))};
inline constexpr CCarPartRow kType1Mirrors[] = {{-7.4f, 8.0f, -4.5f, CarPart(car1::kBodyType1, car1::kMirrorLeft)},
                                                {7.4f, 8.0f, -4.5f, CarPart(car1::kBodyType1, car1::kMirrorRight)}};
inline constexpr CCarPartRow kType6Front[] = {ZBVN_WHEEL_PAIR(8.4f, 2.6f, -15, CarPart(car1::kBodyType6, car1::kFrontTyre))};
inline constexpr CCarPartRow kType6Rear[] = {ZBVN_WHEEL_PAIR(8.4f, 2.6f, 15, CarPart(car1::kBodyType6, car1::kRearTyre))};
inline constexpr CCarPartRow kType6Mirrors[] = {{-7.2f, 8.6f, -3.5f, CarPart(car1::kBodyType6, car1::kMirrorLeft)},
                                                {7.2f, 8.6f, -3.5f, CarPart(car1::kBodyType6, car1::kMirrorRight)}};
inline constexpr CCarPartRow kType2Front[] = {ZBVN_WHEEL_PAIR(10.2f, 2.4f, -14, CarPart(car2::kBody, car2::kFrontTyre))};
inline constexpr CCarPartRow kType2Rear[] = {ZBVN_WHEEL_PAIR(10.2f, 2.6f, 15, CarPart(car2::kBody, car2::kRearTyre))};
inline constexpr CCarPartRow kType3Front[] = {ZBVN_WHEEL_PAIR(4.6f, 1.0f, -21, CarPart(car3::kBody, car3::kFrontTyre))};
inline constexpr CCarPartRow kType3Rear[] = {ZBVN_WHEEL_PAIR(9.2f, 3.5f, 13, CarPart(car3::kBody, car3::kRearTyre))};
inline constexpr CCarPartRow kType3Bar[] = {{0, 0.8f, 27, CarPart(car3::kBody, car3::kWheelieBar)}};
inline constexpr CCarPartRow kType4Left[] = {{-9.5f, 4.0f, 5, CarPart(car4::kBodyType4, car4::kTurbineLeft)}};
inline constexpr CCarPartRow kType4Right[] = {{9.5f, 4.0f, 5, CarPart(car4::kBodyType4, car4::kTurbineRight)}};
inline constexpr CCarPartRow kType4Tail[] = {{0, 5.5f, 19, CarPart(car4::kBodyType4, car4::kTailFin)}};
inline constexpr CCarPartRow kType7Left[] = {{-10, 3.5f, 7, CarPart(car4::kBodyType7, car4::kTurbineLeft)}};
inline constexpr CCarPartRow kType7Right[] = {{10, 3.5f, 7, CarPart(car4::kBodyType7, car4::kTurbineRight)}};
inline constexpr CCarPartRow kType7Tail[] = {{0, 5, 20, CarPart(car4::kBodyType7, car4::kTailFin)}};
inline constexpr CCarPartRow kType5Front[] = {ZBVN_WHEEL_PAIR(6.5f, 1.9f, -16, CarPart(car5::kBody, car5::kFrontTyre))};
inline constexpr CCarPartRow kType5Rear[] = {ZBVN_WHEEL_PAIR(9.5f, 2.4f, 16, CarPart(car5::kBody, car5::kRearTyre))};
inline constexpr CCarPartRow kType8Front[] = {ZBVN_WHEEL_PAIR(9.4f, 2.4f, -15, CarPart(car8::kBody, car8::kFrontTyre))};
inline constexpr CCarPartRow kType8Rear[] = {ZBVN_WHEEL_PAIR(9.4f, 2.4f, 16, CarPart(car8::kBody, car8::kRearTyre))};
inline constexpr CCarPartRow kType8FlapsClosed[] = {ZBVN_WHEEL_PAIR(6, 2.2f, 23, CarPart(car8::kBody, car8::kFlapClosed))};
inline constexpr CCarPartRow kType8FlapsOpen[] = {ZBVN_WHEEL_PAIR(6, 3.0f, 24, CarPart(car8::kBody, car8::kFlapOpen))};
inline constexpr CCarPartRow kType9Front[] = {ZBVN_WHEEL_PAIR(10.5f, 3.0f, -15, CarPart(car9::kBody, car9::kFrontTyre))};
inline constexpr CCarPartRow kType9Rear[] = {ZBVN_WHEEL_PAIR(11, 3.5f, 15, CarPart(car9::kBody, car9::kRearTyre))};
inline constexpr CCarPartRow kType10Front[] = {ZBVN_WHEEL_PAIR(10, 3.5f, -14, CarPart(car10::kBody, car10::kFrontTyre))};
inline constexpr CCarPartRow kType10Rear[] = {ZBVN_WHEEL_PAIR(10, 3.5f, 10, CarPart(car10::kBody, car10::kRearTyre)),
                                              ZBVN_WHEEL_PAIR(10, 3.5f, 19, CarPart(car10::kBody, car10::kRearTyre))};
inline constexpr CCarPartRow kType10Fixed[] = {{-11.5f, 4.5f, -2, CarPart(car10::kBody, car10::kTank)},
                                               {11.5f, 4.5f, -2, CarPart(car10::kBody, car10::kTank)},
                                               ZBVN_WHEEL_PAIR(10, 3.2f, 23.5f, CarPart(car10::kBody, car10::kMudflap))};
#undef ZBVN_WHEEL_PAIR

inline constexpr CCarPartTable kNoParts{{}, PartTurn::Fixed};
constexpr CCarPartTable Fixed(std::span<const CCarPartRow> rows) { return {rows, PartTurn::Fixed}; }
constexpr CCarPartTable Rolling(std::span<const CCarPartRow> rows) { return {rows, PartTurn::Rolling}; }
constexpr CCarPartTable Steered(std::span<const CCarPartRow> rows) { return {rows, PartTurn::Steered}; }
constexpr CCarPartTable Angled(std::span<const CCarPartRow> rows, bool left) {
    return {rows, left ? PartTurn::AngledLeft : PartTurn::AngledRight};
}

// nozzles, stage-two nozzles, scale, stage-two scale, growth, steps, colour, smoke trails, afterburn
inline constexpr CFlameStyle kNoFlames{0, false, 1, 1, FlameGrowth::Flash, 15, FlameColour::Orange, false, false};
inline constexpr CFlameStyle kType0Flames{2, true, 0.85f, 1.0f, FlameGrowth::Flash, 15, FlameColour::Orange, true, true};
inline constexpr CFlameStyle kType2Flames{4, false, 0.45f, 0.65f, FlameGrowth::Twin, 10, FlameColour::Orange, true, false};
inline constexpr CFlameStyle kType3Flames{3, false, 0.8f, 0.8f, FlameGrowth::Flash, 15, FlameColour::Orange, true, false};
inline constexpr CFlameStyle kType4Flames{1, false, 0.9f, 0.9f, FlameGrowth::Flash, 15, FlameColour::Violet, true, false};
inline constexpr CFlameStyle kType7Flames{1, false, 0.9f, 0.9f, FlameGrowth::Flash, 15, FlameColour::Green, true, false};
inline constexpr CFlameStyle kType5Flames{2, false, 0.7f, 0.7f, FlameGrowth::Flash, 12, FlameColour::Blue, true, false};
inline constexpr CFlameStyle kType8Flames{2, false, 0.75f, 0.75f, FlameGrowth::Flash, 15, FlameColour::Blue, true, false};
inline constexpr CFlameStyle kType9Flames{2, false, 0.5f, 0.5f, FlameGrowth::Flash, 10, FlameColour::Orange, false, false};

constexpr uint32_t L(int part) { return CarPart(0x51, part); }

constexpr CCarModelSet Buggy(int variant) {
    return {BodyLayout::TwoParts,
            Still(CarPart(car9::kBody, car9::kVariantBody + variant)),
            {},
            Still(CarPart(car9::kBody, car9::kVariantCage + variant)),
            {},
            Run4(car9::kNear, 0),
            Run4(car9::kBody, car9::kExtra),
            {Steered(kType9Front), Rolling(kType9Rear), kNoParts, kNoParts},
            L(0),
            kType9Flames};
}

inline constexpr CCarModelSet kSets[15] = {
    // 0
    {BodyLayout::Plain,
     {{CarPart(car0::kBody, 2), CarPart(car0::kBody, 1), CarPart(car0::kBody, 0), CarPart(car0::kBody, 3)},
      FrameRun(car0::kFrames, 0, ModeForm::Full)},
     {}, {}, {},
     {CarPart(car0::kNear, 2), CarPart(car0::kNear, 1), CarPart(car0::kNear, 0), CarPart(car0::kNear, 3)},
     car0::kAttachmentByMode,
     {Fixed(car0::kFixed), Rolling(car0::kFrontRolling), Steered(car0::kFrontSteered), Rolling(car0::kRear)},
     L(0), kType0Flames},
    // 1
    {BodyLayout::PartsFirst, Animated(car1::kBodyType1, 0, car1::kFramesType1, 0, ModeForm::Full), {}, {}, {},
     Run4(car1::kNear, 0), Run4(car1::kBodyType1, car1::kExtra),
     {Steered(kType1Front), Rolling(kType1Rear), Fixed(kType1Mirrors), kNoParts}, L(1), kNoFlames},
    // 2
    {BodyLayout::Plain, Animated(car2::kBody, 0, car2::kFrames, 0, ModeForm::Full), {}, {}, {},
     Run4(car2::kNear, 0), Run4(car2::kBody, car2::kExtra),
     {Steered(kType2Front), Rolling(kType2Rear), kNoParts, kNoParts}, L(2), kType2Flames},
    // 3
    {BodyLayout::PartsFirst, Still(CarPart(car3::kBody, car3::kHull)), {}, {}, {},
     Same4(CarPart(car3::kNear, 0)), Same4(CarPart(0x52, car3::kWing)),
     {Steered(kType3Front), Rolling(kType3Rear), Fixed(kType3Bar), kNoParts}, L(3), kType3Flames},
    // 4
    {BodyLayout::Halves, Animated(car4::kBodyType4, car4::kHull, car4::kFramesType4, 0, ModeForm::Simple),
     {{0, 0, CarPart(car4::kBodyType4, car4::kHullGlow), CarPart(car4::kBodyType4, car4::kHullGlow)}, {}},
     Animated(car4::kBodyType4, car4::kFairing, car4::kFramesType4, FrameRunLength(ModeForm::Simple), ModeForm::Simple),
     {{0, 0, CarPart(car4::kBodyType4, car4::kWindshield), CarPart(car4::kBodyType4, car4::kWindshield)}, {}},
     Run4(car4::kNearType4, 0), {CarPart(0x52, car4::kStruts), 0, CarPart(0x52, car4::kBoostRing), 0},
     {Angled(kType4Left, true), Angled(kType4Right, false), Fixed(kType4Tail), kNoParts},
     L(4), kType4Flames},
    // 5
    {BodyLayout::TwoParts, Animated(car5::kBody, 0, car5::kFrames, 0, ModeForm::Simple), {},
     Animated(car5::kBody, car5::kWings, car5::kFrames, FrameRunLength(ModeForm::Simple), ModeForm::Simple), {},
     Run4(car5::kNear, 0), Run4(car5::kBody, car5::kExtra),
     {Steered(kType5Front), Rolling(kType5Rear), kNoParts, kNoParts}, L(5), kType5Flames},
    // 6
    {BodyLayout::PartsFirst, Animated(car1::kBodyType6, 0, car1::kFramesType6, 0, ModeForm::Full), {}, {}, {},
     Run4(car1::kNear, 0), Run4(car1::kBodyType6, car1::kExtra),
     {Steered(kType6Front), Rolling(kType6Rear), Fixed(kType6Mirrors), kNoParts}, L(6), kNoFlames},
    // 7
    {BodyLayout::Halves, Animated(car4::kBodyType7, car4::kHull, car4::kFramesType7, 0, ModeForm::Simple),
     {{0, 0, CarPart(car4::kBodyType7, car4::kHullGlow), CarPart(car4::kBodyType7, car4::kHullGlow)}, {}},
     Animated(car4::kBodyType7, car4::kFairing, car4::kFramesType7, FrameRunLength(ModeForm::Simple), ModeForm::Simple),
     {{0, 0, CarPart(car4::kBodyType7, car4::kWindshield), CarPart(car4::kBodyType7, car4::kWindshield)}, {}},
     Run4(car4::kNearType7, 0), {CarPart(0x52, car4::kStruts), 0, CarPart(0x52, car4::kBoostRing), 0},
     {Angled(kType7Left, true), Angled(kType7Right, false), Fixed(kType7Tail), kNoParts},
     L(7), kType7Flames},
    // 8
    {BodyLayout::Skimmer,
     {{CarPart(car8::kBody, car8::kWheeled), CarPart(car8::kBody, car8::kSkid), CarPart(car8::kBody, car8::kBoost),
       CarPart(car8::kBody, car8::kBoost)},
      FrameRun(car8::kFrames, 0, ModeForm::Full)},
     {}, {}, {},
     Run4(car8::kNear, 0), Run4(car8::kBody, car8::kExtra),
     {Steered(kType8Front), Rolling(kType8Rear), kNoParts, kNoParts}, L(2), kType8Flames},
    // 9
    {BodyLayout::TwoParts, Animated(car9::kBody, 0, car9::kFrames, 0, ModeForm::Simple), {},
     Animated(car9::kBody, car9::kCage, car9::kFrames, FrameRunLength(ModeForm::Simple), ModeForm::Simple), {},
     Run4(car9::kNear, 0), Run4(car9::kBody, car9::kExtra),
     {Steered(kType9Front), Rolling(kType9Rear), kNoParts, kNoParts}, L(8), kType9Flames},
    // 10
    {BodyLayout::Truck, Still(CarPart(car10::kBody, car10::kCab)), {}, Still(CarPart(car10::kBody, car10::kChassis)), {},
     Same4(CarPart(car10::kNear, 0)), Same4(CarPart(car10::kExtra, 0)),
     {Steered(kType10Front), Rolling(kType10Rear), Fixed(kType10Fixed), kNoParts}, CarPart(car10::kLow, 0), kNoFlames},
    // 11-14
    Buggy(0), Buggy(1), Buggy(2), Buggy(3),
};

// Body type 2: its plain bodies of modes 2 and 3, the second half of the animation into mode 2,
// all of the one into mode 3 and the first half of the ones from modes 2 and 3 into mode 1.
constexpr std::array<uint32_t, 32> WheelsUp() {
    std::array<uint32_t, 32> list{};
    const FrameTable& f = kSets[2].body.frames;
    size_t n = 0;
    list[n++] = kSets[2].body.plain[2];
    list[n++] = kSets[2].body.plain[3];
    for (int i = 6; i < 12; ++i) list[n++] = f[kIntoMode2][size_t(i)];
    for (int i = 0; i < 12; ++i) list[n++] = f[kIntoMode3][size_t(i)];
    for (int i = 0; i < 6; ++i) list[n++] = f[kIntoMode1From2][size_t(i)];
    for (int i = 0; i < 6; ++i) list[n++] = f[kIntoMode1From3][size_t(i)];
    return list;
}
inline constexpr std::array<uint32_t, 32> kWheelsUp = WheelsUp();

// Body type 8: the last nine frames of the animation into mode 0, as the wheels come down.
constexpr std::array<uint32_t, 9> SkimmerWheels() {
    std::array<uint32_t, 9> list{};
    for (size_t i = 0; i < 9; ++i) list[i] = kSets[8].body.frames[kIntoMode0][i + 3];
    return list;
}
inline constexpr std::array<uint32_t, 9> kSkimmerWheels = SkimmerWheels();

}  // namespace car_tables

constexpr std::span<const CCarModelSet, 15> CarModelSets() { return car_tables::kSets; }
constexpr const CCarModelSet& CarModelSet(int machineType) {
    return car_tables::kSets[size_t(machineType >= 0 && machineType < 15 ? machineType : 0)];
}
// The model a machine's body is drawn from: the model of its plain body in mode 0.
constexpr int MachineBodyModel(int machineType) { return int(CarModelSet(machineType).body.plain[0] >> 24); }
constexpr std::span<const uint32_t> WheelsUpFrames() { return car_tables::kWheelsUp; }
constexpr std::span<const uint32_t> SkimmerWheelFrames() { return car_tables::kSkimmerWheels; }
constexpr std::span<const CCarPartRow> SkimmerFlaps(bool open) {
    if (open) return car_tables::kType8FlapsOpen;
    return car_tables::kType8FlapsClosed;
}

// ---- Display stands of the machine-select screen (model 1).
inline constexpr int kStandModel = 0x01;
inline constexpr int kStandRim = 0x01, kStandPlate = 0x0C;
inline constexpr int kStandBases[] = {0x00, 0x08, 0x09, 0x0A, 0x0B};
inline constexpr int kStandTrophy = 0x0D, kStandStar = 0x0E, kStandFlag = 0x0F;

// x, y, z of the extra stand model (shown once the machine's second unlock is won), and the part.
struct CStandRow {
    float x, y, z;
    uint32_t extra;
};
static_assert(sizeof(CStandRow) == 16);

inline constexpr CStandRow kStandRows[15] = {
    {22, 0, 18, CarPart(kStandModel, kStandTrophy)}, {22, 0, 18, CarPart(kStandModel, kStandStar)},
    {22, 0, 18, CarPart(kStandModel, kStandTrophy)}, {24, 0, 20, CarPart(kStandModel, kStandFlag)},
    {20, 0, 16, CarPart(kStandModel, kStandStar)},   {22, 0, 18, CarPart(kStandModel, kStandTrophy)},
    {22, 0, 18, CarPart(kStandModel, kStandStar)},   {20, 0, 16, CarPart(kStandModel, kStandStar)},
    {22, 0, 18, CarPart(kStandModel, kStandFlag)},   {24, 0, 20, CarPart(kStandModel, kStandTrophy)},
    {26, 0, 22, CarPart(kStandModel, kStandFlag)},   {24, 0, 20, 0},
    {24, 0, 20, 0},                                  {24, 0, 20, 0},
    {24, 0, 20, 0},
};
constexpr std::span<const CStandRow, 15> StandRows() { return kStandRows; }
// The base every machine stands on, by machine type.
constexpr uint32_t StandModel(int machineType) {
    return CarPart(kStandModel, kStandBases[size_t(machineType >= 0 ? machineType : 0) % std::size(kStandBases)]);
}
