#include "platform/tcp_socket.h"

#include <cerrno>
#include <chrono>
#include <stop_token>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/loopback_port.h"

namespace {

using namespace std::chrono_literals;
using platform::ConnectStatus;

// Too long for any resolver to look up: fails without asking the network.
const std::string kUnresolvableHost = std::string(300, 'a') + ".invalid";

// Accepts the next connection on listener, waiting at most a few seconds.
platform::TcpSocket AcceptOne(const platform::TcpListener& listener) {
    platform::ReadWait wait{&listener.Socket()};
    for (int i = 0; i < 100 && !wait.ready; ++i) platform::WaitReadable({&wait, 1}, 50ms);
    return listener.Accept();
}

TEST(TcpSocket, ConnectFailuresAreTold) {
    LoopbackPort refusing(LoopbackPort::Refusing);
    std::stop_source stopped;
    stopped.request_stop();
    struct Case {
        const char* name;
        std::string host;
        int port;
        std::stop_token stop;
        ConnectStatus status;
        int code;  // -1: any
    };
    const Case cases[] = {
        {"refused port", "127.0.0.1", refusing.port(), {}, ConnectStatus::ConnectFailed, ECONNREFUSED},
        {"port 0", "127.0.0.1", 0, {}, ConnectStatus::ConnectFailed, EINVAL},
        {"port 65536 is not cut to 0", "127.0.0.1", 65536, {}, ConnectStatus::ConnectFailed, EINVAL},
        {"unresolvable host", kUnresolvableHost, 28164, {}, ConnectStatus::LookupFailed, -1},
        {"stop requested before", "127.0.0.1", refusing.port(), stopped.get_token(), ConnectStatus::Stopped, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::ConnectResult result = platform::ConnectTcp(c.host, c.port, 5s, c.stop);
        EXPECT_EQ(result.status, c.status);
        if (c.code != -1) {
            EXPECT_EQ(result.code, c.code);
        }
        EXPECT_FALSE(result.socket.IsValid());
    }
}

// A listener whose queue is full drops further connection requests unanswered: a connect there
// gives up at its time-out, not before, or at a stop requested meanwhile.
TEST(TcpSocket, ConnectWithoutAnswerEndsAtItsTimeOutOrAStop) {
    LoopbackPort full(LoopbackPort::Full);
    ASSERT_NE(full.port(), 0);
    const auto start = std::chrono::steady_clock::now();
    const platform::ConnectResult result = platform::ConnectTcp("127.0.0.1", full.port(), 200ms, {});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result.status, ConnectStatus::TimedOut);
    EXPECT_EQ(result.code, ETIMEDOUT);
    EXPECT_FALSE(result.socket.IsValid());
    EXPECT_GE(took, 200ms) << "not before its time-out";

    std::stop_source stop;
    std::jthread stopper([&] {
        std::this_thread::sleep_for(100ms);
        stop.request_stop();
    });
    const platform::ConnectResult stopped = platform::ConnectTcp("127.0.0.1", full.port(), 60s, stop.get_token());
    EXPECT_EQ(stopped.status, ConnectStatus::Stopped);
    EXPECT_FALSE(stopped.socket.IsValid());
}

// A name may resolve to an address that never answers (a dead IPv6 route) before one that does:
// each address has its share of the time, so the next one is still tried.
TEST(TcpSocket, AnAddressThatNeverAnswersLeavesTimeForTheNext) {
    LoopbackPort full(LoopbackPort::Full);
    platform::TcpListener live;
    ASSERT_TRUE(live.Listen("127.0.0.1", 0));
    const platform::TcpEndpoint endpoints[] = {{"127.0.0.1", full.port()}, {"127.0.0.1", live.Port()}};
    const platform::ConnectResult result = platform::ConnectTcpFirstOf(endpoints, 1s, {});
    EXPECT_EQ(result.status, ConnectStatus::Connected);
    EXPECT_TRUE(AcceptOne(live).IsValid());

    const platform::TcpEndpoint deadOnly[] = {{"127.0.0.1", full.port()}, {"127.0.0.1", full.port()}};
    EXPECT_EQ(platform::ConnectTcpFirstOf(deadOnly, 200ms, {}).status, ConnectStatus::TimedOut);
}

TEST(TcpSocket, LoopbackExchangeAndShutdownWakesReceive) {
    platform::TcpListener listener;
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
    platform::ConnectResult client = platform::ConnectTcp("localhost", listener.Port(), 5s, {});
    ASSERT_EQ(client.status, ConnectStatus::Connected);
    platform::TcpSocket server = AcceptOne(listener);
    ASSERT_TRUE(server.IsValid());
    EXPECT_EQ(server.PeerIpv4(), (std::array<uint8_t, 4>{127, 0, 0, 1}));

    uint8_t nothing[4];
    EXPECT_EQ(server.ReceiveNow(nothing), -1);
    EXPECT_TRUE(platform::SocketErrorWouldBlock());

    const uint8_t hello[] = {'h', 'e', 'l', 'l', 'o'};
    ASSERT_TRUE(client.socket.Send(hello));
    uint8_t got[5] = {};
    size_t received = 0;
    while (received < sizeof got) {
        const long n = server.Receive(std::span(got).subspan(received));
        ASSERT_GT(n, 0);
        received += size_t(n);
    }
    EXPECT_EQ(std::string(got, got + 5), "hello");

    // Another thread blocks in Receive; Shutdown from here makes it return 0.
    long blocked = -2;
    std::thread reader([&] {
        uint8_t byte;
        blocked = client.socket.Receive({&byte, 1});
    });
    std::this_thread::sleep_for(50ms);
    client.socket.Shutdown();
    reader.join();
    EXPECT_EQ(blocked, 0);
    EXPECT_EQ(server.Receive(got), 0) << "the peer sees the connection end";
}

}  // namespace
