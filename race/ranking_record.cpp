/*
 * Flattens the three best-time tables into items, packs them with the player's name into a
 * fixed-size blob, seals that with its CRC and a CRC-derived XOR key, and writes it as text of
 * 5-bit symbols. WriteRecordFile drives the chain: FlattenRecordTable for each table, EncodeRecord
 * builds the blob, SealRecordBlob adds the CRC and masks it, EncodeBytesAsText turns it into
 * symbols, and the file is then replaced.
 */
#include "race/ranking_record.h"

#include <vector>

#include "core/byte_io.h"
#include "core/game_options.h"
#include "core/crc32.h"
#include "platform/durable_file.h"

namespace {

constexpr char kAlphabet[] = "q7hw3ncxbfmr0ukvt8ja2pgdzs5ilye6";
static_assert(sizeof kAlphabet - 1 == 32);

constexpr size_t kNameBytes = 9;
constexpr uint8_t kFormatVersion = 10;
constexpr size_t kBlockAt = 16;
constexpr size_t kPackedItemSize = 9;
constexpr size_t kBlockSize = kRecordItemsPerTable * kPackedItemSize + 2;
// The blob has a 16-byte head (9 name bytes, two 0xFF bytes, the version, a 4-byte word), then
// three blocks of 198 nine-byte items plus 2 zero bytes: 16 + 3 × 1,784 = 5,368.
static_assert(kBlockAt + 3 * kBlockSize == kRecordBlobSize);
// The sealed bytes are the blob plus 4 CRC bytes, so the text has ceil(8 × 5,372 / 5) = 8,596
// symbols.
static_assert((8 * (kRecordBlobSize + 4) + 4) / 5 == kRecordTextLength);

// When no entry has this machine, the result is 0, so that machine takes entry 0's values.
int FirstPosition(const CBestTimeTable::Row& row, int machineColumn, int machine) {
    for (int i = 0; i < CBestTimeTable::kEntryCount; ++i)
        if (row[size_t(machineColumn + i)] == machine) return i;
    return 0;
}

// Frames keep only their low 16 bits; for example, frames 3,600 with correction -1 give
// 0x0E10FFFF.
uint32_t TimeWord(int32_t frames, int32_t correction) {
    return uint32_t(frames) << 16 | (uint32_t(correction) & 0xFFFF);
}

}  // namespace

void FlattenRecordTable(const CBestTimeTable& table, std::span<RecordItem, kRecordItemsPerTable> out) {
    using T = CBestTimeTable;
    size_t k = 0;
    for (int course : kRecordCourses) {
        const T::Row& row = table[course];
        for (int m = 0; m < kRecordMachines; ++m, ++k) {
            const size_t j = size_t(FirstPosition(row, T::kRaceMachine, m));
            out[k] = RecordItem{TimeWord(row[T::kRaceFrames + j], row[T::kRaceCorrection + j]),
                                uint32_t(row[T::kRaceStamp + j]), uint8_t(row[T::kRaceLaps + j]),
                                uint8_t(row[T::kRaceBoosts + j])};
            const size_t l = size_t(FirstPosition(row, T::kLapMachine, m));
            // Lap items sit 99 places after their race item, because 9 courses × 11 machines fill
            // each half.
            out[k + kRecordItemsPerTable / 2] =
                RecordItem{TimeWord(row[T::kLapFrames + l], row[T::kLapCorrection + l]), uint32_t(row[T::kLapStamp + l]),
                           0, 0};
        }
    }
}

std::string EncodeBytesAsText(std::span<const uint8_t> bytes) {
    std::string text;
    text.reserve((bytes.size() * 8 + 4) / 5);
    uint32_t bits = 0;
    int count = 0;
    for (uint8_t b : bytes) {
        // At most 12 pending bits are ever needed, so shifting the older bits out of the 32-bit
        // word loses nothing.
        bits = (bits << 8) | b;
        count += 8;
        while (count >= 5) {
            count -= 5;
            text += kAlphabet[(bits >> count) & 31];
        }
    }
    // Leftover bits are padded with zeros; one byte gives one full symbol, then its last 3 bits
    // shifted left by 2.
    if (count > 0) text += kAlphabet[(bits << (5 - count)) & 31];
    return text;
}

std::string SealRecordBlob(std::span<const uint8_t> blob) {
    const uint32_t crc = ComputeCrc(blob.data(), blob.size());
    const uint32_t key = crc << 16 | crc >> 16;
    std::vector<uint8_t> sealed(blob.size() + 4);
    for (int i = 0; i < 4; ++i) sealed[size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    const size_t words = blob.size() / 4;
    for (size_t w = 0; w < words; ++w) StoreLe32(&sealed[4 + 4 * w], LoadLe32(&blob[4 * w]) ^ key);
    // These are tail bytes past the last whole word, each XORed with the key's next low byte; a
    // 5,368-byte blob has none.
    for (size_t i = words * 4; i < blob.size(); ++i) sealed[4 + i] = blob[i] ^ uint8_t(key >> (8 * (i - words * 4)));
    return EncodeBytesAsText(sealed);
}

std::string EncodeRecord(std::string_view playerName, const RecordItems& items, uint32_t value) {
    std::array<uint8_t, kRecordBlobSize> blob{};
    size_t n = 0;
    for (; n < kNameBytes && n < playerName.size() && playerName[n] != '\0'; ++n) blob[n] = uint8_t(playerName[n]);
    // This keeps the name to at most 8 characters and always zero-terminated.
    blob[kNameBytes - 1] = 0;  // the rest of the name field is zero already
    blob[9] = blob[10] = 0xFF;
    blob[11] = kFormatVersion;
    StoreLe32(&blob[12], value);

    for (size_t t = 0; t < 3; ++t) {
        ByteWriter block{std::span<uint8_t>(blob).subspan(kBlockAt + t * kBlockSize, kBlockSize)};
        for (size_t k = 0; k < kRecordItemsPerTable; ++k) {
            const RecordItem& item = items[t * kRecordItemsPerTable + k];
            block.U32(item.timeWord);
            block.U32(item.stamp);
            // Laps go in the high nibble and boosts in the low nibble; higher bits are dropped.
            block.U8(uint8_t((item.laps & 0x0F) << 4 | (item.boosts & 0x0F)));
        }
    }
    return SealRecordBlob(blob);
}

platform::SaveResult WriteRecordFile() {
    RecordItems items{};
    const CBestTimeTable* tables[] = {&AllTimeTable(), &ThisWeekTable(), &LastWeekTable()};
    for (size_t t = 0; t < 3; ++t)
        FlattenRecordTable(*tables[t], std::span(items).subspan(t * kRecordItemsPerTable).first<kRecordItemsPerTable>());
    const std::string text = EncodeRecord(GameOptions().GetPlayerName(), items, kRecordReservedWord);

    return platform::ReplaceFileDurably(kRecordFileName, text);
}
