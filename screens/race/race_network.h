#pragma once
// What a network race reads and writes of the network player table and the peer session, as one
// narrow interface. The plain implementation is "no session": no slot is active and nothing is
// sent (tests use it). The game installs the one over the network player table and the current
// peer session (race_network_peer.h), which takes the table's lock around each read.
//
// Values that came over the network are checked here before the race uses them as indices: a
// machine outside 0-14, a race option outside the laps table, a course point index that names no
// point (-1 travels as 1023) are clamped or read as "none".

#include <array>
#include <cstdint>

// One player's slot as the race reads it.
struct CRaceNetSlot {
    bool active = false;
    int32_t machine = 0;       // 0-14
    int32_t transmission = 1;  // 0 manual, 1 automatic
    char name[12] = {};
    int32_t phase = 0;         // the player's net phase
    // The car as its machine last sent it.
    int32_t place = 0;         // 0-7
    int32_t mode = 0;          // 0-3
    int32_t steering = 0;      // 0 none, 1 left, 2 right
    int32_t boost = 0;         // 0 none, 1 boosting, 2 stage two
    uint8_t started = 0;       // the lap-progress flag
    uint8_t finishedNow = 0;   // finished in the step it was sent
    uint8_t finished = 0;      // has finished: set from the finish on, kept once received
    int32_t laps = 0;          // line passes, 0-255
    int32_t invalidLaps = 0;   // 0-7, wrapping
    int32_t pointIndex = -1;   // -1: none
    float x = 0, z = 0, yaw = 0, speed = 0, tieBreak = 0;
};

// The local car's status as the race packs it (the same fields).
using CRaceNetStatus = CRaceNetSlot;

class CRaceNetwork {
public:
    virtual ~CRaceNetwork() = default;

    // A peer session exists (created by the host or connect screen).
    virtual bool HasSession() const { return false; }
    // The session has not ended (its host is still there).
    virtual bool IsSessionActive() const { return false; }
    // Once per step: sends the local status block to every player.
    virtual void SendState() {}
    // Closes and deletes the session (the race's exit).
    virtual void CloseSession() {}

    virtual int LocalSlot() const { return 0; }
    // The host's race option, an index into the laps table (0-5).
    virtual int RaceOption() const { return 0; }
    virtual CRaceNetSlot Slot(int /*slot*/) const { return {}; }
    // As the host last announced: its net phase, the remaining time and the places.
    virtual int HostPhase() const { return 0; }
    virtual int HostRemainingTime() const { return 0; }
    virtual int HostPlace(int slot) const { return slot; }

    virtual bool AllSlotsReady() const { return true; }
    virtual bool AllSlotsDone() const { return true; }
    // An active slot's laps above n / an active slot with laps == key has invalid laps above n.
    virtual bool AnySlotAbove(int /*n*/) const { return false; }
    virtual bool SlotAbove(int /*key*/, int /*n*/) const { return false; }

    // The local status block.
    virtual void SetNetPhase(int /*phase*/) {}
    virtual void PackCarStatus(const CRaceNetStatus& /*status*/) {}
    virtual void PackRaceSettings(int /*remainingTime*/, const std::array<int32_t, 8>& /*places*/) {}
};

// The installed network (the plain "no session" one until the network layer installs its own).
CRaceNetwork& RaceNetwork();
void SetRaceNetwork(CRaceNetwork* network);
