#pragma once
// The lobby cipher: every lobby message body travels DES-CBC enciphered with PKCS#5 padding. The
// key is the first 8 bytes of the SHA-1 digest of a fixed pass phrase; every message starts its
// chain afresh from a fixed vector, one for each direction.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace platform {
class Des;
}

namespace lobby {

using CryptVector = std::array<uint8_t, 8>;

constexpr std::string_view kPassPhrase = "pwax37mT";  // hashed without a terminator
// The ASCII bytes "ZBVN-C2S" and "ZBVN-S2C".
constexpr CryptVector kClientToServerVector = {'Z', 'B', 'V', 'N', '-', 'C', '2', 'S'};
constexpr CryptVector kServerToClientVector = {'Z', 'B', 'V', 'N', '-', 'S', '2', 'C'};

class CCrypt {
public:
    // Carries an HRESULT-style code: negative for a failure.
    class CException {
    public:
        explicit CException(int32_t result) : result_(result) {}
        int32_t Result() const { return result_; }

    private:
        int32_t result_;
    };
    class CInitException : public CException {
        using CException::CException;
    };
    class CEncryptException : public CException {
        using CException::CException;
    };
    class CDecryptException : public CException {
        using CException::CException;
    };

    // Codes the exceptions carry.
    static constexpr int32_t kBadData = int32_t(0x80090005);    // a ciphertext that does not decipher
    static constexpr int32_t kBadLength = int32_t(0x80090004);  // a length the cipher cannot take

    // The key from the pass phrase; encryptVector starts every Encrypt, decryptVector every
    // Decrypt. The game encrypts with the client-to-server vector, a server the other way round.
    CCrypt(std::string_view passPhrase, const CryptVector& encryptVector, const CryptVector& decryptVector);
    ~CCrypt();
    CCrypt(const CCrypt&) = delete;
    CCrypt& operator=(const CCrypt&) = delete;

    // Enciphers the first length bytes of buffer in place and returns the ciphertext length:
    // length rounded up to the next multiple of 8, a whole block more when it already is one.
    // Throws CEncryptException when the buffer has no room for that.
    size_t Encrypt(std::span<uint8_t> buffer, size_t length) const;

    // Deciphers the whole of ciphertext in place and returns the plaintext length. Throws
    // CDecryptException for a length that is 0 or not a multiple of 8, or for bad padding.
    size_t Decrypt(std::span<uint8_t> ciphertext) const;

private:
    std::unique_ptr<platform::Des> des_;
    CryptVector encryptVector_;
    CryptVector decryptVector_;
};

}  // namespace lobby
