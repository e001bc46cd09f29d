/*
 * Queues the current course's scenery list, its moving object and the course map, all through the
 * shared matrix stack. DrawCourseScenery wraps the list and object in one push and pop. ItemOf
 * turns each list entry into a draw item. The course-3 flying object lives in file state:
 * ResetCourseMovingObject sets it, and each scenery draw moves it one step. DrawCourseMap loads
 * the inverse view first, so the map and its markers sit in camera space.
 */
#include "screens/race/course_scenery.h"

#include <cmath>

#include "core/scene_state.h"
#include "race/racer.h"
#include "render/matrix_stack.h"
#include "screens/race/camera.h"

namespace {

using namespace scenery_lists;

constexpr float kPi = 3.14159265f;
// The model goes in the top 8 bits and the part in the low 24, so Part(0x37, 0) is 0x37000000.
constexpr uint32_t Part(int model, int part) { return uint32_t(model) << 24 | uint32_t(part); }

// The counts every course's list has.
constexpr size_t kListCounts[kCourseCount] = {6, 8, 17, 20, 20, 24, 10, 20, 16, 9, 20, 1};
constexpr bool CountsMatch() {
    for (int c = 0; c < kCourseCount; ++c)
        if (kLists[size_t(c)].size() != kListCounts[c]) return false;
    return true;
}
// If a course list changes length without kListCounts changing too, the build fails here.
static_assert(CountsMatch());

// x, y, z in camera space, scale, turn factor (x pi about y), map model (0 = none)
constexpr CCourseMapRow kMapRows[kCourseCount] = {
    {12000, -4000, -30000, 0.5f, 0, 0},
    {12000, -4000, -30000, 0.5f, 0, 0},
    {20700, -5800, -43600, 0.5f, 0.2f, Part(0x37, 0)},
    {19600, -5200, -39800, 0.5f, 0.23f, Part(0x3B, 0)},
    {17900, -5100, -39600, 0.5f, 0.17f, Part(0x43, 0)},
    {18600, -4700, -43600, 0.5f, 0.12f, Part(0x47, 0)},
    {13700, -3900, -35000, 0.36f, 0.14f, Part(0x4B, 0)},
    {14800, -4300, -33700, 0.5f, 0.19f, Part(0x4F, 0)},
    {15400, -4700, -35000, 0.5f, 0.15f, Part(0x5A, 0)},
    {14800, -4900, -35000, 0.5f, 0.2f, Part(0x56, 0)},
    {16900, -3700, -35000, 0.5f, 0.28f, Part(0x5E, 0)},
    {12000, -4000, -30000, 0.5f, 0, 0},
};

// Passing objects of courses 4-6: x, turn about y, part of the passing-object model; they fly at
// height 1261 along z with the scene's step counter.
struct PassingRow {
    float x, zStart, turn;
    int part;
};
constexpr float kPassingHeight = 1261;
// Indexed by course - 4, so row 0 belongs to course 4.
constexpr PassingRow kPassing[3] = {{-10115, -6689, -0.9424778f, 0}, {-4836, -9800, 0, 2}, {10115, -6689, 4.0840704f, 1}};

// The flying object of course 3.
constexpr int kFlyingCourse = 3;
// After this many draws since reset, the object neither moves nor draws.
constexpr int kFlyingLastFrame = 1080;
constexpr CDrawItem kFlyingBody{Part(kPassingModel, 0x13), 0, 0, 0, 0};
constexpr CDrawItem kFlyingLightA{Part(kPassingModel, 0x15), kItemAlsoGlare, 0, 0, 0};
constexpr CDrawItem kFlyingLightB{Part(kPassingModel, 0x14), 0, 0, 0, 0};

CFlyingObject g_flying{};

constexpr uint32_t kOwnMarker = Part(kMarkerModel, 0), kMarkerA = Part(kMarkerModel, 1), kMarkerB = Part(kMarkerModel, 2);

// The rotation of the yaw-pitch-roll helper: roll about z, then pitch about x, then yaw about y.
Matrix YawPitchRoll(float yaw, float pitch, float roll) {
    return MatrixRotationZ(roll) * MatrixRotationX(pitch) * MatrixRotationY(yaw);
}

void DrawFlyingObject() {
    CFlyingObject& f = g_flying;
    // The pre-increment makes the first draw after reset frame 1.
    if (++f.frame > kFlyingLastFrame) return;
    f.position = f.position + f.velocity;
    const Vec3& v = f.velocity;
    PushMatrix();
    TranslateTopByVector(f.position);
    // From the reset velocity (0, 0.2, 4.259259), v.z + 0.5 is 4.759, so yaw is atan2(-4.759, 0) =
    // -pi/2 and pitch is atan2(-0.2, 4.759), about -0.042.
    MultiplyTopMatrix(YawPitchRoll(std::atan2(-(v.z + 0.5f), v.x), std::atan2(-v.y, v.z + 0.5f), 0));
    RotateTopY(kPi);
    ScaleTopUniform(2.0f);
    QueueModelPart(kFlyingBody);
    // Light A, which also carries the glare flag, shows in frames 60-119, 180-239 and so on; light
    // B shows in the others.
    QueueModelPart((f.frame / 60) % 2 == 1 ? kFlyingLightA : kFlyingLightB);
    PopMatrix();
}

CDrawItem ItemOf(int course, size_t index) {
    const CSceneryItem& item = kLists[size_t(course)][index];
    // Entry 0 is the course model; entry i is part i - 1 of the scenery model, so list order must
    // follow that model's part numbers.
    const uint32_t part = index == 0 ? Part(kCourseVisualModels[size_t(course)], 0)
                                     : Part(kSceneryModels[size_t(course)], int(index) - 1);
    return {part, item.flags, item.uRate, item.vRate, item.alpha};
}

}  // namespace

