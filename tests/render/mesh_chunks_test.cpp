// Chunks of wide meshes: runs of consecutive triangles with their boxes, the view test that leaves
// a box out only when it lies wholly outside the view, and a chunked subset drawn with only the
// runs in view, neighbouring runs as one draw.

#include "render/mesh_chunks.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/math.h"
#include "render/device_resources.h"
#include "render/projection.h"
#include "render/render_device.h"
#include "tests/support/recording_device.h"

namespace {

using P = std::array<float, 3>;

// A row of `count` triangles along x, one every `step` units, each a unit high in y.
struct Row {
    std::vector<P> positions;
    std::vector<uint32_t> indices;
    Row(int count, float step) {
        for (int t = 0; t < count; ++t) {
            const float x = float(t) * step;
            for (const P& p : {P{x, 0, 0}, P{x + 1, 0, 0}, P{x, 1, 0}}) {
                indices.push_back(uint32_t(positions.size()));
                positions.push_back(p);
            }
        }
    }
};

TEST(MeshChunks, WideSubsetsAreCutIntoRunsOfTrianglesInOrderWithTheirBoxes) {
    const Row row(200, 20);  // 4000 units wide
    const std::vector<MeshChunk> chunks = ChunkSubset(row.positions, row.indices, 0, 200);
    ASSERT_EQ(chunks.size(), size_t((200 + kChunkTriangles - 1) / kChunkTriangles));
    int next = 0;
    for (const MeshChunk& c : chunks) {
        EXPECT_EQ(c.firstIndex, next * 3) << "runs follow each other";
        next += c.triangleCount;
        const float firstX = float(c.firstIndex / 3) * 20;
        EXPECT_EQ(c.min, (P{firstX, 0, 0}));
        EXPECT_EQ(c.max, (P{float(c.firstIndex / 3 + c.triangleCount - 1) * 20 + 1, 1, 0}));
    }
    EXPECT_EQ(chunks.back().triangleCount, 200 - int(chunks.size() - 1) * kChunkTriangles);
    EXPECT_EQ(next, 200) << "every triangle in one run";

    // A subset further on in the index list keeps its own first index.
    const std::vector<MeshChunk> later = ChunkSubset(row.positions, row.indices, 150 * 3, 50);
    EXPECT_TRUE(later.empty()) << "50 triangles spanning 1000 units are drawn whole";
    const std::vector<MeshChunk> tail = ChunkSubset(row.positions, row.indices, 30 * 3, 170);
    ASSERT_FALSE(tail.empty());
    EXPECT_EQ(tail.front().firstIndex, 90);

    const Row narrow(200, 5);  // 1000 units
    EXPECT_TRUE(ChunkSubset(narrow.positions, narrow.indices, 0, 200).empty());
    Row broken(200, 20);
    broken.indices[7] = 600;  // no such vertex
    EXPECT_TRUE(ChunkSubset(broken.positions, broken.indices, 0, 200).empty());
    EXPECT_TRUE(ChunkSubset(row.positions, row.indices, 3, 200).empty()) << "the range leaves the index list";
}

// The camera at the origin looking down -z, 90 degrees wide, near 5, far 1000.
gfx::Matrix Camera() {
    return ToDeviceMatrix(MatrixLookAtRH({0, 0, 0}, {0, 0, -1}, {0, 1, 0}) *
                          MatrixPerspectiveFovRH(kPiF / 2, 1, 5, 1000));
}

TEST(MeshChunks, BoxesAreLeftOutOnlyWhollyOutsideTheView) {
    struct Case {
        P min, max;
        bool outside;
        const char* what;
    };
    const Case cases[] = {
        {{-10, -10, -110}, {10, 10, -90}, false, "ahead"},
        {{-10, -10, 20}, {10, 10, 40}, true, "behind"},
        {{-300, -10, -110}, {-150, 10, -90}, true, "to the left"},
        {{150, -10, -110}, {300, 10, -90}, true, "to the right"},
        {{-10, 150, -110}, {10, 300, -90}, true, "above"},
        {{-10, -10, -1500}, {10, 10, -1200}, true, "beyond the far plane"},
        {{-10, -10, -3}, {10, 10, -1}, true, "before the near plane"},
        {{-300, -10, -110}, {-50, 10, -90}, false, "across the left edge"},
        {{-10, -10, -2000}, {10, 10, 2000}, false, "through the eye, far behind to far ahead"},
        {{-103, -10, -100}, {-101, 10, -100}, false, "just outside the left edge, within the margin"},
        {{-1000, -1000, -500}, {1000, 1000, 500}, false, "around the camera"},
    };
    for (const Case& c : cases) EXPECT_EQ(BoxOutsideView(c.min, c.max, Camera()), c.outside) << c.what;
}

TEST(MeshChunks, ChunkedSubsetDrawsOnlyItsRunsInViewNeighboursTogether) {
    fake::RecordingDevice device;
    ScopedRenderDevice scoped{&device};
    // Four runs of triangles side by side along x in order, one triangle every 50 units from
    // x = -100 k (k the triangles of a run), so that the second run ends just left of x = 0 and
    // the third starts there, 100 units in front of the camera.
    std::vector<P> positions;
    std::vector<uint32_t> indices;
    for (int t = 0; t < 4 * kChunkTriangles; ++t) {
        const float x = float(t - 2 * kChunkTriangles) * 50;
        for (const P& p : {P{x, 0, -100}, P{x + 1, 0, -100}, P{x, 1, -100}}) {
            indices.push_back(uint32_t(positions.size()));
            positions.push_back(p);
        }
    }
    std::vector<MeshSubset> subsets{{0, int(indices.size() / 3), ChunkSubset(positions, indices, 0, int(indices.size() / 3))}};
    ASSERT_EQ(subsets[0].chunks.size(), 4u);
    const gfx::VertexBufferId vb = device.CreateVertexBuffer(gfx::VertexFormat::PositionColorTex, int(positions.size()));
    const gfx::IndexBufferId ib = device.CreateIndexBuffer(int(indices.size()));
    const DeviceMesh mesh(device, gfx::VertexFormat::PositionColorTex, vb, ib, std::move(subsets));

    // Looking down -z from x = 0: the view spans x -100..100 at the row's depth, across the
    // second and third runs.
    device.SetTransform(gfx::TransformKind::View, ToDeviceMatrix(MatrixLookAtRH({0, 0, 0}, {0, 0, -1}, {0, 1, 0})));
    device.SetTransform(gfx::TransformKind::Projection, ToDeviceMatrix(MatrixPerspectiveFovRH(kPiF / 2, 1, 5, 1000)));
    const gfx::Matrix clip = DrawClipMatrix(device);
    mesh.DrawSubset(0, &clip);
    ASSERT_EQ(device.draws.size(), 1u) << "the two runs in view as one draw";
    EXPECT_EQ(device.draws[0].firstIndex, kChunkTriangles * 3);
    EXPECT_EQ(device.draws[0].primitiveCount, 2 * kChunkTriangles);

    // Turned round, nothing is in view; without a clip matrix the subset is drawn whole.
    device.draws.clear();
    device.SetTransform(gfx::TransformKind::View, ToDeviceMatrix(MatrixLookAtRH({0, 0, 0}, {0, 0, 1}, {0, 1, 0})));
    const gfx::Matrix behind = DrawClipMatrix(device);
    mesh.DrawSubset(0, &behind);
    EXPECT_TRUE(device.draws.empty());
    mesh.DrawSubset(0);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].primitiveCount, 4 * kChunkTriangles);
}

// While a technique draws, the effect's matrices place the mesh.
TEST(MeshChunks, ClipMatrixFollowsTheEffectWhileATechniqueDraws) {
    fake::RecordingDevice device;
    std::string error;
    ASSERT_TRUE(device.LoadEffect(error));
    const gfx::Matrix moved = ToDeviceMatrix(MatrixTranslation(0, 0, -500));
    device.SetEffectMatrix(gfx::EffectMatrix::World, moved);
    EXPECT_EQ(DrawClipMatrix(device), gfx::Matrix{}) << "no technique: the device's own transforms";
    device.SetTechnique(gfx::Technique::PerPixel);
    EXPECT_EQ(DrawClipMatrix(device), moved);
}

}  // namespace
