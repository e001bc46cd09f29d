#include "platform/crypto.h"

#include <nettle/blowfish.h>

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

}  // namespace platform
