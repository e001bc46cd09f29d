#pragma once
// Block ciphers and hashes the game needs, on our own types. Only this layer sees the library.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace platform {

// The published Blowfish cipher (16 rounds, the standard key schedule and pi-digit tables) on
// standard 8-byte blocks: the left half is the first four bytes, most significant byte first.
// The key tables live on the heap for the object's lifetime and are wiped when it goes.
class Blowfish {
public:
    static constexpr size_t kBlockSize = 8;
    static constexpr size_t kMinKeySize = 1;
    static constexpr size_t kMaxKeySize = 56;  // 448 bits

    Blowfish();
    ~Blowfish();
    Blowfish(const Blowfish&) = delete;
    Blowfish& operator=(const Blowfish&) = delete;

    // Runs the key schedule. False (and no key) for a length outside kMinKeySize..kMaxKeySize.
    // A "weak" key (two equal entries in one key-dependent table) is still a working key: it only
    // weakens reduced-round variants. It is accepted and reported by IsWeakKey.
    bool SetKey(const uint8_t* key, size_t length);
    bool HasKey() const { return keyed_; }
    bool IsWeakKey() const { return weak_; }

    // One block, in place. Before a successful SetKey the block is left unchanged.
    void EncryptBlock(uint8_t block[kBlockSize]) const;
    void DecryptBlock(uint8_t block[kBlockSize]) const;

private:
    struct Context;
    std::unique_ptr<Context> ctx_;
    bool keyed_ = false;
    bool weak_ = false;
};

// The SHA-1 digest (20 bytes) of the given bytes.
std::array<uint8_t, 20> Sha1(std::span<const uint8_t> bytes);

// The published DES block cipher in CBC mode with PKCS#5 padding (1 to 8 padding bytes, each
// holding the count, always at least one). Every call starts its own chain from the vector it is
// given. The key's parity bits are ignored.
class Des {
public:
    static constexpr size_t kBlockSize = 8;
    static constexpr size_t kKeySize = 8;
    using Block = std::array<uint8_t, kBlockSize>;

    Des();
    ~Des();
    Des(const Des&) = delete;
    Des& operator=(const Des&) = delete;

    // Sets the key. A weak key is still a working key; nothing here refuses it.
    void SetKey(const std::array<uint8_t, kKeySize>& key);

    // Pads the first length bytes of buffer and enciphers them in place. Returns the ciphertext
    // length (length rounded up to the next multiple of 8, one whole block more when it already
    // is one), or nullopt, buffer unchanged, when the buffer has no room for it.
    std::optional<size_t> EncryptCbc(const Block& iv, std::span<uint8_t> buffer, size_t length) const;

    // Deciphers buffer in place and checks the padding. Returns the plaintext length, or nullopt
    // for a length that is 0 or not a multiple of 8 and for padding that is not PKCS#5.
    std::optional<size_t> DecryptCbc(const Block& iv, std::span<uint8_t> buffer) const;

private:
    struct Context;
    std::unique_ptr<Context> ctx_;
};

}  // namespace platform
