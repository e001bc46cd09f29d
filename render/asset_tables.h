#pragma once
// The built-in tables of the model library and the texture archives. Their rows are generated
// by the content builder together with the data files they name, so offsets, sizes and keys
// always match the files of the same build.

#include <cstdint>
#include <span>

#include "core/data_file.h"

struct ModelTableRow {
    int32_t modelId;
    int32_t textureGroup;  // kNoTextureGroup: the model's parts name no archive textures
    const char* path;      // "data/dataNNN.dat", relative to the working directory
    uint32_t key;          // the file's scrambling word
    std::span<const AssetFileEntry> parts;
    const char* name;      // "MDL" and the model id
    int32_t drawType;      // given to every part of the model
};

struct ArchiveTableRow {
    int32_t groupId;
    const char* path;
    uint32_t key;
    std::span<const AssetFileEntry> entries;
    const char* name;      // "SPR..." for sprite archives, "MDL..." for model textures
};

constexpr int kModelTableSize = 124;
constexpr int kArchiveTableSize = 115;
constexpr int kNoTextureGroup = 116;

// Rows in id order: row i holds id i.
std::span<const ModelTableRow> ModelTable();
std::span<const ArchiveTableRow> ArchiveTable();
