#pragma once
// The race HUD's pictures: their entries in race sprite group 3 (loaded with the race
// resources), from entry 140 on. The content builder paints them from this list, so both sides
// agree on the numbers. Sizes are in texels of the 640x480 layout at scale 1.

#include <array>

namespace hud {

constexpr int kGroup = 3;

enum Sprite : int {
    kLargeDigit0 = 140,     // 10 digits 48x64: the remaining seconds
    kTimeDigit0 = 150,      // 10 digits 32x48: times
    kTimeApostrophe = 160,  // 16x48 marks between minutes, seconds and milliseconds
    kTimeQuote = 161,
    kTimeDash = 162,        // 32x48: a digit of a time not run yet
    kTimeMinus = 163,       // 32x48: a time difference where the player is ahead
    kPlace0 = 164,          // 8 places 64x64; the first three carry their suffix
    kPlaceSuffix = 172,     // 32x32 "th" after places 4-8
    kCountdown1 = 173,      // 256x256 "1", "2", "3"
    kStartSign = 176,       // 512x128
    kLapBannerInvalid = 177,  // 256x64
    kLapBannerValid = 178,
    kLapFlash = 179,        // 256x64
    kWarningSign = 180,     // 256x64 "WRONG WAY"
    kGoalSign = 181,        // 512x128
    kWinSign = 182,
    kLoseSign = 183,
    kTimeOverTitle = 184,   // 256x64
    kTimeLabel = 185,       // 192x48
    kLapLabel = 186,
    kBestLapLabel = 187,
    kResultBanner = 188,    // 256x64
    kResultsHeader = 189,   // 128x48
    kStandingsHeader = 190,
    kRound0 = 191,          // 9 rounds 128x48, then the single race
    kRoundSingle = 200,
    kFooter = 201,          // 256x32
    kSlotLabel0 = 202,      // 8 labels 40x32 "P1".."P8": a racer of no name painted below
    kMachinePicture0 = 210, // 15 pictures 112x32
    kMachineName0 = 225,    // 15 names 160x32
    kPointsLabel = 240,     // 48x32 "PTS"
    kPlus = 241,            // 16x32
    kPauseTitle = 242,      // 128x32
    kPauseResume = 243,     // 128x32 each
    kPauseRetry = 244,
    kPauseQuit = 245,
    kWaiting = 246,         // 256x128
    kNetworkDrop = 247,
    kGameOver = 248,        // 512x64
    kReplayMark = 249,      // 128x32
    kReplayLogo = 250,      // 256x128
    kSaveTitle = 251,       // 256x48
    kEndingWin = 252,       // 256x256
    kEndingLose = 253,
    kStaffRoll0 = 254,      // 16 lines 256x32
    kDriverLabel0 = 270,    // 15 labels 88x32: the computer drivers' names, one a machine
    kPlayerLabel = 285,     // 88x32 "YOU": the player's own racer
    kEnd = 286,             // one past the last entry: the group's entry count
};

// The computer driver of each machine: the name its car carries in a race (its name tags) and
// the text of its label picture. At most 8 characters, none a machine's name.
inline constexpr std::array<const char*, 15> kDriverNames = {
    "ARDEN",  "ODESSA", "VANTA",  "MARLOW", "BRISK",  "TOLLAN", "SEREN", "HALDIS",
    "CORVIN", "ZAPHRA", "ILKO",   "NOVA-X", "NOVA-Y", "NOVA-Z", "ORPHEA",
};

constexpr int kStaffRollLines = 16;
constexpr int kRounds = 9;

}  // namespace hud
