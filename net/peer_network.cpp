/*
 * Runs one peer session over a platform transport and mirrors it into a CNetPlayerTable. Init
 * creates the transport with this object as its event sink. Host or Connect then resets the table
 * and opens the session, and EnumeratePlayers copies the transport's player list into the slots.
 * The transport thread's handler and the main thread share the table under PeerLock(). They also
 * share reenumerate_, which the handler sets on joins and departures and SendState consumes once
 * per frame.
 */
#include "net/peer_network.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/network_config.h"
#include "net/network_log.h"

namespace {

using platform::PeerResult;

// Joins and departures change the slots only while the players are in the entry room; from the
// race on, each car keeps the slot it started in.
constexpr int32_t kLastRoomPhase = 2;

// Copies at most N - 1 bytes and always terminates: for playerName_ (N = 17) a 20-byte name keeps
// its first 16 bytes.
template <size_t N>
void CopyText(char (&out)[N], std::string_view text) {
    const size_t length = std::min(text.size(), N - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

int Fail(PeerResult result) {
    LogNetwork("Failed by %s.\n", platform::PeerResultName(result));
    return static_cast<int>(result);
}

}  // namespace

CPeerNetwork::CPeerNetwork(CNetPlayerTable& table) : table_(table) {}

CPeerNetwork::~CPeerNetwork() { Release(); }

// A second Init replaces, and so destroys, the transport made by the first.
int CPeerNetwork::Init(const platform::PeerTransportFactory& makeTransport) {
    LogNetwork("Creating instance...\n");
    peer_ = makeTransport(kApplicationId, *this);
    if (!peer_) return Fail(PeerResult::StartFailed);
    LogNetwork("Succeeded.\n");
    return 0;
}

void CPeerNetwork::SetPlayerName(std::string_view name) { CopyText(playerName_, name); }

// The table is reset before the transport is checked, so even a failed attempt leaves it empty.
// Every failure leaves step at kStepSessionCall, and a RacePort of 0 or 70000 gives InvalidPort
// without calling the transport.
int CPeerNetwork::Host(int& step) {
    {
        std::lock_guard lock(PeerLock());
        table_.Reset();
    }
    step = kStepSessionCall;
    if (!peer_) return Fail(PeerResult::NotInSession);
    const int port = GetNetworkConfig().RacePort;
    LogNetwork("Setting port (%d)...\n", port);
    LogNetwork("Setting peer info (%s)...\n", playerName_);
    LogNetwork("hosting...\n");
    // Port 0 would let the system pick one that nobody knows to connect to.
    const PeerResult result = port >= 1 && port <= 65535 ? peer_->Host(port, playerName_) : PeerResult::InvalidPort;
    if (result != PeerResult::Ok) return Fail(result);
    LogNetwork("Succeeded.\n");
    step = kStepDone;
    return 0;
}

int CPeerNetwork::Connect(int& step, std::string_view hostAddress, int port) {
    {
        std::lock_guard lock(PeerLock());
        table_.Reset();
    }
    step = kStepSessionCall;
    if (!peer_) return Fail(PeerResult::NotInSession);
    CopyText(hostAddress_, hostAddress);
    LogNetwork("Setting host IP (%s)...\n", hostAddress_);
    LogNetwork("Setting host port (%d)...\n", port);
    LogNetwork("Setting peer info (%s)...\n", playerName_);
    LogNetwork("Connectting...\n");
    const PeerResult result = peer_->Connect(hostAddress_, port, playerName_);
    if (result != PeerResult::Ok) {
        // Only an unresolvable host moves step to kStepHostAddress (4); every other failure keeps
        // 6.
        if (result == PeerResult::HostNotFound) step = kStepHostAddress;
        return Fail(result);
    }
    LogNetwork("Succeeded.\n");
    step = kStepDone;
    return 0;
}

// The list is read without PeerLock, and the lock is then taken per slot, so the handler may run
// between slots. Without a transport it returns NotInSession with no "Failed" log line, and a
// failed list read returns before any slot changes.
int CPeerNetwork::EnumeratePlayers() {
    if (!peer_) return static_cast<int>(PeerResult::NotInSession);
    LogNetwork("Enumerating players...\n");
    uint32_t ids[platform::kPeerMaxPlayers] = {};
    int count = 0;
    if (const PeerResult result = peer_->EnumeratePlayers(ids, count); result != PeerResult::Ok) return Fail(result);
    // A count of 10 becomes 8 and a negative one 0, in which case every slot is cleared below.
    count = std::clamp(count, 0, kMaxPlayers);
    LogNetwork("Succeeded. (%d)\n", count);

    for (int i = 0; i < count; ++i) {
        LogNetwork("Getting peer info (%d)...\n", i);
        platform::PeerPlayerInfo info;
        if (const PeerResult result = peer_->GetPlayerInfo(ids[i], info); result != PeerResult::Ok) {
            // Gone since the list was read: the slot stays empty rather than half filled.
            Fail(result);
            std::lock_guard lock(PeerLock());
            table_.ClearSlot(i);
            continue;
        }
        LogNetwork("Succeeded. (%s)\n", info.name);
        std::lock_guard lock(PeerLock());
        table_.SetSlotPlayer(i, info.id);
        if (info.local) table_.SetLocalPlayerId(info.id);
        table_.SetSlotName(info.id, info.name);
    }
    std::lock_guard lock(PeerLock());
    // With three players, slots 3 to kSlotCount - 1 are cleared, dropping players who left since
    // the previous enumeration.
    for (int i = count; i < CNetPlayerTable::kSlotCount; ++i) table_.ClearSlot(i);
    return 0;
}

void CPeerNetwork::SendState() {
    if (!peer_) return;
    // exchange reads and clears the flag in one step: a join handled while this enumeration runs
    // sets it again, and the next frame enumerates once more.
    if (reenumerate_.exchange(false)) EnumeratePlayers();
    peer_->SendToAll(table_.GetPackedWord());
}

void CPeerNetwork::Release() { peer_.reset(); }

void CPeerNetwork::Close() {
    {
        std::lock_guard lock(PeerLock());
        table_.SetLocalPlayerId(0);
    }
    Release();
}

// The whole switch runs under PeerLock. A DestroyPlayer clears its player at once at any phase,
// but re-enumeration is asked for only up to kLastRoomPhase.
void CPeerNetwork::PeerMessageHandler(const platform::PeerMessage& message) {
    std::lock_guard lock(PeerLock());
    switch (message.kind) {
        case platform::PeerMessageKind::CreatePlayer:
            if (table_.GetWord3() <= kLastRoomPhase) {
                reenumerate_ = true;
                table_.SetSessionActive(true);
            }
            break;
        case platform::PeerMessageKind::DestroyPlayer:
            table_.RemovePlayer(message.playerId);
            // The players after the one who left move up a slot at the next enumeration.
            if (table_.GetWord3() <= kLastRoomPhase) reenumerate_ = true;
            break;
        case platform::PeerMessageKind::SessionEnded:
            table_.SetSessionActive(false);
            break;
        case platform::PeerMessageKind::Receive:
            table_.ApplyPlayerMessage(message.playerId, message.data);
            break;
    }
}

namespace {

std::unique_ptr<CPeerNetwork>& CurrentSessionSlot() {
    // The lock and the table are made first, so that they outlive a session left open at exit.
    PeerLock();
    NetPlayerTable();
    static std::unique_ptr<CPeerNetwork> session;
    return session;
}

}  // namespace

CPeerNetwork* CurrentPeerSession() { return CurrentSessionSlot().get(); }

// The previous session is closed and deleted before the new one is stored; a null argument just
// closes.
void SetCurrentPeerSession(std::unique_ptr<CPeerNetwork> session) {
    ClosePeerSession();
    CurrentSessionSlot() = std::move(session);
}

// The Release after Close finds no transport and does nothing; reset then deletes the object,
// whose destructor calls Release once more.
void ClosePeerSession() {
    std::unique_ptr<CPeerNetwork>& session = CurrentSessionSlot();
    if (!session) return;
    session->Close();
    session->Release();
    session.reset();
}
