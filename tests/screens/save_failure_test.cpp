// A failed save as the player sees it: the line over a bright screen on the real OpenGL device at
// 640x480 (dark band, white text whole inside it, nothing else touched), every line the game can
// show fits that band, and the reasons a player reads.

#include "screens/save_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/effect_options.h"
#include "frame/save_file.h"
#include "race/ranking_record.h"
#include "render/draw2d.h"
#include "render/top_notice.h"
#include "tests/render/gl_render_test.h"

namespace {

// Checks the save-failure notice in two ways. First, it checks the text built by SaveFailureLine,
// ReplayFailureLine, UnsyncedSaveLine, ReplayUnsyncedLine and RefusedFileLine. Second, it checks
// how that text looks as the top notice rendered on a 640x480 OpenGL target. kErrors feeds every
// builder in the width test, so each reason text is measured against both the character limit and
// the band's pixel width. The pixel test reports a failed save, tints the frame white, renders,
// reads back the back buffer, and sorts pixels into bright and dark with a per-channel threshold.
constexpr int kErrors[] = {ENOSPC, EDQUOT, EFBIG, EACCES, EPERM, EROFS, EIO};

TEST(SaveFailure, LinesNameTheFileAndAReasonAPlayerReads) {
    EXPECT_EQ(SaveFailureLine("save.dat", ENOSPC), "\"SAVE.DAT\" NOT SAVED - DISK FULL");
    EXPECT_EQ(SaveFailureLine("record.txt", EROFS), "\"RECORD.TXT\" NOT SAVED - NOT WRITABLE");
    EXPECT_EQ(SaveFailureLine("effectOptionEx.ini", EIO), "\"EFFECTOPTIONEX.INI\" NOT SAVED - WRITE ERROR");
    EXPECT_EQ(ReplayFailureLine(7, EDQUOT), "REPLAY NOT SAVED TO DATA07 - DISK FULL") << "the save menu's slot name";
    EXPECT_EQ(UnsyncedSaveLine("save.dat"), "\"SAVE.DAT\" SAVED - NOT SYNCED TO DISK");
    EXPECT_EQ(ReplayUnsyncedLine(7), "REPLAY SAVED TO DATA07 - NOT SYNCED TO DISK");
    EXPECT_EQ(RefusedFileLine("save.dat", KeptFile{"save.dat.bak2", 0}), "\"SAVE.DAT\" REFUSED - KEPT AS \"SAVE.DAT.BAK2\"");
    EXPECT_EQ(RefusedFileLine("effectOptionEx.ini", KeptFile{"effectOptionEx.ini.bak", 0}),
              "REFUSED - KEPT AS \"EFFECTOPTIONEX.INI.BAK\"")
        << "a long name once, in the kept name";
    // With an empty kept name and EEXIST, the line says the file was refused and not kept; no copy
    // name appears.
    EXPECT_EQ(RefusedFileLine("save.dat", KeptFile{"", EEXIST}), "\"SAVE.DAT\" REFUSED, NOT KEPT");
}

// Every line the game can show, at the notice's size on a 640x480 screen, leaves a margin inside
// the band.
TEST(SaveFailure, EveryLineFitsTheBandAt640x480) {
    const std::string files[] = {kSaveFileName, kRecordFileName, CEffectOptionEx::kFileName};
    // Slot 99 serves as the highest two-digit slot number for the replay lines.
    std::vector<std::string> lines = {ReplayUnsyncedLine(99)};
    for (int error : kErrors) {
        lines.push_back(ReplayFailureLine(99, error));
        for (const std::string& file : files) lines.push_back(SaveFailureLine(file, error));
    }
    for (const std::string& file : files) {
        lines.push_back(UnsyncedSaveLine(file));
        // Each file's refused line is built with the copy name for kRefusedCopies, alongside the
        // line for the not-kept case.
        lines.push_back(RefusedFileLine(file, KeptFile{RefusedCopyName(file, kRefusedCopies), 0}));
        lines.push_back(RefusedFileLine(file, KeptFile{"", EEXIST}));
    }
    for (const std::string& line : lines) {
        EXPECT_LE(int(line.size()), kTopNoticeLength) << line;
        // A 16-pixel margin on each side leaves 608 pixels for the text.
        EXPECT_LE(TopNoticeTextWidth(line), 640 - 2 * 16) << line;
    }
}

class SaveNoticePixelTest : public GlRenderTest<640, 480> {
protected:
    void SetUp() override {
        GlRenderTest::SetUp();
        // The base SetUp may skip the test when no device is available, or fail. Returning early
        // keeps the archive and notice from being created on a missing device.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(LoadTextureArchive(0));
        ASSERT_TRUE(CreateTopNotice());
    }
    void TearDown() override {
        ClearTopNotice();
        ReleaseTopNotice();
        GlRenderTest::TearDown();
    }
};

TEST_F(SaveNoticePixelTest, TheLineIsReadableOverABrightSceneAndStaysInsideItsBand) {
    ReportSave(CEffectOptionEx::kFileName, platform::SaveResult::Failed, EACCES);  // the longest file name
    // A fully white scene means the letters can only be told apart from the scene if the band
    // behind them is dark.
    DrawScreenTint(0xFFFFFFFF);
    RenderFrame();
    const std::vector<uint8_t> px = device_->ReadSurface(device_->BackBuffer());
    WritePng("save_notice", px);
    // The readback is four bytes per pixel in rows of kWidth, so pixel (x, y) starts at byte (y *
    // 640 + x) * 4.
    auto at = [&](int x, int y) { return &px[(size_t(y) * kWidth + size_t(x)) * 4]; };
    auto bright = [&](int x, int y) { return at(x, y)[0] > 200 && at(x, y)[1] > 200 && at(x, y)[2] > 200; };
    auto dark = [&](int x, int y) { return at(x, y)[0] < 60 && at(x, y)[1] < 60 && at(x, y)[2] < 60; };

    const int top = int(kTopNoticeTop), bottom = int(kTopNoticeTop + kTopNoticeHeight);
    int textPixels = 0, darkPixels = 0, left = kWidth, right = 0;
    for (int y = top; y < bottom - 3; ++y)  // above the band's edge line
        for (int x = 0; x < kWidth; ++x) {
            if (bright(x, y)) {
                ++textPixels;
                left = std::min(left, x);
                right = std::max(right, x);
            } else if (dark(x, y)) {
                ++darkPixels;
            }
        }
    // The thresholds require enough letter pixels to read and a band that covers most of its rows.
    EXPECT_GT(textPixels, 1'500) << "the letters";
    EXPECT_GT(darkPixels, 10'000) << "the band behind them";
    EXPECT_GE(left, 16) << "the text starts inside the band";
    EXPECT_LE(right, kWidth - 16) << "and ends inside it";
    int untouched = 0;
    // The rows checked are just under the band, halfway to the bottom, 40 pixels from the bottom,
    // and the last row. All 4 * 640 = 2560 of these pixels must still be bright.
    for (int y : {bottom + 1, (bottom + kHeight) / 2, kHeight - 40, kHeight - 1})
        for (int x = 0; x < kWidth; ++x) untouched += bright(x, y);
    EXPECT_EQ(untouched, 4 * kWidth) << "the screen outside the band, prompts' rows too, is left as the scene drew it";
}

}  // namespace
