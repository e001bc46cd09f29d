// Plays the real game for a long time, as a player would at the keys, to catch faults that take
// long to show (a heap corruption once seen after 24 minutes of menus and races). Run by hand
// under an X display; a figure tool, not a test.
//
//     xvfb-run -a build/long_run --minutes 60 [--game build/game/game] [--dir /tmp/long_run] [--seed N]
//
// The game runs in a directory of its own (the data directory linked in) with the caller's
// environment (SDL_AUDIODRIVER, MALLOC_CHECK_, ASAN_OPTIONS ...) plus a trace of the screens it
// shows, one-lap races and the computer driving the player's car. The driver reads the trace and
// presses the keys each screen needs as real X key events (xdotool, through XTEST), and cycles
// until the time is up through the menus, single races, championships and time trials, their
// result screens, replays saved to different slots and watched, the sound settings (the music
// volume moved and every music choice of every course row set in turn, the player's songs
// BGM01.wav..BGM03.wav written beside the game when missing), the other settings screens, the
// showroom and the course records. Then it quits with Escape on a menu and prints what it did and
// how the game ended. Exit status 0 only when the game ended cleanly on the driver's Escape with no
// memory error reported on its standard error (kept in the directory) and the driver never got
// stuck.

#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/scene_state.h"
#include "screens/course_select.h"
#include "screens/race/race_state.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// ---- What the game shows and takes ---------------------------------------------------------

// Screen ids of the scene table (frame/scene_table.cpp) that the driver meets.
enum Screen : int {
    kSplash = 0, kPressStart = 1, kMainMenu = 3, kSettingsMenu = 5, kControlSettings = 7, kDisplaySettings = 9,
    kSoundSettings = 11, kGameSettings = 13, kRecords = 15, kMachineSelect = 16, kCourseSelect = 17,
    kRace = kSceneRace, kGhostList = 20, kWatchList = 21, kReplayRace = kSceneReplayFile, kEnding = kSceneEnding,
    kAttractDemo = kSceneAttractDemo, kNameEntry = 26, kNetworkMenu = 28, kLobby = kSceneLobby, kShowroom = 36,
    kTrialMenu = 38, kReplayMenu = 40,
};

// id, name in the report
struct ScreenName {
    int id;
    const char* name;
};
constexpr ScreenName kScreenNames[] = {
    {0, "splash"},
    {1, "press-start"},
    {3, "main menu"},
    {5, "settings menu"},
    {7, "control settings"},
    {9, "display settings"},
    {11, "sound settings"},
    {13, "game settings"},
    {15, "course records"},
    {16, "machine select"},
    {17, "course select"},
    {18, "race"},
    {20, "ghost list"},
    {21, "watch list"},
    {22, "replay"},
    {23, "championship ending"},
    {24, "attract demo"},
    {26, "name entry"},
    {28, "network menu"},
    {30, "host address"},
    {31, "host a race"},
    {32, "connect"},
    {34, "entry room"},
    {35, "lobby"},
    {36, "showroom"},
    {38, "trial menu"},
    {40, "replay menu"},
};

const char* NameOf(int screen) {
    for (const ScreenName& s : kScreenNames)
        if (s.id == screen) return s.name;
    return "?";
}

bool IsRaceScreen(int screen) {
    return screen == kRace || screen == kReplayRace || screen == kEnding || screen == kAttractDemo;
}

// Wheel menu items, reached with Down from the first. The main menu's QUIT (item 8) is never
// chosen: no item chosen here is more than seven Downs away, and a lost Down lands before it.
constexpr int kChampionshipItem = 0, kTrialItem = 1, kRecordsItem = 3, kReplayItem = 4, kShowroomItem = 6,
              kSettingsItem = 7;
constexpr int kTimeTrialItem = 0, kSingleRaceItem = 1, kGhostRaceItem = 2, kTrialBack = 3;
constexpr int kWatchItem = 0, kDemoItem = 1, kReplayBack = 2;
constexpr int kSettingsBack = 4;  // items 0-3 open screens 7, 9, 11 and 13
constexpr int kNetworkBack = 3;

// Rows of the settings screens before their EXIT row.
int SettingsRows(int screen) {
    switch (screen) {
    case kControlSettings: return 9;
    case kDisplaySettings: return 7;
    case kSoundSettings: return 10;
    default: return 2;
    }
}

// The music choice that courses 2..10 play (sound/music.cpp); the sound settings edit choice k on
// row k + 1.
constexpr int kMusicChoiceOfCourse[] = {4, 8, 0, 7, 6, 5, 3, 1, 2};
constexpr int kMusicRows = 9;
// The music choices the driver sets on every row, by value: DEFAULT, RANDOM, then the player's
// songs BGM 1..3 and BGM 4, which has no file (the course's own track plays).
constexpr const char* kMusicValueNames[] = {"DEFAULT", "RANDOM", "BGM 1", "BGM 2", "BGM 3", "BGM 4 (no file)"};
constexpr int kMusicValues = int(std::size(kMusicValueNames));
// What each row is left at after a visit, rotating with the visit and the row.
constexpr int kFinalMusic[] = {2, 3, 4, 1, 0};
constexpr int kDefaultVolume = 8, kMaxVolume = 10;

// Replay slots saved to in turn (across the save menu's pages); every fourth save menu is left
// with NO SAVE. Eight-car replays take 25.6 MB each.
constexpr int kSaveSlots[] = {0, 13, 27, 31, 45, 58, 62, 76, 89, 94};
constexpr int kSlotsPerPage = 10, kPages = 10;

// ---- Timing ------------------------------------------------------------------------------

constexpr auto kKeyHold = 80ms;       // held this long, a key is down in at least one frame
constexpr auto kKeyGap = 220ms;       // then the menus' slides and the wheel's turn have settled
constexpr auto kTurnGap = 600ms;      // the machine turntable's turn (24 steps)
constexpr double kWheelSettle = 2.0;  // a wheel menu takes keys once its caption has come up
constexpr double kSelectSettle = 2.2; // machine and course select: their title intro (87 steps)
constexpr double kScreenSettle = 1.5; // the other screens: their fade-in
constexpr double kRetry = 4.0;        // a screen that has not changed this long after keys gets them again
constexpr double kQuitWait = 240;     // after the time is up: the race on, then Escape, then the exit
constexpr double kNoProgress = 600;   // screens change but no activity begins or ends: stuck all the same

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// ---- Files, processes, the log -----------------------------------------------------------

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    void Reset() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

