/*
 * Serializes lobby records and frames them. Each record writes or reads its fields through a
 * ByteWriter or ByteReader, and callers check ok() only after the whole record, since ok() turns
 * false once a field runs past the span. Outgoing messages go through CLobbySendBuffer: Begin,
 * Append and Seal write the tag and records after a 4-byte length word, encipher them in place,
 * then store the length. Incoming bytes go through CLobbyRecvBuffer, which takes the length word,
 * then exactly that much ciphertext, deciphers it and hands the plaintext to CLobbyInMessage, from
 * which records are extracted in order.
 */
#include "net/lobby_message.h"

#include <algorithm>
#include <cstring>

#include "net/lobby_crypt.h"
#include "platform/text.h"

namespace {

std::span<const uint8_t> ConstBytes(std::span<const char> chars) {
    return {reinterpret_cast<const uint8_t*>(chars.data()), chars.size()};
}
std::span<uint8_t> MutableBytes(std::span<char> chars) {
    return {reinterpret_cast<uint8_t*>(chars.data()), chars.size()};
}

// Names always go on the wire as all 8 bytes, padding included.
void WriteName(ByteWriter& out, const LobbyName& name) { out.Bytes(ConstBytes(name)); }
void ReadName(ByteReader& in, LobbyName& name) { in.Bytes(MutableBytes(name)); }

}  // namespace

std::string_view LobbyNameText(const LobbyName& name) {
    const auto end = std::find(name.begin(), name.end(), '\0');
    return {name.data(), size_t(end - name.begin())};
}

// The name is zero-initialized, so a short text leaves the rest zero, which LobbyNameText reads as
// the end. For example, "Bob" becomes B, o, b and five zero bytes.
LobbyName MakeLobbyName(std::string_view text) {
    LobbyName name{};
    std::copy_n(text.data(), CutLobbyText(text, name.size()), name.begin());
    return name;
}

// Steps one character at a time, two bytes for a lead byte. For example, with maxBytes 8, seven
// single bytes followed by a lead byte would end at 9, so the result is 7. The min keeps a lone
// lead byte at the very end of text from stepping past text.size().
size_t CutLobbyText(std::string_view text, size_t maxBytes) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t width = platform::IsCp932LeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
        if (end + width > maxBytes) break;
        end = std::min(end + width, text.size());
    }
    return end;
}

void CLobbyTag::Write(ByteWriter& out) const { out.Bytes(ConstBytes(chars)); }
void CLobbyTag::Read(ByteReader& in) { in.Bytes(MutableBytes(chars)); }

void WriteLobbyIdName::Write(ByteWriter& out) const {
    out.I32(value);
    WriteName(out, name);
}

void WriteLobbyIdName::Read(ByteReader& in) {
    value = in.I32();
    ReadName(in, name);
}

void LobbyChatText::Set(std::string_view text) {
    length = uint8_t(CutLobbyText(text, bytes.size()));
    std::copy_n(text.data(), length, bytes.begin());
}

void LobbyChatText::Write(ByteWriter& out) const {
    out.U8(length);
    out.Bytes(ConstBytes(std::span(bytes.data(), length)));
}

// Reads the length the sender claims, keeps at most 64 bytes, and skips the rest so the following
// fields stay aligned. For example, a 70-byte text keeps 64 bytes and skips 6.
void LobbyChatText::Read(ByteReader& in) {
    const size_t sent = in.U8();
    const size_t kept = std::min(sent, bytes.size());
    in.Bytes(MutableBytes(std::span(bytes.data(), kept)));
    in.Skip(sent - kept);
    // Only a text cut here can end inside a character; a text within the limit is kept as sent.
    length = uint8_t(sent > kept ? CutLobbyText({bytes.data(), kept}, kept) : kept);
}

void ReadLobbyStatus::Write(ByteWriter& out) const {
    out.U8(flag);
    out.Bytes(ConstBytes(status));
}

void ReadLobbyStatus::Read(ByteReader& in) {
    flag = in.U8();
    in.Bytes(MutableBytes(status));
}

std::string GetLobbyStatusText(const ReadLobbyStatus& status) { return {status.status.data(), status.status.size()}; }

void ReadLobbyChat::Write(ByteWriter& out) const {
    text.Write(out);
    out.I32(senderId);
    WriteName(out, senderName);
}

void ReadLobbyChat::Read(ByteReader& in) {
    text.Read(in);
    senderId = in.I32();
    ReadName(in, senderName);
}

void ReadLobbyPlayerEvent::Write(ByteWriter& out) const {
    out.U8(kind);
    out.I32(playerId);
    if (kind != kLeft) WriteName(out, name);
}

void ReadLobbyPlayerEvent::Read(ByteReader& in) {
    kind = in.U8();
    playerId = in.I32();
    // The name is cleared first, so a kind-2 event, which carries no name, does not keep one from
    // an earlier read.
    name = {};
    if (kind != kLeft) ReadName(in, name);
}

void CLobbyRaceMessage::Write(ByteWriter& out) const {
    out.U8(kind);
    out.I32(raceId);
    // A removal carries only its kind and the race id.
    if (kind == kRemoved) return;
    out.Bytes(hostAddress);
    out.I32(hostPort);
    out.U8(uint8_t(state));
    out.I32(ownerId);
    WriteName(out, name);
    out.U8(memberCount);
    for (const CLobbyMember& member : Members()) {
        out.I32(member.playerId);
        WriteName(out, member.name);
    }
}

