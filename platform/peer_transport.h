#pragma once
// A race session of up to eight players on UDP, shaped as a star around the host.
//
// The host listens on a port. A joining player greets it with the session's application id and
// a name; the host refuses a ninth player and a greeting with another application id, and gives
// everyone else a non-zero player id that is never reused in the session. Every member keeps the
// same player list: the host first, then the others in the order they joined. Control messages
// (greeting, welcome, refusal, player added, player removed) travel reliably and in order; data
// blocks travel unreliable and sequenced, each sent to the host, which relays it to the others.
// A block sent is also handed back to its own sender, so every member sees every block. When the
// host leaves, the session ends for everyone.
//
// No library types cross this header.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

namespace platform {

// Identifies the application whose sessions a transport hosts and joins.
using PeerApplicationId = std::array<uint8_t, 16>;

enum class PeerResult : int {
    Ok = 0,
    NotInSession,      // no session yet, or it has ended
    AlreadyInSession,  // Host or Connect on a transport that has been in a session
    InvalidPort,       // outside 1-65535 (0 is allowed for Host: any free port)
    PortUnavailable,   // the local UDP port could not be opened
    HostNotFound,      // the host address does not resolve
    NoAnswer,          // nobody answered the connection or the greeting in time
    SessionFull,       // refused by the host: the session has eight players
    WrongApplication,  // refused by the host: a session of another application
    Refused,           // refused by the host for a malformed greeting, or it broke off the greeting
    NoSuchPlayer,      // the id is not in the session's player list
    StartFailed,       // the network library could not start
};

// A short text naming the result, for log lines.
const char* PeerResultName(PeerResult result);

constexpr int kPeerMaxPlayers = 8;
constexpr size_t kPeerMaxNameBytes = 31;    // longer names are cut
constexpr size_t kPeerMaxBlockBytes = 256;  // longer blocks are neither sent nor relayed

struct PeerPlayerInfo {
    uint32_t id = 0;
    char name[kPeerMaxNameBytes + 1] = {};  // the bytes the player gave, terminated
    bool local = false;                     // the player of this transport
};

enum class PeerMessageKind {
    CreatePlayer,   // playerId joined (or was present when this member entered the session)
    DestroyPlayer,  // playerId left
    SessionEnded,   // the host left, or the connection to it was lost
    Receive,        // playerId sent data
};

struct PeerMessage {
    PeerMessageKind kind;
    uint32_t playerId = 0;
    std::span<const uint8_t> data;  // Receive only; valid during the call
};

// Receives what happens in the session. Calls come on the transport's own thread, except:
// the CreatePlayer messages of the players present when Host or Connect succeeds, which come on
// the caller's thread before that call returns; and the Receive of a member's own block, which
// comes on the thread that called SendToAll, before it returns. Never called with the
// transport's internal lock held, so the receiver may take its own locks.
class PeerEvents {
public:
    virtual ~PeerEvents() = default;
    virtual void OnPeerMessage(const PeerMessage& message) = 0;
};

class PeerTransport {
public:
    // Leaves the session if in one (a host ends it for everyone).
    virtual ~PeerTransport() = default;

    // Opens a session on the UDP port (0: any free port, see BoundPort) with this member as its
    // host, player id 1.
    virtual PeerResult Host(int port, std::string_view playerName) = 0;
    // Joins the session of the host at the address (dotted IPv4 or a host name). Blocks until
    // welcomed or refused, a few seconds at most.
    virtual PeerResult Connect(std::string_view hostAddress, int port, std::string_view playerName) = 0;
    // The port a hosted session listens on; 0 when not hosting.
    virtual int BoundPort() const = 0;

    // The player ids in list order; count is set to how many.
    virtual PeerResult EnumeratePlayers(std::span<uint32_t, kPeerMaxPlayers> ids, int& count) = 0;
    virtual PeerResult GetPlayerInfo(uint32_t id, PeerPlayerInfo& info) = 0;
    // Sends a block (1 to kPeerMaxBlockBytes bytes) to every member and to this one. Never waits;
    // blocks may be lost, and an older block never arrives after a newer one from its sender.
    virtual void SendToAll(std::span<const uint8_t> block) = 0;
    // Leaves the session: a guest tells the host, a host tells everyone. Waits a moment at most.
    virtual void Close() = 0;
};

using PeerTransportFactory =
    std::function<std::unique_ptr<PeerTransport>(const PeerApplicationId& application, PeerEvents& events)>;

// The real transport on ENet; nullptr when the library cannot start. The events object must
// outlive the transport.
std::unique_ptr<PeerTransport> CreateEnetPeerTransport(const PeerApplicationId& application, PeerEvents& events);

}  // namespace platform
