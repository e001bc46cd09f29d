// What strangers cost a player:
// - the lobby server in a process of its own with 64 descriptors, 2,000 connections opened at it
//   that never speak: the time until a player is in the lobby (join_ms) and the server's processor
//   use while the strangers wait (server_cpu_percent, of one core, over two seconds);
// - a race host that has just received 16 connection requests that are never followed up: the
//   time until a guest is in the session (join_ms).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "net/lobby_client.h"
#include "net/lobby_server.h"
#include "platform/peer_transport.h"
#include "platform/tcp_socket.h"
#include "tests/net/lobby_server_process.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Processor time a process has used, in clock ticks (user and system).
long ProcessTicks(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    std::FILE* stat = std::fopen(path, "r");
    if (!stat) return 0;
    long user = 0, system = 0;
    // Fields 14 and 15; the command name (field 2) holds no blank here.
    const int read = std::fscanf(stat, "%*d %*s %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &user, &system);
    std::fclose(stat);
    return read == 2 ? user + system : 0;
}

void BM_LobbyJoinPastTwoThousandSilentConnections(benchmark::State& state) {
    // This process holds the strangers' ends: as many descriptors as it may have.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);

    const LobbyServerProcess server(64);
    const int port = server.port();
    const pid_t child = server.pid();
    if (port == 0) return state.SkipWithError("the server did not start");

    std::vector<platform::TcpSocket> strangers;
    const Clock::time_point opening = Clock::now();
    for (int i = 0; i < 2000 && Clock::now() - opening < std::chrono::seconds(30); ++i) {
        platform::ConnectResult c = platform::ConnectTcp("127.0.0.1", port, std::chrono::milliseconds(500), {});
        if (c.socket.IsValid()) strangers.push_back(std::move(c.socket));
    }
    const long ticksBefore = ProcessTicks(child);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double cpuPercent = 100.0 * double(ProcessTicks(child) - ticksBefore) / double(sysconf(_SC_CLK_TCK)) / 2.0;

    // -1: the player was not in the lobby after ten seconds.
    double joinMs = -1;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        CLobbyClient player("127.0.0.1", port, kLobbyVersion, "PLAYER");
        while (Clock::now() - start < std::chrono::seconds(10)) {
            CLobbySession* session = player.IsReady() ? player.GetSession() : nullptr;
            if (session && session->GetOwnId() >= 0) {
                joinMs = Milliseconds(Clock::now() - start);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    state.counters["join_ms"] = joinMs;
    state.counters["server_cpu_percent"] = cpuPercent;
    state.counters["strangers_connected"] = double(strangers.size());
}
BENCHMARK(BM_LobbyJoinPastTwoThousandSilentConnections)->Iterations(1)->Unit(benchmark::kMillisecond);

class NoEvents final : public platform::PeerEvents {
public:
    void OnPeerMessage(const platform::PeerMessage&) override {}
};

// ENet's connection request (52 bytes, numbers big-endian): header with sent time, CONNECT.
std::vector<uint8_t> ConnectDatagram(uint32_t connectId) {
    std::vector<uint8_t> d;
    auto u16 = [&](uint32_t v) { d.push_back(uint8_t(v >> 8)), d.push_back(uint8_t(v)); };
    auto u32 = [&](uint32_t v) { u16(v >> 16), u16(v & 0xFFFF); };
    u16(0x8FFF), u16(0);
    d.push_back(0x82), d.push_back(0xFF), u16(1);
    u16(0), d.push_back(0xFF), d.push_back(0xFF);
    for (uint32_t v : {1400u, 32768u, 2u, 0u, 0u, 5000u, 2u, 2u, connectId, 0u}) u32(v);
    return d;
}

void BM_RaceJoinStraightAfterABurstOfConnectionRequests(benchmark::State& state) {
    constexpr platform::PeerApplicationId kApplication = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    NoEvents hostEvents;
    const auto host = platform::CreateEnetPeerTransport(kApplication, hostEvents);
    if (!host || host->Host(0, "HOST") != platform::PeerResult::Ok) return state.SkipWithError("no host");
    const int udp = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(uint16_t(host->BoundPort()));
    uint32_t connectId = 1;
    double joinMs = 0;
    int joined = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 16; ++i) {
            const std::vector<uint8_t> d = ConnectDatagram(connectId++);
            sendto(udp, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        NoEvents guestEvents;
        auto guest = platform::CreateEnetPeerTransport(kApplication, guestEvents);
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        joined += guest->Connect("127.0.0.1", host->BoundPort(), "GUEST") == platform::PeerResult::Ok;
        joinMs += Milliseconds(Clock::now() - start);
        state.PauseTiming();
        guest->Close();
        state.ResumeTiming();
    }
    close(udp);
    state.counters["join_ms"] = joinMs / double(state.iterations());
    state.counters["joined_percent"] = 100.0 * joined / double(state.iterations());
}
BENCHMARK(BM_RaceJoinStraightAfterABurstOfConnectionRequests)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
