// The menu widgets: the input words, each widget's step by step timeline (cursor, result, colours,
// sounds), the wheel's drawing angles, and the bounds Init keeps.

#include "screens/menu_widgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app.h"
#include "render/font_group.h"
#include "render/sprite_queue.h"
#include "tests/render/render_test_scene.h"
#include "tests/screens/menu_steps.h"

namespace {

using Keys = std::vector<int>;

// Fixture for the widget tests: it sets the screen to 1024 by 768, so the layout units these tests
// check scale by 1.6. It empties the sprite queue on both sides of each test, so every
// SpriteQueueCount starts at zero. The MenuSteps member clears input and sound effects when each
// test builds it.
class MenuWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saves the global screen size so TearDown can restore it for later tests.
        savedWidth_ = ScreenWidth;
        savedHeight_ = ScreenHeight;
        ScreenWidth = 1024;
        ScreenHeight = 768;
        // Draining the queue here is what lets a test expect exact sprite counts and indices from
        // its own Draw calls.
        DrawSpriteQueue();
    }
    void TearDown() override {
        DrawSpriteQueue();
        ScreenWidth = savedWidth_;
        ScreenHeight = savedHeight_;
    }
    // Takes the top byte of an ARGB colour, e.g. 0x80FFFFFF gives 0x80.
    static uint8_t Alpha(uint32_t colour) { return uint8_t(colour >> 24); }

    MenuSteps steps;
    int savedWidth_ = 0, savedHeight_ = 0;
};

// Negative values wrap up from the count: -1 gives 8, -3 gives 6, and -10 gives 8 (two counts
// added). Values past the end wrap down: 20 gives 2. A zero or negative count gives 0 rather than
// dividing.
TEST(MenuWrapIndex, IsNeverNegativeAndSafeForAnEmptyCount) {
    struct Case { int value, count, want; };
    constexpr Case kCases[] = {{-1, 9, 8}, {-3, 9, 6}, {-10, 9, 8}, {9, 9, 0}, {20, 9, 2}, {4, 0, 0}, {-4, -3, 0}};
    for (const Case& c : kCases) EXPECT_EQ(WrapIndex(c.value, c.count), c.want) << c.value << " mod " << c.count;
}

// t of 0 and 1 return the start and end colours exactly. In between, each byte moves by (to -
// from) × t, and the fraction is dropped toward the start. Rising channels work the same way: 0x00
// to 0xFF at 0.5 is 127.5, which becomes 0x7F.
TEST(MenuLerpColour, BlendsEachChannelTruncatingTowardTheStart) {
    struct Case { float t; uint32_t from, to, want; };
    constexpr Case kCases[] = {
        {0.0f, 0xFFFFFFFF, 0xFFE08003, 0xFFFFFFFF},
        {1.0f, 0xFFFFFFFF, 0xFFE08003, 0xFFE08003},
        {0.5f, 0xFFFFFFFF, 0xFFE08003, 0xFFF0C081},  // 0xFF - 15.5 → 0xF0, 0xFF - 126 → 0x81
        {0.5f, 0x00000010, 0x80FF0011, 0x407F0010},  // rising channels round down too
    };
    for (const Case& c : kCases) EXPECT_EQ(LerpColour(c.t, c.from, c.to), c.want) << c.t;
}

