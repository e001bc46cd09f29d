#include "screens/race/cockpit_panel.h"

#include <algorithm>
#include <cmath>

#include "race/car.h"
#include "render/draw2d.h"
#include "render/matrix_stack.h"
#include "render/render_queue.h"
#include "screens/race/camera.h"

namespace {

constexpr float kQuarterTurn = 1.5707964f;
// A row of stock marks has no limit of its own; this one only bounds a broken count.
constexpr int kMaxMarkRow = 100;

uint32_t Part(int model, int part) { return uint32_t(model) << 24 | uint32_t(part); }

// One layer: the camera's inverse view as the top, moved to the layer's place; type 9's layers
// stand up with a quarter turn about x.
class Layer {
public:
    Layer(float x, float y, float z, bool standUp = false) {
        PushMatrix();
        LoadTopMatrix(GetInverseViewMatrix());
        TranslateTop(x, y, z);
        if (standUp) RotateTopX(kQuarterTurn);
    }
    ~Layer() { PopMatrix(); }
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
};

struct Panel {
    const CCar& car;
    const CPanelTables& t;
    int A, B, C;  // boost length, second-boost threshold, second-boost length (spec)

    void Queue(int part) const { QueueMesh(Part(t.model, part)); }
    void QueueRun(const CPanelRun& run, int count) const {
        for (int i = 0; i < std::min(count, run.count); ++i) QueueMesh(run.Part(t.model, i));
    }
    void Bar() const { QueueRun(t.bar, EngineBarSegments(car.machineType, car.rpm, t.bar.count)); }
    void Marks() const { QueueRun(t.marks, car.boostCharges); }
    void Gear() const {
        if (t.gears.count > 0) QueueMesh(t.gears.Part(t.model, std::clamp(int(car.gear), 0, t.gears.count - 1)));
    }
    void Lamp(int mode0, int other) const { Queue(car.mode == 0 ? mode0 : other); }
    int Speed() const { return ShownSpeed(car.speed); }
    int Timer() const { return car.boostCounter; }
    float Fade() const { return std::min(1.0f, float(Timer()) * 0.0625f); }
    int Gauge() const { return BoostGaugeCount(t.gauge.count, A, Timer()); }
    // The main gauge's layer, and the speed in the digits at the place the panel model keeps
    // clear for them.
    Layer Main(bool standUp = false) const { return Layer(t.main.x, t.main.y, t.main.z, standUp); }
    void SpeedDigits() const { DrawMeshNumber(t.speed.x, t.speed.y, t.speed.z, t.speedStep, t.digits, Speed()); }
};

// ---- Layers shared by several types.

// Frame, the k segments still to run and the digits, the whole layer growing in over the boost's
// first sixteen steps.
template <class Digits>
void FadingBoost(const Panel& p, float x, float y, float z, bool standUp, Digits digits) {
    if (p.Timer() <= 0) return;
    const int k = p.Gauge();
    {
        Layer layer(x, y, z, standUp);
        ScaleTopUniform(p.Fade());
        p.Queue(panel::kBoostFrame);
        p.QueueRun(p.t.gauge, k);
    }
    digits(k);
}

// Types 0 and 2: while the second boost runs its gauge flies in and the first one folds away;
// otherwise the first gauge fills towards the second-boost threshold and blinks full past it.
void TwoPhaseBoost(const Panel& p, bool type0) {
    const int t = p.Timer(), u = p.car.boostStageTwoCounter, v = p.car.boostLength;
    const int n1 = std::max(1, p.t.gauge.count), n2 = std::max(1, p.t.second.count);
    const int perN1 = std::max(1, p.B / n1), perN2 = std::max(1, p.C / n2);
    const int divisor = type0 ? 3 : 2;
    const float x0 = type0 ? -25.0f : 29.0f, y0 = type0 ? -4.0f : -21.0f, z0 = type0 ? -60.0f : -55.0f;
    const auto scale = [type0](float s) {
        if (type0)
            ScaleTopUniform(s);
        else
            ScaleTop(s, 1, 1);
    };
    if (u != 0) {
        if (t < 1) return;
        const float x = std::min(1.0f, float(u) * 0.125f);
        const int h = std::max(0, (p.A - t - 1) / perN2);
        {
            Layer layer(x0, y0, z0);
            if (type0) {
                p.Queue(panel::kT0BoostFrame);
                scale(x);
                p.Queue(panel::kT0SecondBoost);
            } else {
                PushMatrix();
                scale(1 - x);
                p.Queue(panel::kBoostFrame);
                PopMatrix();
                scale(x);
                p.Queue(panel::kT2SecondFrame);
            }
            p.QueueRun(p.t.second, std::min(h, n2 - 1));
        }
        const int value = std::max(0, (v - t - 1) / perN1) / divisor;
        if (type0)
            DrawMeshNumberA(-55.3f, -9.6f, -120 - (1 - x) * 300, value);
        else
            DrawMeshNumberC(18.3f, -19.2f, -55 - (1 - x) * 300, value);
        return;
    }
    if (t <= 0) return;
    const int h = std::max(0, (p.B - t - 1) / perN1);
    {
        Layer layer(x0, y0, z0);
        scale(p.Fade());
        p.Queue(type0 ? panel::kT0BoostFrame : panel::kBoostFrame);
        p.QueueRun(p.t.gauge, std::min(h, n1 - 1));
        // Past the threshold the gauge blinks full, three steps on, three off.
        if (t > p.B && (t / 3) % 2 == 1) p.QueueRun(p.t.gauge, n1);
    }
    const int value = std::max(0, (p.C + v - t - 1) / perN1) / divisor;
    if (type0)
        DrawMeshNumberA(-45, -8, -104, value);
    else
        DrawMeshNumberC(14.6f, -19, -55, value);
}

// Types 2, 8 and 10: frame, bar, and the speed and gear as digits of table B; types 2 and 8 add
// the mode lamp and a row of stock marks.
void MainWithGearDigits(const Panel& p, bool lampAndMarks) {
    {
        const Layer layer = p.Main();
        p.Queue(panel::kT2Frame);
        p.Bar();
        if (lampAndMarks) {
            p.Queue(panel::kT2ModeLamps[size_t(std::clamp(int(p.car.mode), 0, 3))]);
            TranslateTop(19.2f, 8.1f, 20);
            for (int i = 0; i < std::min(int(p.car.boostCharges), kMaxMarkRow); ++i) {
                TranslateTop(0.7f, 0, 0);
                p.Queue(panel::kT2StockMark);
            }
        }
    }
    p.SpeedDigits();
    DrawMeshNumber(panel::kT2GearDigit.x, panel::kT2GearDigit.y, panel::kT2GearDigit.z, panel::kT2GearDigitStep, DigitTable::B,
                   p.car.gear + 1);
}

// ---- The panels of the body types.

void PanelType0(const Panel& p) {
    {
        Layer layer(19, -22, -55);
        p.Queue(panel::kT0GearFrame);
        p.Gear();
    }
    {
        const Layer layer = p.Main();
        p.Queue(panel::kT0Frame);
        p.Bar();
        p.Queue(panel::kT0Trim);
        p.Queue(panel::kT0Rim);
        p.Lamp(panel::kT0LampMode0, panel::kT0LampOther);
        p.Queue(panel::kT0Label);
        p.Marks();
    }
    p.SpeedDigits();
    TwoPhaseBoost(p, true);
}

void PanelType1(const Panel& p) {
    {
        const Layer layer = p.Main();
        p.Queue(panel::kT1Frame);
        p.Bar();
        p.Lamp(panel::kT1LampMode0, panel::kT1LampOther);
    }
    p.SpeedDigits();
    Layer layer(22, -24, -60);
    p.Queue(panel::kBoostFrame);
    if (p.Timer() > 0) p.QueueRun(p.t.gauge, p.Gauge());
    p.Marks();
}

void PanelType3(const Panel& p) {
    {
        const Layer layer = p.Main();
        p.Queue(panel::kT3Frame);
        p.Bar();
        p.Lamp(panel::kT3LampMode0, panel::kT3LampOther);
        p.Marks();
        TranslateTop(panel::kT3GearAt.x, panel::kT3GearAt.y, panel::kT3GearAt.z);
        p.Gear();
    }
    p.SpeedDigits();
    FadingBoost(p, -25, -4, -60, false, [](int k) { DrawMeshNumber(-35.1f, -6.1f, -75, 2, DigitTable::A, k / 2); });
}

void PanelType4(const Panel& p) {
    {
        const Layer layer = p.Main();
        p.Queue(panel::kT4Frame);
        p.Bar();
        p.Marks();
        TranslateTop(panel::kT4GearAt.x, panel::kT4GearAt.y, panel::kT4GearAt.z);
        p.Gear();
    }
    p.SpeedDigits();
    FadingBoost(p, -25, -4, -60, false, [](int k) { DrawMeshNumber(-34.7f, -10.2f, -80, 2, DigitTable::A, k / 2); });
}

void PanelType5(const Panel& p) {
    {
        Layer layer(22, -22, -55);
        p.Queue(panel::kT5GearFrame);
        p.Gear();
        p.Marks();
    }
    {
        const Layer layer = p.Main();
        p.Queue(panel::kT5Frame);
        p.Bar();
    }
    {
        Layer layer(panel::kT5BezelAt.x, panel::kT5BezelAt.y, panel::kT5BezelAt.z);
        p.Queue(panel::kT5SecondFrame);
    }
    p.SpeedDigits();
    FadingBoost(p, -25, -4, -60, false, [](int) {});
}

// Type 8's bar gauge: the share of the boost still to run, in segments and as one digit 0-9.
void BarGaugeType8(const Panel& p) {
    const int t = p.Timer();
    if (t <= 0) return;
    const int remaining = p.A - t - 1, a = std::max(1, p.A);
    {
        Layer layer(29, -21, -55);
        ScaleTop(p.Fade(), 1, 1);
        p.Queue(panel::kBoostFrame);
        p.QueueRun(p.t.gauge, std::clamp(remaining * p.t.gauge.count / a, 0, p.t.gauge.count));
    }
    DrawMeshNumberC(14.6f, -19, -55, std::clamp(remaining * 10 / a, 0, 9));
}

void PanelType9(const Panel& p) {
    {
        Layer layer(19, -22, -55, true);
        p.Queue(panel::kT9GearFrame);
        p.Gear();
    }
    {
        const Layer layer = p.Main(true);
        p.Queue(panel::kT9Frame);
        p.Bar();
        p.Queue(panel::kT9Trim);
        p.Marks();
    }
    p.SpeedDigits();
    const int t = p.Timer(), v = p.car.boostLength;
    FadingBoost(p, -25, -4, -60, true, [t, v](int) { DrawMeshNumberA(-45, -8, -104, std::max(0, (v - t - 1) / 15)); });
}

}  // namespace

