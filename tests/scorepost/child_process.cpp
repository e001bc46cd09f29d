/*
 * Runs helper programs for tests. FindProgram finds an executable on PATH. ChildProcess forks and
 * execs it with a merged environment, an optional working directory and redirected output. Wait
 * polls for exit until a deadline and caches the code; the destructor signals only a child with no
 * cached code, escalating from SIGTERM to SIGKILL. RunTool combines these steps: it runs a program
 * with standard output sent to a scratch file, and ends the child before reading that file.
 */
#include "tests/scorepost/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

// This is the process environment, copied so options can override single variables.
extern char** environ;

namespace {

// Runs in the forked child and uses only open, dup2 and close. An empty path or a failed open
// leaves the descriptor as inherited. Otherwise the file is truncated and the temporary descriptor
// is closed after dup2.
void RedirectTo(const std::filesystem::path& file, int target) {
    if (file.empty()) return;
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    dup2(fd, target);
    close(fd);
}

}  // namespace

std::optional<std::filesystem::path> FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    // If PATH is unset, only /usr/bin and /bin are searched.
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        // Empty PATH entries are skipped rather than read as the current directory. The first
        // executable match wins.
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                           const ChildOptions& options) {
    // Everything the child needs is built here: after fork only async-signal-safe calls run.
    std::map<std::string, std::string> merged;
    // Entries without '=' are dropped. Because the map is sorted, a later duplicate name
    // overwrites an earlier one, and options.environment overrides both.
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals != std::string::npos) merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : options.environment) merged[name] = value;
    std::vector<std::string> envText;
    for (const auto& [name, value] : merged) envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    // envp and argv point into envText and argText, so those vectors must not change or go out of
    // scope before execve.
    for (std::string& text : envText) envp.push_back(text.data());
    envp.push_back(nullptr);

    // execve does no PATH search, so program must already be a path, such as one returned by
    // FindProgram.
    std::vector<std::string> argText{program.string()};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& text : argText) argv.push_back(text.data());
    argv.push_back(nullptr);

    pid_ = fork();
    // The parent returns here. If fork fails, pid_ is -1, started() is false, and both Wait and
    // the destructor do nothing.
    if (pid_ != 0) return;
    // A failed chdir exits with 127, the same code as a failed exec.
    if (!options.workDir.empty() && chdir(options.workDir.c_str()) != 0) _exit(127);
    RedirectTo(options.stdoutFile, 1);
    RedirectTo(options.stderrFile, 2);
    // Clears close-on-exec so this descriptor survives execve.
    if (options.inheritFd >= 0) fcntl(options.inheritFd, F_SETFD, 0);
    execve(argv[0], argv.data(), envp.data());
    // _exit skips the parent's atexit handlers and stdio flushing, which must not run twice.
    _exit(127);
}

ChildProcess::~ChildProcess() {
    // A cached exit code means the child was already reaped, so its pid must not be signalled.
    if (pid_ <= 0 || exitCode_) return;
    // A polite stop first, so that a server such as Xvfb removes its lock file.
    kill(pid_, SIGTERM);
    if (Wait(std::chrono::seconds(3))) return;
    kill(pid_, SIGKILL);
    // The blocking waitpid reaps the killed child so no zombie remains.
    waitpid(pid_, nullptr, 0);
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds deadline) {
    // Returns the cached code. For a child that never started, this is nullopt.
    if (exitCode_ || pid_ <= 0) return exitCode_;
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // A child ended by a signal reports -1. A zero deadline still polls once.
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return exitCode_;
        }
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ToolRun RunTool(const std::filesystem::path& program, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& environment,
                const std::filesystem::path& scratchDir, std::chrono::milliseconds deadline) {
    const std::filesystem::path out = scratchDir / "tool-output.txt";
    ToolRun run;
    {
        ChildOptions options;
        options.environment = environment;
        options.stdoutFile = out;
        ChildProcess child(program, args, options);
        run.exitCode = child.Wait(deadline);
    }
    // If the file cannot be opened, output stays empty.
    std::ifstream in(out);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}
