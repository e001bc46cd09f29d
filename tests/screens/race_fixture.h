#pragma once
// A race screen run in-process without a window: services that record what the race asks of
// sound, music and files, the scene set up as a menu would set it, and steps run the way the main
// loop runs them (controls, the screen's update, the camera, the previous input kept).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/game_options.h"
#include "core/input.h"
#include "core/scene_state.h"
#include "race/best_time_table.h"
#include "race/race_hooks.h"
#include "tests/support/race_entry.h"
#include "race/replay_bank.h"
#include "screens/race/camera.h"
#include "screens/menu_widgets.h"
#include "screens/race/race_network.h"
#include "screens/race/race_scene.h"
#include "screens/race/race_services.h"
#include "screens/race/race_state.h"

namespace race_test {

class RecordingRaceServices final : public CRaceServices {
public:
    std::vector<int> cues;
    std::vector<int> music;  // PlayMusic indices, in order
    int records = 0, saves = 0, mutes = 0, resumes = 0;
    int64_t now = 1'700'000'000;
    const char* damagedFile = nullptr;        // what LoadRaceResources answers
    std::vector<const char*> reportedDamage;  // ReportDamagedRaceData's files

    void PlayCue(int effect) override { cues.push_back(effect); }
    void MuteCues() override { ++mutes; }
    void UnmuteCues() override {}
    void ResetLoopedSounds() override {}
    void StartLoopedSound(int) override {}
    void SetLoopedSoundValue(int, int) override {}
    void UpdateLoopedSounds() override {}
    void PauseLoopedSounds() override {}
    void ResumeLoopedSounds() override { ++resumes; }
    void StopLoopedSounds() override {}
    void PlayMusic(int index, int, int) override { music.push_back(index); }
    void StopMusic() override {}
    void StopAllMusic() override {}
    void FadeOutMusic(int) override {}
    void SetUserMusicChoice(int) override {}
    void ShowLoadingPicture(int, int) override {}
    const char* LoadRaceResources(int, int, std::span<const int>) override { return damagedFile; }
    void ReportDamagedRaceData(const char* file) override { reportedDamage.push_back(file); }
    void UnloadRaceResources(int, int) override {}
    int64_t Now() override { return now; }
    void WriteRecord() override { ++records; }
    void SaveGame() override { ++saves; }

    bool Played(int cue) const { return std::find(cues.begin(), cues.end(), cue) != cues.end(); }
};

// A peer session that is there and running; tests override what their players do.
class ActiveSession : public CRaceNetwork {
public:
    bool HasSession() const override { return true; }
    bool IsSessionActive() const override { return true; }
};

class RaceScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateReplayBank();
        SetRaceServices(&services);
        SetRaceNetwork(nullptr);
        RaceTestSwitches() = {};
        savedOptions_ = GameOptions();
        savedAllTime_ = AllTimeTable();
        savedThisWeek_ = ThisWeekTable();
        savedLastWeek_ = LastWeekTable();
        savedWeekStart_ = WeekStartWord();
        ResetAllRecordTables();
        GameOptions().SetRounds(0);
        GameOptions().SetDifficulty(1);
        GameOptions().SetViewMode(4);
        ReleaseKeys();
        SavePreviousInput();
        ResetSceneState();
    }
    void TearDown() override {
        SetRaceServices(nullptr);
        SetRaceNetwork(nullptr);
        SetRaceHooks(nullptr);
        RaceTestSwitches() = {};
        GameOptions() = savedOptions_;
        AllTimeTable() = savedAllTime_;
        ThisWeekTable() = savedThisWeek_;
        LastWeekTable() = savedLastWeek_;
        WeekStartWord() = savedWeekStart_;
        ReleaseKeys();
        SavePreviousInput();
    }

    // The race set-up words as a menu writes them, then the enter handler.
    void Enter(int scene, int course, int machine, int gameMode, int raceType) {
        EnterRaceScene(scene, course, machine, gameMode, raceType);
    }

    static void ReleaseKeys() {
        std::memset(InputState().keys, 0, sizeof InputState().keys);
        InputState().joy = {};
    }

    // One fixed step with these keys held (the previous step's keys are kept as the loop keeps them).
    void Step(std::initializer_list<int> held = {}) { Step(std::vector<int>(held)); }
    void Step(const std::vector<int>& held) {
        ReleaseKeys();
        for (int key : held) InputState().keys[key] = 0x80;
        MapControls();
        if (SceneState().phase == kPhaseUpdate) UpdateRaceScene();
        UpdateCamera();
        SavePreviousInput();
    }
    // A key pressed for one step and released in the next.
    void Press(int key) {
        Step({key});
        Step();
    }
    void Steps(int count) {
        for (int i = 0; i < count; ++i) Step();
    }
    // Steps until the phase is reached or the screen leaves; false after limit steps.
    bool RunUntilPhase(int phase, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (RaceState().phase == phase) return true;
            if (SceneState().phase != kPhaseUpdate) return false;
            Step();
        }
        return RaceState().phase == phase;
    }

    RecordingRaceServices services;

private:
    CGameOptions savedOptions_;
    CBestTimeTable savedAllTime_, savedThisWeek_, savedLastWeek_;
    int32_t savedWeekStart_ = 0;
};

}  // namespace race_test
