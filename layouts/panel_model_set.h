#pragma once
// The cockpit panels' models: for each panel model the runs of parts its instruments are built
// from (engine-bar segments, boost-gauge segments, second-boost segments, stock marks, gear
// parts) and the single parts the panel drawer names. The panel drawer reads these tables and the
// content builder makes exactly these parts, each placed in its layer's own frame.
//
// Layer frames are camera space: x right, y up, the panel in front of the eye at negative z.

#include <array>
#include <cstdint>

#include "render/draw2d.h"

// A run of consecutive parts of one model.
struct CPanelRun {
    int first = 0, count = 0;
    constexpr uint32_t Part(int model, int i) const { return uint32_t(model) << 24 | uint32_t(first + i); }
};

// A place in camera space.
struct CPanelPlace {
    float x, y, z;
};

struct CPanelTables {
    int model;
    CPanelRun bar;       // engine-speed bar, segment 0 first
    CPanelRun gauge;     // boost gauge (N1 on the two-phase gauges)
    CPanelRun second;    // second-boost gauge (N2)
    CPanelRun marks;     // stock marks
    CPanelRun gears;     // gear parts, first gear first
    CPanelPlace main;    // the main gauge's layer
    CPanelPlace speed;   // the first of the speed's three digits
    float speedStep;     // from one speed digit to the next
    DigitTable digits;   // the digit meshes of the speed
};

// The digit meshes' size: table A 1.6 wide, tables B and C 1.3; all 2.6 high from their lower
// left corner, facing the eye.
constexpr float DigitWidth(DigitTable table) { return table == DigitTable::A ? 1.6f : 1.3f; }
constexpr float kDigitHeight = 2.6f;

// Panel models by body type: 0x04 (type 0), 0x07 (1, 6), 0x0A (2, 8, 10), 0x0D (3), 0x10 (4, 7),
// 0x13 (5), 0x1F (9).
namespace panel {
inline constexpr int kType0 = 0x04, kType1 = 0x07, kType2 = 0x0A, kType3 = 0x0D, kType4 = 0x10, kType5 = 0x13, kType9 = 0x1F;

// model, bar, gauge, second gauge, stock marks, gears; main layer, speed digits, their step and
// table. The panel models are built around these places: the speed's digits sit in a window of
// the main plate, clear of the bar and the marks.
inline constexpr CPanelTables kTables[] = {
    {kType0, {0x00, 40}, {0x28, 12}, {0x34, 8}, {0x3D, 3}, {0x41, 6}, {-32, -24, -60}, {-24.9f, -19.9f, -58}, 2, DigitTable::A},
    {kType1, {0x29, 40}, {0x01, 12}, {}, {0x0D, 3}, {}, {-29, -22, -55}, {-23.5f, -20.4f, -55}, 2, DigitTable::A},
    {kType2, {66, 40}, {0x01, 12}, {0x14, 8}, {0x0D, 1}, {}, {-27, -20, -50}, {-22, -16, -50}, 2, DigitTable::B},
    {kType3, {0x30, 40}, {0x01, 12}, {}, {0x0D, 3}, {0x10, 7}, {-29, -22, -55}, {-28.6f, -25.8f, -70}, 2, DigitTable::A},
    {kType4, {45, 40}, {0x01, 12}, {}, {0x0D, 3}, {0x10, 7}, {-29, -22, -55}, {-29.8f, -24.7f, -70}, 2, DigitTable::A},
    {kType5, {31, 40}, {0x01, 12}, {}, {0x0D, 3}, {0x10, 7}, {-30, -23, -55}, {-31.5f, -19.6f, -65}, 1.7f, DigitTable::A},
    {kType9, {58, 40}, {0x01, 12}, {}, {0x14, 8}, {0x0D, 7}, {-32, -24, -60}, {-45, -23, -100}, 2, DigitTable::A},
};

// Types 2, 8 and 10 show the gear in digits of table B from here (one digit, in the ones place).
inline constexpr CPanelPlace kT2GearDigit{-13.3f, -13.3f, -43.3f};
inline constexpr float kT2GearDigitStep = 2;
// Type 5's bezel around its main plate has a layer of its own.
inline constexpr CPanelPlace kT5BezelAt{-32, -24, -58};
// Type 3's and type 4's gear parts sit this far from the main layer's origin.
inline constexpr CPanelPlace kT3GearAt{15.7f, 1.1f, 0}, kT4GearAt{12.4f, 0.6f, 0};

// Single parts.
inline constexpr int kBoostFrame = 0x00;  // the boost gauge's frame on every panel
// Type 0.
inline constexpr int kT0Frame = 0x4F, kT0Trim = 0x50, kT0Rim = 0x48, kT0LampMode0 = 0x49, kT0LampOther = 0x47,
                     kT0Label = 0x3C, kT0GearFrame = 0x40, kT0BoostFrame = 0x23, kT0SecondBoost = 0x4A, kT0PartCount = 0x51;
// Types 1 and 6.
inline constexpr int kT1Frame = 0x28, kT1LampMode0 = 0x27, kT1LampOther = 0x26;
// Types 2, 8 and 10 (the model also holds digit tables B, parts 46-55, and C, parts 56-65).
inline constexpr int kT2Frame = 0x11, kT2SecondFrame = 0x12, kT2StockMark = 0x0D;
inline constexpr std::array<int, 4> kT2ModeLamps = {0x0E, 0x0F, 0x10, 0x13};
inline constexpr int kDigitsB = 46, kDigitsC = 56;
// Type 3.
inline constexpr int kT3Frame = 0x2F, kT3LampMode0 = 0x24, kT3LampOther = 0x23;
// Types 4 and 7.
inline constexpr int kT4Frame = 0x2C;
// Type 5.
inline constexpr int kT5Frame = 0x1A, kT5SecondFrame = 0x19, kT5GearFrame = 0x1E;
// Type 9: its parts lie flat and stand up with a quarter turn about x.
inline constexpr int kT9Frame = 0x24, kT9Trim = 0x39, kT9GearFrame = 0x1C;
}  // namespace panel

// The panel tables of a panel model, or null.
constexpr const CPanelTables* PanelTables(int model) {
    for (const CPanelTables& t : panel::kTables)
        if (t.model == model) return &t;
    return nullptr;
}

// The panel model of a machine type; -1 for machines without a panel (11-14).
constexpr int CockpitPanelModel(int machineType) {
    constexpr int kModels[15] = {panel::kType0, panel::kType1, panel::kType2, panel::kType3, panel::kType4,
                                 panel::kType5, panel::kType1, panel::kType4, panel::kType2, panel::kType9,
                                 panel::kType2, -1,            -1,            -1,            -1};
    return machineType >= 0 && machineType < 15 ? kModels[machineType] : -1;
}
