#pragma once
// The cockpit panels' models: for each panel model the runs of parts its instruments are built
// from (engine-bar segments, boost-gauge segments, second-boost segments, stock marks, gear
// parts) and the single parts the panel drawer names. The panel drawer reads these tables and the
// content builder makes exactly these parts, each placed in its layer's own frame.
//
// Layer frames are camera space: x right, y up, the panel in front of the eye at negative z.

#include <array>
#include <cstdint>

// A run of consecutive parts of one model.
struct CPanelRun {
    int first = 0, count = 0;
    constexpr uint32_t Part(int model, int i) const { return uint32_t(model) << 24 | uint32_t(first + i); }
};

struct CPanelTables {
    int model;
    CPanelRun bar;     // engine-speed bar, segment 0 first
    CPanelRun gauge;   // boost gauge (N1 on the two-phase gauges)
    CPanelRun second;  // second-boost gauge (N2)
    CPanelRun marks;   // stock marks
    CPanelRun gears;   // gear parts, first gear first
};

// Panel models by body type: 0x04 (type 0), 0x07 (1, 6), 0x0A (2, 8, 10), 0x0D (3), 0x10 (4, 7),
// 0x13 (5), 0x1F (9).
namespace panel {
inline constexpr int kType0 = 0x04, kType1 = 0x07, kType2 = 0x0A, kType3 = 0x0D, kType4 = 0x10, kType5 = 0x13, kType9 = 0x1F;

// model, bar, gauge, second gauge, stock marks, gears
inline constexpr CPanelTables kTables[] = {
    {kType0, {0x00, 40}, {0x28, 12}, {0x34, 8}, {0x3D, 3}, {0x41, 6}},
    {kType1, {0x29, 40}, {0x01, 12}, {}, {0x0D, 3}, {}},
    {kType2, {66, 40}, {0x01, 12}, {0x14, 8}, {0x0D, 1}, {}},
    {kType3, {0x30, 40}, {0x01, 12}, {}, {0x0D, 3}, {0x10, 7}},
    {kType4, {45, 40}, {0x01, 12}, {}, {0x0D, 3}, {0x10, 7}},
    {kType5, {31, 40}, {0x01, 12}, {}, {0x0D, 3}, {0x10, 7}},
    {kType9, {58, 40}, {0x01, 12}, {}, {0x14, 8}, {0x0D, 7}},
};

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
