#pragma once
// Our lobby server on 127.0.0.1 in a process of its own, forked from this one, whose descriptor
// limit is set low: strangers from this process can exhaust it without touching this process's.
// Its log lines go to a file when one is named. Killed when the object goes.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stop_token>
#include <string>

#include "net/lobby_server.h"

class LobbyServerProcess {
public:
    explicit LobbyServerProcess(rlim_t descriptors, CLobbyRoom::Settings settings = {},
                                const std::filesystem::path& log = {}) {
        int ends[2];
        if (pipe(ends) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ends[0]);
            const rlimit low = {descriptors, descriptors};
            if (setrlimit(RLIMIT_NOFILE, &low) != 0) _exit(1);
            // Opened before the server counts its descriptors, as a server's own output is.
            std::ofstream logFile;
            if (!log.empty()) logFile.open(log);
            CLobbyServer server(settings, [&logFile](const std::string& line) { logFile << line << std::endl; });
            if (!server.Listen("127.0.0.1", 0)) _exit(2);
            const int port = server.Port();
            if (write(ends[1], &port, sizeof port) != sizeof port) _exit(3);
            close(ends[1]);
            std::stop_source never;
            server.Run(never.get_token());
            _exit(0);
        }
        close(ends[1]);
        if (pid_ > 0 && read(ends[0], &port_, sizeof port_) != sizeof port_) port_ = 0;
        close(ends[0]);
    }
    ~LobbyServerProcess() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    LobbyServerProcess(const LobbyServerProcess&) = delete;
    LobbyServerProcess& operator=(const LobbyServerProcess&) = delete;

    pid_t pid() const { return pid_; }
    int port() const { return port_; }  // 0 when the server did not start

private:
    pid_t pid_ = -1;
    int port_ = 0;
};