int ShownSpeed(double speedMetresPerSecond) {
    const double kmh = speedMetresPerSecond * 3.6;
    return kmh > 0 ? int(std::min(kmh, 1e6)) : 0;  // NaN fails the test and shows 0
}

int EngineBarSegments(int machineType, double rpm, int segments) {
    if (segments <= 0) return 0;
    rpm = std::isfinite(rpm) ? std::clamp(rpm, -1e6, 1e6) : 0;  // kept within int before any conversion
    int n;
    if (machineType == 9)
        n = int(rpm - 2000) / std::max(1, 14800 / segments);
    else if (machineType == 10)
        n = int(rpm * 0.0028);
    else
        n = int(rpm) / 500;
    return std::min(std::max(n, 0), segments - 1) + 1;
}

int BoostGaugeCount(int segments, int boostLength, int boostTimer) {
    if (segments <= 0 || boostLength <= 0) return 0;
    const long long k = static_cast<long long>(segments) * (static_cast<long long>(boostLength) - boostTimer + 1) / boostLength;
    return int(std::clamp<long long>(k, 0, segments - 1));
}

void DrawCockpitPanel(const CCar& car) {
    const int model = CockpitPanelModel(car.machineType);
    const CPanelTables* tables = PanelTables(model);
    if (!tables) return;
    const CCarSpec& spec = car.Machine();
    const Panel p{car, *tables, spec.boostLength, spec.stageTwoStep, spec.stageTwoReduction};
    switch (car.machineType) {
    case 0: PanelType0(p); break;
    case 1:
    case 6: PanelType1(p); break;
    case 2:
        MainWithGearDigits(p, true);
        TwoPhaseBoost(p, false);
        break;
    case 3: PanelType3(p); break;
    case 4:
    case 7: PanelType4(p); break;
    case 5: PanelType5(p); break;
    case 8:
        MainWithGearDigits(p, true);
        BarGaugeType8(p);
        break;
    case 9: PanelType9(p); break;
    case 10: MainWithGearDigits(p, false); break;
    default: break;
    }
}
