/*
 * Keeps the eight-slot network player table. Local setters pack this machine's fields into
 * statusBlock, and ApplyPlayerMessage unpacks a peer's block into the sender's slot and, for slot
 * 0, into the host fields. Each BitField names a shift and a width inside one little-endian word,
 * and Mask, Get and Put do all the bit work, so every value written is cut to its field's width.
 * PackSlotRecord and UnpackSlotRecord turn a slot into an 84-byte record in declaration order and
 * back. The single table and its mutex live in function-local statics, and ResetNetPlayerTable
 * takes PeerLock around Reset.
 */
#include "net/net_player_table.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/byte_io.h"
#include "platform/text.h"

namespace {

// Byte offsets of the status block's words.
constexpr size_t kRaceWordAt = 0;
constexpr size_t kTimeWordAt = 4;
constexpr size_t kPlacesWordAt = 8;
constexpr size_t kCarWordAt = 12;
constexpr size_t kProgressWordAt = 16;
constexpr size_t kValuesAt = 20;
constexpr int kValueCount = 5;

struct BitField {
    int shift;
    int width;
};

// Race word fields.
constexpr BitField kPhaseBits = {0, 8};
constexpr BitField kCourseBits = {15, 4};
constexpr BitField kOptionBits = {19, 3};
constexpr BitField kMachineBits = {22, 4};
constexpr BitField kTransmissionBits = {26, 1};
constexpr BitField kReadyBits = {27, 1};

// Car status word fields a to i, in order.
constexpr int kCarFieldCount = 9;
// The shifts and widths tile bits 0 to 28 without gaps, so a word packed from all nine fields
// leaves bits 29 to 31 zero.
constexpr BitField kCarFields[kCarFieldCount] = {
    // shift, width
    {0, 4},    // a
    {4, 2},    // b
    {6, 2},    // c
    {8, 2},    // d
    {10, 1},   // e
    {11, 1},   // f
    {12, 4},   // g
    {16, 3},   // h
    {19, 10},  // i
};
constexpr int kCarFieldA = 0;
constexpr int kCarFieldG = 6;
constexpr int kCarFieldH = 7;

// Progress word fields.
constexpr BitField kLapsBits = {0, 8};
constexpr BitField kFinishedBits = {8, 1};
constexpr int32_t kMaxLaps = 255;

constexpr int kMaxPlace = 7;
constexpr int kHostChoicePhases = 3;  // host choices and player set-up are read below this phase

// The width-32 case avoids shifting a 32-bit value by 32; for kCourseBits {15, 4} the mask is 0xF
// shifted left 15, which is 0x78000.
constexpr uint32_t Mask(BitField f) { return (f.width == 32 ? ~0u : (1u << f.width) - 1) << f.shift; }
constexpr int32_t Get(uint32_t word, BitField f) { return int32_t((word & Mask(f)) >> f.shift); }
constexpr uint32_t Put(uint32_t word, BitField f, int32_t value) {
    // The value is masked after shifting, so an oversized value keeps only its low bits: a course
    // index of 17 (binary 10001) is stored as 1.
    return (word & ~Mask(f)) | ((uint32_t(value) << f.shift) & Mask(f));
}

// The race word keeps only the transmission bit through a reset.
constexpr uint32_t kRaceWordResetKeep = ~(Mask(kPhaseBits) | Mask({8, 18}) | Mask(kReadyBits));
// Nibble 0 holds 7 and nibble 7 holds 0, matching the places Reset writes into race.places.
constexpr uint32_t kDefaultPlacesWord = 0x01234567;  // slot k in place 7 - k

void CutName(char (&out)[12], std::string_view name) {
    size_t length = 0;
    // A NUL in the view ends the name even when more bytes follow.
    while (length < name.size() && name[length] != '\0') {
        const size_t width = platform::IsCp932LeadByte(static_cast<unsigned char>(name[length])) ? 2 : 1;
        // A lead byte counts two bytes, so a double-byte character is never split; with 10 bytes
        // taken and a lead byte next, 12 would exceed the 11-byte limit and the name stops at 10.
        if (length + width > sizeof out - 1 || length + width > name.size()) break;
        length += width;
    }
    // Zeroing the whole array first leaves the name terminated and the unused tail zero.
    std::memset(out, 0, sizeof out);
    std::memcpy(out, name.data(), length);
}

}  // namespace

