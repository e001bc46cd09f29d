#pragma once
// A small HTTP/1.1 server for the ranking tool's tests: 127.0.0.1 only, an ephemeral port, one
// connection at a time, each answered by a handler and closed. It records every request. The
// destructor stops it; every socket wait is bounded.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback_port.h"

struct ReceivedRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

struct CannedReply {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

class TestHttpServer {
public:
    using Handler = std::function<CannedReply(const ReceivedRequest&)>;

    explicit TestHttpServer(Handler handler);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool listening() const { return listenFd_ >= 0; }
    int port() const { return port_; }
    // "http://127.0.0.1:<port><path>"
    std::string Url(const std::string& path) const;

    std::vector<ReceivedRequest> Requests() const;
    // Waits until at least count requests were answered; false at the timeout.
    bool WaitForRequests(size_t count, std::chrono::milliseconds timeout) const;

private:
    void Serve();
    void Answer(int connection);

    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable answered_;
    std::vector<ReceivedRequest> requests_;
    std::thread thread_;
};
