/*
 * Tests display-mode enumeration and selection against a fake adapter, plus the error type the
 * enumeration throws. Each test configures the fake adapter's modes, the depth formats per display
 * format, or forced results for single checks. It then runs CDisplayModeSelecter::Build or
 * CDevCaps::Enumerate and reads Modes, SelectableModes, Chosen or Dump. The Describe helpers turn
 * modes into strings so that both content and order can be compared in one expectation. Failing
 * adapter calls are expected to throw CDXError carrying a source file, line, result code and
 * formatted message.
 */
#include "render/display_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "render/dx_error.h"
#include "tests/support/fake_adapter.h"

namespace {

using gfx::AdapterResult;
using F = gfx::SurfaceFormat;

using FakeAdapter = fake::Adapter;

// Formats are printed as their integer enum values, so a 640x480 60 Hz mode with format 2 and
// depth 11 reads "640x480@60 2/11".
std::string Describe(const CDisplayModeSelecter::SelectableMode& m) {
    return std::to_string(m.width) + "x" + std::to_string(m.height) + "@" + std::to_string(m.refreshRate) + " " +
           std::to_string(int(m.format)) + "/" + std::to_string(int(m.depthFormat));
}

// Keeps the input order, so comparing the returned vectors also checks the selecter's ordering.
std::vector<std::string> Describe(const std::vector<CDisplayModeSelecter::SelectableMode>& modes) {
    std::vector<std::string> out;
    for (const auto& m : modes) out.push_back(Describe(m));
    return out;
}

// Only the two 640x480 modes are selectable: the 800x600 and 640x400 modes are filtered out, yet
// Modes() still holds all four enumerated modes.
TEST(DisplayModeSelecter, KeepsOnlyModesOfTheScreenSize) {
    FakeAdapter adapter;
    adapter.OnlyDepths(F::X8R8G8B8, {F::D16});
    adapter.Add(800, 600, 60, F::X8R8G8B8);
    adapter.Add(640, 480, 60, F::X8R8G8B8);
    adapter.Add(640, 400, 60, F::X8R8G8B8);
    adapter.Add(640, 480, 75, F::X8R8G8B8);
    CDisplayModeSelecter selecter(adapter, "selecter hal");
    selecter.Build(640, 480);
    EXPECT_EQ(Describe(selecter.SelectableModes()), (std::vector<std::string>{"640x480@60 2/11", "640x480@75 2/11"}));
    EXPECT_EQ(selecter.Modes().size(), 4u);

    // A second Build with a size no mode has replaces the earlier selection, leaving the list
    // empty and Chosen null rather than keeping the old result.
    selecter.Build(1024, 768);
    EXPECT_TRUE(selecter.SelectableModes().empty());
    EXPECT_EQ(selecter.Chosen(), nullptr);
}

// The expected list shows display formats ordered by preference, with unknown last. Within a
// display format the depths follow preference and not the order given to OnlyDepths: D24S8, D24X8
// and D32 were listed but come out as D32, D24X8, D24S8. Equal keys keep their enumeration order,
// so the 85 Hz mode added first stays ahead of the 60 Hz one.
TEST(DisplayModeSelecter, SortsByDisplayFormatThenDepthFormatKeepingEnumerationOrder) {
    FakeAdapter adapter;
    // Listed against their real formats so that the enumeration order differs from the preference.
    adapter.Add(F::A8R8G8B8, 640, 480, 60, F::X8R8G8B8);
    adapter.Add(F::X8R8G8B8, 640, 480, 60, F::A8R8G8B8);
    adapter.Add(F::R5G6B5, 640, 480, 60, F::Unknown);
    adapter.Add(F::R5G6B5, 640, 480, 85, F::R5G6B5);
    adapter.Add(F::R5G6B5, 640, 480, 60, F::R5G6B5);
    adapter.OnlyDepths(F::X8R8G8B8, {F::D24S8, F::D24X8, F::D32});
    adapter.OnlyDepths(F::A8R8G8B8, {F::D16});
    adapter.OnlyDepths(F::Unknown, {F::D32});
    adapter.OnlyDepths(F::R5G6B5, {F::D16});
    CDisplayModeSelecter selecter(adapter, "selecter hal");
    selecter.Build(640, 480);

    const std::vector<std::string> expected = {
        "640x480@60 1/11",                                       // A8R8G8B8 first, whatever its depth
        "640x480@60 2/7",  "640x480@60 2/8", "640x480@60 2/9",  // D32, D24X8, D24S8
        "640x480@85 4/11", "640x480@60 4/11",                    // equal formats stay in listed order
        "640x480@60 0/7",                                        // an unknown display format comes last
    };
    EXPECT_EQ(Describe(selecter.SelectableModes()), expected);
    // Chosen points at the first entry of the sorted selectable list.
    ASSERT_NE(selecter.Chosen(), nullptr);
    EXPECT_EQ(Describe(*selecter.Chosen()), expected.front());
}

TEST(DevCaps, LeavesOutWhatTheAdapterDoesNotOffer) {
    FakeAdapter adapter;
    adapter.Add(640, 480, 60, F::X8R8G8B8);
    adapter.Add(640, 480, 60, F::R5G6B5);
    adapter.Add(640, 480, 60, F::X1R5G5B5);
    // A NotAvailable result from the device-type, depth-format or depth-match check drops only
    // that candidate. Here that removes the R5G6B5 mode, D32 and D24S8, and the empty depth list
    // removes X1R5G5B5. Failed or InvalidCall from the same checks throw instead, as the next test
    // shows.
    adapter.deviceTypeResults[F::R5G6B5] = AdapterResult::NotAvailable;
    adapter.depthResults[{F::X8R8G8B8, F::D32}] = AdapterResult::NotAvailable;
    adapter.matchResults[{F::X8R8G8B8, F::D24S8}] = AdapterResult::NotAvailable;
    adapter.OnlyDepths(F::X1R5G5B5, {});  // no depth format at all: the mode is dropped

    CDevCaps caps(adapter, "caps");
    caps.Enumerate(kDisplayFormatPreference, kDepthFormatPreference);
    ASSERT_EQ(caps.Modes().size(), 1u);
    EXPECT_EQ(caps.Modes()[0].format, F::X8R8G8B8);
    // The surviving depths keep the order of kDepthFormatPreference.
    EXPECT_EQ(caps.Modes()[0].depthFormats,
              (std::vector<F>{F::D24X8, F::D24X4S4, F::D16, F::D16_LOCKABLE, F::D15S1}));

    // A second enumeration replaces the list.
    caps.Enumerate(kDisplayFormatPreference, kDepthFormatPreference);
    // The size stays 1 rather than growing to 2, so Enumerate clears its list before filling it
    // again.
    EXPECT_EQ(caps.Modes().size(), 1u);
}

// Each case breaks one adapter call and names the dev_caps source line expected to throw, the
// result code and the message. The message is prefixed with the name given to the selecter.
TEST(DevCaps, AdapterFailuresThrowWithSourceLineAndMessage) {
    struct Case {
        std::function<void(FakeAdapter&)> breakAdapter;
        int line;
        AdapterResult result;
        const char* message;
    };
    const Case cases[] = {
        {[](FakeAdapter& a) { a.capsResult = AdapterResult::Failed; }, 41, AdapterResult::Failed,
         "selecter hal::GetDeviceCaps() Error"},
        {[](FakeAdapter& a) { a.capsResult = AdapterResult::NotAvailable; }, 41, AdapterResult::NotAvailable,
         "selecter hal::GetDeviceCaps() Error"},
        {[](FakeAdapter& a) { a.adapterCount = 0; }, 47, AdapterResult::Ok, "selecter hal::GetAdapterCount() Error: 0"},
        {[](FakeAdapter& a) { a.modeAtResult = AdapterResult::InvalidCall; }, 61, AdapterResult::InvalidCall,
         "selecter hal::EnumAdapterModes() Error"},
        {[](FakeAdapter& a) { a.deviceTypeResults[F::X8R8G8B8] = AdapterResult::Failed; }, 70, AdapterResult::Failed,
         "selecter hal::CheckDeviceType() Error: devtype(1) format(2) bwindow(0)"},
        {[](FakeAdapter& a) { a.depthResults[{F::X8R8G8B8, F::D24S8}] = AdapterResult::InvalidCall; }, 82,
         AdapterResult::InvalidCall, "selecter hal::CheckDeviceFormat() Error: devtype(1) format(2) depth(9)"},
        {[](FakeAdapter& a) { a.matchResults[{F::X8R8G8B8, F::D16}] = AdapterResult::Failed; }, 92,
         AdapterResult::Failed, "selecter hal::CheckDepthStencilMatch() Error: devtype(1) format(2) depth(11)"},
    };
    for (const Case& c : cases) {
        FakeAdapter adapter;
        adapter.Add(640, 480, 60, F::X8R8G8B8);
        // The adapter is broken after the mode is added, so enumeration reaches the broken call.
        c.breakAdapter(adapter);
        CDisplayModeSelecter selecter(adapter, "selecter hal");
        try {
            selecter.Build(640, 480);
            // Reached only when Build returns normally, which counts as a failure for every case.
            ADD_FAILURE() << "expected CDXError \"" << c.message << "\", nothing was thrown";
        } catch (const CDXError& e) {
            EXPECT_STREQ(e.File(), ".\\src\\dev_caps");
            EXPECT_EQ(e.Line(), c.line) << c.message;
            // Result holds the raw code, so the enum is converted to int32_t before comparing.
            EXPECT_EQ(e.Result(), int32_t(c.result)) << c.message;
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(DXError, MessageIsCutAt1023Characters) {
    const std::string longText(2000, 'x');
    // The formatted text is cut to 1023 characters: 2000 'x' characters yield exactly 1023, so the
    // trailing '!' is lost.
    const CDXError e("file", 7, 3, "%s!", longText.c_str());
    EXPECT_EQ(e.Message(), std::string(1023, 'x'));
    EXPECT_EQ(CDXError("file", 7, 3, "%s(%d)", "name", 42).Message(), "name(42)");
}

TEST(DisplayModeSelecter, DumpListsModesThenSelection) {
    FakeAdapter adapter;
    adapter.OnlyDepths(F::X8R8G8B8, {F::D24S8, F::D24X8});
    adapter.Add(640, 480, 60, F::X8R8G8B8);
    adapter.Add(1024, 768, 75, F::X8R8G8B8);
    CDisplayModeSelecter selecter(adapter, "selecter hal");
    selecter.Build(640, 480);
    // The mode list shows every enumerated mode with all its depths, including 1024x768. The
    // selecter list shows one line per selectable mode-and-depth pair. Depths print as enum
    // values, in preference order (8 before 9).
    EXPECT_EQ(selecter.Dump(),
              "<==== selecter hal ====>\n"
              "Adapter Num : 0\n"
              "Device Type : 1\n"
              "Is Window   : false\n"
              "<Display Mode List>\n"
              "( 640, 480) 60Hz Depth : 2, (8 9 )\n"
              "(1024, 768) 75Hz Depth : 2, (8 9 )\n"
              "<Display Mode Selecter List>\n"
              "( 640, 480) 60Hz Depth : 2, 8\n"
              "( 640, 480) 60Hz Depth : 2, 9\n");

    // The constructor takes the adapter number, device type and windowed flag. Without Enumerate,
    // Dump stops after the empty mode-list header.
    CDevCaps windowed(adapter, "caps", 0, gfx::DeviceType::Hardware, true);
    EXPECT_EQ(windowed.Dump(),
              "<==== caps ====>\nAdapter Num : 0\nDevice Type : 1\nIs Window   : true\n<Display Mode List>\n");
}

// For each listed size the chosen mode is 60 Hz with format 1 and depth 8, and six modes are
// selectable; 1920x1080 yields nothing.
TEST(OpenGLAdapter, OffersEveryResolutionOfTheGame) {
    constexpr std::pair<int, int> kSizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1600, 1200}};
    for (const auto& [width, height] : kSizes) {
        CDisplayModeSelecter selecter(gfx::OpenGLAdapter(), "selecter hal");
        selecter.Build(width, height);
        ASSERT_NE(selecter.Chosen(), nullptr) << width << "x" << height;
        EXPECT_EQ(Describe(*selecter.Chosen()), std::to_string(width) + "x" + std::to_string(height) + "@60 1/8");
        // Each of the two display formats with D24X8, D24S8 and D16.
        EXPECT_EQ(selecter.SelectableModes().size(), 6u) << width << "x" << height;
    }
    CDisplayModeSelecter selecter(gfx::OpenGLAdapter(), "selecter hal");
    selecter.Build(1920, 1080);
    EXPECT_EQ(selecter.Chosen(), nullptr);
}

}  // namespace
