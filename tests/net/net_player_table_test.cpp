/*
 * Packs status blocks on a sending CNetPlayerTable, applies them to a receiving table, and checks
 * both the packed bytes and what the receiver stores. Sender sets the phase, rule fields and
 * flags, then packs race settings and a car; GetPackedWord exposes the resulting 72-byte block.
 * Receiver holds the host in slot 0 and a guest in slot 1, so ApplyPlayerMessage can be checked
 * per sender. Word and PutWord read and overwrite little-endian words at byte offsets, which lets
 * tests inspect or corrupt a single field. Further tests cover Reset, slot queries, slot names and
 * the packed slot record.
 */
#include "net/net_player_table.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Player ids of the receiver's two occupied slots; any other id matches no slot.
constexpr uint32_t kHostId = 0x1001;
constexpr uint32_t kGuestId = 0x2002;

// Reads the little-endian word at byte offset at. For example, bytes 34 17 00 00 give 0x1734,
// which is 5940.
uint32_t Word(const CNetPlayerTable& t, size_t at) {
    const auto block = t.GetPackedWord();
    return uint32_t(block[at]) | uint32_t(block[at + 1]) << 8 | uint32_t(block[at + 2]) << 16 |
           uint32_t(block[at + 3]) << 24;
}

// Copies the block so that it can be edited or outlive the table.
std::vector<uint8_t> BlockOf(const CNetPlayerTable& t) {
    const auto block = t.GetPackedWord();
    return {block.begin(), block.end()};
}

// Writes v low byte first over the four bytes at offset at.
void PutWord(std::vector<uint8_t>& block, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) block[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A receiving table with the host in slot 0 and a guest in slot 1.
CNetPlayerTable Receiver() {
    // Reset first, so that every slot starts from its defaults before two of them get players.
    CNetPlayerTable t;
    t.Reset();
    t.SetSlotPlayer(0, kHostId);
    t.SetSlotPlayer(1, kGuestId);
    return t;
}

// Everything one machine announces in its status block.
struct Announcement {
    // Values for the race word's phase, course index, race option, machine, transmission and ready
    // fields.
    int phase, course, option, machine, transmission, ready;
    CNetRaceSettings race;
    CNetPlayerSlot car;
};

// Fills the nine car status fields in order, narrowing e and f to bytes, then the five values.
CNetPlayerSlot Car(int a, int b, int c, int d, int e, int f, int g, int h, int i, std::array<float, 5> values) {
    CNetPlayerSlot car;
    car.statusA = a;
    car.statusB = b;
    car.statusC = c;
    car.statusD = d;
    car.statusE = uint8_t(e);
    car.statusF = uint8_t(f);
    car.statusG = g;
    car.statusH = h;
    car.statusI = i;
    std::copy(values.begin(), values.end(), car.values);
    return car;
}

// Each setter writes only its own bits of the race word, as
// SettersCutToTheirWidthAndTouchNoOtherBits checks, so one block carries all of them.
CNetPlayerTable Sender(const Announcement& a) {
    CNetPlayerTable t;
    t.Reset();
    t.SetNetPhase(a.phase);
    t.SetRuleFieldC(a.course);
    t.SetRuleFieldD(a.option);
    t.SetRuleField(a.machine);
    t.SetRuleFlagA(a.transmission);
    t.SetRuleFlagB(a.ready);
    t.PackRaceSettings(a.race);
    t.PackCarSetup(a.car);
    return t;
}

// The second entry includes extreme, negative-zero and denormal floats, which must arrive bit for
// bit.
const Announcement kAnnouncements[] = {
    // Every field at its lowest.
    {0, 0, 0, 0, 0, 0, {0, {0, 0, 0, 0, 0, 0, 0, 0}}, Car(0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0})},
    // Every field at its highest in range.
    {2, 8, 5, 14, 1, 1, {0xFFFF, {7, 7, 7, 7, 7, 7, 7, 7}},
     Car(7, 3, 3, 3, 1, 1, 15, 7, 1023, {-1e30f, 1e30f, -0.0f, 3.25f, std::numeric_limits<float>::denorm_min()})},
    // Distinct values, so that a field read from a neighbour's bits shows.
    {1, 5, 2, 9, 0, 1, {5940, {3, 0, 7, 1, 6, 2, 5, 4}},
     Car(5, 2, 1, 2, 0, 1, 12, 3, 700, {1234.5f, -876.25f, 1.5707964f, 88.0f, 0.125f})},
    {2, 3, 4, 6, 1, 0, {17, {0, 1, 2, 3, 4, 5, 6, 7}}, Car(2, 1, 2, 1, 1, 0, 3, 6, 341, {-1, -2, -3, -4, -5})},
};