// Each case holds `before` for one step and then `now`. A word is true only when its input is held
// now and was not held in the previous step. The stick counts only strictly beyond ±500. An Up
// already held by the stick blocks a new Up key. A held Z blocks a new Return. Controller buttons
// 9 and 19 confirm, but 20 does not.
TEST_F(MenuWidgetTest, InputWordsTakeKeyOrStickOnTheStepTheyBecomePressed) {
    struct Case {
        const char* what;
        Held before, now;
        bool up, down, left, right, confirm;
    };
    const Case kCases[] = {
        {"Up arrow pressed", {}, {{key::Up}}, true, false, false, false, false},
        {"Up arrow held", {{key::Up}}, {{key::Up}}, false, false, false, false, false},
        {"stick beyond -500", {}, {{}, 0, -501}, true, false, false, false, false},
        {"stick at -500", {}, {{}, 0, -500}, false, false, false, false, false},
        {"stick held, then the key", {{}, 0, -700}, {{key::Up}}, false, false, false, false, false},
        {"Down by stick", {}, {{}, 0, 501}, false, true, false, false, false},
        {"Left and Right together", {}, {{key::Left, key::Right}}, false, false, true, true, false},
        {"Right by stick", {{}, 200}, {{}, 800}, false, false, false, true, false},
        {"Return pressed", {}, {{key::Return}}, false, false, false, false, true},
        {"Return while Z is held", {{key::Z}}, {{key::Z, key::Return}}, false, false, false, false, false},
        {"numeric-pad Enter", {}, {{key::NumpadEnter}}, false, false, false, false, true},
        {"controller button 9", {}, {{}, 0, 0, 9}, false, false, false, false, true},
        {"controller button 19", {}, {{}, 0, 0, 19}, false, false, false, false, true},
        {"controller button 20", {}, {{}, 0, 0, 20}, false, false, false, false, false},
        {"button held", {{}, 0, 0, 3}, {{}, 0, 0, 3}, false, false, false, false, false},
    };
    for (const Case& c : kCases) {
        // The first Hold makes `before` the current state, and the second moves it to the previous
        // state.
        steps.Hold(c.before);
        steps.Hold(c.now);
        EXPECT_EQ(MenuUpPressed(), c.up) << c.what;
        EXPECT_EQ(MenuDownPressed(), c.down) << c.what;
        EXPECT_EQ(MenuLeftPressed(), c.left) << c.what;
        EXPECT_EQ(MenuRightPressed(), c.right) << c.what;
        EXPECT_EQ(MenuConfirmPressed(), c.confirm) << c.what;
    }
}

// One step of a timeline: what is held, what the update returns, the cursor after it and the
// effects it played.
struct Step {
    Keys keys;
    // result is what the update returns, -1 in these timelines when nothing is chosen. cursor is
    // the cursor after the update.
    int result, cursor;
    std::vector<int> sounds;
};

// Each step holds only its keys, with the stick centred and no button, then calls update once. It
// checks the result, the cursor and the effects played. Hold resets the effects, so Played shows
// only that update's sounds. Messages count steps from 1.
template <class Menu, class Update>
void RunTimeline(MenuSteps& steps, Menu& menu, const std::vector<Step>& timeline, Update update) {
    for (size_t i = 0; i < timeline.size(); ++i) {
        const Step& s = timeline[i];
        steps.Hold({s.keys});
        EXPECT_EQ(update(menu), s.result) << "step " << i + 1;
        EXPECT_EQ(menu.cursor, s.cursor) << "step " << i + 1;
        EXPECT_EQ(MenuSteps::Played(), s.sounds) << "step " << i + 1;
    }
}

// The fourth field is the opaque base sprite, -1 for none. The third is the highlight drawn in the
// item's fade colour (see the Draw test).
constexpr CMenuItem kThreeItems[] = {{10, 20, 0x01000005, -1}, {10, 60, 0x01000006, 0x01000009}, {10, 100, 7, -1}};

// Each press moves one item and plays 36. A held key does not repeat. Both ends wrap. Return
// returns the cursor index without a sound.
TEST_F(MenuWidgetTest, VerticalMenuMovesOncePerPressWrapsAndConfirms) {
    CVerticalMenu menu;
    menu.Init(3, kThreeItems);
    RunTimeline(steps, menu,
                {{{key::Down}, -1, 1, {36}},
                 {{key::Down}, -1, 1, {}},  // held: no repeat
                 {{}, -1, 1, {}},
                 {{key::Down}, -1, 2, {36}},
                 {{}, -1, 2, {}},
                 {{key::Down}, -1, 0, {36}},  // past the last item
                 {{}, -1, 0, {}},
                 {{key::Up}, -1, 2, {36}},    // before the first
                 {{key::Return}, 2, 2, {}}},
                [](CVerticalMenu& m) { return m.Update(); });
    // The item under the cursor climbs 16 a step, the others fall 24 a step.
    EXPECT_EQ(Alpha(menu.fade[2]), 16);
    // Item 0 reaches 8 only if colours step before the move and a fall stops at 0. Step 7 climbs
    // it to 16. Step 8 climbs it to 32 before the cursor leaves. Step 9 drops it by 24. Item 2
    // fell to 0 and then climbed once in step 9.
    EXPECT_EQ(Alpha(menu.fade[0]), 32 - 24);

    CVerticalMenu one;
    // With one item, a move wraps back onto item 0 but still plays 36.
    one.Init(1, kThreeItems);
    RunTimeline(steps, one, {{{}, -1, 0, {}}, {{key::Up}, -1, 0, {36}}, {{key::Down}, -1, 0, {36}}},
                [](CVerticalMenu& m) { return m.Update(); });
}

