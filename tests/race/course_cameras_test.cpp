// Checks the generated director tables of every course against what the director relies on and
// what a viewer would see: zone rows in lap order naming existing placed cameras, record 0 as the
// start camera, eyes above the ground, and cameras that follow the car seeing it over the walls
// from where they film.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "race/course_cameras.h"
#include "race/course_data.h"
#include "race/course_queries.h"

namespace {

// The share of what a following camera films that it may lose behind a wall.
constexpr float kMaxHiddenShare = 0.1f;
// The car is about this many course points into a zone when the zone's camera is taken (the
// director shows a car shot first).
constexpr int kPointsBeforeTheCamera = 6;

// True when the sight line from eye to target passes below the top of a wall it crosses, or
// reaches a tunnel point from outside its walls.
bool SightBlocked(const CCourseData& course, const Vec3& eye, const Vec3& target, bool targetInTunnel) {
    const CPointXZ p{eye.x, eye.z}, q{target.x, target.z};
    const float across = std::hypot(q.x - p.x, q.z - p.z);
    for (const CWall& wall : course.walls) {
        const size_t n = wall.points.size();
        for (size_t i = 0; i < n; ++i) {
            const CWallPoint& a = wall.points[i];
            const CWallPoint& b = wall.points[(i + 1) % n];
            CPointXZ meet;
            if (!IntersectSegments2D(p, q, {a.x, a.z}, {b.x, b.z}, meet)) continue;
            if (targetInTunnel) return true;
            const float t = across > 0 ? std::hypot(meet.x - p.x, meet.z - p.z) / across : 0;
            const float edge = std::hypot(b.x - a.x, b.z - a.z);
            const float s = edge > 0 ? std::hypot(meet.x - a.x, meet.z - a.z) / edge : 0;
            const float top = a.y + (b.y - a.y) * s;
            if (eye.y + (target.y - eye.y) * t < top) return true;
        }
    }
    return false;
}

class CourseCameras : public testing::TestWithParam<int> {
protected:
    const CCourseData& course = GetCourseData(GetParam());
    const CCourseCameras& cameras = GetCourseCameras(GetParam());
};

TEST_P(CourseCameras, ZonesRunInLapOrderAndNameThePlacedCameras) {
    if (course.courseFlag == 1) {
        EXPECT_TRUE(cameras.records.empty() && cameras.zones.empty()) << "the test track has no placed cameras";
        return;
    }
    ASSERT_FALSE(cameras.records.empty());
    ASSERT_LE(cameras.records.size(), 70u);
    const CCameraRecord& start = cameras.records[0];
    EXPECT_TRUE(start.shotType == kShotPlaced || start.shotType == kShotPlacedFixed);
    EXPECT_GE(start.panLength, 200);
    EXPECT_LE(start.panLength, 400);
    for (const CCameraRecord& r : cameras.records) {
        EXPECT_GE(r.shotType, kShotPlaced);
        EXPECT_LE(r.shotType, kShotPlacedFixed);
        EXPECT_GE(r.panLength, 0);
        EXPECT_GT(r.fieldOfView, 5);
        EXPECT_LT(r.fieldOfView, 90);
    }
    ASSERT_FALSE(cameras.zones.empty());
    const int points = int(course.points.size());
    EXPECT_GT(cameras.zones.front().from, 0) << "the start line is record 0's";
    EXPECT_EQ(cameras.zones.back().to, 999);
    int next = cameras.zones.front().from;
    for (const CCameraZone& z : cameras.zones) {
        EXPECT_EQ(z.from, next) << "zones follow each other without gap or overlap";
        EXPECT_LE(z.from, z.to);
        EXPECT_LT(z.from, points);
        ASSERT_GE(z.entryCount, 1);
        ASSERT_LE(z.entryCount, kMaxZoneEntries);
        for (int i = 0; i < z.entryCount; ++i) {
            EXPECT_GT(z.entries[size_t(i)], 0);
            EXPECT_LT(z.entries[size_t(i)], int(cameras.records.size()));
        }
        next = z.to + 1;
    }
}

TEST_P(CourseCameras, EyesStandAboveTheGround) {
    for (size_t i = 0; i < cameras.records.size(); ++i) {
        const CCameraRecord& r = cameras.records[i];
        for (const Vec3& eye : {r.eyeStart, r.eyeEnd, (r.eyeStart + r.eyeEnd) * 0.5f}) {
            float height;
            Vec3 normal;
            if (QueryGroundHeight(course, eye, height, normal) == kGroundFound ||
                QueryFallbackGroundHeight(course, eye, height, normal) == kGroundFound) {
                EXPECT_GE(eye.y, height + 5) << "record " << i;
            }
        }
    }
}

TEST_P(CourseCameras, FollowingCamerasSeeTheCarOverTheWalls) {
    const int points = int(course.points.size());
    for (const CCameraZone& z : cameras.zones) {
        const int last = std::min(z.to, points - 1);
        for (int e = 0; e < z.entryCount; ++e) {
            const CCameraRecord& r = cameras.records[size_t(z.entries[size_t(e)])];
            if (r.shotType == kShotPlacedFixed) continue;
            int hidden = 0;
            const int first = std::min(z.from + kPointsBeforeTheCamera, last);
            for (int i = first; i <= last; ++i) {
                const CCoursePoint& p = course.points[size_t(i)];
                const float x = r.panLength > 0 ? std::min(1.0f, float(i - first) / float(last - first + 1)) : 0;
                const Vec3 eye = r.eyeStart + (r.eyeEnd - r.eyeStart) * x;
                if (SightBlocked(course, eye, {p.x, p.y + 8, p.z}, p.marker == kMarkerTunnel)) ++hidden;
                EXPECT_LT(Length(Vec3{p.x, p.y, p.z} - eye), 6000) << "point " << i;
            }
            EXPECT_LE(hidden, int(kMaxHiddenShare * float(last - first + 1)))
                << "zone " << z.from << "-" << z.to << ", record " << z.entries[size_t(e)];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCourse, CourseCameras, testing::Range(0, kCourseCount));

}  // namespace