TEST(NetPlayerTable, ResetGivesTheDefaults) {
    CNetPlayerTable t;
    // Fields set before the reset show which ones Reset clears and which it leaves.
    t.slots[3].transmission = 1;
    t.slots[3].phase = 6;
    t.slots[3].active = 1;
    t.slots[3].statusG = 4;
    t.SetRuleFlagA(1);
    t.SetRuleField(9);
    t.SetNetPhase(7);
    t.SetRuleFlagB(1);
    t.Reset();

    EXPECT_EQ(t.FindLocalSlot(), 0);
    EXPECT_TRUE(t.AllSlotsReady());
    EXPECT_TRUE(t.AllSlotsDone());
    EXPECT_FALSE(t.IsSessionActive());
    // Reset restores remaining time 5940 and places 7 down to 0. Those places pack as 0x01234567
    // with slot 0's place in the low nibble.
    EXPECT_EQ(t.race.remainingTime, 5940);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(t.race.places[k], 7 - k);
        EXPECT_EQ(t.GetSlot(k).playerId, uint32_t(k));
        EXPECT_FALSE(t.GetSlot(k).active);
    }
    EXPECT_EQ(t.GetSlot(3).statusG, 0);
    EXPECT_EQ(t.GetSlot(3).transmission, 1) << "a slot's transmission survives a reset";
    EXPECT_EQ(t.GetSlot(3).phase, 6) << "a slot's phase survives a reset";
    EXPECT_EQ(Word(t, 0), 1u << 26) << "only the transmission bit of the race word survives";
    EXPECT_EQ(Word(t, 8), 0x01234567u);
    EXPECT_EQ(Word(t, 12), 1u << 16) << "car status h starts at 1";
    // Bytes 20 to 39 hold the five float values, all zero after a reset.
    for (size_t at = 20; at < 40; at += 4) EXPECT_EQ(Word(t, at), 0u);
}

TEST(NetPlayerTable, StatusBlockCarriesEveryFieldToTheReceiver) {
    for (const Announcement& a : kAnnouncements) {
        SCOPED_TRACE(a.car.statusI);
        const std::vector<uint8_t> block = BlockOf(Sender(a));
        ASSERT_EQ(block.size(), 72u);

        CNetPlayerTable t = Receiver();
        // The same block is applied as the host's and as the guest's: the host's copy sets the
        // shared race fields, and each copy fills its sender's own slot.
        t.ApplyPlayerMessage(kHostId, block);
        t.ApplyPlayerMessage(kGuestId, block);

        EXPECT_EQ(t.GetWord3(), a.phase);
        EXPECT_EQ(t.GetWord1(), a.course);
        EXPECT_EQ(t.GetWord2(), a.option);
        EXPECT_EQ(t.race.remainingTime, a.race.remainingTime);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(t.race.places[k], a.race.places[k]) << "place of slot " << k;
        for (int s = 0; s < 2; ++s) {
            const CNetPlayerSlot& slot = t.GetSlot(s);
            EXPECT_EQ(slot.phase, a.phase);
            EXPECT_EQ(slot.machine, a.machine);
            EXPECT_EQ(slot.transmission, a.transmission);
            EXPECT_EQ(slot.ready, a.ready);
            EXPECT_EQ(slot.statusA, a.car.statusA);
            EXPECT_EQ(slot.statusB, a.car.statusB);
            EXPECT_EQ(slot.statusC, a.car.statusC);
            EXPECT_EQ(slot.statusD, a.car.statusD);
            EXPECT_EQ(slot.statusE, a.car.statusE);
            EXPECT_EQ(slot.statusF, a.car.statusF);
            EXPECT_EQ(slot.statusG, a.car.statusG);
            EXPECT_EQ(slot.statusH, a.car.statusH);
            EXPECT_EQ(slot.statusI, a.car.statusI);
            // memcmp compares the float bits, because EXPECT_EQ would treat -0.0 as equal to 0.0.
            for (int v = 0; v < 5; ++v)
                EXPECT_EQ(std::memcmp(&slot.values[v], &a.car.values[v], 4), 0) << "value " << v + 1;
        }
    }
}

