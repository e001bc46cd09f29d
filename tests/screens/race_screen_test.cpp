// The race screen's step: the countdown, laps and their bonuses, the goal and the time-over, the
// timers' limit, the pause menu, the championship's points, standings and ending, and the end of
// a replay, run in-process with recording services.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "net/net_player_table.h"
#include "render/render_frame.h"
#include "render/top_notice.h"
#include "screens/race/race_network_peer.h"
#include "screens/race/race_positions.h"
#include "screens/race/race_tables.h"
#include "tests/screens/race_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace {

// The race screen with a recorded race of eight cars in the playback block.
class RaceScreenTest : public race_test::RaceScreenTest {
protected:
    void RecordPlayback(int steps) {
        Enter(kSceneRace, 4, 2, kGameEightCars, kRaceSingle);
        Steps(steps);
        ReplayBank()->CopyRecordingToPlayback();
    }
};

constexpr int kCourse = 4;
constexpr int kMachine = 2;

// The local car just behind the start line, coasting onto it: the next step crosses the line.
// linePasses is how often it has passed the line before; inOrder says whether every checkpoint
// of the lap was passed.
void PlaceBeforeLine(int linePasses, bool inOrder) {
    const CRaceState& r = RaceState();
    const CCourseData& data = GetCourseData(SceneState().race.course);
    const int start = r.line.checkpoints[0].gate;
    const int n = int(data.points.size());
    const CCoursePoint& s = data.points[size_t(start)];
    const CCoursePoint& p = data.points[size_t((start + n - 1) % n)];
    const Vec3 dir = Normalized(Vec3{s.x - p.x, 0, s.z - p.z});
    CCar& car = Racers()[size_t(LocalSlot())].GetCar();
    car.position = car.previousPosition = Vec3{s.x, s.y, s.z} - dir * 4.0f;
    car.heading = car.courseHeading = std::atan2(-dir.x, -dir.z);
    car.speed = 60;
    CCourseProgress& pr = car.progress;
    pr.laps = linePasses;
    pr.started = 1;
    pr.currentGate = (start + n - 1) % n;
    pr.previousGate = (start + n - 2) % n;
    pr.nextCheckpoint = inOrder ? 0 : 1;
    pr.gatesRun = linePasses > 0 ? n - 1 : 0;  // round the course since its last pass
}

void StartRacing() {
    RaceState().phase = kRaceRacing;
    RaceState().countdown = -200;
}

TEST_F(RaceScreenTest, CountdownShowsItsDigitsAndTheRaceStartsOneStepPastZero) {
    Enter(kSceneRace, kCourse, kMachine, kGameEightCars, kRaceSingle);
    const CRaceState& r = RaceState();
    EXPECT_EQ(SceneState().phase, kPhaseUpdate);
    EXPECT_EQ(r.phase, kRaceCountdown);
    EXPECT_EQ(r.countdownDigit, -1);
    EXPECT_TRUE(services.Played(27)) << "the start jingle on entry";

    // step of the countdown: digit shown after it
    struct Case {
        int step, digit;
    };
    const Case cases[] = {{59, -1}, {60, 3}, {119, 3}, {120, 2}, {180, 1}, {239, 1}, {240, 0}};
    int done = 0;
    for (const Case& c : cases) {
        Steps(c.step - done);
        done = c.step;
        EXPECT_EQ(r.countdownDigit, c.digit) << "after step " << c.step;
        EXPECT_EQ(r.phase, kRaceCountdown) << "after step " << c.step;
    }
    EXPECT_EQ(std::count(services.cues.begin(), services.cues.end(), 86), 3);
    EXPECT_TRUE(services.Played(85));
    EXPECT_TRUE(services.music.empty()) << "the race music waits for the start";
    const Vec3 grid = r.grid[0].position;
    EXPECT_FLOAT_EQ(Racers()[0].GetCar().position.x, grid.x) << "held on the grid";

    Step();
    EXPECT_EQ(r.phase, kRaceRacing);
    EXPECT_EQ(services.music, std::vector<int>{10000}) << "the course's music starts with the race";
    Steps(88);
    EXPECT_EQ(r.countdownDigit, 0);
    Step();
    EXPECT_EQ(r.countdownDigit, -1) << "the start sign goes 90 steps after it came";
}

