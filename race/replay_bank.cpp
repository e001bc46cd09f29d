#include "race/replay_bank.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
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

// Positions and yaw keep their values: a replay only reads frames it recorded. Frames from
// `used` on are zero already.
void ResetTrack(CReplayTrack& t, int used) {
    t.word = 1;
    t.machine = 0;
    t.setup = 1;
    std::memset(t.name, 0, sizeof t.name);
    std::memcpy(t.name, kDefaultTrackName, sizeof kDefaultTrackName);
    for (CReplayFrame& f : std::span(t.frames).first(size_t(used))) {
        std::memset(f.buttons, 0, sizeof f.buttons);
        f.steering = f.throttle = f.brake = 0.0f;
    }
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

// Reads a track's first frames from their bytes, decoded without a check per field; the frames
// after them become zero. A frame of zero bytes at or past `used` is not written: it reads zero
// already. `used` becomes one past the last frame that is not all zero.
void ReadTrackFrames(std::span<const uint8_t> bytes, CReplayTrack& t, int& used) {
    static constexpr uint8_t kZeroFrame[kReplayFrameSize] = {};
    const int count = int(std::min(bytes.size() / kReplayFrameSize, size_t(kReplayFrames)));
    int end = 0;
    const uint8_t* p = bytes.data();
    const auto f32 = [&p](size_t at) { return std::bit_cast<float>(LoadLe32(p + at)); };
    for (int i = 0; i < count; ++i, p += kReplayFrameSize) {
        const bool zero = std::memcmp(p, kZeroFrame, kReplayFrameSize) == 0;
        if (!zero) end = i + 1;
        if (zero && i >= used) continue;
        CReplayFrame& f = t.frames[size_t(i)];
        std::memcpy(f.buttons, p, sizeof f.buttons);
        f.steering = f32(4);
        f.throttle = f32(8);
        f.brake = f32(12);
        f.x = f32(16);
        f.y = f32(20);
        f.z = f32(24);
        f.yaw = f32(28);
    }
    if (used > count) std::fill(t.frames.begin() + count, t.frames.begin() + used, CReplayFrame{});
    used = end;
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
// Frames from `used` on are zero, which is in range.
bool FramesAcceptable(const CReplayTrack& t, int used) {
    constexpr float kMaxControl = 4.0f, kMaxCoordinate = 1.0e6f, kMaxAngle = 1.0e4f;
    auto within = [](float v, float limit) { return std::isfinite(v) && std::fabs(v) <= limit; };
    for (const CReplayFrame& f : std::span(t.frames).first(size_t(used))) {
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

CReplayBank::CReplayBank() {
    for (CReplayListRow& row : list_) ClearRow(row);
    ResetAll();
}

void CReplayBank::Reset(Held& held) {
    ResetHeader(held.block->header);
    for (int i = 0; i < kReplayTracks; ++i) ResetTrack(held.block->tracks[size_t(i)], held.usedFrames[size_t(i)]);
}

// Past both blocks' used frames both are zero: the copy stops there.
void CReplayBank::CopyTrack(Held& to, const Held& from, int track) {
    CReplayTrack& t = to.block->tracks[size_t(track)];
    const CReplayTrack& f = from.block->tracks[size_t(track)];
    t.word = f.word;
    t.machine = f.machine;
    t.setup = f.setup;
    std::memcpy(t.name, f.name, kReplayNameSize);
    const int frames = std::max(to.usedFrames[size_t(track)], from.usedFrames[size_t(track)]);
    std::copy_n(f.frames.begin(), frames, t.frames.begin());
    to.usedFrames[size_t(track)] = from.usedFrames[size_t(track)];
}

void CReplayBank::ResetAll() {
    for (Held* b : {&playback_, &recording_, &listing_}) Reset(*b);
}

void CReplayBank::BeginRecording(int course, int gameMode, int rounds) {
    Reset(recording_);
    CReplayHeader& h = recording_.block->header;
    h.course = course;
    h.gameMode = gameMode;
    h.rounds = rounds;
    h.carCount = gameMode != 0 ? 1 : kReplayTracks;
}

void CReplayBank::SetTrackInfo(int track, int machine, int setup, const char* name) {
    if (!ValidTrack(track)) return;
    CReplayTrack& t = recording_.block->tracks[size_t(track)];
    t.machine = machine;
    t.setup = setup;
    std::memset(t.name, 0, sizeof t.name);
    if (name) std::strncpy(t.name, name, kReplayNameSize - 1);
}

void CReplayBank::RecordFrame(int frame, int track, const CReplayFrame& car) {
    if (!ValidFrame(frame) || !ValidTrack(track)) return;
    CReplayHeader& h = recording_.block->header;
    if (uint32_t(frame) > uint32_t(h.lastFrame)) h.lastFrame = frame;
    recording_.block->tracks[size_t(track)].frames[size_t(frame)] = car;
    int& used = recording_.usedFrames[size_t(track)];
    used = std::max(used, frame + 1);
}

void CReplayBank::SetHeaderPair(int32_t a, int32_t b) {
    recording_.block->header.totalA = a;
    recording_.block->header.totalB = b;
}

void CReplayBank::SetLapTime(int lap, int32_t value, int32_t second) {
    if (!ValidLap(lap)) return;
    recording_.block->header.lapTimes[lap] = value;
    recording_.block->header.lapSeconds[lap] = second;
}

void CReplayBank::SetSplitTime(int lap, int32_t value, int32_t second) {
    if (!ValidLap(lap)) return;
    recording_.block->header.splitTimes[lap] = value;
    recording_.block->header.splitSeconds[lap] = second;
}

void CReplayBank::MarkRecordingComplete() { recording_.block->header.valid = 1; }

void CReplayBank::CopyRecordingToPlayback() {
    playback_.block->header = recording_.block->header;
    for (int i = 0; i < kReplayTracks; ++i) CopyTrack(playback_, recording_, i);
}

bool CReplayBank::GetTrackInfo(int track, int& machine, int& setup, char (&name)[kReplayNameSize]) const {
    if (!ValidTrack(track)) return false;
    const CReplayTrack& t = playback_.block->tracks[size_t(track)];
    machine = t.machine;
    setup = t.setup;
    std::memcpy(name, t.name, kReplayNameSize);
    name[kReplayNameSize - 1] = '\0';
    return true;
}

int CReplayBank::GetFrameInput(int frame, int track, CReplayFrame& car) const {
    if (!ValidFrame(frame) || !ValidTrack(track)) return 0;
    const CReplayFrame& f = playback_.block->tracks[size_t(track)].frames[size_t(frame)];
    std::memcpy(car.buttons, f.buttons, sizeof car.buttons);
    car.steering = f.steering;
    car.throttle = f.throttle;
    car.brake = f.brake;
    return 1;
}

int CReplayBank::GetFramePosition(int frame, int track, CReplayFrame& car) const {
    if (!ValidFrame(frame) || !ValidTrack(track)) return 0;
    const CReplayFrame& f = playback_.block->tracks[size_t(track)].frames[size_t(frame)];
    car.x = f.x;
    car.z = f.z;
    return 1;
}

int CReplayBank::GetFrameExtra(int frame, int track, CReplayFrame& car) const {
    if (!ValidFrame(frame) || !ValidTrack(track)) return 0;
    car.yaw = playback_.block->tracks[size_t(track)].frames[size_t(frame)].yaw;
    return 1;
}

void CReplayBank::GetTotalTimes(int32_t& a, int32_t& b) const {
    a = playback_.block->header.totalA;
    b = playback_.block->header.totalB;
}

bool CReplayBank::GetLapTime(int lap, int32_t& value, int32_t& second) const {
    if (!ValidLap(lap)) return false;
    value = playback_.block->header.lapTimes[lap];
    second = playback_.block->header.lapSeconds[lap];
    return true;
}

bool CReplayBank::SumLapTimes(int n, bool useSplit, int32_t& sum, int32_t& second) const {
    const CReplayHeader& h = playback_.block->header;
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

platform::SaveResult CReplayBank::SaveReplay(int slot) {
    const std::string name = FormatReplayFileName(slot);
    CReplayHeader& h = recording_.block->header;
    if (name.empty() || h.carCount < 1 || h.carCount > kReplayTracks) {
        errno = EINVAL;
        return platform::SaveResult::Failed;
    }
    h.word0 = 0;
    h.version = kReplayVersion;

    // A failed or interrupted write keeps the old replay.
    platform::SaveResult saved = platform::SaveResult::Failed;
    int error = EINVAL;
    {
        platform::DurableFile file(name);
        uint8_t header[kReplayHeaderSize];
        bool written = WriteHeader(h, header) && file.Write(header);
        for (int i = 0; written && i < h.carCount; ++i)
            written = WriteTrack(recording_.block->tracks[size_t(i)], *io_) && file.Write(*io_);
        if (written) saved = file.Commit();
        if (file.Error() != 0) error = file.Error();
    }
    if (saved != platform::SaveResult::Saved) errno = error;
    return saved;
}

namespace {

class FileReplaySource final : public CReplaySource {
public:
    explicit FileReplaySource(std::FILE* file) : file_(file) {}

    bool Read(uint64_t offset, std::span<uint8_t> out) override {
        if (offset > uint64_t(LONG_MAX) || std::fseek(file_, long(offset), SEEK_SET) != 0) return false;
        return std::fread(out.data(), 1, out.size(), file_) == out.size();
    }
    uint64_t Size() override {
        if (std::fseek(file_, 0, SEEK_END) != 0) return 0;
        const long end = std::ftell(file_);
        return end < 0 ? 0 : uint64_t(end);
    }

private:
    std::FILE* file_;
};

uint64_t TrackOffset(int track) { return kReplayHeaderSize + uint64_t(track) * kReplayTrackSize; }

}  // namespace

bool CReplayBank::LoadReplay(int slot, bool headerOnly, ReplayTarget target) {
    const std::string name = FormatReplayFileName(slot);
    if (name.empty()) return false;
    FilePtr file(std::fopen(name.c_str(), "rb"));
    if (!file) return false;
    FileReplaySource source(file.get());
    return LoadReplay(source, headerOnly, target);
}

bool CReplayBank::LoadReplay(CReplaySource& source, bool headerOnly, ReplayTarget target) {
    CReplayBlock& scratch = *scratch_.block;
    std::array<uint8_t, kReplayTrackSize>& io = *io_;
    CReplayHeader& h = scratch.header;
    uint8_t header[kReplayHeaderSize];
    if (!source.Read(0, header)) return false;
    if (!ReadHeader(header, h) || !HeaderAcceptable(h)) return false;

    // A header-only load lists a file from its track heads (every head is checked and the file
    // must hold every track, so the list shows only what a whole load accepts), or, for the
    // attract demo's scan, reads all eight tracks into the playback block.
    const bool listing = target == ReplayTarget::Listing;
    const bool withFrames = !(headerOnly && listing);
    const int tracks = !headerOnly ? h.carCount : listing ? 1 : kReplayTracks;
    if (withFrames) {
        // The file must hold every track whole, but a playback reads only frames 0 to the last
        // frame recorded (a race uses a few thousand of the 100,000): only those are read.
        if (source.Size() < TrackOffset(tracks)) return false;
        const size_t used = kReplayTrackHeadSize + (size_t(h.lastFrame) + 1) * kReplayFrameSize;
        const std::span<uint8_t> bytes = std::span(io).first(used);
        for (int i = 0; i < tracks; ++i) {
            if (!source.Read(TrackOffset(i), bytes)) return false;
            CReplayTrack& track = scratch.tracks[size_t(i)];
            int& usedFrames = scratch_.usedFrames[size_t(i)];
            ByteReader r(bytes);
            ReadTrackHead(r, track);
            ReadTrackFrames(bytes.subspan(kReplayTrackHeadSize), track, usedFrames);
            // Every track read is committed, so every one is checked: the demo scan reads eight
            // tracks even from a one-car file that goes on past its own track.
            if (!r.ok()) return false;
            if (!TrackHeadAcceptable(track) || !FramesAcceptable(track, usedFrames)) return false;
        }
    } else {
        for (int i = 0; i < h.carCount; ++i) {
            const std::span<uint8_t> head(io.data(), kReplayTrackHeadSize);
            if (!source.Read(TrackOffset(i), head)) return false;
            ByteReader r(head);
            ReadTrackHead(r, scratch.tracks[size_t(i)]);
            if (!r.ok() || !TrackHeadAcceptable(scratch.tracks[size_t(i)])) return false;
        }
        if (source.Size() < TrackOffset(h.carCount)) return false;
    }

    Held& held = Target(target);
    CReplayBlock& block = *held.block;
    block.header = h;
    block.header.valid = 1;
    for (int i = 0; i < tracks; ++i) {
        if (withFrames) {
            CopyTrack(held, scratch_, i);
        } else {
            CReplayTrack& t = block.tracks[size_t(i)];
            const CReplayTrack& s = scratch.tracks[size_t(i)];
            t.word = s.word;
            t.machine = s.machine;
            t.setup = s.setup;
            std::memcpy(t.name, s.name, kReplayNameSize);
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
        const CReplayHeader& h = listing_.block->header;
        row.machine = listing_.block->tracks[0].machine;
        std::memcpy(row.name, listing_.block->tracks[0].name, kReplayNameSize);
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