TEST(NetPlayerTable, StatusBlockLayoutIsFixed) {
    const std::vector<uint8_t> block = BlockOf(Sender(kAnnouncements[2]));
    // The race word is phase 1 | course 5 << 15 | option 2 << 19 | machine 9 << 22 | ready 1 <<
    // 27, which is 0x0A528001. The places are 3,0,7,1,6,2,5,4, one nibble each from slot 0 up,
    // giving 0x45261703.
    const std::vector<uint8_t> expectedStart = {
        0x01, 0x80, 0x52, 0x0A,  // race word
        0x34, 0x17, 0x00, 0x00,  // remaining time 5940
        0x03, 0x17, 0x26, 0x45,  // places: slot 0 in the low nibble
        // a 5, b 2, c 1, d 2, e 0, f 1, g 12, h 3, i 700
        0x65, 0xCA, 0xE3, 0x15,
        0x0C, 0x00, 0x00, 0x00,  // progress: laps 12 whole, not finished
        0x00, 0x50, 0x9A, 0x44,  // 1234.5f
    };
    // The car word is a 5 | b 2 << 4 | c 1 << 6 | d 2 << 8 | f 1 << 11 | g 12 << 12 | h 3 << 16 |
    // i 700 << 19, which is 0x15E3CA65.
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 24), expectedStart);
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 40, block.end()), std::vector<uint8_t>(32, 0));
}

