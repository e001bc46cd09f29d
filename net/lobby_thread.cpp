/*
 * Runs one lobby connection on a worker jthread. Run builds the cipher, connects, sends the sealed
 * "stup" frame, publishes the socket under lock_, and then ReceiveLoop decrypts and applies each
 * message to session_ until the link ends. The main thread reads status_, attemptDone_ and online_
 * through the guarded getters, sends through Send and ends the connection through CloseSocket.
 * Both sides mark a local end with stopping_, which decides whether the end is logged as an error.
 * Each failure before the socket is published goes through Finish, which records the status and
 * marks the attempt done.
 */
#include "net/lobby_thread.h"

#include <cerrno>
#include <optional>

#include "net/lobby_crypt.h"
#include "net/lobby_message.h"
#include "core/network_log.h"

namespace {
using Guard = std::lock_guard<std::mutex>;
}  // namespace

CLobbyThread::CLobbyThread(std::string host, int port, int32_t version, std::string userName,
                           std::chrono::milliseconds connectTimeout)
    : host_(std::move(host)), port_(port), connectTimeout_(connectTimeout), version_(version),
      userName_(std::move(userName)) {}

CLobbyThread::~CLobbyThread() {
    // Closing first matters: the stop request and the shutdown make a connect or receive in
    // progress return, so Join does not wait on the server.
    CloseSocket();
    Join();
}

