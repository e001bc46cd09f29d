/*
 * Runs lobby clients against a local test server, scripted peers and loopback ports. It checks
 * sessions, chat, race entry, handshake refusals, connection failures and the exact lines the
 * client writes to the network log. Each CLobbyClient connects through a worker of its own, and
 * tests poll with WaitFor until IsReady reports that the attempt has settled; GetSession is
 * non-null only while connected. Statuses from GetLastStatus map through LobbyErrorForStatus or
 * LobbyErrorForEntry to codes that LobbyErrorText turns into player-facing texts. The fixture
 * reopens the network log on construction and destruction, so each test compares only its own
 * lines.
 */
#include "net/lobby_client.h"

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "net/lobby_server.h"
#include "core/network_log.h"
#include "tests/net/lobby_peers.h"
#include "tests/net/lobby_test_support.h"
#include "tests/support/loopback_port.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

class LobbyClientTest : public testing::Test {
protected:
    LobbyClientTest() { ReopenNetworkLog(); }
    ~LobbyClientTest() override { ReopenNetworkLog(); }

    // A client that is in the lobby: connected, and told its own id.
    std::unique_ptr<CLobbyClient> Join(int port, const std::string& name) {
        auto client = std::make_unique<CLobbyClient>("127.0.0.1", port, kLobbyVersion, name);
        EXPECT_TRUE(WaitFor([&] {
            // GetSession is read only once IsReady holds. The own id stays negative until the
            // server has told the client which player it is.
            CLobbySession* session = client->IsReady() ? client->GetSession() : nullptr;
            return session != nullptr && session->GetOwnId() >= 0;
        })) << name << " did not get into the lobby";
        return client;
    }

    // Waits until the client finds its connection ended.
    static bool WaitOffline(CLobbyClient& client) {
        // Offline means settled with no session, which covers both a handshake refused at the
        // start and a connection that ended later.
        return WaitFor([&] { return client.IsReady() && client.GetSession() == nullptr; });
    }

    // Held by the fixture, so the directory outlives every client and server that a test body
    // creates.
    ScopedTempDir dir_;
};

// Names in session order, each followed by a space, so two players read as "ALICE BOB ".
std::string PlayerNames(const CLobbySession& session) {
    std::string names;
    for (const CLobbyPlayer& p : session.GetPlayers()) names += p.name + " ";
    return names;
}

// Gives zero both for a race with no members and for an id the session does not list.
size_t MemberCount(const CLobbySession& session, int32_t raceId) {
    for (const CLobbyRace& race : session.GetRaces())
        if (race.id == raceId) return race.members.size();
    return 0;
}

// Walks one session from start to end. An empty chat line is not sent, an unknown race id fails
// with its own entry result, and a created race reports the address others join at. The second
// player's entry returns the race id, and stopping either client removes that player from the
// other's view without an error in the log.
TEST_F(LobbyClientTest, PlayersChatAndRacesThroughTheServer) {
    TestLobbyServer server;
    ASSERT_TRUE(server.serving());
    auto alice = Join(server.port(), "ALICE");
    auto bob = Join(server.port(), "BOB");
    CLobbySession& a = *alice->GetSession();
    CLobbySession& b = *bob->GetSession();
    EXPECT_TRUE(WaitFor([&] { return PlayerNames(a) == "ALICE BOB " && PlayerNames(b) == "ALICE BOB "; }))
        << PlayerNames(a) << "/" << PlayerNames(b);

    alice->SendChat("");  // not sent
    alice->SendChat("hello");
    ASSERT_TRUE(WaitFor([&] { return !b.GetChatLines(1).empty() && !a.GetChatLines(1).empty(); }));
    for (CLobbySession* session : {&a, &b}) {
        // GetChatLines returns at most the count asked for. Asking for 10 and getting one line
        // proves the empty send produced nothing.
        const CLobbyChatLine line = session->GetChatLines(10).at(0);
        EXPECT_EQ(line.text, "hello");
        EXPECT_EQ(line.senderId, a.GetOwnId());
        EXPECT_EQ(line.senderName, "ALICE");
        EXPECT_EQ(session->GetChatLines(10).size(), 1u);
    }

    bob->SendEnterRace(99, "");
    // kLobbyNone marks an entry still pending, so waiting on it avoids reading the result before
    // the server has answered.
    ASSERT_TRUE(WaitFor([&] { return b.GetEntryResult() != kLobbyNone; }));
    EXPECT_EQ(b.GetEntryResult(), kLobbyEntryNoRace);
    EXPECT_EQ(LobbyErrorText(LobbyErrorForEntry(b.GetEntryResult())), std::string("Race does not exist."));
    // Resets the failed result to kLobbyNone; otherwise the wait after the next entry would return
    // at once on the old failure.
    b.ClearEntryIfFailed();

    alice->SendCreateRace(28165, "");
    ASSERT_TRUE(WaitFor([&] { return a.GetHostedRace() != kLobbyNone; }));
    const int32_t race = a.GetHostedRace();
    ASSERT_GE(race, 0);
    EXPECT_EQ(a.GetJoinAddress().address, (Ipv4Address{127, 0, 0, 1}));
    EXPECT_EQ(a.GetJoinAddress().port, 28165);
    // Waits until the other side sees the race, with its owner as the only member, before entering
    // it.
    ASSERT_TRUE(WaitFor([&] { return MemberCount(b, race) == 1; }));

    bob->SendEnterRace(race, "");
    ASSERT_TRUE(WaitFor([&] { return b.GetEntryResult() != kLobbyNone && MemberCount(a, race) == 2; }));
    // A successful entry shows as the race id itself, which is non-negative; the next test relies
    // on this with its >= 0 check.
    EXPECT_EQ(b.GetEntryResult(), race);
    EXPECT_EQ(b.GetJoinAddress().port, 28165);

    // Stop after a normal session leaves the status at kLobbyOk, and the server then drops the
    // player and its race membership.
    bob->Stop();
    EXPECT_EQ(bob->GetLastStatus(), kLobbyOk);
    EXPECT_TRUE(WaitFor([&] { return PlayerNames(a) == "ALICE " && MemberCount(a, race) == 1; }));
    alice->Stop();
    EXPECT_EQ(alice->GetLastStatus(), kLobbyOk);
    EXPECT_EQ(NetworkLogText().find("error"), std::string::npos);
}

