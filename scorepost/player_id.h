#pragma once
// The player's identity: a GUID text kept in "rid.txt", made once and reused, so that copying
// the file to another computer keeps the player's entries together on the ranking page.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

inline constexpr size_t kPlayerGuidLength = 38;

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal from 16 random bytes, with
// the bits that mark a random (version 4, RFC 4122 variant) GUID set.
std::string FormatRandomGuid(std::array<uint8_t, 16> bytes);

// True for the 38-character braced GUID form; hexadecimal digits of either case.
bool IsPlayerGuid(std::string_view text);

enum class PlayerIdStatus {
    Loaded,        // the file held a valid GUID
    Created,       // there was no file: a new GUID was made and written
    Invalid,       // the file exists but is unreadable or holds no GUID; it is left as it is
    CreateFailed,  // no random bytes
    WriteFailed,   // there was no file and the new one could not be written (none is left behind)
};

struct PlayerId {
    PlayerIdStatus status = PlayerIdStatus::CreateFailed;
    std::string guid;  // set when Loaded or Created
    int error = 0;     // errno of a failed write
};

using RandomSource = std::function<bool(std::span<uint8_t>)>;

// Reads the first line of the file (a carriage return ending it is dropped). Without a file,
// makes a GUID from random bytes and writes its 38 characters, no line break, through a
// temporary file renamed into place.
PlayerId LoadOrCreatePlayerId(const std::filesystem::path& path, const RandomSource& random);
// What the file's bytes hold: Loaded with the GUID, or Invalid.
PlayerId ParsePlayerIdFile(std::string_view bytes);