void PackSlotRecord(const CNetPlayerSlot& slot, std::span<uint8_t, kNetSlotRecordSize> out) {
    ByteWriter w(out);
    w.U32(slot.playerId);
    w.I32(slot.active);
    // The name's 12 bytes are copied as they are, including any bytes after its terminator.
    w.Bytes({reinterpret_cast<const uint8_t*>(slot.name), sizeof slot.name});
    for (int32_t v : {slot.machine, slot.transmission, slot.phase, slot.statusA, slot.statusB, slot.statusC,
                      slot.statusD})
        w.I32(v);
    for (uint8_t v : {slot.ready, slot.statusE, slot.statusF, slot.finished}) w.U8(v);
    for (int32_t v : {slot.statusG, slot.statusH, slot.statusI}) w.I32(v);
    for (float v : slot.values) w.F32(v);
}

CNetPlayerSlot UnpackSlotRecord(std::span<const uint8_t, kNetSlotRecordSize> in) {
    ByteReader r(in);
    CNetPlayerSlot slot;
    slot.playerId = r.U32();
    slot.active = r.I32();
    r.Bytes({reinterpret_cast<uint8_t*>(slot.name), sizeof slot.name});
    // Forcing the last byte to zero keeps a received name at most 11 bytes even if the record held
    // no terminator.
    slot.name[sizeof slot.name - 1] = '\0';
    for (int32_t* v : {&slot.machine, &slot.transmission, &slot.phase, &slot.statusA, &slot.statusB, &slot.statusC,
                       &slot.statusD})
        *v = r.I32();
    for (uint8_t* v : {&slot.ready, &slot.statusE, &slot.statusF, &slot.finished}) *v = r.U8();
    for (int32_t* v : {&slot.statusG, &slot.statusH, &slot.statusI}) *v = r.I32();
    for (float& v : slot.values) v = r.F32();
    return slot;
}

void CNetPlayerTable::Reset() {
    for (int i = 0; i < kSlotCount; ++i) ClearSlot(i);
    StoreLe32(statusBlock + kRaceWordAt, LoadLe32(statusBlock + kRaceWordAt) & kRaceWordResetKeep);
    // The car word is not left zero: field h is set to 1 and all other fields are 0.
    StoreLe32(statusBlock + kCarWordAt, Put(0, kCarFields[kCarFieldH], 1));
    StoreLe32(statusBlock + kProgressWordAt, 0);
    StoreLe32(statusBlock + kPlacesWordAt, kDefaultPlacesWord);
    std::memset(statusBlock + kValuesAt, 0, kValueCount * 4);
    hostCourseIndex = 0;
    hostRaceOption = 0;
    hostPhase = 0;
    race.remainingTime = kDefaultRemainingTime;
    // Slot 0 gets place 7 and slot 7 place 0, the same order as kDefaultPlacesWord.
    for (int k = 0; k < kSlotCount; ++k) race.places[k] = kMaxPlace - k;
    localPlayerId = 0;
    sessionActive = 0;
}

void CNetPlayerTable::ClearSlot(int i) {
    if (i < 0 || i >= kSlotCount) return;
    CNetPlayerSlot& slot = slots[i];
    const int32_t transmission = slot.transmission;
    const int32_t phase = slot.phase;
    // Only transmission and phase survive the clear; the id becomes the slot index, so a cleared
    // slot's id is never 0 except slot 0.
    slot = CNetPlayerSlot{};
    slot.playerId = uint32_t(i);
    slot.transmission = transmission;
    slot.phase = phase;
}

const CNetPlayerSlot& CNetPlayerTable::GetSlot(int i) const {
    // An out-of-range index gets this shared default slot, which is inactive with id 0, rather
    // than a read past the array.
    static const CNetPlayerSlot kNoSlot;
    return i >= 0 && i < kSlotCount ? slots[i] : kNoSlot;
}

int CNetPlayerTable::FindLocalSlot() const {
    for (int i = 0; i < kSlotCount; ++i)
        if (slots[i].active && slots[i].playerId == localPlayerId) return i;
    // A return of 0 cannot be told apart from the local player really being in slot 0.
    return 0;
}