// A race whose models or textures did not load whole never starts: the file is reported, and the
// steps after it run no countdown, play nothing and move no car, in every race screen.
TEST_F(RaceScreenTest, ARaceWhoseDataDidNotLoadNeverStarts) {
    for (const int scene : {kSceneRace, kSceneAttractDemo}) {
        services = {};
        services.damagedFile = "data/data155.dat";
        Enter(scene, 0, kMachine, kGameEightCars, kRaceSingle);
        const CRaceState& r = RaceState();
        EXPECT_EQ(services.reportedDamage, std::vector<const char*>{services.damagedFile}) << scene;
        EXPECT_EQ(SceneState().phase, kPhaseUpdate) << "entered once: the damage is not reported again";
        const Vec3 start = Racers()[0].GetCar().position;
        Steps(600);
        EXPECT_EQ(r.phase, kRaceHalted) << scene;
        EXPECT_TRUE(services.cues.empty() && services.music.empty()) << scene;
        EXPECT_EQ(Racers()[0].GetCar().position.z, start.z) << scene;
        EXPECT_EQ(services.reportedDamage.size(), 1u) << scene;
    }
}

TEST_F(RaceScreenTest, LapsAddTheirBonusesAndOnlyValidLapsCount) {
    enum Bonus { kNone, kLap, kCheckpoint };
    struct Case {
        int linePasses;  // before this one; 0: the pass from the grid
        bool inOrder;
        int lapsDone, cue;  // cue 0: none
        bool banner;
        Bonus bonus;
    };
    const Case cases[] = {
        {1, true, 1, 82, true, kLap},            // a lap
        {1, false, 0, 84, true, kCheckpoint},    // a checkpoint missed: no lap, the smaller bonus
        {0, true, 0, 0, false, kNone},           // the grid's pass: the time limit covers the first lap
    };
    for (const Case& c : cases) {
        Enter(kSceneRace, kCourse, kMachine, kGameOneCar, kRaceChampionship);
        CRaceState& r = RaceState();
        ASSERT_GE(r.line.checkpointCount, 2) << "the course has a checkpoint besides the line";
        StartRacing();
        r.remainingTime = 1000;
        r.lapFrames[0] = 2000;
        services.cues.clear();
        PlaceBeforeLine(c.linePasses, c.inOrder);
        Step();
        const CCourseData& data = GetCourseData(kCourse);
        EXPECT_EQ(r.lapsDone, c.lapsDone) << "passes " << c.linePasses << " in order " << c.inOrder;
        const int bonus = c.bonus == kLap ? data.lapBonus : c.bonus == kCheckpoint ? data.checkpointBonus : 0;
        EXPECT_EQ(r.remainingTime, 999 + bonus) << "passes " << c.linePasses << " in order " << c.inOrder;
        EXPECT_EQ(r.lapBannerTimer, c.banner ? 89 : 0) << "90, less the step's own";
        EXPECT_EQ(services.cues, c.cue ? std::vector<int>{c.cue} : std::vector<int>{});
        if (c.cue == 82) {
            EXPECT_EQ(r.lapBannerKind, 1);
            EXPECT_EQ(r.lapRecord[0], 1) << "the first lap under three minutes is the course's best";
            EXPECT_EQ(AllTimeTable()[kCourse][CBestTimeTable::kLapFrames], 2001);
        } else if (c.cue == 84) {
            EXPECT_EQ(r.lapBannerKind, 0);
            EXPECT_EQ(r.invalidLapFrames[0], 2001);
            Step();
            EXPECT_EQ(r.lapFrames[0], 2002) << "an invalid lap's time runs on";
        }
    }
}

TEST_F(RaceScreenTest, GoalWritesTheRecordAndTimeOverInTheSameStepWins) {
    struct Case {
        int remaining;  // before the step of the last line pass
        int phase;
    };
    for (const Case c : {Case{500, kRaceGoal}, Case{1, kRaceTimeOver}}) {
        Enter(kSceneRace, kCourse, kMachine, kGameEightCars, kRaceSingle);
        CRaceState& r = RaceState();
        StartRacing();
        r.validLapBonus = 0;  // a course that gives no time for the last lap
        r.remainingTime = c.remaining;
        r.lapsDone = r.lapsTotal - 1;
        r.totalFrames = 9000;
        r.lapFrames[size_t(r.lapsDone)] = 3000;
        PlaceBeforeLine(r.lapsTotal, true);
        Step();
        EXPECT_EQ(r.lapsDone, r.lapsTotal);
        EXPECT_EQ(r.phase, c.phase) << "remaining " << c.remaining;
        EXPECT_EQ(services.records, 1) << "the record is written at every goal";
        EXPECT_EQ(r.recordFlag, 1) << "the first race under nine minutes enters the table";
        EXPECT_EQ(ReplayBank()->Recording().header.totalA, 9001);
        EXPECT_EQ(services.music.back(), c.phase == kRaceGoal ? 166 : 150);
        services.records = 0;
    }
}

