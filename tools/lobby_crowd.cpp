// Strangers from one address against a lobby server, for trying its bounds by hand: N connections
// from a local address each greet the server as a player does and then say nothing; then a player
// joins from this machine's usual address. It prints how many connections the server kept and how
// long the player took to join, and again after the hold time. A figure tool, not a test.
//
//     build/lobby_crowd PORT [--from A.B.C.D] [--count N] [--hold SECONDS]
//
// The server is the one on 127.0.0.1 at PORT; the strangers come from --from (127.0.0.2 by
// default: any 127.x.y.z address is this machine), 64 of them, held 10 seconds.

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/lobby_client.h"
#include "platform/tcp_socket.h"
#include "platform/text.h"
#include "tests/net/lobby_strangers.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

size_t CountHeld(const std::vector<platform::TcpSocket>& strangers) {
    size_t held = 0;
    for (const platform::TcpSocket& socket : strangers) held += Ended(socket) ? 0 : 1;
    return held;
}

bool InLobby(CLobbyClient& player) {
    CLobbySession* session = player.GetSession();
    return session != nullptr && session->GetOwnId() >= 0;
}

int Usage() {
    std::fprintf(stderr, "usage: lobby_crowd PORT [--from A.B.C.D] [--count N] [--hold SECONDS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const int port = platform::ParseLeadingInt32(argv[1]).value_or(0);
    std::string from = "127.0.0.2";
    int count = 64, hold = 10;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        const int number = platform::ParseLeadingInt32(argv[i + 1]).value_or(-1);
        if (option == "--from") from = argv[i + 1];
        else if (option == "--count" && number >= 1) count = number;
        else if (option == "--hold" && number >= 0) hold = number;
        else return Usage();
    }
    if (port < 1 || port > 65535 || argc % 2 != 0) return Usage();

    const Clock::time_point start = Clock::now();
    std::vector<platform::TcpSocket> strangers;
    for (int i = 0; i < count; ++i) strangers.push_back(GreetedConnection(port, from));
    const double seconds = SecondsSince(start);
    std::this_thread::sleep_for(200ms);  // a connection refused after its answer is closed a moment later
    std::printf("%d greeted connections from %s in %.2f s: the server holds %zu\n", count, from.c_str(), seconds,
                CountHeld(strangers));

    const Clock::time_point asked = Clock::now();
    CLobbyClient player("127.0.0.1", port, kLobbyVersion, "PLAYER");
    // Until the player is in, or its attempt has ended without a session.
    while (SecondsSince(asked) < 15 && !(player.IsReady() && (player.GetSession() == nullptr || InLobby(player))))
        std::this_thread::sleep_for(1ms);
    if (InLobby(player))
        std::printf("a player from 127.0.0.1 joined in %.3f s\n", SecondsSince(asked));
    else
        std::printf("a player from 127.0.0.1 did not join (lobby status %d) after %.3f s\n", player.GetLastStatus(),
                    SecondsSince(asked));

    std::this_thread::sleep_for(std::chrono::seconds(hold));
    std::printf("after %d s more: the server holds %zu of the connections; the player is %s\n", hold,
                CountHeld(strangers), InLobby(player) ? "in" : "out");
    return 0;
}
