#pragma once
// Block ciphers and hashes the game needs, on our own types. Only this layer sees the library.

#include <cstddef>
#include <cstdint>
#include <memory>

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

}  // namespace platform