namespace {

void SetRaceBits(uint8_t* block, BitField field, int32_t value) {
    StoreLe32(block + kRaceWordAt, Put(LoadLe32(block + kRaceWordAt), field, value));
}

}  // namespace

void CNetPlayerTable::SetNetPhase(int phase) { SetRaceBits(statusBlock, kPhaseBits, phase); }
void CNetPlayerTable::SetRuleFieldC(int courseIndex) { SetRaceBits(statusBlock, kCourseBits, courseIndex); }
void CNetPlayerTable::SetRuleFieldD(int raceOption) { SetRaceBits(statusBlock, kOptionBits, raceOption); }
void CNetPlayerTable::SetRuleField(int machine) { SetRaceBits(statusBlock, kMachineBits, machine); }
void CNetPlayerTable::SetRuleFlagA(int transmission) {
    // Negative values also give 0.
    SetRaceBits(statusBlock, kTransmissionBits, transmission >= 1 ? 1 : 0);
}
// For example 2 gives 0 and 3 gives 1.
void CNetPlayerTable::SetRuleFlagB(int ready) { SetRaceBits(statusBlock, kReadyBits, ready & 1); }

void CNetPlayerTable::PackRaceSettings(const CNetRaceSettings& source) {
    // Only the low 16 bits go out: a time of 70000 is sent as 4464.
    StoreLe32(statusBlock + kTimeWordAt, uint32_t(source.remainingTime) & 0xFFFF);
    uint32_t places = 0;
    // Each place is cut to 4 bits, nibble k for slot k.
    for (int k = 0; k < kSlotCount; ++k) places = Put(places, {4 * k, 4}, source.places[k]);
    StoreLe32(statusBlock + kPlacesWordAt, places);
}

void CNetPlayerTable::PackCarSetup(const CNetPlayerSlot& source) {
    // Clamping keeps the laps in the 8-bit progress field; g below then keeps only the low 4 bits,
    // so 17 laps send g = 1 and progress 17, which the receiver's match test accepts.
    const int32_t laps = std::clamp(source.statusG, 0, kMaxLaps);
    const int32_t fields[kCarFieldCount] = {source.statusA, source.statusB, source.statusC,
                                            source.statusD, source.statusE, source.statusF,
                                            laps,           source.statusH, source.statusI};
    uint32_t word = 0;
    for (int f = 0; f < kCarFieldCount; ++f) word = Put(word, kCarFields[f], fields[f]);
    StoreLe32(statusBlock + kCarWordAt, word);
    const uint32_t progress = Put(Put(0, kLapsBits, laps), kFinishedBits, source.finished ? 1 : 0);
    StoreLe32(statusBlock + kProgressWordAt, progress);
    ByteWriter values({statusBlock + kValuesAt, kValueCount * 4});
    // Five floats fill the 20 bytes from kValuesAt.
    for (float v : source.values) values.F32(v);
}

bool CNetPlayerTable::AllSlotsReady() const {
    // With no active slot this is true; inactive slots never block it.
    return std::none_of(std::begin(slots), std::end(slots), [](const CNetPlayerSlot& s) { return s.active && s.phase < 3; });
}

bool CNetPlayerTable::AllSlotsDone() const {
    return std::none_of(std::begin(slots), std::end(slots), [](const CNetPlayerSlot& s) { return s.active && s.phase < 6; });
}

bool CNetPlayerTable::AnySlotAbove(int n) const {
    // With no active slot this is false.
    return std::any_of(std::begin(slots), std::end(slots), [n](const CNetPlayerSlot& s) { return s.active && s.statusG > n; });
}

bool CNetPlayerTable::SlotAbove(int key, int n) const {
    return std::any_of(std::begin(slots), std::end(slots),
                       [key, n](const CNetPlayerSlot& s) { return s.active && s.statusG == key && s.statusH > n; });
}

void CNetPlayerTable::SetSlotPlayer(int i, uint32_t id) {
    if (i < 0 || i >= kSlotCount) return;
    slots[i].playerId = id;
    // Nothing checks for the same id already in another slot; the name and remove lookups then
    // find only the first.
    slots[i].active = 1;
}

