#pragma once
// The real game's peak resident memory in a race at 1024x768: the game started headless in a
// temporary directory with a save that sets that resolution, a race entered by the test switches
// and driven by the computer, Space taps through the result screens. While it runs its
// /proc/<pid>/status is read every few milliseconds: VmHWM (the peak resident set, which only
// grows) and, at the largest VmRSS seen, how that set divides into anonymous memory, mapped files
// and shared memory.
// The race's own peak is measured apart, from the game's trace: when the race screen's first step
// shows, the peak is reset (clear_refs) and read again when the race hands over to the menus, so
// that start-up and the menus' pictures before and after do not count in it.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "tests/support/game_data.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_dir.h"

struct PeakMemory {
    bool finished = false;  // the race ran to the menus and the game ended by itself
    int exitCode = -1;
    long hwmKiB = 0;        // the largest VmHWM read before the game ended
    long raceHwmKiB = 0;    // the peak from the race screen's first step to its hand-over
    long raceAnonKiB = 0;   // anonymous memory at the largest VmRSS seen in the race
    // The parts of the largest VmRSS seen.
    long rssKiB = 0, anonKiB = 0, fileKiB = 0, shmemKiB = 0;
    std::string errors;
};

namespace peak_memory_detail {

struct StatusSample {
    long hwm = 0, rss = 0, anon = 0, file = 0, shmem = 0;
    bool valid = false;
};

inline StatusSample ReadStatus(pid_t pid) {
    StatusSample s;
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    auto field = [&](std::string_view name, long& out) {
        if (!line.starts_with(name)) return;
        std::string_view rest = std::string_view(line).substr(name.size());
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        std::from_chars(rest.data(), rest.data() + rest.size(), out);
    };
    while (std::getline(in, line)) {
        field("VmHWM:", s.hwm);
        field("VmRSS:", s.rss);
        field("RssAnon:", s.anon);
        field("RssFile:", s.file);
        field("RssShmem:", s.shmem);
    }
    s.valid = s.hwm > 0;  // a zombie has no memory left to report
    return s;
}

// Resets the process's peak resident set to its current one; false where the kernel refuses.
inline bool ResetPeak(pid_t pid) {
    std::ofstream out("/proc/" + std::to_string(pid) + "/clear_refs");
    out << "5";
    out.flush();
    return out.good();
}

// Follows the trace's lines as the game writes them: true once a race screen has shown, and
// once the screen after it has.
struct RaceWindow {
    std::ifstream trace;
    std::string pending;
    bool started = false, ended = false;

    void Read(const std::filesystem::path& path) {
        if (!trace.is_open()) trace.open(path);
        if (!trace.is_open()) return;
        trace.clear();
        char chunk[512];
        while (trace.read(chunk, sizeof chunk) || trace.gcount() > 0) pending.append(chunk, size_t(trace.gcount()));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string_view line(pending.data(), end);
            if (!started && line.starts_with("race phase")) started = true;
            else if (started && line.starts_with("scene ")) ended = true;
        }
    }
};

}  // namespace peak_memory_detail

// Runs a race on the course with the machine (game mode 0: eight cars, 1: time trial) and laps.
inline PeakMemory MeasureRacePeakMemory(int course, int machine, int gameMode, int laps,
                                        std::chrono::seconds deadline = std::chrono::seconds(180)) {
    namespace pd = peak_memory_detail;
    PeakMemory result;
    ScopedTempDir dir;
    if (!WriteSaveFor1024()) {
        result.errors = "save.dat could not be written";
        return result;
    }
    LinkGameData(dir.path());
    std::string script;
    for (int frame = 5; frame < 4000; frame += 4)
        script += std::to_string(frame) + " down SPACE\n" + std::to_string(frame + 2) + " up SPACE\n";
    std::ofstream(dir.path() / "input.script") << script;
    const std::string race =
        std::to_string(course) + "," + std::to_string(machine) + "," + std::to_string(gameMode) + "," + std::to_string(laps);

    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("stderr.txt", "w", stderr)) _exit(127);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ZBVN_INPUT_SCRIPT", "input.script", 1);
        setenv("ZBVN_RACE", race.c_str(), 1);
        setenv("ZBVN_AUTOPILOT", "1", 1);
        setenv("ZBVN_UNTHROTTLED", "300", 1);
        setenv("ZBVN_TRACE", "trace.txt", 1);
        execl(ZBVN_GAME_BINARY, ZBVN_GAME_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) return result;
    const auto end = std::chrono::steady_clock::now() + deadline;
    int status = 0;
    pd::RaceWindow window;
    bool inRace = false, peakReset = false;
    long raceRss = 0;
    for (;;) {
        const pd::StatusSample s = pd::ReadStatus(pid);
        if (s.valid) {
            result.hwmKiB = std::max(result.hwmKiB, s.hwm);
            if (s.rss > result.rssKiB) {
                result.rssKiB = s.rss;
                result.anonKiB = s.anon;
                result.fileKiB = s.file;
                result.shmemKiB = s.shmem;
            }
            if (inRace && s.rss > raceRss) {
                raceRss = s.rss;
                result.raceAnonKiB = s.anon;
            }
            if (inRace && peakReset) result.raceHwmKiB = std::max(result.raceHwmKiB, s.hwm);
        }
        window.Read(dir.path() / "trace.txt");
        if (window.started && !inRace && !window.ended) {
            inRace = true;
            peakReset = pd::ResetPeak(pid);
        }
        if (window.ended && inRace) {
            inRace = false;
            // Without the reset, the largest resident set seen in the race stands for its peak.
            if (!peakReset) result.raceHwmKiB = raceRss;
        }
        if (waitpid(pid, &status, WNOHANG) == pid) {
            result.finished = true;
            break;
        }
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (result.finished && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    std::ifstream in(dir.path() / "stderr.txt");
    result.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result;
}
