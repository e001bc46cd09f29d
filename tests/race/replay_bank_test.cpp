// The replay bank: recording bounds, the file layout byte for byte, refused files leaving the bank
// as it was, listing and the attract demo's rotation.

#include "race/replay_bank.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "core/byte_io.h"
#include "tests/support/temp_dir.h"

namespace {

// Each frame carries its track and frame number in buttons 0 and 3, steering, x, z and yaw, so a
// misplaced frame shows up in a byte comparison. For track 5, frame 10, steering is 1.25, x is 10
// and yaw is 1.25.
CReplayFrame MakeFrame(int track, int frame) {
    CReplayFrame f{};
    f.buttons[0] = uint8_t(track);
    f.buttons[3] = uint8_t(frame);
    f.steering = 0.25f * float(track);
    f.throttle = 1.0f;
    f.brake = 0.5f;
    f.x = float(frame);
    f.y = 2.0f;
    f.z = -float(track);
    f.yaw = 0.125f * float(frame);
    return f;
}

// A finished recording: course 4, eight cars (game mode 0) or one (game mode 1), frames 0..last.
void Record(CReplayBank& bank, int gameMode, int last, int machineBase = 3) {
    // The arguments are course 4, the game mode and 3 rounds, which the header holds at offsets
    // 24, 12 and 16.
    bank.BeginRecording(4, gameMode, 3);
    const int cars = gameMode == 0 ? kReplayTracks : 1;
    for (int t = 0; t < cars; ++t) {
        // Track t gets machine machineBase + t and setup 2, and only track 0 is named PLAYER.
        bank.SetTrackInfo(t, machineBase + t, 2, t == 0 ? "PLAYER" : "CPU");
        for (int f = 0; f <= last; ++f) bank.RecordFrame(f, t, MakeFrame(t, f));
    }
    bank.SetHeaderPair(5000, 4321);
    for (int lap = 0; lap < 3; ++lap) {
        // Lap n gets time 1000 + n and seconds 40 + n. Split n gets time 2000 + n and seconds 60 +
        // n. The layout test reads these values back.
        bank.SetLapTime(lap, 1000 + lap, 40 + lap);
        bank.SetSplitTime(lap, 2000 + lap, 60 + lap);
    }
    bank.MarkRecordingComplete();
}

// Reads the little-endian 32-bit word at the given byte offset.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t offset) { return LoadLe32(bytes.data() + offset); }

// Compares every frame of every track byte for byte, with the block headers left out.
bool SameTracks(const CReplayBlock& a, const CReplayBlock& b) { return std::memcmp(&a.tracks, &b.tracks, sizeof a.tracks) == 0; }

// This process's resident anonymous memory (heap and the like), in bytes.
long ResidentAnonymousBytes() {
    // RssAnon is reported in kB after its 8-character key. std::stol skips the spaces and stops at
    // the unit, and the result is scaled to bytes. The function returns -1 when the field is not
    // found.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("RssAnon:")) return std::stol(line.substr(8)) * 1024;
    return -1;
}

// Each test runs in its own temporary directory, and the bank lives on the heap because its blocks
// are far too large for the stack.
class ReplayBankTest : public ::testing::Test {
protected:
    ScopedTempDir dir_;
    std::unique_ptr<CReplayBank> bank_ = std::make_unique<CReplayBank>();
};

// A file is a 320-byte header followed by eight tracks of 3,200,024 bytes each. A track is a
// 24-byte track header plus 100,000 frames of 32 bytes, so the total is 320 + 8 × 3,200,024 =
// 25,600,512.
TEST_F(ReplayBankTest, EightCarRaceFileHasTheLayoutAndLoadsBack) {
    Record(*bank_, 0, 299);
    ASSERT_EQ(bank_->SaveReplay(7), platform::SaveResult::Saved);
    const std::vector<uint8_t> file = ReadFileBytes("replay07.dat");
    ASSERT_EQ(file.size(), 25'600'512u);

    EXPECT_EQ(Word(file, 0), 0u);
    // Offset 4 holds 123, and a file carrying 122 there is refused in a later test.
    EXPECT_EQ(Word(file, 4), 123u);
    EXPECT_EQ(file[8], 1);
    EXPECT_EQ(Word(file, 12), 0u);    // game mode
    EXPECT_EQ(Word(file, 16), 3u);    // rounds
    EXPECT_EQ(Word(file, 20), 8u);    // car count
    EXPECT_EQ(Word(file, 24), 4u);    // course
    EXPECT_EQ(Word(file, 28), 5000u);
    EXPECT_EQ(Word(file, 32), 4321u);
    // Lap times start at offset 36, lap seconds at 100, split times at 164 and split seconds at
    // 228, with sixteen 4-byte entries each. So 36 + 4 × 2 is lap 2's time, 1002.
    EXPECT_EQ(Word(file, 36 + 4 * 2), 1002u);
    EXPECT_EQ(Word(file, 100 + 4 * 1), 41u);
    EXPECT_EQ(Word(file, 164), 2000u);
    EXPECT_EQ(Word(file, 228 + 4 * 2), 62u);
    // Offset 292 holds the last frame index, 299 for frames 0..299. Every byte after it up to the
    // first track is zero.
    EXPECT_EQ(Word(file, 292), 299u);
    for (size_t i = 296; i < 320; ++i) EXPECT_EQ(file[i], 0) << i;

    // Track 5 starts after the header and five whole tracks.
    const size_t track5 = 320 + 5 * 3'200'024;
    EXPECT_EQ(Word(file, track5), 1u);
    EXPECT_EQ(Word(file, track5 + 4), 8u);  // machine 3 + 5
    EXPECT_EQ(Word(file, track5 + 8), 2u);
    // The name fills the track-header bytes from 12 up to the first frame at 24.
    EXPECT_STREQ(reinterpret_cast<const char*>(&file[track5 + 12]), "CPU");
    // Within a frame, the four button bytes come first, then steering at 4, throttle at 8, x at 16
    // and yaw at 28.
    const size_t frame10 = track5 + 24 + 10 * 32;
    EXPECT_EQ(file[frame10], 5);
    EXPECT_EQ(file[frame10 + 3], 10);
    EXPECT_EQ(Word(file, frame10 + 4), std::bit_cast<uint32_t>(1.25f));
    EXPECT_EQ(Word(file, frame10 + 16), std::bit_cast<uint32_t>(10.0f));
    EXPECT_EQ(Word(file, frame10 + 28), std::bit_cast<uint32_t>(1.25f));

    auto loadedOwner = std::make_unique<CReplayBank>();
    CReplayBank& loaded = *loadedOwner;
    ASSERT_TRUE(loaded.LoadReplay(7, false, ReplayTarget::Playback));
    EXPECT_TRUE(loaded.IsValid());
    // The record count is the last frame index, 299, not the 300 frames stored.
    EXPECT_EQ(loaded.GetRecordCount(), 299);
    EXPECT_EQ(loaded.GetWord4(), 3);
    // The first track car is track 0's machine, which is machineBase, 3.
    EXPECT_EQ(loaded.GetFirstTrackCar(), 3);
    int machine = 0, setup = 0;
    char name[kReplayNameSize];
    ASSERT_TRUE(loaded.GetTrackInfo(0, machine, setup, name));
    EXPECT_STREQ(name, "PLAYER");
    for (int t : {0, 7}) {
        for (int f : {0, 150, 299}) {
            CReplayFrame got{};
            // Each getter returns 1 when the frame and the track lie inside the block.
            ASSERT_EQ(loaded.GetFrameInput(f, t, got), 1);
            ASSERT_EQ(loaded.GetFramePosition(f, t, got), 1);
            ASSERT_EQ(loaded.GetFrameExtra(f, t, got), 1);
            CReplayFrame want = MakeFrame(t, f);
            want.y = 0.0f;  // height is not played back
            EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << t << " " << f;
        }
    }
}

// A one-car time-trial file is the header plus a single track. Loading it over an eight-car
// playback replaces the header and track 0, and leaves tracks 1 to 7 from the first file.
TEST_F(ReplayBankTest, TimeTrialRestoresItsTrackAndKeepsTheOtherPlaybackTracks) {
    Record(*bank_, 0, 9, 0);
    ASSERT_EQ(bank_->SaveReplay(0), platform::SaveResult::Saved);
    Record(*bank_, 1, 19, 10);
    ASSERT_EQ(bank_->SaveReplay(1), platform::SaveResult::Saved);
    EXPECT_EQ(ReadFileBytes("replay01.dat").size(), 320u + 3'200'024u);

    auto loadedOwner = std::make_unique<CReplayBank>();
    CReplayBank& loaded = *loadedOwner;
    ASSERT_TRUE(loaded.LoadReplay(0, false, ReplayTarget::Playback));
    ASSERT_TRUE(loaded.LoadReplay(1, false, ReplayTarget::Playback));
    EXPECT_EQ(loaded.GetFirstTrackCar(), 10);
    EXPECT_EQ(loaded.GetRecordCount(), 19);
    EXPECT_EQ(loaded.Playback().tracks[1].machine, 1);  // from the eight-car file
}

// Every spoiled copy of a good eight-car file must fail the playback load and leave the bank
// unchanged. The bank keeps slot 3's first track car (2), last frame (4) and frame data.
TEST_F(ReplayBankTest, RefusedFilesLeaveTheBankAsItWas) {
    Record(*bank_, 0, 4);
    ASSERT_EQ(bank_->SaveReplay(2), platform::SaveResult::Saved);
    const std::vector<uint8_t> good = ReadFileBytes("replay02.dat");
    const size_t track0 = 320;

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        bool inFrames = false;  // the list reads no frames: such a file is listed, never loaded
    };
    // Header rules: game mode 0 needs eight cars and mode 1 refuses eight, modes 2 and 3 refuse a
    // single car, and mode 4 is unknown. Out-of-range course, rounds and last frame are refused,
    // the last track's machine is checked as well as the first, and the name must end inside its
    // field.
    const Case kCases[] = {
        {"version", [](auto& b) { StoreLe32(&b[4], 122); }},
        {"race with one car", [](auto& b) { StoreLe32(&b[20], 1); }},
        {"trial with eight cars", [](auto& b) { StoreLe32(&b[12], 1); }},
        {"unknown game mode", [](auto& b) { StoreLe32(&b[12], 4); }},
        {"network race of one car", [](auto& b) { StoreLe32(&b[12], 2); StoreLe32(&b[20], 1); }},
        {"network guest of one car", [](auto& b) { StoreLe32(&b[12], 3); StoreLe32(&b[20], 1); }},
        {"car count past the block", [](auto& b) { StoreLe32(&b[20], 9); }},
        {"course 12", [](auto& b) { StoreLe32(&b[24], 12); }},
        {"course -1", [](auto& b) { StoreLe32(&b[24], uint32_t(-1)); }},
        {"rounds 6", [](auto& b) { StoreLe32(&b[16], 6); }},
        {"last frame 100000", [](auto& b) { StoreLe32(&b[292], 100'000); }},
        {"last frame -1", [](auto& b) { StoreLe32(&b[292], uint32_t(-1)); }},
        {"machine 15", [&](auto& b) { StoreLe32(&b[track0 + 4], 15); }},
        {"machine of the last track", [&](auto& b) { StoreLe32(&b[track0 + 7 * 3'200'024 + 4], uint32_t(-2)); }},
        {"unterminated name", [&](auto& b) { std::memset(&b[track0 + 12], 'A', kReplayNameSize); }},
        {"NaN throttle", [&](auto& b) { StoreLe32(&b[track0 + 24 + 3 * 32 + 8], 0x7FC00000u); }, true},
        {"infinite yaw", [&](auto& b) { StoreLe32(&b[track0 + 24 + 28], 0x7F800000u); }, true},
        {"position far off", [&](auto& b) { StoreLe32(&b[track0 + 24 + 16], std::bit_cast<uint32_t>(3.0e7f)); }, true},
        {"short header", [](auto& b) { b.resize(319); }},
        {"short track", [](auto& b) { b.resize(b.size() - 1); }},
        {"empty", [](auto& b) { b.clear(); }},
    };

    auto bankOwner = std::make_unique<CReplayBank>();
    CReplayBank& bank = *bankOwner;
    Record(*bank_, 0, 4, 2);
    bank_->SaveReplay(3);
    ASSERT_TRUE(bank.LoadReplay(3, false, ReplayTarget::Playback));
    const CReplayFrame before = bank.Playback().tracks[0].frames[4];
    for (const Case& c : kCases) {
        std::vector<uint8_t> bytes = good;
        c.spoil(bytes);
        WriteFileBytes("replay02.dat", bytes);
        // A spoiled header fails both loads, while a spoiled frame passes the listing load because
        // that load reads no frames.
        EXPECT_FALSE(bank.LoadReplay(2, false, ReplayTarget::Playback)) << c.what;
        EXPECT_EQ(bank.LoadReplay(2, true, ReplayTarget::Listing), c.inFrames) << c.what;
        // The refused loads never touch the playback block, whose contents still come from slot 3.
        EXPECT_EQ(bank.GetFirstTrackCar(), 2) << c.what;
        EXPECT_EQ(bank.Playback().header.lastFrame, 4) << c.what;
        EXPECT_EQ(std::memcmp(&bank.Playback().tracks[0].frames[4], &before, sizeof before), 0) << c.what;
        bank.BuildReplayList();
        // The list marks an unlistable slot with machine -1, and files with only frame faults
        // still appear in it.
        EXPECT_EQ(bank.GetListRow(2).machine == -1, !c.inFrames) << c.what;
    }
    EXPECT_FALSE(bank.LoadReplay(40, false, ReplayTarget::Playback));  // no such file
    EXPECT_FALSE(bank.LoadReplay(100, false, ReplayTarget::Playback));
}

// The demo scan reads eight tracks whatever the car count says: a one-car file followed by seven
// more tracks is read whole, and the tracks past its own must pass the same checks.
TEST_F(ReplayBankTest, ScanChecksEveryTrackItReads) {
    Record(*bank_, 0, 4, 2);
    ASSERT_EQ(bank_->SaveReplay(0), platform::SaveResult::Saved);
    std::vector<uint8_t> bytes = ReadFileBytes("replay00.dat");
    StoreLe32(&bytes[12], 1);  // a time trial of one car ...
    StoreLe32(&bytes[20], 1);
    const size_t track3 = 320 + 3 * 3'200'024;
    StoreLe32(&bytes[track3 + 4], 99);  // ... whose fourth (extra) track names no machine
    WriteFileBytes("replay00.dat", bytes);

    auto bankOwner = std::make_unique<CReplayBank>();
    CReplayBank& bank = *bankOwner;
    // With the scan flag set, the load reads all eight tracks, finds machine 99 on track 3 and
    // refuses the file.
    EXPECT_FALSE(bank.LoadReplay(0, true, ReplayTarget::Playback));
    // Slot 0 is the only file in this directory, so the scan finds nothing it can play.
    EXPECT_FALSE(bank.ScanReplaySlots());
    // The refusal left track 3 just as a fresh bank has it.
    EXPECT_EQ(bank.Playback().tracks[3].machine, 0);
    EXPECT_TRUE(bank.LoadReplay(0, false, ReplayTarget::Playback)) << "a whole load reads only its one track";
    EXPECT_EQ(bank.Playback().tracks[3].machine, 0);
}

// Frame indices outside 0..99,999 and tracks outside 0..7 are ignored by recording and by every
// getter.
TEST_F(ReplayBankTest, RecordingAndPlaybackIgnoreIndicesOutsideTheBlock) {
    bank_->BeginRecording(0, 0, 1);
    const CReplayFrame f = MakeFrame(1, 1);
    bank_->RecordFrame(100'000, 0, f);
    bank_->RecordFrame(-1, 0, f);
    bank_->RecordFrame(5, 8, f);
    bank_->RecordFrame(5, -1, f);
    // None of the four calls stored anything, so the last frame is still 0.
    EXPECT_EQ(bank_->Recording().header.lastFrame, 0);
    bank_->RecordFrame(12, 0, f);
    bank_->RecordFrame(3, 0, f);  // an earlier frame does not lower the count
    EXPECT_EQ(bank_->Recording().header.lastFrame, 12);
    bank_->CopyRecordingToPlayback();

    CReplayFrame car = MakeFrame(2, 2);
    const CReplayFrame untouched = car;
    for (auto [frame, track] : {std::pair{100'000, 0}, {-1, 0}, {0, 8}, {0, -1}}) {
        EXPECT_EQ(bank_->GetFrameInput(frame, track, car), 0);
        EXPECT_EQ(bank_->GetFramePosition(frame, track, car), 0);
        EXPECT_EQ(bank_->GetFrameExtra(frame, track, car), 0);
    }
    // The failed getters left the caller's frame untouched.
    EXPECT_EQ(std::memcmp(&car, &untouched, sizeof car), 0);
    int machine = 0, setup = 0;
    char name[kReplayNameSize];
    EXPECT_FALSE(bank_->GetTrackInfo(8, machine, setup, name));
}

// Lap and split entries 0 to 15 are stored, while lap 16 and split -1 are ignored.
TEST_F(ReplayBankTest, LapEntriesAreBoundedAndAllClearedOnReset) {
    bank_->BeginRecording(0, 0, 5);
    for (int lap = 0; lap < kReplayLapEntries; ++lap) {
        bank_->SetLapTime(lap, 100 * (lap + 1), lap);
        bank_->SetSplitTime(lap, 10 * (lap + 1), 50 + lap);
    }
    bank_->SetLapTime(16, 9, 9);
    bank_->SetSplitTime(-1, 9, 9);
    bank_->CopyRecordingToPlayback();

    // SumLapTimes(n, split) adds lap times 0..n-1, then adds split n when split is true and lap n
    // otherwise. The second output is split n's seconds with split, or lap n + 1's seconds
    // without. For example, {2, true} gives 100 + 200 + 30 = 330 with second 52. The call fails
    // when the needed entry would be 16 or n is outside 0..15.
    struct Case { int n; bool split; bool ok; int32_t sum; int32_t second; };
    const Case kCases[] = {
        {0, true, true, 10, 50},     // split 0 alone
        {2, true, true, 100 + 200 + 30, 52},
        {0, false, true, 100, 1},    // lap 0, second of lap 1
        {14, false, true, 100 * 15 * 16 / 2, 15},
        {15, false, false, 0, 0},    // the second would be entry 16
        {15, true, true, 100 * 15 * 16 / 2 + 160, 65},
        {16, true, false, 0, 0},
        {-1, true, false, 0, 0},
    };
    for (const Case& c : kCases) {
        int32_t sum = 0, second = 0;
        EXPECT_EQ(bank_->SumLapTimes(c.n, c.split, sum, second), c.ok) << c.n << c.split;
        EXPECT_EQ(sum, c.sum) << c.n << c.split;
        EXPECT_EQ(second, c.second) << c.n << c.split;
    }
    // A refused GetLapTime leaves its value output at -7.
    int32_t value = -7, second = -7;
    EXPECT_FALSE(bank_->GetLapTime(16, value, second));
    EXPECT_EQ(value, -7);

    // Beginning a new recording zeroes every lap, lap-second, split and split-second entry.
    bank_->BeginRecording(0, 0, 5);
    const CReplayHeader& h = bank_->Recording().header;
    for (int lap = 0; lap < kReplayLapEntries; ++lap) {
        EXPECT_EQ(h.lapTimes[lap], 0);
        EXPECT_EQ(h.lapSeconds[lap], 0);
        EXPECT_EQ(h.splitTimes[lap], 0);
        EXPECT_EQ(h.splitSeconds[lap], 0);
    }
}

// Slot 4 holds a time trial, slot 42 a race, and slot 43 a 3-byte file that lists with machine -1.
// Slot 0 has no file and lists with rounds -1 and totalB 0.
TEST_F(ReplayBankTest, ListShowsLoadableFilesAndDemoCyclesThroughThem) {
    auto otherOwner = std::make_unique<CReplayBank>();
    CReplayBank& other = *otherOwner;
    EXPECT_FALSE(other.LoadNextReplay());  // no files at all

    Record(*bank_, 1, 2, 9);
    ASSERT_EQ(bank_->SaveReplay(4), platform::SaveResult::Saved);   // a time trial
    Record(*bank_, 0, 2, 6);
    ASSERT_EQ(bank_->SaveReplay(42), platform::SaveResult::Saved);
    WriteFileBytes("replay43.dat", {1, 2, 3});

    other.BuildReplayList();
    EXPECT_EQ(other.GetListRow(4).machine, 9);
    EXPECT_EQ(other.GetListRow(4).gameMode, 1);
    EXPECT_STREQ(other.GetListRow(4).name, "PLAYER");
    EXPECT_EQ(other.GetListRow(42).machine, 6);
    EXPECT_EQ(other.GetListRow(42).course, 4);
    // totalA is the first value of the header pair, 5000.
    EXPECT_EQ(other.GetListRow(42).totalA, 5000);
    EXPECT_EQ(other.GetListRow(43).machine, -1);
    EXPECT_EQ(other.GetListRow(0).rounds, -1);
    EXPECT_EQ(other.GetListRow(0).totalB, 0);

    // The scan needs one eight-car file; the demo then plays every loadable slot in turn.
    for (auto [machine, next] : {std::pair{9, 5}, {6, 43}, {9, 5}}) {
        ASSERT_TRUE(other.LoadNextReplay());
        EXPECT_EQ(other.GetFirstTrackCar(), machine);
        EXPECT_EQ(other.DemoSlot(), next);
    }
}

// Blocks that held more frames before (a longer race recorded, a longer file loaded) come out of
// a shorter recording, copy or load holding exactly what a fresh bank would.
TEST_F(ReplayBankTest, ShorterRecordingsCopiesAndLoadsReplaceEveryFrameOfLongerOnes) {
    // A 1000-frame race goes to slot 0, and a 10-frame race with machines 5 to 12 goes to slot 1.
    Record(*bank_, 0, 999);
    ASSERT_EQ(bank_->SaveReplay(0), platform::SaveResult::Saved);
    auto freshOwner = std::make_unique<CReplayBank>();
    Record(*freshOwner, 0, 9, 5);
    ASSERT_EQ(freshOwner->SaveReplay(1), platform::SaveResult::Saved);

    // A recording reset clears the controls of every frame and keeps positions and yaw.
    ASSERT_TRUE(bank_->LoadReplay(0, false, ReplayTarget::Playback));
    // This recording reuses the recording block, which still holds 1000 frames from the first
    // Record call.
    Record(*bank_, 0, 9, 5);
    // Frame 999 lies past the new 10 frames: its buttons and throttle are cleared and its x of 999
    // remains.
    const CReplayFrame& stale = bank_->Recording().tracks[7].frames[999];
    EXPECT_EQ(stale.buttons[0] | stale.buttons[3], 0);
    EXPECT_EQ(stale.throttle, 0.0f);
    EXPECT_EQ(stale.x, 999.0f);
    bank_->CopyRecordingToPlayback();
    // The copy moves every frame, stale ones included, so playback equals recording byte for byte.
    EXPECT_TRUE(SameTracks(bank_->Playback(), bank_->Recording()));

    // The short file over the long one, as a whole load and as the demo scan's.
    auto reference = std::make_unique<CReplayBank>();
    // A fresh bank that loads only the short file shows what the tracks should hold.
    ASSERT_TRUE(reference->LoadReplay(1, false, ReplayTarget::Playback));
    for (bool scan : {false, true}) {
        auto bank = std::make_unique<CReplayBank>();
        ASSERT_TRUE(bank->LoadReplay(0, false, ReplayTarget::Playback));
        // Both the whole load and the scan load must clear frames past the short file's last one,
        // so frame 500 of track 2 reads x 0 instead of 500.
        ASSERT_TRUE(bank->LoadReplay(1, scan, ReplayTarget::Playback));
        EXPECT_TRUE(SameTracks(bank->Playback(), reference->Playback())) << scan;
        EXPECT_EQ(bank->Playback().tracks[2].frames[500].x, 0.0f) << scan;
    }
}

// The four blocks are 100 MB; a bank that recorded and copied a race of several minutes keeps
// only the frames it used resident.
TEST_F(ReplayBankTest, BankKeepsOnlyTheFramesARaceUsedResident) {
    // Freeing the fixture's bank first keeps its memory out of the baseline.
    bank_.reset();
    const long before = ResidentAnonymousBytes();
    ASSERT_GT(before, 0);
    auto bank = std::make_unique<CReplayBank>();
    // 7,200 frames over six minutes is 20 frames a second, and eight tracks × 7,200 × 32 bytes is
    // about 1.8 MB per block.
    Record(*bank, 0, 7'199);  // six minutes of eight cars
    bank->CopyRecordingToPlayback();
    const long grown = ResidentAnonymousBytes() - before;
    // The recording and playback blocks together must add less resident memory than two blocks'
    // full size, so the untouched frames must not become resident.
    EXPECT_LT(grown, long(2 * sizeof(CReplayBlock))) << "of " << 4 * sizeof(CReplayBlock) << " bytes";
}

}  // namespace
