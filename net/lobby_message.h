#pragma once
// Lobby messages and their framing. A frame is a plain little-endian u32 N, then N bytes of
// ciphertext (net/lobby_crypt.h). The plaintext is a 4-character tag and the body. Integers in a
// body are 32-bit signed little-endian, counts and flags single bytes, names 8 bytes of code
// page 932 text padded with zero bytes (a name of exactly 8 bytes has no terminator).
//
// Client to server:             Server to client:
//   "stup" i32 version, name      "stup" "crte" "entr" "leav" "stat": u8 flag, 4 status chars
//   "chat" u8 n, n bytes          "chat" u8 n, n bytes, i32 sender id, sender name
//   "crte" i32 race port, pass    "plyr" u8 kind, i32 id, name unless kind 2
//   "entr" i32 race id, pass      "race" u8 kind, i32 race id; unless kind 4: 4 host address
//                                        octets, i32 host port, u8 state, i32 owner id, name,
//                                        u8 m, m x {i32 player id, name}
//
// Records are field groups that write themselves into a send buffer or read themselves from a
// received body. Both directions are implemented, so the test and LAN server shares them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/byte_io.h"

namespace lobby {
class CCrypt;
}

constexpr int32_t kLobbyVersion = 123;         // the handshake's version word
constexpr size_t kLobbyFrameMax = 512;         // ciphertext bytes of one frame at most
constexpr size_t kLobbyPlaintextMax = 504;     // what a sender seals at most: padded, it still fits
constexpr size_t kLobbyTagSize = 4;
constexpr size_t kLobbyBodyMax = kLobbyFrameMax - kLobbyTagSize;
constexpr size_t kLobbyNameSize = 8;
constexpr size_t kLobbyChatMax = 64;           // chat text bytes kept, both ways

using LobbyName = std::array<char, kLobbyNameSize>;
using Ipv4Address = std::array<uint8_t, 4>;    // octets in transmission order

// The name's text: up to its first zero byte, at most 8 bytes.
std::string_view LobbyNameText(const LobbyName& name);
// A name field holding text cut to 8 bytes (never inside a double-byte character).
LobbyName MakeLobbyName(std::string_view text);
// The length of the longest start of text of at most maxBytes bytes that does not end inside a
// code page 932 double-byte character.
size_t CutLobbyText(std::string_view text, size_t maxBytes);

class CLobbyRecord {
public:
    virtual void Write(ByteWriter& out) const = 0;
    virtual void Read(ByteReader& in) = 0;

protected:
    ~CLobbyRecord() = default;
};

class CLobbyTag final : public CLobbyRecord {
public:
    std::array<char, kLobbyTagSize> chars{};
    void Write(ByteWriter& out) const override;
    void Read(ByteReader& in) override;
};

// "stup" {version, player name}, "crte" {race port, password}, "entr" {race id, password}.
class WriteLobbyIdName final : public CLobbyRecord {
public:
    int32_t value = 0;
    LobbyName name{};
    WriteLobbyIdName() = default;
    WriteLobbyIdName(int32_t v, std::string_view text) : value(v), name(MakeLobbyName(text)) {}
    void Write(ByteWriter& out) const override;
    void Read(ByteReader& in) override;
};

// A chat text of up to 64 bytes, as the client sends it: u8 n, n bytes.
struct LobbyChatText {
    std::array<char, kLobbyChatMax> bytes{};
    uint8_t length = 0;
    std::string_view Text() const { return {bytes.data(), length}; }
    void Set(std::string_view text);  // cut to 64 bytes at a character boundary
    void Write(ByteWriter& out) const;
    // Reads u8 n and n bytes; more than 64 are consumed but cut at a character boundary.
    void Read(ByteReader& in);
};

class WriteLobbyChat final : public CLobbyRecord {
public:
    LobbyChatText text;
    WriteLobbyChat() = default;
    explicit WriteLobbyChat(std::string_view line) { text.Set(line); }
    void Write(ByteWriter& out) const override { text.Write(out); }
    void Read(ByteReader& in) override { text.Read(in); }
};

class ReadLobbyStatus final : public CLobbyRecord {
public:
    uint8_t flag = 0;  // 0 refused, otherwise accepted
    std::array<char, 4> status{};
    void Write(ByteWriter& out) const override;
    void Read(ByteReader& in) override;
};
std::string GetLobbyStatusText(const ReadLobbyStatus& status);

class ReadLobbyChat final : public CLobbyRecord {
public:
    LobbyChatText text;
    int32_t senderId = 0;
    LobbyName senderName{};
    void Write(ByteWriter& out) const override;
    void Read(ByteReader& in) override;
};

