/*
 * Adapts the network player table and the current peer session to the race's network interface.
 * Each table read except HostPlace's range check takes PeerLock() for the read alone. Values are
 * then turned into the race's ranges outside the lock. The writes of the local status block go to
 * the table without the lock. The game's instance is built on the first call to PeerRaceNetwork().
 * Other tables get their own instance without a session.
 */
#include "screens/race/race_network_peer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "net/net_player_table.h"
#include "net/peer_network.h"
#include "screens/race/race_network.h"

namespace {

// A course point index travels in 10 bits; the value a point index of -1 becomes names no point.
constexpr int32_t kNoPoint = 1023;

// withSession_ decides whether the session calls reach the current peer session; without it
// HasSession is false and SendState and CloseSession do nothing, while every table read still
// takes the peer lock.
class CPeerRaceNetwork final : public CRaceNetwork {
public:
    CPeerRaceNetwork(CNetPlayerTable& table, bool withSession) : table_(table), withSession_(withSession) {}

    // Both conditions are needed: the game's instance reports a session only while
    // CurrentPeerSession() returns one.
    bool HasSession() const override { return withSession_ && CurrentPeerSession() != nullptr; }
    bool IsSessionActive() const override {
        std::lock_guard lock(PeerLock());
        return table_.IsSessionActive();
    }
    void SendState() override {
        if (CPeerNetwork* session = withSession_ ? CurrentPeerSession() : nullptr) session->SendState();
    }
    void CloseSession() override {
        if (withSession_) ClosePeerSession();
    }

    int LocalSlot() const override {
        std::lock_guard lock(PeerLock());
        return table_.FindLocalSlot();
    }
    int RaceOption() const override {
        std::lock_guard lock(PeerLock());
        // The host's option is clamped into 0 to kRaceOptions - 1, so a stray value still indexes
        // the laps table.
        return std::clamp(table_.GetWord2(), 0, CNetPlayerTable::kRaceOptions - 1);
    }
    CRaceNetSlot Slot(int slot) const override {
        // The slot is copied under the lock and converted afterwards, so the lock is held only for
        // the copy.
        CNetPlayerSlot s;
        {
            std::lock_guard lock(PeerLock());
            s = table_.GetSlot(slot);
        }
        CRaceNetSlot out;
        out.active = s.active != 0;
        out.machine = std::clamp(s.machine, 0, CNetPlayerTable::kMachines - 1);
        out.transmission = s.transmission == 0 ? 0 : 1;
        std::memcpy(out.name, s.name, sizeof out.name);
        // The last byte is forced to a terminator, so the name is always a C string of at most 11
        // characters.
        out.name[sizeof out.name - 1] = '\0';
        out.phase = s.phase;
        out.place = std::clamp(s.statusA, 0, CNetPlayerTable::kSlotCount - 1);
        out.mode = std::clamp(s.statusB, 0, 3);
        // Steering and boost values outside 0-2 both read as 0: -1 becomes 0 through max, and 3
        // fails the test and also becomes 0.
        out.steering = s.statusC <= 2 ? std::max(s.statusC, 0) : 0;
        out.boost = s.statusD <= 2 ? std::max(s.statusD, 0) : 0;
        out.started = s.statusE;
        out.finishedNow = s.statusF;
        out.finished = s.finished;
        out.laps = std::max(s.statusG, 0);
        out.invalidLaps = std::max(s.statusH, 0);
        // Only 0 to 1022 name a point; 1023 (a sent -1) and anything outside become -1, for
        // example 1023 → -1, 57 → 57.
        out.pointIndex = s.statusI >= 0 && s.statusI < kNoPoint ? s.statusI : -1;
        out.x = s.values[0];
        out.z = s.values[1];
        out.yaw = s.values[2];
        out.speed = s.values[3];
        out.tieBreak = s.values[4];
        return out;
    }
    int HostPhase() const override {
        std::lock_guard lock(PeerLock());
        return table_.GetWord3();
    }
    int HostRemainingTime() const override {
        std::lock_guard lock(PeerLock());
        return table_.race.remainingTime;
    }
    int HostPlace(int slot) const override {
        // An out-of-range slot answers place 0 without touching the table.
        if (slot < 0 || slot >= CNetPlayerTable::kSlotCount) return 0;
        std::lock_guard lock(PeerLock());
        return table_.race.places[slot];
    }

    bool AllSlotsReady() const override {
        std::lock_guard lock(PeerLock());
        return table_.AllSlotsReady();
    }
    bool AllSlotsDone() const override {
        std::lock_guard lock(PeerLock());
        return table_.AllSlotsDone();
    }
    bool AnySlotAbove(int n) const override {
        std::lock_guard lock(PeerLock());
        return table_.AnySlotAbove(n);
    }
    bool SlotAbove(int key, int n) const override {
        std::lock_guard lock(PeerLock());
        return table_.SlotAbove(key, n);
    }

    // Unlike the reads, the local status writes take no peer lock.
    void SetNetPhase(int phase) override { table_.SetNetPhase(phase); }
    void PackCarStatus(const CRaceNetStatus& status) override {
        CNetPlayerSlot source;
        source.statusA = status.place;
        source.statusB = status.mode;
        source.statusC = status.steering;
        source.statusD = status.boost;
        source.statusE = status.started;
        source.statusF = status.finishedNow;
        source.finished = status.finished;
        source.statusG = status.laps;
        source.statusH = status.invalidLaps;
        // The reverse of the read in Slot: -1 becomes 1023, and indices above 1022 are cut to 1022
        // so they never travel as "none"; for example 2000 → 1022.
        source.statusI = status.pointIndex < 0 ? kNoPoint : std::min(status.pointIndex, kNoPoint - 1);
        const float values[5] = {status.x, status.z, status.yaw, status.speed, status.tieBreak};
        std::copy(std::begin(values), std::end(values), source.values);
        table_.PackCarSetup(source);
    }
    void PackRaceSettings(int remainingTime, const std::array<int32_t, 8>& places) override {
        CNetRaceSettings source;
        source.remainingTime = remainingTime;
        std::copy(places.begin(), places.end(), source.places);
        table_.PackRaceSettings(source);
    }

private:
    CNetPlayerTable& table_;
    bool withSession_;
};

}  // namespace

// A function-local static, built on first use over NetPlayerTable() with the session calls
// enabled.
CRaceNetwork& PeerRaceNetwork() {
    static CPeerRaceNetwork network(NetPlayerTable(), true);
    return network;
}

// The returned instance owns nothing but refers to table, which must outlive it.
std::unique_ptr<CRaceNetwork> MakePeerRaceNetwork(CNetPlayerTable& table) {
    return std::make_unique<CPeerRaceNetwork>(table, false);
}
