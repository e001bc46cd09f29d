#pragma once
// "save.dat" in the working directory: the controller button map, the options block and the three
// best-time tables in one fixed-size record, sealed with the game's CRC and enciphered with
// Blowfish under a built-in key. Read once at start-up; written at shutdown and whenever a race
// screen is left. A missing file yields the defaults; so does a short, damaged or foreign one,
// which is set aside first and said (below).
//
// Writing never empties the old file first: the record goes to a temporary file, which replaces
// "save.dat" only once it is written whole and synced to disk (platform/durable_file.h), so a
// crash or a power cut leaves the old record or the new one. A "save.dat" that is there but
// refused at load is renamed to "save.dat.bak" (or the next free name, "save.dat.bak2" ...: see
// core/refused_file.h) before a later save could replace it, and the screen and standard error
// say so.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/durable_file.h"

inline constexpr char kSaveFileName[] = "save.dat";

// The built-in key: 24 characters and a zero byte.
inline constexpr std::array<uint8_t, 25> kSaveKey = {
    'M', 'Z', 'Q', 'R', '7', 'T', '+', 'W', 'X', 'N', '4', 'B', ':',
    'K', 'P', 'D', '2', 'V', 'H', 'J', '@', 'C', 'L', 'Y', 0};

// The plain record (little-endian) and the padded, enciphered file image.
class CSaveRecord {
public:
    static constexpr size_t kSize = 21'892;       // the record, CRC included
    static constexpr size_t kFileSize = 21'896;   // rounded up to whole cipher blocks
    static constexpr int32_t kVersion = 123;

    // Offsets in the record.
    static constexpr size_t kMagicAt = 0;          // "KTRM", not checked at load
    static constexpr size_t kVersionAt = 4;
    static constexpr size_t kButtonMapAt = 8;      // 10 x int32
    static constexpr size_t kOptionsAt = 48;       // the options block
    static constexpr size_t kAllTimeAt = 284;
    static constexpr size_t kWeekStartAt = 7'484;
    static constexpr size_t kThisWeekAt = 7'488;
    static constexpr size_t kLastWeekAt = 14'688;
    static constexpr size_t kCrcAt = 21'888;       // CRC of bytes 0..kCrcAt-1

    // Plain bytes of the record, then the zero padding of the last cipher block.
    std::array<uint8_t, kFileSize> bytes{};

    // Fills the record from the live button map, options, tables and week-start word, and seals it.
    void Capture();
    // Writes the CRC of bytes 0..kCrcAt-1 at kCrcAt.
    void Seal();
    // The stored CRC matches the record.
    bool HasValidCrc() const;
    // The stored CRC matches and the version is 123.
    bool IsValid() const;
    // Copies the record into the live data (IsValid first): a bad button map becomes the default
    // map, the options are brought into range and their preset applied, and a best-time row that
    // does not hold every machine once per half becomes the default row.
    void Apply() const;

    int32_t Word(size_t offset) const;
    void SetWord(size_t offset, int32_t value);

    // The file image: the record enciphered with the built-in key.
    void Encipher(std::span<uint8_t, kFileSize> out) const;
    void Decipher(std::span<const uint8_t, kFileSize> in);
};

// Writes "save.dat" (through a temporary file of its own). Unless Saved, errno tells why; on
// Failed the old file is kept.
platform::SaveResult SaveGameData();

// Loads "save.dat" into the live data; true when a valid file was loaded. Any failure leaves the
// live data as it was; a file there but refused is set aside and said. The effect options file is
// loaded first either way, and what became of a refused or missing one is said too.
bool LoadGameData();

// Start-up, before anything is read: removes the temporary files that a run killed while saving
// left beside "save.dat", "record.txt", "effectOptionEx.ini" and the replays.
void RemoveSaveLeftovers();

// Start-up: LoadGameData, or the defaults of everything it covers when that fails; then the music
// volume follows the options. Arms SaveGameOnExit. Returns LoadGameData's result.
bool LoadSaveOrDefaults();

// Shutdown: SaveGameData, but only when LoadSaveOrDefaults has run (so a start-up that failed
// before the load never replaces the player's file by defaults). True when the file was written.
bool SaveGameOnExit();
// Forgets that LoadSaveOrDefaults ran (tests, a shutdown that must leave the file alone, or a quit
// that has saved already).
void DisarmSaveOnExit();
bool IsSaveOnExitArmed();
