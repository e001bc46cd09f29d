// The network screens' logic: the network menu's choices, the host address's digits (reading a
// stored address, turning a digit, writing it back), the host and connect screens' failures, the
// entry room's cursor and start rules, and the lobby: its race list and its state machine against
// lobby ends on 127.0.0.1 (errors, both time-outs, Escape).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game_options.h"
#include "core/input.h"
#include "core/network_config.h"
#include "core/network_log.h"
#include "core/scene_state.h"
#include "frame/scene_machine.h"
#include "net/lobby_client.h"
#include "net/net_player_table.h"
#include "net/peer_network.h"
#include "render/font_group.h"
#include "screens/network/entry_room.h"
#include "screens/network/host_address.h"
#include "screens/network/lobby_screen.h"
#include "screens/network/network_menu.h"
#include "screens/network/network_scenes.h"
#include "screens/network/session_screens.h"
#include "sound/music.h"
#include "tests/net/lobby_peers.h"
#include "tests/net/lobby_test_support.h"
#include "tests/render/render_test_scene.h"
#include "tests/screens/menu_scene.h"
#include "tests/screens/menu_steps.h"
#include "tests/support/loopback_port.h"
#include "tests/support/peer_test_support.h"

namespace {

AddressDigits Digits(std::initializer_list<int> octets) {
    AddressDigits d{};
    int k = 0;
    for (int v : octets) {
        d[size_t(3 * k)] = v / 100, d[size_t(3 * k + 1)] = v / 10 % 10, d[size_t(3 * k + 2)] = v % 10;
        ++k;
    }
    return d;
}

TEST(HostAddress, StoredTextReadsAsFourOctetsClampedToAnAddress) {
    struct Case {
        const char* text;
        AddressDigits digits;
        const char* written;
    };
    const Case cases[] = {
        {"10.20.0.5", Digits({10, 20, 0, 5}), "10.20.0.5"},  // no leading zeros written back
        {"255.255.255.255", Digits({255, 255, 255, 255}), "255.255.255.255"},
        {"", Digits({0, 0, 0, 0}), "0.0.0.0"},
        {"host.example.com", Digits({0, 0, 0, 0}), "0.0.0.0"},
        {"1.2.3.4.5", Digits({0, 0, 0, 0}), "0.0.0.0"},
        {"127.0.0.-1", Digits({127, 0, 0, 0}), "127.0.0.0"},  // a negative octet is not shown as -1
        {"-200.300.9999.7", Digits({0, 255, 255, 7}), "0.255.255.7"},
    };
    for (const Case& c : cases) {
        const AddressDigits digits = ParseHostAddress(c.text);
        EXPECT_EQ(digits, c.digits) << '"' << c.text << '"';
        for (int d : digits) EXPECT_TRUE(d >= 0 && d <= 9) << '"' << c.text << '"';
        EXPECT_EQ(FormatHostAddress(digits), c.written) << '"' << c.text << '"';
    }
}

TEST(HostAddress, TurningADigitKeepsTheOctetAtMost255) {
    struct Case {
        AddressDigits before;
        int digit, direction;
        AddressDigits after;
    };
    const Case cases[] = {
        {Digits({250, 0, 0, 0}), 1, 1, Digits({200, 0, 0, 0})},    // tens above 5 wraps to 0 under a 2
        {Digits({200, 0, 0, 0}), 1, -1, Digits({250, 0, 0, 0})},   // and below 0 to 5
        {Digits({199, 0, 0, 0}), 0, 1, Digits({255, 0, 0, 0})},    // a 2 cuts the tens and ones
        {Digits({0, 0, 0, 0}), 3, -1, Digits({0, 200, 0, 0})},     // hundreds below 0 wrap to 2
        {Digits({0, 0, 0, 255}), 11, 1, Digits({0, 0, 0, 250})},   // ones of 25x stop at 5
        {Digits({0, 0, 0, 249}), 11, 1, Digits({0, 0, 0, 240})},
        {Digits({0, 0, 0, 0}), 11, 1, Digits({0, 0, 0, 1})},
    };
    for (const Case& c : cases) {
        AddressDigits d = c.before;
        EXPECT_TRUE(StepAddressDigit(d, c.digit, c.direction));
        EXPECT_EQ(FormatHostAddress(d), FormatHostAddress(c.after)) << FormatHostAddress(c.before) << " digit "
                                                                    << c.digit << " by " << c.direction;
    }
    AddressDigits d = Digits({1, 2, 3, 4});
    EXPECT_FALSE(StepAddressDigit(d, 12, 1));
    EXPECT_FALSE(StepAddressDigit(d, 0, 0));
}

// The screens through their handlers, on a recording device with the font groups.
class NetworkScreenTest : public MenuScene {
protected:
    void SetUp() override {
        MenuScene::SetUp();
        std::lock_guard lock(PeerLock());
        NetPlayerTable().Reset();
    }
    void TearDown() override {
        MenuScene::TearDown();
        std::lock_guard lock(PeerLock());
        NetPlayerTable().Reset();
        NetPlayerTable().SetLocalPlayerId(0);
    }
    void Enter(int scene) {
        scene_ = scene;
        SceneState().current = scene;
        SceneHandlersFor(scene).enter();
    }
    void Step(const Held& held = {}) {
        steps.Hold(held);
        SceneHandlersFor(scene_).update();
        SceneHandlersFor(scene_).draw();
    }
    void Settle() {
        for (int i = 0; i < 6; ++i) Step();
    }

