/*
 * Builds one car's frame items on the matrix stack. DrawCar sets the car's world transform,
 * records its nozzle and wheel matrices, and draws the body by its model set's layout. It then
 * adds the mode-dependent extra part and the booster flames, and finally sets the environment
 * texture matrix for the reflection. Detail level 2 queues nothing but parks the name labels, and
 * level 1 queues one low-detail mesh. ChooseBodyPart picks a frame of the mode-change animation
 * while the car's cooldown runs. Each function pops every matrix it pushes, and smoke trails are
 * reached only through the hook table.
 */
#include "screens/race/car_drawing.h"

#include <algorithm>
#include <array>

#include "core/game_options.h"
#include "race/car.h"
#include "race/racer.h"
#include "render/matrix_stack.h"
#include "render/render_queue.h"
#include "screens/race/name_labels.h"

namespace {

CCarDrawHooks g_hooks;

// The flame parts are picked at random from a generator of their own, so that drawing never
// changes the simulation's random sequence (replays and frame-rate independence rely on it).
uint32_t g_flameRandom = 0x2545F491u;
// A linear congruential step. The high bits are taken because the low bits of such a generator
// repeat with short periods. n must be positive.
int FlameRandom(int n) {
    g_flameRandom = g_flameRandom * 1103515245u + 12345u;
    return int((g_flameRandom >> 16) % uint32_t(n));
}

// The car's draw flags, as the detail test sets them.
enum DrawFlag : int { kFlagNearDetail = 0, kFlagAttachment = 1, kFlagFlames = 2, kFlagParts = 3 };
bool Flag(const CCar& car, DrawFlag flag) { return car.visible[size_t(flag)] != 0; }

constexpr float kAngledTurn = 0.0872665f;  // 5 degrees
constexpr float kFlameGlare = 0.09f;
constexpr float kBrakeLampGlare = 0.5f;

void Queue(uint32_t part) {
    if (part != 0) QueueMesh(part);
}

bool Listed(std::span<const uint32_t> list, uint32_t part) { return std::find(list.begin(), list.end(), part) != list.end(); }

// Modes outside 0..3 index as mode 0, so the four-entry per-mode tables are never read past their
// end.
int ModeIndex(const CCar& car) { return car.mode >= 0 && car.mode <= 3 ? car.mode : 0; }

// The body's lean: about Z by the roll sway and about X by the pitch sway (both 0.5 when level),
// by the machine's tilt factors.
void TiltBody(const CCar& car) {
    const CSpecPoint3& tilt = car.Machine().drawingOffset;
    // Sway and load share are 0.5 when level, so they rotate nothing then; sway 0.7 with tilt.x
    // 0.2 gives 0.04 radians about Z.
    RotateTopZ((car.sway - 0.5f) * tilt.x);
    RotateTopX(float(car.loadShare - 0.5) * tilt.y);
}

void QueueNearDetail(const CCar& car, const CCarModelSet& set) {
    if (Flag(car, kFlagNearDetail)) Queue(set.nearDetail[size_t(ModeIndex(car))]);
}

void DrawPartTable(const CCar& car, const CCarPartTable& table) {
    for (const CCarPartRow& row : table.rows) {
        // Each row gets its own push and pop, so row offsets do not add up across the table.
        PushMatrix();
        TranslateTop(row.x, row.y, row.z);
        switch (table.turn) {
        case PartTurn::Fixed: break;
        case PartTurn::Rolling:
            RotateTopY(0);
            RotateTopX(car.wheelSpin);
            break;
        case PartTurn::Steered:
            RotateTopY(car.wheelTurn);
            RotateTopX(car.wheelSpin);
            break;
        case PartTurn::AngledLeft:
        case PartTurn::AngledRight:
            // Angled parts turn 5 degrees about Z, negative on the left and positive on the right,
            // then about X against the throttle phase.
            RotateTopZ(table.turn == PartTurn::AngledLeft ? -kAngledTurn : kAngledTurn);
            RotateTopX(-car.throttlePhase);
            break;
        }
        QueueMesh(row.part);
        PopMatrix();
    }
}

void DrawCarParts(const CCar& car, const CCarModelSet& set) {
    for (const CCarPartTable& table : set.parts) DrawPartTable(car, table);
}

// Body type 0's wheels, all in one frame.
void DrawCarWheels(const CCar& car, const CCarModelSet& set) {
    PushMatrix();
    DrawCarParts(car, set);
    PopMatrix();
}

void DrawTiltedBody(const CCar& car, const CCarModelSet& set, std::initializer_list<uint32_t> parts) {
    PushMatrix();
    TiltBody(car);
    for (uint32_t part : parts) Queue(part);
    QueueNearDetail(car, set);
    PopMatrix();
}

void DrawPlainBody(CCar& car, const CCarModelSet& set) {
    const uint32_t body = ChooseBodyPart(car, set.body);
    // For machine type 2 the body frame decides the wheels: a frame in WheelsUpFrames hides them.
    // The result is stored in the car, which is why the car is not const here; other types keep
    // their stored value.
    if (car.machineType == 2) car.wheelsShown = Listed(WheelsUpFrames(), body) ? 0 : 1;
    DrawTiltedBody(car, set, {body});
    if (!Flag(car, kFlagParts) || !car.wheelsShown) return;
    if (car.machineType == 0)
        DrawCarWheels(car, set);
    else
        DrawCarParts(car, set);
}

// Hover bikes: the hull lifts as the throttle winds down, the fairing leans into turns.
void DrawHalves(const CCar& car, const CCarModelSet& set) {
    // Example: a throttleAnim of 0.1 or less lifts 0.5, 0.3 lifts 0.2, and from about 0.43 up the
    // lift is 0.
    const float lift = std::clamp(0.5f - (car.throttleAnim - 0.1f) * 1.5f, 0.0f, 0.5f);
    const CSpecPoint3& tilt = car.Machine().drawingOffset;
    PushMatrix();
    TranslateTop(0, lift, 0);
    TiltBody(car);
    Queue(ChooseBodyPart(car, set.body));
    Queue(ChooseBodyPart(car, set.bodyPair));
    QueueNearDetail(car, set);
    PopMatrix();

    PushMatrix();
    TranslateTop(car4::kFairingX, car4::kFairingY + lift, car4::kFairingZ);
    // The fairing rolls eight times the body's sway term plus the steering angle.
    RotateTopZ(8 * (car.sway - 0.5f) * tilt.x + car.wheelTurn);
    RotateTopX(float(car.loadShare - 0.5) * tilt.y);
    Queue(ChooseBodyPart(car, set.second));
    Queue(ChooseBodyPart(car, set.secondPair));
    PopMatrix();

    if (!Flag(car, kFlagParts)) return;
    PushMatrix();
    // The parts rise by the same lift as the hull.
    TranslateTop(0, lift, 0);
    DrawCarParts(car, set);
    PopMatrix();
}

// The skimmer shows its wheels on the wheeled body and the frames that lower them, its flaps on
// the skid body; the flaps open under braking.
void DrawSkimmer(const CCar& car, const CCarModelSet& set) {
    const uint32_t body = ChooseBodyPart(car, set.body);
    // Wheels show on the wheeled body itself and on every frame listed in SkimmerWheelFrames.
    const bool wheels = body == CarPart(car8::kBody, car8::kWheeled) || Listed(SkimmerWheelFrames(), body);
    if (Flag(car, kFlagParts)) {
        if (wheels) {
            DrawPartTable(car, set.parts[0]);
            DrawPartTable(car, set.parts[1]);
        } else if (body == CarPart(car8::kBody, car8::kSkid)) {
            // The flap table is chosen by brake above 0.5 and drawn unturned.
            DrawPartTable(car, {SkimmerFlaps(car.brake > 0.5f), PartTurn::Fixed});
        }
    }
    // This is 0 for bodies not in the list, and Queue skips 0.
    const uint32_t arches = Listed(SkimmerWheelFrames(), body) ? CarPart(car8::kBody, car8::kArches) : 0u;
    DrawTiltedBody(car, set, {body, CarPart(car8::kBody, car8::kCanopy), arches});
}

void DrawTruck(const CCar& car, const CCarModelSet& set) {
    PushMatrix();
    TiltBody(car);
    // The truck always uses its plain mode-0 meshes, with no transition frames.
    Queue(set.body.plain[0]);
    Queue(set.second.plain[0]);
    QueueNearDetail(car, set);
    // Brake above 0.1 queues the lamp mesh twice: once opaque, then as a glare pass at 0.5.
    if (car.brake > 0.1f) {
        const uint32_t lamps = CarPart(car10::kBrake, 0);
        QueueMesh(lamps);
        QueueAlphaMesh(lamps, kBrakeLampGlare);
    }
    PopMatrix();
    if (Flag(car, kFlagParts)) DrawCarParts(car, set);
}

void DrawCarBody(CCar& car) {
    const CCarModelSet& set = CarModelSet(car.machineType);
    switch (set.layout) {
    case BodyLayout::Plain: DrawPlainBody(car, set); break;
    case BodyLayout::PartsFirst:
        // Parts are queued before the tilted body here and after it in TwoParts; only the queue
        // order differs.
        if (Flag(car, kFlagParts)) DrawCarParts(car, set);
        DrawTiltedBody(car, set, {ChooseBodyPart(car, set.body)});
        break;
    case BodyLayout::Halves: DrawHalves(car, set); break;
    case BodyLayout::TwoParts:
        DrawTiltedBody(car, set, {ChooseBodyPart(car, set.body), ChooseBodyPart(car, set.second)});
        if (Flag(car, kFlagParts)) DrawCarParts(car, set);
        break;
    case BodyLayout::Skimmer: DrawSkimmer(car, set); break;
    case BodyLayout::Truck: DrawTruck(car, set); break;
    }
}

// Body type 0's pods over the front wheels, turned with the steering, and its front wing by mode.
void DrawCarAttachments(const CCar& car) {
    PushMatrix();
    QueueMesh(car0::kAttachmentByMode[size_t(ModeIndex(car))]);
    for (const CCarPartRow& row : car0::kAttachments) {
        PushMatrix();
        TranslateTop(row.x, row.y, row.z);
        RotateTopY(car.wheelTurn);
        RotateTopX(0);
        QueueMesh(row.part);
        PopMatrix();
    }
    PopMatrix();
}

void DrawCarVariantPart(const CCar& car) {
    if (car.machineType == 0) {
        DrawCarAttachments(car);
        return;
    }
    const uint32_t extra = CarModelSet(car.machineType).extraByMode[size_t(ModeIndex(car))];
    if (car.machineType == 5 || car.machineType == 8) {
        PushMatrix();
        Queue(extra);
        PopMatrix();
    } else {
        Queue(extra);
    }
}

// The flames of one car: up to four nozzles at the machine's drawing points, three layers each.
void DrawBoosterFlames(const CCar& car) {
    const CFlameStyle& style = CarModelSet(car.machineType).flames;
    if (style.nozzles <= 0) return;
    const CCarSpec& spec = car.Machine();
    const int t = car.boostCounter, u = car.boostStageTwoCounter;
    // Smoke needs the style flag, an installed hook, and that hook returning true.
    const bool smoke = style.smokeTrails && g_hooks.smokeTrailsEnabled && g_hooks.smokeTrailsEnabled();
    // Trails are fed for the local car, for a replayed car of owner 0, or for every car when
    // GetPlayerOnlyFlag returns 1.
    const bool mayEmit = GameOptions().GetPlayerOnlyFlag() == 1 || car.controlKind == kControlLocal ||
                         (car.controlKind == kControlReplay && car.ownerIndex == 0);
    const bool feedsTrail = smoke && mayEmit;

    const int first = FirstFlamePart(style.colour);
    // Each layer has three mesh variants in a row, and one is drawn at random every frame.
    const auto pick = [&](int layer) { return CarPart(kEffectsModel, first + 3 * layer + FlameRandom(3)); };
    // w scales x and y and l scales z, one entry per layer.
    std::array<float, 3> w{1, 1, 1}, l{1, 1, 1};
    std::array<uint32_t, 3> part{};
    float s = style.scale;
    if (t > 0) {
        if (u > 0) {
            part[0] = pick(0);
            part[1] = pick(1);
        }
        part[2] = pick(2);
        const float g = float(std::max(1, style.growthSteps));
        // During growth, Flash goes from 5 wide and 0 long to 0 wide and 1 long, while the other
        // styles narrow layers 0 and 1 from 3 and 2 down to 1. Example: t 5 of 10 growth steps
        // gives a Flash width of 2.5 and a length of 0.5.
        if (t < style.growthSteps) {
            const float k = float(t) / g;
            if (style.growth == FlameGrowth::Flash) {
                w[0] = 5 - 5 * k;
                l[0] = k;
            } else {
                w[0] = 3 - 2 * k;
                w[1] = 2 - k;
                l[0] = l[1] = k;
                part[1] = pick(1);
            }
            part[0] = pick(0);
        }
        // Over the first 30 steps, layer 2 widens from 0 to 1 while its length falls from 3 to 1.
        if (t < 30) {
            w[2] = float(t) / 30;
            l[2] = 3 - 2 * float(t) / 30;
        }
        if (u > 0) {
            s = style.stageTwoScale;
            // Stage two uses its own scale and reruns the growth over 10 steps, overriding the
            // values above.
            if (u < 10) {
                w[0] = 4 - 3 * float(u) / 10;
                w[1] = 3 - 2 * float(u) / 10;
                l[0] = l[1] = float(u) / 10;
                w[2] = float(u) * 0.05f;
                l[2] = 3 - 2 * float(u) * 0.05f;
            }
        }
    } else if (feedsTrail && car.boostFlameTimer > 0) {
        part[2] = pick(2);
    }

    const int nozzles = std::min(style.nozzles, 4);
    // With stage-two nozzles active, the drawing points start at index 2; the index is capped at
    // 3.
    const int firstPoint = style.stageTwoNozzles && u > 0 ? 2 : 0;
    for (int layer = 0; layer < 3; ++layer) {
        for (int n = 0; n < nozzles; ++n) {
            const CSpecPoint3& p = spec.drawingPoints[size_t(std::min(firstPoint + n, 3))];
            // The twist alternates between layers and runs the other way on the other nozzle.
            const float sign = (layer + n) % 2 == 0 ? 1.0f : -1.0f;
            PushMatrix();
            TranslateTop(p.x, p.y, p.z - 6);
            ScaleTopUniform(s);
            ScaleTop(w[size_t(layer)], w[size_t(layer)], l[size_t(layer)]);
            // The twist grows by 0.02 radians per step of the boost counter.
            RotateTopZ(0.02f * float(t) * sign);
            const int slot = car.smokeTrails[size_t(n)];
            // With a trail to feed, layer 2 queues no mesh. Its matrix, moved 5 further along z,
            // goes to the trail, and an empty layer 2 stops the trail instead.
            if (layer == 2 && feedsTrail) {
                if (part[2] != 0) {
                    PushMatrix();
                    TranslateTop(0, 0, 5);
                    if (slot >= 0 && g_hooks.updateSmokeTrail) g_hooks.updateSmokeTrail(slot, *GetTopMatrix(), car.boostFlameTimer);
                    PopMatrix();
                } else if (slot >= 0 && g_hooks.stopSmokeTrail) {
                    g_hooks.stopSmokeTrail(slot);
                }
            } else if (part[size_t(layer)] != 0) {
                QueueMesh(part[size_t(layer)]);
                QueueAlphaMesh(part[size_t(layer)], kFlameGlare);
            }
            PopMatrix();
        }
    }

    // The afterburn while stage two is ready to be taken.
    if (style.afterburn && t > spec.stageTwoStep && u == 0) {
        const uint32_t glow = CarPart(kEffectsModel, kAfterburnPart);
        // Shrinks from 2 to 0 over the 30 steps after stageTwoStep: 15 steps in gives 1.
        const float size = std::max(0.0f, 2 - float(t - spec.stageTwoStep) / 15);
        for (const float side : {-1.0f, 1.0f}) {
            PushMatrix();
            TranslateTop(10.3f * side, 9.52f, 26);
            RotateTopZ(-0.03f * float(t) * side);
            ScaleTopUniform(size);
            QueueMesh(glow);
            QueueAlphaMesh(glow, kFlameGlare);
            PopMatrix();
        }
    }
}

// DrawCar calls this before the body, so the stored matrices hold the car transform without the
// body tilts. Flame points sit 1 further along z, wheel points sit at height 0, and at most four
// nozzles are stored.
void StorePointMatrices(CCar& car) {
    const CCarSpec& spec = car.Machine();
    const int nozzles = std::clamp(spec.flamePointCount, 0, 4);
    for (int i = 0; i < nozzles; ++i) {
        const CSpecPoint3& p = spec.flamePoints[size_t(i)];
        PushMatrix();
        TranslateTop(p.x, p.y, p.z + 1.0f);
        StoreTopMatrix(car.nozzleMatrices[size_t(i)]);
        PopMatrix();
    }
    for (size_t i = 0; i < car.wheelMatrices.size(); ++i) {
        const CSpecPoint2& p = spec.cornerPoints[i];
        PushMatrix();
        TranslateTop(p.x, 0, p.z);
        StoreTopMatrix(car.wheelMatrices[i]);
        PopMatrix();
    }
}

}  // namespace