// With two items, item 0 gives only its highlight, and item 1 gives its base in opaque white and
// then its highlight, 3 sprites in all. Positions add 192 and 86.4 to the layout values without
// multiplying by 1.6.
TEST_F(MenuWidgetTest, VerticalMenuDrawsBaseOpaqueThenHighlightInItsColour) {
    CVerticalMenu menu;
    menu.Init(2, kThreeItems);
    // Set directly, so the highlight's expected colour is known.
    menu.fade[1] = 0x80FFFFFF;
    menu.Draw();
    ASSERT_EQ(SpriteQueueCount(), 3) << "item 0 has no base sprite";
    EXPECT_EQ(SpriteQueueEntry(1).texture, 0x01000009u);
    EXPECT_EQ(SpriteQueueEntry(1).colour, 0xFFFFFFFFu);
    EXPECT_EQ(SpriteQueueEntry(2).texture, 0x01000006u);
    EXPECT_EQ(SpriteQueueEntry(2).colour, 0x80FFFFFFu);
    EXPECT_FLOAT_EQ(SpriteQueueEntry(2).x, 10 + 192);  // placed from the layout, unscaled
    EXPECT_FLOAT_EQ(SpriteQueueEntry(2).y, 60 + 86.4f);
}

// Init clamps the count to at least 0, at most the items given, and at most 32. For example, 40
// requested and 40 given gives 32, and 5 requested with 3 given gives 3.
TEST_F(MenuWidgetTest, InitKeepsTheCountWithinTheArraysAndAnEmptyMenuNeverPointsBeforeIt) {
    std::vector<CMenuItem> forty(40, CMenuItem{1, 2, 3, 4});
    struct Case { int count; size_t given; int want; };
    constexpr Case kCases[] = {{40, 40, 32}, {5, 3, 3}, {-2, 3, 0}, {0, 3, 0}};
    for (const Case& c : kCases) {
        CVerticalMenu menu;
        // The span is cut to `given`, so only that many items reach Init.
        menu.Init(c.count, std::span(forty).first(c.given));
        EXPECT_EQ(menu.count, c.want) << c.count;
        CRotatingMenu wheel;
        std::vector<CWheelItem> wheelItems(c.given, CWheelItem{1, 2, 3, 4});
        wheel.Init(c.count, wheelItems);
        EXPECT_EQ(wheel.count, c.want) << c.count;
    }

    CVerticalMenu empty;
    empty.Init(0, kThreeItems);
    for (Keys keys : {Keys{key::Up}, Keys{}, Keys{key::Down}, Keys{key::Return}}) {
        steps.Hold({keys});
        EXPECT_EQ(empty.Update(), -1);
        EXPECT_EQ(empty.cursor, 0);
    }
    // With no items, wrapping -1 gives 0, not -1.
    EXPECT_EQ(empty.SetCursor(-1), 0);
    CRotatingMenu emptyWheel;
    emptyWheel.Init(0, std::span<const CWheelItem>{});
    steps.Hold({{key::Up}});
    EXPECT_EQ(emptyWheel.Update(), -1);
    EXPECT_EQ(emptyWheel.cursor, 0);
    emptyWheel.Draw();
    EXPECT_EQ(SpriteQueueCount(), 0);
}

// SetCursor wraps like WrapIndex and returns the cursor it set.
TEST_F(MenuWidgetTest, SetCursorTakesTheLastForNegativeAndTheFirstPastTheEnd) {
    CVerticalMenu menu;
    menu.Init(3, kThreeItems);
    EXPECT_EQ(menu.SetCursor(1), 1);
    EXPECT_EQ(menu.SetCursor(-1), 2);
    EXPECT_EQ(menu.SetCursor(3), 0);
}