void CNetPlayerTable::SetSlotName(uint32_t id, std::string_view name) {
    for (CNetPlayerSlot& slot : slots) {
        if (slot.active && slot.playerId == id) {
            // If no active slot has the id, the name is dropped.
            CutName(slot.name, name);
            return;
        }
    }
}

void CNetPlayerTable::RemovePlayer(uint32_t id) {
    for (CNetPlayerSlot& slot : slots) {
        if (slot.active && slot.playerId == id) {
            slot.playerId = 0;
            slot.active = 0;
            return;
        }
    }
}

void CNetPlayerTable::ApplyPlayerMessage(uint32_t senderId, std::span<const uint8_t> data) {
    // Only the first 40 bytes are read; anything after them is ignored.
    if (data.size() < kStatusBlockReadSize) return;
    int index = 0;
    while (index < kSlotCount && !(slots[index].active && slots[index].playerId == senderId)) ++index;
    if (index == kSlotCount) return;

    ByteReader in(data.first(kStatusBlockReadSize));
    const uint32_t raceWord = in.U32();
    const uint32_t timeWord = in.U32();
    const uint32_t placesWord = in.U32();
    const uint32_t carWord = in.U32();
    const uint32_t progressWord = in.U32();
    float values[kValueCount];
    for (float& v : values) v = in.F32();

    const int32_t phase = Get(raceWord, kPhaseBits);
    // Slot 0 is the host: its block also sets the course, option, time and places seen by every
    // player.
    if (index == 0) {
        hostPhase = phase;
        // At net phase 3 or later the host's course and option stay as last announced, and from
        // any slot the machine, transmission and ready bits stay as well.
        if (phase < kHostChoicePhases) {
            if (const int32_t course = Get(raceWord, kCourseBits); course < kCourseChoices) hostCourseIndex = course;
            if (const int32_t option = Get(raceWord, kOptionBits); option < kRaceOptions) hostRaceOption = option;
        }
        race.remainingTime = int32_t(timeWord & 0xFFFF);
        for (int k = 0; k < kSlotCount; ++k)
            if (const int32_t place = Get(placesWord, {4 * k, 4}); place <= kMaxPlace) race.places[k] = place;
    }

    CNetPlayerSlot& slot = slots[index];
    slot.phase = phase;
    if (phase < kHostChoicePhases) {
        if (const int32_t machine = Get(raceWord, kMachineBits); machine < kMachines) slot.machine = machine;
        slot.transmission = Get(raceWord, kTransmissionBits);
        slot.ready = uint8_t(Get(raceWord, kReadyBits));
    }

    int32_t fields[kCarFieldCount];
    for (int f = 0; f < kCarFieldCount; ++f) fields[f] = Get(carWord, kCarFields[f]);
    // Field a gets the same 0 to 7 range check; b to f and h, i are taken as they come.
    if (fields[kCarFieldA] <= kMaxPlace) slot.statusA = fields[kCarFieldA];
    slot.statusB = fields[1];
    slot.statusC = fields[2];
    slot.statusD = fields[3];
    slot.statusE = uint8_t(fields[4]);
    slot.statusF = uint8_t(fields[5]);
    // A sender that leaves the progress word zero still gives the laps in g.
    const int32_t laps = Get(progressWord, kLapsBits);
    // For example progress laps 17 with g = 1 agree, giving 17; a zero progress word with g = 3
    // disagrees and gives 3.
    slot.statusG = (laps & 0xF) == fields[kCarFieldG] ? laps : fields[kCarFieldG];
    // The flag is only ever set here, so a later block without it does not clear it.
    if (Get(progressWord, kFinishedBits)) slot.finished = 1;
    slot.statusH = fields[7];
    slot.statusI = fields[8];
    for (int v = 0; v < kValueCount; ++v)
        if (std::isfinite(values[v])) slot.values[v] = values[v];
}

CNetPlayerTable& NetPlayerTable() {
    // The table is built on first call, and C++ makes that first construction safe across threads.
    static CNetPlayerTable table;
    return table;
}

void ResetNetPlayerTable() {
    // The lock is held only around the reset, so the peer session cannot unpack a block into
    // half-cleared slots.
    std::lock_guard lock(PeerLock());
    NetPlayerTable().Reset();
}

std::mutex& PeerLock() {
    static std::mutex lock;
    return lock;
}