void CLobbyRaceMessage::Read(ByteReader& in) {
    kind = in.U8();
    raceId = in.I32();
    // memberCount is zeroed first and set only after every member has read cleanly, so a failed
    // read leaves Members() empty.
    memberCount = 0;
    if (kind == kRemoved) return;
    in.Bytes(hostAddress);
    hostPort = in.I32();
    state = int8_t(in.U8());
    ownerId = in.I32();
    ReadName(in, name);
    const uint8_t count = in.U8();
    // This check comes before any member is read, because a larger count would index past the
    // members array.
    if (count > kMaxMembers) {
        in.Skip(in.remaining() + 1);  // no frame holds that many: an overrun
        return;
    }
    for (uint8_t i = 0; i < count; ++i) {
        members[i].playerId = in.I32();
        ReadName(in, members[i].name);
    }
    if (in.ok()) memberCount = count;
}

bool CLobbyInMessage::Assign(std::span<const uint8_t> plaintext) {
    length_ = 0;
    cursor_ = 0;
    tag_ = {};
    // The body array holds 508 bytes, so anything above 512 could not fit after its tag. Both
    // checks come before any copy.
    if (plaintext.size() < kLobbyTagSize || plaintext.size() > kLobbyFrameMax) return false;
    ByteReader in(plaintext);
    tag_.Read(in);
    length_ = plaintext.size() - kLobbyTagSize;
    std::memcpy(body_.data(), plaintext.data() + kLobbyTagSize, length_);
    return true;
}

// A fresh reader covers only the unread rest of the body. The cursor advances only on success.
bool CLobbyInMessage::Extract(CLobbyRecord& record) {
    ByteReader in(Body().subspan(cursor_));
    record.Read(in);
    if (!in.ok()) return false;
    cursor_ += in.position();
    return true;
}

// All 4 tag bytes are compared, and a shorter tag string counts as zero padding. For example, "ab"
// matches a, b, 0, 0, while a longer string is compared on its first 4 characters.
bool IsLobbyTag(const CLobbyInMessage& message, std::string_view tag) {
    const auto& chars = message.Tag().chars;
    for (size_t i = 0; i < chars.size(); ++i)
        if (chars[i] != (i < tag.size() ? tag[i] : '\0')) return false;
    return true;
}

std::string GetLobbyMessageTag(const CLobbyInMessage& message) {
    std::string tag(message.Tag().chars.data(), kLobbyTagSize);
    for (char& c : tag)
        if (c < 0x20 || c > 0x7E) c = '.';
    return tag;
}

bool CLobbySendBuffer::Begin(std::string_view tag) {
    if (cursor_) return false;
    total_ = 0;
    spoiled_ = false;
    // Zeroing the buffer leaves unused tag characters zero. The tag then goes through Append like
    // any record, filling the first 4 payload bytes after the length word.
    bytes_.fill(0);
    CLobbyTag record;
    std::copy_n(tag.data(), std::min(tag.size(), record.chars.size()), record.chars.begin());
    // The message opens only here, after the tag is prepared and just before Append, which writes
    // nothing while cursor_ is empty.
    cursor_ = 0;
    Append(record);
    return true;
}

size_t CLobbySendBuffer::Append(const CLobbyRecord& record) {
    if (!cursor_ || spoiled_) return 0;
    // The writer gets the payload from the cursor up to 504 bytes in all. 504 is a block multiple,
    // so it pads to 512 bytes of ciphertext, which still fits bytes_.
    ByteWriter out(std::span<uint8_t>(bytes_).subspan(4 + *cursor_, kLobbyPlaintextMax - *cursor_));
    record.Write(out);
    if (!out.ok()) {
        spoiled_ = true;
        return 0;
    }
    *cursor_ += out.position();
    return out.position();
}

bool CLobbySendBuffer::Seal() {
    if (!cursor_) return false;
    const size_t plaintext = *cursor_;
    // cursor_ is cleared before encrypting, so a thrown CEncryptException still leaves the buffer
    // closed and ready for Begin.
    cursor_.reset();
    total_ = 0;
    if (spoiled_) return false;
    const size_t ciphertext = cipher_.Encrypt(std::span(bytes_).subspan(4), plaintext);
    // The length word counts only the ciphertext. For example, a 12-byte plaintext enciphers to 16
    // bytes, the word stores 16, and the frame is 20 bytes.
    StoreLe32(bytes_.data(), uint32_t(ciphertext));
    total_ = 4 + ciphertext;
    return true;
}

// First the 4 length bytes are wanted, then exactly the body. For example, with 6 bytes of a
// 16-byte body in (filled_ 10), 4 + 16 - 10 = 10 are still wanted.
size_t CLobbyRecvBuffer::BytesWanted() const {
    if (filled_ < 4) return 4 - filled_;
    return 4 + bodyLength_ - filled_;
}

bool CLobbyRecvBuffer::Feed(CLobbyInMessage& message, size_t n) {
    const bool hadLength = filled_ >= 4;
    // The min keeps filled_ within the current frame even if n claims more than was asked for.
    filled_ += std::min(n, BytesWanted());
    if (!hadLength) {
        if (filled_ < 4) return false;
        const uint32_t length = LoadLe32(bytes_.data());
        // The length must be a non-zero multiple of the 8-byte block and fit the 512-byte body
        // area. filled_ is reset before throwing so that the buffer starts over.
        if (length == 0 || length > kLobbyFrameMax || length % 8 != 0) {
            filled_ = 0;
            throw CLobbyFrameError("frame length " + std::to_string(length));
        }
        bodyLength_ = length;
        return false;
    }
    if (BytesWanted() > 0) return false;

    // Reset before deciphering, so a CDecryptException or frame error still leaves the buffer
    // ready for the next frame's length word.
    filled_ = 0;
    const std::span<uint8_t> body = std::span(bytes_).subspan(4, bodyLength_);
    const size_t plaintext = cipher_.Decrypt(body);
    if (!message.Assign(body.first(plaintext)))
        throw CLobbyFrameError("message of " + std::to_string(plaintext) + " bytes");
    return true;
}
