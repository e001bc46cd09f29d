/*
 * Implements the menu widgets declared in the header, on top of step-to-step input checks that
 * compare this step's keys and stick with the previous step's. Each widget's Update first steps
 * its colours, then reads a move, keeps the cursor in range and returns the cursor only on a
 * confirm. Draw queues sprites or prints rows through the main font groups, mostly at the layout
 * scale. The two option lists keep their rows and cursor rules in COptionListBase. One file-scope
 * vertical menu backs the global menu cursor functions.
 */
#include "screens/menu_widgets.h"

#include <algorithm>
#include <cstring>

#include "core/input.h"
#include "render/draw2d.h"
#include "render/font_group.h"
#include "render/sprite_queue.h"
#include "sound/sound_effects.h"

namespace {

constexpr int kStickThreshold = 500;
constexpr int kConfirmKeys[] = {key::Return, key::Z, key::X, key::Space, key::NumpadEnter};
constexpr float kDegreesToRadians = 0.017453289f;
constexpr float kWheelPivotX = 164.0f;  // the wheel's turning point lies radius + this left of an item
constexpr float kWheelPivotY = 32.0f;
constexpr int kWheelStep = 10;          // degrees a move turns the wheel
// An option-list move starts the slide at ±10; kSettle brings it back in five steps (10, 8, 6, 4,
// 2, 0), and no new move is read until then.
constexpr int kSlide = 10;
constexpr int kSettle = 2;              // turn and slide come back to 0 by this much a step
constexpr int kRevealSteps = 7;         // a fade-in item starts every this many steps
// These steps are added to or taken from whole ARGB words, so they act on the alpha byte: 0x08 a
// step up, 0x10 a step down.
constexpr uint32_t kRowAlphaStep = 0x08000000;
constexpr uint32_t kRowFallStep = 0x10000000;
constexpr uint32_t kUnlitRowColour = 0x7F7F7F7F;
// The alpha a list's rows not chosen fall to, and a value chooser's row sinks to when dimmed.
constexpr uint32_t kDimListRow = 0x2F000000;
constexpr uint32_t kDimValue = 0x3F000000;

// The high bit of a key byte marks the key as down.
bool Down(const uint8_t (&keys)[256], int code) { return (keys[code] & 0x80) != 0; }

// Down now (key or stick beyond the threshold) and neither in the previous step.
bool DirectionPressed(int code, int32_t platform::JoyState::*axis, int sign) {
    const CInputState& in = InputState();
    auto held = [&](const uint8_t (&keys)[256], const platform::JoyState& joy) {
        return Down(keys, code) || sign * (joy.*axis) > kStickThreshold;
    };
    return held(in.keys, in.joy) && !held(in.prevKeys, in.prevJoy);
}

template <class Item>
int CopyItems(Item (&to)[kMenuCapacity], int count, std::span<const Item> from) {
    // A negative count gives 0, and the count never exceeds the capacity or the entries given: a
    // count of 40 with 20 entries copies 20.
    count = std::clamp(count, 0, std::min(kMenuCapacity, int(from.size())));
    std::copy_n(from.begin(), count, to);
    return count;
}

// Moves value toward 0 by step without passing it.
void Settle(int32_t& value, int step) {
    // Stepping 10 by 2 gives 8, 6, 4, 2, 0; stepping 1 by 2 stops at 0 instead of reaching -1.
    if (value > 0) value = std::max(value - step, 0);
    else if (value < 0) value = std::min(value + step, 0);
}

Vec2 Scale() { return LayoutScale(); }

// The only instance behind InitMenuCursor, UpdateMenuCursor, GetMenuCursor and MenuCursor; those
// functions never draw it.
CVerticalMenu g_menuCursor;

}  // namespace

bool MenuUpPressed() { return DirectionPressed(key::Up, &platform::JoyState::y, -1); }
bool MenuDownPressed() { return DirectionPressed(key::Down, &platform::JoyState::y, 1); }
bool MenuLeftPressed() { return DirectionPressed(key::Left, &platform::JoyState::x, -1); }
bool MenuRightPressed() { return DirectionPressed(key::Right, &platform::JoyState::x, 1); }