TEST_F(RaceScreenTest, TimersStopAtTenMinutesAndTheClockAtZero) {
    Enter(kSceneRace, kCourse, kMachine, kGameOneCar, kRaceChampionship);
    CRaceState& r = RaceState();
    StartRacing();
    r.totalFrames = 35'999;
    r.lapFrames[0] = 35'998;
    r.remainingTime = 3;
    Steps(2);
    EXPECT_EQ(r.totalFrames, 36'000);
    EXPECT_EQ(r.lapFrames[0], 36'000);
    EXPECT_EQ(r.remainingTime, 1);
    Step();
    EXPECT_EQ(r.totalFrames, 36'000);
    EXPECT_EQ(r.remainingTime, 0);
    EXPECT_EQ(r.phase, kRaceTimeOver);
    Step();
    EXPECT_EQ(r.remainingTime, 0) << "counting never takes the clock below zero";
}

TEST_F(RaceScreenTest, PauseMenuOffersItsItemsAndCarriesOutTheChoice) {
    struct Case {
        int scene, gameMode, raceType;
        int downs;  // cursor moves before the confirm
        PauseItem item;
    };
    const Case cases[] = {
        {kSceneRace, kGameOneCar, kRaceChampionship, 0, PauseItem::Resume},
        {kSceneRace, kGameOneCar, kRaceChampionship, 1, PauseItem::Retry},
        {kSceneRace, kGameOneCar, kRaceChampionship, 2, PauseItem::Quit},
        {kSceneRace, kGameOneCar, kRaceChampionship, 3, PauseItem::Resume},  // wraps
        {kSceneRace, kGameEightCars, kRaceSingle, 1, PauseItem::Retry},
        {kSceneRace, kGameEightCars, kRaceChampionship, 1, PauseItem::Quit},  // championship: two items
        {kSceneReplayFile, kGameEightCars, kRaceSingle, 1, PauseItem::Quit},
    };
    RecordPlayback(400);
    for (const Case& c : cases) {
        SceneState().race.round = 4;
        SceneState().race.points[3] = 12;
        Enter(c.scene, kCourse, kMachine, c.gameMode, c.raceType);
        CRaceState& r = RaceState();
        Steps(10);
        Press(key::Return);
        ASSERT_EQ(r.phase, kRacePause) << "scene " << c.scene;
        EXPECT_EQ(r.resumePhase, kRaceCountdown);
        EXPECT_EQ(PauseMenuItems(), c.gameMode == kGameEightCars && c.raceType != kRaceSingle ? 2
                                    : c.scene == kSceneReplayFile                            ? 2
                                                                                             : 3);
        const int countdown = r.countdown;
        for (int i = 0; i < c.downs; ++i) Press(key::Down);
        EXPECT_EQ(r.countdown, countdown) << "the race stands still while paused";
        EXPECT_EQ(PauseMenuItem(r.pauseCursor), c.item);
        Press(key::Return);
        EXPECT_EQ(services.resumes, 1) << "the paused loops play again after any choice";
        switch (c.item) {
        case PauseItem::Resume:
            EXPECT_EQ(r.phase, kRaceCountdown);
            EXPECT_EQ(SceneState().phase, kPhaseUpdate);
            break;
        case PauseItem::Retry:
            EXPECT_EQ(SceneState().phase, kPhaseLeave);
            EXPECT_EQ(SceneState().next, c.scene);
            EXPECT_EQ(r.restartFlag, 1);
            break;
        case PauseItem::Quit:
            EXPECT_EQ(SceneState().phase, kPhaseLeave);
            EXPECT_EQ(SceneState().next, 1);
            EXPECT_EQ(SceneState().race.points[3], PauseMenuItems() == 2 ? 0 : 12)
                << "quitting the two-item menu clears the round record";
            break;
        }
        services.resumes = 0;
    }
}

TEST_F(RaceScreenTest, NoPauseInNetworkRacesOrTheEnding) {
    race_test::ActiveSession network;
    SetRaceNetwork(&network);
    Enter(kSceneRace, kCourse, kMachine, kGameNetworkHost, kRaceSingle);
    Steps(2);
    EXPECT_EQ(RaceState().phase, kRaceCountdown) << "every player ready: the countdown";
    Press(key::Return);
    EXPECT_EQ(RaceState().phase, kRaceCountdown);
    SetRaceNetwork(nullptr);

    RecordPlayback(300);
    Enter(kSceneEnding, kCourse, kMachine, kGameEightCars, kRaceChampionship);
    Press(key::Return);
    EXPECT_EQ(SceneState().phase, kPhaseUpdate);
    EXPECT_EQ(RaceState().phase, kRaceCountdown);
}

// Result banner, race results, standings, save menu: points by place, the standing and final rank
// computed by the step, and the next round; the ninth round leads to the ending.
TEST_F(RaceScreenTest, ChampionshipAddsPointsAndTheNinthRoundLeadsToTheEnding) {
    ScopedTempDir dir;
    for (const int round : {3, 8}) {
        CRaceSetup& setup = SceneState().race;
        setup.round = round;
        for (int32_t& points : setup.points) points = 0;
        setup.points[7] = 14;  // the leader
        setup.points[5] = 1;
        Enter(kSceneRace, 0, kMachine, kGameEightCars, kRaceChampionship);
        EXPECT_EQ(setup.course, kChampionshipCourses[size_t(round)]) << "the course comes from the round";
        CRaceState& r = RaceState();
        r.phase = kRaceResultBanner;
        r.places = {0, 1, 2, 3, 4, 5, 6, 7};
        Steps(64);
        EXPECT_EQ(r.hudAlpha, 0x80000000u) << "the banner's tint stops at half";
        Press(key::Space);
        ASSERT_EQ(r.phase, kRaceResults);
        const std::array<int, 8> expected = {10, 6, 4, 3, 2, 2, 0, 14};
        for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(setup.points[slot], expected[size_t(slot)]) << "slot " << slot;
        EXPECT_EQ(services.music.back(), 145);

        Steps(200);
        EXPECT_EQ(r.phase, kRaceResults) << "the table stays until a confirm";
        EXPECT_EQ(r.fadeColour, 0xFFFFFFFFu);
        Press(key::Space);
        ASSERT_TRUE(RunUntilPhase(kRaceStandings, 100));
        EXPECT_EQ(r.standings[0], 1) << "slot 7 alone has more points";
        EXPECT_EQ(r.standings[4], 5) << "equal points share a standing";
        EXPECT_EQ(r.standings[5], 5);
        EXPECT_EQ(r.standings[6], 7);
        EXPECT_EQ(setup.finalRank, 1);
        EXPECT_EQ(setup.finalPoints, 10);

        Steps(70);
        Press(key::Space);
        ASSERT_TRUE(RunUntilPhase(kRaceSaveReplay, 100));
        Press(key::Return);  // row 0: no save
        Steps(60);
        EXPECT_EQ(SceneState().phase, kPhaseLeave);
        if (round < 8) {
            EXPECT_EQ(SceneState().next, kSceneRace);
            EXPECT_EQ(setup.round, round + 1);
            EXPECT_EQ(setup.points[7], 14);
        } else {
            EXPECT_EQ(SceneState().next, kSceneEnding);
            EXPECT_EQ(r.restartFlag, 1);
            EXPECT_EQ(setup.round, 0) << "the round record is cleared";
            EXPECT_EQ(setup.points[7], 0);
            EXPECT_EQ(setup.finalRank, 1) << "the final rank stays for the ending";
        }
        ExitRaceScene();
        EXPECT_GE(services.saves, 1) << "leaving the race saves the game";
    }
}

// A replay that cannot be written (no room: a file size limit fails the write) is not reported as
// saved: the slot keeps its old file, the menu stays up and says so, and "NO SAVE" then goes on.
TEST_F(RaceScreenTest, AReplayThatCannotBeSavedKeepsTheSlotAndTheMenu) {
    ScopedTempDir dir;
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    WriteFileBytes(FormatReplayFileName(0), old);
    Enter(kSceneRace, 4, 2, kGameOneCar, kRaceSingle);
    Steps(10);
    EnterSaveMenu();
    CRaceState& r = RaceState();
    Press(key::Down);  // row 1: DATA00
    {
        ScopedFileSizeLimit noRoom(4'096);
        Press(key::Return);
        Steps(50);
    }
    EXPECT_EQ(r.phase, kRaceSaveReplay) << "the menu stays up";
    EXPECT_EQ(r.replaySaved, 0);
    EXPECT_EQ(TopNoticeText(), "REPLAY NOT SAVED TO DATA00 - FILE TOO LARGE");
    EXPECT_EQ(r.menuChosen, -1) << "a row can be chosen again";
    EXPECT_EQ(ReadFileBytes(FormatReplayFileName(0)), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1)
        << "no temporary file is left";

    Press(key::Up);  // row 0: NO SAVE
    Press(key::Return);
    Steps(50);
    EXPECT_EQ(r.phase, kRaceRetry) << "the time trial goes on to its retry menu";
    ClearTopNotice();
}

TEST_F(RaceScreenTest, EndingRunsTheStaffRollUnlocksAndReturnsToTheTitle) {
    RecordPlayback(2800);
    SceneState().race.finalRank = 0;
    services.music.clear();
    Enter(kSceneEnding, 4, 2, kGameEightCars, kRaceChampionship);
    const CRaceState& r = RaceState();
    EXPECT_EQ(r.endingWinner, 1);
    EXPECT_EQ(services.music, std::vector<int>{164});
    EXPECT_EQ(services.mutes, 1) << "the ending mutes the race's cues";
    const StaffRollLine& first = StaffRollLineOf(0);
    Steps(first.to);
    EXPECT_EQ(r.staffAlpha[0], 0xFFFFFFFFu) << "the first line shows in its window";
    EXPECT_EQ(r.staffAlpha[1], 0x00FFFFFFu);
    Steps(2701 - first.to);
    EXPECT_EQ(SceneState().phase, kPhaseUpdate);
    EXPECT_TRUE(GameOptions().IsUnlockedB(2)) << "the machine of the recorded race";
    EXPECT_EQ(r.hudAlpha, 0xFF000000u) << "the closing fade";
    Step();
    EXPECT_EQ(SceneState().phase, kPhaseLeave) << "past step 2700 the ending returns to the title";
    EXPECT_EQ(SceneState().next, 1);
}

TEST_F(RaceScreenTest, ReplayEndsAtItsRecordCount) {
    Enter(kSceneRace, kCourse, kMachine, kGameOneCar, kRaceChampionship);
    Steps(300);
    ReplayBank()->CopyRecordingToPlayback();
    const int count = ReplayBank()->GetRecordCount();
    ASSERT_EQ(count, 299);
    Enter(kSceneReplayFile, kCourse, kMachine, kGameOneCar, kRaceChampionship);
    for (int step = 0; step < count; ++step) {
        Step();
        ASSERT_EQ(SceneState().phase, kPhaseUpdate) << "step " << step;
    }
    Step();
    EXPECT_EQ(SceneState().phase, kPhaseLeave);
    EXPECT_EQ(SceneState().next, 1);
}

TEST_F(RaceScreenTest, TableFadeEndsOnlyAfterAConfirm) {
    for (const int phase : {kRaceResults, kRaceNetworkResults}) {
        Enter(kSceneRace, kCourse, kMachine, kGameEightCars, kRaceSingle);
        EnterTablePhase(phase);
        Steps(600);
        EXPECT_EQ(RaceState().phase, phase) << "no end without a confirm";
        Press(key::Z);
        Steps(70);
        if (phase == kRaceResults)
            EXPECT_EQ(RaceState().phase, kRaceSaveReplay) << "a single race goes on to the save menu";
        else
            EXPECT_EQ(SceneState().phase, kPhaseLeave) << "the network results end the race";
    }
}

TEST_F(RaceScreenTest, ThirtyTwoLapsKeepEveryLapAndTheReplayTheFirstSixteen) {
    GameOptions().SetRounds(5);
    Enter(kSceneRace, kCourse, kMachine, kGameOneCar, kRaceChampionship);
    CRaceState& r = RaceState();
    ASSERT_EQ(r.lapsTotal, 32);
    StartRacing();
    r.remainingTime = 100000;
    for (int lap = 0; lap < 32; ++lap) {
        r.lapFrames[size_t(lap)] = 1000 + lap;
        PlaceBeforeLine(lap + 1, true);
        Step();
        ASSERT_EQ(r.lapsDone, lap + 1);
    }
    EXPECT_EQ(r.phase, kRaceGoal);
    EXPECT_EQ(r.lapFrames[31], 1032);
    const CReplayHeader& header = ReplayBank()->Recording().header;
    EXPECT_EQ(header.lapTimes[15], 1016);
    EXPECT_EQ(header.rounds, 5);
}

TEST(RacePositions, ScoreOrdersCarsAndTheNearerToTheNextGateWinsATie) {
    std::array<CRaceStanding, 8> cars{};
    for (int i = 0; i < 5; ++i) cars[size_t(i)] = {true, false, 0, true, 2, 10, 100};
    cars[1].point = 11;                          // further on
    cars[2].distanceToNext = 40;                 // same point, nearer its next gate: ahead of 0
    cars[3].finished = true;                     // finished second: ahead of all running
    cars[3].finishPlace = 1;
    cars[4].laps = 3;                            // a lap ahead
    std::array<int32_t, 8> places{};
    const auto firstFive = [&] { return std::vector<int32_t>(places.begin(), places.begin() + 5); };
    ASSERT_TRUE(ComputeRacePlaces(cars, places));
    EXPECT_EQ(firstFive(), (std::vector<int32_t>{4, 2, 3, 0, 1}));

    cars[2].distanceToNext = 100;  // equal in everything: the lower slot first
    ASSERT_TRUE(ComputeRacePlaces(cars, places));
    EXPECT_EQ(firstFive(), (std::vector<int32_t>{3, 2, 4, 0, 1}));

    cars[0].point = -1;
    places = {7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_FALSE(ComputeRacePlaces(cars, places)) << "a car driven here without a course point stores nothing";
    EXPECT_EQ(places[0], 7);

    // A remote car without one ranks behind every car with one, even a lap ahead and finished;
    // two such cars keep their order among themselves.
    cars[0].drivenHere = false;
    cars[3].drivenHere = false;
    cars[3].point = -1;
    ASSERT_TRUE(ComputeRacePlaces(cars, places));
    EXPECT_EQ(firstFive(), (std::vector<int32_t>{4, 1, 2, 3, 0}));
}

// What the network sends is checked before it is used: a machine of 15, a course point of 1023,
// a race option past the laps table.
TEST_F(RaceScreenTest, NetworkValuesOutOfRangeAreClamped) {
    class BadPeers final : public race_test::ActiveSession {
    public:
        int RaceOption() const override { return 7; }
        CRaceNetSlot Slot(int slot) const override {
            CRaceNetSlot s;
            s.active = slot < 2;
            s.machine = 15;
            s.pointIndex = 1023;
            s.mode = 9;
            return s;
        }
    } network;
    SetRaceNetwork(&network);
    Enter(kSceneRace, kCourse, kMachine, kGameNetworkHost, kRaceSingle);
    const CRaceState& r = RaceState();
    EXPECT_EQ(r.lapsTotal, 32);
    EXPECT_EQ(r.slotKinds[1], kControlRemote);
    EXPECT_EQ(r.carTypes[1], 14);
    EXPECT_EQ(r.slotKinds[2], kControlEmpty);
    Steps(300);
    EXPECT_EQ(Racers()[1].GetCar().progress.currentGate, -1) << "point 1023 names no gate";
}

constexpr uint32_t kHostId = 100, kGuestId = 200;

// The host's table of a session of two: this machine the host in slot 0, a guest in slot 1.
void SeatHostAndGuest(CNetPlayerTable& table) {
    table.Reset();
    table.SetSlotPlayer(0, kHostId);
    table.SetSlotPlayer(1, kGuestId);
    table.SetLocalPlayerId(kHostId);
    table.SetSessionActive(true);
}

// Whatever a guest's status blocks say, the host ranks the cars and records its own finish: a
// guest whose blocks give its car no point of this course (none yet, one past the course) or are
// dropped for a value no car can have is ranked behind the host, as an honest guest standing on
// the grid is.
TEST_F(RaceScreenTest, NetworkHostRanksAndFinishesWhateverAGuestSends) {
    struct Case {
        const char* what;
        int32_t point;  // kGridPoint: the point behind the line
        float x, speed;
    };
    constexpr int32_t kGridPoint = -2;
    const Case cases[] = {
        {"no point", -1, 0, 0},
        {"a point past the course", 1022, 0, 0},
        {"x = 1e30", kGridPoint, 1e30f, 0},
        {"speed 2000", kGridPoint, 0, 2000},
        {"standing on the grid", kGridPoint, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNetPlayerTable table{};
        SeatHostAndGuest(table);
        const auto network = MakePeerRaceNetwork(table);
        SetRaceNetwork(network.get());
        RaceTestSwitches().laps = 1;
        Enter(kSceneRace, kCourse, kMachine, kGameNetworkHost, kRaceSingle);
        const CRaceState& r = RaceState();
        Step();  // waiting for the players
        ASSERT_EQ(r.places[0], 1) << "the grid puts the host second";
        StartRacing();

        CNetPlayerTable guest{};
        guest.Reset();
        CRaceNetStatus status;
        const int gateCount = r.line.gateCount;
        status.pointIndex = c.point == kGridPoint ? (r.line.checkpoints[0].gate + gateCount - 1) % gateCount : c.point;
        ASSERT_LT(r.line.gateCount, 1022);
        const Vec3 grid = r.grid[1].position;
        status.x = c.x != 0 ? c.x : grid.x;
        status.z = grid.z;
        status.speed = c.speed;
        MakePeerRaceNetwork(guest)->PackCarStatus(status);
        table.ApplyPlayerMessage(kGuestId, guest.GetPackedWord());

        PlaceBeforeLine(1, true);  // the host's last pass of the line
        Step();
        EXPECT_EQ(r.places[0], 0) << "the host";
        EXPECT_EQ(r.places[1], 1) << "the guest";
        EXPECT_EQ(r.finished[0], 1) << "the host's finish is recorded";
        EXPECT_EQ(r.finished[1], 0);
        EXPECT_EQ(r.phase, kRaceGoal);
        Step();  // the status block holds the places of the step before
        EXPECT_EQ(table.GetPackedWord()[8], 0x10) << "the places the host sends: slot 0 first, slot 1 second";
        SetRaceNetwork(nullptr);
    }
}

// Races of 16 and 32 laps take 17 and 33 line passes. A guest that has made them all and finished
// is ahead of a host still on its fourth lap: the host, which alone ranks the cars, puts it first
// and tells everyone so in its status block.
TEST_F(RaceScreenTest, NetworkHostRanksAGuestThatFinishedSixteenOrThirtyTwoLapsFirst) {
    for (const int option : {4, 5}) {
        SCOPED_TRACE(option);
        CNetPlayerTable table{};
        SeatHostAndGuest(table);
        table.hostRaceOption = option;
        const auto network = MakePeerRaceNetwork(table);
        SetRaceNetwork(network.get());
        Enter(kSceneRace, kCourse, kMachine, kGameNetworkHost, kRaceSingle);
        const CRaceState& r = RaceState();
        ASSERT_EQ(r.lapsTotal, option == 4 ? 16 : 32);
        StartRacing();
        PlaceBeforeLine(3, true);

        // The guest's machine packs its status block and the host's table receives it.
        CNetPlayerTable guest{};
        guest.Reset();
        CRaceNetStatus status;
        status.laps = r.lapsTotal + 1;
        status.finished = 1;
        status.started = 1;
        status.place = 1;
        status.pointIndex = r.line.checkpoints[0].gate;
        MakePeerRaceNetwork(guest)->PackCarStatus(status);
        table.ApplyPlayerMessage(kGuestId, guest.GetPackedWord());
        Steps(3);

        EXPECT_EQ(r.places[1], 0) << "the guest";
        EXPECT_EQ(r.places[0], 1) << "the host";
        EXPECT_EQ(r.finished[1], 1);
        EXPECT_EQ(table.GetPackedWord()[8], 0x01) << "the places the host sends: slot 0 second, slot 1 first";
        SetRaceNetwork(nullptr);
    }
}

TEST_F(RaceScreenTest, LostSessionWhileWaitingDropsTheRace) {
    class LostSession final : public CRaceNetwork {
    public:
        bool HasSession() const override { return true; }
        bool AllSlotsReady() const override { return false; }
    } network;
    SetRaceNetwork(&network);
    Enter(kSceneRace, kCourse, kMachine, kGameNetworkGuest, kRaceSingle);
    EXPECT_EQ(RaceState().phase, kRaceWaiting);
    Step();
    EXPECT_EQ(RaceState().phase, kRaceNetworkDrop);
    EXPECT_EQ(services.music.back(), 150);
    Steps(242);
    EXPECT_EQ(SceneState().phase, kPhaseLeave);
    EXPECT_EQ(SceneState().next, 1);
}

// Players that never get ready hold a network race at its start for one minute at most; one
// who gets ready within that minute starts the countdown.
TEST_F(RaceScreenTest, NetworkRaceWaitsOneMinuteAtMostForThePlayersToBeReady) {
    class UnreadyPeers final : public race_test::ActiveSession {
    public:
        bool AllSlotsReady() const override { return ready; }
        bool ready = false;
    } network;
    SetRaceNetwork(&network);
    constexpr int kMinute = 60 * 60;
    struct Case {
        int gameMode;
        bool readyInTheLastStep;
        int phase;  // after the step past the minute
    };
    const Case cases[] = {
        {kGameNetworkHost, false, kRaceNetworkDrop},
        {kGameNetworkGuest, false, kRaceNetworkDrop},
        {kGameNetworkGuest, true, kRaceCountdown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.gameMode << " ready " << c.readyInTheLastStep);
        network.ready = false;
        services.music.clear();
        Enter(kSceneRace, kCourse, kMachine, c.gameMode, kRaceSingle);
        ASSERT_EQ(RaceState().phase, kRaceWaiting);
        Steps(kMinute - 1);
        network.ready = c.readyInTheLastStep;
        Step();
        EXPECT_EQ(RaceState().phase, c.readyInTheLastStep ? kRaceCountdown : kRaceWaiting) << "a whole minute waited";
        EXPECT_TRUE(services.music.empty());
        Step();
        EXPECT_EQ(RaceState().phase, c.phase);
        if (c.phase == kRaceNetworkDrop) {
            EXPECT_EQ(services.music, std::vector<int>{150}) << "the time-over music";
        }
    }
}

// The race light follows the local car's course point: the tunnel set at a tunnel point, the
// normal set at any other point and before the car has reached one (point -1, the countdown).
TEST_F(RaceScreenTest, RaceLightTakesTheTunnelSetOnlyAtATunnelPoint) {
    int course = -1, tunnelPoint = -1, openPoint = -1;
    for (int c = 0; c < kCourseCount && course < 0; ++c) {
        const std::span<const CCoursePoint> points = GetCourseData(c).points;
        for (size_t i = 0; i < points.size(); ++i) {
            if (points[i].marker == kMarkerTunnel && tunnelPoint < 0) tunnelPoint = int(i);
            if (points[i].marker != kMarkerTunnel && openPoint < 0) openPoint = int(i);
        }
        if (tunnelPoint >= 0 && openPoint >= 0)
            course = c;
        else
            tunnelPoint = openPoint = -1;
    }
    ASSERT_GE(course, 0) << "a course with a tunnel";
    Enter(kSceneRace, course, kMachine, kGameOneCar, kRaceSingle);
    CCar& car = Racers()[size_t(LocalSlot())].GetCar();
    EXPECT_EQ(car.progress.currentGate, -1) << "no point reached on the grid";
    const CourseLighting& light = CourseLightingOf(course);

    struct Case {
        const char* where;
        int point;
        bool tunnel;
    };
    const Case cases[] = {{"before any point", -1, false}, {"tunnel", tunnelPoint, true}, {"open road", openPoint, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // From the other set, so that the light has to move.
        RaceState().lightColours = c.tunnel ? light.normal : light.tunnel;
        for (int i = 0; i < 40; ++i) {
            car.progress.currentGate = c.point;
            Step();
        }
        ASSERT_EQ(RaceState().phase, kRaceCountdown);
        const std::array<Vec3, 3>& target = c.tunnel ? light.tunnel : light.normal;
        for (size_t i = 0; i < 3; ++i) {
            const Vec3 shown = RaceState().lightColours[i];
            EXPECT_NEAR(shown.x, target[i].x, 1e-3f) << "colour " << i;
            EXPECT_NEAR(shown.y, target[i].y, 1e-3f) << "colour " << i;
            EXPECT_NEAR(shown.z, target[i].z, 1e-3f) << "colour " << i;
            EXPECT_FLOAT_EQ(SceneLight().colourScale[i].x, shown.x) << "the scene is lit with it";
        }
    }
}

// A player who never finishes holds the others at the goal for two minutes at most.
TEST_F(RaceScreenTest, NetworkGoalWaitsForThePlayersForTwoMinutesAtMost) {
    class SlowPeer final : public race_test::ActiveSession {
    public:
        bool AllSlotsDone() const override { return done; }
        bool done = false;
    } network;
    SetRaceNetwork(&network);
    for (const bool done : {true, false}) {
        network.done = done;
        Enter(kSceneRace, kCourse, kMachine, kGameNetworkHost, kRaceSingle);
        RaceState().phase = kRaceGoal;
        const int wait = done ? 0 : 120 * 60;
        Steps(wait + 180);
        EXPECT_EQ(RaceState().phase, kRaceGoal) << "done " << done;
        Step();
        EXPECT_EQ(RaceState().phase, kRaceResultBanner) << "done " << done;
    }
}

}  // namespace
