// The line over the screen: lines told before a frame draws (several at start-up) wait their
// turn; a line told after one has been drawn replaces it.

#include "render/top_notice.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(TopNotice, LinesToldBeforeAFrameWaitTheirTurnALaterLineReplacesADrawnOne) {
    ClearTopNotice();
    ShowTopNotice("FIRST");
    ShowTopNotice("SECOND");
    EXPECT_EQ(TopNoticeText(), "FIRST") << "the first told shows first";
    DrawTopNotice();
    EXPECT_EQ(TopNoticeText(), "FIRST");

    ShowTopNotice("THIRD");
    EXPECT_EQ(TopNoticeText(), "SECOND") << "the drawn line gives way; the waiting one comes next";
    DrawTopNotice();
    ShowTopNotice("FOURTH");
    EXPECT_EQ(TopNoticeText(), "THIRD");

    ClearTopNotice();
    for (int i = 0; i < kTopNoticeQueue + 2; ++i) ShowTopNotice("LINE " + std::to_string(i));
    EXPECT_EQ(TopNoticeText(), "LINE 0") << "a full queue keeps its first lines";
    ShowTopNotice("");
    EXPECT_EQ(TopNoticeText(), "LINE 0") << "an empty line is no line";
    ClearTopNotice();
    EXPECT_EQ(TopNoticeText(), "");
}

}  // namespace