std::vector<char*> ArgvOf(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Runs a program to its end; its exit status (-1 when it could not run), and its standard output
// when asked for.
int RunProgram(const std::vector<std::string>& args, std::string* output = nullptr) {
    int ends[2] = {-1, -1};
    if (output && pipe(ends) != 0) return -1;
    UniqueFd readEnd(ends[0]), writeEnd(ends[1]);
    std::vector<char*> argv = ArgvOf(args);
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = output ? writeEnd.Get() : open("/dev/null", O_WRONLY);
        if (out >= 0) dup2(out, STDOUT_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    writeEnd.Reset();
    if (pid < 0) return -1;
    if (output) {
        char buffer[512];
        ssize_t n = 0;
        while ((n = read(readEnd.Get(), buffer, sizeof buffer)) > 0) output->append(buffer, size_t(n));
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The game process: started in its directory with its standard output and error in files there;
// a game still running when this goes is killed and reaped.
class GameProcess {
public:
    GameProcess(const fs::path& binary, const fs::path& dir, const fs::path& trace) {
        std::vector<std::string> args = {binary.string()};
        std::vector<char*> argv = ArgvOf(args);
        const std::string out = (dir / "stdout.txt").string(), err = (dir / "stderr.txt").string();
        pid_ = fork();
        if (pid_ != 0) return;
        if (chdir(dir.c_str()) != 0) _exit(127);
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (outFd >= 0) dup2(outFd, STDOUT_FILENO);
        if (errFd >= 0) dup2(errFd, STDERR_FILENO);
        setenv("ZBVN_TRACE", trace.c_str(), 1);
        setenv("ZBVN_LAPS", "1", 1);
        setenv("ZBVN_AUTOPILOT", "1", 1);
        // glibc's malloc messages ("free(): corrupted unsorted chunks") then go to standard error,
        // never to the terminal.
        setenv("LIBC_FATAL_STDERR_", "1", 1);
        // Switches that take the keyboard or the screens from the driver.
        for (const char* name : {"ZBVN_INPUT_SCRIPT", "ZBVN_RACE", "ZBVN_START_SCENE", "ZBVN_END_AFTER_RACE"})
            unsetenv(name);
        execv(argv[0], argv.data());
        _exit(127);
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;
    ~GameProcess() {
        if (Running()) {
            kill(pid_, SIGKILL);
            Reap(true);
        }
    }

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    bool Running() const { return pid_ > 0 && !status_; }
    // The wait status once the game has ended.
    std::optional<int> Poll() {
        if (Running()) Reap(false);
        return status_;
    }
    // Asks the game to end, then kills it if it has not within a few seconds.
    void Stop() {
        if (!Running()) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 50 && Running(); ++i) {
            std::this_thread::sleep_for(100ms);
            Reap(false);
        }
        if (Running()) {
            kill(pid_, SIGKILL);
            Reap(true);
        }
    }

private:
    void Reap(bool block) {
        int status = 0;
        pid_t r = 0;
        while ((r = waitpid(pid_, &status, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {}
        if (r == pid_) status_ = status;
    }

    pid_t pid_ = -1;
    std::optional<int> status_;
};

// The driver's log beside the game: every screen change and every key, with the seconds since
// the start.
class DriverLog {
public:
    DriverLog(const fs::path& path, Clock::time_point start) : file_(path), start_(start) {}
    void Line(const std::string& text) {
        char stamp[24];
        std::snprintf(stamp, sizeof stamp, "[%8.1f] ", SecondsBetween(start_, Clock::now()));
        file_ << stamp << text << '\n';
        file_.flush();
    }

private:
    std::ofstream file_;
    Clock::time_point start_;
};

// Presses keys as X key events through xdotool (XTEST): they reach the game the way a keyboard's
// do, through the X server, the window's focus and SDL's event queue.
class Keys {
public:
    explicit Keys(DriverLog& log) : log_(log) {}

    // Keys go to the display only while this says the game runs: once it has ended they would
    // reach whatever window has the focus.
    void SetGameRunning(std::function<bool()> running) { gameRunning_ = std::move(running); }

    // False when the game ended before every press was made.
    bool Press(const std::string& key, int times = 1, std::chrono::milliseconds gap = kKeyGap) {
        for (int i = 0; i < times; ++i) {
            if (gameRunning_ && !gameRunning_()) return false;
            if (RunProgram({"xdotool", "keydown", key}) != 0) ++failures_;
            std::this_thread::sleep_for(kKeyHold);
            if (RunProgram({"xdotool", "keyup", key}) != 0) ++failures_;
            std::this_thread::sleep_for(gap);
            ++count_;
            pressed_ += pressed_.empty() ? key : " " + key;
        }
        return true;
    }
    // The keys pressed since the last call, for the log.
    std::string Take() { return std::exchange(pressed_, {}); }
    int Count() const { return count_; }
    int Failures() const { return failures_; }

    // Gives the game's window the keyboard focus. Under Xvfb with no window manager the keys
    // reach the game without this (measured: X's focus follows the pointer root, and the
    // full-screen window lies under the pointer and holds the focus from its start); the driver
    // still focuses the window once it shows, and again when keys seem not to arrive, in case a
    // window manager or another client has taken the focus.
    void FocusWindowOf(pid_t pid) {
        std::string ids;
        if (RunProgram({"xdotool", "search", "--pid", std::to_string(pid)}, &ids) != 0 || ids.empty()) {
            log_.Line("focus: no window of the game found");
            return;
        }
        const std::string id = ids.substr(0, ids.find('\n'));
        const int status = RunProgram({"xdotool", "windowfocus", id});
        log_.Line("focus: window " + id + (status == 0 ? " focused" : " could not be focused"));
    }

private:
    DriverLog& log_;
    std::function<bool()> gameRunning_;
    int count_ = 0, failures_ = 0;
    std::string pressed_;
};

// The game's trace, read as it grows: complete lines only.
class TraceReader {
public:
    explicit TraceReader(fs::path path) : path_(std::move(path)) {}
    std::vector<std::string> Read() {
        std::vector<std::string> lines;
        if (!fd_.Valid()) fd_ = UniqueFd(open(path_.c_str(), O_RDONLY));
        if (!fd_.Valid()) return lines;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(fd_.Get(), buffer, sizeof buffer)) > 0) partial_.append(buffer, size_t(n));
        size_t end = 0;
        while ((end = partial_.find('\n')) != std::string::npos) {
            lines.push_back(partial_.substr(0, end));
            partial_.erase(0, end + 1);
        }
        return lines;
    }

private:
    fs::path path_;
    UniqueFd fd_;
    std::string partial_;
};

// Files of the game's directory opened or moved into place, through inotify: the player's songs
// opened as they are decoded, replays renamed over their slot's file once written.
struct FileEvent {
    std::string name;
    bool opened = false;
    bool movedIn = false;
};

class FileWatch {
public:
    explicit FileWatch(const fs::path& dir) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_.Valid()) inotify_add_watch(fd_.Get(), dir.c_str(), IN_OPEN | IN_MOVED_TO);
    }
    bool Valid() const { return fd_.Valid(); }
    std::vector<FileEvent> Read() {
        std::vector<FileEvent> events;
        alignas(inotify_event) char buffer[8192];
        ssize_t n = 0;
        while (fd_.Valid() && (n = read(fd_.Get(), buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                const char* name = buffer + at + sizeof(inotify_event);
                if (event.len > 0) events.push_back({std::string(name, strnlen(name, event.len)),
                                                     (event.mask & IN_OPEN) != 0, (event.mask & IN_MOVED_TO) != 0});
                at += ssize_t(sizeof(inotify_event) + event.len);
            }
        }
        return events;
    }

private:
    UniqueFd fd_;
};

// ---- The player's songs --------------------------------------------------------------------

// file, seconds, the notes played in turn (Hz), seconds a note
struct SongSpec {
    const char* file;
    int seconds;
    std::array<double, 4> notes;
    double noteSeconds;
};
constexpr SongSpec kSongs[] = {
    {"BGM01.wav", 4, {523.3, 659.3, 784.0, 1046.5}, 0.25},  // a quick high arpeggio
    {"BGM02.wav", 12, {220.0, 277.2, 329.6, 277.2}, 0.5},   // a slower middle one
    {"BGM03.wav", 30, {98.0, 146.8, 123.5, 110.0}, 1.5},    // long low notes
};
constexpr int kSongRate = 44100;

void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char(value >> (8 * i) & 0xFF);
}

// A 16-bit stereo 44.1 kHz WAVE image of the song: each note with its octave, faded in and out so
// that notes do not click, the right channel a little softer.
std::string SongImage(const SongSpec& song) {
    const uint32_t frames = uint32_t(song.seconds * kSongRate);
    const uint32_t dataBytes = frames * 4;
    std::string image;
    image.reserve(44 + dataBytes);
    image += "RIFF";
    PutLe(image, 36 + dataBytes, 4);
    image += "WAVEfmt ";
    PutLe(image, 16, 4);
    PutLe(image, 1, 2);  // PCM
    PutLe(image, 2, 2);
    PutLe(image, kSongRate, 4);
    PutLe(image, kSongRate * 4, 4);
    PutLe(image, 4, 2);
    PutLe(image, 16, 2);
    image += "data";
    PutLe(image, dataBytes, 4);
    const double noteFrames = song.noteSeconds * kSongRate;
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = double(i) / kSongRate;
        const double inNote = std::fmod(double(i), noteFrames) / noteFrames;
        const double frequency = song.notes[size_t(i / uint32_t(noteFrames)) % song.notes.size()];
        const double envelope = std::min({1.0, inNote * 20, (1 - inNote) * 5});
        const double v = envelope * (0.6 * std::sin(2 * std::numbers::pi * frequency * t) +
                                     0.25 * std::sin(4 * std::numbers::pi * frequency * t));
        PutLe(image, uint16_t(int16_t(v * 12000)), 2);
        PutLe(image, uint16_t(int16_t(v * 9000)), 2);
    }
    return image;
}

// Writes the songs that are missing; the names written.
std::vector<std::string> WriteMissingSongs(const fs::path& dir) {
    std::vector<std::string> written;
    for (const SongSpec& song : kSongs) {
        if (fs::exists(dir / song.file)) continue;
        const std::string image = SongImage(song);
        std::ofstream(dir / song.file, std::ios::binary).write(image.data(), std::streamsize(image.size()));
        written.push_back(song.file);
    }
    return written;
}

bool IsSongFile(std::string_view name) {
    for (const SongSpec& song : kSongs)
        if (name == song.file) return true;
    return false;
}

// The replay slot a file name holds ("replay07.dat"), or -1.
int ReplaySlotOf(std::string_view name) {
    if (name.size() != 12 || !name.starts_with("replay") || !name.ends_with(".dat")) return -1;
    int slot = -1;
    const auto [end, error] = std::from_chars(name.data() + 6, name.data() + 8, slot);
    return error == std::errc() && end == name.data() + 8 ? slot : -1;
}

// ---- What happened ------------------------------------------------------------------------

enum class RaceKind { Single, Championship, TimeTrial, Ghost };
constexpr const char* kRaceKindNames[] = {"single", "championship", "time trial", "ghost"};
constexpr size_t kRaceKinds = std::size(kRaceKindNames);

struct Tally {
    std::map<int, int> screenVisits;
    std::array<int, kRaceKinds> races{};  // begun (the countdown shown), rounds and retries included
    int championshipsBegun = 0, endings = 0, goals = 0, racesQuit = 0, racesRetried = 0;
    int banners = 0, resultTables = 0, standings = 0, saveMenus = 0, retryMenus = 0, timeOvers = 0;
    int savesChosen = 0, noSaves = 0;
    std::map<int, int> replaysWritten;  // slot: files renamed into place
    int replaysWatched = 0, replaysWatchedToEnd = 0, demos = 0;
    std::map<int, int> settingsVisits;  // screen: visits
    std::array<int, kMusicValues> musicChoices{};
    int musicMoves = 0, volumeChanges = 0, volumeConfirms = 0;
    std::map<std::string, int> songsOpenedInRaces, songsOpenedElsewhere;
    int racesWithSongChosen = 0, racesWithSongOpened = 0;
    int missedScreens = 0, abandonedActivities = 0, unexpectedPauses = 0, refocuses = 0;
};

// ---- The driver ----------------------------------------------------------------------------

enum class Activity { Sound, Settings, Single, Championship, TimeTrial, Ghost, Watch, Demo, Showroom, Records };
constexpr const char* kActivityNames[] = {"sound settings", "other settings", "single race", "championship",
                                          "time trial",     "ghost race",     "watch a replay", "attract demo",
                                          "showroom",       "course records"};

// The cycle of activities; one that cannot run yet (no replay saved to watch, no time trial to
// race as a ghost) is passed over.
constexpr Activity kPlan[] = {
    Activity::Sound, Activity::Single,   Activity::Watch,    Activity::Championship, Activity::Watch,
    Activity::Records, Activity::TimeTrial, Activity::Sound, Activity::Single,       Activity::Watch,
    Activity::Ghost, Activity::Settings, Activity::Showroom, Activity::Championship, Activity::Sound,
    Activity::Demo,  Activity::Single,   Activity::Watch,
};

bool IsRaceActivity(Activity a) {
    return a == Activity::Single || a == Activity::Championship || a == Activity::TimeTrial || a == Activity::Ghost;
}

struct Task {
    Activity activity = Activity::Single;
    int machineMoves = 0;      // Right presses on the machine turntable
    int courseMoves = 0;       // Right presses on the course carousel
    int rounds = 1;            // championship rounds raced before quitting in the next; 9 runs to the ending
    double pauseAfter = 0;     // seconds of racing before the pause that quits (or retries a single race)
    bool retry = false;        // a single race paused and retried once
    int slot = -1;             // the replay watched or raced as a ghost
    double watchSeconds = 0;   // of a replay or the demo; 0: a replay to its end
    std::set<int> screensLeft; // settings screens still to visit
    bool committed = false;    // reached the screens it is about
    int menuReturns = 0;       // back on the main menu before committing
};

struct SavedReplay {
    RaceKind kind;
    int course;
};

// The race that runs: for the log line at its end and the music it should have played.
struct RaceRecord {
    bool open = false;
    int number = 0;
    RaceKind kind = RaceKind::Single;
    int course = -1;
    int music = 0;  // the choice of its course, as the driver left it
    bool goal = false;
    std::set<std::string> songsOpened;
};

class Driver {
public:
    Driver(Keys& keys, DriverLog& log, Tally& tally, unsigned seed, Clock::time_point end)
        : keys_(keys), log_(log), tally_(tally), rng_(seed), end_(end) {
        musicValues_.fill(0);
    }

    // A line of the trace.
    void OnTrace(const std::string& line, Clock::time_point now) {
        int value = 0;
        if (ParseAfter(line, "scene ", value)) {
            EnterScreen(value, now);
        } else if (ParseAfter(line, "race phase ", value)) {
            EnterPhase(value, now);
        }
    }

    void OnFile(const FileEvent& event) {
        if (event.opened && IsSongFile(event.name)) {
            if (IsRaceScreen(visit_.screen)) {
                ++tally_.songsOpenedInRaces[event.name];
                if (race_.open) race_.songsOpened.insert(event.name);
            } else {
                ++tally_.songsOpenedElsewhere[event.name];
            }
            log_.Line("file: " + event.name + " opened");
        }
        const int slot = ReplaySlotOf(event.name);
        if (event.movedIn && slot >= 0) {
            ++tally_.replaysWritten[slot];
            const bool ours = pendingSave_ && pendingSave_->first == slot;
            saved_[slot] = ours ? pendingSave_->second : SavedReplay{RaceKind::Single, -1};
            if (ours) pendingSave_.reset();
            log_.Line("file: " + event.name + " written");
            lastProgress_ = Clock::now();
        }
    }

    // Presses what the screen shown needs, if anything yet; the seconds until it should be asked
    // again.
    double Act(Clock::time_point now) {
        const double age = SecondsBetween(visit_.since, now);
        const int before = keys_.Count();
        const double wait = ActOn(age);
        if (keys_.Count() != before) {
            ++visit_.attempts;
            log_.Line("keys: " + keys_.Take() + " (" + NameOf(visit_.screen) + ")");
            // The course records take a confirm a page: no sign that keys are lost.
            if (visit_.attempts == 4 && visit_.screen != kRecords) {
                ++tally_.refocuses;
                keys_.FocusWindowOf(gamePid_);
            }
        }
        return wait;
    }

    void SetGame(pid_t pid) { gamePid_ = pid; }
    void BeginQuit() {
        if (quitting_) return;
        quitting_ = true;
        log_.Line("time is up: finishing the race if one runs, then Escape on a menu");
        visit_.attempts = 0;
    }
    bool Quitting() const { return quitting_; }
    int EscapesSent() const { return escapes_; }
    int Screen() const { return visit_.screen; }
    int Phase() const { return visit_.phase; }
    Clock::time_point LastProgress() const { return lastProgress_; }
    // Closes the record of a race that was running when the game ended.
    void Finish() { EndRace(); }

private:
    // ---- the trace ----

    static bool ParseAfter(std::string_view line, std::string_view prefix, int& value) {
        if (!line.starts_with(prefix)) return false;
        line.remove_prefix(prefix.size());
        const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        return error == std::errc() && end == line.data() + line.size();
    }

    void EnterScreen(int screen, Clock::time_point now) {
        const int previous = visit_.screen;
        log_.Line("scene " + std::to_string(screen) + " " + NameOf(screen));
        ++tally_.screenVisits[screen];
        if (IsRaceScreen(previous) && !IsRaceScreen(screen)) EndRace();
        if (screen == kMachineSelect) beforeMachines_ = previous;
        previousScreen_ = previous;
        visit_ = {screen, -1, now, now, 0, false};
        pauseIntent_ = PauseIntent::None;

        if (screen == kSplash && previous < 0) keys_.FocusWindowOf(gamePid_);
        if (screen == kControlSettings || screen == kDisplaySettings || screen == kSoundSettings ||
            screen == kGameSettings) {
            ++tally_.settingsVisits[screen];
            if (task_) task_->screensLeft.erase(screen);
        }
        if (screen == kEnding) ++tally_.endings;
        if (!task_) return;
        if (!OnPath(task_->activity, screen)) {
            ++tally_.missedScreens;
            log_.Line(std::string("missed: ") + NameOf(screen) + " is not on the way of " + ActivityName());
        }
        if (Commits(task_->activity, screen) && !task_->committed) {
            task_->committed = true;
            lastProgress_ = now;
        }
        if ((screen == kPressStart || screen == kMainMenu) && task_->committed) {
            log_.Line(std::string("done: ") + ActivityName());
            task_.reset();
            lastProgress_ = now;
        } else if (screen == kMainMenu && ++task_->menuReturns > 3) {
            ++tally_.abandonedActivities;
            log_.Line(std::string("abandoned: ") + ActivityName() + " (its screens never reached)");
            task_.reset();
        }
    }

    void EnterPhase(int phase, Clock::time_point now) {
        // The step that enters a race screen traces the phase the race before left (its save
        // menu, its pause) before the screen has set its own: a first line past the countdown is
        // that one.
        if (!visit_.phaseSeen && phase > kRaceCountdown) {
            log_.Line("race phase " + std::to_string(phase) + " (left from the race before)");
            return;
        }
        visit_.phaseSeen = true;
        log_.Line("race phase " + std::to_string(phase));
        visit_.phase = phase;
        visit_.since = now;
        visit_.attempts = 0;
        const int screen = visit_.screen;
        if (phase != kRacePause) {
            if (pauseIntent_ == PauseIntent::Retry && phase == kRaceCountdown) retryChosen_ = true;
            pauseIntent_ = PauseIntent::None;
        }
        switch (phase) {
        case kRaceCountdown:
            if (screen == kRace) StartRace(now);
            if (screen == kReplayRace) ++tally_.replaysWatched;
            if (screen == kAttractDemo) ++tally_.demos;
            break;
        case kRacePause:
            if (pauseIntent_ == PauseIntent::None) {
                ++tally_.unexpectedPauses;
                log_.Line("a pause the driver did not ask for");
            }
            break;
        case kRaceTimeOver: ++tally_.timeOvers; break;
        case kRaceGoal:
            if (screen == kRace) {
                ++tally_.goals;
                race_.goal = true;
            }
            break;
        case kRaceResultBanner:
            if (screen == kRace) ++tally_.banners;
            if (screen == kReplayRace) ++tally_.replaysWatchedToEnd;
            break;
        case kRaceResults:
            ++tally_.resultTables;
            // Only eight-car races show the results table.
            if (race_.kind == RaceKind::TimeTrial || race_.kind == RaceKind::Ghost) Relabel(RaceKind::Single);
            break;
        case kRaceStandings:
            ++tally_.standings;
            if (race_.kind != RaceKind::Championship) Relabel(RaceKind::Championship);
            break;
        case kRaceSaveReplay: ++tally_.saveMenus; break;
        case kRaceRetry:
            ++tally_.retryMenus;
            // Only one-car runs ask for a retry.
            if (race_.kind == RaceKind::Single || race_.kind == RaceKind::Championship) Relabel(RaceKind::TimeTrial);
            break;
        default: break;
        }
    }

    // A race's countdown: a new race, the championship's next round or a retried race.
    void StartRace(Clock::time_point now) {
        RaceKind kind = race_.kind;
        if (race_.open && retryChosen_) {
            ++tally_.racesRetried;
            retried_ = true;
        } else if (race_.open && race_.kind == RaceKind::Championship) {
            ++round_;
        } else if (!race_.open) {
            // Told apart by the way the race was reached.
            const bool viaCourses = previousScreen_ == kCourseSelect;
            const Activity a = task_ ? task_->activity : Activity::Single;
            if (viaCourses) kind = a == Activity::TimeTrial ? RaceKind::TimeTrial : RaceKind::Single;
            else if (beforeMachines_ == kGhostList) kind = RaceKind::Ghost;
            else kind = RaceKind::Championship;
            round_ = 0;
            retried_ = false;
            if (kind == RaceKind::Championship) ++tally_.championshipsBegun;
        }
        retryChosen_ = false;
        EndRace();
        race_ = {};
        race_.open = true;
        race_.number = ++raceNumber_;
        race_.kind = kind;
        race_.course = CourseOfRace(kind);
        race_.music = MusicOfCourse(race_.course);
        ++tally_.races[size_t(kind)];
        lastProgress_ = now;
    }

    // The label found wrong by the screens the race shows (a menu key that was lost).
    void Relabel(RaceKind kind) {
        log_.Line(std::string("race ") + std::to_string(race_.number) + " was a " + kRaceKindNames[size_t(kind)] +
                  " race, not a " + kRaceKindNames[size_t(race_.kind)] + " one");
        --tally_.races[size_t(race_.kind)];
        ++tally_.races[size_t(kind)];
        race_.kind = kind;
    }

    void EndRace() {
        if (!race_.open) return;
        race_.open = false;
        const bool songChosen = race_.music >= 1 && race_.music <= 4;
        if (songChosen) ++tally_.racesWithSongChosen;
        if (songChosen && !race_.songsOpened.empty()) ++tally_.racesWithSongOpened;
        if (!race_.goal) ++tally_.racesQuit;
        std::string songs;
        for (const std::string& s : race_.songsOpened) songs += " " + s;
        log_.Line("race " + std::to_string(race_.number) + ": " + kRaceKindNames[size_t(race_.kind)] + ", course " +
                  std::to_string(race_.course) + ", music " + kMusicValueNames[race_.music] +
                  (race_.goal ? ", goal" : ", not finished") +
                  (songs.empty() ? ", no song file opened" : ", opened" + songs));
    }

    int CourseOfRace(RaceKind kind) const {
        if (kind == RaceKind::Championship) return kChampionshipCourses[size_t(std::clamp(round_, 0, kChampionshipRounds - 1))];
        if (!task_) return -1;
        if (kind == RaceKind::Ghost) {
            const auto it = saved_.find(task_->slot);
            return it == saved_.end() ? -1 : it->second.course;
        }
        return kCourseOrder[task_->courseMoves % kCourseOrderCount];
    }

    int MusicOfCourse(int course) const {
        if (course < 2 || course > 10) return 0;
        return musicValues_[size_t(kMusicChoiceOfCourse[course - 2])];
    }

    // ---- activities ----

    const char* ActivityName() const { return task_ ? kActivityNames[size_t(task_->activity)] : "nothing"; }

    // Screens on the way to and through an activity (the press-start screen and the main menu
    // are on every way).
    static bool OnPath(Activity a, int screen) {
        if (screen == kPressStart || screen == kMainMenu) return true;
        auto any = [screen](std::initializer_list<int> screens) {
            return std::find(screens.begin(), screens.end(), screen) != screens.end();
        };
        switch (a) {
        case Activity::Sound: return any({kSettingsMenu, kSoundSettings});
        case Activity::Settings: return any({kSettingsMenu, kControlSettings, kDisplaySettings, kGameSettings});
        case Activity::Single:
        case Activity::TimeTrial: return any({kTrialMenu, kMachineSelect, kCourseSelect, kRace});
        case Activity::Ghost: return any({kTrialMenu, kGhostList, kMachineSelect, kRace});
        case Activity::Championship: return any({kMachineSelect, kRace, kEnding});
        case Activity::Watch: return any({kReplayMenu, kWatchList, kReplayRace});
        case Activity::Demo: return any({kReplayMenu, kAttractDemo});
        case Activity::Showroom: return screen == kShowroom;
        case Activity::Records: return screen == kRecords;
        }
        return false;
    }

    // The screen from which an activity counts as under way.
    static bool Commits(Activity a, int screen) {
        switch (a) {
        case Activity::Sound: return screen == kSoundSettings;
        case Activity::Settings:
            return screen == kControlSettings || screen == kDisplaySettings || screen == kGameSettings;
        case Activity::Single:
        case Activity::TimeTrial:
        case Activity::Championship: return screen == kMachineSelect || screen == kRace;
        case Activity::Ghost: return screen == kGhostList || screen == kRace;
        case Activity::Watch: return screen == kWatchList || screen == kReplayRace;
        case Activity::Demo: return screen == kAttractDemo;
        case Activity::Showroom: return screen == kShowroom;
        case Activity::Records: return screen == kRecords;
        }
        return false;
    }

    std::optional<int> OneCarSlot() const {
        for (const auto& [slot, replay] : saved_)
            if (replay.kind == RaceKind::TimeTrial || replay.kind == RaceKind::Ghost) return slot;
        return std::nullopt;
    }

    bool Possible(Activity a) const {
        switch (a) {
        case Activity::Watch:
        case Activity::Demo: return !saved_.empty();
        case Activity::Ghost: return OneCarSlot().has_value();
        default: return true;
        }
    }

    int Random(int below) { return std::uniform_int_distribution<int>(0, below - 1)(rng_); }

    Task NextTask(Clock::time_point now) {
        Activity a = Activity::Single;
        for (size_t tries = 0; tries < std::size(kPlan); ++tries) {
            a = kPlan[planStep_++ % std::size(kPlan)];
            if (Possible(a)) break;
        }
        Task task;
        task.activity = a;
        switch (a) {
        case Activity::Single:
        case Activity::TimeTrial:
            task.machineMoves = Random(6);
            task.courseMoves = courseTurn_++ * 4 % kCourseOrderCount;
            if (a == Activity::Single && singles_++ % 3 == 0) {
                task.retry = true;
                task.pauseAfter = 6 + Random(8);
            }
            break;
        case Activity::Championship: {
            // Every other one runs to the ending when the time left allows (nine one-lap rounds
            // and the ending take about ten minutes); the others are left in the pause menu of
            // their second or third round.
            const bool full = championships_ % 2 == 1 && SecondsBetween(now, end_) > 14 * 60;
            task.machineMoves = Random(6);
            task.rounds = full ? kChampionshipRounds : 1 + championships_ / 2 % 2;
            task.pauseAfter = 5 + Random(15);
            ++championships_;
            break;
        }
        case Activity::Ghost: task.slot = OneCarSlot().value_or(0); break;
        case Activity::Watch: {
            std::vector<int> slots;
            for (const auto& [slot, replay] : saved_) slots.push_back(slot);
            task.slot = slots[size_t(watches_) % slots.size()];
            task.watchSeconds = watches_ % 3 == 2 ? 0 : 15 + Random(16);
            ++watches_;
            break;
        }
        case Activity::Demo: task.watchSeconds = 20 + Random(15); break;
        case Activity::Settings: task.screensLeft = {kControlSettings, kDisplaySettings, kGameSettings}; break;
        default: break;
        }
        log_.Line(std::string("next: ") + kActivityNames[size_t(a)]);
        return task;
    }

    // ---- keys on each screen ----

    double ActOn(double age) {
        const int screen = visit_.screen;
        if (quitting_ && !IsRaceScreen(screen) && screen != kLobby) return Settled(age, 1.0, [&] { Escape(); }, 5.0);
        switch (screen) {
        case kSplash:
        case kPressStart:
        case kRecords: return Settled(age, kScreenSettle, [&] { Press("Return"); }, 2.5);
        case kMainMenu:
            if (!task_) task_ = NextTask(Clock::now());
            return Wheel(age, MainItem(task_->activity));
        case kTrialMenu: return Wheel(age, TrialItem());
        case kReplayMenu: return Wheel(age, ReplayItem());
        case kSettingsMenu: return Wheel(age, SettingsItem());
        case kNetworkMenu: return Wheel(age, kNetworkBack);
        case kControlSettings:
        case kDisplaySettings:
        case kSoundSettings:
        case kGameSettings: return OnSettings(age);
        case kShowroom: return OnShowroom(age);
        case kNameEntry: return OnNameEntry(age);
        case kMachineSelect: return OnMachineSelect(age);
        case kCourseSelect: return OnCourseSelect(age);
        case kGhostList:
        case kWatchList: return OnReplayList(age);
        case kRace:
        case kReplayRace:
        case kAttractDemo: return OnRace(age);
        default: return 1.0;  // the ending runs by itself; the network screens take no keys from here
        }
    }

    bool Press(const std::string& key, int times = 1, std::chrono::milliseconds gap = kKeyGap) {
        return keys_.Press(key, times, gap);
    }

    void Escape() {
        Press("Escape");
        ++escapes_;
    }

    // Once the screen has been up for settle seconds, act; then again every retry seconds.
    template <class Action>
    double Settled(double age, double settle, Action action, double retry) {
        if (age < settle) return settle - age;
        action();
        return retry;
    }

    // A wheel menu item: Down to it and confirm; a confirm again if the screen did not change.
    double Wheel(double age, int item) {
        return Settled(
            age, kWheelSettle,
            [&] {
                if (visit_.attempts == 0) Press("Down", item);
                Press("Return");
            },
            kRetry);
    }

    int MainItem(Activity a) const {
        switch (a) {
        case Activity::Championship: return kChampionshipItem;
        case Activity::Single:
        case Activity::TimeTrial:
        case Activity::Ghost: return kTrialItem;
        case Activity::Watch:
        case Activity::Demo: return kReplayItem;
        case Activity::Records: return kRecordsItem;
        case Activity::Showroom: return kShowroomItem;
        case Activity::Sound:
        case Activity::Settings: return kSettingsItem;
        }
        return kTrialItem;
    }

    int TrialItem() const {
        const Activity a = task_ ? task_->activity : Activity::Records;
        if (a == Activity::Single) return kSingleRaceItem;
        if (a == Activity::TimeTrial) return kTimeTrialItem;
        if (a == Activity::Ghost) return kGhostRaceItem;
        return kTrialBack;
    }

    int ReplayItem() const {
        const Activity a = task_ ? task_->activity : Activity::Records;
        if (a == Activity::Watch) return kWatchItem;
        if (a == Activity::Demo) return kDemoItem;
        return kReplayBack;
    }

    int SettingsItem() const {
        if (!task_) return kSettingsBack;
        if (task_->activity == Activity::Sound && !task_->committed) return 2;
        if (task_->activity == Activity::Settings && !task_->screensLeft.empty()) {
            const int screen = *task_->screensLeft.begin();
            return (screen - kControlSettings) / 2;
        }
        return kSettingsBack;
    }

    bool RaceTask() const { return task_ && IsRaceActivity(task_->activity); }

    // A settings screen: its rows walked (the sound screen's edited) and EXIT confirmed. A screen
    // still up gets a confirm, then Up and a confirm each time: the row list wraps, so the cursor
    // comes round to EXIT from wherever a lost key left it.
    double OnSettings(double age) {
        if (age < kScreenSettle) return kScreenSettle - age;
        const int screen = visit_.screen;
        if (visit_.attempts == 0) {
            if (screen == kSoundSettings && task_ && task_->activity == Activity::Sound) EditSound();
            else Press("Down", SettingsRows(screen));
            Press("Return");
        } else if (visit_.attempts == 1) {
            Press("Return");
        } else {
            Press("Up");
            Press("Return");
        }
        return kRetry;
    }

    // The volume moved down and up (each confirmed, so that it is heard), then on every music row
    // each choice in turn up to BGM 4 and back down to DEFAULT, the row left at a choice that
    // rotates with the visit; the cursor ends on EXIT.
    void EditSound() {
        const int visit = soundVisits_++;
        const int step = 1 + visit % 3;
        const int down = visit % 2 == 0 ? step : step + 1, up = visit % 2 == 0 ? step + 1 : step;
        MoveVolume("Left", down);
        if (Press("Return")) ++tally_.volumeConfirms;
        MoveVolume("Right", up);
        if (Press("Return")) ++tally_.volumeConfirms;
        for (int row = 0; row < kMusicRows; ++row) {
            Press("Down");
            int& value = musicValues_[size_t(row)];
            MoveMusic("Right", kMusicValues - 1 - value, value);
            MoveMusic("Left", kMusicValues - 1, value);
            MoveMusic("Right", kFinalMusic[size_t(visit + row) % std::size(kFinalMusic)], value);
        }
        Press("Down");  // EXIT
        log_.Line("sound settings: volume " + std::to_string(volume_) + ", music rows left at " + MusicRowsText());
    }

    void MoveVolume(const char* key, int times) {
        for (int i = 0; i < times && Press(key); ++i) {
            const int next = std::clamp(volume_ + (key[0] == 'L' ? -1 : 1), 0, kMaxVolume);
            if (next != volume_) ++tally_.volumeChanges;
            volume_ = next;
        }
    }

    void MoveMusic(const char* key, int times, int& value) {
        for (int i = 0; i < times && Press(key); ++i) {
            value += key[0] == 'L' ? -1 : 1;
            ++tally_.musicMoves;
            ++tally_.musicChoices[size_t(value)];
        }
    }

    std::string MusicRowsText() const {
        std::string text;
        for (int v : musicValues_) text += std::string(text.empty() ? "" : ", ") + kMusicValueNames[v];
        return text;
    }

    // The showroom: the ring turned, the front machine boosted and transformed, then EXIT.
    double OnShowroom(double age) {
        if (age < kSelectSettle) return kSelectSettle - age;
        if (visit_.attempts == 0) {
            Press("Right", 3, 1000ms);
            Press("s");
            Press("x", 1, 2000ms);
            Press("Down");
        } else if (visit_.attempts % 2 == 0) {
            Press("Down");
        }
        Press("Return");
        return kRetry;
    }

    // Not on any way the driver takes: accept the name as it is.
    double OnNameEntry(double age) {
        if (age < kScreenSettle) return kScreenSettle - age;
        if (visit_.attempts != 1) Press("Down");
        Press("Return");
        return kRetry;
    }

    double OnMachineSelect(double age) {
        if (age < kSelectSettle) return kSelectSettle - age;
        if (!RaceTask()) {
            Press("s");  // back to the main menu
            return kRetry;
        }
        if (visit_.attempts == 0) {
            Press("Right", task_->machineMoves, kTurnGap);
            Press("Return");
            return 1.5;
        }
        // The gearbox, or a confirm not seen. Not sooner again: a confirm pressed while the race
        // loads would reach its countdown and pause it.
        Press("Return");
        return 8.0;
    }

    double OnCourseSelect(double age) {
        if (age < kSelectSettle) return kSelectSettle - age;
        if (!RaceTask()) {
            Press("s");  // back to machine select
            return kRetry;
        }
        if (visit_.attempts == 0) Press("Right", task_->courseMoves);
        Press("Return");
        return 8.0;
    }

    // The save menu and the replay lists: pages by Right or Left (the short way round).
    void PageTo(int page) {
        if (page <= kPages / 2) Press("Right", page);
        else Press("Left", kPages - page);
    }

    double OnReplayList(double age) {
        if (age < kScreenSettle) return kScreenSettle - age;
        const Activity wanted = visit_.screen == kWatchList ? Activity::Watch : Activity::Ghost;
        const int slot = task_ && task_->activity == wanted ? task_->slot : -1;
        if (visit_.attempts == 0) {
            if (slot < 0) {
                Press("Up");  // EXIT
            } else {
                PageTo(slot / kSlotsPerPage);
                Press("Down", slot % kSlotsPerPage);
            }
        }
        Press("Return");
        return kRetry;
    }

    // ---- races ----

    enum class PauseIntent { None, Quit, Retry };

    // Seconds of racing after which the driver pauses: to quit (time up, a championship's last
    // round, a replay or demo watched long enough, a race it did not mean to start) or to retry.
    // A replay or the demo counts from the screen's start: the demo goes from race to race by
    // itself, and with races sped up each can be shorter than the time it is watched.
    std::optional<double> PauseAfter() const {
        const int screen = visit_.screen;
        if (quitting_) return 0.0;
        if (screen == kReplayRace || screen == kAttractDemo) {
            const bool watching = task_ && (task_->activity == Activity::Watch || task_->activity == Activity::Demo);
            if (!watching) return 2.0;
            if (task_->watchSeconds > 0) return task_->watchSeconds;
            return std::nullopt;
        }
        if (screen != kRace) return std::nullopt;
        if (!RaceTask()) return 2.0;
        if (race_.kind == RaceKind::Championship && task_->rounds < kChampionshipRounds && round_ >= task_->rounds)
            return task_->pauseAfter;
        if (race_.kind == RaceKind::Single && task_->retry && !retried_) return task_->pauseAfter;
        return std::nullopt;
    }

    bool WantsRetry() const {
        return !quitting_ && race_.kind == RaceKind::Single && RaceTask() && task_->retry && !retried_;
    }

    double OnRace(double age) {
        const int screen = visit_.screen;
        switch (visit_.phase) {
        case kRaceRacing: {
            const std::optional<double> after = PauseAfter();
            const bool watched = screen == kReplayRace || screen == kAttractDemo;
            if (watched) age = SecondsBetween(visit_.entered, Clock::now());
            if (!after || age < *after) return 0.5;
            pauseIntent_ = screen == kRace && WantsRetry() ? PauseIntent::Retry : PauseIntent::Quit;
            Press("Return");
            return 3.0;
        }
        case kRacePause:
            return Settled(
                age, 1.0,
                [&] {
                    // Resume is the first item; Up wraps to QUIT, the last, in both pause menus
                    // (two items in a championship or a replay, three with RETRY otherwise).
                    if (visit_.attempts == 0 && pauseIntent_ == PauseIntent::Quit) Press("Up");
                    if (visit_.attempts == 0 && pauseIntent_ == PauseIntent::Retry) Press("Down");
                    Press("Return");
                },
                3.0);
        case kRaceResultBanner: {
            // Every third banner is left to time out (eight seconds).
            const double wait = tally_.banners % 3 == 0 ? 11.0 : 2.0;
            return Settled(age, wait, [&] { Press("Return"); }, 3.0);
        }
        case kRaceResults:
        case kRaceStandings: return Settled(age, 2.5, [&] { Press("Return"); }, 3.0);
        case kRaceSaveReplay: return Settled(age, 1.5, [&] { SaveReplay(); }, kRetry);
        case kRaceRetry:  // NO, the first row
        case kRaceTimeOver:
        case kRaceGameOver: return Settled(age, 2.0, [&] { Press("Return"); }, 3.0);
        default: return 0.5;  // the countdown, the goal: they pass by themselves
        }
    }

    void SaveReplay() {
        if (visit_.attempts > 0) {
            Press("Return");
            return;
        }
        const int turn = saveTurn_++;
        if (quitting_ || turn % 4 == 3) {
            ++tally_.noSaves;
            Press("Return");  // NO SAVE
            return;
        }
        const int slot = kSaveSlots[size_t(slotTurn_++) % std::size(kSaveSlots)];
        PageTo(slot / kSlotsPerPage);
        Press("Down", slot % kSlotsPerPage + 1);
        Press("Return");
        ++tally_.savesChosen;
        pendingSave_ = {slot, SavedReplay{race_.kind, race_.course}};
        log_.Line("save: slot " + std::to_string(slot));
    }

    Keys& keys_;
    DriverLog& log_;
    Tally& tally_;
    std::mt19937 rng_;
    Clock::time_point end_;
    pid_t gamePid_ = -1;

    struct Visit {
        int screen = -1, phase = -1;
        Clock::time_point entered;  // the screen
        Clock::time_point since;    // the phase
        int attempts = 0;  // times keys were pressed on it
        bool phaseSeen = false;
    } visit_;
    int previousScreen_ = -1, beforeMachines_ = -1;
    std::optional<Task> task_;
    size_t planStep_ = 0;
    int championships_ = 0, singles_ = 0, watches_ = 0, courseTurn_ = 0, soundVisits_ = 0;
    int saveTurn_ = 0, slotTurn_ = 0, escapes_ = 0;

    RaceRecord race_;
    int raceNumber_ = 0, round_ = 0;
    bool retried_ = false, retryChosen_ = false;
    PauseIntent pauseIntent_ = PauseIntent::None;

    std::array<int, kMusicRows> musicValues_;
    int volume_ = kDefaultVolume;
    std::optional<std::pair<int, SavedReplay>> pendingSave_;
    std::map<int, SavedReplay> saved_;
    bool quitting_ = false;
    Clock::time_point lastProgress_ = Clock::now();
};

// ---- The run --------------------------------------------------------------------------------

struct Options {
    double minutes = 60;
    fs::path game = ZBVN_GAME_BINARY;
    fs::path dir = "/tmp/long_run";
    unsigned seed = 1;
    double stuckSeconds = 180;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: long_run [--minutes M] [--game PATH] [--dir DIR] [--seed N] [--stuck-seconds S]\n"
                 "Run it under an X display, e.g. xvfb-run -a long_run --minutes 60\n");
    return 2;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc) return std::nullopt;
        const std::string_view name = argv[i];
        const char* value = argv[i + 1];
        char* end = nullptr;
        if (name == "--minutes" || name == "--stuck-seconds") {
            const double number = std::strtod(value, &end);
            if (*end != '\0' || !(number > 0)) return std::nullopt;
            (name == "--minutes" ? o.minutes : o.stuckSeconds) = number;
        } else if (name == "--seed") {
            o.seed = unsigned(std::strtoul(value, &end, 10));
            if (*end != '\0') return std::nullopt;
        } else if (name == "--game") {
            o.game = value;
        } else if (name == "--dir") {
            o.dir = value;
        } else {
            return std::nullopt;
        }
    }
    return o;
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