bool MenuConfirmPressed() {
    // A newly pressed controller button confirms on its own, before any key is checked.
    if (FindNewlyPressedButton() >= 0) return true;
    const CInputState& in = InputState();
    bool now = false, before = false;
    // The five keys are pooled: pressing Z while X is already held does not confirm, because one
    // of the five was down in the previous step.
    for (int code : kConfirmKeys) {
        now = now || Down(in.keys, code);
        before = before || Down(in.prevKeys, code);
    }
    return now && !before;
}

uint32_t LerpColour(float t, uint32_t from, uint32_t to) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t a = from >> shift & 0xFF, b = to >> shift & 0xFF;
        // The difference is taken larger minus smaller so the unsigned subtraction never wraps.
        // With t = 0.5, going from 0x00 to 0xFF gives 127 (0x7F), and going from 0xFF to 0x00
        // gives 255 - 127 = 128.
        const uint32_t c = a < b ? uint32_t(t * float(b - a)) + a : a - uint32_t(t * float(a - b));
        out |= (c & 0xFF) << shift;
    }
    return out;
}

// ---- CVerticalMenu and the global menu cursor ----

void CVerticalMenu::Init(int itemCount, std::span<const CMenuItem> entries) {
    count = CopyItems(items, itemCount, entries);
    cursor = 0;
    std::fill(std::begin(fade), std::end(fade), kClearWhite);
}

int CVerticalMenu::Step(int selectedStep, int otherStep, int moveSound) {
    // The cursor item fades by selectedStep and every other item by otherStep, before input is
    // read. As a result, the colours use the cursor of the previous step.
    for (int i = 0; i < count; ++i) StepFade(fade[i], i == cursor ? selectedStep : otherStep);
    // Up is checked first, so it wins when both directions are pressed in one step.
    if (MenuUpPressed()) {
        --cursor;
        PlaySoundEffect(moveSound);
    } else if (MenuDownPressed()) {
        ++cursor;
        PlaySoundEffect(moveSound);
    }
    // The cursor is moved before this check. An empty menu therefore resets the cursor here and
    // returns -1 without reading a confirm.
    if (count < 1) {
        cursor = 0;
        return -1;
    }
    // Moving Up from item 0 gives -1, which wraps to the last item; moving Down from the last item
    // wraps to 0.
    if (cursor < 0) cursor = count - 1;
    if (cursor >= count) cursor = 0;
    return MenuConfirmPressed() ? cursor : -1;
}

// The menus' own values: +16 for the cursor item, -24 for the others, and sound 36.
// UpdateMenuCursor passes +16, -6 and sound 13 instead.
int CVerticalMenu::Update() { return Step(16, -24, kMenuMoveSound); }

void CVerticalMenu::Draw() const {
    for (int i = 0; i < count; ++i) {
        const CMenuItem& item = items[i];
        if (item.base >= 0) QueueSpriteCentered(uint32_t(item.base), item.x, item.y, 1, 1, 0, 0, 0, kOpaqueWhite);
        if (item.highlight >= 0)
            QueueSpriteCentered(uint32_t(item.highlight), item.x, item.y, 1, 1, 0, 0, 0, fade[i]);
    }
}

int CVerticalMenu::SetCursor(int i) {
    if (i < 0) i = count - 1;
    if (i >= count) i = 0;
    // With count 0, a negative i gives count - 1 = -1, and the max holds the cursor at 0.
    cursor = std::max(i, 0);
    return cursor;
}

void InitMenuCursor(int itemCount, std::span<const CMenuItem> entries) { g_menuCursor.Init(itemCount, entries); }
int UpdateMenuCursor() { return g_menuCursor.Step(16, -6, 13); }
int GetMenuCursor() { return g_menuCursor.cursor; }
const CVerticalMenu& MenuCursor() { return g_menuCursor; }

// ---- CRotatingMenu ----

void CRotatingMenu::Init(int itemCount, std::span<const CWheelItem> entries) {
    count = CopyItems(items, itemCount, entries);
    cursor = 0;
    turn = 0;
    std::fill(std::begin(fade), std::end(fade), kClearWhite);
}

