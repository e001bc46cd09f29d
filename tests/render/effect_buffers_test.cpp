// The effects' start-up buffers: what each says and does when the device refuses its vertex buffer,
// and the billboard smoke batches' capacities and empty drawing.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/app.h"
#include "render/line_3d.h"
#include "render/render_device.h"
#include "render/screen_burst.h"
#include "render/smoke_effect.h"
#include "render/spark_trails.h"
#include "tests/support/fake_input.h"
#include "tests/support/fake_platform.h"

namespace {

// Members are constructed in declaration order, so system, clock and input exist before services
// refers to them. SetUp installs services, and TearDown releases the smoke effects before
// uninstalling them.
class EffectBuffersTest : public ::testing::Test {
protected:
    void SetUp() override { SetPlatformServices(&services); }
    void TearDown() override {
        ReleaseSmokeEffects();
        SetPlatformServices(nullptr);
    }

    fake::RecordingDevice device;
    ScopedRenderDevice scoped{&device};
    fake::System system;
    fake::Clock clock;
    fake::Input input;
    platform::Services services{system, clock, input};
};

// With every vertex buffer refused, each create returns false and shows exactly one error box. The
// spark trails report with the line batch's text, and the screen burst reports as a font group.
TEST_F(EffectBuffersTest, ARefusedVertexBufferIsReportedAndFailsTheCreation) {
    struct Case {
        const char* effect;
        std::function<bool()> create;
        std::string message;  // empty: the effect itself says nothing
    };
    C3DLine lines;
    CSparkTrails sparks;
    CScreenBurst burst;
    const Case kCases[] = {
        {"line batch", [&] { return lines.Create(512); }, "3DLine create : cannot create VB!"},
        {"spark trails", [&] { return sparks.Create(); }, "3DLine create : cannot create VB!"},
        {"screen burst", [&] { return burst.Create(true); }, "FontGroup create : cannot create VB!"},
        {"smoke batch", [] { return GetSmokeEffect().Create(1024); }, "Smoke effect create : cannot create VB!"},
        {"second smoke batch", [] { return GetSmokeEffect2().Create(-1); }, "Smoke effect create : cannot create VB!"},
    };
    device.refuseVertexBuffers = true;
    for (const Case& c : kCases) {
        // Clearing per case lets each case be checked for its own single message.
        system.messages.clear();
        EXPECT_FALSE(c.create()) << c.effect;
        ASSERT_EQ(system.messages.size(), 1u) << c.effect;
        EXPECT_EQ(system.messages[0].text, c.message) << c.effect;
        EXPECT_EQ(system.messages[0].caption, "Error") << c.effect;
        EXPECT_EQ(system.messages[0].style, platform::MessageStyle::Error) << c.effect;
    }
    // The combined smoke start-up fails too when its buffers are refused.
    EXPECT_FALSE(CreateSmokeEffects());
}

// The two smoke batches default to capacities 1024 and 512, and a negative request falls back to
// the default. Drawing them empty issues no draw call and leaves the device's render states as
// they were. Releasing them frees two vertex buffers.
TEST_F(EffectBuffersTest, SmokeBatchesTakeTheirDefaultCapacityAndDrawNothingWhenEmpty) {
    ASSERT_TRUE(CreateSmokeEffects());
    EXPECT_EQ(GetSmokeEffect().Capacity(), 1024);
    EXPECT_EQ(GetSmokeEffect2().Capacity(), 512);
    ASSERT_TRUE(GetSmokeEffect().Create(-1));
    EXPECT_EQ(GetSmokeEffect().Capacity(), 1024) << "a negative capacity takes the default";
    const gfx::RenderStates states = device.States();
    device.ClearLog();
    DrawSmokeEffects();
    EXPECT_TRUE(device.draws.empty());
    EXPECT_EQ(device.States(), states);
    const size_t buffers = device.vertexBuffers.size();
    ReleaseSmokeEffects();
    EXPECT_EQ(device.vertexBuffers.size(), buffers - 2) << "both buffers released";
}

}  // namespace
