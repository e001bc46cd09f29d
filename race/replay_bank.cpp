#include "race/replay_bank.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>

#include "core/byte_io.h"
#include "core/file_ptr.h"
#include "platform/durable_file.h"

namespace {

constexpr size_t kReplayReservedSize = 24;
constexpr char kDefaultTrackName[] = "UNKNOWN";

bool ValidTrack(int track) { return track >= 0 && track < kReplayTracks; }
bool ValidLap(int lap) { return lap >= 0 && lap < kReplayLapEntries; }
bool ValidFrame(int frame) { return frame >= 0 && frame < kReplayFrames; }

void ResetHeader(CReplayHeader& h) {
    h.valid = 0;
    h.gameMode = 1;
    h.rounds = h.carCount = h.course = 0;
    h.totalA = h.totalB = 0;
    // Every lap entry, not only the first three: a shorter race must not show an older one's laps.
    std::memset(h.lapTimes, 0, sizeof h.lapTimes);
    std::memset(h.lapSeconds, 0, sizeof h.lapSeconds);
    std::memset(h.splitTimes, 0, sizeof h.splitTimes);
    std::memset(h.splitSeconds, 0, sizeof h.splitSeconds);
    h.lastFrame = 0;
}

// Positions and yaw keep their values: a replay only reads frames it recorded.
void ResetTrack(CReplayTrack& t) {
    t.word = 1;
    t.machine = 0;
    t.setup = 1;
    std::memset(t.name, 0, sizeof t.name);
    std::memcpy(t.name, kDefaultTrackName, sizeof kDefaultTrackName);
    for (CReplayFrame& f : t.frames) {
        std::memset(f.buttons, 0, sizeof f.buttons);
        f.steering = f.throttle = f.brake = 0.0f;
    }
}

void ResetBlock(CReplayBlock& b) {
    ResetHeader(b.header);
    for (CReplayTrack& t : b.tracks) ResetTrack(t);
}

bool WriteHeader(const CReplayHeader& h, std::span<uint8_t> out) {
    ByteWriter w(out);
    w.I32(h.word0);
    w.I32(h.version);
    w.U8(h.valid);
    w.U8(0);
    w.U8(0);
    w.U8(0);
    for (int32_t v : {h.gameMode, h.rounds, h.carCount, h.course, h.totalA, h.totalB}) w.I32(v);
    for (const int32_t* list : {h.lapTimes, h.lapSeconds, h.splitTimes, h.splitSeconds})
        for (int i = 0; i < kReplayLapEntries; ++i) w.I32(list[i]);
    w.I32(h.lastFrame);
    for (size_t i = 0; i < kReplayReservedSize; ++i) w.U8(0);
    return w.ok() && w.position() == kReplayHeaderSize;
}

bool ReadHeader(std::span<const uint8_t> in, CReplayHeader& h) {
    ByteReader r(in);
    h.word0 = r.I32();
    h.version = r.I32();
    h.valid = r.U8();
    r.Skip(3);
    h.gameMode = r.I32();
    h.rounds = r.I32();
    h.carCount = r.I32();
    h.course = r.I32();
    h.totalA = r.I32();
    h.totalB = r.I32();
    for (int32_t* list : {h.lapTimes, h.lapSeconds, h.splitTimes, h.splitSeconds})
        for (int i = 0; i < kReplayLapEntries; ++i) list[i] = r.I32();
    h.lastFrame = r.I32();
    r.Skip(kReplayReservedSize);
    return r.ok() && r.position() == kReplayHeaderSize;
}

void WriteTrackHead(const CReplayTrack& t, ByteWriter& w) {
    w.I32(t.word);
    w.I32(t.machine);
    w.I32(t.setup);
    w.Bytes(std::span(reinterpret_cast<const uint8_t*>(t.name), kReplayNameSize));
}

void ReadTrackHead(ByteReader& r, CReplayTrack& t) {
    t.word = r.I32();
    t.machine = r.I32();
    t.setup = r.I32();
    r.Bytes(std::span(reinterpret_cast<uint8_t*>(t.name), kReplayNameSize));
}

bool WriteTrack(const CReplayTrack& t, std::span<uint8_t> out) {
    ByteWriter w(out);
    WriteTrackHead(t, w);
    for (const CReplayFrame& f : t.frames) {
        w.Bytes(f.buttons);
        for (float v : {f.steering, f.throttle, f.brake, f.x, f.y, f.z, f.yaw}) w.F32(v);
    }
    return w.ok() && w.position() == kReplayTrackSize;
}

void ReadTrackFrames(ByteReader& r, CReplayTrack& t) {
    for (CReplayFrame& f : t.frames) {
        r.Bytes(f.buttons);
        f.steering = r.F32();
        f.throttle = r.F32();
        f.brake = r.F32();
        f.x = r.F32();
        f.y = r.F32();
        f.z = r.F32();
        f.yaw = r.F32();
    }
}

// What the game records and can play back: a race of eight cars (game mode 0) or the one car of a
// time trial (game mode 1), on a real course, with a frame count inside the tracks. Network races
// are never recorded, and the screens that play a file take its game mode for the race: a file
// claiming game mode 2 or 3 would start a network race with no session.
bool HeaderAcceptable(const CReplayHeader& h) {
    if (h.version != kReplayVersion) return false;
    const bool race = h.gameMode == 0 && h.carCount == kReplayTracks;
    const bool single = h.gameMode == 1 && h.carCount == 1;
    if (!race && !single) return false;
    if (h.course < 0 || h.course >= kReplayCourses) return false;
    if (h.rounds < 0 || h.rounds > kReplayMaxRounds) return false;
    return uint32_t(h.lastFrame) < uint32_t(kReplayFrames);
}

// Frames go straight into the car physics: every value finite and in a range a car can have.
bool FramesAcceptable(const CReplayTrack& t) {
    constexpr float kMaxControl = 4.0f, kMaxCoordinate = 1.0e6f, kMaxAngle = 1.0e4f;
    auto within = [](float v, float limit) { return std::isfinite(v) && std::fabs(v) <= limit; };
    for (const CReplayFrame& f : t.frames) {
        if (!within(f.steering, kMaxControl) || !within(f.throttle, kMaxControl) || !within(f.brake, kMaxControl))
            return false;
        if (!within(f.x, kMaxCoordinate) || !within(f.y, kMaxCoordinate) || !within(f.z, kMaxCoordinate))
            return false;
        if (!within(f.yaw, kMaxAngle)) return false;
    }
    return true;
}

bool TrackHeadAcceptable(const CReplayTrack& t) {
    return t.machine >= 0 && t.machine < kReplayMachines && std::memchr(t.name, 0, kReplayNameSize) != nullptr;
}

void ClearRow(CReplayListRow& row) {
    row.machine = row.course = row.gameMode = row.rounds = -1;
    std::memset(row.name, 0, sizeof row.name);
    row.totalA = row.totalB = 0;
}

std::unique_ptr<CReplayBank>& BankInstance() {
    static std::unique_ptr<CReplayBank> bank;
    return bank;
}

}  // namespace