int CRotatingMenu::Update() {
    for (int i = 0; i < count; ++i) StepFade(fade[i], i == cursor ? 24 : -48);
    // A move is read only while the wheel is at rest, so a turn cannot start halfway through
    // another. Up sets turn to +10 and Down to -10, and the turn starts to settle on the following
    // step.
    if (turn == 0) {
        if (MenuUpPressed()) {
            turn = kWheelStep;
            --cursor;
            PlaySoundEffect(kMenuMoveSound);
        } else if (MenuDownPressed()) {
            turn = -kWheelStep;
            ++cursor;
            PlaySoundEffect(kMenuMoveSound);
        }
    } else {
        Settle(turn, kSettle);
    }
    if (count < 1) {
        cursor = 0;
        return -1;
    }
    if (cursor < 0) cursor = count - 1;
    if (cursor >= count) cursor = 0;
    return MenuConfirmPressed() ? cursor : -1;
}

void CRotatingMenu::DrawItem(int i, float degrees) const {
    const CWheelItem& item = items[i];
    const Vec2 s = Scale();
    // The position is scaled to the screen, and the sprite turns about an origin radius + 164 to
    // its left and 32 down.
    QueueSprite(item.sprite, item.x * s.x, item.y * s.y, s.x, s.y, -(item.radius + kWheelPivotX), kWheelPivotY,
                degrees * kDegreesToRadians, fade[i]);
}

void CRotatingMenu::Draw() const {
    const int last = count - 1;
    for (int i = 0; i < count; ++i) {
        // With the cursor on the first item the last one stands one place before it instead.
        if (cursor == 0 && i == last && count > 1) continue;
        // The cursor item stands at -(360 + turn), upright once the turn settles, and each index
        // away shifts it by 10 degrees. For example, with the cursor at 2, item 3 is at -350.
        // After Down, the cursor is 3 and turn is -10, so item 3 is still at -350 and then settles
        // to -360, without a jump.
        DrawItem(i, -float(360 - kWheelStep * (i - cursor) + turn));
    }
    if (count < 2) return;
    // At the first item, the last one stands at the angle of index -1 (-370 at rest) instead of
    // its far position. At the last item, item 0 is drawn once more one place after the cursor.
    if (cursor == 0) DrawItem(last, -float(turn + 360 + kWheelStep));
    if (cursor == last) DrawItem(0, -float(turn + 360 - kWheelStep));
}

// ---- CFadeInMenu ----

void CFadeInMenu::Init(int itemCount, std::span<const CFadeItem> entries) {
    count = CopyItems(items, itemCount, entries);
    revealed = 0;
    timer = 0;
    done = 0;
    std::fill(std::begin(fade), std::end(fade), kClearWhite);
}

int CFadeInMenu::Update() {
    // Once all items have started, every item keeps fading each step and 1 is returned without
    // touching the counters.
    if (done == 1) {
        for (int i = 0; i < count; ++i) StepFade(fade[i], 24);
        return 1;
    }
    // Items 0 to revealed fade, and a new item joins every 7 steps. With 3 items, item 1 starts on
    // step 8 and item 2 on step 15, and step 21 sets done and returns 1.
    for (int i = 0; i < count && i <= revealed; ++i) StepFade(fade[i], 24);
    if (++timer >= kRevealSteps) {
        timer = 0;
        ++revealed;
    }
    if (revealed >= count) {
        done = 1;
        return 1;
    }
    return -1;
}

void CFadeInMenu::Draw() const {
    const Vec2 s = Scale();
    for (int i = 0; i < count; ++i)
        QueueSprite(items[i].sprite, items[i].x * s.x, items[i].y * s.y, s.x, s.y, 0, 0, 0, fade[i]);
}

// ---- Option lists ----

template <class F>
void COptionListBase::ForRows(int row, F f) {
    // -1 reaches all 32 rows, not only the first count rows. Any other row outside 0..31 is
    // ignored without effect.
    if (row == -1) {
        for (COptionRow& r : rows) f(r);
    } else if (row >= 0 && row < kMenuCapacity) {
        f(rows[row]);
    }
}

void COptionListBase::ResetRows(float scaleX, float scaleY) {
    // The rows go back to their defaults at the given scale, and the font group is cleared to -1.
    count = cursor = previous = slide = 0;
    fontGroup = -1;
    for (COptionRow& row : rows) {
        row = COptionRow{};
        row.scaleX = scaleX;
        row.scaleY = scaleY;
    }
}