std::string LocalTime() {
    const std::time_t now = std::time(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    return text;
}

std::string EnvText(const char* name) {
    const char* value = std::getenv(name);
    return std::string(name) + "=" + (value ? value : "(unset)");
}

// A directory of its own for the game: new, or one an earlier run used, whose files are removed
// (the player's songs kept). Anything else is refused, so that no one's game directory is emptied.
bool PrepareDirectory(const fs::path& dir, const fs::path& data, std::string& error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir)) {
        error = "cannot make the directory " + dir.string();
        return false;
    }
    bool empty = true;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
        (void)entry;
        empty = false;
        break;
    }
    if (!empty && !fs::exists(dir / "driver.log")) {
        error = dir.string() + " holds files of something else: give long_run a new directory";
        return false;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file() && !entry.path().filename().string().starts_with("BGM"))
            fs::remove(entry.path(), ec);
    if (!fs::exists(dir / "data")) fs::create_directory_symlink(data, dir / "data", ec);
    if (!fs::is_directory(dir / "data")) {
        error = "no data directory at " + (dir / "data").string();
        return false;
    }
    return true;
}

std::string WaitStatusText(int status) {
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        return "ended by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")" +
               (WCOREDUMP(status) ? ", core dumped" : "");
    }
    return "ended (status " + std::to_string(status) + ")";
}

