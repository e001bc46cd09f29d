#include "net/lobby_message.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "net/lobby_crypt.h"
#include "tests/net/lobby_test_support.h"
#include "tests/support/hex.h"

namespace {

std::string HexOf(std::string_view text) { return ToHex(Bytes(text)); }

TEST(LobbySendBuffer, RequestsReachThePeerAsLaidOut) {
    const std::string x64(64, 'x');
    struct Case {
        const char* name;
        const char* tag;
        std::string record;  // "id:<value>:<text>" or "chat:<text>"
        std::string plaintext;  // hex
    };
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
        if (c.record.starts_with("id:")) {
            const size_t colon = c.record.find(':', 3);
            buffer.Append(WriteLobbyIdName(std::stoi(c.record.substr(3, colon - 3)), c.record.substr(colon + 1)));
        } else {
            buffer.Append(WriteLobbyChat(c.record.substr(5)));
        }
        ASSERT_TRUE(buffer.Seal());
        const auto frame = buffer.Frame();
        EXPECT_EQ(LoadLe32(frame.data()), frame.size() - 4);
        EXPECT_EQ(ToHex(Decipher(ServerCipher(), frame)), c.plaintext);
    }
}

TEST(LobbySendBuffer, OneMessageAtATimeAndNeverPastTheFrame) {
    CLobbySendBuffer buffer(ClientCipher());
    EXPECT_FALSE(buffer.Seal()) << "nothing open";
    ASSERT_TRUE(buffer.Begin("chat"));
    EXPECT_FALSE(buffer.Begin("chat")) << "already open";

    // Records fit up to 504 plaintext bytes: 4 + 7 x 65 + 45 = 504 exactly.
    WriteLobbyChat line(std::string(64, 'x'));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(buffer.Append(line), 65u);
    EXPECT_EQ(buffer.Append(WriteLobbyChat(std::string(44, 'x'))), 45u);
    EXPECT_EQ(buffer.Append(WriteLobbyChat("")), 0u) << "one byte past 504";
    EXPECT_FALSE(buffer.Seal());
    EXPECT_TRUE(buffer.Frame().empty());

    ASSERT_TRUE(buffer.Begin("chat")) << "Seal closed the spoiled message";
    EXPECT_EQ(buffer.Append(line), 65u);
    EXPECT_TRUE(buffer.Seal());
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
    race.memberCount = CLobbyRaceMessage::kMaxMembers;
    for (size_t i = 0; i < race.memberCount; ++i) race.members[i] = {int32_t(i), MakeLobbyName("P" + std::to_string(i))};
    return {Plaintext("stup", status), Plaintext("leav"), Plaintext("chat", chat), Plaintext("race", race)};
}

TEST(LobbyRecvBuffer, FramesFedByteByByteOrInOneStream) {
    const auto messages = SampleServerMessages();
    std::vector<uint8_t> stream;
    for (const auto& plaintext : messages) {
        const auto frame = Frame(ServerCipher(), plaintext);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    EXPECT_EQ(LoadLe32(stream.data() + stream.size() - 516), 512u) << "the race fills the largest frame";

    for (const bool byteByByte : {true, false}) {
        SCOPED_TRACE(byteByByte ? "byte by byte" : "as much as wanted");
        CLobbyRecvBuffer buffer(ClientCipher());
        CLobbyInMessage message;
        std::vector<std::vector<uint8_t>> received;
        for (size_t at = 0; at < stream.size();) {
            const size_t n = byteByByte ? 1 : std::min(buffer.BytesWanted(), stream.size() - at);
            ASSERT_LE(n, buffer.FillArea().size());
            std::copy_n(stream.begin() + std::ptrdiff_t(at), n, buffer.FillArea().begin());
            at += n;
            if (buffer.Feed(message, n)) {
                std::vector<uint8_t> plaintext(message.Tag().chars.begin(), message.Tag().chars.end());
                plaintext.insert(plaintext.end(), message.Body().begin(), message.Body().end());
                received.push_back(plaintext);
            }
        }
        EXPECT_EQ(received, messages);
        EXPECT_EQ(buffer.BytesWanted(), 4u);
    }
}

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
    const uint8_t tooShort[] = {'s', 't'};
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
        for (size_t i = 0; i + 1 < c.frame.size(); ++i) {
            buffer.FillArea()[0] = c.frame[i];
            ASSERT_FALSE(buffer.Feed(message, 1));
        }
        buffer.FillArea()[0] = c.frame.back();
        if (c.cipherError)
            EXPECT_THROW(buffer.Feed(message, 1), lobby::CCrypt::CDecryptException);
        else
            EXPECT_THROW(buffer.Feed(message, 1), CLobbyFrameError);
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
    const std::string raceHead = "0109000000" "7f000001" "056e0000" "00" "01000000" + HexOf("RACE") + "00000000";
    const std::string member = "01000000" + HexOf("ABC") + "0000000000";
    struct Case {
        const char* name;
        const char* tag;
        std::string body;  // hex
        bool fits;
    };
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
        ASSERT_TRUE(message.Assign(plaintext));
        EXPECT_EQ(message.Body().size(), body.size());
        EXPECT_EQ(ExtractByTag(message), c.fits);
    }
}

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
        plaintext.push_back(uint8_t(c.text.size()));
        plaintext.insert(plaintext.end(), c.text.begin(), c.text.end());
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

}  // namespace