// Races of 16 and 32 laps take 17 and 33 line passes, past the 4 bits of g; and only the host ranks
// the cars, so every machine keeps saying that its car has finished.
TEST(NetPlayerTable, LapsPastFifteenAndTheFinishReachTheReceiver) {
    struct Case {
        int laps, finished;
        uint32_t progressWord;
    };
    // The progress word holds the laps in its low byte, capped at 255, and the finish at bit 8.
    // For example, 17 laps finished gives 0x111, and 300 laps gives 255.
    const Case cases[] = {{17, 1, 17u | 1u << 8}, {33, 1, 33u | 1u << 8}, {16, 0, 16}, {300, 0, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.laps);
        CNetPlayerSlot car = Car(0, 0, 0, 0, 0, 0, c.laps, 0, 5, {0, 0, 0, 0, 0});
        car.finished = uint8_t(c.finished);
        CNetPlayerTable sender;
        sender.Reset();
        sender.PackCarSetup(car);
        EXPECT_EQ(Word(sender, 16), c.progressWord);
        // g keeps only 4 bits, so 17 gives 1 and 300, first capped to 255, gives 15.
        EXPECT_EQ(Word(sender, 12) >> 12 & 0xF, uint32_t(std::min(c.laps, 255) & 0xF)) << "g keeps the low bits";

        CNetPlayerTable t = Receiver();
        t.ApplyPlayerMessage(kGuestId, BlockOf(sender));
        // The receiver takes the laps from the progress word, not from g.
        EXPECT_EQ(t.GetSlot(1).statusG, std::min(c.laps, 255));
        EXPECT_EQ(t.GetSlot(1).finished, c.finished);
    }

    // Once received, the finish stays: a later block without it (or one lost) does not undo it.
    CNetPlayerTable t = Receiver();
    CNetPlayerTable sender;
    sender.Reset();
    CNetPlayerSlot car = Car(0, 0, 0, 0, 0, 0, 17, 0, 5, {0, 0, 0, 0, 0});
    car.finished = 1;
    sender.PackCarSetup(car);
    t.ApplyPlayerMessage(kGuestId, BlockOf(sender));
    car.finished = 0;
    sender.PackCarSetup(car);
    t.ApplyPlayerMessage(kGuestId, BlockOf(sender));
    EXPECT_EQ(t.GetSlot(1).finished, 1);
    t.ClearSlot(1);
    EXPECT_EQ(t.GetSlot(1).finished, 0) << "a cleared slot starts over";

    // A block whose progress word is zero (or disagrees with g) gives the laps of g.
    std::vector<uint8_t> block = BlockOf(Sender(kAnnouncements[2]));  // g 12
    // 0x1D is 29 laps, whose low 4 bits, 13, disagree with g 12, so the receiver falls back to g.
    for (const uint32_t progress : {0u, 0x1Du}) {
        PutWord(block, 16, progress);
        CNetPlayerTable r = Receiver();
        r.ApplyPlayerMessage(kGuestId, block);
        EXPECT_EQ(r.GetSlot(1).statusG, 12) << progress;
        EXPECT_EQ(r.GetSlot(1).finished, 0) << progress;
    }
}