void COptionListBase::InitRows(int rowCount, std::span<const char* const> texts) {
    count = std::clamp(rowCount, 0, std::min(kMenuCapacity, int(texts.size())));
    cursor = previous = slide = 0;
    const Vec2 s = Scale();
    // Only the first count rows are set up here; the position and spacing of each row are kept.
    // The text buffer is zeroed before copying at most 15 bytes, so the text stays terminated, and
    // a null text leaves an empty row.
    for (int i = 0; i < count; ++i) {
        COptionRow& row = rows[i];
        row.scaleX = s.x;
        row.scaleY = s.y;
        row.baseColour = row.colour = kClearWhite;
        std::memset(row.text, 0, sizeof row.text);
        if (texts[size_t(i)]) std::strncpy(row.text, texts[size_t(i)], sizeof row.text - 1);
    }
}

void COptionListBase::SetRowVisible(uint8_t flag, int row) { ForRows(row, [&](COptionRow& r) { r.visible = flag; }); }

void COptionListBase::SetRowPos(float x, float y, int row) {
    const Vec2 s = Scale();
    ForRows(row, [&](COptionRow& r) {
        // The stored values are screen pixels, ready for PrintRow.
        r.x = x * s.x;
        r.y = y * s.y;
    });
}

void COptionListBase::SetRowScale(float x, float y, int row) {
    const Vec2 s = Scale();
    ForRows(row, [&](COptionRow& r) {
        r.scaleX = x * s.x;
        r.scaleY = y * s.y;
    });
}

void COptionListBase::SetRowSpacing(float value, int row) { ForRows(row, [&](COptionRow& r) { r.spacing = value; }); }

void COptionListBase::SetRowColour(uint32_t colour, int row) {
    ForRows(row, [&](COptionRow& r) { r.baseColour = r.colour = colour; });
}

// Whole-word unsigned arithmetic: with a base of alpha 0 the effect is on the alpha byte alone.
void COptionListBase::BrightenCursorRow() {
    if (cursor < 0 || cursor >= kMenuCapacity) return;
    COptionRow& r = rows[cursor];
    // With a base of 0x00FFFFFF, the limit base - 0x09000000 wraps to 0xF7FFFFFF and the cap wraps
    // to 0xFFFFFFFF. The alpha therefore climbs 0x00, 0x08, … 0xF8 and then jumps to 0xFF on step
    // 32, where it stays.
    if (r.colour > r.baseColour - 0x09000000u) r.colour = r.baseColour - 0x01000000u;
    else r.colour += kRowAlphaStep;
}

void COptionListBase::WrapCursor() {
    if (count < 1) cursor = 0;
    else if (cursor < 0) cursor = count - 1;
    else if (cursor >= count) cursor = 0;
}

int COptionListBase::PlaceCursor(int i) {
    // A negative i leaves previous unchanged; only the in-range case records the old cursor as
    // previous.
    if (i < 0) {
        cursor = std::max(count - 1, 0);
    } else if (i >= count) {
        cursor = 0;
        previous = 0;
    } else {
        previous = cursor;
        cursor = i;
    }
    return cursor;
}

bool COptionListBase::SettleSlide() {
    if (slide == 0) return false;
    // The return value of true makes the callers skip reading input until the slide reaches 0.
    Settle(slide, kSettle);
    return true;
}

void COptionListBase::PrintRow(int row, uint32_t colour) const {
    if (row < 0 || row >= kMenuCapacity) return;
    const COptionRow& r = rows[row];
    // The attributes of each row are set before printing, into whatever group the caller has
    // selected.
    CFontGroupSet& fonts = MainFontGroups();
    fonts.SetScale(r.scaleX, r.scaleY);
    fonts.SetColour(colour);
    fonts.SetSpacing(r.spacing);
    fonts.SetPos(r.x, r.y);
    fonts.PrintString(r.text);
}

void COptionListA::Release() {
    ResetRows(1.0f, 1.0f);
    showPrevious = 0;
}

void COptionListA::Init(int rowCount, std::span<const char* const> texts) {
    InitRows(rowCount, texts);
    showPrevious = 0;
}

