#pragma once
// Loopback ports for network tests: 127.0.0.1 only.

// A UDP port on 127.0.0.1 that the system reports free (0 when it cannot tell).
int FreeUdpPort();

// Binds a TCP socket to 127.0.0.1 on an ephemeral port; returns the descriptor (-1 on failure)
// and sets port.
int BindLoopback(int& port);

// A port on 127.0.0.1 bound for as long as the object lives, so no other program can take it
// meanwhile. Not listening, it refuses connections; listening (never accepting), it takes them (the
// kernel completes them) and never answers. Full listens with the shortest queue and puts a
// connection of its own into it: the kernel drops every further request unanswered, so connects
// there hang until they give up.
class LoopbackPort {
public:
    enum Kind { Refusing, Silent, Full };
    explicit LoopbackPort(Kind kind);
    ~LoopbackPort();
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int filler_ = -1;  // the connection that fills a Full port's queue
    int port_ = 0;
};