TEST(NetPlayerTable, SettersCutToTheirWidthAndTouchNoOtherBits) {
    struct Case {
        const char* name;
        void (*set)(CNetPlayerTable&);
        uint32_t raceWord;
    };
    // Each setter masks its value to its field: course 17 leaves 1 at bit 15, option 9 leaves 1 at
    // bit 19, and machine 0x1E leaves 14 at bit 22. Transmission turns any nonzero value into 1,
    // while ready takes only the lowest bit.
    const Case cases[] = {
        {"phase keeps its low byte", [](CNetPlayerTable& t) { t.SetNetPhase(0x1FF); }, 0xFF},
        {"course index cut to 4 bits", [](CNetPlayerTable& t) { t.SetRuleFieldC(17); }, 1u << 15},
        {"race option cut to 3 bits", [](CNetPlayerTable& t) { t.SetRuleFieldD(9); }, 1u << 19},
        {"machine cut to 4 bits", [](CNetPlayerTable& t) { t.SetRuleField(0x1E); }, 14u << 22},
        {"transmission 2 counts as 1", [](CNetPlayerTable& t) { t.SetRuleFlagA(2); }, 1u << 26},
        {"ready 2 is its lowest bit, 0", [](CNetPlayerTable& t) { t.SetRuleFlagB(2); }, 0},
        {"ready 3 is 1", [](CNetPlayerTable& t) { t.SetRuleFlagB(3); }, 1u << 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNetPlayerTable t;
        t.Reset();
        c.set(t);
        EXPECT_EQ(Word(t, 0), c.raceWord);
    }

    // Values above each car status field's width stay in their own bits.
    CNetPlayerTable t;
    t.Reset();
    t.PackCarSetup(Car(0x13, 4, 5, 6, 2, 3, 0x1F, 9, 0x401, {0, 0, 0, 0, 0}));
    // a 0x13 keeps 3, b 4 keeps 0, c 5 keeps 1, d 6 keeps 2, e 2 keeps 0, f 3 keeps 1, g 0x1F
    // keeps 15, h 9 keeps 1 and i 0x401 keeps 1, each in its own bit range.
    EXPECT_EQ(Word(t, 12), 3u | 0u << 4 | 1u << 6 | 2u << 8 | 0u << 10 | 1u << 11 | 15u << 12 | 1u << 16 | 1u << 19);
    // Remaining time keeps its low 16 bits, 0x2345. Place 0x17 keeps 7 in the low nibble and 0x1F
    // keeps 15 in the top nibble, giving 0xF0000007.
    t.PackRaceSettings({0x12345, {0x17, 0, 0, 0, 0, 0, 0, 0x1F}});
    EXPECT_EQ(Word(t, 4), 0x2345u);
    EXPECT_EQ(Word(t, 8), 0xF0000007u);
}

TEST(NetPlayerTable, ReceivedBlockChangesOnlyWhatItsSenderAndPhaseAllow) {
    Announcement room = kAnnouncements[2];  // phase 1: course 5, option 2, machine 9
    Announcement race = kAnnouncements[3];  // phase 2 from here on, raised to the race below
    // From phase 3 on, course, option, machine, transmission and ready keep their room values.
    // Remaining time, places and car status still follow the host's race block.
    race.phase = 3;

    CNetPlayerTable t = Receiver();
    t.ApplyPlayerMessage(kHostId, BlockOf(Sender(room)));
    t.ApplyPlayerMessage(kGuestId, BlockOf(Sender(room)));
    t.ApplyPlayerMessage(kHostId, BlockOf(Sender(race)));
    EXPECT_EQ(t.GetWord3(), 3);
    EXPECT_EQ(t.GetWord1(), 5) << "course index is not read from the race on";
    EXPECT_EQ(t.GetWord2(), 2) << "race option is not read from the race on";
    EXPECT_EQ(t.race.remainingTime, 17);
    EXPECT_EQ(t.race.places[1], 1);
    EXPECT_EQ(t.GetSlot(0).machine, 9) << "machine is not read from the race on";
    EXPECT_EQ(t.GetSlot(0).transmission, 0);
    EXPECT_EQ(t.GetSlot(0).ready, 1);
    EXPECT_EQ(t.GetSlot(0).statusI, 341) << "car status is read in every phase";

    // A guest's block never touches the host fields.
    Announcement guest = room;
    guest.course = 1;
    guest.race.remainingTime = 99;
    t.ApplyPlayerMessage(kGuestId, BlockOf(Sender(guest)));
    EXPECT_EQ(t.GetWord3(), 3);
    EXPECT_EQ(t.race.remainingTime, 17);
    EXPECT_EQ(t.GetSlot(1).statusI, 700);

    // An id in no active slot changes nothing; nor does a slot whose player left.
    const CNetPlayerTable before = t;
    t.ApplyPlayerMessage(0x7777, BlockOf(Sender(kAnnouncements[1])));
    // Removing the guest leaves slot 1 with id 0 and inactive, so the guest's next block finds no
    // slot.
    t.RemovePlayer(kGuestId);
    t.ApplyPlayerMessage(kGuestId, BlockOf(Sender(kAnnouncements[1])));
    EXPECT_EQ(t.GetSlot(1).statusI, 700);
    EXPECT_EQ(t.GetSlot(0).statusI, before.GetSlot(0).statusI);
    EXPECT_EQ(t.GetSlot(1).playerId, 0u);
    EXPECT_FALSE(t.GetSlot(1).active);
}

TEST(NetPlayerTable, ShortBlockIsDroppedAndFortyBytesSuffice) {
    const std::vector<uint8_t> block = BlockOf(Sender(kAnnouncements[1]));
    CNetPlayerTable t = Receiver();
    // A 39-byte block is dropped whole. 40 bytes, ending with the fifth value, are enough even
    // though the sender's block is 72.
    t.ApplyPlayerMessage(kHostId, std::span(block).first(39));
    EXPECT_EQ(t.GetSlot(0).machine, 0);
    EXPECT_EQ(t.race.remainingTime, 5940);
    t.ApplyPlayerMessage(kHostId, std::span(block).first(40));
    EXPECT_EQ(t.GetSlot(0).machine, 14);
    EXPECT_EQ(t.race.remainingTime, 0xFFFF);
}

TEST(NetPlayerTable, OutOfRangeFieldsKeepTheirPreviousValues) {
    struct Case {
        const char* name;
        size_t at;
        uint32_t word;
    };
    // Each case overwrites one word of a good block (phase 1).
    const Case cases[] = {
        {"course index 9", 0, 1u | 9u << 15 | 2u << 19 | 9u << 22},
        {"course index 15", 0, 1u | 15u << 15 | 2u << 19 | 9u << 22},
        {"race option 6", 0, 1u | 5u << 15 | 6u << 19 | 9u << 22},
        {"race option 7", 0, 1u | 5u << 15 | 7u << 19 | 9u << 22},
        {"machine 15", 0, 1u | 5u << 15 | 2u << 19 | 15u << 22},
        {"place 8 for slot 2, 15 for slot 7", 8, 0xF0000800u},
        {"car place 8", 12, 8u | 12u << 12},
        {"value 1 NaN", 20, 0x7FC00000u},
        {"value 3 infinite", 28, 0x7F800000u},
        {"value 5 negative infinite", 36, 0xFF800000u},
    };
    // Each bad block differs from the good one in a single word. An out-of-range value must leave
    // the receiver's earlier value in place, so every check compares with the good block's
    // results.
    const std::vector<uint8_t> good = BlockOf(Sender(kAnnouncements[2]));
    CNetPlayerTable expected = Receiver();
    expected.ApplyPlayerMessage(kHostId, good);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNetPlayerTable t = expected;
        std::vector<uint8_t> bad = good;
        PutWord(bad, c.at, c.word);
        t.ApplyPlayerMessage(kHostId, bad);
        EXPECT_EQ(t.GetWord1(), 5);
        EXPECT_EQ(t.GetWord2(), 2);
        EXPECT_EQ(t.GetSlot(0).machine, 9);
        for (int k = 0; k < 8; ++k) EXPECT_LE(t.race.places[k], 7);
        EXPECT_LE(t.GetSlot(0).statusA, 7);
        for (float v : t.GetSlot(0).values) EXPECT_TRUE(std::isfinite(v));
    }

    // The places that are in range still arrive beside one that is not.
    CNetPlayerTable t = expected;
    std::vector<uint8_t> bad = good;
    // Slot 0's nibble 15 is out of range and ignored, while slots 1 to 7 take places 1 to 7.
    PutWord(bad, 8, 0x7654321Fu);
    t.ApplyPlayerMessage(kHostId, bad);
    EXPECT_EQ(t.race.places[0], 3) << "slot 0 keeps its place";
    EXPECT_EQ(t.race.places[1], 1);
    EXPECT_EQ(t.race.places[7], 7);
}

