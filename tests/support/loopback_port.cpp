#include "tests/support/loopback_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int FreeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Returns 0 here and when bind or getsockname fails.
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

int BindLoopback(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

LoopbackPort::LoopbackPort(Kind kind) {
    fd_ = BindLoopback(port_);
    // Full uses a backlog of 0. If listen fails, the port is dropped and port() reports 0.
    if (kind != Refusing && fd_ >= 0 && listen(fd_, kind == Full ? 0 : 4) != 0) {
        close(fd_);
        fd_ = -1;
        port_ = 0;
    }
    if (kind == Full && fd_ >= 0) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port_));
        filler_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // If the filler cannot connect, both sockets close and port() reports 0, so a caller can
        // tell there is no Full port.
        if (filler_ < 0 || connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            if (filler_ >= 0) close(filler_);
            close(fd_);
            filler_ = fd_ = -1;
            port_ = 0;
        }
    }
}

LoopbackPort::~LoopbackPort() {
    // Each descriptor is closed only if it is still open.
    if (filler_ >= 0) close(filler_);
    if (fd_ >= 0) close(fd_);
}
