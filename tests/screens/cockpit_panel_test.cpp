// The cockpit panel on the recording device: engine bar, speed, boost gauges and their fades,
// stock marks and gears, and which machines have a panel.

#include "screens/race/cockpit_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "race/car.h"
#include "render/draw2d.h"
#include "screens/race/camera.h"
#include "tests/render/render_test_scene.h"

namespace {

// Tests the cockpit panel: first the value helpers for the engine bar, speed and boost gauge, then
// DrawCockpitPanel. The camera looks down −z from the origin, so queued overlay matrices are in
// camera space. The fixture reads the overlay bucket back by part handle, with the model in a
// handle's top 8 bits and the part in its low 24. SeenOf replays a queued part's vertices through
// its matrix to get its projected box, and Clear empties the queues between cars.
constexpr int kOverlay = kBucketOverlay;

// For type 0 the cases fit rpm / 500 + 1, truncated and clamped to 1-N: 499 gives 1, 500 gives 2,
// and 19500 gives 40. Type 9 at 2370 gives (2370 − 2000) / 370 + 1 = 2, and type 10 at 1000 gives
// 2.8, so 2 + 1 = 3. Negative or NaN rpm gives 1, and N 0 gives 0.
TEST(CockpitValues, EngineBarShowsOneSegmentPerFiveHundredRpm) {
    struct Case {
        int type;
        double rpm;
        int shown;
    };
    const Case cases[] = {
        {0, 0, 1},     {0, 499, 1},  {0, 500, 2},   {0, 19500, 40}, {0, 90000, 40}, {0, -300, 1},
        {9, 2000, 1},  {9, 2370, 2}, {9, 1000, 1},  // type 9 counts from 2000 in steps of 14800 / N
        {10, 1000, 3}, {10, 14000, 40},             // type 10: rpm x 0.0028
        {0, std::numeric_limits<double>::quiet_NaN(), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(EngineBarSegments(c.type, c.rpm, 40), c.shown) << "type " << c.type << " rpm " << c.rpm;
    EXPECT_EQ(EngineBarSegments(0, 5000, 0), 0);
}

// Metres per second times 3.6, truncated: 27.78 gives 100.008, shown as 100.
TEST(CockpitValues, SpeedIsWholeKilometresPerHourAndNeverNegative) {
    EXPECT_EQ(ShownSpeed(10), 36);
    EXPECT_EQ(ShownSpeed(27.78), 100);
    EXPECT_EQ(ShownSpeed(-5), 0);
    EXPECT_EQ(ShownSpeed(std::numeric_limits<double>::quiet_NaN()), 0);
}

// The cases fit (410 − timer) × 12 / 410, truncated and clamped to 0-11: 205 gives 6, 0 gives 12
// clamped to 11, and timers past the length give 0 instead of wrapping.
TEST(CockpitValues, BoostGaugeEmptiesAsTheBoostRunsAndNeverWrapsToFull) {
    struct Case {
        int timer, count;
    };
    const Case cases[] = {{410, 0}, {205, 6}, {1, 11}, {0, 11}, {411, 0}, {1000, 0}, {-5, 11}};
    for (const Case& c : cases) EXPECT_EQ(BoostGaugeCount(12, 410, c.timer), c.count) << "timer " << c.timer;
    EXPECT_EQ(BoostGaugeCount(12, 0, 5), 0) << "no boost length";
}

class CockpitPanel : public RenderScene {
protected:
    CockpitPanel() {
        LoadModels({0, 0x04, 0x07, 0x0A, 0x0D, 0x10, 0x13, 0x1F});
        ResetCamera();
        UpdateCamera();  // looking down -z from the origin: camera space is world space
        ApplyCameraTransforms();
    }
    // Charges start at 0 so stock marks appear only where a test sets them.
    CCar& NewCar(int type) {
        car.Init(0, type, nullptr, {0, 0, 0}, kControlLocal, 0);
        car.boostCharges = 0;
        return car;
    }
    // Counts overlay entries of one model whose part lies in [first, first + count).
    int CountOf(int model, int first, int count) {
        int n = 0;
        for (int i = 0; i < DrawBucketCount(kOverlay); ++i) {
            const uint32_t part = DrawBucketPart(kOverlay, i);
            n += int(part >> 24) == model && int(part & 0xFFFFFF) >= first && int(part & 0xFFFFFF) < first + count ? 1 : 0;
        }
        return n;
    }
    // Returns −1 when not queued; since it returns a queue index, comparing two results gives draw
    // order.
    int IndexOf(uint32_t part) {
        for (int i = 0; i < DrawBucketCount(kOverlay); ++i)
            if (DrawBucketPart(kOverlay, i) == part) return i;
        return -1;
    }
    void Clear() {
        EndFrameQueues();
        ResetMatrixStack();
    }
    // A part's vertices under its queued matrix as the eye sees them (x / -z, y / -z).
    struct Seen {
        // Starts inverted so the first vertex sets all four bounds.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        // margin shrinks o's box on each side; margin 0 lets edges touch.
        bool Inside(const Seen& o, float margin) const {
            return x0 >= o.x0 + margin && x1 <= o.x1 - margin && y0 >= o.y0 + margin && y1 <= o.y1 - margin;
        }
        // Strict comparisons, so boxes that only share an edge do not overlap.
        bool Overlaps(const Seen& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    };
    // Draws the part's mesh only to reach its buffers. Reads primitiveCount × 3 indices and the
    // first three floats of each vertex, applies the queued row-vector matrix, divides x and y by
    // −z and keeps the bounds. The recorded draws are then dropped.
    Seen SeenOf(int queued) {
        const uint32_t part = DrawBucketPart(kOverlay, queued);
        const Matrix& m = DrawBucketMatrix(kOverlay, queued);
        const size_t before = device.draws.size();
        GetModelPartByHandle(part)->Draw(device);
        Seen seen;
        for (size_t d = before; d < device.draws.size(); ++d) {
            const auto& call = device.draws[d];
            const auto& vertices = device.vertexBuffers.at(call.vertexBuffer.value);
            const auto& indices = device.indexBuffers.at(call.indexBuffer.value);
            for (int k = 0; k < call.primitiveCount * 3; ++k) {
                const size_t at = size_t(call.baseVertex + indices[size_t(call.firstIndex + k)]) *
                                  size_t(gfx::VertexStride(vertices.format));
                float p[3];
                std::memcpy(p, vertices.bytes.data() + at, sizeof p);
                float q[3];
                for (int c = 0; c < 3; ++c) q[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c];
                seen.x0 = std::min(seen.x0, q[0] / -q[2]), seen.x1 = std::max(seen.x1, q[0] / -q[2]);
                seen.y0 = std::min(seen.y0, q[1] / -q[2]), seen.y1 = std::max(seen.y1, q[1] / -q[2]);
            }
        }
        device.draws.resize(before);
        return seen;
    }
    CCar car;
};

// Machines 11-14 queue no overlay, and 0-10 each queue more than two parts.
TEST_F(CockpitPanel, MachinesWithoutAPanelDrawNothing) {
    for (int type : {11, 12, 13, 14}) {
        NewCar(type);
        DrawCockpitPanel(car);
        EXPECT_EQ(DrawBucketCount(kOverlay), 0) << "machine " << type;
    }
    for (int type = 0; type <= 10; ++type) {
        NewCar(type);
        DrawCockpitPanel(car);
        EXPECT_GT(DrawBucketCount(kOverlay), 2) << "machine " << type;
        Clear();
    }
}

TEST_F(CockpitPanel, SpeedDigitsSitInsideTheirMainPlateClearOfEveryOtherPart) {
    // machine, its main frame part
    constexpr int kFrames[][2] = {{0, panel::kT0Frame}, {1, panel::kT1Frame}, {2, panel::kT2Frame}, {3, panel::kT3Frame},
                                  {4, panel::kT4Frame}, {5, panel::kT5Frame}, {6, panel::kT1Frame}, {7, panel::kT4Frame},
                                  {8, panel::kT2Frame}, {9, panel::kT9Frame}, {10, panel::kT2Frame}};
    for (const auto& [machine, framePart] : kFrames) {
        const CPanelTables& t = *PanelTables(CockpitPanelModel(machine));
        // The extra 0.01 keeps 888 / 3.6 × 3.6 from truncating to 887.
        NewCar(machine).speed = 888 / 3.6 + 0.01;  // every segment of all three digits
        car.rpm = 30000;                              // the whole engine bar
        car.boostCharges = 3;
        DrawCockpitPanel(car);
        const uint32_t eight = DigitMesh(t.digits, 8), frame = MakePartHandle(t.model, framePart);
        std::vector<Seen> digits, others;
        Seen plate;
        for (int i = 0; i < DrawBucketCount(kOverlay); ++i) {
            const uint32_t part = DrawBucketPart(kOverlay, i);
            if (part == eight) digits.push_back(SeenOf(i));
            else if (part == frame) plate = SeenOf(i);
            else others.push_back(SeenOf(i));
        }
        ASSERT_EQ(digits.size(), 3u) << "machine " << machine;
        for (const Seen& digit : digits) {
            EXPECT_TRUE(digit.Inside(plate, 0.004f)) << "machine " << machine << ": a speed digit off its plate or on its border";
            // Every other part is either behind the whole digit (a rim, a bezel) or clear of it.
            for (const Seen& other : others)
                EXPECT_TRUE(!other.Overlaps(digit) || digit.Inside(other, 0)) << "machine " << machine << ": a part over a digit";
        }
        Clear();
    }
}

// 2600 rpm gives 2600 / 500 + 1 = 6 segments, two charges give two marks, and mode 1 lights the
// other lamp instead of the mode-0 one.
TEST_F(CockpitPanel, MainGaugeShowsBarSpeedModeLampAndStockMarks) {
    const CPanelTables& t = *PanelTables(panel::kType0);
    NewCar(0).rpm = 2600;
    car.speed = 230 / 3.6 + 0.01;
    car.boostCharges = 2;
    car.mode = 1;
    DrawCockpitPanel(car);
    EXPECT_EQ(CountOf(t.model, t.bar.first, t.bar.count), 6) << "2600 rpm: segments 0-5";
    EXPECT_EQ(CountOf(t.model, t.marks.first, t.marks.count), 2);
    EXPECT_GE(IndexOf(MakePartHandle(t.model, panel::kT0LampOther)), 0) << "mode 1 lamp";
    EXPECT_LT(IndexOf(MakePartHandle(t.model, panel::kT0LampMode0)), 0);
    // 230 as digits of table A, hundreds first.
    const int two = IndexOf(DigitMesh(DigitTable::A, 2)), three = IndexOf(DigitMesh(DigitTable::A, 3));
    ASSERT_GE(two, 0);
    ASSERT_GE(three, 0);
    EXPECT_LT(two, three);
    EXPECT_GE(IndexOf(DigitMesh(DigitTable::A, 0)), 0);
    // The main plate sits at its camera-space place.
    const Matrix& frame = DrawBucketMatrix(kOverlay, IndexOf(MakePartHandle(t.model, panel::kT0Frame)));
    EXPECT_FLOAT_EQ(frame.m[3][0], -32);
    EXPECT_FLOAT_EQ(frame.m[3][2], -60);
}

// Twelve segments over 410: timer 205 gives 6. The frame's scale follows timer / 16 near the end,
// 8 giving 0.5 and 1 giving 0.0625, and timer 0 drops frame and segments while its x stays at −25.
TEST_F(CockpitPanel, FadingBoostGaugeGrowsInEmptiesAndLeavesWhenTheBoostEnds) {
    const CPanelTables& t = *PanelTables(panel::kType3);
    const uint32_t frame = MakePartHandle(t.model, panel::kBoostFrame);
    struct Case {
        int timer;
        bool shown;
        int segments;
        float scale;
    };
    const Case cases[] = {{410, true, 0, 1}, {205, true, 6, 1}, {8, true, 11, 0.5f}, {1, true, 11, 0.0625f}, {0, false, 0, 0}};
    for (const Case& c : cases) {
        NewCar(3).boostCounter = c.timer;
        DrawCockpitPanel(car);
        const int at = IndexOf(frame);
        EXPECT_EQ(at >= 0, c.shown) << "timer " << c.timer;
        EXPECT_EQ(CountOf(t.model, t.gauge.first, t.gauge.count), c.segments) << "timer " << c.timer;
        if (at >= 0) {
            const Matrix& m = DrawBucketMatrix(kOverlay, at);
            EXPECT_NEAR(std::hypot(m.m[0][0], m.m[0][1], m.m[0][2]), c.scale, 1e-5f) << "timer " << c.timer;
            EXPECT_FLOAT_EQ(m.m[3][0], -25);
        }
        Clear();
    }
}

TEST_F(CockpitPanel, TwoPhaseGaugeFillsTowardsStageTwoBlinksFullThenShowsTheSecondGauge) {
    const CPanelTables& t = *PanelTables(panel::kType0);
    // Machine 0: boost length 230, stage-two step 180, stage-two reduction 100; N1 12, N2 8.
    struct Case {
        int t, u;
        int first, second;
        bool secondFrame;
    };
    const Case cases[] = {
        {30, 0, 9, 0, false},    // (180 - 30 - 1) / 15 = 9 of the first gauge
        {175, 0, 0, 0, false},   // (180 - 175 - 1) / 15 = 0
        {183, 0, 12, 0, false},  // past the threshold, 183 / 3 odd: blinking full
        {186, 0, 0, 0, false},   // 186 / 3 even: dark
        {100, 4, 0, 7, true},    // stage two: (230 - 100 - 1) / 12 = 10, at most N2 - 1
        {0, 4, 0, 0, false},     // stage two without a boost: nothing
    };
    // boostLength is set after NewCar so every case uses 230 for the stage-two count.
    for (const Case& c : cases) {
        NewCar(0).boostCounter = c.t;
        car.boostStageTwoCounter = c.u;
        car.boostLength = 230;
        DrawCockpitPanel(car);
        EXPECT_EQ(CountOf(t.model, t.gauge.first, t.gauge.count), c.first) << "t " << c.t << " u " << c.u;
        EXPECT_EQ(CountOf(t.model, t.second.first, t.second.count), c.second) << "t " << c.t << " u " << c.u;
        EXPECT_EQ(IndexOf(MakePartHandle(t.model, panel::kT0SecondBoost)) >= 0, c.secondFrame) << "t " << c.t << " u " << c.u;
        Clear();
    }
}

// Machine 4 lights exactly one part of its gear range, the one for gear 3.
TEST_F(CockpitPanel, GearsShowAsPartsOrAsDigits) {
    const CPanelTables& t = *PanelTables(panel::kType4);
    NewCar(4).gear = 3;
    DrawCockpitPanel(car);
    EXPECT_GE(IndexOf(t.gears.Part(t.model, 3)), 0);
    EXPECT_EQ(CountOf(t.model, t.gears.first, t.gears.count), 1);
    Clear();
    NewCar(10).gear = 4;
    DrawCockpitPanel(car);
    EXPECT_GE(IndexOf(DigitMesh(DigitTable::B, 5)), 0) << "gear + 1 in digits of table B";
}

// Three charges on machine 2 place three marks 0.7 apart, the first at −27 + 19.2 + 0.7 = −7.1.
TEST_F(CockpitPanel, StockMarkRowGrowsToTheRightOneMarkAStock) {
    NewCar(2).boostCharges = 3;
    DrawCockpitPanel(car);
    std::vector<float> xs;
    for (int i = 0; i < DrawBucketCount(kOverlay); ++i)
        if (DrawBucketPart(kOverlay, i) == MakePartHandle(panel::kType2, panel::kT2StockMark)) xs.push_back(DrawBucketMatrix(kOverlay, i).m[3][0]);
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_NEAR(xs[0], -27 + 19.2f + 0.7f, 1e-4f);
    EXPECT_NEAR(xs[2] - xs[1], 0.7f, 1e-4f);
}

}  // namespace
