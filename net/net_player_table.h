#pragma once
// The network player table: where the up to eight players of a network race meet. Eight player
// slots, filled from the peer session's player list and from every status block received; the
// race settings the host announces; and this machine's own outgoing 72-byte status block.
//
// The entry room and the race write the local fields and read the slots; the peer session
// sends the status block once per frame and unpacks received blocks into the slots, on its own
// thread. Everything but the status block is guarded by PeerLock(): take it around each read or
// copy of slots, host fields and flags. The status block is written and sent on the main thread
// only. Never call the peer session while holding the lock.
//
// Status block (little-endian 32-bit words; a receiver reads the first 40 bytes):
//   0-3    race word: bits 0-7 net phase, 15-18 course index, 19-21 race option, 22-25 machine,
//          26 transmission, 27 ready; the other bits zero
//   4-7    remaining time in the low 16 bits
//   8-11   places: nibble k is the place of slot k
//   12-15  car status word: bits 0-3 a, 4-5 b, 6-7 c, 8-9 d, 10 e, 11 f, 12-15 g, 16-18 h, 19-28 i
//   16-19  progress word: bits 0-7 the laps (line passes) whole, up to 255, since g holds only
//          their low 4 bits and a race of 16 or 32 laps takes 17 or 33 passes; bit 8 finished,
//          set from the car's finish on and never cleared; the other bits zero
//   20-39  values 1 to 5
//   40-71  unused (zero)
//
// Net phases: 1 entry room opened by the host, 2 start requested by the host, 3 race entered,
// 4 every player ready, 5 time over or session lost, 6 goal, 7 result, 8 after the result.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>

// One player's slot; also the record the race hands to PackCarSetup. 84 bytes in this order.
// What the race puts in the car status fields: a its place, b its mode, c the steering class
// (0 none, 1 left, 2 right), d the boost state (0 none, 1 boost, 2 stage two), e the
// lap-progress flag, f the finished-this-step flag, g laps, h its wrapping progress counter,
// i its current course point index; values 1 to 5: position x and z, yaw, speed, tie-break;
// finished: the car has finished (kept by a receiver once seen).
struct CNetPlayerSlot {
    uint32_t playerId = 0;
    int32_t active = 0;
    char name[12] = {};        // at most 11 bytes, terminated
    int32_t machine = 0;       // 0-14
    int32_t transmission = 0;  // 0 manual, 1 automatic
    int32_t phase = 0;         // the player's net phase
    int32_t statusA = 0;       // 4 bits, 0-7 when received
    int32_t statusB = 0;       // 2 bits
    int32_t statusC = 0;       // 2 bits
    int32_t statusD = 0;       // 2 bits
    uint8_t ready = 0;
    uint8_t statusE = 0;  // 1 bit
    uint8_t statusF = 0;  // 1 bit
    uint8_t finished = 0;
    int32_t statusG = 0;  // laps: 4 bits in the car status word, whole in the progress word
    int32_t statusH = 0;  // 3 bits
    int32_t statusI = 0;  // 10 bits: not checked against a course's point count here
    float values[5] = {};
};
static_assert(sizeof(CNetPlayerSlot) == 84);

// The remaining time and the places, in the table's own layout: the source of PackRaceSettings.
struct CNetRaceSettings {
    int32_t remainingTime = 0;  // frames
    int32_t places[8] = {};     // finishing place of slots 0-7
};
static_assert(sizeof(CNetRaceSettings) == 36);

constexpr size_t kNetSlotRecordSize = 84;
void PackSlotRecord(const CNetPlayerSlot& slot, std::span<uint8_t, kNetSlotRecordSize> out);
CNetPlayerSlot UnpackSlotRecord(std::span<const uint8_t, kNetSlotRecordSize> in);

