// lobby_server: the game's lobby for players on one machine or a LAN.
//
//   lobby_server [--address A.B.C.D] [--port N] [--capacity N] [--per-address N]
//
// Listens on all IPv4 interfaces (--address 127.0.0.1 for this machine only) at the LobbyPort of
// "network.conf" in the working directory (28164 without one). Ctrl+C or SIGTERM stops it. Its
// first line says the capacity (cut to what the descriptor limit leaves) and how many
// connections one address may hold.

#include <cstdio>
#include <ctime>
#include <cstring>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "core/network_config.h"
#include "net/lobby_server.h"
#include "platform/stop_signal.h"
#include "platform/text.h"

namespace {

void Print(const std::string& text) {
    static std::mutex lock;
    std::lock_guard guard(lock);
    std::printf("[%lld] %s\n", static_cast<long long>(std::time(nullptr)), text.c_str());
    std::fflush(stdout);
}

int Usage() {
    std::fprintf(stderr, "usage: lobby_server [--address A.B.C.D] [--port 1-65535] [--capacity N] [--per-address N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    platform::BlockStopSignals();
    std::string address = "0.0.0.0";
    int port = GetNetworkConfig().LobbyPort;
    CLobbyRoom::Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc) return Usage();
        const std::string_view value = argv[++i];
        const int number = platform::ParseLeadingInt32(value).value_or(0);
        if (option == "--address") {
            address = value;
        } else if (option == "--port" && number >= 1 && number <= 65535) {
            port = number;
        } else if (option == "--capacity" && number >= 1) {
            settings.capacity = size_t(number);
        } else if (option == "--per-address" && number >= 1) {
            settings.perAddress = size_t(number);
        } else {
            return Usage();
        }
    }

    CLobbyServer server(settings, Print);
    if (!server.Listen(address, port)) {
        std::fprintf(stderr, "lobby_server: cannot listen on %s port %d: %s\n", address.c_str(), port,
                     std::strerror(platform::SocketError()));
        return 1;
    }
    std::jthread serving([&server](std::stop_token stop) { server.Run(stop); });
    platform::WaitForStopSignal();
    Print("stopping");
    return 0;
}
