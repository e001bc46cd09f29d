#pragma once
// Lobby ends on 127.0.0.1 for the lobby tests: our server in a thread of its own, a scripted peer
// that says its piece and then only listens, and bounded waiting.

#include <atomic>
#include <chrono>
#include <functional>
#include <stop_token>
#include <thread>
#include <vector>

#include "net/lobby_server.h"
#include "platform/tcp_socket.h"

// Our lobby server on 127.0.0.1, serving in a thread of its own until Stop or destruction.
class TestLobbyServer {
public:
    explicit TestLobbyServer(CLobbyRoom::Settings settings = {}) : server_(settings) {
        if (server_.Listen("127.0.0.1", 0)) thread_ = std::jthread([this](std::stop_token stop) { server_.Run(stop); });
    }
    bool serving() const { return thread_.joinable(); }
    int port() const { return server_.Port(); }
    // Ends the server; every player's connection is closed.
    void Stop() {
        thread_.request_stop();
        if (thread_.joinable()) thread_.join();
    }

private:
    CLobbyServer server_;
    std::jthread thread_;
};

// A peer on 127.0.0.1 that accepts one connection, sends the given bytes at once, and then holds
// the connection open (reading and dropping whatever comes) until it is destroyed, or until
// CloseAfterReading: then, once nothing more has come for a moment, it closes the connection as a
// server that went away does (closing with bytes unread would reset it instead).
class ScriptedPeer {
public:
    explicit ScriptedPeer(std::vector<uint8_t> bytes) {
        if (!listener_.Listen("127.0.0.1", 0)) return;
        thread_ = std::jthread([this, bytes](std::stop_token stop) {
            platform::TcpSocket connection;
            while (!stop.stop_requested() && !connection.IsValid()) {
                platform::ReadWait wait{&listener_.Socket()};
                platform::WaitReadable({&wait, 1}, std::chrono::milliseconds(20));
                connection = listener_.Accept();
            }
            connection.Send(bytes);
            uint8_t sink[64];
            int quietWaits = 0;
            while (!stop.stop_requested()) {
                platform::ReadWait wait{&connection};
                platform::WaitReadable({&wait, 1}, std::chrono::milliseconds(20));
                if (wait.ready && connection.ReceiveNow(sink) == 0) return;
                quietWaits = wait.ready ? 0 : quietWaits + 1;
                if (closeAfterReading_ && quietWaits >= 5) return;  // the connection closes with the thread
            }
        });
    }
    int port() const { return listener_.Port(); }
    void CloseAfterReading() { closeAfterReading_ = true; }

private:
    platform::TcpListener listener_;
    std::atomic<bool> closeAfterReading_ = false;
    std::jthread thread_;
};

// Polls until done() holds; false after the limit.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

