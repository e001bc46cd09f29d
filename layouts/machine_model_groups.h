#pragma once
// The machines' model groups, one a body type: a first list, always loaded with the group, and a
// second list (the transformation frames), loaded only with the extra-models flag. The start-up
// loader loads every group; a race keeps only the groups of its machines, and the screens that
// show every machine load them all again. A model may sit in more than one group.

#include <span>

#include "layouts/car_model_set.h"

struct ModelGroup {
    std::span<const int> first;   // always loaded
    std::span<const int> second;  // loaded only with the extra-models flag; may be empty
};

namespace machine_models {

inline constexpr int kGroup0[] = {100, 5}, kGroup0Extra[] = {101};
inline constexpr int kGroup1[] = {102, 8}, kGroup1Extra[] = {103};
inline constexpr int kGroup2[] = {104, 11}, kGroup2Extra[] = {105};
inline constexpr int kGroup3[] = {12, 14};
inline constexpr int kGroup4[] = {106, 17}, kGroup4Extra[] = {107};
inline constexpr int kGroup5[] = {108, 20}, kGroup5Extra[] = {109};
inline constexpr int kGroup6[] = {110, 8}, kGroup6Extra[] = {111};
inline constexpr int kGroup7[] = {112, 26}, kGroup7Extra[] = {113};
inline constexpr int kGroup8[] = {116, 35}, kGroup8Extra[] = {117};
inline constexpr int kGroup9[] = {114, 32}, kGroup9Extra[] = {115};
inline constexpr int kGroup10[] = {118, 119, 122};

// group: {first list, second list}, in load order
inline constexpr ModelGroup kGroups[] = {
    {kGroup0, kGroup0Extra}, {kGroup1, kGroup1Extra}, {kGroup2, kGroup2Extra}, {kGroup3, {}},
    {kGroup4, kGroup4Extra}, {kGroup5, kGroup5Extra}, {kGroup6, kGroup6Extra}, {kGroup7, kGroup7Extra},
    {kGroup8, kGroup8Extra}, {kGroup9, kGroup9Extra}, {kGroup10, {}},
};

}  // namespace machine_models

// The eleven groups, in load order.
constexpr std::span<const ModelGroup> MachineModelGroups() { return machine_models::kGroups; }

// The group of a machine: the one whose first list holds its body model; -1 when none does.
constexpr int MachineModelGroup(int machineType) {
    const int body = MachineBodyModel(machineType);
    for (size_t g = 0; g < std::size(machine_models::kGroups); ++g)
        for (int id : machine_models::kGroups[g].first)
            if (id == body) return int(g);
    return -1;
}

static_assert([] {
    for (int m = 0; m < 15; ++m)
        if (MachineModelGroup(m) < 0) return false;
    return true;
}(), "every machine's body model is in a group");
