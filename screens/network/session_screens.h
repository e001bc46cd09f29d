#pragma once
// The host screen (31) and the connect screen (32): a short wait, one attempt to host a peer
// session or to join the host whose address is in the options, then the entry room (34) on
// success, or the failure message for two seconds and the network menu (28). A lobby client that
// led here is kept for the entry room after a success and ended after a failure.

#include <cstdint>

struct CSessionScreen {
    enum Step : int32_t { kWaiting = 0, kAttempting = 1, kSucceeded = 2, kShowingFailure = 3, kDone = 4 };
    int32_t result = -1;  // -1 undecided, 0 success, 1 failure
    int32_t step = kWaiting;
    int32_t counter = 0;
    uint32_t fade = 0x00FFFFFF;
    int32_t stepCode = 0;    // the failing step the session reported
    uint8_t endLobby = 1;    // the leave ends the lobby connection while set
};

template <bool Host>
struct CSessionScene {
    static void Enter();
    static void Update();
    static void Leave();
    static void Draw();
};
using CNetHostScene = CSessionScene<true>;
using CNetConnectScene = CSessionScene<false>;
extern template struct CSessionScene<true>;
extern template struct CSessionScene<false>;

// The objects of the two screens (for tests).
CSessionScreen& NetHostScreen();
CSessionScreen& NetConnectScreen();