CCarDrawHooks& CarDrawHooks() { return g_hooks; }

int TransitionFrame(int timer, int length) {
    // The frame runs from 0 at the start of the cooldown to the last frame as it ends: length 20
    // with timer 10 gives kTransitionFrames/2. The product is taken in 64 bits, and a zero length
    // divides by 1.
    const long long frame = (static_cast<long long>(length) - timer) * kTransitionFrames / std::max(length, 1);
    return int(std::clamp<long long>(frame, 0, kTransitionFrames - 1));
}

uint32_t ChooseBodyPart(const CCar& car, const CBodyTables& tables) {
    // With no cooldown running, or without the extra models, the plain mesh of the current mode is
    // used.
    if (car.modeCooldown == 0 || !GameOptions().ExtraModelsLoaded()) return tables.plain[size_t(ModeIndex(car))];
    const size_t frame = size_t(TransitionFrame(car.modeCooldown, car.modeCooldownLength));
    switch (car.mode) {
    case 0: return tables.frames[kIntoMode0][frame];
    case 1:
        switch (car.previousMode) {
        case 0: return tables.frames[kIntoMode1From0][frame];
        case 2: return tables.frames[kIntoMode1From2][frame];
        case 3: return tables.frames[kIntoMode1From3][frame];
        // Entering mode 1 from mode 1 or from an unknown mode has no animation and shows the plain
        // mode-1 mesh.
        default: return tables.plain[1];
        }
    case 2: return tables.frames[kIntoMode2][frame];
    case 3: return tables.frames[kIntoMode3][frame];
    default: return tables.plain[0];
    }
}

