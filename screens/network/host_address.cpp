/*
 * Edits a host IPv4 address as twelve decimal digits kept in g_screen.digits. Enter parses the
 * address stored in the options and builds a fourteen-row option list whose first twelve rows have
 * empty text and serve as cursor positions for the digits. Update turns the digit under the row
 * cursor through StepAddressDigit, and Draw prints each digit and a caret at positions computed
 * from the digit index. Choosing JOIN RACE formats the digits back into dotted text, stores it in
 * the options and goes to the connect screen; EXIT goes back to the network menu.
 */
#include "screens/network/host_address.h"

#include <algorithm>
#include <cstdio>

#include "core/game_options.h"
#include "render/draw2d.h"
#include "render/font_group.h"
#include "render/sprite_queue.h"
#include "screens/network/network_scenes.h"
#include "sound/music.h"
#include "sound/sound_effects.h"

namespace {

constexpr int kConfirmSound = 20, kExitSound = 93, kDigitSound = 116;
constexpr float kSpacing = -12.0f;
constexpr uint32_t kTextColour = 0x00F0F0F0, kExitColour = 0x0000FF00;
constexpr float kDigitsY = 158, kCaretY = 162;
constexpr float kSeparatorX[] = {218, 314, 410};

// Rows 0 to 11 are the digit positions and print nothing themselves; the static_assert ties the
// count to kExitRow.
constexpr const char* kRowTexts[] = {"", "", "", "", "", "", "", "", "", "", "", "", "JOIN RACE", "EXIT"};
static_assert(std::size(kRowTexts) == CHostAddressScreen::kExitRow + 1);

CHostAddressScreen g_screen;

// The leading integer of a part, as atoi reads it (blanks, a sign, digits); 0 without one.
int LeadingNumber(std::string_view part) {
    while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
    // Examples: " 192x" reads 192, "-7" reads -7 (clamped to 0 later), and "x1" reads 0.
    bool negative = false;
    if (!part.empty() && (part.front() == '-' || part.front() == '+')) {
        negative = part.front() == '-';
        part.remove_prefix(1);
    }
    long long value = 0;
    for (char c : part) {
        if (c < '0' || c > '9') break;
        value = std::min(value * 10 + (c - '0'), 1'000'000LL);  // far past any octet: no overflow
    }
    return int(negative ? -value : value);
}

// Joins the three digits of octet k: digits 1, 9, 2 give 192.
int Octet(const AddressDigits& d, int k) { return d[size_t(3 * k)] * 100 + d[size_t(3 * k + 1)] * 10 + d[size_t(3 * k + 2)]; }

// 96 units per octet and 24 per digit, so j = 4 (octet 1, tens) sits at 148 + 96 + 24 = 268.
float DigitX(int j) { return 148.0f + 96.0f * float(j / 3) + 24.0f * float(j % 3); }

}  // namespace

AddressDigits ParseHostAddress(std::string_view text) {
    AddressDigits digits{};
    int octets[4] = {};
    int parts = 0;
    // Splits on every dot and keeps counting parts past four, so a fifth part makes the count
    // wrong; only the first four parts are read.
    for (size_t start = 0;;) {
        const size_t dot = text.find('.', start);
        const std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (parts < 4) octets[parts] = LeadingNumber(part);
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (parts != 4) return digits;
    for (int k = 0; k < 4; ++k) {
        // A stored text may hold any number: each octet is kept to what an address can hold.
        const int v = std::clamp(octets[k], 0, 255);
        digits[size_t(3 * k)] = v / 100 % 10;
        digits[size_t(3 * k + 1)] = v / 10 % 10;
        digits[size_t(3 * k + 2)] = v % 10;
    }
    return digits;
}

std::string FormatHostAddress(const AddressDigits& digits) {
    // The buffer has the options' host size; snprintf cuts the text to fit and always terminates
    // it.
    char text[CGameOptions::kHostSize] = {};
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", Octet(digits, 0), Octet(digits, 1), Octet(digits, 2),
                  Octet(digits, 3));
    return text;
}

// The highest digit a place may take depends on the digits before it: hundreds go up to 2, tens up
// to 5 under a 2, and ones up to 5 under 25. Past that the digit wraps, so hundreds 2 turned up
// gives 0 and 0 turned down gives 2.
bool StepAddressDigit(AddressDigits& digits, int i, int direction) {
    if (i < 0 || i >= int(digits.size()) || direction == 0) return false;
    int32_t* octet = &digits[size_t(i / 3 * 3)];
    const int place = i % 3;
    int highest = 9;
    if (place == 0) highest = 2;
    else if (place == 1 && octet[0] == 2) highest = 5;
    else if (place == 2 && octet[0] == 2 && octet[1] == 5) highest = 5;
    int32_t& digit = octet[place];
    digit += direction > 0 ? 1 : -1;
    if (digit > highest) digit = 0;
    if (digit < 0) digit = highest;
    // From 1 9 9, turning the hundreds up gives 2 9 9, which is cut to 2 5 5; from 2 4 9, turning
    // the tens up gives 2 5 9, which is cut to 2 5 5.
    if (octet[0] == 2) {
        octet[1] = std::min(octet[1], 5);
        if (octet[1] == 5) octet[2] = std::min(octet[2], 5);
    }
    return true;
}

