#include "core/data_file.h"

#include <cstdio>
#include <memory>
#include <string>

#include "core/text_utils.h"

bool DescrambleBuffer(std::span<uint8_t> image, uint32_t key) {
    if (image.empty()) return false;
    const size_t words = image.size() / 4;
    for (size_t w = 0; w < words; ++w)
        for (size_t b = 0; b < 4; ++b) image[w * 4 + b] ^= static_cast<uint8_t>(key >> (8 * b));
    return true;
}

std::optional<std::vector<uint8_t>> ReadDataFile(const char* path, uint32_t key) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file) return std::nullopt;
    std::vector<uint8_t> image;
    if (!AppendWholeFile(image, file.get())) return std::nullopt;
    DescrambleBuffer(image, key);
    return image;
}

std::optional<std::span<const uint8_t>> EntryBytes(std::span<const uint8_t> image, const AssetFileEntry& entry) {
    if (entry.offset > image.size() || entry.size > image.size() - entry.offset) return std::nullopt;
    return image.subspan(entry.offset, entry.size);
}
