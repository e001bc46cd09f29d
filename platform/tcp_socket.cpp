/*
 * Implements TCP client connections, a listening socket and a poll-based readiness wait over POSIX
 * sockets. Every connect goes through ConnectFrom, which resolves all endpoints, then tries each
 * address in order on a non-blocking socket. FinishConnect bounds each attempt by that address's
 * share of the remaining deadline. On success the socket is made blocking, with a send time-out
 * and no-delay. SocketAccess is the only route to a TcpSocket's descriptor, and it adopts each
 * fresh descriptor so an early return closes it.
 */
#include "platform/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// Friend of TcpSocket: Fd reads the descriptor, and Adopt wraps a raw descriptor so the returned
// socket closes it when destroyed.
struct SocketAccess {
    static int Fd(const TcpSocket& socket) { return socket.fd_; }
    static TcpSocket Adopt(int fd) {
        TcpSocket socket;
        socket.fd_ = fd;
        return socket;
    }
};

namespace {

using Clock = std::chrono::steady_clock;

// How often a connect in progress looks at its stop request.
constexpr std::chrono::milliseconds kStopPollInterval{20};
// A peer that stops reading cannot hold a blocking Send longer than this.
constexpr timeval kSendTimeout = {5, 0};

void SetNoDelay(int fd) {
    // Lobby messages are small and answered one by one: send each at once.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Clears O_NONBLOCK so Send and Receive block; false with errno set when either fcntl fails.
bool SetBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Waits for a non-blocking connect on fd until the deadline: 0 connected, otherwise the error
// number (ETIMEDOUT at the deadline, ECANCELED on a stop request).
int FinishConnect(int fd, Clock::time_point deadline, const std::stop_token& stop) {
    for (;;) {
        if (stop.stop_requested()) return ECANCELED;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return ETIMEDOUT;
        // Rounded up: the last wait must not end short of the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        pollfd wait{fd, POLLOUT, 0};
        // Each poll is capped at kStopPollInterval so a stop request is seen within about 20 ms;
        // with 75 ms left the waits are 20, 20, 20, 15.
        const int n = poll(&wait, 1, int(std::min(left, kStopPollInterval).count()));
        // An interrupted poll (EINTR) or an expired one (n == 0) loops back to recheck stop and
        // the deadline.
        if (n < 0 && errno != EINTR) return errno;
        if (n <= 0) continue;
        int error = 0;
        socklen_t length = sizeof error;
        // POLLOUT only says the attempt finished; SO_ERROR gives its outcome, 0 for connected or
        // the connect's error.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
        return error;
    }
}

}  // namespace

// Closes this socket's own descriptor before taking the other's; the self check keeps a self-move
// from closing the descriptor it keeps.
TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool TcpSocket::Send(std::span<const uint8_t> bytes) const {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into EPIPE instead of SIGPIPE; after a partial send the
        // loop continues from the first unsent byte.
        const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // With the SO_SNDTIMEO set at connect, a peer that stops reading ends a blocked send here
        // with EAGAIN.
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

bool TcpSocket::SendNow(std::span<const uint8_t> bytes) const {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_DONTWAIT makes a full buffer return -1 with EAGAIN, so false, possibly after earlier
        // pieces went out.
        const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

long TcpSocket::Receive(std::span<uint8_t> bytes) const {
    for (;;) {
        const ssize_t n = recv(fd_, bytes.data(), bytes.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        return long(n);
    }
}

long TcpSocket::ReceiveNow(std::span<uint8_t> bytes) const {
    for (;;) {
        const ssize_t n = recv(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        return long(n);
    }
}

void TcpSocket::Shutdown() const {
    // Unlike close, the descriptor number stays owned, so a thread blocked in Receive wakes with 0
    // on this same socket.
    if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
}

void TcpSocket::Close() {
    // fd_ is reset so a later Close, the destructor or a move-assignment does not close the number
    // again.
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

std::array<uint8_t, 4> TcpSocket::PeerIpv4() const {
    std::array<uint8_t, 4> octets{};
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // A closed socket or a failed getpeername leaves all four octets zero.
    if (fd_ < 0 || getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return octets;
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        std::memcpy(octets.data(), &v4.sin_addr, 4);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        // An IPv4-mapped IPv6 address (::ffff:a.b.c.d) holds the IPv4 address in its last four
        // bytes.
        if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) std::memcpy(octets.data(), &v6.sin6_addr.s6_addr[12], 4);
    }
    return octets;
}

int SocketError() { return errno; }

bool SocketErrorWouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK; }

bool SocketErrorOutOfResources() {
    return errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
}

size_t OpenDescriptorLimit() {
    rlimit limit{};
    // An unlimited or unreadable limit is reported as 2^20 descriptors.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return size_t(1) << 20;
    return size_t(limit.rlim_cur);
}

namespace {

// ConnectTcpFirstOf, from the local IPv4 address when one is given (only IPv4 addresses are tried then).
ConnectResult ConnectFrom(const sockaddr_in* local, std::span<const TcpEndpoint> endpoints,
                          std::chrono::milliseconds timeout, const std::stop_token& stop) {
    ConnectResult result;
    for (const TcpEndpoint& endpoint : endpoints) {
        // Every port is checked before any look-up; one bad port fails the whole call with the
        // default ConnectFailed status and EINVAL.
        if (endpoint.port < 1 || endpoint.port > 65535) {
            result.code = EINVAL;
            return result;
        }
    }
    if (stop.stop_requested()) {
        result.status = ConnectStatus::Stopped;
        return result;
    }

    using AddressList = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;
    std::vector<AddressList> lists;
    std::vector<const addrinfo*> addresses;
    int lookupError = 0;
    for (const TcpEndpoint& endpoint : endpoints) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* found = nullptr;
        // AF_UNSPEC returns both IPv4 and IPv6 addresses in the resolver's order; AI_NUMERICSERV
        // matches the port passed as decimal text.
        const int lookup = getaddrinfo(std::string(endpoint.host).c_str(), std::to_string(endpoint.port).c_str(), &hints, &found);
        if (lookup != 0) {
            // An endpoint that does not resolve is skipped; only the last look-up error is kept,
            // and it is reported only when no endpoint resolved.
            lookupError = lookup == EAI_SYSTEM ? errno : lookup;
            continue;
        }
        // The lists stay alive, freed by freeaddrinfo, because addresses points into them until
        // return.
        lists.emplace_back(found, &freeaddrinfo);
        for (const addrinfo* a = found; a != nullptr; a = a->ai_next) addresses.push_back(a);
    }
    if (addresses.empty()) {
        result.status = ConnectStatus::LookupFailed;
        result.code = lookupError;
        return result;
    }

    const Clock::time_point deadline = Clock::now() + timeout;
    int lastError = ECONNREFUSED;
    bool timedOut = false;
    for (size_t i = 0; i < addresses.size(); ++i) {
        const addrinfo* a = addresses[i];
        // The socket is non-blocking so connect returns EINPROGRESS and the wait can be bounded;
        // SOCK_CLOEXEC keeps it from exec'd children.
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        // Adopted at once, so each continue below closes the descriptor when socket leaves scope.
        TcpSocket socket = SocketAccess::Adopt(fd);
        // With a local address, any non-IPv4 address is skipped with EAFNOSUPPORT, and a failed
        // bind records its errno.
        if (local != nullptr && (a->ai_family != AF_INET ||
                                 bind(fd, reinterpret_cast<const sockaddr*>(local), sizeof *local) != 0)) {
            lastError = a->ai_family != AF_INET ? EAFNOSUPPORT : errno;
            continue;
        }
        // This address's share of the time left; the last one has all of it.
        const Clock::time_point now = Clock::now();
        // Remaining time is split evenly among untried addresses: with 3 addresses and 3000 ms the
        // first gets 1000 ms; failing after 200 ms leaves the second 1400 of 2800.
        const auto share = (deadline - now) / std::ptrdiff_t(addresses.size() - i);
        // The last address waits until the deadline itself, so the division's rounding loses no
        // time.
        const Clock::time_point until = i + 1 == addresses.size() ? deadline : now + share;
        // A connect that succeeds or fails at once skips the wait.
        int error = connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
        if (error == EINPROGRESS) error = FinishConnect(fd, until, stop);
        // A stop request abandons the remaining addresses; the socket closes on return.
        if (error == ECANCELED) {
            result.status = ConnectStatus::Stopped;
            return result;
        }
        // Remembers any timed-out address; TimedOut is reported only if the final error is also
        // ETIMEDOUT.
        if (error == ETIMEDOUT) timedOut = true;
        if (error != 0) {
            lastError = error;
            continue;
        }
        if (!SetBlocking(fd)) {
            lastError = errno;
            continue;
        }
        // Each blocking send is bounded by kSendTimeout (5 s).
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &kSendTimeout, sizeof kSendTimeout);
        SetNoDelay(fd);
        result.status = ConnectStatus::Connected;
        result.socket = std::move(socket);
        return result;
    }
    // Nobody answered in time: a time-out, unless the last address refused outright.
    if (timedOut && lastError == ETIMEDOUT) result.status = ConnectStatus::TimedOut;
    // code is always the last address's error; status is otherwise left at ConnectFailed.
    result.code = lastError;
    return result;
}

}  // namespace

ConnectResult ConnectTcp(std::string_view host, int port, std::chrono::milliseconds timeout, std::stop_token stop) {
    const TcpEndpoint endpoint{host, port};
    return ConnectFrom(nullptr, {&endpoint, 1}, timeout, stop);
}

ConnectResult ConnectTcpFirstOf(std::span<const TcpEndpoint> endpoints, std::chrono::milliseconds timeout,
                                std::stop_token stop) {
    return ConnectFrom(nullptr, endpoints, timeout, stop);
}

ConnectResult ConnectTcpFrom(std::string_view localAddress, std::string_view host, int port,
                             std::chrono::milliseconds timeout) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (inet_pton(AF_INET, std::string(localAddress).c_str(), &local.sin_addr) != 1) {
        ConnectResult result;
        result.code = EINVAL;
        return result;
    }
    const TcpEndpoint endpoint{host, port};
    // A default stop_token can never be stopped, so this connect ends only by success, failure or
    // time-out.
    return ConnectFrom(&local, {&endpoint, 1}, timeout, {});
}

bool TcpListener::Listen(std::string_view address, int port) {
    // The old socket is closed and the port reset first, so any failure below leaves the listener
    // not listening.
    socket_.Close();
    port_ = 0;
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_port = htons(uint16_t(port));
    // A port outside 0-65535 or a non-numeric address sets errno to EINVAL for SocketError.
    if (port < 0 || port > 65535 || inet_pton(AF_INET, std::string(address).c_str(), &bound.sin_addr) != 1) {
        errno = EINVAL;
        return false;
    }
    // Non-blocking, so Accept returns at once when no connection waits.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    TcpSocket socket = SocketAccess::Adopt(fd);
    const int on = 1;
    // SO_REUSEADDR lets a restarted server bind the port while old connections linger in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    socklen_t length = sizeof bound;
    // A deep queue: a burst of connections waits there rather than having its requests dropped.
    if (bind(fd, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0 || listen(fd, 128) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        // errno is saved across Close so the caller sees the failing call's error, not close's.
        const int error = errno;
        socket.Close();
        errno = error;
        return false;
    }
    // getsockname gives the port the system chose when port was 0.
    port_ = ntohs(bound.sin_port);
    socket_ = std::move(socket);
    return true;
}

TcpSocket TcpListener::Accept() const {
    if (!socket_.IsValid()) return {};
    // The accepted socket gets no send time-out, unlike a connected one.
    const int fd = accept4(SocketAccess::Fd(socket_), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return {};
    SetNoDelay(fd);
    return SocketAccess::Adopt(fd);
}

bool WaitReadable(std::span<ReadWait> waits, std::chrono::milliseconds timeout) {
    std::vector<pollfd> polls(waits.size());
    for (size_t i = 0; i < waits.size(); ++i) {
        // A missing socket gets fd -1, which poll ignores with revents 0, so that entry stays not
        // ready.
        polls[i] = {waits[i].socket != nullptr ? SocketAccess::Fd(*waits[i].socket) : -1, POLLIN, 0};
        waits[i].ready = false;
    }
    const int n = poll(polls.data(), polls.size(), int(timeout.count()));
    // An interrupted wait returns true with every entry not ready; other failures return false.
    if (n < 0) return errno == EINTR;
    // POLLHUP and POLLERR count as ready so the caller's read sees the closed peer or the error.
    for (size_t i = 0; i < waits.size(); ++i) waits[i].ready = (polls[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    return true;
}

}  // namespace platform