// The global cursor keeps one shared menu behind InitMenuCursor, UpdateMenuCursor, GetMenuCursor
// and MenuCursor. Moves play 13. Colours climb 16 and fall 6, stepping before the move. In step 2,
// item 0 falls from 16 to 10 and item 1 climbs to 16, while Space returns 1.
TEST_F(MenuWidgetTest, GlobalMenuCursorStepsColoursByPlusSixteenMinusSixAndPlaysSoundThirteen) {
    InitMenuCursor(2, kThreeItems);
    steps.Hold({{key::Down}});
    EXPECT_EQ(UpdateMenuCursor(), -1);
    EXPECT_EQ(GetMenuCursor(), 1);
    EXPECT_EQ(MenuSteps::Played(), std::vector<int>{13});
    EXPECT_EQ(Alpha(MenuCursor().fade[0]), 16) << "colours step before the move";
    steps.Hold({{key::Space}});
    EXPECT_EQ(UpdateMenuCursor(), 1);
    EXPECT_EQ(Alpha(MenuCursor().fade[0]), 10);
    EXPECT_EQ(Alpha(MenuCursor().fade[1]), 16);
}

// The third field is the sprite. The fourth sets the turning point's X as -(value + 164),
// unscaled.
constexpr CWheelItem kWheel[] = {{378, 222, 0x01000011, 57}, {378, 222, 0x01000012, 57}, {378, 222, 0x01000013, 60}};

// Down sets turn to -10 and Up sets it to +10. Each later update brings turn 2 closer to 0. While
// turn is not 0, moves are dropped with no sound, but Return still returns the cursor.
TEST_F(MenuWidgetTest, RotatingMenuIgnoresMovesWhileTheWheelTurnsButConfirmsInThem) {
    CRotatingMenu wheel;
    wheel.Init(3, kWheel);
    std::vector<int> turns;
    // Records turn after each Update, so `turns` lines up with the timeline's steps.
    auto update = [&](CRotatingMenu& m) {
        const int r = m.Update();
        turns.push_back(m.turn);
        return r;
    };
    RunTimeline(steps, wheel,
                {{{key::Down}, -1, 1, {36}},
                 {{}, -1, 1, {}},
                 {{key::Down}, -1, 1, {}},  // pressed while turning: ignored
                 {{}, -1, 1, {}},
                 {{key::Return}, 1, 1, {}},  // but a confirm counts
                 {{}, -1, 1, {}},
                 {{key::Up}, -1, 0, {36}},
                 {{}, -1, 0, {}},
                 {{key::Up}, -1, 0, {}}},
                update);
    EXPECT_EQ(turns, (std::vector<int>{-10, -8, -6, -4, -2, 0, 10, 8, 6}));
}

// The angle in degrees is -(360 + turn) + 10 × slot, where slot is the item's place relative to
// the cursor. On the first item, the last item takes slot -1. On the last item, the first item is
// drawn again in slot +1, giving four sprites.
TEST_F(MenuWidgetTest, RotatingMenuDrawsItemsTenDegreesApartAndWrapsTheEndsAroundTheCursor) {
    CRotatingMenu wheel;
    wheel.Init(3, kWheel);
    wheel.turn = 4;
    // The expected angles are given in degrees and multiplied by this to compare with the sprite's
    // rotation.
    constexpr float kRad = 0.017453289f;
    struct Case { int cursor; std::vector<std::pair<uint32_t, float>> want; };  // sprite, degrees
    const Case kCases[] = {
        {0, {{0x01000011, -364}, {0x01000012, -354}, {0x01000013, -374}}},
        {1, {{0x01000011, -374}, {0x01000012, -364}, {0x01000013, -354}}},
        {2, {{0x01000011, -384}, {0x01000012, -374}, {0x01000013, -364}, {0x01000011, -354}}},
    };
    for (const Case& c : kCases) {
        wheel.cursor = c.cursor;
        wheel.Draw();
        ASSERT_EQ(SpriteQueueCount(), int(c.want.size())) << "cursor " << c.cursor;
        for (int i = 0; i < SpriteQueueCount(); ++i) {
            EXPECT_EQ(SpriteQueueEntry(i).texture, c.want[size_t(i)].first) << "cursor " << c.cursor << " #" << i;
            EXPECT_NEAR(SpriteQueueEntry(i).rotation, c.want[size_t(i)].second * kRad, 1e-5) << "cursor " << c.cursor;
        }
        DrawSpriteQueue();
    }
    // With cursor 1, entry 2 is the third wheel item. Its position and scale take the 1.6 screen
    // scale, but its turning point does not.
    wheel.cursor = 1;
    wheel.Draw();
    const CSpriteEntry& item = SpriteQueueEntry(2);
    EXPECT_FLOAT_EQ(item.x, 378 * 1.6f);
    EXPECT_FLOAT_EQ(item.y, 222 * 1.6f);
    EXPECT_FLOAT_EQ(item.scaleX, 1.6f);
    EXPECT_FLOAT_EQ(item.centreX, -(60 + 164.0f)) << "the turning point is not scaled";
    EXPECT_FLOAT_EQ(item.centreY, 32);
}