// Lines of the game's standard error that report a memory error, an abort or a crash.
std::vector<std::string> ReportedErrors(const fs::path& stderrPath) {
    constexpr std::string_view kSigns[] = {
        "AddressSanitizer", "LeakSanitizer", "runtime error:", "free():", "malloc():",
        "realloc():", "munmap_chunk", "double free", "corrupted", "Segmentation fault", "Aborted",
        "SUMMARY: ",
    };
    std::vector<std::string> found;
    std::ifstream in(stderrPath);
    std::string line;
    while (std::getline(in, line)) {
        for (std::string_view sign : kSigns) {
            if (line.find(sign) != std::string::npos) {
                found.push_back(line);
                break;
            }
        }
    }
    return found;
}

std::string Join(const std::map<int, int>& counts, bool named) {
    std::string text;
    for (const auto& [key, count] : counts) {
        text += text.empty() ? "" : ", ";
        text += named ? std::string(NameOf(key)) + " (" + std::to_string(key) + ") " + std::to_string(count)
                      : std::to_string(key) + ": " + std::to_string(count);
    }
    return text.empty() ? "none" : text;
}

std::string Join(const std::map<std::string, int>& counts) {
    std::string text;
    for (const auto& [name, count] : counts) text += (text.empty() ? "" : ", ") + name + " " + std::to_string(count);
    return text.empty() ? "none" : text;
}