    MenuSteps steps;
    int scene_ = 0;

private:
};

TEST_F(NetworkScreenTest, HostAddressJoinStoresTheShownAddressAndExitKeepsTheStoredOne) {
    GameOptions().SetHostAddress("127.0.0.-1");
    Enter(kSceneHostAddress);
    Step({{key::Left}});  // from JOIN RACE to the last digit
    Settle();
    Step({{key::Up}});
    Settle();
    Step({{key::Right}});
    Settle();
    Step({{key::Return}});
    EXPECT_EQ(SceneState().next, kSceneNetConnect);
    EXPECT_EQ(SceneState().phase, kPhaseLeave);
    EXPECT_STREQ(GameOptions().GetHostAddress(), "127.0.0.1");
    SceneHandlersFor(scene_).leave();

    GameOptions().SetHostAddress("10.20.0.5");
    Enter(kSceneHostAddress);
    Step({{key::Right}});  // EXIT
    Settle();
    Step({{key::Return}});
    EXPECT_EQ(SceneState().next, kSceneNetMenu);
    EXPECT_STREQ(GameOptions().GetHostAddress(), "10.20.0.5");
    SceneHandlersFor(scene_).leave();
}

TEST(EntryRoom, CursorKeepsToTheRowsThePlayerMayUse) {
    // row, host, own row, where the cursor stays
    struct Case {
        int row;
        bool host;
        int ownRow, stays;
    };
    const Case cases[] = {
        {3, true, 2, 10}, {9, true, 2, 2},  {0, true, 2, 0},   {1, true, 2, 1},  {10, true, 2, 10},
        {0, false, 4, 4}, {3, false, 4, 11}, {5, false, 4, 10}, {9, false, 4, 4}, {11, false, 4, 11},
        {4, false, 4, 4}, {10, false, 4, 10}, {8, false, 9, 11}, {10, false, 9, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LimitRoomCursor(c.row, c.host, c.ownRow), c.stays)
            << "row " << c.row << (c.host ? " host" : " guest") << " own row " << c.ownRow;
}

// Two players in the table: the host (id 100) in slot 0 and the guest (id 200) in slot 1.
void FillRoom(uint32_t localId, bool guestReady) {
    std::lock_guard lock(PeerLock());
    CNetPlayerTable& table = NetPlayerTable();
    table.SetSessionActive(true);
    table.SetSlotPlayer(0, 100);
    table.SetSlotPlayer(1, 200);
    table.slots[1].ready = guestReady ? 1 : 0;
    table.SetLocalPlayerId(localId);
}

TEST_F(NetworkScreenTest, GuestCursorGoesToItsOwnRowOnceTheSessionNamesItsSlot) {
    SceneState().race.networkWord = 2;
    {
        std::lock_guard lock(PeerLock());
        NetPlayerTable().SetSessionActive(true);  // joined, not yet enumerated
    }
    Enter(kSceneEntryRoom);
    Step();
    Step();
    FillRoom(200, false);  // the first enumeration: the guest is in slot 1
    Step();
    EXPECT_EQ(EntryRoomScreen().menu.cursor, 3) << "the guest's own row, not EXIT";
    Step({{key::Down}});
    EXPECT_EQ(EntryRoomScreen().menu.cursor, CEntryRoomScreen::kStartRow) << "below its own row: ready";
    SceneHandlersFor(scene_).leave();
}

TEST_F(NetworkScreenTest, HostStartsOnlyOnceEveryGuestIsReady) {
    SceneState().race.networkWord = 1;
    FillRoom(100, false);
    Enter(kSceneEntryRoom);
    Step();
    EXPECT_EQ(EntryRoomScreen().menu.cursor, 2);
    Step({{key::Down}});
    ASSERT_EQ(EntryRoomScreen().menu.cursor, CEntryRoomScreen::kStartRow);
    Step({{key::Return}});
    EXPECT_EQ(EntryRoomScreen().countdown, 0) << "the guest is not ready";

    {
        std::lock_guard lock(PeerLock());
        NetPlayerTable().slots[1].ready = 1;
    }
    Step();
    Step({{key::Return}});
    EXPECT_EQ(EntryRoomScreen().countdown, 1);
    EXPECT_EQ(NetPlayerTable().GetPackedWord()[0] & 0xFF, 2) << "the host announces the start";
    for (int i = 0; i < 61 && SceneState().phase != kPhaseLeave; ++i) Step();
    EXPECT_EQ(SceneState().next, kSceneRace);
    EXPECT_EQ(SceneState().race.gameMode, 2);
    EXPECT_EQ(SceneState().race.course, kRoomCourses[0]);
    SceneHandlersFor(scene_).leave();
}

TEST_F(NetworkScreenTest, GuestWhoSawTheRoomOpenFollowsTheHostIntoTheRaceANewcomerGoesBack) {
    SceneState().race.networkWord = 2;
    FillRoom(200, true);
    auto hostPhase = [](int phase) {
        std::lock_guard lock(PeerLock());
        NetPlayerTable().hostPhase = phase;
    };
    hostPhase(1);
    Enter(kSceneEntryRoom);
    Step();
    Step();
    ASSERT_EQ(EntryRoomScreen().courseCursor, 0) << "the room shows the first course";
    // The blocks that changed the course and said "start" came and went between two steps.
    {
        std::lock_guard lock(PeerLock());
        NetPlayerTable().hostCourseIndex = 4;
    }
    hostPhase(3);
    Step();
    EXPECT_EQ(SceneState().phase, kPhaseLeave);
    EXPECT_EQ(SceneState().next, kSceneRace);
    EXPECT_EQ(SceneState().race.gameMode, 3);
    EXPECT_EQ(SceneState().race.course, kRoomCourses[4]) << "the course the host raced, not the one shown";
    SceneHandlersFor(scene_).leave();

    ResetSceneState();
    SceneState().race.networkWord = 2;
    Enter(kSceneEntryRoom);  // arrives with the host already in the race
    Step();
    EXPECT_EQ(SceneState().next, kSceneMainMenu);
    EXPECT_EQ(SceneState().race.networkWord, 0);
    SceneHandlersFor(scene_).leave();
}

std::vector<CLobbyRace> Races(std::initializer_list<int32_t> ids) {
    std::vector<CLobbyRace> races;
    for (int32_t id : ids) {
        CLobbyRace race;
        race.id = id;
        race.name = "RACE" + std::to_string(id);
        races.push_back(race);
    }
    return races;
}

TEST(LobbyRaceList, ScrollKeepsTheCursorInViewAndAnEmptyListAtTheTop) {
    // index, scroll, races, first race shown
    const int cases[][4] = {
        {-1, 0, 0, 0},  {-1, 5, 0, 0},  {0, 0, 0, 0},  // no races: nothing to scroll
        {-1, 0, 5, 0},  {4, 0, 5, 0},   {14, 0, 20, 2}, {3, 5, 20, 3}, {19, 0, 20, 7}, {-1, 7, 20, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RaceListScroll(c[0], c[1], c[2]), c[3]) << "index " << c[0] << " scroll " << c[1] << " races " << c[2];
}

TEST(LobbyRaceList, SelectionFollowsItsRaceRepeatsWhenHeldAndCancelsWithoutRaces) {
    MenuSteps steps;
    CLobbyRaceSelection s;
    steps.Release();
    EXPECT_EQ(StepRaceSelection(s, {}, true), RaceChoice::Cancelled) << "no race listed";

    const std::vector<CLobbyRace> races = Races({3, 5, 8, 9, 12, 14, 15, 20, 21, 22});
    EXPECT_EQ(StepRaceSelection(s, races, true), RaceChoice::None);
    EXPECT_EQ(s.index, -1);
    // Held Down: a move on the first step, then from the 25th step every 8th.
    std::vector<int> moves;
    for (int step = 1; step <= 42; ++step) {
        steps.Hold({{key::Down}});
        const int before = s.index;
        StepRaceSelection(s, races, false);
        if (s.index != before) moves.push_back(step);
    }
    EXPECT_EQ(moves, (std::vector<int>{1, 25, 33, 41}));
    EXPECT_EQ(s.index, 3);
    EXPECT_EQ(s.raceId, 9);

    steps.Release();
    const std::vector<CLobbyRace> shifted = Races({1, 9, 12});  // new races ahead of it
    StepRaceSelection(s, shifted, false);
    EXPECT_EQ(s.index, 1) << "follows race 9";
    StepRaceSelection(s, Races({1, 12}), false);
    EXPECT_EQ(s.index, -1) << "its race has gone: EXIT";
    steps.Hold({{key::Return}});
    EXPECT_EQ(StepRaceSelection(s, Races({1, 12}), false), RaceChoice::Cancelled) << "confirm on EXIT";
}

TEST_F(NetworkScreenTest, NetworkMenuChoicesLeadToTheirScreensWithTheMusicStopped) {
    // choice: next screen
    const int cases[][2] = {{0, kSceneLobby}, {1, kSceneNetHost}, {2, kSceneHostAddress}, {3, kSceneMainMenu}};
    for (const auto& c : cases) {
        Enter(kSceneNetMenu);
        EXPECT_NE(CurrentMusic(), kMusicNone);
        NetMenuScreen().choice = c[0];
        SceneHandlersFor(scene_).leave();
        EXPECT_EQ(SceneState().next, c[1]) << "choice " << c[0];
        EXPECT_EQ(CurrentMusic(), kMusicNone) << "choice " << c[0];
    }
    // The last item, back, sounds as going back does.
    Enter(kSceneNetMenu);
    NetMenuScreen().caption.done = 1;
    NetMenuScreen().wheel.cursor = 3;
    steps.Hold({{key::Return}});
    SceneHandlersFor(scene_).update();
    EXPECT_EQ(NetMenuScreen().choice, 3);
    EXPECT_EQ(MenuSteps::Played(), std::vector<int>{93});
    SceneHandlersFor(scene_).leave();
}

// The host and connect screens: one attempt after 60 steps; a failure shows for 120 steps and
// returns to the network menu, leaving neither a peer session nor the lobby client that led there.
class SessionScreenTest : public NetworkScreenTest {
protected:
    void SetUp() override {
        NetworkScreenTest::SetUp();
        savedConfig_ = GetNetworkConfig();
        ReopenNetworkLog("/dev/null");
    }
    void TearDown() override {
        ClosePeerSession();
        EndLobbyClient();
        GetNetworkConfig() = savedConfig_;
        ReopenNetworkLog();
        NetworkScreenTest::TearDown();
    }
    // Runs the screen until it leaves; the steps it took.
    int RunToLeave() {
        int n = 0;
        while (SceneState().phase != kPhaseLeave && n < 1000) {
            SceneHandlersFor(scene_).update();
            ++n;
        }
        SceneHandlersFor(scene_).leave();
        return n;
    }

private:
    CNetworkConfig savedConfig_;
};

TEST_F(SessionScreenTest, FailedHostOrConnectShowsItsFailureAndReturnsToTheNetworkMenu) {
    // A session of another transport holds the race port: hosting there fails.
    PeerMessageRecorder events;
    const auto holder = platform::CreateEnetPeerTransport(CPeerNetwork::kApplicationId, events);
    ASSERT_EQ(holder->Host(0, "HOLDER"), platform::PeerResult::Ok);
    ScriptedPeer lobby({});
    for (const int scene : {kSceneNetHost, kSceneNetConnect}) {
        SCOPED_TRACE(scene);
        // Hosting: the port is taken. Connecting: a port where nobody answers.
        GetNetworkConfig().RacePort = scene == kSceneNetHost ? holder->BoundPort() : FreeUdpPort();
        GameOptions().SetHostAddress("127.0.0.1");
        CurrentLobbyClient() = std::make_unique<CLobbyClient>("127.0.0.1", lobby.port(), kLobbyVersion, "ME");
        Enter(scene);
        for (int i = 0; i < 60; ++i) SceneHandlersFor(scene_).update();
        const CSessionScreen& s = scene == kSceneNetHost ? NetHostScreen() : NetConnectScreen();
        EXPECT_EQ(s.step, CSessionScreen::kWaiting) << "60 steps of waiting";
        SceneHandlersFor(scene_).update();
        EXPECT_EQ(s.step, CSessionScreen::kShowingFailure);
        EXPECT_EQ(CurrentPeerSession(), nullptr) << "the failed session is deleted at once";
        EXPECT_EQ(RunToLeave(), 121) << "the failure shows for 120 steps";
        EXPECT_EQ(SceneState().next, kSceneNetMenu);
        EXPECT_EQ(CurrentLobbyClient(), nullptr) << "the lobby connection that led here ended";
        ResetSceneState();
    }

    // Hosting on a free port succeeds: the entry room, with the lobby client kept for it.
    GetNetworkConfig().RacePort = FreeUdpPort();
    CurrentLobbyClient() = std::make_unique<CLobbyClient>("127.0.0.1", lobby.port(), kLobbyVersion, "ME");
    Enter(kSceneNetHost);
    RunToLeave();
    EXPECT_EQ(SceneState().next, kSceneEntryRoom);
    EXPECT_EQ(SceneState().race.networkWord, 1);
    EXPECT_NE(CurrentPeerSession(), nullptr);
    EXPECT_NE(CurrentLobbyClient(), nullptr);
}

// A lobby server that lets the player in as id 1 and lists race 7, then says nothing more.
std::vector<uint8_t> SilentLobby() {
    CLobbyRaceMessage race;
    race.kind = CLobbyRaceMessage::kListed;
    race.raceId = 7;
    race.name = MakeLobbyName("RACE7");
    std::vector<uint8_t> bytes = WelcomeFrames(1, "ME");
    const std::vector<uint8_t> listed = Frame(ServerCipher(), Plaintext("race", race));
    bytes.insert(bytes.end(), listed.begin(), listed.end());
    return bytes;
}

class LobbyScreenTest : public SessionScreenTest {
protected:
    void EnterLobby(const std::string& host, int port) {
        GetNetworkConfig().LobbyHost = host;
        GetNetworkConfig().LobbyPort = port;
        Enter(kSceneLobby);
    }
    // One step of the screen with these keys held (update only: the lists are what is tested).
    void Update(const Held& held = {}) {
        steps.Hold(held);
        SceneHandlersFor(scene_).update();
    }
    void Updates(int n) {
        for (int i = 0; i < n; ++i) Update();
    }
    // A key pressed for a step, then the steps the menu takes to settle.
    void Press(int key) {
        Update({{key}});
        Updates(10);
    }
    // Steps until the connection attempt has ended.
    bool Attempted() {
        return WaitFor([&] {
            Update();
            return LobbyScreen().state != CLobbyScreen::kConnecting;
        });
    }
    // Right after the step that failed: the error shows for 240 steps, then the 16 of leaving
    // end at the main menu with the client ended.
    void ExpectLeaveForTheMainMenu() {
        Updates(240);
        EXPECT_EQ(LobbyScreen().state, CLobbyScreen::kError);
        Update();
        EXPECT_EQ(LobbyScreen().state, CLobbyScreen::kLeaving);
        Updates(16);
        EXPECT_EQ(SceneState().phase, kPhaseLeave);
        EXPECT_EQ(SceneState().next, kSceneMainMenu);
        SceneHandlersFor(scene_).leave();
        EXPECT_EQ(CurrentLobbyClient(), nullptr);
    }
};

TEST_F(LobbyScreenTest, ConnectionErrorsShowTheirTextThenTheMainMenu) {
    ReadLobbyStatus full;
    full.status = {'F', 'U', 'L', 'L'};
    ScriptedPeer refusing(Frame(ServerCipher(), Plaintext("stup", full)));
    ScriptedPeer closing(SilentLobby());
    struct Case {
        std::string host;
        int port;
        int error;
        const char* text;
    };
    const Case cases[] = {
        {std::string(300, 'a') + ".invalid", 28164, kLobbyErrorCannotConnect, "Cannot connect."},
        {"127.0.0.1", refusing.port(), kLobbyErrorCapacity, "Capacity over"},
        {"127.0.0.1", closing.port(), kLobbyErrorDisconnect, "Network disconnect."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EnterLobby(c.host, c.port);
        EXPECT_EQ(LobbyScreen().state, CLobbyScreen::kConnecting) << "just a moment";
        ASSERT_TRUE(WaitFor([&] {
            Update();
            if (c.error == kLobbyErrorDisconnect && LobbyScreen().state == CLobbyScreen::kMenu) closing.CloseAfterReading();
            return LobbyScreen().state == CLobbyScreen::kError;
        }));
        EXPECT_EQ(LobbyScreen().error, c.error);
        EXPECT_STREQ(LobbyErrorText(LobbyScreen().error), c.text);
        ExpectLeaveForTheMainMenu();
        ResetSceneState();
    }
}

TEST_F(LobbyScreenTest, UnansweredCreateTimesOutAfter1800Steps) {
    ScriptedPeer lobby(SilentLobby());
    EnterLobby("127.0.0.1", lobby.port());
    ASSERT_TRUE(Attempted());
    ASSERT_EQ(LobbyScreen().state, CLobbyScreen::kMenu);
    Press(key::Up);  // from CHAT to ENTRY, then CREATE
    Press(key::Up);
    Update({{key::Return}});
    ASSERT_EQ(LobbyScreen().state, CLobbyScreen::kCreate);
    Updates(1801);
    EXPECT_EQ(LobbyScreen().state, CLobbyScreen::kCreate) << "1800 steps are waited for";
    Update();
    EXPECT_EQ(LobbyScreen().state, CLobbyScreen::kError);
    EXPECT_EQ(LobbyScreen().error, kLobbyErrorTimeOut);
    ExpectLeaveForTheMainMenu();
}

// Browsing the races takes as long as the player likes; the wait for an answer starts with the
// request.
TEST_F(LobbyScreenTest, EntryTimeOutCountsFromTheRequestNotFromBrowsing) {
    ScriptedPeer lobby(SilentLobby());
    EnterLobby("127.0.0.1", lobby.port());
    ASSERT_TRUE(Attempted());
    ASSERT_TRUE(WaitFor([&] {
        Update();
        return LobbyScreen().races.size() == 1;
    }));
    Press(key::Up);  // ENTRY
    Update({{key::Return}});
    ASSERT_EQ(LobbyScreen().state, CLobbyScreen::kEntry);
    Updates(2000);  // a long look at the list, on EXIT
    Press(key::Down);
    EXPECT_EQ(LobbyScreen().selection.raceId, 7);
    Update({{key::Return}});  // the request goes out
    Updates(1800);
    EXPECT_EQ(LobbyScreen().state, CLobbyScreen::kEntry) << "1800 steps are waited for from the request";
    Update();
    EXPECT_EQ(LobbyScreen().state, CLobbyScreen::kError);
    EXPECT_EQ(LobbyScreen().error, kLobbyErrorTimeOut);
    EXPECT_EQ(LobbyScreen().selection.index, -1) << "the selection starts over";
    ExpectLeaveForTheMainMenu();
}

TEST_F(LobbyScreenTest, RefusedEntryShowsWhyAndGoesBackToTheRaceList) {
    CLobbyRoom::Settings settings;
    settings.raceCapacity = 1;  // the owner alone fills a race
    TestLobbyServer server(settings);
    CLobbyClient owner("127.0.0.1", server.port(), kLobbyVersion, "OWNER");
    ASSERT_TRUE(WaitFor([&] {
        CLobbySession* session = owner.IsReady() ? owner.GetSession() : nullptr;
        return session && session->GetOwnId() >= 0;
    }));
    owner.SendCreateRace(28165, "");
    EnterLobby("127.0.0.1", server.port());
    ASSERT_TRUE(Attempted());
    ASSERT_TRUE(WaitFor([&] {
        Update();
        return LobbyScreen().races.size() == 1;
    }));
    Press(key::Up);
    Update({{key::Return}});
    Update();
    Press(key::Down);
    Update({{key::Return}});
    ASSERT_TRUE(WaitFor([&] {
        Update();
        return LobbyScreen().state == CLobbyScreen::kError;
    }));
    EXPECT_EQ(LobbyScreen().error, kLobbyErrorRaceFull);
    EXPECT_STREQ(LobbyErrorText(LobbyScreen().error), "Capacity over.");
    Updates(241);
    EXPECT_EQ(LobbyScreen().state, CLobbyScreen::kEntry) << "choose again";
    SceneHandlersFor(scene_).leave();
}

TEST_F(LobbyScreenTest, EscapeCancelsTheRaceChoiceAndLeavesTheLobbyFromTheMenu) {
    ScriptedPeer lobby(SilentLobby());
    EnterLobby("127.0.0.1", lobby.port());
    ASSERT_TRUE(Attempted());
    ASSERT_TRUE(WaitFor([&] {  // an empty race list would cancel the choice by itself
        Update();
        return LobbyScreen().races.size() == 1;
    }));
    Press(key::Up);
    Update({{key::Return}});
    ASSERT_EQ(LobbyScreen().state, CLobbyScreen::kEntry);
    Update();
    Update({{key::Escape}});
    EXPECT_EQ(LobbyScreen().state, CLobbyScreen::kMenu) << "Escape in the race list goes back to the menu";
    EXPECT_EQ(MenuSteps::Played(), std::vector<int>{93});
    Updates(2);
    Update({{key::Escape}});
    EXPECT_EQ(LobbyScreen().state, CLobbyScreen::kLeaving);
    EXPECT_EQ(MenuSteps::Played(), std::vector<int>{93});
    EXPECT_EQ(LobbyScreen().keepClient, 0);
    Updates(16);
    EXPECT_EQ(SceneState().phase, kPhaseLeave);
    EXPECT_EQ(SceneState().next, kSceneMainMenu);
    SceneHandlersFor(scene_).leave();
    EXPECT_EQ(CurrentLobbyClient(), nullptr);
}

}  // namespace