// Item i starts fading at step 1 + 7i. The update first returns 1 at step 28. The last item,
// started at step 22, keeps climbing 24 a step, so by step 30 it has had 9 climbs and reaches 216.
TEST_F(MenuWidgetTest, FadeInMenuStartsAnItemEverySevenStepsAndReportsDoneAfterTheLast) {
    constexpr CFadeItem kLetters[] = {{94, 226, 1}, {103, 226, 2}, {94, 236, 3}, {103, 236, 4}};
    CFadeInMenu caption;
    caption.Init(4, kLetters);
    std::vector<int> startedAt(4, 0);
    int firstDone = 0;
    for (int step = 1; step <= 30; ++step) {
        const int r = caption.Update();
        // Keeps only the first step that returns 1. Every step before it must return -1.
        if (r == 1 && firstDone == 0) firstDone = step;
        if (firstDone == 0) {
            EXPECT_EQ(r, -1) << "step " << step;
        }
        for (int i = 0; i < 4; ++i)
            if (startedAt[size_t(i)] == 0 && caption.fade[i] != kClearWhite) startedAt[size_t(i)] = step;
    }
    EXPECT_EQ(startedAt, (std::vector<int>{1, 8, 15, 22}));
    EXPECT_EQ(firstDone, 28);
    EXPECT_EQ(caption.fade[0], kOpaqueWhite);
    EXPECT_EQ(Alpha(caption.fade[3]), 9 * 24) << "the last item kept fading in after done";

    caption.Draw();
    ASSERT_EQ(SpriteQueueCount(), 4);
    EXPECT_FLOAT_EQ(SpriteQueueEntry(3).x, 103 * 1.6f);
    EXPECT_FLOAT_EQ(SpriteQueueEntry(3).y, 236 * 1.6f);
    EXPECT_FLOAT_EQ(SpriteQueueEntry(3).scaleY, 1.6f);
}

constexpr const char* kValues[] = {"EASY", "NORMAL", "HARD", "ZERO"};

// Update(1) moves right with Right, and it stops at both ends with no wrap and no sound. After a
// move, the next five updates ignore moves, and the sixth reads them again. Z confirms and returns
// the cursor.
TEST_F(MenuWidgetTest, ValueChooserStopsAtItsEndsAndReadsMovesOnlyOnceTheSlideSettled) {
    COptionListA chooser;
    chooser.Init(4, kValues);
    RunTimeline(steps, chooser,
                {{{key::Right}, -1, 1, {36}},
                 {{}, -1, 1, {}},
                 {{key::Right}, -1, 1, {}},  // slide 10 → 8 → 6 → 4: not read
                 {{}, -1, 1, {}}, {{}, -1, 1, {}}, {{}, -1, 1, {}},
                 {{key::Right}, -1, 2, {36}},
                 {{}, -1, 2, {}}, {{}, -1, 2, {}}, {{}, -1, 2, {}}, {{}, -1, 2, {}}, {{}, -1, 2, {}},
                 {{key::Right}, -1, 3, {36}},
                 {{}, -1, 3, {}}, {{}, -1, 3, {}}, {{}, -1, 3, {}}, {{}, -1, 3, {}}, {{}, -1, 3, {}},
                 {{key::Right}, -1, 3, {}},  // the last value: no wrap, no sound
                 {{key::Z}, 3, 3, {}}},
                [](COptionListA& l) { return l.Update(1); });
    // previous keeps the value the last move left.
    EXPECT_EQ(chooser.previous, 2);

    COptionListA reversed;
    reversed.Init(4, kValues);
    // Update(2) reverses the keys, so Right from 0 is stopped at the end and Left moves to 1.
    // Update(0) reads neither key.
    RunTimeline(steps, reversed, {{{key::Right}, -1, 0, {}}, {{key::Left}, -1, 1, {36}}},
                [](COptionListA& l) { return l.Update(2); });
    COptionListA fixed;
    fixed.Init(4, kValues);
    RunTimeline(steps, fixed, {{{key::Right}, -1, 0, {}}, {{key::Left}, -1, 0, {}}},
                [](COptionListA& l) { return l.Update(0); });
}

