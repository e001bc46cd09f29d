#pragma once
// The player-name entry screen (screen 26): the player spells a name of up to eight characters
// by turning a wheel of 32 characters with Left and Right (held, it repeats) and choosing an
// action with Up and Down: delete the last character, add the wheel's character, or accept. The
// name is the options' player name, shown on replays, in the record and in network play.

#include <cstdint>

constexpr int kNameLength = 8;       // characters of a name at most
constexpr int kNameWheelSize = 32;

enum NameAction : int32_t { kNameDelete = 0, kNameAdd = 1, kNameAccept = 2 };

struct CNameInputBScene {
    int32_t repeat = -1;  // key repeat of the wheel: moves while below 0
    int32_t action = kNameAdd;
    int32_t wheel = 0;    // the character under the cursor, 0..31
    char name[kNameLength + 1] = {};
    uint32_t fade = 0x00FFFFFF;
    uint32_t cursorColour = 0x00FFFFFF;
    int32_t fontGroups[2] = {-1, -1};  // the name's and the wheel's

    static void Enter();
    static void Update();
    static void Leave();
    static void Draw();
};

// The one object, for tests.
const CNameInputBScene& NameInputScene();

// The wheel's character i (wrapped into 0..31): "A" to "Z", then ".", ",", "-", "_", "/", "@".
char NameWheelCharacter(int i);
