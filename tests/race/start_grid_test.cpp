// The start grid faces along the course whatever way the start straight runs.

#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "race/course_data.h"

namespace {

TEST(StartGrid, SlotsFaceAlongTheStartStraightAndLineUpBehindTheLine) {
    // Direction of travel from the point before the start line to the start line.
    struct Case {
        float dx, dz;
    };
    for (const Case c : {Case{1, 0}, Case{-1, 0}, Case{0, 1}, Case{0, -1}, Case{0.6f, -0.8f}}) {
        const float length = std::hypot(c.dx, c.dz);
        const std::array<CCoursePoint, 3> points = {{
            {1000, 0, 2000, kMarkerStartLine},
            {1000 + 5000 * c.dx, 0, 2000 + 5000 * c.dz, kMarkerNone},
            {1000 - 5000 * c.dx, 0, 2000 - 5000 * c.dz, kMarkerNone},
        }};
        CCourseData course{};
        course.points = points;
        for (int slot = 0; slot < 8; ++slot) {
            const CGridSlot grid = StartGridSlot(course, slot);
            // A car moves along (-sin yaw, -cos yaw).
            EXPECT_NEAR((-std::sin(grid.yaw) * c.dx - std::cos(grid.yaw) * c.dz) / length, 1, 1e-5)
                << "direction (" << c.dx << ", " << c.dz << ") slot " << slot;
            const float along = ((grid.position.x - 1000) * c.dx + (grid.position.z - 2000) * c.dz) / length;
            EXPECT_NEAR(along, -kGridOffsets[slot].z, 1e-2) << "direction (" << c.dx << ", " << c.dz << ") slot " << slot;
        }
    }
}

}  // namespace
