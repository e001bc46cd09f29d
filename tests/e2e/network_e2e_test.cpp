// Two real game binaries, headless, playing each other on 127.0.0.1: once through a lobby server
// (in this process) where they chat, one creates a race and the other enters it, and once through
// a direct host and connect without a lobby, the guest typing the host's address. In both, the two
// meet in the entry room, the guest declares itself ready, the host starts, the computer drives
// both cars over one lap and each game shows the network results before it ends; both games show
// the same places. A third run is a race of 16 laps (17 passes of the line) that the guest wins by
// running its race faster than the host: both games show the guest first. What each game showed
// is read from its trace (ZBVN_TRACE).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/game_options.h"
#include "net/lobby_server.h"
#include "net/net_player_table.h"
#include "net/peer_network.h"
#include "tests/support/loopback_port.h"
#include "tests/support/run_game.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

// Key taps: a key down on a frame and up two frames later.
std::string Tap(int frame, const char* key) {
    return std::to_string(frame) + " down " + key + "\n" + std::to_string(frame + 2) + " up " + key + "\n";
}
// Space every 5 frames from first on: the next page of the race's result screens.
std::string SpaceTaps(int first) {
    std::string script;
    for (int frame = first; frame < first + 2000; frame += 5) script += Tap(frame, "SPACE");
    return script;
}

// One player's game: its directory, save file, "network.conf" and trace.
struct Player {
    std::filesystem::path dir;
    std::string script;
    std::vector<GameEnv> environment;  // beside (or instead of) the ones every run sets
    GameRun run;

    Player(const std::filesystem::path& root, const char* name, int lobbyPort, int racePort,
           const std::string& hostAddress = "192.168.0.2")
        : dir(root / name) {
        std::filesystem::create_directory(dir);
        std::ofstream(dir / "network.conf") << "LobbyHost=127.0.0.1\nLobbyPort=" << lobbyPort
                                            << "\nRacePort=" << racePort << "\n";
        const auto previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        WriteSave([&](CGameOptions& options) {
            options.SetPlayerName(name);
            options.SetHostAddress(hostAddress);
        });
        std::filesystem::current_path(previous);
    }

    // The game's network.log, for the message of a failed check: when each player came and went.
    std::string NetworkLog() const {
        const std::vector<uint8_t> bytes = ReadFileBytes(dir / "network.log");
        return "network.log:\n" + std::string(bytes.begin(), bytes.end());
    }