std::string FormatReplayFileName(int slot) {
    if (slot < 0 || slot >= kReplaySlots) return {};
    char name[16];
    std::snprintf(name, sizeof name, "replay%02d.dat", slot);
    return name;
}

CReplayBank::CReplayBank() : io_(kReplayTrackSize) {
    for (CReplayBlock* b : {&playback_, &recording_, &listing_, &scratch_}) std::memset(b, 0, sizeof *b);
    for (CReplayListRow& row : list_) ClearRow(row);
    ResetAll();
}

void CReplayBank::ResetAll() {
    for (CReplayBlock* b : {&playback_, &recording_, &listing_}) ResetBlock(*b);
}

void CReplayBank::BeginRecording(int course, int gameMode, int rounds) {
    ResetBlock(recording_);
    CReplayHeader& h = recording_.header;
    h.course = course;
    h.gameMode = gameMode;
    h.rounds = rounds;
    h.carCount = gameMode != 0 ? 1 : kReplayTracks;
}

void CReplayBank::SetTrackInfo(int track, int machine, int setup, const char* name) {
    if (!ValidTrack(track)) return;
    CReplayTrack& t = recording_.tracks[track];
    t.machine = machine;
    t.setup = setup;
    std::memset(t.name, 0, sizeof t.name);
    if (name) std::strncpy(t.name, name, kReplayNameSize - 1);
}

void CReplayBank::RecordFrame(int frame, int track, const CReplayFrame& car) {
    if (!ValidFrame(frame) || !ValidTrack(track)) return;
    if (uint32_t(frame) > uint32_t(recording_.header.lastFrame)) recording_.header.lastFrame = frame;
    recording_.tracks[track].frames[frame] = car;
}

void CReplayBank::SetHeaderPair(int32_t a, int32_t b) {
    recording_.header.totalA = a;
    recording_.header.totalB = b;
}