class ReadLobbyPlayerEvent final : public CLobbyRecord {
public:
    enum Kind : uint8_t { kJoined = 0, kYou = 1, kLeft = 2 };
    uint8_t kind = 0;
    int32_t playerId = 0;
    LobbyName name{};  // not on the wire for kind 2
    void Write(ByteWriter& out) const override;
    void Read(ByteReader& in) override;
};

struct CLobbyMember {
    int32_t playerId = 0;
    LobbyName name{};
};

class CLobbyRaceMessage final : public CLobbyRecord {
public:
    enum Kind : uint8_t { kListed = 0, kCreated = 1, kEntered = 2, kChanged = 3, kRemoved = 4, kState = 5 };
    // As many members as the largest frame can carry: 512 bytes less tag, fixed fields and padding.
    static constexpr size_t kMaxMembers = (kLobbyFrameMax - 1 - kLobbyTagSize - 27) / 12;

    uint8_t kind = 0;
    int32_t raceId = 0;
    // The rest is not on the wire for kind 4.
    Ipv4Address hostAddress{};
    int32_t hostPort = 0;
    int8_t state = 0;
    int32_t ownerId = 0;
    LobbyName name{};
    uint8_t memberCount = 0;
    std::array<CLobbyMember, kMaxMembers> members{};

    std::span<const CLobbyMember> Members() const { return {members.data(), memberCount}; }
    void Write(ByteWriter& out) const override;
    void Read(ByteReader& in) override;  // more members than fit a frame read as an overrun
};

// A received, deciphered message.
class CLobbyInMessage {
public:
    // Takes a plaintext: its first 4 bytes as the tag, the rest as the body. False (and an empty
    // message) for fewer than 4 bytes or more than 512.
    bool Assign(std::span<const uint8_t> plaintext);

    const CLobbyTag& Tag() const { return tag_; }
    std::span<const uint8_t> Body() const { return {body_.data(), length_}; }

    // Reads the record at the read cursor and moves past it. False when the record would run
    // past the body; the cursor then stays and the record's contents are not to be used.
    bool Extract(CLobbyRecord& record);

private:
    CLobbyTag tag_;
    std::array<uint8_t, kLobbyBodyMax> body_{};
    size_t length_ = 0;
    size_t cursor_ = 0;
};

// True when the message's tag is the first 4 characters of tag.
bool IsLobbyTag(const CLobbyInMessage& message, std::string_view tag);
// The 4 tag characters for the log; bytes outside printable ASCII show as ".".
std::string GetLobbyMessageTag(const CLobbyInMessage& message);

// Builds one outgoing frame at a time: Begin, Append records, Seal, then send Frame().
class CLobbySendBuffer {
public:
    explicit CLobbySendBuffer(const lobby::CCrypt& cipher) : cipher_(cipher) {}

    // Opens a message with the tag's first 4 characters (zero-padded). False when one is open.
    bool Begin(std::string_view tag);
    // Writes the record at the cursor; the bytes written (0 when no message is open or the
    // record would take the plaintext past 504 bytes, which spoils the message).
    size_t Append(const CLobbyRecord& record);
    // Enciphers the open message in place and closes it. False, with nothing to send, when none
    // was open or it was spoiled. lobby::CCrypt::CEncryptException passes (the message is closed).
    bool Seal();
    // The sealed frame: the length word and the ciphertext; empty when nothing is sealed.
    std::span<const uint8_t> Frame() const { return {bytes_.data(), total_}; }

private:
    const lobby::CCrypt& cipher_;
    std::array<uint8_t, 4 + kLobbyFrameMax> bytes_{};  // length word, then the payload
    std::optional<size_t> cursor_;                      // in the payload; none when closed
    bool spoiled_ = false;
    size_t total_ = 0;
};

// A frame that cannot be a lobby message: its length word, or a plaintext without a whole tag.
class CLobbyFrameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reassembles frames from a byte stream. The reader asks for exactly BytesWanted() bytes at
// FillArea(), so it never reads past the current frame.
class CLobbyRecvBuffer {
public:
    explicit CLobbyRecvBuffer(const lobby::CCrypt& cipher) : cipher_(cipher) {}

    size_t BytesWanted() const;
    std::span<uint8_t> FillArea() { return {bytes_.data() + filled_, BytesWanted()}; }

    // n bytes arrived at FillArea(). True when they completed a message, now in message.
    // Throws CLobbyFrameError for a length word of 0, above 512 or not a multiple of 8 (before
    // any of the body is read) and for a plaintext shorter than a tag;
    // lobby::CCrypt::CDecryptException passes. Either way the buffer starts over.
    bool Feed(CLobbyInMessage& message, size_t n);

private:
    const lobby::CCrypt& cipher_;
    std::array<uint8_t, 4 + kLobbyFrameMax> bytes_{};  // length word, then the body
    size_t filled_ = 0;                                 // bytes of the frame received so far
    size_t bodyLength_ = 0;                             // N, once the length word is complete
};
