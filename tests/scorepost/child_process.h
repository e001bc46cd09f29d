#pragma once
// Child programs for the dialog test: found on PATH, started with extra environment variables,
// waited for with a deadline, and killed when the test ends while they still run.

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The program's full path from PATH, or nullopt.
std::optional<std::filesystem::path> FindProgram(const std::string& name);

struct ChildOptions {
    std::map<std::string, std::string> environment;  // added to, or replacing, the test's own
    std::filesystem::path workDir;                   // empty: the test's own
    std::filesystem::path stdoutFile;                // empty: the test's own
    std::filesystem::path stderrFile;
    int inheritFd = -1;                              // kept open in the child
};

class ChildProcess {
public:
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const ChildOptions& options = {});
    ~ChildProcess();  // stops a child that still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // The exit code once it ended (-1 when killed by a signal); nullopt at the deadline.
    std::optional<int> Wait(std::chrono::milliseconds deadline);

private:
    int pid_ = -1;
    std::optional<int> exitCode_;
};

struct ToolRun {
    std::optional<int> exitCode;  // nullopt: killed at the deadline
    std::string output;           // standard output
};

// Runs a program to its end within the deadline, its standard output kept in scratchDir.
ToolRun RunTool(const std::filesystem::path& program, const std::vector<std::string>& args,
                const std::map<std::string, std::string>& environment,
                const std::filesystem::path& scratchDir, std::chrono::milliseconds deadline);
