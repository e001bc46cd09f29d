// The network screens' logic: the host address's digits (reading a stored address, turning a
// digit, writing it back), the entry room's cursor and start rules, and the lobby's race list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_options.h"
#include "core/input.h"
#include "core/scene_state.h"
#include "frame/scene_machine.h"
#include "net/net_player_table.h"
#include "render/font_group.h"
#include "screens/network/entry_room.h"
#include "screens/network/host_address.h"
#include "screens/network/lobby_screen.h"
#include "screens/network/network_scenes.h"
#include "sound/music.h"
#include "tests/render/render_test_scene.h"
#include "tests/screens/menu_steps.h"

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
class NetworkScreenTest : public RenderScene {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateFontGroupRenderers());
        savedOptions_ = GameOptions();
        GameOptions().SetDefaults();
        ResetSceneState();
        std::lock_guard lock(PeerLock());
        NetPlayerTable().Reset();
    }
    void TearDown() override {
        ReleaseFontGroupRenderers();
        GameOptions() = savedOptions_;
        ResetSceneState();
        StopMusic();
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
    CGameOptions savedOptions_;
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
    hostPhase(3);  // the blocks that said "start" came and went between two steps
    Step();
    EXPECT_EQ(SceneState().phase, kPhaseLeave);
    EXPECT_EQ(SceneState().next, kSceneRace);
    EXPECT_EQ(SceneState().race.gameMode, 3);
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

}  // namespace
