#pragma once
// Display brightness: a ramp shaped by a natural cubic spline through (0, 0), (127.5, knot) and
// (255, 1), sent to the device's present pass (never to the desktop), and the inverted ramps of
// the screen burst's flash. One object, made at start-up after the device.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/gfx_device.h"

// The middle knot height of brightness levels 0-9.
inline constexpr std::array<float, 10> kBrightnessKnots = {0.5f, 0.4f, 0.45f, 0.5f, 0.55f,
                                                            0.6f, 0.65f, 0.69f, 0.73f, 0.77f};

struct SplineKnot {
    float x, y;
};
// The natural cubic spline through the knots (any order, at least two) evaluated at x = 0..255,
// clamped to 0..1 and scaled to 0..65535.
std::array<uint16_t, 256> SplineRamp(std::span<const SplineKnot> knots);

class CGammaRamp {
public:
    CGammaRamp();
    // Identity ramp and no level; supported when there is a device. Then the options' brightness.
    void Init();
    // -1 = the options' brightness (set to 5 when it is not 1-9); any other value outside 0-9,
    // no device or no support leaves the level at -1 and sends nothing.
    void SetLevel(int level);
    // Flat white at step 0 fading to the inverted image from step 20; false when not supported.
    bool SetInvertStep(int step);
    // Sends the stored ramp again.
    void Apply();

    int Level() const { return level_; }
    // The device takes ramps (the screen burst's flash needs them).
    bool Supported() const { return supported_; }
    const gfx::GammaRamp& Ramp() const { return ramp_; }

private:
    gfx::GammaRamp ramp_;
    bool supported_ = false;
    int level_ = -1;
};

bool CreateGammaRamp();
void ReleaseGammaRamp();
// The one object; null outside its lifetime.
CGammaRamp* GammaRamp();
// CGammaRamp::SetLevel on the one object when it exists.
void SetGammaLevel(int level);