void CReplayBank::SetLapTime(int lap, int32_t value, int32_t second) {
    if (!ValidLap(lap)) return;
    recording_.header.lapTimes[lap] = value;
    recording_.header.lapSeconds[lap] = second;
}

void CReplayBank::SetSplitTime(int lap, int32_t value, int32_t second) {
    if (!ValidLap(lap)) return;
    recording_.header.splitTimes[lap] = value;
    recording_.header.splitSeconds[lap] = second;
}

void CReplayBank::MarkRecordingComplete() { recording_.header.valid = 1; }

void CReplayBank::CopyRecordingToPlayback() {
    playback_.header = recording_.header;
    playback_.tracks = recording_.tracks;
}

bool CReplayBank::GetTrackInfo(int track, int& machine, int& setup, char (&name)[kReplayNameSize]) const {
    if (!ValidTrack(track)) return false;
    const CReplayTrack& t = playback_.tracks[track];
    machine = t.machine;
    setup = t.setup;
    std::memcpy(name, t.name, kReplayNameSize);
    name[kReplayNameSize - 1] = '\0';
    return true;
}

int CReplayBank::GetFrameInput(int frame, int track, CReplayFrame& car) const {
    if (!ValidFrame(frame) || !ValidTrack(track)) return 0;
    const CReplayFrame& f = playback_.tracks[track].frames[frame];
    std::memcpy(car.buttons, f.buttons, sizeof car.buttons);
    car.steering = f.steering;
    car.throttle = f.throttle;
    car.brake = f.brake;
    return 1;
}

int CReplayBank::GetFramePosition(int frame, int track, CReplayFrame& car) const {
    if (!ValidFrame(frame) || !ValidTrack(track)) return 0;
    const CReplayFrame& f = playback_.tracks[track].frames[frame];
    car.x = f.x;
    car.z = f.z;
    return 1;
}

int CReplayBank::GetFrameExtra(int frame, int track, CReplayFrame& car) const {
    if (!ValidFrame(frame) || !ValidTrack(track)) return 0;
    car.yaw = playback_.tracks[track].frames[frame].yaw;
    return 1;
}

void CReplayBank::GetTotalTimes(int32_t& a, int32_t& b) const {
    a = playback_.header.totalA;
    b = playback_.header.totalB;
}

bool CReplayBank::GetLapTime(int lap, int32_t& value, int32_t& second) const {
    if (!ValidLap(lap)) return false;
    value = playback_.header.lapTimes[lap];
    second = playback_.header.lapSeconds[lap];
    return true;
}

bool CReplayBank::SumLapTimes(int n, bool useSplit, int32_t& sum, int32_t& second) const {
    const CReplayHeader& h = playback_.header;
    const int secondIndex = useSplit ? n : n + 1;
    if (!ValidLap(n) || !ValidLap(secondIndex)) return false;
    const int laps = useSplit ? n : n + 1;
    int64_t total = 0;
    for (int i = 0; i < laps; ++i) total += h.lapTimes[i];
    if (useSplit) total += h.splitTimes[n];
    sum = int32_t(total);
    second = useSplit ? h.splitSeconds[n] : h.lapSeconds[n + 1];
    return true;
}

const CReplayListRow& CReplayBank::GetListRow(int slot) const {
    static const CReplayListRow empty = [] {
        CReplayListRow row;
        ClearRow(row);
        return row;
    }();
    if (slot < 0 || slot >= kReplaySlots) return empty;
    return list_[slot];
}

bool CReplayBank::SaveReplay(int slot) {
    const std::string name = FormatReplayFileName(slot);
    CReplayHeader& h = recording_.header;
    if (name.empty() || h.carCount < 1 || h.carCount > kReplayTracks) return false;
    h.word0 = 0;
    h.version = kReplayVersion;

    // A failed or interrupted write keeps the old replay.
    platform::DurableFile file(name);
    uint8_t header[kReplayHeaderSize];
    bool written = WriteHeader(h, header) && file.Write(header);
    for (int i = 0; written && i < h.carCount; ++i) written = WriteTrack(recording_.tracks[i], io_) && file.Write(io_);
    return written && file.Commit();
}