CHostAddressScreen& HostAddressScreen() { return g_screen; }

void CHostAddressBScene::Enter() {
    CHostAddressScreen& s = g_screen;
    s.chosenRow = -1;
    s.fade = kTextColour;
    PlayMusic(kNetMenuMusic, 0, kMusicSilentMb);
    s.digits = ParseHostAddress(GameOptions().GetHostAddress());

    CFontGroupSet& fonts = MainFontGroups();
    s.fontGroup = fonts.CreateGroup(0, 256, 32);
    if (fonts.Select(s.fontGroup) == 1) fonts.ResetAttributes();

    COptionListB& rows = s.rows;
    rows.Init(int(std::size(kRowTexts)), kRowTexts);
    rows.SetRowVisible(1, -1);
    rows.SetRowPos(48, 94, -1);
    rows.SetRowPos(220, 240, CHostAddressScreen::kJoinRow);
    rows.SetRowPos(48, 426, CHostAddressScreen::kExitRow);
    rows.SetRowScale(1, 1, -1);
    rows.SetRowSpacing(kSpacing, -1);
    rows.SetRowSpacing(-11.0f, CHostAddressScreen::kJoinRow);
    rows.SetRowColour(kTextColour, -1);
    rows.SetRowColour(kExitColour, CHostAddressScreen::kExitRow);
    rows.SetShowAll(1);
    rows.SetFontGroup(s.fontGroup);
    rows.SetCursor(CHostAddressScreen::kJoinRow);
    SceneState().phase = kPhaseUpdate;
}

void CHostAddressBScene::Update() {
    CHostAddressScreen& s = g_screen;
    // The chosen row, or a negative value when nothing was chosen; on such steps the fade steps
    // twice.
    s.chosenRow = s.rows.Update(false);
    if (s.chosenRow == CHostAddressScreen::kJoinRow) {
        PlaySoundEffect(kConfirmSound);
        GameOptions().SetHostAddress(FormatHostAddress(s.digits));
        LeaveTo(kSceneNetConnect);
    } else if (s.chosenRow == CHostAddressScreen::kExitRow) {
        PlaySoundEffect(kExitSound);
        LeaveTo(kSceneNetMenu);
    } else if (s.chosenRow < 0) {
        StepFade(s.fade, 8);
        StepFade(s.fade, 8);
    }
    const int cursor = s.rows.cursor;
    // Only digit rows turn: Up turns the digit up and Down turns it down; on the join and exit
    // rows the vertical keys do nothing here.
    if (cursor < CHostAddressScreen::kJoinRow) {
        const int direction = MenuUpPressed() ? 1 : MenuDownPressed() ? -1 : 0;
        if (StepAddressDigit(s.digits, cursor, direction)) PlaySoundEffect(kDigitSound);
    }
}

void CHostAddressBScene::Leave() {
    CHostAddressScreen& s = g_screen;
    // The music stops whichever way the screen is left; the rows and font group are released and
    // the group is marked -1.
    StopMusic();
    s.rows.Release();
    CFontGroupSet& fonts = MainFontGroups();
    if (s.fontGroup >= 0) {
        if (fonts.Select(s.fontGroup) == 1) fonts.ResetAttributes();
        fonts.ReleaseGroup(s.fontGroup);
    }
    s.fontGroup = -1;
}

void CHostAddressBScene::Draw() {
    const CHostAddressScreen& s = g_screen;
    DrawNetworkBackdrop(s.fade);
    CFontGroupSet& fonts = MainFontGroups();
    // When the font group can't be selected, only the backdrop is drawn.
    if (fonts.Select(s.fontGroup) != 1) return;
    fonts.ResetAttributes();
    s.rows.Draw();

    const Vec2 scale = LayoutScale();
    fonts.SetScale(scale.x, scale.y);
    fonts.SetSpacing(kSpacing);
    fonts.SetColour(s.fade);
    auto print = [&](float x, float y, const char* text) {
        fonts.SetPos(x * scale.x, y * scale.y);
        fonts.PrintString(text);
    };
    for (float x : kSeparatorX) print(x, kDigitsY, "-");
    for (int j = 0; j < int(s.digits.size()); ++j) {
        // Each digit is clamped to 0..9 before it becomes a character.
        const char digit[2] = {char('0' + std::clamp(s.digits[size_t(j)], 0, 9)), '\0'};
        print(DigitX(j), kDigitsY, digit);
    }
    const int cursor = s.rows.cursor;
    // The caret sits 2 units left of the digit under the cursor, and only on digit rows.
    if (cursor >= 0 && cursor < CHostAddressScreen::kJoinRow) print(DigitX(cursor) - 2, kCaretY, "_");
}
