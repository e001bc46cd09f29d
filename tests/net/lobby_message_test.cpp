/*
 * Tests how lobby messages travel. CLobbySendBuffer opens a message with Begin and a 4-byte tag,
 * takes records through Append, and on Seal enciphers it behind a little-endian length word.
 * CLobbyRecvBuffer takes the same frames in chunks of any size through FillArea and Feed, and
 * deciphers each one into a CLobbyInMessage whose Extract reads a record without running past the
 * body. A last test pins each record's Write and Read to byte layouts spelled out in hex.
 */
#include "net/lobby_message.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "net/lobby_crypt.h"
#include "tests/net/lobby_test_support.h"
#include "tests/support/hex.h"

namespace {

// Hex of the raw bytes of text, used to spell out the expected plaintexts.
std::string HexOf(std::string_view text) { return ToHex(Bytes(text)); }

TEST(LobbySendBuffer, RequestsReachThePeerAsLaidOut) {
    const std::string x64(64, 'x');
    struct Case {
        const char* name;
        const char* tag;
        std::string record;  // "id:<value>:<text>" or "chat:<text>"
        std::string plaintext;  // hex
    };
    // Values go out as 4-byte little-endian words (123 is 7b000000, 28165 is 056e0000), and names
    // as 8 zero-padded bytes. A name of exactly 8 bytes gets no terminator. A double-byte
    // character that would straddle the eighth byte is dropped whole, leaving ABCDEFG and a zero.
    // Chat text has a count byte capped at 0x40 (64); 63 bytes followed by a two-byte character
    // keep only the 63, so the count becomes 0x3f.
    const Case cases[] = {
        {"handshake with an 8-byte name has no terminator", "stup", "id:123:ABCDEFGH",
         HexOf("stup") + "7b000000" + HexOf("ABCDEFGH")},
        {"handshake with a 3-byte name", "stup", "id:123:ABC", HexOf("stup") + "7b000000" + HexOf("ABC") + "0000000000"},
        {"name cut before a double-byte character", "stup", "id:123:ABCDEFG\x82\xa0",
         HexOf("stup") + "7b000000" + HexOf("ABCDEFG") + "00"},
        {"create race with an empty password", "crte", "id:28165:", HexOf("crte") + "056e0000" + "0000000000000000"},
        {"enter race", "entr", "id:7:", HexOf("entr") + "07000000" + "0000000000000000"},
        {"chat of 64 bytes whole", "chat", "chat:" + x64, HexOf("chat") + "40" + HexOf(x64)},
        {"chat of 65 bytes cut to 64", "chat", "chat:" + x64 + "y", HexOf("chat") + "40" + HexOf(x64)},
        {"chat of 100 bytes cut to 64", "chat", "chat:" + x64 + std::string(36, 'z'), HexOf("chat") + "40" + HexOf(x64)},
        {"chat cut before a double-byte character", "chat", "chat:" + x64.substr(1) + "\x82\xa0",
         HexOf("chat") + "3f" + HexOf(x64.substr(1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLobbySendBuffer buffer(ClientCipher());
        ASSERT_TRUE(buffer.Begin(c.tag));
        // An id record such as id:123:ABC yields the value 123 from the text between the two
        // colons and the name ABC after them; anything else is a chat record whose text follows
        // the five characters of the chat prefix.
        if (c.record.starts_with("id:")) {
            const size_t colon = c.record.find(':', 3);
            buffer.Append(WriteLobbyIdName(std::stoi(c.record.substr(3, colon - 3)), c.record.substr(colon + 1)));
        } else {
            buffer.Append(WriteLobbyChat(c.record.substr(5)));
        }
        ASSERT_TRUE(buffer.Seal());
        const auto frame = buffer.Frame();
        // The length word counts only the ciphertext that follows it, not the word itself.
        EXPECT_EQ(LoadLe32(frame.data()), frame.size() - 4);
        // The server cipher holds the vectors swapped, so it reads back the tag followed by the
        // body exactly as laid out.
        EXPECT_EQ(ToHex(Decipher(ServerCipher(), frame)), c.plaintext);
    }
}

// Begin and Seal must alternate, and a message that overflows is spoiled rather than sent cut
// short.
TEST(LobbySendBuffer, OneMessageAtATimeAndNeverPastTheFrame) {
    CLobbySendBuffer buffer(ClientCipher());
    EXPECT_FALSE(buffer.Seal()) << "nothing open";
    ASSERT_TRUE(buffer.Begin("chat"));
    EXPECT_FALSE(buffer.Begin("chat")) << "already open";

    // Records fit up to 504 plaintext bytes: 4 + 7 x 65 + 45 = 504 exactly.
    WriteLobbyChat line(std::string(64, 'x'));
    // Each chat record of 64 characters takes one count byte plus 64 text bytes, so Append returns
    // 65.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(buffer.Append(line), 65u);
    EXPECT_EQ(buffer.Append(WriteLobbyChat(std::string(44, 'x'))), 45u);
    // Even an empty chat needs its count byte, which would make 505 bytes, so Append adds nothing
    // and returns 0.
    EXPECT_EQ(buffer.Append(WriteLobbyChat("")), 0u) << "one byte past 504";
    // Seal refuses the spoiled message and leaves no frame.
    EXPECT_FALSE(buffer.Seal());
    EXPECT_TRUE(buffer.Frame().empty());

    ASSERT_TRUE(buffer.Begin("chat")) << "Seal closed the spoiled message";
    EXPECT_EQ(buffer.Append(line), 65u);
    EXPECT_TRUE(buffer.Seal());
    // A 4-byte tag and one 65-byte record make 69 plaintext bytes; these pad to 72, and the 4-byte
    // length word comes in front.
    EXPECT_EQ(buffer.Frame().size(), 4u + 72u);
}

// Server messages of the sizes that matter: tag only, small, the largest frame.
std::vector<std::vector<uint8_t>> SampleServerMessages() {
    ReadLobbyStatus status;
    status.flag = 1;
    status.status = {'O', 'K', 'A', 'Y'};
    ReadLobbyChat chat;
    chat.text.Set("hello");
    chat.senderId = 3;
    chat.senderName = MakeLobbyName("ABC");
    CLobbyRaceMessage race;
    race.kind = CLobbyRaceMessage::kListed;
    race.raceId = 9;
    // A full member list is what makes this record fill the largest frame, as the stream test
    // checks.
    race.memberCount = CLobbyRaceMessage::kMaxMembers;
    for (size_t i = 0; i < race.memberCount; ++i) race.members[i] = {int32_t(i), MakeLobbyName("P" + std::to_string(i))};
    // Each entry is the tag followed by the record's bytes, the same form the receive test
    // rebuilds from Tag and Body.
    return {Plaintext("stup", status), Plaintext("leav"), Plaintext("chat", chat), Plaintext("race", race)};
}

TEST(LobbyRecvBuffer, FramesFedByteByByteOrInOneStream) {
    const auto messages = SampleServerMessages();
    std::vector<uint8_t> stream;
    for (const auto& plaintext : messages) {
        const auto frame = Frame(ServerCipher(), plaintext);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    // The race comes last, so its length word starts 516 bytes from the end: 4 for the word and
    // 512 of ciphertext.
    EXPECT_EQ(LoadLe32(stream.data() + stream.size() - 516), 512u) << "the race fills the largest frame";

    for (const bool byteByByte : {true, false}) {
        SCOPED_TRACE(byteByByte ? "byte by byte" : "as much as wanted");
        CLobbyRecvBuffer buffer(ClientCipher());
        CLobbyInMessage message;
        std::vector<std::vector<uint8_t>> received;
        for (size_t at = 0; at < stream.size();) {
            // BytesWanted is how many bytes complete the current part, either the length word or
            // the rest of the frame; feeding exactly that much moves the buffer from one part to
            // the next, while single bytes exercise every partial state.
            const size_t n = byteByByte ? 1 : std::min(buffer.BytesWanted(), stream.size() - at);
            ASSERT_LE(n, buffer.FillArea().size());
            std::copy_n(stream.begin() + std::ptrdiff_t(at), n, buffer.FillArea().begin());
            at += n;
            // Feed returns true only once a frame's last byte has arrived and the whole message
            // has been deciphered into message.
            if (buffer.Feed(message, n)) {
                std::vector<uint8_t> plaintext(message.Tag().chars.begin(), message.Tag().chars.end());
                plaintext.insert(plaintext.end(), message.Body().begin(), message.Body().end());
                received.push_back(plaintext);
            }
        }
        EXPECT_EQ(received, messages);
        // After the last frame the buffer waits for the 4 bytes of the next length word.
        EXPECT_EQ(buffer.BytesWanted(), 4u);
    }
}

// A bad length word must be refused at its fourth byte, before any body is read. Of the lengths
// tried, 0 and 12 lie under the limit and 513, 520 and 0xFFFFFFFF over it; 520 is refused even
// though it is a whole number of blocks.
TEST(LobbyRecvBuffer, RefusesBadFramesBeforeTheirBody) {
    struct Case {
        const char* name;
        std::vector<uint8_t> frame;  // fed byte by byte; the failure must come at its last byte
        bool cipherError;
    };
    const auto lengthWord = [](uint32_t n) {
        std::vector<uint8_t> word(4);
        StoreLe32(word.data(), n);
        return word;
    };
    // Two bytes decipher well enough, but they are shorter than the 4-byte tag.
    const uint8_t tooShort[] = {'s', 't'};
    // Enciphered with the client's own vectors, so the client's deciphering finds garbage padding;
    // the cipher's exception passes up through Feed instead of becoming a frame error.
    std::vector<uint8_t> wrongVector = Frame(ClientCipher(), Plaintext("stup"));  // read back with the client's own
    const Case cases[] = {
        {"length 0", lengthWord(0), false},
        {"length 513", lengthWord(513), false},
        {"length 520", lengthWord(520), false},
        {"length 12", lengthWord(12), false},
        {"length 0xFFFFFFFF", lengthWord(0xFFFFFFFF), false},
        {"plaintext shorter than a tag", Frame(ServerCipher(), tooShort), false},
        {"body that does not decipher", wrongVector, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLobbyRecvBuffer buffer(ClientCipher());
        CLobbyInMessage message;
        // Every byte before the last must be taken without a result or an exception.
        for (size_t i = 0; i + 1 < c.frame.size(); ++i) {
            buffer.FillArea()[0] = c.frame[i];
            ASSERT_FALSE(buffer.Feed(message, 1));
        }
        buffer.FillArea()[0] = c.frame.back();
        if (c.cipherError)
            EXPECT_THROW(buffer.Feed(message, 1), lobby::CCrypt::CDecryptException);
        else
            EXPECT_THROW(buffer.Feed(message, 1), CLobbyFrameError);
        // After either kind of error the buffer starts over at a length word.
        EXPECT_EQ(buffer.BytesWanted(), 4u) << "starts over";
    }
}

// Reads the record the tag calls for, as the worker does.
bool ExtractByTag(CLobbyInMessage& message) {
    if (IsLobbyTag(message, "chat")) {
        ReadLobbyChat chat;
        return message.Extract(chat);
    }
    if (IsLobbyTag(message, "plyr")) {
        ReadLobbyPlayerEvent event;
        return message.Extract(event);
    }
    if (IsLobbyTag(message, "race")) {
        CLobbyRaceMessage race;
        return message.Extract(race);
    }
    ReadLobbyStatus status;
    return message.Extract(status);
}

TEST(LobbyInMessage, RecordsNeverReadPastTheBody) {
    // A listed race (kind 01, id 9) whose fields come in the order that the pinned layout below
    // spells out: address octets, port, state, owner and name. It stops just before the
    // member-count byte.
    const std::string raceHead = "0109000000" "7f000001" "056e0000" "00" "01000000" + HexOf("RACE") + "00000000";
    const std::string member = "01000000" + HexOf("ABC") + "0000000000";
    struct Case {
        const char* name;
        const char* tag;
        std::string body;  // hex
        bool fits;
    };
    // A status needs a flag and 4 characters, so 3 bytes, or none after the tag, must fail. A chat
    // count of 0x0a promises 10 bytes where only 5 follow. A player leaving (kind 02) carries only
    // its id, while kind 00 needs a name after it. A race counting 3 members with only one present
    // fails, and so does a count of 0x29, which is more than a frame can hold.
    const Case cases[] = {
        {"status", "stup", "01" + HexOf("OKAY"), true},
        {"status cut short", "stup", "01" + HexOf("OK"), false},
        {"tag only", "stat", "", false},
        {"chat", "chat", "03" + HexOf("abc") + "05000000" + HexOf("ABCDEFGH"), true},
        {"chat text shorter than its count", "chat", "0a" + HexOf("abcde"), false},
        {"chat without its sender", "chat", "03" + HexOf("abc"), false},
        {"player leaving carries no name", "plyr", "0205000000", true},
        {"player joining without a name", "plyr", "0005000000", false},
        {"race removed", "race", "0409000000", true},
        {"race with its member", "race", raceHead + "01" + member, true},
        {"race with fewer members than counted", "race", raceHead + "03" + member, false},
        {"race counting more members than any frame holds", "race", raceHead + "29" + member, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> plaintext = Bytes(c.tag);
        const auto body = FromHex(c.body);
        plaintext.insert(plaintext.end(), body.begin(), body.end());
        CLobbyInMessage message;
        // Assign takes any plaintext that has a 4-byte tag; Body is everything after the tag, so
        // its size must match the hex body.
        ASSERT_TRUE(message.Assign(plaintext));
        EXPECT_EQ(message.Body().size(), body.size());
        EXPECT_EQ(ExtractByTag(message), c.fits);
    }
}

// A chat count may exceed 64. The text kept is cut to 64 bytes, or to 63 when a double-byte
// character would cross the limit, yet reading skips the full count so that the sender id and name
// that follow still line up. Text of exactly 64 bytes is kept as it is, even when it ends in a
// lead byte.
TEST(LobbyInMessage, LongChatIsCutAtACharacterAndTheSenderStillRead) {
    struct Case {
        const char* name;
        std::string text;
        std::string kept;
    };
    const std::string x63(63, 'x');
    const Case cases[] = {
        {"100 bytes", x63 + std::string(37, 'y'), x63 + "y"},
        {"a double-byte character across byte 64", x63 + "\x82\xa0" + std::string(35, 'y'), x63},
        {"64 bytes ending in a lead byte, as sent", x63 + "\x82", x63 + "\x82"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> plaintext = Bytes("chat");
        // The count byte carries the full length, 100 in the first case, not the 64 that will be
        // kept.
        plaintext.push_back(uint8_t(c.text.size()));
        plaintext.insert(plaintext.end(), c.text.begin(), c.text.end());
        // Sender id 7, then SENDER padded with zeros to 8 bytes.
        const auto sender = FromHex("07000000" + HexOf("SENDER") + "0000");
        plaintext.insert(plaintext.end(), sender.begin(), sender.end());
        CLobbyInMessage message = InMessage(plaintext);
        ReadLobbyChat chat;
        ASSERT_TRUE(message.Extract(chat));
        EXPECT_EQ(chat.text.Text(), c.kept);
        EXPECT_EQ(chat.senderId, 7);
        EXPECT_EQ(LobbyNameText(chat.senderName), "SENDER");
    }
}

// Every record pinned both ways to bytes written out by hand from the layouts: what our writer
// makes of the fields, and what our reader makes of the bytes. A swapped pair of fields or a
// reversed address passes any test that only reads back what our own writer wrote; not this one.
template <class Record, class Same>
void ExpectPinned(const char* what, const std::string& hex, const Record& fields, Same same) {
    SCOPED_TRACE(what);
    // The writer gets the largest body as room and is then trimmed to the bytes it actually wrote.
    std::vector<uint8_t> written(kLobbyBodyMax);
    ByteWriter out(written);
    fields.Write(out);
    written.resize(out.position());
    EXPECT_EQ(ToHex(written), hex) << "written";

    const std::vector<uint8_t> bytes = FromHex(hex);
    ByteReader in(bytes);
    Record read;
    read.Read(in);
    // Reading must neither fail nor stop short: every hand-written byte has to be consumed.
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.position(), bytes.size());
    EXPECT_TRUE(same(read, fields)) << "read";
}

// A name as 8 bytes of hex, zero-padded: BOB gives 3 bytes of text followed by 10 hex zeros.
std::string NameHex(std::string_view name) { return HexOf(name) + std::string(2 * (8 - name.size()), '0'); }

TEST(LobbyRecords, EveryFieldSitsWhereTheLayoutSays) {
    // Client to server: {i32 value, name} for "stup", "crte" and "entr"; {u8 n, n bytes} for "chat".
    const WriteLobbyIdName setup(123, "PLAYER");
    ExpectPinned("stup: version, name", "7b000000" + NameHex("PLAYER"), setup,
                 [](const WriteLobbyIdName& a, const WriteLobbyIdName& b) { return a.value == b.value && a.name == b.name; });
    ExpectPinned("crte: race port, password", "056e0000" + NameHex(""), WriteLobbyIdName(28165, ""),
                 [](const WriteLobbyIdName& a, const WriteLobbyIdName& b) { return a.value == b.value && a.name == b.name; });
    ExpectPinned("chat out", "05" + HexOf("hello"), WriteLobbyChat("hello"),
                 [](const WriteLobbyChat& a, const WriteLobbyChat& b) { return a.text.Text() == b.text.Text(); });

    // Server to client.
    ReadLobbyStatus status;
    status.flag = 1;
    status.status = {'O', 'K', 'A', 'Y'};
    ExpectPinned("status: flag, 4 characters", "01" + HexOf("OKAY"), status,
                 [](const ReadLobbyStatus& a, const ReadLobbyStatus& b) { return a.flag == b.flag && a.status == b.status; });

    ReadLobbyChat chat;
    chat.text.Set("hello");
    // 0x0302 is written little-endian as 02030000.
    chat.senderId = 0x0302;
    chat.senderName = MakeLobbyName("BOB");
    ExpectPinned("chat in: n, text, sender id, sender name", "05" + HexOf("hello") + "02030000" + NameHex("BOB"), chat,
                 [](const ReadLobbyChat& a, const ReadLobbyChat& b) {
                     return a.text.Text() == b.text.Text() && a.senderId == b.senderId && a.senderName == b.senderName;
                 });

    const auto samePlayer = [](const ReadLobbyPlayerEvent& a, const ReadLobbyPlayerEvent& b) {
        return a.kind == b.kind && a.playerId == b.playerId && a.name == b.name;
    };
    ReadLobbyPlayerEvent you;
    you.kind = ReadLobbyPlayerEvent::kYou;
    you.playerId = 0x0605;
    you.name = MakeLobbyName("ME");
    ExpectPinned("plyr: kind, id, name", "01" "05060000" + NameHex("ME"), you, samePlayer);
    ReadLobbyPlayerEvent left;
    left.kind = ReadLobbyPlayerEvent::kLeft;
    left.playerId = 0x0605;
    // A player leaving is written as kind and id only; the name takes no bytes.
    ExpectPinned("plyr leaving: kind, id only", "02" "05060000", left, samePlayer);

    const auto sameRace = [](const CLobbyRaceMessage& a, const CLobbyRaceMessage& b) {
        bool members = a.memberCount == b.memberCount;
        for (size_t i = 0; members && i < a.memberCount; ++i)
            members = a.members[i].playerId == b.members[i].playerId && a.members[i].name == b.members[i].name;
        return members && a.kind == b.kind && a.raceId == b.raceId && a.hostAddress == b.hostAddress &&
               a.hostPort == b.hostPort && a.state == b.state && a.ownerId == b.ownerId && a.name == b.name;
    };
    CLobbyRaceMessage race;
    race.kind = CLobbyRaceMessage::kEntered;
    race.raceId = 0x0102;
    race.hostAddress = {192, 168, 1, 20};
    race.hostPort = 28165;
    race.state = 1;
    race.ownerId = 0x0A0B;
    race.name = MakeLobbyName("RACE");
    race.memberCount = 2;
    race.members[0] = {3, MakeLobbyName("AL")};
    race.members[1] = {0x0A0B, MakeLobbyName("OWNER")};
    ExpectPinned("race: kind, id, address octets first to last, port, state, owner, name, members",
                 "02" "02010000" "c0a80114" "056e0000" "01" "0b0a0000" + NameHex("RACE") + "02" + "03000000" +
                     NameHex("AL") + "0b0a0000" + NameHex("OWNER"),
                 race, sameRace);
    CLobbyRaceMessage removed;
    removed.kind = CLobbyRaceMessage::kRemoved;
    removed.raceId = 0x0102;
    // A removed race holds only its kind and id; the comparison still checks every field, so the
    // reader must leave the rest at their defaults.
    ExpectPinned("race removed: kind, id only", "04" "02010000", removed, sameRace);
}

}  // namespace
