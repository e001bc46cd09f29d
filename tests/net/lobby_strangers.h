#pragma once
// Strangers to a lobby server on 127.0.0.1: connections from a local address of the caller's
// choice that greet it as a player does and then say nothing, and whether the server has ended
// one. For the server's tests and tools/lobby_crowd.

#include <chrono>
#include <cstdint>
#include <string_view>

#include "net/lobby_crypt.h"
#include "net/lobby_message.h"
#include "platform/tcp_socket.h"

// Connects from the local address (any 127.x.y.z is this machine), greets the server and waits a
// moment for its answer or its end. An invalid socket when the connection failed.
inline platform::TcpSocket GreetedConnection(int port, std::string_view from) {
    using namespace std::chrono_literals;
    static const lobby::CCrypt cipher(lobby::kPassPhrase, lobby::kClientToServerVector, lobby::kServerToClientVector);
    CLobbySendBuffer greeting(cipher);
    greeting.Begin("stup");
    greeting.Append(WriteLobbyIdName(kLobbyVersion, "SILENT"));
    platform::TcpSocket socket = platform::ConnectTcpFrom(from, "127.0.0.1", port, 2s).socket;
    if (greeting.Seal() && socket.IsValid() && socket.Send(greeting.Frame())) {
        platform::ReadWait answer{&socket};
        platform::WaitReadable({&answer, 1}, 2s);
    }
    return socket;
}

// Whether the server has ended the connection (what it sent before, if anything, is read away).
inline bool Ended(const platform::TcpSocket& socket) {
    uint8_t sink[256];
    for (;;) {
        const long got = socket.ReceiveNow(sink);
        if (got == 0 || (got < 0 && !platform::SocketErrorWouldBlock())) return true;
        if (got < 0) return false;
    }
}