TEST(NetPlayerTable, SlotQueriesCountOnlyActiveSlots) {
    CNetPlayerTable t = Receiver();
    t.slots[5].phase = 0;   // inactive: never waited for
    t.slots[5].statusG = 15;
    t.slots[0].phase = 3;
    t.slots[1].phase = 2;
    // Slot 1 at phase 2 holds AllSlotsReady back, while phases 3 and 6 satisfy it. AllSlotsDone
    // fails with slot 0 at 3 and passes once it is 7.
    EXPECT_FALSE(t.AllSlotsReady());
    t.slots[1].phase = 6;
    EXPECT_TRUE(t.AllSlotsReady());
    EXPECT_FALSE(t.AllSlotsDone());
    t.slots[0].phase = 7;
    EXPECT_TRUE(t.AllSlotsDone());

    t.slots[1].statusG = 3;
    t.slots[1].statusH = 2;
    EXPECT_TRUE(t.AnySlotAbove(2));
    EXPECT_FALSE(t.AnySlotAbove(3)) << "the inactive slot's 15 does not count";
    // With g 3 and h 2, slot 1 passes SlotAbove(3, 1) but not SlotAbove(3, 2), so an equal g is
    // decided by h.
    EXPECT_TRUE(t.SlotAbove(3, 1));
    EXPECT_FALSE(t.SlotAbove(3, 2));
    EXPECT_FALSE(t.SlotAbove(15, 0));

    // FindLocalSlot finds the slot that holds the local id, and returns 0 once that player is
    // removed. Out-of-range indexes 8 and -1 read as inactive slots.
    t.SetLocalPlayerId(kGuestId);
    EXPECT_EQ(t.FindLocalSlot(), 1);
    t.RemovePlayer(kGuestId);
    EXPECT_EQ(t.FindLocalSlot(), 0);
    EXPECT_EQ(t.GetSlot(8).active, 0);
    EXPECT_EQ(t.GetSlot(-1).active, 0);
}

