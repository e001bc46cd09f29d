/*
 * Makes and checks the braced GUID text that identifies a player, and keeps it in a file.
 * LoadOrCreatePlayerId reads an existing file through ParsePlayerIdFile, which accepts only a
 * first line that passes IsPlayerGuid. Without a file it formats random bytes with
 * FormatRandomGuid and writes them through the durable file helpers.
 */
#include "scorepost/player_id.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "platform/durable_file.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
// Byte indices after which the text form has a hyphen.
constexpr size_t kHyphenAfter[] = {3, 5, 7, 9};
// A valid first line is short; reading stops well after it.
constexpr std::streamsize kMaxReadBytes = 256;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

std::string FormatRandomGuid(std::array<uint8_t, 16> bytes) {
    // Sets the high nibble of byte 6 to 4 and the top two bits of byte 8 to binary 10; all other
    // bits stay random.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    std::string text = "{";
    for (size_t i = 0; i < bytes.size(); ++i) {
        text += kHexDigits[bytes[i] >> 4];
        text += kHexDigits[bytes[i] & 0x0F];
        // Hyphens after bytes 3, 5, 7 and 9 split the 32 digits into groups of 8-4-4-4-12.
        for (size_t after : kHyphenAfter) {
            if (i == after) text += '-';
        }
    }
    text += '}';
    return text;
}

bool IsPlayerGuid(std::string_view text) {
    if (text.size() != kPlayerGuidLength || text.front() != '{' || text.back() != '}') return false;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        // With '{' at index 0, these four indices are the hyphens between the 8-4-4-4-12 groups.
        const bool hyphenPlace = i == 9 || i == 14 || i == 19 || i == 24;
        if (hyphenPlace ? text[i] != '-' : !IsHexDigit(text[i])) return false;
    }
    return true;
}

PlayerId ParsePlayerIdFile(std::string_view bytes) {
    PlayerId id;
    id.status = PlayerIdStatus::Invalid;
    // The 256-byte cut comes first, so a line that long without a newline fails the length test.
    std::string_view line = bytes.substr(0, static_cast<size_t>(kMaxReadBytes));
    line = line.substr(0, line.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!IsPlayerGuid(line)) return id;
    id.status = PlayerIdStatus::Loaded;
    id.guid = line;
    return id;
}

PlayerId LoadOrCreatePlayerId(const std::filesystem::path& path, const RandomSource& random) {
    PlayerId id;
    platform::RemoveDurableLeftover(path.string());  // from a run killed while creating the file
    std::error_code ec;
    // An error while checking existence also counts as an existing file, so a new GUID is never
    // written where a file may already be.
    if (std::filesystem::exists(path, ec) || ec) {
        id.status = PlayerIdStatus::Invalid;
        std::ifstream in(path, std::ios::binary);
        if (!in) return id;
        std::string bytes(static_cast<size_t>(kMaxReadBytes), '\0');
        in.read(bytes.data(), kMaxReadBytes);
        bytes.resize(static_cast<size_t>(in.gcount()));
        return ParsePlayerIdFile(bytes);
    }

    std::array<uint8_t, 16> bytes{};
    // Without random bytes the status stays CreateFailed, the PlayerId default.
    if (!random || !random(bytes)) return id;
    std::string guid = FormatRandomGuid(bytes);
    // A file written whose directory could not be synced holds the identifier: it counts as made.
    if (platform::ReplaceFileDurably(path.string(), guid) == platform::SaveResult::Failed) {
        id.status = PlayerIdStatus::WriteFailed;
        id.error = errno;
        return id;
    }
    id.status = PlayerIdStatus::Created;
    id.guid = std::move(guid);
    return id;
}
