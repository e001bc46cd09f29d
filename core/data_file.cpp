#include "core/data_file.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/text_utils.h"

namespace {

// XORs the bytes of a piece that starts at offset in a file of fileSize bytes as the whole
// file's descrambling would: those in whole words, each with the key byte of its place in its word.
void DescramblePiece(std::span<uint8_t> piece, uint32_t key, uint64_t offset, uint64_t fileSize) {
    const uint64_t wholeWords = fileSize / 4 * 4;
    for (size_t i = 0; i < piece.size() && offset + i < wholeWords; ++i)
        piece[i] ^= static_cast<uint8_t>(key >> (8 * ((offset + i) % 4)));
}

}  // namespace

bool EntryInside(const AssetFileEntry& entry, uint64_t fileSize) {
    return entry.offset <= fileSize && entry.size <= fileSize - entry.offset;
}

bool DescrambleBuffer(std::span<uint8_t> image, uint32_t key) {
    if (image.empty()) return false;
    DescramblePiece(image, key, 0, image.size());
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

bool CDataFileReader::Open(const char* path, uint32_t key) {
    // A directory opens as a file whose size no file has.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        file_.reset();
        return false;
    }
    file_.reset(std::fopen(path, "rb"));
    if (!file_ || std::fseek(file_.get(), 0, SEEK_END) != 0) return false;
    const long size = std::ftell(file_.get());
    if (size < 0) return false;
    size_ = uint64_t(size);
    key_ = key;
    return true;
}

std::optional<std::vector<uint8_t>> CDataFileReader::Entry(const AssetFileEntry& entry) const {
    if (!file_ || !EntryInside(entry, size_)) return std::nullopt;
    if (std::fseek(file_.get(), long(entry.offset), SEEK_SET) != 0) return std::nullopt;
    std::vector<uint8_t> bytes(entry.size);
    if (std::fread(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) return std::nullopt;
    DescramblePiece(bytes, key_, entry.offset, size_);
    return bytes;
}

std::optional<std::span<const uint8_t>> EntryBytes(std::span<const uint8_t> image, const AssetFileEntry& entry) {
    if (!EntryInside(entry, image.size())) return std::nullopt;
    return image.subspan(entry.offset, entry.size);
}
