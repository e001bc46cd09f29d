/*
 * Adapts a Blowfish block cipher to blocks whose two 4-byte halves are little-endian by reversing
 * each half before and after every block operation, then runs encryption or decryption block by
 * block over whole buffers.
 */
#include "core/blowfish.h"

#include <algorithm>
#include <cstring>

namespace {

// The game reads each half little-endian; the cipher below works on big-endian halves.
void SwapHalves(uint8_t* block) {
    std::reverse(block, block + 4);
    std::reverse(block + 4, block + 8);
}

// Runs op on every block of src (a last partial block completed with zeros) into dst.
template <typename Op>
size_t ProcessBlocks(std::span<const uint8_t> src, std::span<uint8_t> dst, Op op) {
    // The output is src rounded up to whole blocks, so 13 bytes with 8-byte blocks gives 16; a dst
    // shorter than that returns 0 and writes nothing.
    const size_t padded = RoundUpToBlock(src.size());
    if (dst.size() < padded) return 0;
    for (size_t at = 0; at < padded; at += kBlowfishBlockSize) {
        uint8_t block[kBlowfishBlockSize] = {};
        // Only the bytes that are left are copied, and the rest of the block stays zero from its
        // initialiser, so a 13-byte input ends with bytes 8..12 plus three zeros.
        const size_t n = std::min(kBlowfishBlockSize, src.size() - at);
        std::memcpy(block, src.data() + at, n);
        op(std::span<uint8_t, kBlowfishBlockSize>(block));
        std::memcpy(dst.data() + at, block, kBlowfishBlockSize);
    }
    return padded;
}

}  // namespace

bool CBlowfish::SetKey(const uint8_t* key, size_t count) { return cipher_.SetKey(key, count); }

void CBlowfish::EncryptBlock(std::span<uint8_t, kBlowfishBlockSize> block) const {
    // The cipher sees big-endian halves, and swapping back afterwards returns the block in the
    // caller's little-endian layout.
    SwapHalves(block.data());
    cipher_.EncryptBlock(block.data());
    SwapHalves(block.data());
}

void CBlowfish::DecryptBlock(std::span<uint8_t, kBlowfishBlockSize> block) const {
    SwapHalves(block.data());
    cipher_.DecryptBlock(block.data());
    SwapHalves(block.data());
}

size_t CBlowfish::Encrypt(std::span<const uint8_t> src, std::span<uint8_t> dst) const {
    return ProcessBlocks(src, dst, [this](std::span<uint8_t, kBlowfishBlockSize> b) { EncryptBlock(b); });
}

size_t CBlowfish::Decrypt(std::span<const uint8_t> src, std::span<uint8_t> dst) const {
    return ProcessBlocks(src, dst, [this](std::span<uint8_t, kBlowfishBlockSize> b) { DecryptBlock(b); });
}
