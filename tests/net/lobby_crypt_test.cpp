/*
 * Checks the lobby cipher from the outside: fixed ciphertexts for fixed inputs, the length that
 * padding gives, a round trip between two ends whose vectors are swapped, and the errors Decrypt
 * reports. Every test enciphers through the Encrypt helper, which copies the plaintext into a
 * buffer with one spare block and trims the result to the length CCrypt::Encrypt returns.
 */
#include "net/lobby_crypt.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace {

lobby::CCrypt ClientCrypt() {
    return lobby::CCrypt(lobby::kPassPhrase, lobby::kClientToServerVector, lobby::kServerToClientVector);
}

std::vector<uint8_t> Encrypt(const lobby::CCrypt& crypt, std::string_view plaintext) {
    std::vector<uint8_t> buffer(plaintext.begin(), plaintext.end());
    // Eight spare bytes leave room for the padding block; CiphertextLengths shows that a buffer
    // with no spare room throws.
    buffer.resize(plaintext.size() + 8);
    buffer.resize(crypt.Encrypt(buffer, plaintext.size()));
    return buffer;
}

// Worked out independently: DES-CBC, key = the first 8 bytes of SHA-1("pwax37mT")
// (39d9de69a73e5904), vector "ZBVN-C2S" or "ZBVN-S2C", PKCS#5 padding.
TEST(LobbyCrypt, KnownAnswers) {
    struct Case {
        const char* name;
        lobby::CryptVector encryptVector;
        std::string_view plaintext;
        const char* ciphertext;
    };
    const Case cases[] = {
        {"tag alone, client to server", lobby::kClientToServerVector, "stup", "3550178dac5f4242"},
        {"handshake, client to server", lobby::kClientToServerVector, std::string_view("stup{\0\0\0ABCDEFGH", 16),
         "8f642fc0aaa45db3561f6c125a0948de285b8e4d8934f310"},
        {"handshake, server to client", lobby::kServerToClientVector, std::string_view("stup{\0\0\0ABCDEFGH", 16),
         "b6e55e567aa22e10e0f7363778cd6d8ac962410620ad6aa9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the enciphering vector changes from case to case; the second vector is fixed,
        // because nothing here deciphers.
        const lobby::CCrypt crypt(lobby::kPassPhrase, c.encryptVector, lobby::kServerToClientVector);
        EXPECT_EQ(ToHex(Encrypt(crypt, c.plaintext)), c.ciphertext);
        // Enciphering the same text twice with one const object must give the same bytes, so no
        // chaining state is carried from one message to the next.
        EXPECT_EQ(ToHex(Encrypt(crypt, c.plaintext)), c.ciphertext) << "the chain starts afresh every message";
    }
}

TEST(LobbyCrypt, CiphertextLengths) {
    const lobby::CCrypt crypt = ClientCrypt();
    // plaintext length, ciphertext length
    const std::pair<size_t, size_t> cases[] = {{4, 8}, {8, 16}, {69, 72}, {504, 512}};
    // Padding always adds at least one byte: 4 becomes 8, a whole block of 8 becomes 16, 69
    // becomes 72, and 504 fills the 512 limit.
    for (const auto& [plain, cipher] : cases) EXPECT_EQ(Encrypt(crypt, std::string(plain, 'x')).size(), cipher) << plain;

    std::vector<uint8_t> noRoom(8, 'x');
    // The buffer holds exactly the 8 plaintext bytes, with no room for the block of padding they
    // need.
    EXPECT_THROW(crypt.Encrypt(noRoom, 8), lobby::CCrypt::CEncryptException);
}

TEST(LobbyCrypt, PeerWithSwappedVectorsReadsWhatTheClientSends) {
    const lobby::CCrypt client = ClientCrypt();
    // The server holds the vectors in the other order, so what one end enciphers the other
    // deciphers.
    const lobby::CCrypt server(lobby::kPassPhrase, lobby::kServerToClientVector, lobby::kClientToServerVector);
    const std::string_view line = "chat line";
    std::vector<uint8_t> toServer = Encrypt(client, line);
    // Decrypt works in place and returns the plaintext length, which is used here to view the
    // buffer as text.
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(toServer.data()), server.Decrypt(toServer)), line);
    std::vector<uint8_t> toClient = Encrypt(server, line);
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(toClient.data()), client.Decrypt(toClient)), line);
}

TEST(LobbyCrypt, DecryptRefusesWhatDoesNotDecipher) {
    const lobby::CCrypt crypt = ClientCrypt();
    struct Case {
        const char* name;
        std::vector<uint8_t> ciphertext;
        int32_t result;
    };
    // Enciphered with the client-to-server vector, read with the other: the padding is garbage.
    std::vector<uint8_t> wrongVector = Encrypt(crypt, "stup");
    const Case cases[] = {
        {"12 bytes", std::vector<uint8_t>(12), lobby::CCrypt::kBadLength},
        {"empty", {}, lobby::CCrypt::kBadLength},
        {"bad padding", wrongVector, lobby::CCrypt::kBadData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> buffer = c.ciphertext;
        try {
            crypt.Decrypt(buffer);
            // Returning from Decrypt at all counts as a failure; only the exception with the
            // expected result passes.
            ADD_FAILURE() << "deciphered";
        } catch (const lobby::CCrypt::CDecryptException& e) {
            EXPECT_EQ(e.Result(), c.result);
        }
    }
}

}  // namespace