int COptionListA::Update(int direction) {
    BrightenCursorRow();
    for (int i = 0; i < count; ++i) {
        if (i == cursor) continue;
        COptionRow& r = rows[i];
        // The other rows fall to their base colour: with a base of 0x00FFFFFF, a colour of
        // 0x18FFFFFF drops to 0x08FFFFFF, then to the base.
        if (r.colour < r.baseColour + kRowFallStep) r.colour = r.baseColour;
        else r.colour -= kRowFallStep;
    }
    if (!SettleSlide() && (direction == 1 || direction == 2)) {
        const bool raise = direction == 1 ? MenuRightPressed() : MenuLeftPressed();
        const bool lower = direction == 1 ? MenuLeftPressed() : MenuRightPressed();
        // The bounds checks keep the cursor within 0..count-1, so values stop at the ends instead
        // of wrapping. A raise sets the slide to 10, while a lower takes 10 from it, which gives
        // -10 from rest.
        if (raise && cursor < count - 1) {
            previous = cursor++;
            slide = kSlide;
            PlaySoundEffect(kMenuMoveSound);
        }
        if (lower && cursor > 0) {
            previous = cursor--;
            slide -= kSlide;
            PlaySoundEffect(kMenuMoveSound);
        }
    }
    WrapCursor();
    // Without rows, no confirm is reported.
    return count > 0 && MenuConfirmPressed() ? cursor : -1;
}

void COptionListA::Dim() {
    if (showPrevious == 1 || cursor < 0 || cursor >= kMenuCapacity) return;
    COptionRow& r = rows[cursor];
    // With a base of 0x00FFFFFF, the floor is 0x3FFFFFFF, and any colour below 0x4FFFFFFF snaps to
    // it.
    if (r.colour < r.baseColour + kDimValue + kRowFallStep) r.colour = r.baseColour + kDimValue;
    else r.colour -= kRowFallStep;
}

void COptionListA::Draw() const {
    if (count < 1 || MainFontGroups().Select(fontGroup) != 1) return;
    PrintRow(cursor, rows[cursor].colour);
    // The previous row is printed only while it is a valid row index.
    if (showPrevious == 1 && previous >= 0 && previous < count) PrintRow(previous, rows[previous].colour);
}

COptionListB::COptionListB(uint8_t isVertical) : vertical(isVertical) { ResetRows(1.0f, 1.0f); }

void COptionListB::Release() {
    const Vec2 s = Scale();
    ResetRows(s.x, s.y);
    showAll = 0;
}

void COptionListB::Init(int rowCount, std::span<const char* const> texts) {
    InitRows(rowCount, texts);
    showAll = 0;
}

int COptionListB::Update(bool locked) {
    BrightenCursorRow();
    for (int i = 0; i < count; ++i) {
        if (i == cursor) continue;
        COptionRow& r = rows[i];
        // Rows other than the cursor row fall only to alpha 0x2F above their base, so they stay
        // faintly visible when every row is shown.
        const uint32_t floor = r.baseColour + kDimListRow;
        if (r.colour < floor + kRowFallStep) r.colour = floor;
        else r.colour -= kRowFallStep;
    }
    if (!SettleSlide() && !locked) {
        const bool back = vertical ? MenuUpPressed() : MenuLeftPressed();
        const bool on = vertical ? MenuDownPressed() : MenuRightPressed();
        // Back wins over on. The cursor may step past either end here, and WrapCursor brings it
        // round.
        if (back) {
            previous = cursor--;
            slide = kSlide;
            PlaySoundEffect(kMenuMoveSound);
        } else if (on) {
            previous = cursor++;
            slide = -kSlide;
            PlaySoundEffect(kMenuMoveSound);
        }
    }
    WrapCursor();
    // The cursor is still wrapped before this return, so a locked list keeps a valid cursor.
    if (locked || count < 1) return -1;
    return MenuConfirmPressed() ? cursor : -1;
}

void COptionListB::Draw() const {
    if (count < 1 || MainFontGroups().Select(fontGroup) != 1) return;
    if (showAll == 1) {
        for (int i = 0; i < count; ++i) PrintRow(i, rows[i].colour);
    } else {
        // Without showAll, the cursor row is printed in the fixed half-bright colour and ignores
        // its faded colour.
        PrintRow(cursor, kUnlitRowColour);
    }
}
