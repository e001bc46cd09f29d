// A race recorded into the replay bank, saved and loaded again, drives a ghost: the ghost's car
// follows the recorded track exactly and passes the same gates.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "race/replay_bank.h"
#include "tests/race/racer_field.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(ReplayGhost, RecordedRaceDrivesAGhostAlongTheSameTrack) {
    ScopedTempDir dir;
    // 900 steps are recorded, as frames 0 to 899.
    constexpr int kCourse = 0, kSteps = 900;
    auto field = std::make_unique<race_test::RacerField>();
    ASSERT_TRUE(field->SetUp(kCourse, 1, 3));

    auto bank = std::make_unique<CReplayBank>();
    // The race is course 0, game mode 0 (eight cars) and three rounds. Each slot's track carries
    // its racer's machine type and setup 1.
    bank->BeginRecording(kCourse, 0, 3);
    for (int slot = 0; slot < kRacerCount; ++slot)
        bank->SetTrackInfo(slot, field->racers[slot].MachineType(), 1, "CPU");
    for (int f = 0; f < kSteps; ++f) {
        field->Step();
        // Each frame is recorded after its step, so frame f holds the state that step f produced.
        for (int slot = 0; slot < kRacerCount; ++slot) bank->RecordFrame(f, slot, field->racers[slot].RecordFrame());
    }
    bank->MarkRecordingComplete();
    ASSERT_EQ(bank->SaveReplay(11), platform::SaveResult::Saved);

    auto viewer = std::make_unique<CReplayBank>();
    ASSERT_TRUE(viewer->LoadReplay(11, false, ReplayTarget::Playback));
    // The record count is the last frame index, 899.
    ASSERT_EQ(viewer->GetRecordCount(), kSteps - 1);

    // The ghost of slot 3 starts where slot 3 started and takes everything from its track.
    constexpr int kTrack = 3;
    const CCourseData& data = GetCourseData(kCourse);
    const CGridSlot grid = StartGridSlot(data, kTrack);
    auto ghost = std::make_unique<CRacer>();
    // The ghost takes the recorded machine, replay control and the field's checkpoints and gates,
    // and tracks its gates with its own updates.
    ghost->Init(field->race, viewer->Playback().tracks[kTrack].machine, kTrack, nullptr, kControlReplay, 3,
                grid.position, grid.yaw, field->line.checkpoints.data(), field->line.checkpointCount,
                field->line.gates.data(), field->line.gateCount);
    for (int f = 0; f < kSteps; ++f) {
        CReplayFrame frame{};
        // For each frame, the recorded inputs drive Update, then the recorded position overwrites
        // the simulated one. That overwrite is what lets the final pose match exactly.
        ASSERT_EQ(viewer->GetFrameInput(f, kTrack, frame), 1);
        ghost->ApplyReplayInput(frame);
        ghost->Update();
        viewer->GetFramePosition(f, kTrack, frame);
        viewer->GetFrameExtra(f, kTrack, frame);
        ghost->ApplyReplayPosition(frame);
    }

    const CCar& original = field->racers[kTrack].GetCar();
    const CCar& follower = ghost->GetCar();
    // The last position applied is frame 899, which is the original car's final position, so exact
    // equality holds.
    EXPECT_EQ(follower.position.x, original.position.x);
    EXPECT_EQ(follower.position.z, original.position.z);
    EXPECT_EQ(follower.heading, original.heading);
    EXPECT_GT(original.progress.currentGate, 10) << "the recorded car went somewhere";
    // The ghost counts gates itself, and the test allows it to differ from the original by one
    // gate.
    EXPECT_LE(std::abs(follower.progress.currentGate - original.progress.currentGate), 1);
}

}  // namespace
