#pragma once
// The part names of the six teams' base bodies: parts of draw type 6 keep their normals (and
// stay lit) only under these names. The content builder names the parts from the same list.

#include <array>
#include <string_view>

inline constexpr std::array<std::string_view, 6> kTeamBaseBodyNames = {
    "TEAM_A_BASE", "TEAM_B_BASE", "TEAM_C_BASE", "TEAM_D_BASE", "TEAM_E_BASE", "TEAM_F_BASE",
};
