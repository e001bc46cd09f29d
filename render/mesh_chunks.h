#pragma once
// Pieces of a large static mesh that can be left out of a frame without changing it: each subset
// of a mesh that spreads over a wide area (a course, its ground, the trees along it) is cut into
// runs of consecutive triangles with their bounding boxes. A run whose box lies wholly outside
// the view volume draws nothing, so leaving it out leaves the picture as it was; the triangles
// keep their order, so what is drawn is drawn as before.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx_device.h"

// A run of whole triangles of one subset, with the box of the vertices they use.
struct MeshChunk {
    int firstIndex = 0;
    int triangleCount = 0;
    std::array<float, 3> min{}, max{};
};

// Subsets whose box is at least this wide (world units, a tenth of a metre) are cut into chunks.
constexpr float kChunkedMeshExtent = 2000.0f;
// Triangles a chunk holds (the last one of a subset fewer). Short runs: on a software rasteriser
// every triangle sent costs the shading of its vertices and its clipping whether it shows or not.
constexpr int kChunkTriangles = 16;

// The chunks of one subset (triangles firstIndex / 3 on): none when its box is narrower than
// kChunkedMeshExtent (it is drawn whole). Indices name vertices of positions; an index outside
// it makes no chunks.
std::vector<MeshChunk> ChunkSubset(std::span<const std::array<float, 3>> positions, std::span<const uint32_t> indices,
                                   int firstIndex, int triangleCount);

// True when the box lies wholly outside the view volume of the clip matrix (world x view x
// projection, row vectors, 0..1 clip depth), widened by a margin so that no pixel a box's
// triangles could touch is missed.
bool BoxOutsideView(const std::array<float, 3>& min, const std::array<float, 3>& max, const gfx::Matrix& clip);