// SetRowColour with -1 sets every row. Row 1 is then overwritten to alpha 0x30. After three
// updates, row 0 climbs from 0 to 0x18 by 8 a step, and row 1 falls from 0x30 to 0 by 16 a step.
// Dim takes 0x10 a step, from 0xFF to 0xEF, down to a floor of 0x3F.
TEST_F(MenuWidgetTest, OptionListColoursClimbFallAndDimByTheirSteps) {
    COptionListA chooser;
    chooser.Init(2, kValues);
    chooser.SetRowColour(0x00F09013, -1);
    chooser.rows[1].colour = 0x30F09013;
    for (int i = 0; i < 3; ++i) chooser.Update(0);
    EXPECT_EQ(chooser.rows[0].colour, 0x18F09013u) << "the chosen value climbs 8 a step";
    EXPECT_EQ(chooser.rows[1].colour, 0x00F09013u) << "the others fall 16 a step to the base";
    for (int i = 0; i < 40; ++i) chooser.Update(0);
    EXPECT_EQ(chooser.rows[0].colour, 0xFFF09013u) << "and stop at full";
    chooser.Dim();
    EXPECT_EQ(chooser.rows[0].colour, 0xEFF09013u);
    for (int i = 0; i < 20; ++i) chooser.Dim();
    EXPECT_EQ(chooser.rows[0].colour, 0x3FF09013u) << "dimmed rows keep alpha 0x3F";
    chooser.SetShowPrevious(1);
    chooser.Dim();
    EXPECT_EQ(chooser.rows[0].colour, 0x3FF09013u) << "no dimming while the previous value shows";

    // Update(true) still steps colours. The cursor row climbs 5 × 8 = 0x28, and the other row
    // settles at 0x2F.
    COptionListB list(1);
    list.Init(3, kValues);
    list.SetRowColour(0x0000FF00, -1);
    list.cursor = 1;
    for (int i = 0; i < 5; ++i) list.Update(true);
    EXPECT_EQ(list.rows[0].colour, 0x2F00FF00u) << "unchosen rows of a list stay at alpha 0x2F";
    EXPECT_EQ(list.rows[1].colour, 0x2800FF00u);
}

// A vertical list moves with Up and Down, and a horizontal one with Left and Right. Both wrap from
// 0 to the last row and play 36. Keys on the other axis are ignored. Update(true) reads no input
// and returns -1 even for Return.
TEST_F(MenuWidgetTest, RowListMovesByItsAxisWrapsAndLockedReadsNothing) {
    COptionListB vertical(1);
    vertical.Init(3, kValues);
    RunTimeline(steps, vertical,
                {{{key::Up}, -1, 2, {36}},
                 {{}, -1, 2, {}}, {{}, -1, 2, {}}, {{}, -1, 2, {}}, {{}, -1, 2, {}}, {{}, -1, 2, {}},
                 {{key::Down}, -1, 0, {36}},
                 {{key::Right}, -1, 0, {}}},
                [](COptionListB& l) { return l.Update(false); });
    // The Down taken in step 7 leaves slide at -8 one step later.
    EXPECT_EQ(vertical.slide, -8);

    COptionListB horizontal(0);
    horizontal.Init(3, kValues);
    RunTimeline(steps, horizontal, {{{key::Down}, -1, 0, {}}, {{key::Left}, -1, 2, {36}}},
                [](COptionListB& l) { return l.Update(false); });

    COptionListB locked(1);
    locked.Init(3, kValues);
    RunTimeline(steps, locked, {{{key::Down}, -1, 0, {}}, {{key::Return}, -1, 0, {}}},
                [](COptionListB& l) { return l.Update(true); });
}

