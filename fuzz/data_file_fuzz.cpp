// Any bytes as a scrambled data file of one of the smaller model or texture archive rows (the
// first byte picks the row, fuzz/data_rows.h): descrambled, its entries cut out of it against its
// table row, and loaded as the game loads that row (model parts parsed, archive images decoded; there is no
// render device). Entries must lie inside the file, descrambling twice must give the file back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/data_file.h"
#include "fuzz/data_rows.h"
#include "render/model_library.h"
#include "render/texture_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<FuzzDataRow> rows = FuzzDataRows();
    if (size < 1 || rows.empty()) return 0;
    const FuzzDataRow& row = rows[data[0] % rows.size()];
    const std::span<const uint8_t> file(data + 1, size - 1);

    std::vector<uint8_t> image(file.begin(), file.end());
    if (DescrambleBuffer(image, row.Key()) == file.empty()) std::abort();
    std::vector<uint8_t> again = image;
    DescrambleBuffer(again, row.Key());
    if (!std::equal(again.begin(), again.end(), file.begin(), file.end())) std::abort();

    for (const AssetFileEntry& entry : row.Entries()) {
        const auto bytes = EntryBytes(image, entry);
        if (!bytes) continue;
        if (bytes->size() != entry.size || bytes->data() != image.data() + entry.offset) std::abort();
    }
    if (row.model) LoadModelImage(*row.model, {}, image);
    else LoadTextureArchiveImage(*row.archive, image);
    return 0;
}
