// Any bytes as a text .x mesh image: the reader refuses or returns a mesh whose indices, subsets
// and materials all agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "render/x_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const XParseResult result = ParseXFile(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!result.mesh) {
        if (result.error.empty()) std::abort();
        return 0;
    }
    const XMesh& mesh = *result.mesh;
    if (mesh.indices.size() % 3 != 0 || mesh.subsets.size() != mesh.materials.size()) std::abort();
    for (uint32_t index : mesh.indices)
        if (index >= mesh.vertices.size()) std::abort();
    size_t triangles = 0;
    for (const XSubset& s : mesh.subsets) {
        if (size_t(s.firstIndex) + size_t(s.triangleCount) * 3 > mesh.indices.size()) std::abort();
        triangles += s.triangleCount;
    }
    if (triangles * 3 != mesh.indices.size()) std::abort();
    return 0;
}