    std::vector<std::string> Trace() const {
        std::vector<std::string> lines;
        std::ifstream in(dir / "trace.txt");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

// A file that the harness creates once a game's trace holds a line; the other game's script
// waits for it ("<frame> wait <file>"), so the two keep step however fast each runs.
struct Mark {
    const Player* player;
    std::string line;
    std::string name;
};

bool TraceHas(const Player& p, const std::string& line) {
    for (const std::string& l : p.Trace())
        if (l == line) return true;
    return false;
}

std::string Wait(int frame, const std::filesystem::path& root, const std::string& mark) {
    return std::to_string(frame) + " wait " + (root / mark).string() + "\n";
}

// Runs the games until each ends by itself (or the deadline), creating the marks under root as
// the traces reach them. The menus run six steps a frame, the race forty.
void RunGames(const std::filesystem::path& root, const std::vector<Player*>& players, int startScene,
              const std::vector<Mark>& marks) {
    std::atomic<int> running{int(players.size())};
    auto run = [startScene, &running](Player& p) {
        std::vector<GameEnv> environment = {{"ZBVN_START_SCENE", std::to_string(startScene)},
                                            {"ZBVN_TRACE", (p.dir / "trace.txt").string()},
                                            {"ZBVN_LAPS", "1"},
                                            {"ZBVN_AUTOPILOT", "1"},
                                            {"ZBVN_UNTHROTTLED", "6"},
                                            {"ZBVN_RACE_UNTHROTTLED", "40"},
                                            {"ZBVN_END_AFTER_RACE", "1"}};
        environment.insert(environment.end(), p.environment.begin(), p.environment.end());  // set later, wins
        p.run = RunGame(p.dir, p.script, 180s, environment);
        --running;
    };
    std::vector<std::thread> threads;
    for (Player* p : players) threads.emplace_back(run, std::ref(*p));
    std::vector<bool> made(marks.size(), false);
    while (running > 0) {
        for (size_t i = 0; i < marks.size(); ++i)
            if (!made[i] && TraceHas(*marks[i].player, marks[i].line)) {
                std::ofstream(root / marks[i].name) << marks[i].line << "\n";
                made[i] = true;
            }
        std::this_thread::sleep_for(5ms);
    }
    for (std::thread& thread : threads) thread.join();
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Whether want appears in lines in this order (other lines between them).
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& want) {
    size_t next = 0;
    for (const std::string& line : lines)
        if (next < want.size() && line == want[next]) ++next;
    return next == want.size();
}

// The network results line of a trace ("" when there is none).
std::string ResultsOf(const std::vector<std::string>& trace) {
    for (const std::string& line : trace)
        if (line.starts_with("results ")) return line;
    return "";
}

// Both games ended by themselves after the network results of a race they ran together, and both
// show the same places: the host's (slot 0) and the guest's (slot 1).
void ExpectRacedEachOther(const Player& host, const Player& guest) {
    for (const Player* p : {&host, &guest}) {
        const std::vector<std::string> trace = p->Trace();
        EXPECT_TRUE(p->run.finished) << p->dir.filename() << " did not end by itself\n" << Joined(trace) << p->run.errors;
        EXPECT_EQ(p->run.exitCode, 0) << p->run.errors;
        const std::string results = ResultsOf(trace);
        EXPECT_TRUE(results == "results 0:0 1:1" || results == "results 0:1 1:0")
            << p->dir.filename() << "\n" << Joined(trace) << p->NetworkLog();
        EXPECT_TRUE(InOrder(trace, {"scene 34", "room HOST|GUEST", "scene 18", "race phase 2", "race phase 10", results,
                                    "scene 1"}))
            << p->dir.filename() << ": the room with both players, the race, and results of both\n"
            << Joined(trace);
    }
    EXPECT_EQ(ResultsOf(host.Trace()), ResultsOf(guest.Trace())) << "both games show the same places";
}

TEST(NetworkEndToEnd, TwoGamesMeetInTheLobbyChatCreateAndEnterARaceAndRaceEachOther) {
    ScopedTempDir root;
    std::mutex logLock;
    std::vector<std::string> lobbyLog;
    int joined = 0;
    // The lobby keeps no chat history: the guest chats once both players are in.
    CLobbyServer server({}, [&](const std::string& line) {
        std::lock_guard lock(logLock);
        lobbyLog.push_back(line);
        if (line.ends_with(" joined") && ++joined == 2) std::ofstream(root.path() / "both-in-lobby") << line << "\n";
    });
    ASSERT_TRUE(server.Listen("127.0.0.1", 0));
    std::jthread serving([&](std::stop_token stop) { server.Run(stop); });
    const int racePort = FreeUdpPort();
    ASSERT_GT(racePort, 0);
    Player host(root.path(), "HOST", server.Port(), racePort);
    Player guest(root.path(), "GUEST", server.Port(), racePort);

    const std::filesystem::path& r = root.path();
    const std::vector<Mark> marks = {
        {&host, "chat GUEST: hello racers", "chatted"},  // the host saw the guest's line
        {&host, "scene 31", "created"},                   // the host's race is listed
        {&guest, "room HOST|GUEST", "guest-in-room"},     // the guest knows its own row
        {&host, "room HOST|GUEST*", "ready"},             // the host saw the guest ready
        {&host, "race phase 10", "host-results"},         // the host shows its results
        {&guest, "scene 1", "guest-done"},                // the guest saw its results and left
    };
    // From the main menu: NETWORK, then LOBBY.
    const std::string toLobby = Tap(16, "DOWN") + Tap(19, "DOWN") + Tap(22, "RETURN") + Tap(48, "RETURN");
    // The host: CREATE (two rows above CHAT, where the cursor starts) once the chat has come; in
    // the entry room the start row, START once the guest is ready, and the results once the guest
    // has seen its own (the host leaving first would end the session under the guest).
    host.script = toLobby + Wait(60, r, "chatted") + Tap(62, "UP") + Tap(65, "UP") + Tap(68, "RETURN") +
                  Wait(80, r, "ready") + Tap(82, "DOWN") + Tap(86, "SPACE") + Wait(100, r, "guest-done") +
                  SpaceTaps(102);
    // The guest: once both are in the lobby CHAT, a line and an empty line that ends the chat;
    // ENTRY and the first race once it is listed; in the entry room the ready row, ready, and back
    // to its own row; its results once the host shows its own (leaving earlier would take it off
    // the host's table).
    guest.script = toLobby + Wait(58, r, "both-in-lobby") + Tap(60, "RETURN") +
                   "66 text hello racers\n69 edit ENTER\n72 edit ENTER\n" +
                   Wait(80, r, "created") + Tap(90, "UP") + Tap(93, "RETURN") + Tap(98, "DOWN") + Tap(102, "RETURN") +
                   Wait(110, r, "guest-in-room") + Tap(112, "DOWN") + Tap(115, "RETURN") + Tap(118, "UP") +
                   Wait(130, r, "host-results") + SpaceTaps(132);
    const auto started = std::chrono::steady_clock::now();
    RunGames(r, {&host, &guest}, 3, marks);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    serving.request_stop();
    serving.join();
    RecordProperty("seconds", std::to_string(seconds));

    const std::vector<std::string> hostTrace = host.Trace(), guestTrace = guest.Trace();
    // The chat line reached both players' lobby screens.
    for (const auto* trace : {&hostTrace, &guestTrace})
        EXPECT_TRUE(InOrder(*trace, {"scene 35", "chat GUEST: hello racers"})) << Joined(*trace);
    EXPECT_TRUE(InOrder(hostTrace, {"scene 35", "scene 31", "scene 34"})) << Joined(hostTrace);
    EXPECT_TRUE(InOrder(guestTrace, {"scene 35", "scene 32", "scene 34"})) << Joined(guestTrace);
    {
        std::lock_guard lock(logLock);
        EXPECT_TRUE(InOrder(lobbyLog, {"player 2 created race 1", "player 1 entered race 1"}) ||
                    InOrder(lobbyLog, {"player 1 created race 1", "player 2 entered race 1"}))
            << Joined(lobbyLog);
    }
    ExpectRacedEachOther(host, guest);
}

// From the network menu: HOST RACE; in the entry room the start row, START once the guest is
// ready, and the results once the guest is done.
std::string HostKeys(const std::filesystem::path& root) {
    return Tap(14, "DOWN") + Tap(18, "RETURN") + Wait(30, root, "ready") + Tap(32, "DOWN") + Tap(36, "SPACE") +
           Wait(50, root, "guest-done") + SpaceTaps(52);
}

// CONNECT; on the address: left to the last digit, up to 1, right to JOIN RACE and confirm once
// the host is there; in the entry room the ready row, ready, and back to its own row; its results
// once the host shows its own.
std::string GuestKeys(const std::filesystem::path& root) {
    return Tap(14, "DOWN") + Tap(17, "DOWN") + Tap(20, "RETURN") + Tap(36, "LEFT") + Tap(40, "UP") + Tap(44, "RIGHT") +
           Wait(46, root, "hosting") + Tap(48, "RETURN") + Wait(60, root, "guest-in-room") + Tap(62, "DOWN") +
           Tap(65, "RETURN") + Tap(68, "UP") + Wait(80, root, "host-results") + SpaceTaps(82);
}

// Host and guest meet directly (the guest types the host's address) and race laps of the first
// course; environment goes to each game beside the usual switches. The host leaves its results
// once the guest has seen its own (leaving first would end the session under the guest).
void HostAndConnect(const std::filesystem::path& root, Player& host, Player& guest) {
    const std::vector<Mark> marks = {
        {&host, "room HOST", "hosting"},               // the host's session is open
        {&guest, "room HOST|GUEST", "guest-in-room"},  // the guest knows its own row
        {&host, "room HOST|GUEST*", "ready"},          // the host saw the guest ready
        {&host, "race phase 10", "host-results"},      // the host shows its results
        {&guest, "scene 1", "guest-done"},             // the guest saw its results and left
    };
    host.script = HostKeys(root);
    guest.script = GuestKeys(root);
    RunGames(root, {&host, &guest}, 28, marks);
}

// A race of laps laps that the guest finishes first: its race runs four times as many steps a
// frame as the host's. Races of 16 and 32 laps take 17 and 33 passes of the line, more than a
// status block's four bits of laps hold: the host, which ranks the cars, has to learn them whole,
// and that the guest has finished.
void GuestWinsALongRace(int laps) {
    ScopedTempDir root;
    const int racePort = FreeUdpPort();
    ASSERT_GT(racePort, 0);
    Player host(root.path(), "HOST", 1, racePort);
    Player guest(root.path(), "GUEST", 1, racePort, "127.0.0.-1");
    host.environment = {{"ZBVN_LAPS", std::to_string(laps)}, {"ZBVN_RACE_UNTHROTTLED", "200"}};
    guest.environment = {{"ZBVN_LAPS", std::to_string(laps)}, {"ZBVN_RACE_UNTHROTTLED", "800"}};
    const auto started = std::chrono::steady_clock::now();
    HostAndConnect(root.path(), host, guest);
    testing::Test::RecordProperty("seconds", std::to_string(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()));

    ExpectRacedEachOther(host, guest);
    EXPECT_EQ(ResultsOf(host.Trace()), "results 0:1 1:0") << "the host shows the guest first";
    EXPECT_EQ(ResultsOf(guest.Trace()), "results 0:1 1:0") << "the guest shows itself first";
}

TEST(NetworkEndToEnd, GuestThatFinishesSixteenLapsFirstIsFirstOnBothMachines) { GuestWinsALongRace(16); }

// The same at 32 laps takes a minute or two: run it by hand with --gtest_also_run_disabled_tests.
TEST(NetworkEndToEnd, DISABLED_GuestThatFinishesThirtyTwoLapsFirstIsFirstOnBothMachines) { GuestWinsALongRace(32); }

TEST(NetworkEndToEnd, TwoGamesHostAndConnectDirectlyAndRaceEachOther) {
    ScopedTempDir root;
    const int racePort = FreeUdpPort();
    ASSERT_GT(racePort, 0);
    // No lobby listens on the lobby port: neither game goes near it.
    Player host(root.path(), "HOST", 1, racePort);
    // A stored address with a negative octet: shown as 127.0.0.0, and one turn of the last digit
    // makes it the host's.
    Player guest(root.path(), "GUEST", 1, racePort, "127.0.0.-1");

    const auto started = std::chrono::steady_clock::now();
    HostAndConnect(root.path(), host, guest);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RecordProperty("seconds", std::to_string(seconds));

    const std::vector<std::string> hostTrace = host.Trace(), guestTrace = guest.Trace();
    EXPECT_TRUE(InOrder(hostTrace, {"scene 28", "scene 31", "scene 34"})) << Joined(hostTrace);
    EXPECT_TRUE(InOrder(guestTrace, {"scene 28", "scene 30", "scene 32", "scene 34"})) << Joined(guestTrace);
    ExpectRacedEachOther(host, guest);
    // The address typed was stored: the guest's save holds it.
    std::filesystem::current_path(guest.dir);
    CGameOptions saved = ReadSave().options;
    std::filesystem::current_path(root.path());
    EXPECT_STREQ(saved.GetHostAddress(), "127.0.0.1");
}

// A car as a guest's status blocks give it.
struct GuestCar {
    const char* name;  // of the test case
    int32_t point;     // the course point index as sent (1023 stands for none); -1: a game sends it
    float x, speed;
};

void PrintTo(const GuestCar& car, std::ostream* out) { *out << car.name; }

// A guest of our own on the real transport, in this process: once the host is there it joins as
// the game does, says it is ready, follows the host's net phase from the race on (so that the host
// waits for nobody), and sends the car in every status block, one every 16 ms, until the session
// ends or a stop is asked for.
void RunOwnGuest(std::stop_token stop, int port, const GuestCar& car, const std::filesystem::path& root) {
    while (!stop.stop_requested() && !std::filesystem::exists(root / "hosting")) std::this_thread::sleep_for(5ms);
    CNetPlayerTable table{};
    CPeerNetwork peer(table);
    peer.SetPlayerName("GUEST");
    int step = 0;
    if (stop.stop_requested() || peer.Init() != 0 || peer.Connect(step, "127.0.0.1", port) != 0) return;
    CNetPlayerSlot status;
    status.statusI = car.point;
    status.values[0] = car.x;
    status.values[3] = car.speed;
    table.PackCarSetup(status);
    table.SetRuleFlagB(1);
    for (bool active = true; active && !stop.stop_requested(); std::this_thread::sleep_for(16ms)) {
        int hostPhase = 0;
        {
            std::lock_guard lock(PeerLock());
            active = table.IsSessionActive();
            hostPhase = table.GetWord3();
        }
        if (hostPhase >= 3) table.SetNetPhase(hostPhase);
        peer.SendState();
    }
    peer.Close();
}

// A guest whose status blocks give its car no point of the course (the value that stands for
// none, one past the course) or that are dropped for a value no car can have (x = 1e30, a speed
// of 2000), and a game that stands still on the grid: none of them holds up the host's places or
// its finish, and the host, which alone drives round, shows itself first.
class NoGuestHoldsUpTheHost : public testing::TestWithParam<GuestCar> {};

TEST_P(NoGuestHoldsUpTheHost, WhichShowsItselfFirst) {
    const GuestCar& car = GetParam();
    ScopedTempDir root;
    const int racePort = FreeUdpPort();
    ASSERT_GT(racePort, 0);
    Player host(root.path(), "HOST", 1, racePort);
    host.script = HostKeys(root.path());
    Player guest(root.path(), "GUEST", 1, racePort, "127.0.0.-1");
    guest.script = GuestKeys(root.path());
    guest.environment = {{"ZBVN_AUTOPILOT", "0"}};
    const std::vector<Mark> marks = {
        {&host, "room HOST", "hosting"},
        {&guest, "room HOST|GUEST", "guest-in-room"},
        {&host, "room HOST|GUEST*", "ready"},
        {&host, "race phase 10", "host-results"},
        {&host, "race phase 10", "guest-done"},  // the host leaves its results first
    };
    const auto started = std::chrono::steady_clock::now();
    if (car.point < 0) {
        RunGames(root.path(), {&host, &guest}, 28, marks);
    } else {
        std::jthread own(RunOwnGuest, racePort, car, root.path());
        RunGames(root.path(), {&host}, 28, marks);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::vector<std::string> trace = host.Trace();
    RecordProperty("host", ResultsOf(trace) + " after " + std::to_string(seconds) + " s");

    EXPECT_TRUE(host.run.finished) << Joined(trace) << host.run.errors;
    EXPECT_EQ(host.run.exitCode, 0) << host.run.errors;
    EXPECT_EQ(ResultsOf(trace), "results 0:0 1:1") << Joined(trace);
}

INSTANTIATE_TEST_SUITE_P(NetworkEndToEnd, NoGuestHoldsUpTheHost,
                         testing::Values(GuestCar{"Point1023", 1023, 0, 0}, GuestCar{"Point1000PastTheCourse", 1000, 0, 0},
                                         GuestCar{"XOf1e30", 5, 1e30f, 0}, GuestCar{"SpeedOf2000", 5, 0, 2000},
                                         GuestCar{"AGameStandingStill", -1, 0, 0}),
                         [](const testing::TestParamInfo<GuestCar>& info) { return std::string(info.param.name); });

}  // namespace
