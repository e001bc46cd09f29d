// The race screen's pictures: the HUD, pause, result and ending sprites of race group 3 (entries
// from hud::kLargeDigit0 on) and the loading pictures of the last courses and the attract demo in
// group 4.

#include "content/race_sprites.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/font_rasterizer.h"
#include "layouts/car_model_set.h"
#include "layouts/hud_sprites.h"
#include "layouts/menu_art.h"

namespace content {

namespace {

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kGold{255, 210, 60, 255};
constexpr Rgba kRed{235, 60, 50, 255};
constexpr Rgba kCyan{90, 220, 255, 255};

constexpr const char* kRoundNames[hud::kRounds] = {"ROUND 1", "ROUND 2", "ROUND 3", "ROUND 4", "ROUND 5",
                                                   "ROUND 6", "ROUND 7", "ROUND 8", "FINAL"};
constexpr const char* kPlaces[8] = {"1", "2", "3", "4", "5", "6", "7", "8"};
constexpr const char* kPlaceSuffixes[3] = {"st", "nd", "rd"};
constexpr const char* kStaffRoll[hud::kStaffRollLines] = {
    "ZEMBRAVOLTANIX",   "GAME DESIGN",     "COURSE DESIGN",   "MACHINE DESIGN", "PROGRAM",        "GRAPHICS",
    "SOUND AND MUSIC",  "NETWORK",         "TESTING",         "SPECIAL THANKS", "ALL THE DRIVERS", "AND YOU",
    "SEE YOU AGAIN",    "ON THE CIRCUIT",  "PROJECT QLM",     "THE END"};

// Text centred on a transparent picture, with a dark outline so it reads over the race.
Image Label(const FontRasterizer& font, int w, int h, const std::string& text, Rgba colour, int size) {
    Image image(w, h);
    font.DrawCentred(image, text, 0, 0, w, h, size, colour, true);
    return image;
}

// A time digit: the result tables draw these at half size for the points.
Image TimeDigit(const FontRasterizer& font, int digit) { return Label(font, 32, 48, std::to_string(digit), kWhite, 40); }

// A label drawn beside the points: its ink centred on the middle of the half-size digits, so
// that "+" and "PTS" stand on the same line as the figures.
Image BesidePoints(const FontRasterizer& font, int w, int h, const std::string& text, int size) {
    const Image::Box digit = TimeDigit(font, 0).InkBox();
    const float middle = float(digit.y0 + digit.y1) * 0.25f;
    const Image drawn = Label(font, w, h, text, kWhite, size);
    const Image::Box ink = drawn.InkBox();
    const int shift = int(std::lround(middle - float(ink.y0 + ink.y1) * 0.5f));
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.Set(x, y + shift, drawn.Get(x, y));
    return image;
}

// A pause-menu item, which rests as faint as alpha 0x60 while another is chosen: heavy strokes
// and a wide dark rim, so that the word stands out from snow and sky as well as from the cars.
Image MenuItem(const FontRasterizer& font, int w, int h, const std::string& text, int size) {
    constexpr float kBold = 1.5f, kRim = 2.5f;
    while (size > 8 && font.TextWidth(text, size) + 8 > w) --size;
    Image ink(w, h);
    font.Draw(ink, text, (w - font.TextWidth(text, size)) / 2, (h + size * 72 / 100) / 2, size, kWhite, 0, kBold);
    return ink.WithRim(kRim, {8, 8, 14, 255});
}

// A band behind the text, fading out at both ends.
Image Banner(const FontRasterizer& font, int w, int h, const std::string& text, Rgba band, Rgba colour, int size) {
    Image image(w, h);
    for (int x = 0; x < w; ++x) {
        const float edge = float(std::min(x, w - 1 - x)) / float(w / 6);
        const uint8_t alpha = uint8_t(float(band.a) * std::min(1.0f, edge));
        image.FillRect(x, h / 8, 1, h * 3 / 4, {band.r, band.g, band.b, alpha});
    }
    font.DrawCentred(image, text, 0, 0, w, h, size, colour, true);
    return image;
}

Image Place(const FontRasterizer& font, int place) {
    Image image(64, 64);
    const Rgba colour = place == 0 ? kGold : place < 3 ? kCyan : kWhite;
    if (place < 3) {
        font.DrawCentred(image, kPlaces[place], 0, 4, 40, 56, 52, colour, true);
        font.DrawCentred(image, kPlaceSuffixes[place], 36, 4, 28, 28, 22, colour, true);
    } else {
        font.DrawCentred(image, kPlaces[place], 8, 4, 56, 56, 52, colour, true);
    }
    return image;
}

// A machine seen from the side in its own paint, at the right of the picture: the racer's label
// at the slot label's place runs into the picture's clear left part.
Image MachinePicture(int machine) {
    Image image(112, 32);
    const Rgba body = MachinePaint(machine, false), trim = MachinePaint(machine, true);
    constexpr Rgba kOutline{10, 10, 14, 255}, kTyre{30, 30, 30, 255};
    image.FillRect(49, 11, 62, 13, kOutline);
    image.FillRect(50, 12, 60, 11, body);
    image.FillRect(68, 6, 26, 7, kOutline);
    image.FillRect(69, 7, 24, 6, trim);
    image.FillRect(50, 17, 60, 2, trim);
    image.Disc(62, 24, 6, kOutline, 0);
    image.Disc(62, 24, 5, kTyre, 0);
    image.Disc(98, 24, 6, kOutline, 0);
    image.Disc(98, 24, 5, kTyre, 0);
    return image;
}

// Text at the left of a w x 32 picture, narrowed to room pixels at most, with an outline so that
// it reads over the race.
Image LeftLabel(const FontRasterizer& font, int w, int room, const std::string& text, Rgba colour) {
    Image image(w, 32);
    font.DrawCentred(image, text, 0, 0, std::min(room, font.TextWidth(text, 20) + 4), 32, 20, colour, true);
    return image;
}

// A machine's name.
Image MachineName(const FontRasterizer& font, int machine) {
    return LeftLabel(font, 160, 144, std::string(menu_art::kMachineNameTexts[size_t(machine)]), kWhite);
}

// A racer's name in the slot label's column of the result tables: it runs from the column's x
// (96) into the clear left part of the car picture (x 138), and ends before the car (x 187).
Image RacerLabel(const FontRasterizer& font, const std::string& name, Rgba colour) {
    return LeftLabel(font, 88, 88, name, colour);
}

Image HudSprite(const FontRasterizer& font, int entry) {
    using namespace hud;
    if (entry >= kLargeDigit0 && entry < kLargeDigit0 + 10)
        return Label(font, 48, 64, std::to_string(entry - kLargeDigit0), kWhite, 56);
    if (entry >= kTimeDigit0 && entry < kTimeDigit0 + 10)
        return TimeDigit(font, entry - kTimeDigit0);
    if (entry >= kPlace0 && entry < kPlace0 + 8) return Place(font, entry - kPlace0);
    if (entry >= kCountdown1 && entry < kCountdown1 + 3)
        return Label(font, 256, 256, std::to_string(entry - kCountdown1 + 1), kGold, 220);
    if (entry >= kRound0 && entry < kRound0 + kRounds) return Label(font, 128, 48, kRoundNames[entry - kRound0], kGold, 26);
    if (entry >= kSlotLabel0 && entry < kSlotLabel0 + 8)
        return Label(font, 40, 32, "P" + std::to_string(entry - kSlotLabel0 + 1), kWhite, 22);
    if (entry >= kMachinePicture0 && entry < kMachinePicture0 + 15) return MachinePicture(entry - kMachinePicture0);
    if (entry >= kMachineName0 && entry < kMachineName0 + 15) return MachineName(font, entry - kMachineName0);
    if (entry >= kDriverLabel0 && entry < kDriverLabel0 + 15)
        return RacerLabel(font, kDriverNames[size_t(entry - kDriverLabel0)], kWhite);
    if (entry >= kStaffRoll0 && entry < kStaffRoll0 + kStaffRollLines)
        return Label(font, 256, 32, kStaffRoll[entry - kStaffRoll0], kWhite, 22);
    switch (entry) {
    case kTimeApostrophe: return Label(font, 16, 48, "'", kWhite, 40);
    case kTimeQuote: return Label(font, 16, 48, "\"", kWhite, 40);
    case kTimeDash: return Label(font, 32, 48, "-", kWhite, 40);
    case kTimeMinus: return Label(font, 32, 48, "-", kCyan, 40);
    case kPlaceSuffix: return Label(font, 32, 32, "th", kWhite, 22);
    case kStartSign: return Banner(font, 512, 128, "GO!", {20, 160, 60, 200}, kWhite, 96);
    case kLapBannerInvalid: return Banner(font, 256, 64, "NO LAP", {160, 30, 30, 190}, kWhite, 26);
    case kLapBannerValid: return Banner(font, 256, 64, "LAP", {20, 60, 160, 190}, kWhite, 26);
    case kLapFlash: return Label(font, 256, 64, "LAP CLEAR", kGold, 36);
    case kWarningSign: return Banner(font, 256, 64, "CAUTION", {200, 150, 0, 200}, kWhite, 32);
    case kGoalSign: return Banner(font, 512, 128, "GOAL", {20, 60, 160, 200}, kGold, 96);
    case kWinSign: return Banner(font, 512, 128, "YOU WIN", {20, 120, 40, 200}, kGold, 80);
    case kLoseSign: return Banner(font, 512, 128, "YOU LOSE", {120, 20, 20, 200}, kWhite, 80);
    case kTimeOverTitle: return Label(font, 256, 64, "TIME OVER", kRed, 44);
    case kTimeLabel: return Label(font, 192, 48, "TIME", kWhite, 32);
    case kLapLabel: return Label(font, 192, 48, "LAP", kWhite, 32);
    case kBestLapLabel: return Label(font, 192, 48, "BEST LAP", kWhite, 30);
    case kResultBanner: return Banner(font, 256, 64, "RESULT", {20, 60, 160, 200}, kGold, 40);
    case kResultsHeader: return Label(font, 128, 48, "RESULTS", kGold, 26);
    case kStandingsHeader: return Label(font, 128, 48, "STANDINGS", kGold, 22);
    case kRoundSingle: return Label(font, 128, 48, "SINGLE", kGold, 26);
    case kFooter: return Label(font, 256, 32, "PRESS ENTER", kWhite, 20);
    case kPointsLabel: return BesidePoints(font, 48, 32, "PTS", 20);
    case kPlus: return BesidePoints(font, 16, 32, "+", 22);
    case kPauseTitle: return Label(font, 128, 32, "PAUSE", kGold, 26);
    case kPauseResume: return MenuItem(font, 128, 32, "RESUME", 24);
    case kPauseRetry: return MenuItem(font, 128, 32, "RETRY", 24);
    case kPauseQuit: return MenuItem(font, 128, 32, "QUIT", 24);
    case kWaiting: return Label(font, 256, 128, "WAITING...", kWhite, 36);
    case kNetworkDrop: return Label(font, 256, 128, "DISCONNECTED", kRed, 30);
    case kGameOver: return Label(font, 512, 64, "GAME OVER", kRed, 56);
    case kReplayMark: return Banner(font, 128, 32, "REPLAY", {160, 20, 20, 200}, kWhite, 20);
    case kReplayLogo: return Label(font, 256, 128, "ZEMBRAVOLTANIX", kCyan, 26);
    case kSaveTitle: return Label(font, 256, 48, "SAVE REPLAY", kGold, 30);
    case kEndingWin: return Banner(font, 256, 256, "CHAMPION", {120, 90, 10, 200}, kWhite, 40);
    case kEndingLose: return Banner(font, 256, 256, "THANK YOU", {20, 40, 110, 200}, kWhite, 36);
    case kPlayerLabel: return RacerLabel(font, "YOU", kGold);
    default: return Label(font, 32, 32, "?", kWhite, 20);
    }
}

// The loading pictures of courses 9-11 and the attract demo, in the pairs of the others.
Image LoadingPicture(const FontRasterizer& font, int entry) {
    const int pair = (entry - 30) / 2;
    const bool demo = pair == 3;
    const Rgba top = demo ? Rgba{120, 30, 30, 255} : PaletteColour(9 + pair), bottom{10, 10, 20, 255};
    Image image(entry % 2 == 0 ? 512 : 128, 512);
    image.Gradient(0, 0, image.Width(), 512, top, bottom);
    for (int y = 16; y < 512; y += 32) image.FillRect(0, y, image.Width(), 1, {255, 255, 255, 40});
    if (entry % 2 == 0)
        font.DrawCentred(image, demo ? "DEMO" : "COURSE " + std::to_string(10 + pair), 0, 0, 512, 96, 40,
                         {255, 255, 255, 160}, false);
    return image;
}

}  // namespace

Rgba MachinePaint(int machine, bool second) {
    const CMachinePaint& paint = kMachinePaints[size_t(machine >= 0 && machine < 15 ? machine : 0)];
    const CPaint& c = second ? paint.second : paint.main;
    return {uint8_t(c.r * 255 + 0.5f), uint8_t(c.g * 255 + 0.5f), uint8_t(c.b * 255 + 0.5f), 255};
}

bool IsRaceSprite(int group, int entry) {
    return (group == hud::kGroup && entry >= hud::kLargeDigit0 && entry < hud::kEnd) ||
           (group == kLoadingPictureGroup && entry >= kFirstExtraLoadingPicture && entry < kLoadingPictureEntries);
}

Image RaceSprite(const FontRasterizer& font, int group, int entry) {
    return group == hud::kGroup ? HudSprite(font, entry) : LoadingPicture(font, entry);
}

}  // namespace content
