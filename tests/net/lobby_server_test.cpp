// Our lobby server against strangers: connections that never complete the handshake, more of them
// than the server keeps, a process out of descriptors, and names with control bytes in its log.

#include "net/lobby_server.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/lobby_client.h"
#include "tests/net/lobby_peers.h"
#include "tests/net/lobby_server_process.h"
#include "tests/net/lobby_strangers.h"
#include "tests/net/lobby_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// A connection from a stranger that sends nothing.
platform::TcpSocket IdleConnection(int port) {
    return platform::ConnectTcp("127.0.0.1", port, 500ms, {}).socket;
}

bool Joined(CLobbyClient& client) {
    return WaitFor([&] {
        CLobbySession* session = client.IsReady() ? client.GetSession() : nullptr;
        return session != nullptr && session->GetOwnId() >= 0;
    });
}

class LobbyServerTest : public testing::Test {
protected:
    ScopedTempDir dir_;  // the clients' "network.log"
};

TEST_F(LobbyServerTest, ConnectionWithoutAHandshakeIsDroppedAfterItsTime) {
    CLobbyRoom::Settings settings;
    settings.handshakeTimeout = 300ms;
    TestLobbyServer server(settings);
    ASSERT_TRUE(server.serving());
    CLobbyClient player("127.0.0.1", server.port(), kLobbyVersion, "ALICE");
    ASSERT_TRUE(Joined(player));

    platform::TcpSocket silent = IdleConnection(server.port());
    platform::TcpSocket halfFrame = IdleConnection(server.port());
    ASSERT_TRUE(silent.IsValid() && halfFrame.IsValid());
    const uint8_t twoBytes[] = {16, 0};  // the start of a length word, and nothing more
    ASSERT_TRUE(halfFrame.Send(twoBytes));
    EXPECT_FALSE(Ended(silent)) << "a newcomer has its time";
    EXPECT_TRUE(WaitFor([&] { return Ended(silent) && Ended(halfFrame); }));
    EXPECT_NE(player.GetSession(), nullptr) << "a player past the handshake stays";
}

TEST_F(LobbyServerTest, NewcomerTakesThePlaceOfTheLongestWaitingStranger) {
    CLobbyRoom::Settings settings;
    settings.maxPending = 4;
    TestLobbyServer server(settings);
    ASSERT_TRUE(server.serving());
    std::vector<platform::TcpSocket> strangers;
    for (int i = 0; i < 10; ++i) strangers.push_back(IdleConnection(server.port()));
    CLobbyClient player("127.0.0.1", server.port(), kLobbyVersion, "ALICE");
    EXPECT_TRUE(Joined(player));
    // Ten strangers came, then the player, with four connections at most in their handshake: the
    // seven oldest strangers made room for newcomers, and the three newest still wait.
    EXPECT_TRUE(WaitFor([&] {
        for (size_t i = 0; i < 7; ++i)
            if (!Ended(strangers[i])) return false;
        return true;
    }));
    for (size_t i = 7; i < strangers.size(); ++i) EXPECT_FALSE(Ended(strangers[i])) << "stranger " << i;
}

// The server in a process of its own whose descriptor limit is low: hundreds of strangers that
// never speak cannot keep a player out (they used to hold every descriptor, and the server then
// woke at once for every refused accept).
TEST_F(LobbyServerTest, StrangersHoldingEveryDescriptorCannotKeepAPlayerOut) {
    const LobbyServerProcess server(32);
    ASSERT_NE(server.port(), 0) << "the server did not start";
    std::vector<platform::TcpSocket> strangers;
    for (int i = 0; i < 300; ++i) strangers.push_back(IdleConnection(server.port()));
    CLobbyClient player("127.0.0.1", server.port(), kLobbyVersion, "ALICE");
    EXPECT_TRUE(Joined(player));
}

// Connections from 127.0.0.2 that greet as players do and then say nothing, against the server
// under the descriptor limit of 64: by default one address holds 8 places and a player from
// another address joins; with no bound on one address they fill the lobby, whose capacity is cut
// to what the descriptors leave, so that a player is refused as FULL rather than cut off.
TEST_F(LobbyServerTest, OneAddressOrTheDescriptorLimitBoundsWhatStrangersHold) {
    struct Case {
        const char* what;
        size_t perAddress;
        int strangers;
        size_t held;
        bool playerJoins;
    };
    const Case cases[] = {
        {"one address", CLobbyRoom::Settings{}.perAddress, 64, 8, true},
        {"the descriptor limit", 1000, 200, 42, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLobbyRoom::Settings settings;
        settings.perAddress = c.perAddress;
        const std::filesystem::path logPath = dir_.path() / "server.log";
        const LobbyServerProcess server(64, settings, logPath);
        ASSERT_NE(server.port(), 0) << "the server did not start";
        std::vector<platform::TcpSocket> strangers;
        for (int i = 0; i < c.strangers; ++i) strangers.push_back(GreetedConnection(server.port(), "127.0.0.2"));
        const auto held = [&] {
            return size_t(std::count_if(strangers.begin(), strangers.end(), [](const auto& s) { return !Ended(s); }));
        };
        EXPECT_TRUE(WaitFor([&] { return held() == c.held; })) << held() << " held";
        for (size_t i = 0; i < c.held; ++i) EXPECT_FALSE(Ended(strangers[i])) << "the first come stay";

        CLobbyClient player("127.0.0.1", server.port(), kLobbyVersion, "ALICE");
        if (c.playerJoins) {
            EXPECT_TRUE(Joined(player));
        } else {
            ASSERT_TRUE(WaitFor([&] { return player.IsReady() && player.GetSession() == nullptr; }));
            EXPECT_EQ(player.GetLastStatus(), kLobbyRefusedFull);
        }
        EXPECT_EQ(held(), c.held);

        std::ifstream in(logPath);
        std::vector<std::string> log;
        for (std::string line; std::getline(in, line);) log.push_back(line);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0], "listening on 127.0.0.1 port " + std::to_string(server.port()) +
                              ": room for 42 players (64 asked: cut to what the descriptor limit of 64 leaves), " +
                              std::to_string(c.perAddress) + " connections from one address, 14 in their handshake");
        for (const std::string& line : log) EXPECT_FALSE(line.starts_with("cannot accept")) << line;
    }
}

// A name with control bytes cannot break or forge a line of the server's log.
TEST(LobbyRoom, ControlBytesOfNamesShowEscapedInTheLog) {
    struct NoOutbox final : CLobbyRoom::Outbox {
        void Send(int, std::span<const uint8_t>) override {}
        void Close(int) override {}
    } outbox;
    std::vector<std::string> log;
    CLobbyRoom room(ServerCipher(), outbox, {}, [&](const std::string& line) { log.push_back(line); });
    room.Connected(1, {127, 0, 0, 1});
    CLobbyInMessage setup = InMessage(Plaintext("stup", WriteLobbyIdName(kLobbyVersion, "A\nB\x01\x7f")));
    room.Received(1, setup);
    room.Disconnected(1);
    EXPECT_EQ(log, (std::vector<std::string>{"player 1 \"A\\x0AB\\x01\\x7F\" joined", "player 1 left"}));
}

}  // namespace