void CLobbyThread::Start() {
    // The joinable check means a call while a worker exists starts nothing.
    if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

void CLobbyThread::Join() {
    if (thread_.joinable()) thread_.join();
}

bool CLobbyThread::IsAttemptDone() const {
    Guard guard(lock_);
    return attemptDone_;
}

bool CLobbyThread::IsOnline() const {
    Guard guard(lock_);
    // The status test makes a refused or failed connection read as offline even while online_ is
    // still true.
    return attemptDone_ && online_ && status_ == kLobbyOk;
}

int CLobbyThread::GetStatus() const {
    Guard guard(lock_);
    return status_;
}

void CLobbyThread::CloseSocket() {
    Guard guard(lock_);
    stopping_ = true;
    // The stop token reaches a connect in progress, and the shutdown reaches a receive already
    // blocked; online_ false makes a later Send fail with ENOTCONN without touching the socket.
    thread_.request_stop();
    if (online_) socket_.Shutdown();
    online_ = false;
}

void CLobbyThread::Send(const CLobbySendBuffer& buffer) {
    Guard guard(lock_);
    // Never a wait on a server that stops reading: a frame only partly sent would spoil
    // every later one anyway, so what does not go out at once ends the connection.
    if (online_ && socket_.SendNow(buffer.Frame())) return;
    // The error is read right after the failed send, before logging can change it; with no
    // connection there was no send, so ENOTCONN is logged.
    const int error = online_ ? platform::SocketError() : ENOTCONN;
    // Only the first failure is kept; a refusal or earlier error already in status_ stays.
    if (status_ == kLobbyOk) status_ = kLobbyCommunicationFailed;
    stopping_ = true;  // this side ends the connection: the worker logs no second error
    // Logged before the shutdown wakes the worker, so the log tells the error before its end.
    LogNetwork("Lobby send error occured. (%d)\n", error);
    if (online_) socket_.Shutdown();
    online_ = false;
}

void CLobbyThread::Finish(int status) {
    Guard guard(lock_);
    // Used for failures and also for a stopped connect, which finishes with kLobbyOk.
    status_ = status;
    attemptDone_ = true;
}

void CLobbyThread::SetStatusIfOk(int status) {
    Guard guard(lock_);
    if (status_ == kLobbyOk) status_ = status;
}

void CLobbyThread::Run(std::stop_token stop) {
    LogNetwork("Lobby thread starting...\n");
    std::optional<lobby::CCrypt> crypt;
    try {
        // If the cipher cannot be built, no connection is tried.
        crypt.emplace(lobby::kPassPhrase, lobby::kClientToServerVector, lobby::kServerToClientVector);
    } catch (const lobby::CCrypt::CInitException& e) {
        LogNetwork("Lobby thread create crypt failed. (%d)\n", e.Result());
        Finish(kLobbyCipherFailed);
        return;
    }

    // The stop token lets CloseSocket cut the connect short.
    platform::ConnectResult connection = platform::ConnectTcp(host_, port_, connectTimeout_, stop);
    switch (connection.status) {
    case platform::ConnectStatus::Connected:
        break;
    case platform::ConnectStatus::LookupFailed:
        LogNetwork("Lobby thread gethostbyname failed. (%d)\n", connection.code);
        Finish(kLobbyLookupFailed);
        return;
    case platform::ConnectStatus::ConnectFailed:
    case platform::ConnectStatus::TimedOut:
        LogNetwork("Lobby thread connect failed. (%d)\n", connection.code);
        Finish(kLobbyConnectFailed);
        return;
    case platform::ConnectStatus::Stopped:
        // A stop during the connect is no error: the status stays ok and only the finishing line
        // is logged.
        Finish(kLobbyOk);
        LogNetwork("Lobby thread finishing...\n");
        return;
    }

    CLobbySendBuffer setup(*crypt);
    try {
        // Any of the three calls may throw CEncryptException, so all of them sit inside one try.
        setup.Begin("stup");
        setup.Append(WriteLobbyIdName(version_, userName_));
        setup.Seal();
    } catch (const lobby::CCrypt::CEncryptException& e) {
        LogNetwork("Lobby thread first encrypt failed. (%d)\n", e.Result());
        Finish(kLobbyCipherFailed);
        return;
    }
    // The handshake goes out on the still unpublished socket, so no frame from the main thread's
    // Send can come before it.
    if (!connection.socket.Send(setup.Frame())) {
        LogNetwork("Lobby thread first send failed. (%d)\n", platform::SocketError());
        Finish(kLobbyCommunicationFailed);
        return;
    }
    {
        Guard guard(lock_);
        // The attempt counts as done even when a stop came first; IsOnline then stays false
        // because online_ is not set.
        attemptDone_ = true;
        // A stop that came during the attempt leaves the connection unused.
        if (!stopping_) {
            // When stopping_ was set, socket_ stays invalid and the receive loop below is skipped.
            socket_ = std::move(connection.socket);
            online_ = true;
        }
    }

    // socket_ is read here without the lock because only this thread assigns it.
    if (socket_.IsValid()) ReceiveLoop(*crypt);

    platform::TcpSocket ending;
    {
        Guard guard(lock_);
        // online_ goes false before the socket is taken, so once the lock is released the main
        // thread no longer touches it; Close then runs outside the lock.
        online_ = false;
        ending = std::move(socket_);
    }
    ending.Close();
    LogNetwork("Lobby thread finishing...\n");
}

void CLobbyThread::ReceiveLoop(const lobby::CCrypt& crypt) {
    CLobbyRecvBuffer buffer(crypt);
    CLobbyInMessage message;
    long got = 0;
    for (;;) {
        // Zero means the server closed the connection and a negative count means an error; both
        // end the loop with got kept for the verdict below.
        got = socket_.Receive(buffer.FillArea());
        if (got <= 0) break;
        try {
            // A false result means no complete message yet, so more bytes are read.
            if (!buffer.Feed(message, size_t(got))) continue;
        } catch (const lobby::CCrypt::CDecryptException& e) {
            {
                Guard guard(lock_);
                // A cipher error replaces any earlier status, while a bad frame below only
                // replaces kLobbyOk.
                status_ = kLobbyCipherFailed;
            }
            LogNetwork("Lobby thread decrypt error occured. (%d)\n", e.Result());
            return;
        } catch (const CLobbyFrameError& e) {
            SetStatusIfOk(kLobbyCommunicationFailed);
            LogNetwork("Lobby thread recv bad frame. (%s)\n", e.what());
            return;
        }
        // lock_ is not held here, so the session's own lock is never taken inside it.
        if (const int refusal = ApplyLobbyMessage(session_, message); refusal != kLobbyOk) {
            {
                Guard guard(lock_);
                status_ = refusal;
            }
            // The handshake was refused: this side closes, the player is not in the lobby.
            LogNetwork("Lobby thread setup refused. (%d)\n", refusal);
            return;
        }
    }

    // The socket error is read before taking the lock, so nothing in between can change it.
    const int error = got < 0 ? platform::SocketError() : 0;
    bool localClose = false;
    {
        Guard guard(lock_);
        localClose = stopping_;
        // For example got 0 with no earlier failure gives kLobbyClosedByServer, got -1 gives
        // kLobbyCommunicationFailed, and a local stop leaves the status as it was.
        if (!localClose && status_ == kLobbyOk) status_ = got < 0 ? kLobbyCommunicationFailed : kLobbyClosedByServer;
    }
    if (localClose) return;  // the main thread ended it: no error
    if (got < 0)
        LogNetwork("Lobby thread recv error occured. (%d)\n", error);
    else
        LogNetwork("Lobby thread socket closed by server.\n");
}
