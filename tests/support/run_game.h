#pragma once
// Runs the real game binary headless in a working directory, with a scripted keyboard, and
// reports how it ended. The run is bounded: a game still running at the deadline is killed.
// The built data directory is linked into the working directory unless it has its own.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/game_data.h"

struct GameRun {
    bool finished = false;  // ended by itself before the deadline
    int exitCode = -1;
    std::string errors;     // what it wrote to standard error
};

// A variable of the game's environment beside the ones every run sets.
struct GameEnv {
    const char* name;
    std::string value;
};

inline GameRun RunGame(const std::filesystem::path& workDir, const std::string& script,
                       std::chrono::seconds deadline = std::chrono::seconds(180),
                       const std::vector<GameEnv>& environment = {}) {
    LinkGameData(workDir);
    const auto scriptPath = workDir / "input.script";
    std::ofstream(scriptPath) << script;
    const auto errPath = workDir / "stderr.txt";

    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(workDir.c_str()) != 0) _exit(127);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, 2);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ZBVN_INPUT_SCRIPT", scriptPath.c_str(), 1);
        for (const GameEnv& variable : environment) setenv(variable.name, variable.value.c_str(), 1);
        execl(ZBVN_GAME_BINARY, ZBVN_GAME_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    GameRun run;
    if (pid < 0) return run;
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            run.finished = true;
            break;
        }
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (run.finished && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    std::ifstream in(errPath);
    run.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}
