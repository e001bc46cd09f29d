// The player-name entry screen: spelling a name on the wheel, the three actions, deleting with A or
// the BRAKE button, the held wheel's repeat, the eight-character limit with its caret, and a stored
// name that fills its nine bytes.

#include "screens/name_entry.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/app.h"
#include "core/game_options.h"
#include "core/input.h"
#include "core/scene_state.h"
#include "frame/scene_machine.h"
#include "layouts/front_end_pictures.h"
#include "render/font_group.h"
#include "render/sprite_queue.h"
#include "sound/music.h"
#include "tests/render/render_test_scene.h"
#include "tests/screens/menu_scene.h"
#include "tests/screens/menu_steps.h"

namespace {

// The scene index whose handlers run the name entry.
constexpr int kNameEntry = 26;

// Runs the name-entry scene's handlers directly at 1024 by 768, with options and scene state
// restored by MenuScene.
class NameEntryTest : public MenuScene {
protected:
    NameEntryTest() : MenuScene(1024, 768) {}
    // Sets the stored name, makes this scene current and runs its enter handler. It ends with an
    // empty step, so the first Step sees nothing held before.
    void Enter(const char* name) {
        GameOptions().SetPlayerName(name);
        SceneState().current = kNameEntry;
        SceneHandlersFor(kNameEntry).enter();
        steps.Release();
    }
    // One step; the effects it played.
    std::vector<int> Step(const Held& held = {}) {
        // Hold resets the effects, so the sounds returned are only this update's.
        steps.Hold(held);
        SceneHandlersFor(kNameEntry).update();
        return MenuSteps::Played();
    }
    // A step that holds something, then one that holds nothing, so the next Press counts as a new
    // press. Only the first step's sounds are returned.
    std::vector<int> Press(const Held& held) {
        const std::vector<int> played = Step(held);
        Step();
        return played;
    }
    std::string Name() const { return NameInputScene().name; }
    // Returns the first queued sprite using that picture's texture, or nullptr if none is queued.
    const CSpriteEntry* Queued(int entry) {
        for (int i = 0; i < SpriteQueueCount(); ++i)
            if (SpriteQueueEntry(i).texture == front_end_pictures::Sprite(entry)) return &SpriteQueueEntry(i);
        return nullptr;
    }

