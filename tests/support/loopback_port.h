#pragma once
// Loopback ports for network tests: 127.0.0.1 only.

// Binds a TCP socket to 127.0.0.1 on an ephemeral port; returns the descriptor (-1 on failure)
// and sets port.
int BindLoopback(int& port);

// A port on 127.0.0.1 bound for as long as the object lives, so no other program can take it
// meanwhile. Not listening, it refuses connections; listening (never accepting), it takes them (the
// kernel completes them) and never answers.
class LoopbackPort {
public:
    enum Kind { Refusing, Silent };
    explicit LoopbackPort(Kind kind);
    ~LoopbackPort();
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};
