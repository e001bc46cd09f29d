#pragma once
// The replay bank: every race is recorded step by step (per car and frame: buttons, steering,
// throttle, brake, position, yaw) into the recording block; a finished recording is played back,
// saved to "replay%02d.dat" (slots 00-99), loaded again for viewing or as a ghost, listed on the
// slot screens and cycled as the attract demo. The bank is made once at start-up and never during
// a race. A file is read into a scratch block and checked whole before any of it reaches the
// playback or listing block, so a refused file leaves the bank as it was.
//
// The four blocks take 100 MB of address space but a race uses the first few thousand frames of
// each track: the blocks come zero-filled from the system, and the bank knows per block and track
// how many leading frames may hold anything but zero bytes. Resets and copies stop there and a
// file's zero frames past it are not written, so frames no run used never become resident.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "core/zeroed_block.h"
#include "platform/durable_file.h"

constexpr int kReplayTracks = 8;
constexpr int kReplayFrames = 100'000;
constexpr int kReplaySlots = 100;
constexpr int kReplayLapEntries = 16;
constexpr int kReplayVersion = 123;
constexpr int kReplayNameSize = 12;
constexpr int kReplayCourses = 12;
constexpr int kReplayMachines = 15;
constexpr int kReplayMaxRounds = 5;

// File layout: a 320-byte header, then one 3,200,024-byte track per car (a 24-byte head and
// 100,000 frames of 32 bytes).
constexpr size_t kReplayHeaderSize = 320;
constexpr size_t kReplayFrameSize = 32;
constexpr size_t kReplayTrackHeadSize = 24;
constexpr size_t kReplayTrackSize = kReplayTrackHeadSize + size_t(kReplayFrames) * kReplayFrameSize;
static_assert(kReplayTrackSize == 3'200'024);
static_assert(kReplayHeaderSize + kReplayTracks * kReplayTrackSize == 25'600'512);

// One car in one step. The race screen copies between these and its cars.
struct CReplayFrame {
    uint8_t buttons[4];  // 0 or 1 each; buttons[0] also carries kReplayComputerFlag
    float steering;  // radians
    float throttle;
    float brake;
    float x, y, z;
    float yaw;
};

// Set in buttons[0] of a frame whose controls the computer chose (a computer car, or the player's
// car after the goal), so that playback drives the car as the race did. Files written before the
// flag existed have it clear everywhere and play as they always did.
constexpr uint8_t kReplayComputerFlag = 0x80;

struct CReplayHeader {
    int32_t word0;
    int32_t version;
    uint8_t valid;     // 1: a complete recording or a loaded file
    int32_t gameMode;
    int32_t rounds;    // the laps setting of the race
    int32_t carCount;  // 1 when the game mode is not 0, else 8
    int32_t course;
    int32_t totalA, totalB;
    int32_t lapTimes[kReplayLapEntries];
    int32_t lapSeconds[kReplayLapEntries];
    int32_t splitTimes[kReplayLapEntries];
    int32_t splitSeconds[kReplayLapEntries];
    int32_t lastFrame;  // the highest frame index recorded
};

struct CReplayTrack {
    int32_t word;
    int32_t machine;
    int32_t setup;
    char name[kReplayNameSize];
    std::array<CReplayFrame, kReplayFrames> frames;
};

struct CReplayBlock {
    CReplayHeader header;
    std::array<CReplayTrack, kReplayTracks> tracks;
};

// One row of the slot list; a slot without a readable file has -1 and zeros.
struct CReplayListRow {
    int32_t machine;
    int32_t course;
    char name[kReplayNameSize];
    int32_t gameMode;
    int32_t rounds;
    int32_t totalA, totalB;
};

enum class ReplayTarget { Playback = 0, Listing = 1 };

// Where a replay file's bytes come from: the slot's file, or memory.
class CReplaySource {
public:
    virtual ~CReplaySource() = default;
    // Fills out with the bytes at offset; false when the file holds fewer.
    virtual bool Read(uint64_t offset, std::span<uint8_t> out) = 0;
    virtual uint64_t Size() = 0;
};

