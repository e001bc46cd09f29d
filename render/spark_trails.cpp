#include "render/spark_trails.h"

#include <memory>

#include "core/effect_options.h"
#include "core/game_options.h"
#include "core/scene_state.h"
#include "render/projection.h"

namespace {

constexpr float kGravity = 0.32666665f;     // velocity y lost per physics step
constexpr float kProbeSteps = 4;            // the ground is probed where the spark will be then
constexpr float kBounce = 0.7f;             // kept of the velocity by a bounce
constexpr float kDrag = 0.9f;               // kept of the sideways velocity each physics step
constexpr int32_t kFadeLife = 20;           // the streak fades over its last steps
constexpr gfx::Argb kFadeStep = 0x0B0B0000;  // alpha and red each lose 11 a step
constexpr float kLineWidth = 0.2f;

Vec3 ThroughView(const Vec3& p, const Matrix& view) {
    const Vec4 v = Vec3Transform(p, view);
    return {v.x, v.y, v.z};
}

std::unique_ptr<CSparkTrails> g_sparks;

}  // namespace

bool SparksSwitchedOn() {
    return GameOptions().IsFeatureOn(CGameOptions::kSwitchSparkTrails) &&
           GetEffectOptionEx().value[CEffectOptionEx::Spark] != 1;
}

bool CSparkTrails::Create() {
    if (!lines_.Create(kLineCapacity)) {
        created_ = false;
        return false;
    }
    lines_.SetBlend(true);
    lines_.SetCameraRelative(false);
    lines_.SetWidth(kLineWidth);
    lines_.UpdateViewDirection();
    read_ = write_ = 0;
    armed_ = false;
    created_ = true;
    return true;
}

void CSparkTrails::Destroy() {
    lines_.Release();
    read_ = write_ = 0;
    armed_ = false;
    created_ = false;
}

void CSparkTrails::Reset() {
    read_ = write_ = 0;
    lines_.Clear();
}

void CSparkTrails::Emit(const Vec3& position, const Vec3& velocity) {
    if (Full() || !armed_ || !SparksSwitchedOn()) return;
    CSpark& s = sparks_[size_t(write_)];
    s.life = kLife;
    s.newest = 0;
    s.colour = kColour;
    s.velocity = velocity;
    const Vec3 seen = ThroughView(position, FrameCamera().view);
    for (int k = 0; k < 8; ++k) {
        s.points[k] = position;
        s.cameraPoints[k] = seen;
    }
    write_ = (write_ + 1) % kRingSize;
}

void CSparkTrails::Update() {
    CSparkStep step;
    step.view = FrameCamera().view;
    step.frameCounter = SceneState().frameCounter;
    step.paused = RaceInPauseMenu();
    step.enabled = SparksSwitchedOn();
    Step(step);
}

void CSparkTrails::Physics(CSpark& s) {
    s.velocity.y -= kGravity;
    Vec3 probe = s.points[s.newest];
    probe.y += kProbeSteps * s.velocity.y;
    float ground = 0;
    // Only ground that exists can be bounced on.
    if (ground_ && ground_->GroundHeight(probe, ground) && probe.y < ground) {
        s.velocity.y = -s.velocity.y * kBounce;
        s.velocity.x *= kBounce;
        s.velocity.z *= kBounce;
    }
    s.velocity.x *= kDrag;
    s.velocity.z *= kDrag;
}

// From the newest position back to the oldest of the ring, fading to transparent black.
void CSparkTrails::Streak(const CSpark& s) {
    const int oldest = (s.newest + 1) % 8;
    lines_.AddLine(s.cameraPoints[s.newest], s.cameraPoints[oldest], s.colour, 0);
}

void CSparkTrails::Step(const CSparkStep& step) {
    if (read_ == write_) return;
    if (!step.enabled) {
        read_ = write_ = 0;
        lines_.Clear();
        return;
    }
    // Slots from the read index up to, not including, the write index.
    if (step.paused) {
        for (int i = read_; i != write_; i = (i + 1) % kRingSize)
            if (sparks_[size_t(i)].life > 0) Streak(sparks_[size_t(i)]);
        return;
    }
    // Each spark runs its physics every fourth step, the sparks spread over the four phases.
    const int phase = step.frameCounter % 4;
    for (int i = read_; i != write_; i = (i + 1) % kRingSize) {
        CSpark& s = sparks_[size_t(i)];
        if (s.life <= 0) continue;
        if (i % 4 == phase) Physics(s);
        const int next = (s.newest + 1) % 8;
        s.points[next] = s.points[s.newest] + s.velocity;
        s.newest = next;
        if (s.life < kFadeLife) s.colour -= kFadeStep;
        s.cameraPoints[next] = ThroughView(s.points[next], step.view);
        Streak(s);
        --s.life;
    }
    while (read_ != write_ && sparks_[size_t(read_)].life <= 0) read_ = (read_ + 1) % kRingSize;
}

void CSparkTrails::Draw() {
    if (created_ && SparksSwitchedOn()) lines_.Flush();
    lines_.Clear();
}

CSparkTrails* SparkTrails() { return g_sparks.get(); }

bool CreateSparkTrails() {
    auto sparks = std::make_unique<CSparkTrails>();
    if (!sparks->Create()) return false;
    g_sparks = std::move(sparks);
    return true;
}

void ReleaseSparkTrails() {
    if (g_sparks) g_sparks->Destroy();
    g_sparks.reset();
}

void SparkTrailsBeginStep() {
    if (g_sparks) g_sparks->BeginStep();
}
void SparkTrailsUpdate() {
    if (g_sparks) g_sparks->Update();
}
void SparkTrailsEndStep() {
    if (g_sparks) g_sparks->EndStep();
}
