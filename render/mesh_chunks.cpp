#include "render/mesh_chunks.h"

#include <algorithm>

namespace {

// The view volume is widened by this fraction of w on the sides, more than the half-pixel shift the
// device gives geometry on viewports of 20 pixels and more, and by a little in depth, more than the
// rounding that tells a product of matrices from the matrices applied in turn.
constexpr float kViewMargin = 0.05f;
constexpr float kDepthMargin = 1e-4f;

struct Box {
    std::array<float, 3> min{}, max{};
    bool empty = true;
    void Add(const std::array<float, 3>& p) {
        for (size_t i = 0; i < 3; ++i) {
            min[i] = empty ? p[i] : std::min(min[i], p[i]);
            max[i] = empty ? p[i] : std::max(max[i], p[i]);
        }
        empty = false;
    }
};

}  // namespace

std::vector<MeshChunk> ChunkSubset(std::span<const std::array<float, 3>> positions, std::span<const uint32_t> indices,
                                   int firstIndex, int triangleCount) {
    if (firstIndex < 0 || triangleCount <= 0 || size_t(firstIndex) + size_t(triangleCount) * 3 > indices.size()) return {};
    const auto corners = indices.subspan(size_t(firstIndex), size_t(triangleCount) * 3);
    Box whole;
    for (uint32_t i : corners) {
        if (i >= positions.size()) return {};
        whole.Add(positions[i]);
    }
    const float extent = std::max({whole.max[0] - whole.min[0], whole.max[1] - whole.min[1], whole.max[2] - whole.min[2]});
    if (extent < kChunkedMeshExtent) return {};

    std::vector<MeshChunk> chunks;
    for (int first = 0; first < triangleCount; first += kChunkTriangles) {
        const int count = std::min(kChunkTriangles, triangleCount - first);
        Box box;
        for (size_t c = size_t(first) * 3; c < size_t(first + count) * 3; ++c) box.Add(positions[corners[c]]);
        chunks.push_back({firstIndex + first * 3, count, box.min, box.max});
    }
    return chunks;
}

bool BoxOutsideView(const std::array<float, 3>& min, const std::array<float, 3>& max, const gfx::Matrix& clip) {
    // Each corner in clip space, and which sides of the widened volume it lies beyond; the box is
    // outside when all eight corners lie beyond one side (the volume and the box are convex).
    unsigned beyondAll = 0x3F;
    for (int corner = 0; corner < 8 && beyondAll; ++corner) {
        const float p[3] = {(corner & 1) ? max[0] : min[0], (corner & 2) ? max[1] : min[1], (corner & 4) ? max[2] : min[2]};
        float c[4];
        for (int j = 0; j < 4; ++j) c[j] = p[0] * clip(0, j) + p[1] * clip(1, j) + p[2] * clip(2, j) + clip(3, j);
        const float wide = c[3] * (1 + kViewMargin);
        unsigned beyond = 0;
        if (c[0] > wide) beyond |= 1;
        if (c[0] < -wide) beyond |= 2;
        if (c[1] > wide) beyond |= 4;
        if (c[1] < -wide) beyond |= 8;
        if (c[2] > c[3] * (1 + kDepthMargin)) beyond |= 16;
        if (c[2] < -kDepthMargin * c[3]) beyond |= 32;
        beyondAll &= beyond;
    }
    return beyondAll != 0;
}