TEST_F(LobbyClientTest, OwnerLeavingRemovesTheRaceAndTheEntry) {
    TestLobbyServer server;
    auto owner = Join(server.port(), "OWNER");
    auto guest = Join(server.port(), "GUEST");
    owner->SendCreateRace(28165, "");
    ASSERT_TRUE(WaitFor([&] { return owner->GetSession()->GetHostedRace() >= 0; }));
    guest->SendEnterRace(owner->GetSession()->GetHostedRace(), "");
    CLobbySession& g = *guest->GetSession();
    ASSERT_TRUE(WaitFor([&] { return g.GetEntryResult() >= 0; }));
    owner->Stop();
    // The guest must see both the race list emptied and its own entry result reset to kLobbyNone.
    EXPECT_TRUE(WaitFor([&] { return g.GetRaces().empty() && g.GetEntryResult() == kLobbyNone; }));
}

TEST_F(LobbyClientTest, RefusedHandshakeIsOfflineAndTheClientCloses) {
    struct Case {
        const char* name;
        size_t capacity;
        int32_t version;
        int status;
        const char* text;
    };
    // A capacity of 0 makes the server refuse any player. A version one below kLobbyVersion makes
    // it refuse the handshake. Each refusal is logged with its code in parentheses.
    const Case cases[] = {
        {"version", 64, kLobbyVersion - 1, kLobbyRefusedVersion, "Illegal version."},
        {"lobby full", 0, kLobbyVersion, kLobbyRefusedFull, "Capacity over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestLobbyServer server({.capacity = c.capacity});
        CLobbyClient client("127.0.0.1", server.port(), c.version, "LATE");
        // The worker ends after a refusal, so the client settles with no session.
        ASSERT_TRUE(WaitOffline(client));
        EXPECT_EQ(client.GetLastStatus(), c.status);
        EXPECT_STREQ(LobbyErrorText(LobbyErrorForStatus(client.GetLastStatus())), c.text);
        client.SendChat("nobody hears this");  // no worker: nothing happens
    }
    EXPECT_EQ(NetworkLogText(),
              "Lobby creating...\nLobby thread starting...\nLobby thread setup refused. (8)\nLobby thread finishing...\n"
              "Lobby creating...\nLobby thread starting...\nLobby thread setup refused. (6)\nLobby thread finishing...\n");
}

// Each case breaks one layer of what the client reads. The four cases are a well-formed refusal
// from a peer that keeps the connection open, a length word over 512, a body too short to hold a
// tag, and a body enciphered with the client's cipher instead of the server's.
TEST_F(LobbyClientTest, PeerThatRefusesOrGarblesIsLeftByTheClient) {
    ReadLobbyStatus refusal;
    refusal.status = {'V', 'E', 'R', 'S'};
    std::vector<uint8_t> longFrame(4);
    // Only the four length bytes are sent. They store 1000, which the log reports as a bad frame.
    StoreLe32(longFrame.data(), 1000);
    const uint8_t twoBytes[] = {'s', 't'};
    struct Case {
        const char* name;
        std::vector<uint8_t> sent;
        int status;
        std::string logLine;
    };
    const Case cases[] = {
        {"handshake refused, connection held open", Frame(ServerCipher(), Plaintext("stup", refusal)),
         kLobbyRefusedVersion, "Lobby thread setup refused. (8)"},
        {"length word above 512", longFrame, kLobbyCommunicationFailed,
         "Lobby thread recv bad frame. (frame length 1000)"},
        {"message shorter than a tag", Frame(ServerCipher(), twoBytes), kLobbyCommunicationFailed,
         "Lobby thread recv bad frame. (message of 2 bytes)"},
        {"body that does not decipher", Frame(ClientCipher(), Plaintext("stup")), kLobbyCipherFailed,
         "Lobby thread decrypt error occured. (" + std::to_string(lobby::CCrypt::kBadData) + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reopened for each case, because each one expects the log to hold only its own four
        // lines.
        ReopenNetworkLog();
        ScriptedPeer peer(c.sent);
        CLobbyClient client("127.0.0.1", peer.port(), kLobbyVersion, "ALICE");
        ASSERT_TRUE(WaitOffline(client));
        EXPECT_EQ(client.GetLastStatus(), c.status);
        EXPECT_EQ(NetworkLogText(),
                  "Lobby creating...\nLobby thread starting...\n" + c.logLine + "\nLobby thread finishing...\n");
    }
}

// A server that closes while the client is connected gives kLobbyClosedByServer and its own log
// line, not a communication failure.
TEST_F(LobbyClientTest, ServerClosingTheConnection) {
    TestLobbyServer server;
    auto client = Join(server.port(), "ALICE");
    server.Stop();
    ASSERT_TRUE(WaitOffline(*client));
    EXPECT_EQ(client->GetLastStatus(), kLobbyClosedByServer);
    EXPECT_STREQ(LobbyErrorText(LobbyErrorForStatus(client->GetLastStatus())), "Network disconnect.");
    EXPECT_EQ(NetworkLogText(),
              "Lobby creating...\nLobby thread starting...\n"
              "Lobby thread socket closed by server.\nLobby thread finishing...\n");
}

// A server that stops reading: the lines pile up in the system's buffers until one does not fit,
// and that send ends the connection as a communication failure.
TEST_F(LobbyClientTest, ServerThatStopsReadingEndsTheConnectionAtTheSendThatDoesNotFit) {
    LoopbackPort silent(LoopbackPort::Silent);  // takes the connection, never reads
    CLobbyClient client("127.0.0.1", silent.port(), kLobbyVersion, "ALICE");
    ASSERT_TRUE(WaitFor([&] { return client.IsReady(); }));
    ASSERT_NE(client.GetSession(), nullptr);
    const std::string line(64, 'x');
    int sent = 0;
    // The 2,000,000-line cap bounds the loop only in case no send ever fails; the count is then
    // printed by the check below.
    while (client.GetSession() != nullptr && sent < 2'000'000) {
        client.SendChat(line);
        ++sent;
    }
    EXPECT_EQ(client.GetSession(), nullptr) << sent << " lines";
    EXPECT_EQ(client.GetLastStatus(), kLobbyCommunicationFailed);
    // The failing send reports EAGAIN. A send that cannot fit does not block but ends the
    // connection right away.
    EXPECT_EQ(NetworkLogText(), "Lobby creating...\nLobby thread starting...\nLobby send error occured. (" +
                                    std::to_string(EAGAIN) + ")\nLobby thread finishing...\n");
}

TEST_F(LobbyClientTest, StopEndsABlockedReceiveOrAnAttemptWithoutError) {
    // The silent port takes the connection and never answers: the worker waits in its receive.
    LoopbackPort silent(LoopbackPort::Silent);
    {
        CLobbyClient waiting("127.0.0.1", silent.port(), kLobbyVersion, "ALICE");
        ASSERT_TRUE(WaitFor([&] { return waiting.IsReady(); }));
        ASSERT_NE(waiting.GetSession(), nullptr);
        // Stop must wake the worker out of its blocked receive. It ends with kLobbyOk and no
        // session, and no error line is logged.
        waiting.Stop();
        EXPECT_EQ(waiting.GetLastStatus(), kLobbyOk);
        EXPECT_EQ(waiting.GetSession(), nullptr);
    }
    {
        CLobbyClient early("127.0.0.1", silent.port(), kLobbyVersion, "BOB");
        early.Stop();  // whatever the attempt had reached
        EXPECT_EQ(early.GetLastStatus(), kLobbyOk);
    }
    // Each client logs only its creating, starting and finishing lines, because a stop is not
    // recorded as a failure.
    EXPECT_EQ(NetworkLogText(), "Lobby creating...\nLobby thread starting...\nLobby thread finishing...\n"
                                "Lobby creating...\nLobby thread starting...\nLobby thread finishing...\n");
}

TEST_F(LobbyClientTest, FailedAttempts) {
    LoopbackPort refusing(LoopbackPort::Refusing);
    LoopbackPort full(LoopbackPort::Full);  // no answer at all
    struct Case {
        const char* name;
        std::string host;
        int port;
        int status;
        std::string logLine;  // the worker's last line starts with this
    };
    // The port beyond 65535 must fail with EINVAL instead of wrapping round to the refusing port.
    // The 300-character host name fails lookup, and the error text after its parenthesis can vary,
    // so for that case only the prefix is compared.
    const Case cases[] = {
        {"refused port", "127.0.0.1", refusing.port(), kLobbyConnectFailed,
         "Lobby thread connect failed. (" + std::to_string(ECONNREFUSED) + ")\n"},
        {"port beyond 65535 is not cut to 16 bits", "127.0.0.1", refusing.port() + 65536, kLobbyConnectFailed,
         "Lobby thread connect failed. (" + std::to_string(EINVAL) + ")\n"},
        {"host that does not resolve", std::string(300, 'a') + ".invalid", 28164, kLobbyLookupFailed,
         "Lobby thread gethostbyname failed. ("},
        {"no answer within the time-out", "127.0.0.1", full.port(), kLobbyConnectFailed,
         "Lobby thread connect failed. (" + std::to_string(ETIMEDOUT) + ")\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReopenNetworkLog();
        // The fifth argument is the connect time-out. 300 ms keeps the unanswered case short, and
        // that case then fails with ETIMEDOUT.
        CLobbyClient client(c.host, c.port, kLobbyVersion, "ALICE", 300ms);
        ASSERT_TRUE(WaitFor([&] { return client.IsReady(); }));
        EXPECT_EQ(client.GetSession(), nullptr);
        EXPECT_EQ(client.GetLastStatus(), c.status);
        const std::string log = NetworkLogText();
        const std::string head = "Lobby creating...\nLobby thread starting...\n";
        EXPECT_EQ(log.substr(0, head.size()), head);
        EXPECT_EQ(log.substr(head.size(), c.logLine.size()), c.logLine);
        // The first line feed after the head must be the log's last character. The failure line is
        // therefore the only one, and no finishing line is written on this path.
        EXPECT_EQ(log.find('\n', head.size()), log.size() - 1) << "nothing after the failure:\n" << log;
    }
}

TEST(LobbyErrors, CodesAndTexts) {
    struct Case {
        int code;
        const char* text;
    };
    // Several statuses share a text: kLobbyOk, a failed connect and an other refusal all read as a
    // failed connection. An unlisted entry result such as -9 reads as a failed entry, and codes
    // with no text of their own, such as 0 and 17, read as unknown.
    const Case cases[] = {
        {LobbyErrorForStatus(kLobbyOk), "Connection failed."},
        {LobbyErrorForStatus(kLobbyConnectFailed), "Connection failed."},
        {LobbyErrorForStatus(kLobbyRefusedOther), "Connection failed."},
        {LobbyErrorForStatus(kLobbyCipherFailed), "Cryption failed."},
        {LobbyErrorForStatus(kLobbyLookupFailed), "Cannot connect."},
        {LobbyErrorForStatus(kLobbyCommunicationFailed), "Communication failed"},
        {LobbyErrorForStatus(kLobbyRefusedAddress), "Server is too far."},
        {LobbyErrorForEntry(kLobbyEntryStarted), "Already started."},
        {LobbyErrorForEntry(kLobbyEntryFull), "Capacity over."},
        {LobbyErrorForEntry(kLobbyEntryPassword), "Illegal password."},
        {LobbyErrorForEntry(kLobbyEntryRefused), "Entry failed."},
        {LobbyErrorForEntry(-9), "Entry failed."},
        {kLobbyErrorCreate, "Race creation failed."},
        {kLobbyErrorTimeOut, "Time out."},
        {0, "Unknown error."},
        {17, "Unknown error."},
    };
    // STREQ compares the characters, since LobbyErrorText returns a C string rather than a
    // std::string.
    for (const Case& c : cases) EXPECT_STREQ(LobbyErrorText(c.code), c.text) << c.code;
}

}  // namespace
