/*
 * Runs a loopback HTTP/1.1 server on its own thread so tests can see exactly what a client sent
 * and script what it gets back. The constructor binds and listens, then starts Serve, which polls
 * the listening socket, accepts one connection at a time and hands it to Answer. Answer parses the
 * request, asks the handler for a reply, records the request under the mutex, wakes
 * WaitForRequests, and only then sends the reply. Requests and WaitForRequests read the shared
 * record from the test's thread.
 */
#include "tests/scorepost/test_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace {

// Each poll waits at most 50 ms, so Serve sees stop_ and the destructor's join returns within
// about one period once no connection is open.
constexpr int kPollMillis = 50;
// Set as the receive and send timeout on each accepted socket: a stalled client makes recv or send
// fail after 5 seconds, and Answer gives up instead of holding the thread.
constexpr timeval kConnectionTimeout = {5, 0};
// 1 MiB, which caps both the bytes read while looking for the end of the head and the
// Content-Length accepted.
constexpr size_t kMaxRequestBytes = 1 << 20;

std::string Lower(std::string text) {
    // Goes through unsigned char because std::tolower on a negative char is undefined; header
    // names are lowered so that lookups such as "content-length" match whatever case the client
    // used.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    // Only spaces and tabs are stripped, so " text/plain\t" gives "text/plain" and a value made
    // only of blanks gives an empty string.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Parses the head and reads the body by Content-Length; false on a broken or cut request.
bool ReadRequest(int connection, ReceivedRequest& request) {
    std::string data;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    // Reads until the blank line ending the head; got <= 0 covers a closed peer, an error and the
    // receive timeout. Bytes read past the blank line are the start of the body.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0 || data.size() > kMaxRequestBytes) return false;
        data.append(buffer, static_cast<size_t>(got));
    }
    const std::string head = data.substr(0, headEnd);
    std::string body = data.substr(headEnd + 4);

    // For "POST /scores HTTP/1.1" the method is "POST" and the target "/scores"; a request line
    // without two spaces fails the whole request.
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t space1 = requestLine.find(' ');
    const size_t space2 = requestLine.find(' ', space1 + 1);
    if (space1 == std::string::npos || space2 == std::string::npos) return false;
    request.method = requestLine.substr(0, space1);
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    while (lineEnd != std::string::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) request.headers[Lower(line.substr(0, colon))] = Trim(line.substr(colon + 1));
    }

    // Without Content-Length the body is empty, even if the client sent bytes after the head.
    size_t length = 0;
    if (auto it = request.headers.find("content-length"); it != request.headers.end()) {
        length = std::stoul(it->second);
    }
    if (length > kMaxRequestBytes) return false;
    while (body.size() < length) {
        const ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
        if (got <= 0) return false;
        body.append(buffer, static_cast<size_t>(got));
    }
    // Bytes beyond Content-Length are dropped.
    request.body = body.substr(0, length);
    return true;
}

void SendAll(int connection, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns a write to a client that already closed into an error return instead
        // of SIGPIPE; any error or timeout ends the send quietly.
        const ssize_t n = send(connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

}  // namespace

TestHttpServer::TestHttpServer(Handler handler) : handler_(std::move(handler)) {
    listenFd_ = BindLoopback(port_);
    // When binding or listening fails, listenFd_ stays -1 and no thread starts, so listening()
    // reports false and the destructor has nothing to join.
    if (listenFd_ < 0) return;
    if (listen(listenFd_, 8) != 0) {
        close(listenFd_);
        listenFd_ = -1;
        return;
    }
    // Started last, because Serve reads listenFd_ and handler_.
    thread_ = std::thread([this] { Serve(); });
}

TestHttpServer::~TestHttpServer() {
    stop_ = true;
    // The socket is closed only after the join, so Serve never polls a closed descriptor.
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) close(listenFd_);
}

std::string TestHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<ReceivedRequest> TestHttpServer::Requests() const {
    // A copy taken under the lock, safe to read while the server goes on answering.
    std::lock_guard lock(mutex_);
    return requests_;
}

bool TestHttpServer::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The predicate also covers requests recorded before the call and spurious wakeups. True means
    // the handler has run, not that the client has read the reply.
    return answered_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void TestHttpServer::Serve() {
    while (!stop_) {
        pollfd waiting{listenFd_, POLLIN, 0};
        if (poll(&waiting, 1, kPollMillis) <= 0) continue;
        const int connection = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &kConnectionTimeout, sizeof(kConnectionTimeout));
        setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &kConnectionTimeout, sizeof(kConnectionTimeout));
        Answer(connection);
        close(connection);
    }
}

void TestHttpServer::Answer(int connection) {
    ReceivedRequest request;
    // A cut or malformed request gets no reply and is not recorded; Serve closes the connection.
    if (!ReadRequest(connection, request)) return;
    const CannedReply reply = handler_(request);
    std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
    for (const auto& [name, value] : reply.headers) response += name + ": " + value + "\r\n";
    // Connection: close matches Serve closing every connection after one exchange.
    response += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    response += reply.body;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }
    answered_.notify_all();
    SendAll(connection, response);
}
