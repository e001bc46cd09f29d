/*
 * Drives the host and connect screens through one template, each with its own static screen
 * object. Update counts steps and, after 60, makes one attempt that creates the current peer
 * session and hosts or connects. A success records the network word and leaves for the entry room.
 * A failure shows its message for 120 steps and returns to the network menu. Leave ends the lobby
 * client unless a success cleared endLobby.
 */
#include "screens/network/session_screens.h"

#include <memory>

#include "core/game_options.h"
#include "core/network_config.h"
#include "layouts/network_pictures.h"
#include "net/lobby_client.h"
#include "net/peer_network.h"
#include "render/draw2d.h"
#include "render/sprite_queue.h"
#include "screens/network/network_scenes.h"

namespace {

constexpr int kWaitSteps = 60;
constexpr int kFailureSteps = 120;
constexpr float kMessageX = 200, kMessageY = 200;
constexpr int32_t kNetworkWordHost = 1, kNetworkWordGuest = 2;

CSessionScreen g_host, g_connect;

template <bool Host>
CSessionScreen& Screen() {
    return Host ? g_host : g_connect;
}

// One attempt on a new current session: 0, or the failing result (the session is then deleted).
template <bool Host>
int Attempt(CSessionScreen& s) {
    SetCurrentPeerSession(std::make_unique<CPeerNetwork>());
    CPeerNetwork& peer = *CurrentPeerSession();
    CGameOptions& options = GameOptions();
    int result = peer.Init();
    if (result == 0) {
        peer.SetPlayerName(options.GetPlayerName());
        if constexpr (Host) {
            result = peer.Host(s.stepCode);
        } else {
            // The lobby gives the race's port with its address; without a lobby the port is ours.
            const bool lobby = CurrentLobbyClient() != nullptr;
            const int port = lobby ? options.GetPort() : GetNetworkConfig().RacePort;
            result = peer.Connect(s.stepCode, options.GetHostAddress(), port);
        }
    }
    // Closing the session on failure leaves none current, but Update has moved on to
    // kShowingFailure by then, so no second attempt follows.
    if (result != 0) ClosePeerSession();
    return result;
}

}  // namespace

CSessionScreen& NetHostScreen() { return g_host; }
CSessionScreen& NetConnectScreen() { return g_connect; }

template <bool Host>
void CSessionScene<Host>::Enter() {
    // Resetting the whole object restores kWaiting, result -1 and endLobby 1 on each visit.
    Screen<Host>() = CSessionScreen{};
    SceneState().phase = kPhaseUpdate;
}

template <bool Host>
void CSessionScene<Host>::Update() {
    CSessionScreen& s = Screen<Host>();
    const int32_t networkWord = Host ? kNetworkWordHost : kNetworkWordGuest;
    // The fade steps only while result is -1; once an outcome is set, the tint holds.
    if (s.result == -1) StepFade(s.fade, 8);
    ++s.counter;
    if (s.step == CSessionScreen::kWaiting && s.counter > kWaitSteps) s.step = CSessionScreen::kAttempting;
    // The attempt runs only while no peer session is current, so an existing session keeps the
    // screen in kAttempting until it is gone.
    if (s.step == CSessionScreen::kAttempting && !CurrentPeerSession()) {
        if (Attempt<Host>(s) != 0) {
            s.counter = 0;
            s.step = CSessionScreen::kShowingFailure;
        } else {
            s.step = CSessionScreen::kSucceeded;
        }
    }
    // kSucceeded passes straight into kDone in the same step, so the leave below happens on the
    // step of the attempt.
    if (s.step == CSessionScreen::kSucceeded) {
        s.result = 0;
        s.step = CSessionScreen::kDone;
        SceneState().race.networkWord = networkWord;
    }
    if (s.step == CSessionScreen::kShowingFailure && s.counter > kFailureSteps) {
        s.step = CSessionScreen::kDone;
        s.result = 1;
    }
    if (s.step == CSessionScreen::kDone) {
        if (s.result == 0) {
            SceneState().race.networkWord = networkWord;
            s.endLobby = 0;
            LeaveTo(kSceneEntryRoom);
        } else {
            LeaveTo(kSceneNetMenu);
        }
    }
}

template <bool Host>
void CSessionScene<Host>::Leave() {
    if (Screen<Host>().endLobby) EndLobbyClient();
}

template <bool Host>
void CSessionScene<Host>::Draw() {
    namespace art = network_pictures;
    const CSessionScreen& s = Screen<Host>();
    DrawNetworkBackdrop(s.fade);
    int message = -1;
    // Steps before kShowingFailure show the attempt's message, and kDone shows none.
    if (s.step < CSessionScreen::kShowingFailure)
        message = Host ? art::kHostingMessage : art::kConnectingMessage;
    else if (s.step == CSessionScreen::kShowingFailure)
        message = Host ? art::kHostFailedMessage : art::kConnectFailedMessage;
    if (message >= 0) QueueSpriteCentered(art::Sprite(message), kMessageX, kMessageY, 1, 1, 0, 0, 0, s.fade);
}

template struct CSessionScene<true>;
template struct CSessionScene<false>;
