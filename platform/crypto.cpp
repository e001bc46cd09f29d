/*
 * Wraps nettle's Blowfish, DES-CBC and SHA-1 behind the header's own types. Each cipher object
 * keeps nettle's key context in a heap Context that the header only forward-declares, zeroed by
 * Wipe when made and when destroyed. Blowfish records whether a key is set, so block calls before
 * that change nothing. Des pads with PKCS#5 and starts every CBC call from a private copy of the
 * given vector.
 */
#include "platform/crypto.h"

#include <nettle/blowfish.h>
#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/sha1.h>

#include <cstring>

namespace platform {

struct Blowfish::Context {
    blowfish_ctx bf;
};

namespace {
// Zeroes key material in a way the compiler may not drop as a dead store.
void Wipe(void* p, size_t n) {
    volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
    while (n--) *v++ = 0;
}
}  // namespace

Blowfish::Blowfish() : ctx_(std::make_unique<Context>()) { Wipe(&ctx_->bf, sizeof ctx_->bf); }

Blowfish::~Blowfish() { Wipe(&ctx_->bf, sizeof ctx_->bf); }

// Both flags are cleared first, so a refused key, such as one of 57 bytes, leaves the object
// unkeyed with its previous schedule wiped.
bool Blowfish::SetKey(const uint8_t* key, size_t length) {
    keyed_ = false;
    weak_ = false;
    if (key == nullptr || length < kMinKeySize || length > kMaxKeySize) {
        Wipe(&ctx_->bf, sizeof ctx_->bf);
        return false;
    }
    // nettle answers 0 for a weak key but has set the context up in full either way.
    weak_ = blowfish_set_key(&ctx_->bf, length, key) == 0;
    keyed_ = true;
    return true;
}

void Blowfish::EncryptBlock(uint8_t block[kBlockSize]) const {
    if (!keyed_) return;
    blowfish_encrypt(&ctx_->bf, kBlockSize, block, block);
}

void Blowfish::DecryptBlock(uint8_t block[kBlockSize]) const {
    if (!keyed_) return;
    blowfish_decrypt(&ctx_->bf, kBlockSize, block, block);
}

std::array<uint8_t, 20> Sha1(std::span<const uint8_t> bytes) {
    static_assert(SHA1_DIGEST_SIZE == 20);
    sha1_ctx ctx;
    sha1_init(&ctx);
    sha1_update(&ctx, bytes.size(), bytes.data());
    std::array<uint8_t, 20> digest{};
    sha1_digest(&ctx, digest.size(), digest.data());
    return digest;
}

struct Des::Context {
    des_ctx des;
};

static_assert(Des::kBlockSize == DES_BLOCK_SIZE && Des::kKeySize == DES_KEY_SIZE);

namespace {
void DesEncryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
    des_encrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}
void DesDecryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
    des_decrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}
}  // namespace

Des::Des() : ctx_(std::make_unique<Context>()) { Wipe(&ctx_->des, sizeof ctx_->des); }

Des::~Des() { Wipe(&ctx_->des, sizeof ctx_->des); }

void Des::SetKey(const std::array<uint8_t, kKeySize>& key) {
    // nettle answers 0 for a weak key but has set the schedule up in full either way.
    des_set_key(&ctx_->des, key.data());
}

// Length 13 gets 3 padding bytes and a total of 16; length 16 gets a whole block of eight, total
// 24. Both size checks come before the memset, so a refusal writes nothing.
std::optional<size_t> Des::EncryptCbc(const Block& iv, std::span<uint8_t> buffer, size_t length) const {
    if (length > buffer.size()) return std::nullopt;
    const size_t padding = kBlockSize - length % kBlockSize;
    const size_t total = length + padding;
    if (total > buffer.size()) return std::nullopt;
    std::memset(buffer.data() + length, int(padding), padding);
    // cbc_encrypt advances the vector it is given; the copy keeps the caller's iv unchanged.
    Block chain = iv;
    cbc_encrypt(&ctx_->des, DesEncryptBlocks, kBlockSize, chain.data(), total, buffer.data(), buffer.data());
    return total;
}

// The buffer is deciphered before the padding is checked, so a refused buffer is left deciphered.
// A last byte of 3 with the two before it also 3 gives size - 3; a last byte of 0 or 9 is refused.
std::optional<size_t> Des::DecryptCbc(const Block& iv, std::span<uint8_t> buffer) const {
    if (buffer.empty() || buffer.size() % kBlockSize != 0) return std::nullopt;
    Block chain = iv;
    cbc_decrypt(&ctx_->des, DesDecryptBlocks, kBlockSize, chain.data(), buffer.size(), buffer.data(), buffer.data());
    const size_t padding = buffer.back();
    if (padding < 1 || padding > kBlockSize) return std::nullopt;
    for (size_t i = buffer.size() - padding; i < buffer.size(); ++i)
        if (buffer[i] != padding) return std::nullopt;
    return buffer.size() - padding;
}

}  // namespace platform