std::array<int, 3> CourseModels(int course) {
    const int c = ValidCourse(course);
    return {kCourseVisualModels[size_t(c)], kSceneryModels[size_t(c)],
            kCourseMapModels[size_t(c)] >= 0 ? kCourseMapModels[size_t(c)] : kCourseVisualModels[size_t(c)]};
}

const CCourseMapRow& CourseMapRow(int course) { return kMapRows[size_t(ValidCourse(course))]; }
const CFlyingObject& FlyingObject() { return g_flying; }

// Over the 1080 frames the object runs from z -3000 to -3000 + 1080 * 4.259259 = 1600, and from y
// 700 to 916.
void ResetCourseMovingObject() { g_flying = {0, {0, 0.2f, 4.259259f}, {-10500, 700, -3000}}; }

void DrawCourseScenery() {
    const int course = SceneState().race.course;
    // ItemOf indexes the lists without ValidCourse, so a bad course must stop here.
    if (course < 0 || course >= kCourseCount) return;
    PushMatrix();
    for (size_t i = 0; i < kLists[size_t(course)].size(); ++i) QueueModelPart(ItemOf(course, i));
    if (course >= 4 && course <= 6) {
        const PassingRow& row = kPassing[course - 4];
        // At 0.1 per frame, the object moves 100 units along z every 1000 frames.
        TranslateTop(row.x, kPassingHeight, float(SceneState().frameCounter) * 0.1f + row.zStart);
        RotateTopY(row.turn);
        QueueMesh(Part(kPassingModel, row.part));
    } else if (course == kFlyingCourse) {
        DrawFlyingObject();
    }
    PopMatrix();
}

void DrawCourseMap(std::span<const int32_t, 8> racerStates) {
    const CCourseMapRow& row = CourseMapRow(SceneState().race.course);
    // Rows with model 0 (courses 0, 1 and 11) draw no map and no markers.
    if (row.model == 0) return;
    PushMatrix();
    LoadTopMatrix(GetInverseViewMatrix());
    TranslateTop(row.x, row.y, row.z);
    // The quarter turn about x comes before the course's turn and the scale, so both apply in the
    // map's own frame.
    RotateTopX(kPi / 2);
    RotateTopY(row.turn * kPi);
    ScaleTopUniform(row.scale);
    QueueMesh(row.model);
    const int local = SceneState().race.localRacer;
    for (int slot = 0; slot < kRacerCount; ++slot) {
        uint32_t marker = 0;
        float size = 0.5f;
        // The local slot always gets its own marker at full size, whatever its state; the others
        // use half size.
        if (slot == local) {
            marker = kOwnMarker;
            size = 1.0f;
        } else if (racerStates[size_t(slot)] == 1 || racerStates[size_t(slot)] == 3) {
            marker = kMarkerA;
        } else if (racerStates[size_t(slot)] == 2) {
            marker = kMarkerB;
        }
        if (marker == 0) continue;
        PushMatrix();
        TranslateTopByVector(Racers()[size_t(slot)].GetCar().position);
        // The lift of 100 units is applied before the marker scale but inside the map's scale.
        TranslateTop(0, 100, 0);
        ScaleTopUniform(size);
        QueueMesh(marker);
        PopMatrix();
    }
    PopMatrix();
}
