#pragma once
// The save file's cipher: Blowfish in electronic-codebook mode, block by block, with the game's
// own byte order. Each 8-byte block is two 32-bit halves read little-endian from memory (the left
// half from the first four bytes) and written back the same way.
//
// Encrypt and Decrypt take spans: the destination must hold the padded length, and nothing is
// ever written past a span's end.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/crypto.h"

inline constexpr size_t kBlowfishBlockSize = 8;

// count rounded up to a whole number of 8-byte blocks.
constexpr size_t RoundUpToBlock(size_t count) {
    return (count + kBlowfishBlockSize - 1) / kBlowfishBlockSize * kBlowfishBlockSize;
}

class CBlowfish {
public:
    // Key bytes; false for a key of 0 or more than 56 bytes (then blocks are left unchanged).
    bool SetKey(const uint8_t* key, size_t count);
    bool SetKey(std::span<const uint8_t> key) { return SetKey(key.data(), key.size()); }

    // One block, in place.
    void EncryptBlock(std::span<uint8_t, kBlowfishBlockSize> block) const;
    void DecryptBlock(std::span<uint8_t, kBlowfishBlockSize> block) const;

    // Enciphers all of src into dst, the last partial block completed with zero bytes. dst must
    // hold RoundUpToBlock(src.size()) bytes; when it does not, nothing is written and 0 is
    // returned. Returns the padded length. In place: pass the same buffer's first count bytes as
    // src and the whole buffer as dst (the padding bytes after count become enciphered zeros).
    // src and dst must not otherwise overlap.
    size_t Encrypt(std::span<const uint8_t> src, std::span<uint8_t> dst) const;

    // Deciphers RoundUpToBlock(src.size()) bytes into dst (a last partial block of src is read as
    // completed with zero bytes, never past its end). Same rules for dst as Encrypt; nothing
    // happens for an empty src. Returns the length written.
    size_t Decrypt(std::span<const uint8_t> src, std::span<uint8_t> dst) const;

private:
    platform::Blowfish cipher_;
};
