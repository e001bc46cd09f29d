#pragma once
// TCP over the system's sockets: a client connection with a bounded, stoppable connect, a
// listening socket and a readiness wait for a small server. Only this layer sees socket headers.
//
// Threads: one thread owns a TcpSocket (it connects, receives and closes). Another thread may
// Send on it and Shutdown it while the owner is blocked in Receive, provided the owner cannot
// Close it meanwhile (the caller's lock sees to that); Shutdown then makes that Receive return 0.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>

namespace platform {

class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket() { Close(); }
    TcpSocket(TcpSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    bool IsValid() const { return fd_ >= 0; }

    // Sends all bytes, waiting for room (at most the send time-out set at connect). True when
    // every byte went out; false with SocketError() set otherwise. Never raises SIGPIPE.
    bool Send(std::span<const uint8_t> bytes) const;
    // Sends all bytes without waiting. False when they did not all fit into the system's buffer
    // at once (part of them may have gone out) or on an error.
    bool SendNow(std::span<const uint8_t> bytes) const;

    // Waits for and receives up to bytes.size() bytes. The count received, 0 when the peer
    // closed the connection or Shutdown was called, -1 on an error (SocketError()).
    long Receive(std::span<uint8_t> bytes) const;
    // The same without waiting: -1 with SocketErrorWouldBlock() when nothing is waiting.
    long ReceiveNow(std::span<uint8_t> bytes) const;

    // Ends both directions of the connection; the descriptor stays open until Close.
    void Shutdown() const;
    void Close();

    // The remote address when it is IPv4 (an IPv4-mapped IPv6 address counts), octets in
    // transmission order; all zero otherwise.
    std::array<uint8_t, 4> PeerIpv4() const;

private:
    friend struct SocketAccess;  // the implementation's own access to the descriptor
    int fd_ = -1;
};

// The error of the calling thread's last failed socket call (the system's error number).
int SocketError();
// True when SocketError() says the call would have had to wait.
bool SocketErrorWouldBlock();

enum class ConnectStatus {
    Connected,
    LookupFailed,   // the host name did not resolve; code is the resolver's error
    ConnectFailed,  // every address refused or failed, or the port is outside 1-65535; code is the system's error
    TimedOut,       // no address answered within the time-out
    Stopped,        // a stop was requested while connecting
};

struct ConnectResult {
    ConnectStatus status = ConnectStatus::ConnectFailed;
    int code = 0;
    TcpSocket socket;  // valid only when Connected; blocking, send time-out set
};

// Resolves host (a name or a numeric IPv4/IPv6 address) and connects to port, trying each
// address the resolver gives in its order until one connects. The whole attempt after the
// look-up is bounded by timeout and checks stop every few milliseconds; each address has an
// equal share of the time still left, so an address that never answers (a dead IPv6 route) leaves
// time for the next. The look-up itself cannot be interrupted; the system resolver bounds it by
// its own time-outs.
ConnectResult ConnectTcp(std::string_view host, int port, std::chrono::milliseconds timeout, std::stop_token stop);

// The same over several endpoints in order, their addresses tried as one list: what ConnectTcp
// does for the addresses of one name. Lookup fails only when no endpoint resolves.
struct TcpEndpoint {
    std::string_view host;
    int port = 0;
};
ConnectResult ConnectTcpFirstOf(std::span<const TcpEndpoint> endpoints, std::chrono::milliseconds timeout,
                                std::stop_token stop);

// ConnectTcp from a numeric local IPv4 address of this machine (such as 127.0.0.2), for tests and
// tools that stand for players at more than one address.
ConnectResult ConnectTcpFrom(std::string_view localAddress, std::string_view host, int port,
                             std::chrono::milliseconds timeout);

// A listening IPv4 socket.
class TcpListener {
public:
    // Listens on a numeric IPv4 address ("127.0.0.1", "0.0.0.0") at port (0: a free port chosen
    // by the system). False with SocketError() set when it cannot.
    bool Listen(std::string_view address, int port);
    bool IsListening() const { return socket_.IsValid(); }
    int Port() const { return port_; }
    // A connection waiting to be accepted, or an invalid socket when none is waiting or it failed
    // (SocketErrorWouldBlock() tells which).
    TcpSocket Accept() const;
    const TcpSocket& Socket() const { return socket_; }

private:
    TcpSocket socket_;
    int port_ = 0;
};

struct ReadWait {
    const TcpSocket* socket = nullptr;
    bool ready = false;  // out: data, a closed peer, an error, or (listener) a waiting connection
};

// True when SocketError() says the process or the system has no descriptor (or buffer) left for
// another connection: accepting again at once would fail the same way.
bool SocketErrorOutOfResources();

// The number of descriptors this process may hold open (its soft limit).
size_t OpenDescriptorLimit();

// Waits until at least one of the sockets is ready to read or the timeout has passed, and marks
// each one; an entry without a socket is skipped. False when the wait itself failed.
bool WaitReadable(std::span<ReadWait> waits, std::chrono::milliseconds timeout);

}  // namespace platform
