// The peer session over a scripted transport: enumeration, the message handler and the steps of
// Host and Connect.
#include "net/peer_network.h"

#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include "core/network_config.h"
#include "tests/support/peer_test_support.h"

namespace {

using platform::PeerMessageKind;
using platform::PeerResult;

// Player ids for the fake transport; the test that joins kMe marks it local, which is why
// FindLocalSlot reports its slot.
constexpr uint32_t kHost = 1, kMe = 5, kThird = 7, kFourth = 8;

class PeerNetworkTest : public testing::Test {
protected:
    // The table is reset before Init. The factory hands the FakePeerTransport to the session as a
    // unique_ptr, so fake only points at it and does not own it.
    void SetUp() override {
        table.Reset();
        ASSERT_EQ(session.Init([this](const platform::PeerApplicationId&, platform::PeerEvents& events) {
            auto transport = std::make_unique<FakePeerTransport>(events);
            fake = transport.get();
            return transport;
        }),
                  0);
    }

    // Players as the transport lists them; each join is announced to the handler.
    void Join(std::initializer_list<platform::PeerPlayerInfo> players) {
        // Each player goes on the list before its join is delivered, so the handler already sees
        // that player when it looks at the list.
        for (const platform::PeerPlayerInfo& p : players) {
            fake->players.push_back(p);
            fake->Deliver(PeerMessageKind::CreatePlayer, p.id);
        }
    }
    void Leave(uint32_t id) {
        // Each player leaves the list before DestroyPlayer is delivered, so a later enumeration no
        // longer finds it.
        std::erase_if(fake->players, [id](const platform::PeerPlayerInfo& p) { return p.id == id; });
        fake->Deliver(PeerMessageKind::DestroyPlayer, id);
    }
    void Announce(uint32_t id, int phase) {
        // A separate table carries only the phase. Its packed word, delivered as a Receive from
        // id, is how these tests set a remote player's phase.
        CNetPlayerTable sender;
        sender.Reset();
        sender.SetNetPhase(phase);
        fake->Deliver(PeerMessageKind::Receive, id, sender.GetPackedWord());
    }
    void ExpectSlots(std::initializer_list<uint32_t> ids) {
        // The ids fill slots 0 upward in order; every slot after the last id must be inactive.
        std::lock_guard lock(PeerLock());
        int i = 0;
        for (uint32_t id : ids) {
            EXPECT_TRUE(table.GetSlot(i).active) << "slot " << i;
            EXPECT_EQ(table.GetSlot(i).playerId, id) << "slot " << i;
            ++i;
        }
        for (; i < CNetPlayerTable::kSlotCount; ++i) EXPECT_FALSE(table.GetSlot(i).active) << "slot " << i;
    }

