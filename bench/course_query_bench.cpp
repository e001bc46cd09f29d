// Cost of one ground-height query and one wall test on the course with the most course points,
// at places a car really is: on the course points, and moving one fast step from each.

#include <benchmark/benchmark.h>

#include <vector>

#include "race/course_data.h"
#include "race/course_queries.h"

namespace {

const CCourseData& LargestCourse() {
    const CCourseData* largest = &GetCourseData(0);
    for (const CCourseData& course : CourseTable())
        if (course.points.size() > largest->points.size()) largest = &course;
    return *largest;
}

// Points across the road at every course point.
std::vector<Vec3> Probes(const CCourseData& course) {
    std::vector<Vec3> probes;
    const size_t n = course.points.size();
    for (size_t i = 0; i < n; ++i) {
        const CCoursePoint& p = course.points[i];
        const CCoursePoint& q = course.points[(i + 1) % n];
        for (float side : {-120.0f, 0.0f, 120.0f})
            probes.push_back({p.x + (q.z - p.z) / 150 * side, 0, p.z - (q.x - p.x) / 150 * side});
    }
    return probes;
}

void BM_GroundHeightQuery(benchmark::State& state) {
    const CCourseData& course = LargestCourse();
    const std::vector<Vec3> probes = Probes(course);
    size_t i = 0;
    for (auto _ : state) {
        float height;
        Vec3 normal;
        benchmark::DoNotOptimize(QueryGroundHeight(course, probes[i], height, normal));
        benchmark::DoNotOptimize(height);
        i = (i + 1) % probes.size();
    }
}
BENCHMARK(BM_GroundHeightQuery);

void BM_WallTest(benchmark::State& state) {
    const CCourseData& course = LargestCourse();
    const std::vector<Vec3> probes = Probes(course);
    size_t i = 0;
    for (auto _ : state) {
        const Vec3& p = probes[i];
        const CPointXZ from{p.x, p.z}, to{p.x + 20, p.z + 20};  // a step of about 600 km/h
        CPointXZ hit, direction;
        benchmark::DoNotOptimize(TestWallCollision(course, from, to, hit, direction));
        i = (i + 1) % probes.size();
    }
}
BENCHMARK(BM_WallTest);

}  // namespace
