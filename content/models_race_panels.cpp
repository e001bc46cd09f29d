// The cockpit panels: each part the panel drawer names, laid out in its layer's own frame (x
// right, y up, facing the eye). Main gauges are plates about 22 x 7.5 with the engine bar along
// their foot; boost gauges are columns of segments (rows on the panels that sit at the right
// edge); gear lamps are small plates with a seven-segment gear figure.

#include <algorithm>
#include <cmath>
#include <string>

#include "content/models.h"
#include "content/race_models.h"
#include "content/race_shapes.h"
#include "layouts/panel_model_set.h"

namespace content {

namespace {

struct PanelStyle {
    Colour plate, border, accent;
};

PanelStyle StyleOf(int model) {
    switch (model) {
    case panel::kType0: return {{0.05f, 0.04f, 0.06f, 0.7f}, {0.9f, 0.15f, 0.1f}, {1, 0.85f, 0.3f}};
    case panel::kType1: return {{0.03f, 0.05f, 0.1f, 0.7f}, {0.25f, 0.55f, 1}, {0.7f, 0.9f, 1}};
    case panel::kType2: return {{0.06f, 0.05f, 0.03f, 0.7f}, {1, 0.55f, 0.1f}, {1, 0.9f, 0.5f}};
    case panel::kType3: return {{0.05f, 0.05f, 0.02f, 0.7f}, {1, 0.85f, 0.1f}, {1, 1, 0.6f}};
    case panel::kType4: return {{0.05f, 0.02f, 0.08f, 0.7f}, {0.7f, 0.3f, 1}, {0.95f, 0.8f, 1}};
    case panel::kType5: return {{0.04f, 0.05f, 0.08f, 0.7f}, {0.9f, 0.92f, 1}, {0.4f, 0.7f, 1}};
    default: return {{0.03f, 0.06f, 0.02f, 0.7f}, {0.6f, 0.95f, 0.2f}, {0.9f, 1, 0.6f}};
    }
}

// Where a panel's boost gauge grows: up a column, or along a row to the right or to the left.
enum class GaugeShape { Column, RowRight, RowLeft };
GaugeShape GaugeOf(int model) {
    if (model == panel::kType1) return GaugeShape::RowRight;
    if (model == panel::kType2) return GaugeShape::RowLeft;
    return GaugeShape::Column;
}

// Type 9's parts are made lying down; its layers stand them up with a quarter turn about x.
struct Builder {
    MeshBuilder mesh;
    bool flat = false;

