#pragma once
// Sparks thrown off a scraping car: each spark flies under gravity, bounces off the course's
// ground and is drawn as one fading streak from its newest position back to where it was seven
// steps earlier. A ring of 128 sparks, drawn through one 512-line batch in camera space.
//
// The main loop brackets every fixed step with BeginStep and EndStep and calls Update inside it;
// the frame draws the batch once a frame. The race screen arms the sparks while a race runs and
// gives them its course's ground. Fixed storage; nothing allocates after Create. Main thread only.

#include <array>
#include <cstdint>

#include "platform/gfx_device.h"
#include "render/line_3d.h"
#include "core/math.h"

// The ground under a point, as the sparks ask it; the race screen answers from its course.
class CGroundQuery {
public:
    virtual ~CGroundQuery() = default;
    // True with the ground's height under (point.x, point.z); false where there is no ground.
    virtual bool GroundHeight(const Vec3& point, float& height) const = 0;
};

struct CSpark {
    int32_t life;          // steps left; 0 or less = dead
    int32_t newest;        // index 0-7 of the newest position in the point ring
    gfx::Argb colour;
    Vec3 velocity;         // world units per step
    Vec3 points[8];        // the last eight world positions
    Vec3 cameraPoints[8];  // the same, through the view matrix of the step that made each
};

// What one fixed step of the sparks reads of the game.
struct CSparkStep {
    Matrix view;           // the camera's view matrix now
    int frameCounter = 0;  // the scene state's step counter: a spark runs its physics every 4th
    bool paused = false;   // the race is in its pause menu: streaks stay as they are
    bool enabled = true;   // feature switch 3 on and the SPARK option not 1
};

class CSparkTrails {
public:
    static constexpr int kRingSize = 128;
    static constexpr int kLineCapacity = 512;
    static constexpr int kLife = 40;
    static constexpr gfx::Argb kColour = 0xFFFFFF00;

    // The line batch (blend on, camera space, width 0.2); empty, not armed. False when the batch
    // cannot be made.
    bool Create();
    void Destroy();
    // Every spark gone and the batch emptied.
    void Reset();
    // Sparks are taken only while armed: the race screen arms them when a race begins and disarms
    // them (after Reset) when it ends.
    void SetArmed(bool armed) { armed_ = armed; }
    bool Armed() const { return armed_; }
    // The ground the sparks bounce on; null (no ground anywhere) until the race screen sets one.
    void SetGroundQuery(const CGroundQuery* query) { ground_ = query; }

    // A new spark; ignored when the ring is full, when not armed or when sparks are switched off.
    void Emit(const Vec3& position, const Vec3& velocity);
    void BeginStep() { lines_.Clear(); }
    // One fixed step with the game's current camera, step counter, pause and switches.
    void Update();
    // One fixed step: physics of every fourth spark, the trail step and streak of each live one.
    void Step(const CSparkStep& step);
    void EndStep() { lines_.UpdateViewDirection(); }
    // Draws the streaks when sparks are switched on, then empties the batch either way.
    void Draw();

    int ReadIndex() const { return read_; }
    int WriteIndex() const { return write_; }
    const CSpark& Spark(int index) const { return sparks_.at(size_t(index)); }
    const C3DLine& Lines() const { return lines_; }

private:
    bool Full() const { return (write_ + 1) % kRingSize == read_; }
    void Physics(CSpark& spark);
    void Streak(const CSpark& spark);

    C3DLine lines_;
    int32_t write_ = 0;  // next slot to fill
    int32_t read_ = 0;   // oldest live slot
    bool armed_ = false;
    bool created_ = false;
    const CGroundQuery* ground_ = nullptr;
    std::array<CSpark, kRingSize> sparks_{};
};

// Feature switch 3 of the options on and the effect option SPARK not 1.
bool SparksSwitchedOn();

// The one object of the run, made at start-up; null outside its lifetime.
CSparkTrails* SparkTrails();
bool CreateSparkTrails();
void ReleaseSparkTrails();
// The main loop's calls around each fixed step; nothing without the object.
void SparkTrailsBeginStep();
void SparkTrailsUpdate();
void SparkTrailsEndStep();
