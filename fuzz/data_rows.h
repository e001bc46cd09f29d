#pragma once
// The model and texture archive rows whose data file is small enough for a fuzz input to hold:
// data_file_fuzz picks one by its first byte, and the seed maker writes their files in that order.

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "render/asset_tables.h"

struct FuzzDataRow {
    const ModelTableRow* model = nullptr;
    const ArchiveTableRow* archive = nullptr;
    uint32_t Key() const { return model ? model->key : archive->key; }
    const char* Path() const { return model ? model->path : archive->path; }
    std::span<const AssetFileEntry> Entries() const { return model ? model->parts : archive->entries; }
};

inline constexpr uint64_t kFuzzDataRowMaxBytes = 64 * 1024;

inline uint64_t FuzzDataExtent(std::span<const AssetFileEntry> entries) {
    uint64_t end = 0;
    for (const AssetFileEntry& e : entries) end = std::max(end, uint64_t(e.offset) + e.size);
    return end;
}

inline std::vector<FuzzDataRow> FuzzDataRows() {
    std::vector<FuzzDataRow> rows;
    for (const ArchiveTableRow& r : ArchiveTable())
        if (!r.entries.empty() && FuzzDataExtent(r.entries) <= kFuzzDataRowMaxBytes) rows.push_back({nullptr, &r});
    for (const ModelTableRow& r : ModelTable())
        if (!r.parts.empty() && FuzzDataExtent(r.parts) <= kFuzzDataRowMaxBytes) rows.push_back({&r, nullptr});
    return rows;
}