struct RunEnd {
    double seconds = 0;
    std::string loadStart, loadEnd;
    std::optional<int> status;       // the game's wait status
    bool quitByDriver = false;       // the game ended after the driver's Escape
    std::string stuck;               // where the driver got stuck, if it did
    std::vector<std::string> lastTrace;
    std::vector<std::string> errors; // reported on standard error
    int keyFailures = 0, keys = 0;
};

void PrintReport(std::FILE* out, const Options& o, const Tally& t, const RunEnd& end, const fs::path& game) {
    std::fprintf(out, "long_run report\n");
    std::fprintf(out, "  game: %s, in %s, seed %u\n", game.c_str(), o.dir.c_str(), o.seed);
    std::fprintf(out, "  environment: %s %s %s %s %s %s\n", EnvText("DISPLAY").c_str(),
                 EnvText("SDL_AUDIODRIVER").c_str(), EnvText("MALLOC_CHECK_").c_str(),
                 EnvText("MALLOC_PERTURB_").c_str(), EnvText("LD_PRELOAD").c_str(), EnvText("ASAN_OPTIONS").c_str());
    std::fprintf(out, "  wall-clock: %.1f s (asked for %.1f min)\n", end.seconds, o.minutes);
    std::fprintf(out, "  load average: %s at the start, %s at the end\n", end.loadStart.c_str(), end.loadEnd.c_str());
    const int races = t.races[0] + t.races[1] + t.races[2] + t.races[3];
    std::fprintf(out, "  races begun: %d (single %d, championship %d in %d championships, %d to the ending; "
                      "time trial %d, ghost %d); %d reached the goal, %d left unfinished, "
                      "%d retried from the pause menu\n",
                 races, t.races[0], t.races[1], t.championshipsBegun, t.endings, t.races[2], t.races[3], t.goals,
                 t.racesQuit, t.racesRetried);
    std::fprintf(out, "  results seen: %d goal banners, %d results tables, %d standings, %d save menus, "
                      "%d retry menus, %d time-overs\n",
                 t.banners, t.resultTables, t.standings, t.saveMenus, t.retryMenus, t.timeOvers);
    int written = 0;
    for (const auto& [slot, count] : t.replaysWritten) written += count;
    std::fprintf(out, "  replays saved: %d chosen, %d written (slot: times %s), %d save menus left with NO SAVE\n",
                 t.savesChosen, written, Join(t.replaysWritten, false).c_str(), t.noSaves);
    std::fprintf(out, "  replays watched: %d (%d to the end), attract demo: %d\n", t.replaysWatched,
                 t.replaysWatchedToEnd, t.demos);
    std::fprintf(out, "  settings visits: %s\n", Join(t.settingsVisits, true).c_str());
    std::string choices;
    for (int v = 0; v < kMusicValues; ++v)
        choices += (v ? ", " : "") + std::string(kMusicValueNames[v]) + " " + std::to_string(t.musicChoices[size_t(v)]);
    std::fprintf(out, "  music choices: %d moves on the course rows (%s)\n", t.musicMoves, choices.c_str());
    std::fprintf(out, "  music volume: %d changes, %d confirmed\n", t.volumeChanges, t.volumeConfirms);
    std::fprintf(out, "  player's songs: %d races with one chosen for their course, %d of them opened a song file; "
                      "opened in race screens: %s; elsewhere: %s\n",
                 t.racesWithSongChosen, t.racesWithSongOpened, Join(t.songsOpenedInRaces).c_str(),
                 Join(t.songsOpenedElsewhere).c_str());
    std::fprintf(out, "  scene visits: %s\n", Join(t.screenVisits, true).c_str());
    std::fprintf(out, "  driver: %d keys (%d xdotool failures), %d screens missed, %d activities abandoned, "
                      "%d pauses not asked for, %d refocuses\n",
                 end.keys, end.keyFailures, t.missedScreens, t.abandonedActivities, t.unexpectedPauses, t.refocuses);
    std::fprintf(out, "  game: %s%s\n", end.status ? WaitStatusText(*end.status).c_str() : "still running, killed",
                 end.quitByDriver ? " after the driver's Escape" : "");
    if (!end.stuck.empty()) std::fprintf(out, "  STUCK: %s\n", end.stuck.c_str());
    if (end.errors.empty()) {
        std::fprintf(out, "  standard error: no line reports a memory error, an abort or a crash (%s)\n",
                     (o.dir / "stderr.txt").c_str());
    } else {
        std::fprintf(out, "  standard error: %zu lines report errors (all of it in %s):\n", end.errors.size(),
                     (o.dir / "stderr.txt").c_str());
        for (size_t i = 0; i < end.errors.size() && i < 60; ++i) std::fprintf(out, "    %s\n", end.errors[i].c_str());
    }
    if (!end.stuck.empty() || !end.quitByDriver) {
        std::fprintf(out, "  last trace lines:\n");
        for (const std::string& line : end.lastTrace) std::fprintf(out, "    %s\n", line.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> parsed = ParseOptions(argc, argv);
    if (!parsed) return Usage();
    Options o = *parsed;
    const char* video = std::getenv("SDL_VIDEODRIVER");
    if (!std::getenv("DISPLAY") || (video && std::string_view(video) != "x11")) {
        std::fprintf(stderr, "long_run: the keys go through an X display: run it under xvfb-run (or an X session) "
                             "with SDL_VIDEODRIVER unset\n");
        return 2;
    }
    if (RunProgram({"xdotool", "version"}) != 0) {
        std::fprintf(stderr, "long_run: xdotool does not run (apt-get install xdotool)\n");
        return 2;
    }
    const char* check = std::getenv("MALLOC_CHECK_");
    const char* preload = std::getenv("LD_PRELOAD");
    if (check && !(preload && std::strstr(preload, "libc_malloc_debug")))
        std::fprintf(stderr, "long_run: note: glibc 2.34 and later honour MALLOC_CHECK_ only with "
                             "LD_PRELOAD=libc_malloc_debug.so.0\n");

    std::error_code ec;
    const fs::path game = fs::absolute(o.game, ec);
    o.dir = fs::absolute(o.dir, ec);
    if (!fs::is_regular_file(game)) {
        std::fprintf(stderr, "long_run: no game at %s\n", game.c_str());
        return 2;
    }
    std::string error;
    if (!PrepareDirectory(o.dir, game.parent_path() / "data", error)) {
        std::fprintf(stderr, "long_run: %s\n", error.c_str());
        return 2;
    }
    const auto start = Clock::now();
    DriverLog log(o.dir / "driver.log", start);
    char minutes[32];
    std::snprintf(minutes, sizeof minutes, "%.1f", o.minutes);
    log.Line("started at " + LocalTime() + " for " + minutes + " minutes, seed " + std::to_string(o.seed));
    for (const std::string& song : WriteMissingSongs(o.dir)) log.Line("wrote " + song);

    Tally tally;
    RunEnd end;
    end.loadStart = LoadAverage();
    const auto deadline =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.minutes * 60));
    Keys keys(log);
    Driver driver(keys, log, tally, o.seed, deadline);
    FileWatch watch(o.dir);
    if (!watch.Valid()) log.Line("inotify unavailable: song files and replays are not seen on disk");
    const fs::path tracePath = o.dir / "trace.txt";
    TraceReader trace(tracePath);
    std::printf("long_run: %.1f minutes of %s in %s (driver.log, trace.txt and stderr.txt there)\n", o.minutes,
                game.c_str(), o.dir.c_str());
    std::fflush(stdout);

    GameProcess process(game, o.dir, tracePath);
    if (!process.Started()) {
        std::fprintf(stderr, "long_run: cannot start %s\n", game.c_str());
        return 2;
    }
    driver.SetGame(process.Pid());
    keys.SetGameRunning([&process] { return !process.Poll(); });
    log.Line("game started, pid " + std::to_string(process.Pid()));

    std::deque<std::string> lastLines;
    auto lastChange = Clock::now();
    std::optional<Clock::time_point> quitSince;
    auto nextAct = Clock::now();
    for (;;) {
        const auto now = Clock::now();
        for (const std::string& line : trace.Read()) {
            driver.OnTrace(line, now);
            lastLines.push_back(line);
            if (lastLines.size() > 20) lastLines.pop_front();
            lastChange = now;
            nextAct = now;
        }
        for (const FileEvent& event : watch.Read()) driver.OnFile(event);
        if (process.Poll()) break;

        if (!quitSince && now >= deadline) {
            driver.BeginQuit();
            quitSince = now;
            nextAct = now;
        }
        std::string stuck;
        char where[160];
        std::snprintf(where, sizeof where, "on %s (scene %d, race phase %d)", NameOf(driver.Screen()), driver.Screen(),
                      driver.Phase());
        if (SecondsBetween(lastChange, now) > o.stuckSeconds)
            stuck = std::string("no screen change for ") + std::to_string(int(o.stuckSeconds)) + " s " + where;
        else if (!quitSince && SecondsBetween(driver.LastProgress(), now) > kNoProgress)
            stuck = std::string("screens change but no activity began or ended for ") +
                    std::to_string(int(kNoProgress)) + " s, now " + where;
        else if (quitSince && SecondsBetween(*quitSince, now) > kQuitWait)
            stuck = std::string("the game did not end within ") + std::to_string(int(kQuitWait)) +
                    " s of the time being up, " + where;
        if (!stuck.empty()) {
            end.stuck = stuck;
            log.Line("stuck: " + stuck + "; the game is stopped");
            process.Stop();
            break;
        }
        if (now >= nextAct) {
            const double wait = driver.Act(now);
            nextAct = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait));
        }
        std::this_thread::sleep_for(50ms);
    }
    for (const std::string& line : trace.Read()) {
        driver.OnTrace(line, Clock::now());
        lastLines.push_back(line);
        if (lastLines.size() > 20) lastLines.pop_front();
    }
    for (const FileEvent& event : watch.Read()) driver.OnFile(event);
    driver.Finish();

    end.seconds = SecondsBetween(start, Clock::now());
    end.loadEnd = LoadAverage();
    end.status = process.Poll();
    end.quitByDriver = driver.EscapesSent() > 0 && end.stuck.empty();
    end.lastTrace.assign(lastLines.begin(), lastLines.end());
    end.errors = ReportedErrors(o.dir / "stderr.txt");
    end.keys = keys.Count();
    end.keyFailures = keys.Failures();
    log.Line("game " + (end.status ? WaitStatusText(*end.status) : std::string("killed")));

    PrintReport(stdout, o, tally, end, game);
    if (std::FILE* file = std::fopen((o.dir / "report.txt").c_str(), "w")) {
        PrintReport(file, o, tally, end, game);
        std::fclose(file);
    }
    const bool clean = end.status && WIFEXITED(*end.status) && WEXITSTATUS(*end.status) == 0;
    const bool ok = clean && end.quitByDriver && end.errors.empty() && end.stuck.empty();
    std::printf("long_run: %s\n", ok ? "OK" : "FAILED");
    return ok ? 0 : 1;
}
