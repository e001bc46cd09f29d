#pragma once
// The in-race peer session: one player hosts a session of at most eight players on the race
// port, the others connect to the host's address; from then on every machine sends its 72-byte
// status block to all players once per frame, and the message handler unpacks the blocks it
// receives (its own included) into the player table. Every step is written to "network.log".
//
// The message handler runs on the transport's thread and changes the table only under
// PeerLock(); everything else runs on the main thread. Owners call Close, then Release, then
// delete the object (ClosePeerSession does all three for the current session).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "net/net_player_table.h"
#include "platform/peer_transport.h"

class CPeerNetwork : public platform::PeerEvents {
public:
    static constexpr int kMaxPlayers = 8;
    static constexpr size_t kMaxNameBytes = 16;
    static constexpr size_t kMaxHostAddressBytes = 15;
    // The identifier of the game's sessions: {FCBC1E8C-33B8-40E9-3EE0-6BCF1EC60000} in its
    // binary layout (first three groups little-endian).
    static constexpr platform::PeerApplicationId kApplicationId = {0x8C, 0x1E, 0xBC, 0xFC, 0xB8, 0x33, 0xE9, 0x40,
                                                                   0x3E, 0xE0, 0x6B, 0xCF, 0x1E, 0xC6, 0x00, 0x00};

    // Results of Host and Connect: 0, or the step that failed.
    enum Step : int {
        kStepDone = 0,
        kStepHostAddress = 4,  // Connect: the host address does not resolve
        kStepSessionCall = 6,  // the host or connect call itself
    };

    // The session fills this table; the game's is NetPlayerTable(), tests give their own.
    explicit CPeerNetwork(CNetPlayerTable& table = NetPlayerTable());
    ~CPeerNetwork() override;
    CPeerNetwork(const CPeerNetwork&) = delete;
    CPeerNetwork& operator=(const CPeerNetwork&) = delete;

    // Creates the transport. 0, or the failing result (platform::PeerResult as int).
    int Init(const platform::PeerTransportFactory& makeTransport = platform::CreateEnetPeerTransport);
    // The local player's name, cut to 16 bytes; "unknown" until set.
    void SetPlayerName(std::string_view name);
    // Resets the table, then hosts on RacePort of "network.conf". 0, or the failing result with
    // step set; a port outside 1-65535 or in use fails at step 6.
    int Host(int& step);
    // Resets the table, then joins the session at the host address (cut to 15 bytes) and port:
    // the options' join port while a lobby client is kept, RacePort otherwise.
    int Connect(int& step, std::string_view hostAddress, int port);
    // Fills the table's slots from the session's player list, in list order (the host in slot 0,
    // the same order on every machine); slots past the last player are cleared. A player whose
    // information cannot be read leaves its slot cleared. 0, or the failing result.
    int EnumeratePlayers();
    // Once per frame: enumerates again if a player joined or left, then sends the status block
    // to all players and to this one. Nothing without a transport.
    void SendState();
    // Leaves the session and frees the transport.
    void Release();
    // The table forgets the local player id, then Release.
    void Close();

    // The message handler: joins before the race (host phase 2 or less) mark the session active
    // and ask for a new enumeration; so do departures, which also clear their slot at once. The
    // host's leaving ends the session; a received block goes into the sender's slot.
    void PeerMessageHandler(const platform::PeerMessage& message);

private:
    void OnPeerMessage(const platform::PeerMessage& message) override { PeerMessageHandler(message); }

    CNetPlayerTable& table_;
    std::unique_ptr<platform::PeerTransport> peer_;
    std::atomic<bool> reenumerate_{false};
    char playerName_[kMaxNameBytes + 1] = "unknown";
    char hostAddress_[kMaxHostAddressBytes + 1] = {};
};

// The current peer session: created by the host and connect screens, closed and deleted by a
// failed attempt, the entry room's return to the menu, the race's exit and shutdown.
CPeerNetwork* CurrentPeerSession();
void SetCurrentPeerSession(std::unique_ptr<CPeerNetwork> session);
// If a session exists: Close, Release, delete it and clear the slot.
void ClosePeerSession();
