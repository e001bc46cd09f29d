/*
 * Wraps a DES engine for the lobby cipher. The constructor derives the key from the SHA-1 digest
 * of the pass phrase and keeps one starting vector per direction. Each Encrypt or Decrypt call
 * runs a fresh CBC chain from its own vector, and a failure comes back as an exception carrying a
 * length or data code.
 */
#include "net/lobby_crypt.h"

#include <algorithm>

#include "platform/crypto.h"

namespace lobby {

CCrypt::CCrypt(std::string_view passPhrase, const CryptVector& encryptVector, const CryptVector& decryptVector)
    : des_(std::make_unique<platform::Des>()), encryptVector_(encryptVector), decryptVector_(decryptVector) {
    const auto digest = platform::Sha1({reinterpret_cast<const uint8_t*>(passPhrase.data()), passPhrase.size()});
    std::array<uint8_t, platform::Des::kKeySize> key{};
    // Only the first kKeySize bytes of the 20-byte SHA-1 digest become the key; the rest are
    // dropped.
    std::copy_n(digest.begin(), key.size(), key.begin());
    des_->SetKey(key);
}

CCrypt::~CCrypt() = default;

size_t CCrypt::Encrypt(std::span<uint8_t> buffer, size_t length) const {
    const std::optional<size_t> ciphertext = des_->EncryptCbc(encryptVector_, buffer, length);
    if (!ciphertext) throw CEncryptException(kBadLength);
    return *ciphertext;
}

size_t CCrypt::Decrypt(std::span<uint8_t> ciphertext) const {
    // The length is checked before the engine sees the ciphertext. An empty or non-block-multiple
    // input is a length fault, while a failure inside DecryptCbc, such as bad padding, is a data
    // fault.
    if (ciphertext.empty() || ciphertext.size() % platform::Des::kBlockSize != 0) throw CDecryptException(kBadLength);
    const std::optional<size_t> plaintext = des_->DecryptCbc(decryptVector_, ciphertext);
    if (!plaintext) throw CDecryptException(kBadData);
    return *plaintext;
}

}  // namespace lobby