void SetCarReflectionTransform(const CCar& car) {
    Matrix reflection;
    PushMatrix();
    // Built from the identity so the result does not depend on the car's draw matrix; the position
    // is scaled by 0.002 before the rotation.
    LoadIdentityMatrix();
    TranslateTopByVector(car.position * 0.002f);
    RotateTopZYX(car.shownPitch, car.heading, car.shownRoll);
    StoreTopMatrix(reflection);
    PopMatrix();
    SetEnvironmentTextureMatrix(reflection);
}

void DrawCar(CCar& car, int firstLabel, int secondLabel) {
    if (car.detailLevel == 2) {
        ParkNameLabels(firstLabel, secondLabel);
        return;
    }
    const CCarModelSet& set = CarModelSet(car.machineType);
    PushMatrix();
    TranslateTopByVector(car.position);
    if (car.drawScale != 1.0f) ScaleTopUniform(car.drawScale);
    // The car is lifted 1 and shifted by the machine's z drawing offset, both after the scale is
    // applied.
    TranslateTop(0, 1.0f, car.Machine().drawingOffset.z);
    RotateTopYXZ(car.shownPitch, car.heading, car.shownRoll);
    if (car.detailLevel == 1) {
        QueueMesh(set.lowDetail);
        PlaceCarNameTags(car, firstLabel, secondLabel);
        PopMatrix();
        return;
    }
    StorePointMatrices(car);
    PlaceCarNameTags(car, firstLabel, secondLabel);
    DrawCarBody(car);
    if (Flag(car, kFlagAttachment)) DrawCarVariantPart(car);
    if (Flag(car, kFlagFlames)) DrawBoosterFlames(car);
    PopMatrix();
    SetCarReflectionTransform(car);
}

void DrawRacer(CRacer& racer) { DrawCar(racer.GetCar(), racer.labelHandles[0], racer.labelHandles[1]); }

void DrawCarPreview(CCar& car) {
    PushMatrix();
    TranslateTopByVector(car.position);
    PushMatrix();
    TranslateTop(0, -0.1f, 0);
    // The stand is lowered 0.1, and its matrix is popped before the rotation, so the stand stays
    // level while the car turns.
    QueueMesh(StandModel(car.machineType));
    QueueMesh(CarPart(kStandModel, kStandPlate));
    QueueMesh(CarPart(kStandModel, kStandRim));
    // Unlocked machine types 0..14 add an extra part at their row's offset.
    if (car.machineType >= 0 && car.machineType < 15 && GameOptions().IsUnlockedB(car.machineType)) {
        const CStandRow& row = StandRows()[size_t(car.machineType)];
        TranslateTop(row.x, row.y, row.z);
        Queue(row.extra);
    }
    PopMatrix();
    RotateTopZYX(car.shownPitch, car.heading, car.shownRoll);
    DrawCarBody(car);
    // The preview draws the extra part without checking flags, and it draws no flames.
    DrawCarVariantPart(car);
    PopMatrix();
    SetCarReflectionTransform(car);
}
