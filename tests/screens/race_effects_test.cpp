// How the race drives the effects: the after-image and the screen burst follow the local car's
// boost, race entry and exit reset them, and no effect level changes the race itself.

#include "screens/race/race_effects.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/effect_options.h"
#include "core/game_random.h"
#include "race/racer.h"
#include "render/gamma_ramp.h"
#include "render/particle_pool.h"
#include "render/post_effects.h"
#include "render/screen_burst.h"
#include "tests/screens/race_fixture.h"

namespace {

constexpr int kCourse = 0;

class RaceEffects : public race_test::RaceScreenTest {
protected:
    void SetUp() override {
        RaceScreenTest::SetUp();
        GameOptions().SetQualityPreset(4);
        ASSERT_TRUE(CreateGammaRamp());
        ASSERT_TRUE(CreateScreenBurst());
        CreatePostEffects();
        ASSERT_NE(PostEffects(), nullptr);
    }
    void TearDown() override {
        ReleasePostEffects();
        ReleaseScreenBurst();
        ReleaseGammaRamp();
        ClearParticlePools();
        RaceScreenTest::TearDown();
    }
    static CCar& Local() { return Racers()[size_t(SceneState().race.localRacer)].GetCar(); }
};

TEST_F(RaceEffects, AfterImageAndScreenBurstFollowTheLocalBoost) {
    struct Case {
        int phase;
        int boost, stageTwo;  // the local car's counters before the step
        bool blurStarted;
        float blurAlpha;      // when started
        bool burstSpawns;     // else the burst is dropped
    };
    const Case cases[] = {
        {kRaceRacing, 0, 0, false, 0, false},
        {kRaceRacing, 50, 0, true, 180, false},
        {kRaceRacing, 50, 5, true, 224, true},
        {kRacePause, 50, 5, true, 224, true},   // the pause menu keeps the after-image
        {kRaceGoal, 50, 5, false, 0, true},     // after the goal it only fades
    };
    for (const Case& c : cases) {
        Enter(kSceneRace, kCourse, 0, kGameEightCars, kRaceSingle);
        CScreenBurst& burst = *ScreenBurst();
        burst.SetActive(true);
        // A burst from an earlier boost: a step without stage two drops it.
        burst.Spawn();
        RaceState().phase = c.phase;
        RaceState().countdown = -200;
        CCar& car = Local();
        car.boostLength = 1000;
        car.boostCounter = c.boost;
        car.boostStageTwoCounter = c.stageTwo;
        Step();
        const CPostEffects& post = *PostEffects();
        EXPECT_EQ(post.BlurStarted(), c.blurStarted) << "phase " << c.phase << " boost " << c.boost;
        if (c.blurStarted) {
            EXPECT_FLOAT_EQ(post.BlurAlpha(), c.blurAlpha) << "phase " << c.phase;
        }
        if (c.burstSpawns) {
            EXPECT_EQ(burst.Counter(), 2) << "one step of spawning more";
            EXPECT_EQ(burst.WriteIndex() - burst.ReadIndex(), 12) << "six quads a step";
        } else {
            EXPECT_EQ(burst.Counter(), 0) << "phase " << c.phase << " boost " << c.boost;
            EXPECT_EQ(burst.WriteIndex(), burst.ReadIndex());
            EXPECT_TRUE(burst.RestorePending()) << "the next frame puts the gamma back";
        }
        ExitRaceScene();
    }
}

TEST_F(RaceEffects, EntryAndExitLeaveNoEffectBehind) {
    Enter(kSceneRace, kCourse, 0, kGameEightCars, kRaceSingle);
    CScreenBurst& burst = *ScreenBurst();
    burst.SetActive(true);
    RaceState().phase = kRaceRacing;
    RaceState().countdown = -200;
    CCar& car = Local();
    car.boostLength = 1000;
    car.boostCounter = 50;
    car.boostStageTwoCounter = 5;
    Steps(3);
    static const Matrix kNozzle = MatrixIdentity();
    BurstParticles().SpawnBurst(&kNozzle, 1);
    FlashParticles().SpawnFlash(kNozzle, 0.5f);
    ASSERT_GT(burst.Counter(), 0);
    ASSERT_TRUE(PostEffects()->BlurStarted());

    ExitRaceScene();
    EXPECT_EQ(burst.Counter(), 0);
    EXPECT_EQ(burst.WriteIndex(), burst.ReadIndex());
    EXPECT_FALSE(PostEffects()->BlurStarted());
    EXPECT_EQ(PostEffects()->BlurFrames(), 0);
    for (const CParticlePool* pool : {&BurstParticles(), &DebrisParticles(), &FlashParticles()})
        EXPECT_EQ(pool->LiveCount(), 0);

    // A burst left over (as a leave that never ran would leave it) is gone at the next entry.
    burst.Spawn();
    ASSERT_GT(burst.Counter(), 0);
    Enter(kSceneRace, kCourse, 0, kGameEightCars, kRaceSingle);
    EXPECT_EQ(burst.Counter(), 0);
    EXPECT_EQ(burst.WriteIndex(), burst.ReadIndex());
    EXPECT_FALSE(burst.RestorePending());
}

// Where every car is after each step of a seeded race.
struct CarState {
    float x, z, heading;
    double speed;
    bool operator==(const CarState&) const = default;
};

TEST_F(RaceEffects, EffectLevelsNeverChangeTheRace) {
    // Difficulty 3 draws each computer car's throttle from the race's numbers every step, so any
    // number an effect took from them would move the cars. The local car (on the autopilot) is put
    // into a long second-stage boost soon after the start, the same in both races: flames, the
    // burst and the after-image at the highest level.
    GameOptions().SetDifficulty(3);
    RaceTestSwitches().autopilot = 1;
    constexpr int kSteps = 40 * 60;
    const auto race = [&](bool highest) {
        GameOptions().SetQualityPreset(highest ? 4 : 0);
        GameOptions().SetDetailWord(highest ? 0 : 2);
        ScreenBurst()->SetActive(highest);
        GameSrand(99);
        Enter(kSceneRace, kCourse, 0, kGameEightCars, kRaceSingle);
        std::vector<CarState> states;
        int flames = 0, bursts = 0;
        for (int step = 0; step < kSteps && SceneState().phase == kPhaseUpdate; ++step) {
            if (step == 400) {
                CCar& car = Local();
                car.boostLength = kSteps;
                car.boostCounter = 25;
                car.boostStageTwoCounter = 1;
            }
            Step();
            for (const CRacer& racer : Racers()) {
                const CCar& car = racer.GetCar();
                states.push_back({car.position.x, car.position.z, car.heading, car.speed});
            }
            flames = std::max(flames, BurstParticles().LiveCount());
            bursts = std::max(bursts, ScreenBurst()->Counter());
        }
        ExitRaceScene();
        if (highest) {
            EXPECT_GT(flames, 0) << "the boost threw flames";
            EXPECT_GT(bursts, 0) << "the second stage ran the burst";
        }
        return states;
    };
    const std::vector<CarState> highest = race(true);
    const std::vector<CarState> lowest = race(false);
    ASSERT_EQ(highest.size(), lowest.size());
    for (size_t i = 0; i < highest.size(); ++i)
        ASSERT_EQ(highest[i], lowest[i]) << "step " << i / kRacerCount << " car " << i % kRacerCount;
}

}  // namespace
