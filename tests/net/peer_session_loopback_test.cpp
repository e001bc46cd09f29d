// Peer sessions on 127.0.0.1 over the real transport: every machine is a session with a table of
// its own, all in this process. Each wait is bounded.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "net/net_player_table.h"
#include "core/network_config.h"
#include "net/peer_network.h"
#include "tests/support/peer_test_support.h"

namespace {

struct Machine {
    explicit Machine(std::string name, int machineNumber) : name(std::move(name)), machineNumber(machineNumber) {
        table.Reset();
        session.SetPlayerName(this->name);
    }
    std::string name;
    int machineNumber;
    CNetPlayerTable table;
    CPeerNetwork session{table};
};

// Hosts on a port the system reports free a moment before; tries again if someone took it.
int HostOnFreePort(Machine& host) {
    const int savedPort = GetNetworkConfig().RacePort;
    int port = 0;
    for (int attempt = 0; attempt < 10 && port == 0; ++attempt) {
        PeerMessageRecorder events;
        int probe = 0;
        if (auto transport = platform::CreateEnetPeerTransport({}, events);
            transport && transport->Host(0, "probe") == platform::PeerResult::Ok)
            probe = transport->BoundPort();
        GetNetworkConfig().RacePort = probe;
        int step = -1;
        if (probe != 0 && host.session.Host(step) == 0) port = probe;
    }
    GetNetworkConfig().RacePort = savedPort;
    return port;
}

// Runs frames on the machines (each announces its machine number and sends its block) until
// pred holds under the peer lock.
template <class Pred>
bool RunFramesUntil(const std::vector<Machine*>& machines, Pred pred) {
    return WaitUntil([&] {
        for (Machine* m : machines) {
            m->table.SetNetPhase(1);
            m->table.SetRuleField(m->machineNumber);
            m->session.SendState();
        }
        std::lock_guard lock(PeerLock());
        return pred();
    });
}

// True when the table's slots hold exactly these machines, in this order, each showing the
// name and machine number that machine announced.
bool ShowsPlayers(const CNetPlayerTable& table, const std::vector<Machine*>& order) {
    for (int i = 0; i < CNetPlayerTable::kSlotCount; ++i) {
        const CNetPlayerSlot& slot = table.GetSlot(i);
        if (i >= int(order.size())) {
            if (slot.active) return false;
            continue;
        }
        if (!slot.active || slot.name != order[size_t(i)]->name || slot.machine != order[size_t(i)]->machineNumber)
            return false;
    }
    return true;
}

class PeerSessionLoopback : public testing::Test {
protected:
    void SetUp() override {
        host = Add("HOST", 3);
        ASSERT_EQ(host->session.Init(), 0);
        port = HostOnFreePort(*host);
        ASSERT_NE(port, 0) << "no free UDP port to host on";
    }

    Machine* Add(const char* name, int machineNumber) {
        machines.push_back(std::make_unique<Machine>(name, machineNumber));
        return machines.back().get();
    }
    // 0, or the failing result; step is set.
    int Join(Machine* guest, int& step) {
        EXPECT_EQ(guest->session.Init(), 0);
        return guest->session.Connect(step, "127.0.0.1", port);
    }

    std::vector<std::unique_ptr<Machine>> machines;
    Machine* host = nullptr;
    int port = 0;
};

TEST_F(PeerSessionLoopback, HostAndTwoGuestsShareSlotsAndBlocksThroughLeaves) {
    Machine* alpha = Add("ALPHA", 7);
    Machine* bravo = Add("BRAVO", 14);
    int step = -1;
    ASSERT_EQ(Join(alpha, step), 0);
    ASSERT_EQ(Join(bravo, step), 0);
    EXPECT_EQ(step, 0);

    // Every machine, its own slot included, shows everyone in one order, with what each sent.
    const std::vector<Machine*> all = {host, alpha, bravo};
    ASSERT_TRUE(RunFramesUntil(all, [&] {
        return ShowsPlayers(host->table, all) && ShowsPlayers(alpha->table, all) && ShowsPlayers(bravo->table, all);
    }));
    {
        std::lock_guard lock(PeerLock());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(alpha->table.GetSlot(i).playerId, host->table.GetSlot(i).playerId) << "slot " << i;
            EXPECT_EQ(bravo->table.GetSlot(i).playerId, host->table.GetSlot(i).playerId) << "slot " << i;
            EXPECT_NE(host->table.GetSlot(i).playerId, 0u);
            EXPECT_TRUE(all[size_t(i)]->table.IsSessionActive());
            EXPECT_EQ(all[size_t(i)]->table.FindLocalSlot(), i);
        }
    }

    // A guest leaves: the others move up at once, with no copy left behind.
    alpha->session.Close();
    const std::vector<Machine*> rest = {host, bravo};
    ASSERT_TRUE(RunFramesUntil(rest, [&] { return ShowsPlayers(host->table, rest) && ShowsPlayers(bravo->table, rest); }));
    {
        std::lock_guard lock(PeerLock());
        EXPECT_EQ(bravo->table.FindLocalSlot(), 1);
        EXPECT_TRUE(bravo->table.IsSessionActive());
    }

    // The host leaves: the session ends for the guest.
    host->session.Close();
    EXPECT_TRUE(RunFramesUntil({bravo}, [&] { return !bravo->table.IsSessionActive(); }));
}

TEST_F(PeerSessionLoopback, NinthPlayerIsRefused) {
    std::vector<Machine*> all = {host};
    for (int i = 1; i < 8; ++i) {
        Machine* guest = Add(("GUEST" + std::to_string(i)).c_str(), i);
        int step = -1;
        ASSERT_EQ(Join(guest, step), 0) << "guest " << i;
        all.push_back(guest);
    }
    Machine* ninth = Add("NINTH", 9);
    int step = -1;
    EXPECT_NE(Join(ninth, step), 0);
    EXPECT_EQ(step, 6);

    // The eight in the session are undisturbed.
    EXPECT_TRUE(RunFramesUntil(all, [&] { return ShowsPlayers(host->table, all) && ShowsPlayers(all[7]->table, all); }));
}

}  // namespace