    CNetPlayerTable table;
    // Members are built in declaration order, so table exists before session takes it.
    CPeerNetwork session{table};
    FakePeerTransport* fake = nullptr;
};

TEST_F(PeerNetworkTest, EnumerationFillsSlotsInListOrderAndClearsTheRest) {
    // Eight players first, so that every slot holds someone.
    for (uint32_t id = 11; id <= 18; ++id) fake->players.push_back(FakePeerTransport::Player(id, "OLD"));
    // Ids 11 to 18 fill all eight slots, so the second round must clear entries the first left
    // behind.
    ASSERT_EQ(session.EnumeratePlayers(), 0);
    ExpectSlots({11, 12, 13, 14, 15, 16, 17, 18});

    // Four now, one of whom cannot be read: that slot stays empty, the later ones are cleared.
    fake->players = {FakePeerTransport::Player(kHost, "HOST"), FakePeerTransport::Player(kMe, "ME", true),
                     FakePeerTransport::Player(9, "GONE"), FakePeerTransport::Player(kThird, "THIRD")};
    fake->unreadable = {9};
    // Unreadable id 9 leaves slot 2 empty with an empty name. It is not skipped over, so kThird
    // stays in slot 3, and slots 4 to 7 drop 15 to 18.
    ASSERT_EQ(session.EnumeratePlayers(), 0);

    std::lock_guard lock(PeerLock());
    EXPECT_EQ(table.GetSlot(0).playerId, kHost);
    EXPECT_STREQ(table.GetSlot(0).name, "HOST");
    EXPECT_EQ(table.GetSlot(1).playerId, kMe);
    EXPECT_FALSE(table.GetSlot(2).active);
    EXPECT_STREQ(table.GetSlot(2).name, "");
    EXPECT_EQ(table.GetSlot(3).playerId, kThird);
    EXPECT_STREQ(table.GetSlot(3).name, "THIRD");
    for (int i = 4; i < 8; ++i) EXPECT_FALSE(table.GetSlot(i).active) << "slot " << i;
    EXPECT_EQ(table.FindLocalSlot(), 1);
}

TEST_F(PeerNetworkTest, ALeaveInTheRoomMovesTheOthersUpWithoutAStaleCopy) {
    Join({FakePeerTransport::Player(kHost, "HOST"), FakePeerTransport::Player(kMe, "ME", true),
          FakePeerTransport::Player(kThird, "THIRD"), FakePeerTransport::Player(kFourth, "FOURTH")});
    // SendState enumerates, placing the four players in list order.
    session.SendState();
    ExpectSlots({kHost, kMe, kThird, kFourth});
    for (uint32_t id : {kHost, kMe, kThird, kFourth}) Announce(id, 1);

    Leave(kThird);
    {
        std::lock_guard lock(PeerLock());
        EXPECT_EQ(table.GetSlot(2).playerId, 0u) << "the slot is given up at once";
        EXPECT_FALSE(table.GetSlot(2).active);
    }
    // The leave only emptied slot 2. Enumerating again moves kFourth from slot 3 up to slot 2.
    session.SendState();  // the next frame enumerates again
    ExpectSlots({kHost, kMe, kFourth});

    for (uint32_t id : {kHost, kMe, kFourth}) Announce(id, 3);
    std::lock_guard lock(PeerLock());
    // Only three players announced phase 3; an old kFourth entry still in slot 3 would keep this
    // false.
    EXPECT_TRUE(table.AllSlotsReady()) << "no copy of a player left behind to wait for";
    EXPECT_EQ(table.FindLocalSlot(), 1);
}

TEST_F(PeerNetworkTest, FromTheRaceOnJoinsAreIgnoredAndLeavesKeepTheSlotsInPlace) {
    Join({FakePeerTransport::Player(kHost, "HOST"), FakePeerTransport::Player(kMe, "ME", true),
          FakePeerTransport::Player(kThird, "THIRD")});
    session.SendState();
    Announce(kHost, 3);
    // With the session marked inactive, joins, leaves and SendState must not trigger any
    // enumeration, so the count stays fixed.
    const int enumerations = fake->enumerations;
    {
        std::lock_guard lock(PeerLock());
        table.SetSessionActive(false);
    }

    Join({FakePeerTransport::Player(20, "LATE")});
    // kMe's slot 1 is cleared, but kThird is not moved up from slot 2.
    Leave(kMe);
    session.SendState();
    EXPECT_EQ(fake->enumerations, enumerations);
    std::lock_guard lock(PeerLock());
    EXPECT_FALSE(table.IsSessionActive()) << "a late join does not mark the session active";
    EXPECT_FALSE(table.GetSlot(1).active);
    EXPECT_EQ(table.GetSlot(2).playerId, kThird) << "the third player keeps its slot through the race";
}

TEST_F(PeerNetworkTest, SessionEndMarksTheSessionInactive) {
    Join({FakePeerTransport::Player(kHost, "HOST"), FakePeerTransport::Player(kMe, "ME", true)});
    {
        std::lock_guard lock(PeerLock());
        EXPECT_TRUE(table.IsSessionActive());
    }
    // SessionEnded is sent with id 0 because it names no player.
    fake->Deliver(PeerMessageKind::SessionEnded, 0);
    std::lock_guard lock(PeerLock());
    EXPECT_FALSE(table.IsSessionActive());
}

TEST_F(PeerNetworkTest, HostTakesRacePortAndFailsAtTheHostStep) {
    struct Case {
        int racePort;
        PeerResult transportResult;
        bool transportAsked;
        int step;
    };
    // Only a port in range reaches the transport; 0, 65536 and -1 fail at step 6 with no transport
    // call, as does a port the transport refuses.
    const Case cases[] = {
        // RacePort, transport's answer, transport asked, step
        {28165, PeerResult::Ok, true, 0},
        {28165, PeerResult::PortUnavailable, true, 6},
        {0, PeerResult::Ok, false, 6},
        {65536, PeerResult::Ok, false, 6},
        {-1, PeerResult::Ok, false, 6},
    };
    const int savedPort = GetNetworkConfig().RacePort;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.racePort);
        GetNetworkConfig().RacePort = c.racePort;
        fake->hostResult = c.transportResult;
        fake->hostCalls = 0;
        // A nonzero id makes the check at the end prove that Host resets the table, even when it
        // fails.
        table.localPlayerId = 99;
        int step = -1;
        const int result = session.Host(step);
        EXPECT_EQ(step, c.step);
        EXPECT_EQ(result == 0, c.step == 0);
        EXPECT_EQ(fake->hostCalls, c.transportAsked ? 1 : 0);
        if (c.transportAsked) {
            EXPECT_EQ(fake->lastPort, c.racePort);
        }
        EXPECT_EQ(table.localPlayerId, 0u) << "the table is reset first";
    }
    // The saved port is put back so later tests see the configured value.
    GetNetworkConfig().RacePort = savedPort;
}