bool CReplayBank::LoadReplay(int slot, bool headerOnly, ReplayTarget target) {
    const std::string name = FormatReplayFileName(slot);
    if (name.empty()) return false;
    FilePtr file(std::fopen(name.c_str(), "rb"));
    if (!file) return false;

    CReplayHeader& h = scratch_.header;
    uint8_t header[kReplayHeaderSize];
    if (std::fread(header, 1, sizeof header, file.get()) != sizeof header) return false;
    if (!ReadHeader(header, h) || !HeaderAcceptable(h)) return false;

    // A header-only load lists a file from its track heads (every head is checked and the file
    // must hold every track, so the list shows only what a whole load accepts), or, for the
    // attract demo's scan, reads all eight tracks into the playback block.
    const bool listing = target == ReplayTarget::Listing;
    const bool withFrames = !(headerOnly && listing);
    const int tracks = !headerOnly ? h.carCount : listing ? 1 : kReplayTracks;
    if (withFrames) {
        for (int i = 0; i < tracks; ++i) {
            if (std::fread(io_.data(), 1, kReplayTrackSize, file.get()) != kReplayTrackSize) return false;
            ByteReader r(io_);
            ReadTrackHead(r, scratch_.tracks[i]);
            ReadTrackFrames(r, scratch_.tracks[i]);
            // Every track read is committed, so every one is checked: the demo scan reads eight
            // tracks even from a one-car file that goes on past its own track.
            if (!r.ok()) return false;
            if (!TrackHeadAcceptable(scratch_.tracks[i]) || !FramesAcceptable(scratch_.tracks[i])) return false;
        }
    } else {
        for (int i = 0; i < h.carCount; ++i) {
            const long at = long(kReplayHeaderSize + size_t(i) * kReplayTrackSize);
            if (std::fseek(file.get(), at, SEEK_SET) != 0) return false;
            if (std::fread(io_.data(), 1, kReplayTrackHeadSize, file.get()) != kReplayTrackHeadSize) return false;
            ByteReader r(std::span<const uint8_t>(io_.data(), kReplayTrackHeadSize));
            ReadTrackHead(r, scratch_.tracks[i]);
            if (!r.ok() || !TrackHeadAcceptable(scratch_.tracks[i])) return false;
        }
        const long end = long(kReplayHeaderSize + size_t(h.carCount) * kReplayTrackSize);
        if (std::fseek(file.get(), 0, SEEK_END) != 0 || std::ftell(file.get()) < end) return false;
    }

    CReplayBlock& block = Block(target);
    block.header = h;
    block.header.valid = 1;
    for (int i = 0; i < tracks; ++i) {
        if (withFrames) {
            block.tracks[i] = scratch_.tracks[i];
        } else {
            CReplayTrack& t = block.tracks[i];
            t.word = scratch_.tracks[i].word;
            t.machine = scratch_.tracks[i].machine;
            t.setup = scratch_.tracks[i].setup;
            std::memcpy(t.name, scratch_.tracks[i].name, kReplayNameSize);
        }
    }
    return true;
}

// Stops at the first eight-car file: reading every one (25.6 MB each) only to learn that one
// exists would stall the title screen, and the caller loads a whole file next anyway.
bool CReplayBank::ScanReplaySlots() {
    for (int slot = 0; slot < kReplaySlots; ++slot)
        if (LoadReplay(slot, true, ReplayTarget::Playback)) return true;
    return false;
}

bool CReplayBank::LoadNextReplay() {
    if (!ScanReplaySlots()) return false;
    // A file can pass the scan and fail the whole load (or vanish in between): one pass over the
    // slots at most.
    for (int attempt = 0; attempt < kReplaySlots; ++attempt) {
        const int slot = demoSlot_;
        demoSlot_ = (demoSlot_ + 1) % kReplaySlots;
        if (LoadReplay(slot, false, ReplayTarget::Playback)) return true;
    }
    return false;
}

void CReplayBank::BuildReplayList() {
    for (int slot = 0; slot < kReplaySlots; ++slot) {
        CReplayListRow& row = list_[slot];
        ClearRow(row);
        if (!LoadReplay(slot, true, ReplayTarget::Listing)) continue;
        const CReplayHeader& h = listing_.header;
        row.machine = listing_.tracks[0].machine;
        std::memcpy(row.name, listing_.tracks[0].name, kReplayNameSize);
        row.course = h.course;
        row.gameMode = h.gameMode;
        row.rounds = h.rounds;
        row.totalA = h.totalA;
        row.totalB = h.totalB;
    }
}

CReplayBank* ReplayBank() { return BankInstance().get(); }

void CreateReplayBank() {
    if (!BankInstance()) BankInstance() = std::make_unique<CReplayBank>();
}

void DestroyReplayBank() { BankInstance().reset(); }