// "replay%02d.dat"; slots outside 0-99 give an empty name.
std::string FormatReplayFileName(int slot);

class CReplayBank {
public:
    CReplayBank();  // every block reset, the demo index 0

    void ResetAll();

    // Recording (the race screen). Track indices outside 0-7, lap indices outside 0-15 and frame
    // indices outside 0-99,999 are ignored.
    void BeginRecording(int course, int gameMode, int rounds);
    void SetTrackInfo(int track, int machine, int setup, const char* name);
    void RecordFrame(int frame, int track, const CReplayFrame& car);
    void SetHeaderPair(int32_t a, int32_t b);
    void SetLapTime(int lap, int32_t value, int32_t second);
    void SetSplitTime(int lap, int32_t value, int32_t second);
    void MarkRecordingComplete();
    void CopyRecordingToPlayback();

    // Playback. Out-of-range indices give 0/false and leave the outputs alone.
    int GetWord4() const { return playback_.block->header.rounds; }
    int GetFirstTrackCar() const { return playback_.block->tracks[0].machine; }
    int GetFirstTrackSetup() const { return playback_.block->tracks[0].setup; }
    bool GetTrackInfo(int track, int& machine, int& setup, char (&name)[kReplayNameSize]) const;
    // Buttons, steering, throttle and brake.
    int GetFrameInput(int frame, int track, CReplayFrame& car) const;
    // x and z only: the car finds its own height on the ground.
    int GetFramePosition(int frame, int track, CReplayFrame& car) const;
    int GetFrameExtra(int frame, int track, CReplayFrame& car) const;  // yaw
    void GetTotalTimes(int32_t& a, int32_t& b) const;
    bool GetLapTime(int lap, int32_t& value, int32_t& second) const;
    // useSplit: laps 0..n-1 plus split n, split second n; else laps 0..n, lap second n+1.
    bool SumLapTimes(int n, bool useSplit, int32_t& sum, int32_t& second) const;
    int GetRecordCount() const { return playback_.block->header.lastFrame; }
    bool IsValid() const { return playback_.block->header.valid != 0; }
    const CReplayListRow& GetListRow(int slot) const;

    const CReplayBlock& Playback() const { return *playback_.block; }
    const CReplayBlock& Recording() const { return *recording_.block; }
    const CReplayBlock& Listing() const { return *listing_.block; }

    // Files in the working directory. A failed save keeps the slot's old file; unless Saved,
    // errno tells why.
    platform::SaveResult SaveReplay(int slot);
    bool LoadReplay(int slot, bool headerOnly, ReplayTarget target);
    // The same load from any source: the file's checks, and a refused file changes nothing.
    bool LoadReplay(CReplaySource& source, bool headerOnly, ReplayTarget target);
    bool ScanReplaySlots();
    bool LoadNextReplay();
    void BuildReplayList();
    int DemoSlot() const { return demoSlot_; }

private:
    // A block and, per track, how many leading frames may hold anything but zero bytes.
    struct Held {
        ZeroedBlock<CReplayBlock> block;
        std::array<int, kReplayTracks> usedFrames{};
    };
    Held& Target(ReplayTarget target) { return target == ReplayTarget::Playback ? playback_ : listing_; }
    static void Reset(Held& held);
    static void CopyTrack(Held& to, const Held& from, int track);  // its head and frames

    Held playback_;
    Held recording_;
    Held listing_;
    Held scratch_;  // a file is read and checked here before it is committed
    ZeroedBlock<std::array<uint8_t, kReplayTrackSize>> io_;  // one track's bytes on their way to or from a file
    std::array<CReplayListRow, kReplaySlots> list_;
    int demoSlot_ = 0;
};

// The one bank, made at start-up (CreateReplayBank) and kept for the run; null before.
CReplayBank* ReplayBank();
void CreateReplayBank();
void DestroyReplayBank();
