#pragma once
// The lobby (screen 35): starts the lobby client, shows the chat, the players and the open races,
// and offers five commands: CREATE a race (then the host screen 31), ENTRY into a race (then the
// connect screen 32), CHAT, HELP and EXIT. A small state machine runs on top of the lobby state,
// which is polled every step. Escape leaves the lobby; it does not end the program here.

#include <cstdint>
#include <span>
#include <vector>

#include "net/lobby_session.h"
#include "screens/menu_widgets.h"

// The race list's cursor: a race by index (-1 the "EXIT" row above the races) and by id, so that
// it follows its race while the list changes.
struct CLobbyRaceSelection {
    static constexpr int kVisibleRows = 13;
    int32_t index = -1;
    int32_t raceId = 0;
    int32_t scroll = 0;   // the first race shown
    int32_t repeat = 0;   // steps Up or Down has been held
    uint32_t highlight = 0x80FFFFFF;

    void Reset() { index = -1, raceId = 0, scroll = 0; }
};

enum class RaceChoice { None, Chosen, Cancelled };

// One step of choosing a race from races (ascending id); firstStep starts the choice on "EXIT".
// Up and Down move one row, and while held one row every 8 steps from the 25th; the page keys move
// six rows. Confirm chooses the race under the cursor (or cancels on "EXIT"); Escape cancels; an
// empty list cancels at once.
RaceChoice StepRaceSelection(CLobbyRaceSelection& selection, std::span<const CLobbyRace> races, bool firstStep);
// The first race to show so that the cursor's race is among the 13 rows, for a list of raceCount
// races; 0 for an empty list.
int RaceListScroll(int index, int scroll, int raceCount);

struct CLobbyScreen {
    enum State : int32_t {
        kConnecting = -2, kMenu = -1, kCreate = 0, kEntry = 1, kChat = 2, kHelp = 3, kLeaving = 4, kError = 5
    };
    static constexpr int kChatLinesKept = 80;

    COptionListB menu{1};
    int32_t fontGroup = -1;
    int32_t ownId = -1;
    int32_t hostedRace = kLobbyNone, entryResult = kLobbyNone;
    std::vector<CLobbyChatLine> chat;  // newest first
    std::vector<CLobbyRace> races;
    std::vector<CLobbyPlayer> players;
    CLobbyRevisions shownRevisions;  // of the lists copied above
    bool listsShown = false;         // the lists were copied since the screen was entered
    int32_t state = kConnecting;
    int32_t stepCounter = 0, requestCounter = 0;
    int32_t requestStep = 0;  // the step counter when the state's request went out
    int32_t error = 0;
    CLobbyRaceSelection selection;
    uint32_t arrowColours[2] = {0x00FFFFFF, 0x00FFFFFF};
    float panelA = 0, panelB = 0;
    uint32_t fade = 0x00F0F0F0;
    int32_t lineHeight = 15;
    uint8_t keepClient = 1;
    int32_t nextScreen = -1;
    int32_t chatEnding = -1;  // steps since chat entry ended, -1 while it goes on
};

struct CLobbyScene {
    static void Enter();
    static void Update();
    static void Leave();
    static void Draw();
};

// The screen's object (for tests and the test hooks).
CLobbyScreen& LobbyScreen();
