#pragma once
// The scrambled data files that models and texture archives are loaded from: the whole file is
// read into memory, each whole 32-bit little-endian word XORed with the file's key, and the
// entries of its table row cut out of it after checking them against the bytes actually read.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/file_ptr.h"

// One file inside a data file: a model part's mesh image or an archive's image.
struct AssetFileEntry {
    uint32_t offset;   // from the start of the (descrambled) data file
    uint32_t size;     // bytes
    const char* name;  // upper-case asset name without extension
};

// Whether the entry lies wholly inside a file of fileSize bytes.
bool EntryInside(const AssetFileEntry& entry, uint64_t fileSize);

// XORs each whole little-endian word of image with key; a trailing remainder of fewer than four
// bytes is left as it is. False (nothing changed) for an empty image.
bool DescrambleBuffer(std::span<uint8_t> image, uint32_t key);

// The whole descrambled file; nothing when it cannot be opened or read to the end.
std::optional<std::vector<uint8_t>> ReadDataFile(const char* path, uint32_t key);

// A data file read an entry at a time, each descrambled as it lies in the whole file: a model's
// parts are parsed one by one, and holding the whole file beside them would double what a large
// one takes while it loads.
class CDataFileReader {
public:
    // False when the file is not a regular file, cannot be opened or its size told.
    bool Open(const char* path, uint32_t key);
    uint64_t Size() const { return size_; }
    // The entry's descrambled bytes; nothing when it does not lie wholly inside the file or
    // cannot be read.
    std::optional<std::vector<uint8_t>> Entry(const AssetFileEntry& entry) const;

private:
    FilePtr file_;
    uint64_t size_ = 0;
    uint32_t key_ = 0;
};

// The bytes of entry inside image; nothing when the entry does not lie wholly inside it.
std::optional<std::span<const uint8_t>> EntryBytes(std::span<const uint8_t> image, const AssetFileEntry& entry);
