// The lobby screen against a lobby server that announces 200,000 players and 200,000 races: how
// much the game's resident memory grows once they have all arrived (rss_growth_MiB), and the time
// of one step of the lobby screen, with nothing changing since the last step and with a player, a
// race and a chat line changing before every step.
//
// The server is a thread of this process on 127.0.0.1; the lobby screen runs on a recording device
// with the game's font groups, its client connected to that server through "network.conf".

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/headless_device.h"
#include "core/network_config.h"
#include "core/scene_state.h"
#include "net/lobby_client.h"
#include "net/lobby_crypt.h"
#include "net/lobby_message.h"
#include "platform/tcp_socket.h"
#include "render/font_group.h"
#include "render/render_device.h"
#include "screens/network/lobby_screen.h"
#include "tests/net/lobby_test_support.h"
#include "tests/support/recording_device.h"

namespace {

constexpr int32_t kAnnounced = 200'000;

long ResidentKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1) break;
    std::fclose(status);
    return kib;
}

// A lobby server that accepts one player, lets it in, announces kAnnounced players and races and
// a last chat line, "END", and then only holds the connection.
class FloodServer {
public:
    FloodServer() {
        if (listener_.Listen("127.0.0.1", 0)) thread_ = std::jthread([this](std::stop_token stop) { Serve(stop); });
    }
    int Port() const { return listener_.Port(); }

private:
    void Serve(std::stop_token stop) {
        platform::TcpSocket player;
        while (!stop.stop_requested() && !player.IsValid()) {
            platform::ReadWait wait{&listener_.Socket()};
            platform::WaitReadable({&wait, 1}, std::chrono::milliseconds(20));
            player = listener_.Accept();
        }
        CLobbySendBuffer out(ServerCipher());
        auto send = [&](const char* tag, const CLobbyRecord& record) {
            out.Begin(tag);
            out.Append(record);
            return out.Seal() && player.Send(out.Frame());
        };
        if (!player.Send(WelcomeFrames(1, "BENCH"))) return;
        for (int32_t i = 0; i < kAnnounced && !stop.stop_requested(); ++i) {
            ReadLobbyPlayerEvent joined;
            joined.kind = ReadLobbyPlayerEvent::kJoined;
            joined.playerId = 2 + i;
            joined.name = MakeLobbyName("P" + std::to_string(i));
            CLobbyRaceMessage race;
            race.kind = CLobbyRaceMessage::kListed;
            race.raceId = 1 + i;
            race.hostAddress = {10, 0, 0, 1};
            race.hostPort = 28165;
            race.ownerId = 2 + i;
            race.name = joined.name;
            race.memberCount = 1;
            race.members[0] = {joined.playerId, joined.name};
            if (!send("plyr", joined) || !send("race", race)) return;
        }
        ReadLobbyChat end;
        end.text.Set("END");
        end.senderId = -1;
        send("chat", end);
        while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    platform::TcpListener listener_;
    std::jthread thread_;
};

// The lobby screen entered with its client on the flood server, once everything has arrived.
struct FloodedLobby {
    fake::RecordingDevice device{640, 480};
    ScopedRenderDevice scoped{&device};
    FloodServer server;
    long growthKiB = 0;
    std::string error;

    FloodedLobby() {
        bench::EnterGameDirectory();
        const auto previous = std::filesystem::current_path();
        const auto dir = std::filesystem::temp_directory_path() / "zbvn_lobby_bench";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "network.conf") << "LobbyHost=127.0.0.1\nLobbyPort=" << server.Port() << "\n";
        std::filesystem::current_path(dir);
        const bool ours = GetNetworkConfig().LobbyPort == server.Port();
        std::filesystem::current_path(previous);
        if (!ours) {
            error = "network.conf was read before this benchmark";
            return;
        }
        if (!CreateFontGroupRenderers()) {
            error = "no font groups";
            return;
        }
        const long before = ResidentKiB();
        SceneState().current = kSceneLobby;
        CLobbyScene::Enter();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        for (;;) {
            CLobbyScene::Update();
            const CLobbyScreen& lobby = LobbyScreen();
            if (!lobby.chat.empty() && lobby.chat.front().text == "END") break;
            if (lobby.state == CLobbyScreen::kError || std::chrono::steady_clock::now() > deadline) {
                error = "the announcements did not all arrive";
                return;
            }
        }
        growthKiB = ResidentKiB() - before;
    }
    ~FloodedLobby() {
        CLobbyScreen& lobby = LobbyScreen();
        lobby.keepClient = 0;
        CLobbyScene::Leave();
        ReleaseFontGroupRenderers();
    }
};

// One flood for both benchmarks: the network settings are read once a run.
FloodedLobby& Flooded() {
    static FloodedLobby lobby;
    return lobby;
}

void Report(benchmark::State& state, const FloodedLobby& lobby) {
    state.counters["rss_growth_MiB"] = double(lobby.growthKiB) / 1024.0;
    state.counters["players_shown"] = double(LobbyScreen().players.size());
    state.counters["races_shown"] = double(LobbyScreen().races.size());
    state.counters["screen_state"] = double(LobbyScreen().state);
}

void BM_LobbyStepAfterFlood(benchmark::State& state) {
    const FloodedLobby& lobby = Flooded();
    if (!lobby.error.empty()) {
        state.SkipWithError(lobby.error.c_str());
        return;
    }
    for (auto _ : state) CLobbyScene::Update();
    Report(state, lobby);
}
BENCHMARK(BM_LobbyStepAfterFlood)->Unit(benchmark::kMicrosecond);

void BM_LobbyStepWhileTheListsChange(benchmark::State& state) {
    const FloodedLobby& lobby = Flooded();
    CLobbyClient* client = CurrentLobbyClient().get();
    CLobbySession* session = client ? client->GetSession() : nullptr;
    if (!lobby.error.empty() || !session) {
        state.SkipWithError(lobby.error.empty() ? "no lobby session" : lobby.error.c_str());
        return;
    }
    int32_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // One player leaves and comes back, a race changes, a line is said.
        ReadLobbyPlayerEvent player;
        player.kind = (n & 1) ? ReadLobbyPlayerEvent::kJoined : ReadLobbyPlayerEvent::kLeft;
        player.playerId = 2;
        session->ApplyPlayerMessage(player);
        CLobbyRaceMessage race;
        race.kind = CLobbyRaceMessage::kChanged;
        race.raceId = 1;
        race.name = MakeLobbyName("R" + std::to_string(n % 1000));
        session->ApplyRaceMessage(race);
        ReadLobbyChat chat;
        chat.text.Set("line " + std::to_string(n));
        session->AddChatLine(chat);
        ++n;
        state.ResumeTiming();
        CLobbyScene::Update();
    }
    Report(state, lobby);
}
BENCHMARK(BM_LobbyStepWhileTheListsChange)->Unit(benchmark::kMicrosecond);

}  // namespace