    MenuSteps steps;
};

// On the add action, Return appends the wheel's character and plays 100. Left and Right turn the
// wheel, wrapping between 0 and 31, and play 113. Up cycles the actions, add to delete to accept,
// and plays 116. Space on delete removes the last character and plays 119.
TEST_F(NameEntryTest, WheelAndActionsSpellTheNameAndAcceptStoresIt) {
    Enter("AB");
    struct TimelineStep {
        Held held;
        const char* name;
        int wheel, action;
        std::vector<int> sounds;
    };
    const TimelineStep kTimeline[] = {
        {{{key::Return}}, "ABA", 0, kNameAdd, {100}},
        {{{key::Left}}, "ABA", 31, kNameAdd, {113}},  // "@"
        {{{key::Right}}, "ABA", 0, kNameAdd, {113}},  // back to "A"
        {{{key::Left}}, "ABA", 31, kNameAdd, {113}},
        {{{key::Left}}, "ABA", 30, kNameAdd, {113}},  // "/"
        {{{key::Return}}, "ABA/", 30, kNameAdd, {100}},
        {{{key::Up}}, "ABA/", 30, kNameDelete, {116}},
        {{{key::Space}}, "ABA", 30, kNameDelete, {119}},
        {{{key::Up}}, "ABA", 30, kNameAccept, {116}},  // wraps
    };
    for (size_t i = 0; i < std::size(kTimeline); ++i) {
        const TimelineStep& s = kTimeline[i];
        EXPECT_EQ(Press(s.held), s.sounds) << "step " << i;
        EXPECT_EQ(Name(), s.name) << "step " << i;
        EXPECT_EQ(NameInputScene().wheel, s.wheel) << "step " << i;
        EXPECT_EQ(NameInputScene().action, s.action) << "step " << i;
    }
    EXPECT_EQ(NameWheelCharacter(30), '/');
    // Confirming accept plays 99 and sets the leave phase. The leave handler then stores the name
    // and sets scene 3 as next.
    EXPECT_EQ(Press({{key::Return}}), std::vector<int>{99});
    EXPECT_EQ(SceneState().phase, kPhaseLeave);
    SceneHandlersFor(kNameEntry).leave();
    EXPECT_STREQ(GameOptions().GetPlayerName(), "ABA");
    EXPECT_EQ(SceneState().next, 3);
}

// A deletes while the action is still add. The button at buttonMap[1] does the same, and
// buttonMap[0] adds wheel character 0.
TEST_F(NameEntryTest, AOrTheBrakeButtonDeletesAndDoesNothingElse) {
    Enter("AB");
    EXPECT_EQ(Press({{key::A}}), std::vector<int>{119});
    EXPECT_EQ(Name(), "A");
    const int brake = InputState().buttonMap[1];
    EXPECT_EQ(Press({{}, 0, 0, brake}), std::vector<int>{119}) << "the button is also a confirm, but only deletes";
    EXPECT_EQ(Name(), "");
    EXPECT_EQ(Press({{key::A}}), std::vector<int>{}) << "nothing left to delete";
    EXPECT_EQ(Press({{}, 0, 0, InputState().buttonMap[0]}), std::vector<int>{100}) << "another button confirms";
    EXPECT_EQ(Name(), "A");
}

// With the stick held right, the wheel moves at steps 1, 18, 24, 30 and 36, five moves in all.
TEST_F(NameEntryTest, AHeldDirectionMovesOnceThenAfterSixteenStepsThenEverySix) {
    Enter("");
    Step();  // nothing held: the counter rests at 10
    std::vector<int> moves;
    for (int step = 1; step <= 36; ++step)
        if (!Step({{}, 800}).empty()) moves.push_back(step);  // the stick held right
    EXPECT_EQ(moves, (std::vector<int>{1, 18, 24, 30, 36}));
    EXPECT_EQ(NameInputScene().wheel, 5);
}

// A full name takes no ninth character and plays no sound. The caret's x is 28 × 7 layout units
// scaled by 1.6, less 5.
TEST_F(NameEntryTest, EightCharactersAreTheLimitAndTheCaretStaysUnderTheEighthCell) {
    Enter("ABCDEFGH");
    EXPECT_EQ(Press({{key::Return}}), std::vector<int>{}) << "a ninth character is not added";
    EXPECT_EQ(Name(), "ABCDEFGH");
    DrawSpriteQueue();
    SceneHandlersFor(kNameEntry).draw();
    const CSpriteEntry* caret = Queued(front_end_pictures::kNameCaret);
    ASSERT_NE(caret, nullptr);
    const float sx = 1024.0f / 640.0f;
    EXPECT_FLOAT_EQ(caret->x, 28 * 7 * sx - 5);
    EXPECT_FLOAT_EQ(caret->y, 0.175f * 768);
    const CSpriteEntry* cursor = Queued(front_end_pictures::kNameCursor);
    ASSERT_NE(cursor, nullptr);
    EXPECT_FLOAT_EQ(cursor->y, 241 * 768 / 480.0f) << "on the add action";
}

// From add, Down reaches accept. Accepting with no characters stores "", and the name still counts
// as set.
TEST_F(NameEntryTest, AnEmptyNameIsAcceptedAndStoredEmpty) {
    Enter("");
    Press({{key::Down}});
    Press({{key::Return}});
    SceneHandlersFor(kNameEntry).leave();
    EXPECT_STREQ(GameOptions().GetPlayerName(), "");
    EXPECT_TRUE(GameOptions().IsNameSet());
}

// Fills the nine name bytes of the serialized options from offset 181 with 'A' to 'I' and no
// terminator. Entering the scene keeps only the first eight.
TEST_F(NameEntryTest, ANameFillingItsNineStoredBytesIsCutToEight) {
    std::array<uint8_t, CGameOptions::kSize> block{};
    GameOptions().Serialize(block);
    for (size_t i = 0; i < CGameOptions::kNameSize; ++i) block[181 + i] = uint8_t('A' + i);  // no terminator
    GameOptions().Deserialize(block);
    SceneState().current = kNameEntry;
    SceneHandlersFor(kNameEntry).enter();
    EXPECT_EQ(Name(), "ABCDEFGH");
}

}  // namespace
