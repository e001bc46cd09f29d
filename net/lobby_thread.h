#pragma once
// The lobby worker: one thread per lobby connection. It resolves the lobby host, connects, sends
// the "stup" handshake, then receives every message and applies it to the session until the
// connection ends. Every step goes to "network.log".
//
// Locks: the thread lock guards status, attempt-done, the stop request and the socket's
// publication; the session has its own lock. The two are never held together.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "net/lobby_session.h"
#include "platform/tcp_socket.h"

class CLobbySendBuffer;
namespace lobby {
class CCrypt;
}

class CLobbyThread {
public:
    // The connect gives up after connectTimeout; the host name look-up has its own time-outs.
    CLobbyThread(std::string host, int port, int32_t version, std::string userName,
                 std::chrono::milliseconds connectTimeout);
    // Stops the worker (as CloseSocket) and waits for it.
    ~CLobbyThread();
    CLobbyThread(const CLobbyThread&) = delete;
    CLobbyThread& operator=(const CLobbyThread&) = delete;

    void Start();

    // Main thread, each under the thread lock.
    bool IsAttemptDone() const;
    // Attempt done, connected, and no failure or refusal so far.
    bool IsOnline() const;
    int GetStatus() const;
    // Ends the connection, or the attempt still under way: a blocked receive returns, a connect
    // in progress gives up within a few milliseconds. The worker then ends without an error.
    void CloseSocket();
    // Sends a sealed frame without waiting (the main thread calls it). A frame that does not fit
    // into the system's buffer at once, because the server has stopped reading, or any other
    // failure sets status 4, logs and ends the connection.
    void Send(const CLobbySendBuffer& buffer);
    // Waits for the worker to end.
    void Join();

    CLobbySession& GetSession() { return session_; }

private:
    void Run(std::stop_token stop);
    void Finish(int status);  // the attempt ended without a connection: status, attempt done
    void SetStatusIfOk(int status);
    void ReceiveLoop(const lobby::CCrypt& crypt);

    mutable std::mutex lock_;
    const std::string host_;
    const int port_;
    const std::chrono::milliseconds connectTimeout_;
    const int32_t version_;
    const std::string userName_;
    // The worker owns the socket; it is published (online_) only under the lock, and the worker
    // closes it only after taking it back under the lock, so the main thread's Send and Shutdown
    // under the lock never meet a closed descriptor.
    platform::TcpSocket socket_;
    bool online_ = false;
    bool attemptDone_ = false;
    bool stopping_ = false;  // a local close: the end of the connection is no error
    int status_ = kLobbyOk;
    CLobbySession session_;
    std::jthread thread_;
};
