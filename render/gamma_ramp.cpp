/*
 * Turns a brightness level into a three-knot spline ramp and sends it to the render device,
 * storing the last ramp and level in one object. CreateGammaRamp builds it, lets Init apply the
 * options' brightness, and hooks SetGammaLevel to brightness changes. SetInvertStep sends ramps
 * without storing them, so Apply can send the brightness ramp again afterwards.
 */
#include "render/gamma_ramp.h"

#include <algorithm>
#include <vector>

#include "core/game_options.h"
#include "render/render_device.h"

namespace {

std::unique_ptr<CGammaRamp> g_gamma;

constexpr int kDefaultBrightness = 5;
constexpr int kFullInvertStep = 20;
constexpr float kInvertPerStep = 0.05f;

// Clamped first so spline overshoot cannot wrap; the product is truncated, so 1.0 gives 65535 and
// 0.5 gives 32767.
uint16_t ToWord(double v) { return uint16_t(std::clamp(v, 0.0, 1.0) * 65535.0); }

gfx::GammaRamp AllChannels(const std::array<uint16_t, 256>& values) {
    gfx::GammaRamp ramp;
    ramp.red = ramp.green = ramp.blue = values;
    return ramp;
}

}  // namespace

std::array<uint16_t, 256> SplineRamp(std::span<const SplineKnot> input) {
    std::vector<SplineKnot> k(input.begin(), input.end());
    std::stable_sort(k.begin(), k.end(), [](const SplineKnot& a, const SplineKnot& b) { return a.x < b.x; });
    const size_t n = k.size();
    std::array<uint16_t, 256> out{};
    if (n < 2) return out;

    // Second derivatives by the tridiagonal method; 0 at both ends.
    std::vector<double> m(n, 0.0), u(n, 0.0);
    // m[i] first holds the elimination factor and u[i] the reduced right side; the backward loop
    // then turns m into second derivatives. For knots (0, 0), (127.5, 0.5), (255, 1) the slopes
    // cancel, every derivative ends at 0 and the ramp is a straight line.
    for (size_t i = 1; i + 1 < n; ++i) {
        const double hPrev = k[i].x - k[i - 1].x, hNext = k[i + 1].x - k[i].x;
        const double sig = hPrev / (hPrev + hNext);
        const double p = sig * m[i - 1] + 2.0;
        m[i] = (sig - 1.0) / p;
        const double slopes = (k[i + 1].y - k[i].y) / hNext - (k[i].y - k[i - 1].y) / hPrev;
        u[i] = (6.0 * slopes / (hPrev + hNext) - sig * u[i - 1]) / p;
    }
    m[n - 1] = 0.0;
    for (size_t i = n - 1; i-- > 0;) m[i] = m[i] * m[i + 1] + u[i];

    for (int xi = 0; xi < 256; ++xi) {
        const double x = xi;
        // The last knot whose x is below the value, or the first knot.
        size_t lo = 0, hi = n;
        while (hi - lo > 1) {
            const size_t mid = (lo + hi) / 2;
            if (k[mid].x < x) lo = mid; else hi = mid;
        }
        // Past the last knot the last segment is extrapolated; below the first knot lo stays 0 and
        // the first segment is used.
        if (lo + 1 >= n) lo = n - 2;
        double y;
        // A value lying on a knot takes that knot's y directly, as at x = 0 and x = 255.
        const auto exact = std::find_if(k.begin(), k.end(), [&](const SplineKnot& kn) { return double(kn.x) == x; });
        if (exact != k.end()) {
            y = exact->y;
        } else {
            const double h = k[lo + 1].x - k[lo].x;
            const double a = (k[lo + 1].x - x) / h, b = (x - k[lo].x) / h;
            // A middle knot above 0.5 bows this curve up, lifting mid tones; one below 0.5 darkens
            // them.
            y = a * k[lo].y + b * k[lo + 1].y + ((a * a * a - a) * m[lo] + (b * b * b - b) * m[lo + 1]) * h * h / 6.0;
        }
        out[size_t(xi)] = ToWord(y);
    }
    return out;
}

CGammaRamp::CGammaRamp() : ramp_(gfx::GammaRamp::Identity()) {}

void CGammaRamp::Init() {
    ramp_ = gfx::GammaRamp::Identity();
    level_ = -1;
    // The present pass maps every frame through the ramp: any device supports it.
    supported_ = RenderDevice() != nullptr;
    SetLevel(GameOptions().GetBrightness());
}

void CGammaRamp::SetLevel(int level) {
    if (level == -1) {
        level = GameOptions().GetBrightness();
        // Only this path repairs the option: a stored 0 becomes 5, though SetLevel(0) is accepted.
        if (level < 1 || level > 9) {
            GameOptions().SetBrightness(kDefaultBrightness);
            level = kDefaultBrightness;
        }
    }
    gfx::Device* device = RenderDevice();
    if (level < 0 || level >= int(kBrightnessKnots.size()) || !device || !supported_) {
        level_ = -1;
        return;
    }
    const SplineKnot knots[] = {{0, 0}, {127.5f, kBrightnessKnots[size_t(level)]}, {255, 1}};
    ramp_ = AllChannels(SplineRamp(knots));
    device->SetGammaRamp(ramp_);
    level_ = level;
}

bool CGammaRamp::SetInvertStep(int step) {
    gfx::Device* device = RenderDevice();
    if (!supported_ || !device) return false;
    std::array<uint16_t, 256> values{};
    for (int i = 0; i < 256; ++i) {
        const double t = double(i) / 255.0;
        // Step 10 maps input 255 to 0.5; at step 20 both formulas give 1 - t, and beyond it the
        // inversion stays full. ramp_ and level_ are left untouched.
        values[size_t(i)] = ToWord(step < kFullInvertStep ? 1.0 - step * double(kInvertPerStep) * t : 1.0 - t);
    }
    device->SetGammaRamp(AllChannels(values));
    return true;
}

void CGammaRamp::Apply() {
    gfx::Device* device = RenderDevice();
    if (supported_ && device) device->SetGammaRamp(ramp_);
}

bool CreateGammaRamp() {
    g_gamma = std::make_unique<CGammaRamp>();
    g_gamma->Init();
    OptionListeners().brightness = SetGammaLevel;
    return true;
}

void ReleaseGammaRamp() {
    OptionListeners().brightness = nullptr;
    g_gamma.reset();
}

CGammaRamp* GammaRamp() { return g_gamma.get(); }

void SetGammaLevel(int level) {
    if (g_gamma) g_gamma->SetLevel(level);
}