    // A rectangle facing the eye, from (x0, y0) to (x1, y1), slightly in front when z > 0.
    void Rect(float x0, float y0, float x1, float y1, Colour c, float z = 0) {
        const Ink ink = AddInk(mesh, GlowMaterial(c));
        std::vector<V3> corners = {{x0, y1, z}, {x1, y1, z}, {x1, y0, z}, {x0, y0, z}};
        V3 facing{0, 0, 1};
        if (flat) {
            for (V3& v : corners) v = {v.x, v.z, -v.y};
            facing = {0, 1, 0};
        }
        mesh.Polygon(corners, facing, ink.material, ink.argb);
    }
    // A frame of four thin bars around a rectangle.
    void Border(float x0, float y0, float x1, float y1, float t, Colour c) {
        Rect(x0, y0, x1, y0 + t, c, 0.01f);
        Rect(x0, y1 - t, x1, y1, c, 0.01f);
        Rect(x0, y0, x0 + t, y1, c, 0.01f);
        Rect(x1 - t, y0, x1, y1, c, 0.01f);
    }
    // A seven-segment figure with its lower left corner at (x, y), size wide and twice as high.
    void Figure(int digit, float x, float y, float size, Colour c) {
        for (const Stroke& g : SevenSegmentStrokes(digit, size, 2 * size, 0.24f * size))
            Rect(x + g.x0, y + g.y0, x + g.x1, y + g.y1, c, 0.02f);
    }
    void Diamond(float x, float y, float r, Colour c) {
        const Ink ink = AddInk(mesh, GlowMaterial(c));
        std::vector<V3> corners = {{x, y + r, 0.02f}, {x + r, y, 0.02f}, {x, y - r, 0.02f}, {x - r, y, 0.02f}};
        V3 facing{0, 0, 1};
        if (flat) {
            for (V3& v : corners) v = {v.x, v.z, -v.y};
            facing = {0, 1, 0};
        }
        mesh.Polygon(corners, facing, ink.material, ink.argb);
    }
};

// Green, then amber, then red along a bar.
Colour SegmentColour(int i, int n) {
    const float t = float(i) / float(std::max(1, n - 1));
    if (t < 0.6f) return {0.25f, 1, 0.35f};
    if (t < 0.85f) return {1, 0.85f, 0.15f};
    return {1, 0.2f, 0.15f};
}

constexpr float kMainW = 22, kMainH = 7.5f;

struct Box2 {
    float x0, y0, x1, y1;
};
Box2 Grow(Box2 b, float d) { return {b.x0 - d, b.y0 - d, b.x1 + d, b.y1 + d}; }

// Where a camera-space box (its lower left corner, width and height) lands on the main layer's
// plane, in that layer's frame.
Box2 OnMainPlane(const CPanelTables& t, CPanelPlace at, float width, float height) {
    const float k = t.main.z / at.z;
    return {at.x * k - t.main.x, at.y * k - t.main.y, (at.x + width) * k - t.main.x, (at.y + height) * k - t.main.y};
}

// The main plate of a panel laid out around its digits: the speed (and type 2's gear digit) in
// dark windows, each window on the plate or on a pod rising from its top edge; the engine bar
// along the plate's foot, or along its top where the speed sits low; the marks beside the bar.
struct MainLayout {
    std::vector<Box2> windows;
    Box2 bar;         // the band the bar's segments stand in
    float marksY;     // the centre line of the stock marks on the plate
};

MainLayout LayoutOf(int model) {
    const CPanelTables& t = *PanelTables(model);
    MainLayout l;
    const Box2 speed = Grow(OnMainPlane(t, t.speed, 2 * t.speedStep + DigitWidth(t.digits), kDigitHeight), 0.5f);
    l.windows.push_back(speed);
    if (model == panel::kType2) {  // the gear: one digit, in the ones place of its three
        const CPanelPlace ones{panel::kT2GearDigit.x + 2 * panel::kT2GearDigitStep, panel::kT2GearDigit.y, panel::kT2GearDigit.z};
        l.windows.push_back(Grow(OnMainPlane(t, ones, DigitWidth(DigitTable::B), kDigitHeight), 0.4f));
    }
    const bool barOnTop = speed.y0 < 2.5f;
    const bool lamp = model == panel::kType1 || model == panel::kType3;  // the mode lamp at the top right
    l.bar = barOnTop ? Box2{0.8f, speed.y1 + 0.4f, lamp ? 19.2f : 21.2f, kMainH - 0.5f}
                     : Box2{0.8f, 0.6f, 21.2f, std::min(2.8f, speed.y0 - 0.3f)};
    l.marksY = barOnTop ? 2.0f : 6.2f;
    return l;
}

// The pods a plate's windows need where they reach above its top edge.
std::vector<Box2> PodsOf(const MainLayout& l) {
    std::vector<Box2> pods;
    for (const Box2& w : l.windows)
        if (w.y1 > kMainH - 0.25f) pods.push_back({w.x0 - 0.4f, kMainH, w.x1 + 0.4f, w.y1 + 0.4f});
    std::sort(pods.begin(), pods.end(), [](const Box2& a, const Box2& c) { return a.x0 < c.x0; });
    return pods;
}

// A border `edge` wide around a plate and the pods (left to right) rising from its top edge.
void OutlinePlate(Builder& b, Box2 plate, const std::vector<Box2>& pods, float edge, Colour c) {
    b.Rect(plate.x0, plate.y0, plate.x1, plate.y0 + edge, c, 0.01f);
    b.Rect(plate.x0, plate.y0, plate.x0 + edge, plate.y1, c, 0.01f);
    b.Rect(plate.x1 - edge, plate.y0, plate.x1, plate.y1, c, 0.01f);
    float x = plate.x0;
    for (const Box2& p : pods) {
        if (p.x0 > x) b.Rect(x, plate.y1 - edge, p.x0, plate.y1, c, 0.01f);
        b.Rect(p.x0, plate.y1 - edge, p.x0 + edge, p.y1, c, 0.01f);
        b.Rect(p.x1 - edge, plate.y1 - edge, p.x1, p.y1, c, 0.01f);
        b.Rect(p.x0, p.y1 - edge, p.x1, p.y1, c, 0.01f);
        x = std::max(x, p.x1);
    }
    if (x < plate.x1) b.Rect(x, plate.y1 - edge, plate.x1, plate.y1, c, 0.01f);
}

void MainFrame(Builder& b, int model, const PanelStyle& s) {
    const MainLayout l = LayoutOf(model);
    const std::vector<Box2> pods = PodsOf(l);
    b.Rect(0, 0, kMainW, kMainH, s.plate);
    for (const Box2& p : pods) b.Rect(p.x0, p.y0, p.x1, p.y1, s.plate);
    const Colour window = Mix(s.plate, {0, 0, 0, 0.85f}, 0.7f);
    for (const Box2& w : l.windows) b.Rect(w.x0, w.y0, w.x1, w.y1, window, 0.005f);
    OutlinePlate(b, {0, 0, kMainW, kMainH}, pods, 0.25f, s.border);
}

// Type 5's bezel, in its own layer: an outline around the main plate and its pod as the eye
// sees them, a little outside both.
void BezelOfT5(Builder& b, const PanelStyle& s) {
    const CPanelTables& t = *PanelTables(panel::kType5);
    const CPanelPlace at = panel::kT5BezelAt;
    const float k = at.z / t.main.z;
    const auto seen = [&](Box2 m) {
        return Box2{(t.main.x + m.x0) * k - at.x, (t.main.y + m.y0) * k - at.y, (t.main.x + m.x1) * k - at.x,
                    (t.main.y + m.y1) * k - at.y};
    };
    const Box2 plate = seen({-0.8f, -0.6f, kMainW + 3, kMainH + 0.9f});
    std::vector<Box2> pods;
    for (const Box2& p : PodsOf(LayoutOf(panel::kType5))) pods.push_back(seen({p.x0 - 0.6f, kMainH, p.x1 + 0.6f, p.y1 + 0.6f}));
    OutlinePlate(b, plate, pods, 0.5f, s.border);
    b.Rect(plate.x1 - 2.6f, plate.y0 + 1.6f, plate.x1 - 0.8f, plate.y0 + kMainH - 0.4f, s.accent, 0.01f);
}

void BarSegment(Builder& b, int model, int i, int n) {
    const Box2 band = LayoutOf(model).bar;
    const float step = (band.x1 - band.x0) / float(n);
    const float x = band.x0 + float(i) * step, h = band.y1 - band.y0;
    b.Rect(x, band.y0, x + step * 0.75f, band.y0 + h * (0.5f + 0.5f * float(i) / float(n)), SegmentColour(i, n), 0.01f);
}

void BoostFrame(Builder& b, int model, const PanelStyle& s) {
    switch (GaugeOf(model)) {
    case GaugeShape::Column:
        b.Rect(0, 0, 3.2f, 13.6f, s.plate);
        b.Border(0, 0, 3.2f, 13.6f, 0.2f, s.border);
        break;
    case GaugeShape::RowRight:
        b.Rect(0, 0, 14, 5.2f, s.plate);
        b.Border(0, 0, 14, 5.2f, 0.2f, s.border);
        break;
    case GaugeShape::RowLeft:
        b.Rect(-14.2f, 0, 0, 2.6f, s.plate);
        b.Border(-14.2f, 0, 0, 2.6f, 0.2f, s.border);
        break;
    }
}

void GaugeSegment(Builder& b, int model, int i, int n, const PanelStyle& s) {
    const Colour c = Mix(s.accent, {0.3f, 0.8f, 1}, float(i) / float(std::max(1, n)));
    switch (GaugeOf(model)) {
    case GaugeShape::Column: {
        const float step = 12.8f / float(n), y = 0.4f + float(i) * step;
        b.Rect(0.45f, y, 2.75f, y + step * 0.75f, c, 0.01f);
        break;
    }
    case GaugeShape::RowRight: {
        const float step = 13.2f / float(n), x = 0.4f + float(i) * step;
        b.Rect(x, 0.4f, x + step * 0.75f, 2.2f, c, 0.01f);
        break;
    }
    case GaugeShape::RowLeft: {
        const float step = 13.6f / float(n), x = -0.3f - float(i + 1) * step;
        b.Rect(x, 0.4f, x + step * 0.75f, 2.2f, c, 0.01f);
        break;
    }
    }
}

// The second-boost gauge: a second column beside the first (type 0), a row above it (type 2).
void SecondFrame(Builder& b, int model, const PanelStyle& s) {
    const Colour hot{1, 0.25f, 0.55f, 0.75f};
    if (model == panel::kType0) {
        b.Rect(3.6f, 0, 6.8f, 13.6f, Mix(s.plate, hot, 0.3f));
        b.Border(3.6f, 0, 6.8f, 13.6f, 0.2f, hot);
    } else {
        b.Rect(-14.2f, 2.8f, 0, 5.4f, Mix(s.plate, hot, 0.3f));
        b.Border(-14.2f, 2.8f, 0, 5.4f, 0.2f, hot);
    }
}

void SecondSegment(Builder& b, int model, int i, int n) {
    const Colour c{1, 0.3f, 0.6f};
    if (model == panel::kType0) {
        const float step = 12.8f / float(n), y = 0.4f + float(i) * step;
        b.Rect(4.05f, y, 6.35f, y + step * 0.75f, c, 0.01f);
    } else {
        const float step = 13.6f / float(n), x = -0.3f - float(i + 1) * step;
        b.Rect(x, 3.2f, x + step * 0.75f, 5.0f, c, 0.01f);
    }
}

// Stock marks: on the main plate, or along the boost row (types 1, 6) or the gear lamp (type 5).
void Mark(Builder& b, int model, int i) {
    const Colour c{1, 0.9f, 0.3f};
    if (model == panel::kType1)
        b.Diamond(1 + 1.4f * float(i), 3.7f, 0.55f, c);
    else if (model == panel::kType5)
        b.Diamond(0.9f + 1.4f * float(i), 7.1f, 0.55f, c);
    else
        b.Diamond(1.2f + 1.4f * float(i), LayoutOf(model).marksY, 0.55f, c);
}

void GearLampFrame(Builder& b, const PanelStyle& s) {
    b.Rect(0, 0, 6, 6.2f, s.plate);
    b.Border(0, 0, 6, 6.2f, 0.25f, s.border);
}

// The gear figure: inside the gear lamp where the panel has one, else placed by the drawer.
void GearFigure(Builder& b, int model, int gear, const PanelStyle& s) {
    const bool inLamp = model == panel::kType0 || model == panel::kType5 || model == panel::kType9;
    b.Figure(gear + 1, inLamp ? 1.8f : 0, inLamp ? 1.0f : 0, inLamp ? 2.0f : 1.6f, s.accent);
}

PartAsset Named(int model, int index, Builder& b, const PanelStyle& s) {
    using namespace panel;
    const Colour lampOn{0.3f, 1, 0.4f}, lampOther{1, 0.55f, 0.1f};
    const auto lamp = [&](Colour c) { b.Rect(19.8f, 5.2f, 21.3f, 6.7f, c, 0.02f); };
    if (index == kBoostFrame) {
        BoostFrame(b, model, s);
    } else if (model == kType0) {
        switch (index) {
        case kT0Frame: MainFrame(b, model, s); break;
        case kT0Trim: b.Rect(7, kMainH - 0.65f, 13.5f, kMainH - 0.45f, s.accent, 0.02f); break;
        case kT0Rim: b.Border(-0.4f, -0.4f, kMainW + 0.4f, kMainH + 0.4f, 0.15f, s.accent); break;
        case kT0LampMode0: lamp(lampOn); break;
        case kT0LampOther: lamp(lampOther); break;
        case kT0Label: b.Rect(15, 5.4f, 18.8f, 6.5f, Mix(s.border, s.plate, 0.4f), 0.02f); break;
        case kT0GearFrame: GearLampFrame(b, s); break;
        case kT0BoostFrame: BoostFrame(b, model, s); break;
        case kT0SecondBoost: SecondFrame(b, model, s); break;
        default: break;
        }
    } else if (model == kType1) {
        if (index == kT1Frame) MainFrame(b, model, s);
        if (index == kT1LampMode0) lamp(lampOn);
        if (index == kT1LampOther) lamp(lampOther);
    } else if (model == kType2) {
        if (index == kT2Frame) MainFrame(b, model, s);
        if (index == kT2SecondFrame) SecondFrame(b, model, s);
        // The row of marks stands nearer the eye than the plate: each mark is raised within its
        // part so that the row shows above the bar, not on it.
        if (index == kT2StockMark) b.Diamond(0, 1.9f, 0.3f, {1, 0.9f, 0.3f});
        constexpr Colour kModeLamps[4] = {{0.3f, 1, 0.4f}, {0.3f, 0.7f, 1}, {1, 0.55f, 0.1f}, {1, 0.2f, 0.6f}};
        for (size_t m = 0; m < kT2ModeLamps.size(); ++m)
            if (index == kT2ModeLamps[m]) lamp(kModeLamps[m]);
    } else if (model == kType3) {
        if (index == kT3Frame) MainFrame(b, model, s);
        if (index == kT3LampMode0) lamp(lampOn);
        if (index == kT3LampOther) lamp(lampOther);
    } else if (model == kType4) {
        if (index == kT4Frame) MainFrame(b, model, s);
    } else if (model == kType5) {
        if (index == kT5Frame) MainFrame(b, model, s);
        if (index == kT5SecondFrame) BezelOfT5(b, s);
        if (index == kT5GearFrame) {
            b.Rect(0, 0, 6, 8.2f, s.plate);
            b.Border(0, 0, 6, 8.2f, 0.25f, s.border);
        }
    } else if (model == kType9) {
        if (index == kT9Frame) MainFrame(b, model, s);
        if (index == kT9Trim) b.Rect(0.6f, 4.2f, 14, 4.45f, s.accent, 0.02f);
        if (index == kT9GearFrame) GearLampFrame(b, s);
    }
    if (b.mesh.Empty()) return SparePart(model, index);
    return MakeRacePart(model, PartName("PANEL", model, index), b.mesh);
}

bool InRun(const CPanelRun& run, int index) { return run.count > 0 && index >= run.first && index < run.first + run.count; }

}  // namespace

bool IsPanelModel(int modelId) { return PanelTables(modelId) != nullptr; }

int PanelModelPartCount(int modelId) {
    const CPanelTables* t = PanelTables(modelId);
    if (!t) return 0;
    int count = 0;
    for (const CPanelRun& run : {t->bar, t->gauge, t->second, t->marks, t->gears}) count = std::max(count, run.first + run.count);
    if (modelId == panel::kType0) count = std::max(count, panel::kT0PartCount);
    constexpr int kHighestNamed[] = {0, panel::kT1Frame, panel::kDigitsC + 9, panel::kT3Frame, panel::kT4Frame, panel::kT5GearFrame,
                                     panel::kT9Trim};
    for (size_t i = 0; i < std::size(panel::kTables); ++i)
        if (panel::kTables[i].model == modelId) count = std::max(count, kHighestNamed[i] + 1);
    return count;
}

PartAsset PanelModelPart(int modelId, int index) {
    const CPanelTables& t = *PanelTables(modelId);
    const PanelStyle style = StyleOf(modelId);
    Builder b;
    b.flat = modelId == panel::kType9;
    // Model 0x0A also carries two digit tables for the number helpers: 1.6 wide and 2.6 high from
    // their lower left corner, B in the panel's accent colour, C in white.
    if (modelId == panel::kType2 && index >= panel::kDigitsB && index < panel::kDigitsC + 10) {
        const bool tableB = index < panel::kDigitsC;
        b.Figure((index - panel::kDigitsB) % 10, 0, 0, 1.3f, tableB ? style.accent : Colour{0.95f, 0.95f, 1});
        return MakeRacePart(modelId, PartName("DIGIT", modelId, index), b.mesh);
    }
    const auto run = [&](const char* kind) { return MakeRacePart(modelId, PartName(kind, modelId, index), b.mesh); };
    if (InRun(t.bar, index)) {
        BarSegment(b, modelId, index - t.bar.first, t.bar.count);
        return run("BAR");
    }
    if (InRun(t.gauge, index)) {
        GaugeSegment(b, modelId, index - t.gauge.first, t.gauge.count, style);
        return run("GAUGE");
    }
    if (InRun(t.second, index)) {
        SecondSegment(b, modelId, index - t.second.first, t.second.count);
        return run("GAUGE");
    }
    if (InRun(t.marks, index) && modelId != panel::kType2) {
        Mark(b, modelId, index - t.marks.first);
        return run("MARK");
    }
    if (InRun(t.gears, index)) {
        GearFigure(b, modelId, index - t.gears.first, style);
        return run("GEAR");
    }
    return Named(modelId, index, b, style);
}

}  // namespace content