class CNetPlayerTable {
public:
    static constexpr int kSlotCount = 8;
    static constexpr size_t kStatusBlockSize = 72;
    static constexpr size_t kStatusBlockReadSize = 40;  // shorter messages are dropped
    static constexpr int32_t kDefaultRemainingTime = 5940;
    static constexpr int32_t kCourseChoices = 9;  // the entry room's selectable courses
    static constexpr int32_t kRaceOptions = 6;
    static constexpr int32_t kMachines = 15;

    // Every default: slots inactive with id = index, the race word, car status word and values
    // cleared (the transmission bit and the slots' transmission and phase keep their values),
    // remaining time 5940, places 7 down to 0, no local player, session inactive.
    void Reset();

    // Slot i, 0-7; an inactive empty slot for any other index.
    const CNetPlayerSlot& GetSlot(int i) const;
    // The active slot holding the local player id; 0 when none.
    int FindLocalSlot() const;
    bool IsSessionActive() const { return sessionActive != 0; }
    int32_t GetWord1() const { return hostCourseIndex; }
    int32_t GetWord2() const { return hostRaceOption; }
    int32_t GetWord3() const { return hostPhase; }

    // The local player's fields of the race word; each changes only its bits.
    void SetNetPhase(int phase);
    void SetRuleFieldC(int courseIndex);   // 4 bits
    void SetRuleFieldD(int raceOption);    // 3 bits
    void SetRuleField(int machine);        // 4 bits
    void SetRuleFlagA(int transmission);   // any value above 1 counts as 1
    void SetRuleFlagB(int ready);          // the lowest bit
    void PackRaceSettings(const CNetRaceSettings& source);  // each field cut to its width
    // Car status a-i cut to their widths, the laps (up to 255) and finished into the progress
    // word, values copied.
    void PackCarSetup(const CNetPlayerSlot& source);
    std::span<const uint8_t, kStatusBlockSize> GetPackedWord() const { return statusBlock; }

    bool AllSlotsReady() const;                // every active slot at phase 3 or more
    bool AllSlotsDone() const;                 // every active slot at phase 6 or more
    bool AnySlotAbove(int n) const;            // an active slot's laps above n
    bool SlotAbove(int key, int n) const;      // an active slot with laps == key has h above n

    // Filled by the peer session.
    void SetSlotPlayer(int i, uint32_t id);  // the slot takes the id and becomes active
    void SetSlotName(uint32_t id, std::string_view name);  // first active slot with the id; cut to 11 bytes
    void SetLocalPlayerId(uint32_t id) { localPlayerId = id; }
    void SetSessionActive(bool active) { sessionActive = active ? 1 : 0; }
    void RemovePlayer(uint32_t id);  // first active slot with the id: id 0, inactive
    void ClearSlot(int i);           // the slot as Reset leaves it
    // Unpacks a received block into the sender's slot (and, from slot 0, the host fields).
    // A block shorter than 40 bytes, or from an id in no active slot, changes nothing. A field
    // out of its range (course index above 8, race option above 5, a place above 7, machine 15,
    // a non-finite value) keeps its previous value. The laps come from the progress word when
    // its low 4 bits agree with g (a block whose progress word is zero gives g alone); the
    // finished flag, once received, stays until the slot is cleared.
    void ApplyPlayerMessage(uint32_t senderId, std::span<const uint8_t> data);

    int32_t hostCourseIndex = 0;  // the course choice last announced by the host, 0-8
    int32_t hostRaceOption = 0;   // 0-5
    int32_t hostPhase = 0;        // the net phase last announced by slot 0
    CNetRaceSettings race;        // remaining time and places as announced by the host
    CNetPlayerSlot slots[kSlotCount];
    uint32_t localPlayerId = 0;
    uint8_t sessionActive = 0;
    uint8_t statusBlock[kStatusBlockSize] = {};
};
static_assert(sizeof(CNetPlayerTable) == 800);

// The process's table, used by the peer session, the entry room and the race.
CNetPlayerTable& NetPlayerTable();
void ResetNetPlayerTable();

// The peer lock: one mutex for the life of the process, guarding the tables.
std::mutex& PeerLock();
