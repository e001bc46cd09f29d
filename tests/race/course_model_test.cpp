// The course a player sees is the course the cars collide with: every corner of every ground
// polygon is a vertex of the course's visual model at the height its plane gives, and every wall
// point is there at its top.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "race/course_data.h"
#include "render/asset_tables.h"
#include "core/data_file.h"
#include "render/x_file.h"
#include "tests/support/game_data.h"

namespace {

std::optional<XMesh> LoadPart0(int modelId) {
    for (const ModelTableRow& row : ModelTable()) {
        if (row.modelId != modelId || row.parts.empty()) continue;
        const std::string path = (GameDataDir().parent_path() / row.path).string();
        const auto image = ReadDataFile(path.c_str(), row.key);
        if (!image) return std::nullopt;
        const auto bytes = EntryBytes(*image, row.parts[0]);
        if (!bytes) return std::nullopt;
        return ParseXFile(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())).mesh;
    }
    return std::nullopt;
}

// Mesh heights by x/z, on a 0.01-unit grid.
using HeightMap = std::multimap<std::pair<long, long>, float>;

std::pair<long, long> Key(float x, float z) { return {std::lround(x * 100), std::lround(z * 100)}; }

// A vertex within 0.01 of (x, z) at height y; neighbouring grid cells are looked at too, since the
// model file rounds positions to four decimals.
bool HasVertex(const HeightMap& map, float x, float z, float y) {
    const auto [kx, kz] = Key(x, z);
    for (long dx = -1; dx <= 1; ++dx)
        for (long dz = -1; dz <= 1; ++dz) {
            const auto [first, last] = map.equal_range({kx + dx, kz + dz});
            for (auto it = first; it != last; ++it)
                if (std::fabs(it->second - y) < 0.05f) return true;
        }
    return false;
}

class CourseModel : public testing::TestWithParam<int> {};

TEST_P(CourseModel, VisualModelIsTheCollisionGround) {
    const CCourseData& course = GetCourseData(GetParam());
    const std::optional<XMesh> mesh = LoadPart0(kCourseVisualModels[size_t(GetParam())]);
    ASSERT_TRUE(mesh.has_value());
    HeightMap heights;
    for (const XVertex& v : mesh->vertices) heights.insert({Key(v.position[0], v.position[2]), v.position[1]});

    for (const auto* list : {&course.groundGroups, &course.fallbackGroups})
        for (const CGroundGroup& group : *list)
            for (const CGroundPolygon& polygon : group.polygons)
                for (const CPointXZ& v : polygon.vertices) {
                    const float y = -(polygon.a * v.x + polygon.c * v.z + polygon.d) / polygon.b;
                    EXPECT_TRUE(HasVertex(heights, v.x, v.z, y)) << v.x << "," << v.z << " at " << y;
                }
    for (const CWall& wall : course.walls)
        for (const CWallPoint& p : wall.points) EXPECT_TRUE(HasVertex(heights, p.x, p.z, p.y)) << p.x << "," << p.z;
}

TEST_P(CourseModel, MapModelExistsWhereTheCourseHasAMap) {
    const int map = kCourseMapModels[size_t(GetParam())];
    if (map < 0) GTEST_SKIP() << "no map on this course";
    const std::optional<XMesh> mesh = LoadPart0(map);
    ASSERT_TRUE(mesh.has_value());
    // Flat at world scale: the map's extent is the course's.
    float minX = 1e30f, maxX = -1e30f;
    for (const XVertex& v : mesh->vertices) {
        minX = std::min(minX, v.position[0]);
        maxX = std::max(maxX, v.position[0]);
    }
    float courseMin = 1e30f, courseMax = -1e30f;
    for (const CWall& wall : GetCourseData(GetParam()).walls)
        for (const CWallPoint& p : wall.points) {
            courseMin = std::min(courseMin, p.x);
            courseMax = std::max(courseMax, p.x);
        }
    EXPECT_NEAR(minX, courseMin, 1.0f);
    EXPECT_NEAR(maxX, courseMax, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(AllCourses, CourseModel, testing::Range(0, kCourseCount),
                         [](const testing::TestParamInfo<int>& info) { return "Course" + std::to_string(info.param); });

}  // namespace
