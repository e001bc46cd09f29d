// The race's view of the network player table: the local car's status goes into the status block
// and comes out of another machine's table as it went in, and what another machine sent is
// brought into range before the race uses it.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "net/net_player_table.h"
#include "screens/race/race_network.h"
#include "screens/race/race_network_peer.h"

namespace {

TEST(RaceNetwork, LocalStatusTravelsToTheOtherMachinesTable) {
    struct Case {
        int32_t pointIndex;  // -1: not on the course line yet
    };
    for (const Case c : {Case{-1}, Case{0}, Case{517}}) {
        CNetPlayerTable sender{};
        sender.Reset();
        auto out = MakePeerRaceNetwork(sender);
        CRaceNetStatus status;
        status.place = 5;
        status.mode = 3;
        status.steering = 2;
        status.boost = 1;
        status.started = 1;
        status.finishedNow = 1;
        status.laps = 12;
        status.invalidLaps = 6;
        status.pointIndex = c.pointIndex;
        status.x = 1234.5f;
        status.z = -99.25f;
        status.yaw = 1.5f;
        status.speed = 88.0f;
        status.tieBreak = 42.0f;
        out->PackCarStatus(status);
        out->SetNetPhase(4);

        CNetPlayerTable receiver{};
        receiver.Reset();
        receiver.SetSlotPlayer(3, 77);
        receiver.ApplyPlayerMessage(77, sender.GetPackedWord());
        const CRaceNetSlot got = MakePeerRaceNetwork(receiver)->Slot(3);
        EXPECT_TRUE(got.active);
        EXPECT_EQ(got.phase, 4);
        EXPECT_EQ(got.place, 5);
        EXPECT_EQ(got.mode, 3);
        EXPECT_EQ(got.steering, 2);
        EXPECT_EQ(got.boost, 1);
        EXPECT_EQ(got.started, 1);
        EXPECT_EQ(got.finishedNow, 1);
        EXPECT_EQ(got.laps, 12);
        EXPECT_EQ(got.invalidLaps, 6);
        EXPECT_EQ(got.pointIndex, c.pointIndex) << "a point index of -1 travels as 1023 and comes back as -1";
        EXPECT_FLOAT_EQ(got.x, 1234.5f);
        EXPECT_FLOAT_EQ(got.z, -99.25f);
        EXPECT_FLOAT_EQ(got.yaw, 1.5f);
        EXPECT_FLOAT_EQ(got.speed, 88.0f);
        EXPECT_FLOAT_EQ(got.tieBreak, 42.0f);
    }
}

TEST(RaceNetwork, ValuesThatNameNothingAreBroughtIntoRange) {
    CNetPlayerTable table{};
    table.Reset();
    table.SetSlotPlayer(2, 9);
    CNetPlayerSlot& slot = table.slots[2];
    slot.machine = 15;
    slot.statusC = 3;   // no such steering class
    slot.statusD = 3;   // no such boost state
    slot.statusI = 1023;
    std::memcpy(slot.name, "ABCDEFGHIJKL", sizeof slot.name);  // no terminator
    table.hostRaceOption = 7;
    auto network = MakePeerRaceNetwork(table);
    const CRaceNetSlot got = network->Slot(2);
    EXPECT_EQ(got.machine, 14);
    EXPECT_EQ(got.steering, 0);
    EXPECT_EQ(got.boost, 0);
    EXPECT_EQ(got.pointIndex, -1);
    EXPECT_EQ(std::strlen(got.name), sizeof got.name - 1);
    EXPECT_EQ(network->RaceOption(), 5) << "an index into the six entries of the laps table";
    EXPECT_FALSE(network->Slot(8).active) << "a slot past the table";
    EXPECT_FALSE(network->HasSession()) << "a test table has no session";
}

}  // namespace