TEST_F(MenuWidgetTest, OptionListsTakeLayoutUnitsTimesTheScreenScaleAndRestoreTheirStart) {
    COptionListA chooser;
    chooser.Init(2, kValues);
    EXPECT_FLOAT_EQ(chooser.rows[0].scaleX, 1.6f);
    chooser.SetRowPos(324, 94, 1);
    chooser.SetRowScale(0.5f, 1, -1);
    EXPECT_FLOAT_EQ(chooser.rows[1].x, 324 * 1.6f);
    EXPECT_FLOAT_EQ(chooser.rows[1].y, 94 * 1.6f);
    EXPECT_FLOAT_EQ(chooser.rows[31].scaleX, 0.8f);
    EXPECT_FLOAT_EQ(chooser.rows[0].x, 0);
    chooser.SetRowPos(1, 1, 32);  // not a row: ignored
    EXPECT_STREQ(chooser.rows[1].text, "NORMAL");

    chooser.SetFontGroup(3);
    chooser.Release();
    EXPECT_EQ(chooser.count, 0);
    EXPECT_EQ(chooser.fontGroup, -1);
    EXPECT_FLOAT_EQ(chooser.rows[1].scaleX, 1.0f);
    EXPECT_FLOAT_EQ(chooser.rows[1].spacing, -4.0f);
    EXPECT_STREQ(chooser.rows[1].text, "");

    // A freshly built COptionListB starts at scale 1.0, but Release leaves it at 1.6 and clear
    // white, and keeps `vertical`.
    COptionListB list(1);
    EXPECT_FLOAT_EQ(list.rows[0].scaleX, 1.0f);
    list.Release();
    EXPECT_FLOAT_EQ(list.rows[0].scaleX, 1.6f);
    EXPECT_EQ(list.rows[0].colour, kClearWhite);
    EXPECT_EQ(list.vertical, 1);

    // Text is cut to 15 characters, so a 16-byte buffer keeps its terminator. With one row,
    // SetCursor wraps both 5 and -1 to 0.
    const char* longText[] = {"A TEXT LONGER THAN SIXTEEN"};
    list.Init(1, longText);
    EXPECT_STREQ(list.rows[0].text, "A TEXT LONGER T");
    EXPECT_EQ(list.SetCursor(5), 0);
    EXPECT_EQ(list.SetCursor(-1), 0);
}

// Fixture that builds the font renderers, so Draw calls can print into a real font group.
class OptionListDrawTest : public RenderScene {
protected:
    void SetUp() override { ASSERT_TRUE(CreateFontGroupRenderers()); }
    void TearDown() override { ReleaseFontGroupRenderers(); }
    // The colours of the characters printed into the group, one per string.
    static std::vector<uint32_t> StringColours(int group) {
        std::vector<uint32_t> colours;
        const CFontGroup* g = MainFontGroups().Group(group);
        for (int i = 0; i < g->stringCount; ++i)
            colours.push_back(g->vertices[size_t(g->strings[size_t(i)].firstChar) * 6].diffuse);
        return colours;
    }
};

// ResetAttributes comes before each Draw, so each check sees only that Draw's strings. The chooser
// prints its current value in that row's colour. After SetShowPrevious, it also prints the
// previous value, here row 1 at its clear white.
TEST_F(OptionListDrawTest, ChooserPrintsItsValueAndThePreviousOneAndTheListItsCursorRowOrAll) {
    const int group = StandardFontGroup(0);
    COptionListA chooser;
    chooser.Init(3, kValues);
    chooser.SetFontGroup(group);
    // Only row 2 gets this colour. The two SetValue calls leave the current value at 2 and the
    // previous one at 1.
    chooser.SetRowColour(0x80102030, 2);
    chooser.SetValue(1);
    chooser.SetValue(2);
    MainFontGroups().Select(group);
    MainFontGroups().ResetAttributes();
    chooser.Draw();
    EXPECT_EQ(StringColours(group), std::vector<uint32_t>{0x80102030});
    chooser.SetShowPrevious(1);
    MainFontGroups().ResetAttributes();
    chooser.Draw();
    EXPECT_EQ(StringColours(group), (std::vector<uint32_t>{0x80102030, kClearWhite}));

    // Without SetShowAll, the list prints only the cursor row, in 0x7F7F7F7F rather than its row
    // colour. With it, every row prints in its own colour.
    COptionListB list(1);
    list.Init(3, kValues);
    list.SetFontGroup(group);
    list.SetRowColour(0xFF00FF00, -1);
    MainFontGroups().ResetAttributes();
    list.Draw();
    EXPECT_EQ(StringColours(group), std::vector<uint32_t>{0x7F7F7F7F});
    list.SetShowAll(1);
    MainFontGroups().ResetAttributes();
    list.Draw();
    EXPECT_EQ(StringColours(group), (std::vector<uint32_t>{0xFF00FF00, 0xFF00FF00, 0xFF00FF00}));

    COptionListB noGroup(1);
    noGroup.Init(3, kValues);
    MainFontGroups().ResetAttributes();
    noGroup.Draw();
    EXPECT_EQ(MainFontGroups().Group(group)->stringCount, 0) << "a list without a font group prints nothing";
}

}  // namespace
