#pragma once
// One line over everything a screen draws, after its sprites and its text, on a dark band across
// the top of the screen for a few seconds: what the player must not miss wherever it happens,
// such as a save that failed. The screens keep their prompts ("PRESS ENTER", the press-start
// frame) near the bottom, so the band never hides one; it covers titles and the low-frame-rate
// band for those seconds. The line is upper-case text in the large bitmap font. Main thread
// only.

#include <cstdint>
#include <string_view>

class CFontGroupSet;

inline constexpr int kTopNoticeLength = 48;      // characters kept of a line
inline constexpr int kTopNoticeSeconds = 6;

// The band in the 640x480 layout (stretched across the screen) and the text's scale and spacing.
inline constexpr float kTopNoticeTop = 0, kTopNoticeHeight = 32;
inline constexpr float kTopNoticeScale = 0.55f, kTopNoticeSpacing = -9;

// Shows text, cut to kTopNoticeLength characters, for kTopNoticeSeconds from the first frame that
// draws it (a failure during the loading is still seen). A later line replaces a line that has
// been drawn; lines given before a frame draws the first (several told at start-up) are shown one
// after another, up to kTopNoticeQueue of them. The time runs on the frame timer's clock, or on
// the monotonic clock while there is no frame timer.
void ShowTopNotice(std::string_view text);
inline constexpr int kTopNoticeQueue = 4;
// The line shown now; empty when none is (or its time is over).
std::string_view TopNoticeText();
void ClearTopNotice();
// Every line given is numbered, from 1 up: the number of the newest (0 before the first).
uint32_t NewestTopNotice();
// Whether the line of that number is still waiting or still shown: false once its time is over or
// it has given way to a later line.
bool TopNoticePending(uint32_t number);

// The line's font group, made once the device exists and released before it goes. Without it the
// line is kept but not drawn.
bool CreateTopNotice();
void ReleaseTopNotice();
// The band and the line; RenderFrame calls it after the screen's text.
void DrawTopNotice();
// Width in back-buffer pixels of text as the line draws it.
float TopNoticeTextWidth(std::string_view text);
// The line's font group set (one group): what was laid out, for tests.
const CFontGroupSet& TopNoticeFonts();