TEST_F(PeerNetworkTest, ConnectPassesAddressPortAndNameAndReportsTheStep) {
    struct Case {
        PeerResult transportResult;
        int step;
    };
    const Case cases[] = {
        {PeerResult::Ok, 0},
        {PeerResult::HostNotFound, 4},
        {PeerResult::NoAnswer, 6},
        {PeerResult::SessionFull, 6},
        {PeerResult::WrongApplication, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::PeerResultName(c.transportResult));
        fake->connectResult = c.transportResult;
        int step = -1;
        // The 17-character address is cut to its first 15 bytes. The result is the transport's own
        // answer as an int: step 4 for HostNotFound, 6 for the other failures.
        const int result = session.Connect(step, "192.168.100.200.1", 31000);
        EXPECT_EQ(step, c.step);
        EXPECT_EQ(result, int(c.transportResult));
        EXPECT_EQ(fake->lastAddress, "192.168.100.200") << "cut to 15 bytes";
        EXPECT_EQ(fake->lastPort, 31000);
        // Before any SetPlayerName, the name sent is "unknown".
        EXPECT_EQ(fake->lastName, "unknown");
    }
    session.SetPlayerName("A-NAME-OF-20-BYTES..");
    int step = -1;
    session.Connect(step, "10.0.0.1", 1);
    // The 20-byte name is cut to its first 16 bytes.
    EXPECT_EQ(fake->lastName, "A-NAME-OF-20-BYT");
}

TEST_F(PeerNetworkTest, SendStateSendsTheBlockAndCloseLeavesNothingToSend) {
    Join({FakePeerTransport::Player(kHost, "HOST", true)});
    table.SetNetPhase(4);
    table.SetRuleField(12);
    // Exactly one block is sent per SendState, equal byte for byte to the table's packed word, and
    // the local id comes from the player marked local.
    session.SendState();
    ASSERT_EQ(fake->sent.size(), 1u);
    const auto block = table.GetPackedWord();
    EXPECT_EQ(fake->sent[0], std::vector<uint8_t>(block.begin(), block.end()));
    EXPECT_EQ(table.localPlayerId, kHost);

    // Close clears localPlayerId. After it, SendState has nothing to send on, and once Release
    // runs EnumeratePlayers returns nonzero.
    session.Close();
    EXPECT_EQ(table.localPlayerId, 0u);
    session.SendState();  // nothing left: no transport to send on
    session.Release();
    EXPECT_NE(session.EnumeratePlayers(), 0);
}

}  // namespace