TEST(NetPlayerTable, SlotNameIsCutToElevenBytesOnACharacterBoundary) {
    struct Case {
        const char* name;
        const char* given;
        const char* stored;
    };
    // Eleven bytes fit. Here 0x83 begins a two-byte character, so a character that would straddle
    // the eleventh byte is dropped whole.
    const Case cases[] = {
        {"short name", "ACE", "ACE"},
        {"cut to eleven", "ABCDEFGHIJKLMN", "ABCDEFGHIJK"},
        {"double-byte character kept whole", "ABCDEFGHI\x83\x41Z", "ABCDEFGHI\x83\x41"},
        {"double-byte character across the end dropped", "ABCDEFGHIJ\x83\x41", "ABCDEFGHIJ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNetPlayerTable t = Receiver();
        t.SetSlotPlayer(4, kGuestId);  // the first active slot with the id takes the name
        t.SetSlotName(kGuestId, c.given);
        EXPECT_STREQ(t.GetSlot(1).name, c.stored);
        EXPECT_STREQ(t.GetSlot(4).name, "");
    }
}

TEST(NetPlayerTable, SlotRecordPacksToItsEightyFourBytesAndBack) {
    CNetPlayerSlot slot = Car(7, 3, 2, 1, 1, 0, 11, 5, 999, {1.5f, -2.25f, 3e8f, -0.0f, 6.0f});
    slot.playerId = 0xA1B2C3D4;
    slot.active = 1;
    std::memcpy(slot.name, "NAME\x83\x41", 7);
    slot.machine = 13;
    slot.transmission = 1;
    slot.phase = 0x85;
    slot.ready = 1;

    std::array<uint8_t, kNetSlotRecordSize> bytes{};
    PackSlotRecord(slot, bytes);
    EXPECT_EQ(bytes[0], 0xD4);  // id, little-endian
    EXPECT_EQ(bytes[8], 'N');   // name at 8
    EXPECT_EQ(bytes[20], 13);   // machine at 20
    EXPECT_EQ(bytes[48], 1);    // ready at 48
    EXPECT_EQ(bytes[52], 11);   // g at 52
    EXPECT_EQ(bytes[60], 0xE7); // i at 60: 999
    EXPECT_EQ(bytes[67], 0x3F); // value 1 at 64: 1.5f

    // Unpacking and repacking must reproduce the bytes. The unpacked slot must also equal the
    // original byte for byte, padding included, since memcmp covers all of sizeof slot.
    const CNetPlayerSlot back = UnpackSlotRecord(bytes);
    std::array<uint8_t, kNetSlotRecordSize> again{};
    PackSlotRecord(back, again);
    EXPECT_EQ(again, bytes);
    EXPECT_EQ(std::memcmp(&back, &slot, sizeof slot), 0);

    // An unterminated name comes back terminated.
    std::fill(bytes.begin() + 8, bytes.begin() + 20, uint8_t('X'));
    EXPECT_STREQ(UnpackSlotRecord(bytes).name, "XXXXXXXXXXX");
}

}  // namespace
