#pragma once
// Helpers for the lobby tests: the two ends' ciphers, plaintext messages built from records, and
// frames as the server or the client seals them.

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/lobby_crypt.h"
#include "net/lobby_message.h"
#include "tests/support/network_log.h"

inline const lobby::CCrypt& ClientCipher() {
    static const lobby::CCrypt crypt(lobby::kPassPhrase, lobby::kClientToServerVector, lobby::kServerToClientVector);
    return crypt;
}

inline const lobby::CCrypt& ServerCipher() {
    static const lobby::CCrypt crypt(lobby::kPassPhrase, lobby::kServerToClientVector, lobby::kClientToServerVector);
    return crypt;
}

// Tag and record as plaintext bytes.
inline std::vector<uint8_t> Plaintext(std::string_view tag, const CLobbyRecord* record = nullptr) {
    std::vector<uint8_t> bytes(kLobbyFrameMax);
    ByteWriter out(bytes);
    CLobbyTag tagRecord;
    std::copy_n(tag.data(), std::min(tag.size(), tagRecord.chars.size()), tagRecord.chars.begin());
    tagRecord.Write(out);
    if (record != nullptr) record->Write(out);
    bytes.resize(out.position());
    return bytes;
}

inline std::vector<uint8_t> Plaintext(std::string_view tag, const CLobbyRecord& record) { return Plaintext(tag, &record); }

// A frame with the given plaintext, enciphered by cipher: length word and ciphertext.
inline std::vector<uint8_t> Frame(const lobby::CCrypt& cipher, std::span<const uint8_t> plaintext) {
    std::vector<uint8_t> frame(4 + plaintext.size() + 8);
    std::copy(plaintext.begin(), plaintext.end(), frame.begin() + 4);
    const size_t length = cipher.Encrypt(std::span(frame).subspan(4), plaintext.size());
    StoreLe32(frame.data(), uint32_t(length));
    frame.resize(4 + length);
    return frame;
}

// What a frame's ciphertext says, read with cipher.
inline std::vector<uint8_t> Decipher(const lobby::CCrypt& cipher, std::span<const uint8_t> frame) {
    std::vector<uint8_t> body(frame.begin() + 4, frame.end());
    body.resize(cipher.Decrypt(body));
    return body;
}

inline CLobbyInMessage InMessage(std::span<const uint8_t> plaintext) {
    CLobbyInMessage message;
    message.Assign(plaintext);
    return message;
}

inline std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// What a server says first to a player it lets in: the accepted handshake, then the player's id.
inline std::vector<uint8_t> WelcomeFrames(int32_t id, std::string_view name) {
    ReadLobbyStatus ok;
    ok.flag = 1;
    ok.status = {'O', 'K', 'A', 'Y'};
    ReadLobbyPlayerEvent you;
    you.kind = ReadLobbyPlayerEvent::kYou;
    you.playerId = id;
    you.name = MakeLobbyName(name);
    std::vector<uint8_t> bytes = Frame(ServerCipher(), Plaintext("stup", ok));
    const std::vector<uint8_t> player = Frame(ServerCipher(), Plaintext("plyr", you));
    bytes.insert(bytes.end(), player.begin(), player.end());
    return bytes;
}

