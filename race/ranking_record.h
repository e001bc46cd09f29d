#pragma once
// The ranking record "record.txt": the player's name and the three best-time tables packed into a
// 5,368-byte blob, sealed with the CRC and written as 8,596 symbols of a 32-symbol alphabet. The
// ranking tool reads it in a separate run.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/durable_file.h"
#include "race/best_time_table.h"

// One table entry flattened for the record.
struct RecordItem {
    uint32_t timeWord;  // frames << 16 | the correction's low 16 bits
    uint32_t stamp;
    uint8_t laps;       // race entries only; the record keeps its low four bits
    uint8_t boosts;     // race entries only; the record keeps its low four bits
};

inline constexpr char kRecordFileName[] = "record.txt";

constexpr size_t kRecordItemsPerTable = 198;  // 99 race entries, then 99 best laps
constexpr size_t kRecordItemCount = 3 * kRecordItemsPerTable;
constexpr size_t kRecordBlobSize = 5'368;
constexpr size_t kRecordTextLength = 8'596;
// Bytes 12-15 of the blob: a word no caller has ever set.
constexpr uint32_t kRecordReservedWord = 0;

// Courses in the record, in this order; machine types 0-10 of each.
inline constexpr int kRecordCourses[] = {4, 9, 10, 8, 2, 7, 6, 5, 3};
constexpr int kRecordMachines = 11;

using RecordItems = std::array<RecordItem, kRecordItemCount>;

// The 198 items of one table: race half then lap half, course-major.
void FlattenRecordTable(const CBestTimeTable& table, std::span<RecordItem, kRecordItemsPerTable> out);

// Bits of the bytes, most significant first, in 5-bit groups as symbols; the last group is padded
// with zero bits.
std::string EncodeBytesAsText(std::span<const uint8_t> bytes);
// CRC (most significant byte first), the blob XORed with the CRC rotated by 16 bits, as text.
std::string SealRecordBlob(std::span<const uint8_t> blob);
// The blob of the name and the 594 items of the three tables, sealed and encoded.
std::string EncodeRecord(std::string_view playerName, const RecordItems& items, uint32_t value);

// Rewrites "record.txt" in the working directory from the options' player name and the three
// tables, through a temporary file; unless Saved, errno tells why.
platform::SaveResult WriteRecordFile();
