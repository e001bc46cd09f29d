#include "platform/peer_transport.h"

#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

const char* PeerResultName(PeerResult result) {
    switch (result) {
        case PeerResult::Ok: return "PEER_OK";
        case PeerResult::NotInSession: return "PEER_NOT_IN_SESSION";
        case PeerResult::AlreadyInSession: return "PEER_ALREADY_IN_SESSION";
        case PeerResult::InvalidPort: return "PEER_INVALID_PORT";
        case PeerResult::PortUnavailable: return "PEER_PORT_UNAVAILABLE";
        case PeerResult::HostNotFound: return "PEER_HOST_NOT_FOUND";
        case PeerResult::NoAnswer: return "PEER_NO_ANSWER";
        case PeerResult::SessionFull: return "PEER_SESSION_FULL";
        case PeerResult::WrongApplication: return "PEER_WRONG_APPLICATION";
        case PeerResult::Refused: return "PEER_REFUSED";
        case PeerResult::NoSuchPlayer: return "PEER_NO_SUCH_PLAYER";
        case PeerResult::StartFailed: return "PEER_START_FAILED";
    }
    return "PEER_UNKNOWN";
}

namespace {

// Wire format. Channel 0 carries control messages, reliable and in order; the first byte is the
// message type, numbers are little-endian, a name is a length byte and that many bytes (no zero
// byte, at most kPeerMaxNameBytes):
//   hello    1, application id (16 bytes), name                        guest -> host
//   welcome  2, your id (u32), count (u8), count x (id (u32), name)    host -> new guest, host first
//   refuse   3, reason (u8)                                            host -> guest, then disconnect
//   add      4, id (u32), name                                         host -> other guests
//   remove   5, id (u32)                                               host -> remaining guests
// Channel 1 carries blocks, unreliable and sequenced: sender id (u32), then the block. A guest's
// sender id is ignored; the host stamps the connection's id before relaying.
enum ControlType : uint8_t { kHello = 1, kWelcome = 2, kRefuse = 3, kAdd = 4, kRemove = 5 };
enum RefuseReason : uint8_t { kReasonFull = 1, kReasonApplication = 2, kReasonGreeting = 3 };

constexpr uint8_t kControlChannel = 0;
constexpr uint8_t kBlockChannel = 1;
constexpr size_t kChannelCount = 2;
constexpr uint32_t kHostPlayerId = 1;
// Connections the host keeps: seven guests, and room to answer latecomers with a refusal while
// strangers' half-open connections wait for their time to run out.
constexpr size_t kHostConnections = 32;
// Connections from one address at once: seven guests behind one router and a latecomer refused.
constexpr size_t kPeersPerAddress = kPeerMaxPlayers;
// Connections still being set up from one address at once; a newer one pushes out the oldest, so
// that a burst of connection requests cannot hold the slots for long.
constexpr int kSettingUpPerAddress = 2;
constexpr uint32_t kConnectTimeoutMs = 2000;     // one try and one retry of a second each
constexpr uint32_t kWelcomeTimeoutMs = 3000;
constexpr uint32_t kSettingUpTimeoutMs = 2000;   // a connection not set up by then is reset
constexpr uint32_t kGreetingTimeoutMs = 3000;    // a connection that does not greet is dropped
constexpr uint32_t kRefusedLingerMs = 1000;      // time for a refusal to be taken before the reset
constexpr uint32_t kLeaveTimeoutMs = 250;
constexpr uint32_t kIdleWaitMs = 5;
constexpr size_t kBlockHeader = 4;
constexpr size_t kMaxControlBytes = 1 + 4 + 1 + kPeerMaxPlayers * (4 + 1 + kPeerMaxNameBytes);
// No message of ours is longer than a welcome or a block with its header: the library refuses
// anything longer instead of gathering up to its default of 32 MiB for it.
constexpr size_t kMaxPacketBytes = 512;
constexpr size_t kMaxWaitingBytes = 64 * 1024;
static_assert(kMaxControlBytes <= kMaxPacketBytes && kBlockHeader + kPeerMaxBlockBytes <= kMaxPacketBytes);

// Marks in an ENet peer's user data: a connection that has not greeted yet, and one refused.
// A welcomed connection holds its player id.
constexpr uintptr_t kGreeting = 0;
constexpr uintptr_t kRefusedMark = UINTPTR_MAX;

bool TimeReached(uint32_t now, uint32_t deadline) { return int32_t(now - deadline) >= 0; }

// The bounds of what one connection may send, for a host and a guest alike.
void LimitIncoming(ENetHost* host) {
    host->maximumPacketSize = kMaxPacketBytes;
    host->maximumWaitingData = kMaxWaitingBytes;
}

// Between the first connection request and the connection being established.
bool SettingUp(const ENetPeer& peer) {
    return peer.state >= ENET_PEER_STATE_CONNECTING && peer.state <= ENET_PEER_STATE_CONNECTION_SUCCEEDED;
}

void CopyName(char (&out)[kPeerMaxNameBytes + 1], std::string_view name) {
    const size_t length = std::min(name.size(), kPeerMaxNameBytes);
    std::memcpy(out, name.data(), length);
    out[length] = '\0';
}

class MessageWriter {
public:
    std::span<const uint8_t> bytes() const { return {buffer_, size_}; }
    void U8(uint8_t v) {
        if (size_ < sizeof buffer_) buffer_[size_++] = v;
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) U8(uint8_t(v >> (8 * i)));
    }
    void Bytes(std::span<const uint8_t> in) {
        for (uint8_t b : in) U8(b);
    }
    void Name(const char* name) {
        const size_t length = std::strlen(name);  // at most kPeerMaxNameBytes: stored through CopyName
        U8(uint8_t(length));
        Bytes({reinterpret_cast<const uint8_t*>(name), length});
    }

private:
    uint8_t buffer_[kMaxControlBytes];
    size_t size_ = 0;
};

// Reads a received message; any read past its end fails the reader.
class MessageReader {
public:
    explicit MessageReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    bool AtEnd() const { return ok_ && pos_ == bytes_.size(); }
    uint8_t U8() { return Has(1) ? bytes_[pos_++] : 0; }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(U8()) << (8 * i);
        return v;
    }
    void Bytes(std::span<uint8_t> out) {
        if (!Has(out.size())) return;
        std::memcpy(out.data(), bytes_.data() + pos_, out.size());
        pos_ += out.size();
    }
    void Name(char (&out)[kPeerMaxNameBytes + 1]) {
        const size_t length = U8();
        if (length > kPeerMaxNameBytes || !Has(length)) {
            ok_ = false;
            return;
        }
        const std::string_view name(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        if (name.find('\0') != std::string_view::npos) ok_ = false;
        CopyName(out, name);
        pos_ += length;
    }

private:
    bool Has(size_t n) {
        if (ok_ && n <= bytes_.size() - pos_) return true;
        ok_ = false;
        return false;
    }

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

struct Member {
    uint32_t id = 0;
    char name[kPeerMaxNameBytes + 1] = {};
    ENetPeer* peer = nullptr;  // the host's connection to this guest; none for the host itself
};

// The session's player list, host first, then in order of joining.
class MemberList {
public:
    int count() const { return count_; }
    const Member& operator[](int i) const { return members_[size_t(i)]; }
    bool full() const { return count_ == kPeerMaxPlayers; }
    const Member* Find(uint32_t id) const {
        for (int i = 0; i < count_; ++i)
            if (members_[size_t(i)].id == id) return &members_[size_t(i)];
        return nullptr;
    }
    bool Add(uint32_t id, const char* name, ENetPeer* peer) {
        if (id == 0 || full() || Find(id)) return false;
        Member& m = members_[size_t(count_++)];
        m.id = id;
        CopyName(m.name, name);
        m.peer = peer;
        return true;
    }
    bool Remove(uint32_t id) {
        for (int i = 0; i < count_; ++i) {
            if (members_[size_t(i)].id != id) continue;
            std::copy(members_.begin() + i + 1, members_.begin() + count_, members_.begin() + i);
            members_[size_t(--count_)] = Member{};
            return true;
        }
        return false;
    }
    void Clear() { *this = MemberList{}; }

private:
    std::array<Member, kPeerMaxPlayers> members_{};
    int count_ = 0;
};

// A message waiting to be handed to the events object outside the lock.
struct QueuedMessage {
    PeerMessageKind kind = PeerMessageKind::Receive;
    uint32_t playerId = 0;
    uint16_t size = 0;
    uint8_t data[kPeerMaxBlockBytes] = {};
};

class EnetPeerTransport final : public PeerTransport {
public:
    EnetPeerTransport(const PeerApplicationId& application, PeerEvents& events)
        : application_(application), events_(events) {}
    ~EnetPeerTransport() override { Close(); }

    PeerResult Host(int port, std::string_view playerName) override;
    PeerResult Connect(std::string_view hostAddress, int port, std::string_view playerName) override;
    int BoundPort() const override;
    PeerResult EnumeratePlayers(std::span<uint32_t, kPeerMaxPlayers> ids, int& count) override;
    PeerResult GetPlayerInfo(uint32_t id, PeerPlayerInfo& info) override;
    void SendToAll(std::span<const uint8_t> block) override;
    void Close() override;

private:
    enum class State { Idle, InSession, Ended, Closed };

    PeerResult AwaitConnection(ENetHost* host, ENetPeer* peer);
    PeerResult AwaitWelcome(ENetHost* host, ENetPeer* peer, uint32_t& localId, MemberList& members);
    void StartService();
    void ServiceLoop();
    bool ServiceOnce();
    void HostEvent(const ENetEvent& event);
    void HostGreeting(ENetPeer* peer, std::span<const uint8_t> bytes);
    void HostBlock(ENetPeer* peer, std::span<const uint8_t> bytes);
    void GuestEvent(const ENetEvent& event);
    void GuestControl(std::span<const uint8_t> bytes);
    void Refuse(ENetPeer* peer, RefuseReason reason);
    void SendControl(ENetPeer* peer, const MessageWriter& message);
    void SendControlToGuests(const MessageWriter& message, ENetPeer* except);
    void Watch(ENetPeer* peer, uint32_t deadline);
    void DropStalledPeers();
    void LimitSettingUpPerAddress();
    void Queue(PeerMessageKind kind, uint32_t playerId, std::span<const uint8_t> data = {});
    void Dispatch();
    void Leave();

    const PeerApplicationId application_;
    PeerEvents& events_;

    mutable std::mutex mutex_;  // guards everything below but the queue and the thread
    ENetHost* host_ = nullptr;
    ENetPeer* hostPeer_ = nullptr;  // a guest's connection to the host
    bool hosting_ = false;
    State state_ = State::Idle;
    uint32_t localId_ = 0;
    uint32_t nextId_ = kHostPlayerId + 1;
    MemberList members_;
    // The host's watch over each connection that is not a player: when it was first seen, and
    // when its time to connect, greet or take its refusal runs out.
    struct SlotWatch {
        bool armed = false;
        uint32_t since = 0;
        uint32_t deadline = 0;
    };
    std::array<SlotWatch, kHostConnections> watch_{};

    // Service thread only.
    std::array<QueuedMessage, 32> queue_{};
    size_t queued_ = 0;

    std::thread thread_;
    std::atomic<bool> stop_{false};
};

uint32_t PeerPlayerId(const ENetPeer* peer) {
    const auto mark = reinterpret_cast<uintptr_t>(peer->data);
    return mark == kGreeting || mark == kRefusedMark ? 0 : uint32_t(mark);
}

PeerResult EnetPeerTransport::Host(int port, std::string_view playerName) {
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Idle || host_) return PeerResult::AlreadyInSession;
        if (port < 0 || port > 65535) return PeerResult::InvalidPort;
        ENetAddress address{};
        address.host = ENET_HOST_ANY;
        address.port = uint16_t(port);
        host_ = enet_host_create(&address, kHostConnections, kChannelCount, 0, 0);
        if (!host_) return PeerResult::PortUnavailable;
        LimitIncoming(host_);
        host_->duplicatePeers = kPeersPerAddress;
        watch_ = {};
        hosting_ = true;
        localId_ = kHostPlayerId;
        char name[kPeerMaxNameBytes + 1];
        CopyName(name, playerName);
        members_.Add(localId_, name, nullptr);
        state_ = State::InSession;
    }
    events_.OnPeerMessage({PeerMessageKind::CreatePlayer, kHostPlayerId, {}});
    StartService();
    return PeerResult::Ok;
}

PeerResult EnetPeerTransport::Connect(std::string_view hostAddress, int port, std::string_view playerName) {
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Idle || host_) return PeerResult::AlreadyInSession;
    }
    if (port < 1 || port > 65535) return PeerResult::InvalidPort;
    const std::string hostText(hostAddress.substr(0, 255));
    ENetAddress address{};
    if (hostText.empty() || enet_address_set_host(&address, hostText.c_str()) != 0) return PeerResult::HostNotFound;
    address.port = uint16_t(port);

    ENetHost* host = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    if (!host) return PeerResult::PortUnavailable;
    LimitIncoming(host);
    ENetPeer* peer = enet_host_connect(host, &address, kChannelCount, 0);
    PeerResult result = peer ? AwaitConnection(host, peer) : PeerResult::PortUnavailable;
    uint32_t localId = 0;
    MemberList members;
    if (result == PeerResult::Ok) {
        MessageWriter hello;
        hello.U8(kHello);
        hello.Bytes(application_);
        char name[kPeerMaxNameBytes + 1];
        CopyName(name, playerName);
        hello.Name(name);
        SendControl(peer, hello);
        enet_host_flush(host);
        result = AwaitWelcome(host, peer, localId, members);
    }
    if (result != PeerResult::Ok) {
        if (peer) enet_peer_reset(peer);
        enet_host_destroy(host);
        return result;
    }
    {
        std::lock_guard lock(mutex_);
        host_ = host;
        hostPeer_ = peer;
        localId_ = localId;
        members_ = members;
        state_ = State::InSession;
    }
    for (int i = 0; i < members.count(); ++i)
        events_.OnPeerMessage({PeerMessageKind::CreatePlayer, members[i].id, {}});
    StartService();
    return PeerResult::Ok;
}

PeerResult EnetPeerTransport::AwaitConnection(ENetHost* host, ENetPeer* peer) {
    const uint32_t deadline = enet_time_get() + kConnectTimeoutMs;
    ENetEvent event;
    while (!TimeReached(enet_time_get(), deadline)) {
        if (enet_host_service(host, &event, 20) <= 0) continue;
        if (event.type == ENET_EVENT_TYPE_CONNECT && event.peer == peer) return PeerResult::Ok;
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) return PeerResult::NoAnswer;
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
    return PeerResult::NoAnswer;
}

PeerResult EnetPeerTransport::AwaitWelcome(ENetHost* host, ENetPeer* peer, uint32_t& localId, MemberList& members) {
    const uint32_t deadline = enet_time_get() + kWelcomeTimeoutMs;
    ENetEvent event;
    while (!TimeReached(enet_time_get(), deadline)) {
        if (enet_host_service(host, &event, 20) <= 0) continue;
        if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer == peer) return PeerResult::Refused;
        if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
        // Blocks sent before the welcome are of no use yet: their senders are not known.
        const bool control = event.channelID == kControlChannel;
        MessageReader in({event.packet->data, event.packet->dataLength});
        const uint8_t type = in.U8();
        PeerResult result = PeerResult::NoAnswer;
        if (control && type == kRefuse) {
            const uint8_t reason = in.U8();
            result = reason == kReasonFull          ? PeerResult::SessionFull
                     : reason == kReasonApplication ? PeerResult::WrongApplication
                                                    : PeerResult::Refused;
        } else if (control && type == kWelcome) {
            localId = in.U32();
            const int count = in.U8();
            for (int i = 0; i < count && in.ok(); ++i) {
                const uint32_t id = in.U32();
                char name[kPeerMaxNameBytes + 1];
                in.Name(name);
                if (!members.Add(id, name, nullptr)) break;
            }
            // The host heads the list, and this player is in it.
            const bool sound = in.AtEnd() && count >= 2 && members.count() == count && members[0].id != localId &&
                               members.Find(localId) != nullptr;
            result = sound ? PeerResult::Ok : PeerResult::Refused;
        }
        enet_packet_destroy(event.packet);
        if (result != PeerResult::NoAnswer) return result;
    }
    return PeerResult::NoAnswer;
}

int EnetPeerTransport::BoundPort() const {
    std::lock_guard lock(mutex_);
    return hosting_ && host_ ? host_->address.port : 0;
}

PeerResult EnetPeerTransport::EnumeratePlayers(std::span<uint32_t, kPeerMaxPlayers> ids, int& count) {
    std::lock_guard lock(mutex_);
    count = 0;
    if (state_ != State::InSession) return PeerResult::NotInSession;
    for (int i = 0; i < members_.count(); ++i) ids[size_t(i)] = members_[i].id;
    count = members_.count();
    return PeerResult::Ok;
}

PeerResult EnetPeerTransport::GetPlayerInfo(uint32_t id, PeerPlayerInfo& info) {
    std::lock_guard lock(mutex_);
    if (state_ != State::InSession) return PeerResult::NotInSession;
    const Member* member = members_.Find(id);
    if (!member) return PeerResult::NoSuchPlayer;
    info.id = id;
    std::memcpy(info.name, member->name, sizeof info.name);
    info.local = id == localId_;
    return PeerResult::Ok;
}

void EnetPeerTransport::SendToAll(std::span<const uint8_t> block) {
    if (block.empty() || block.size() > kPeerMaxBlockBytes) return;
    uint32_t sender = 0;
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::InSession) return;
        ENetPacket* packet = enet_packet_create(nullptr, kBlockHeader + block.size(), 0);
        if (!packet) return;
        for (size_t i = 0; i < 4; ++i) packet->data[i] = uint8_t(localId_ >> (8 * i));
        std::memcpy(packet->data + kBlockHeader, block.data(), block.size());
        if (hosting_) {
            for (int i = 0; i < members_.count(); ++i)
                if (members_[i].peer) enet_peer_send(members_[i].peer, kBlockChannel, packet);
        } else if (hostPeer_) {
            enet_peer_send(hostPeer_, kBlockChannel, packet);
        }
        if (packet->referenceCount == 0) enet_packet_destroy(packet);
        enet_host_flush(host_);
        sender = localId_;
    }
    events_.OnPeerMessage({PeerMessageKind::Receive, sender, block});
}

void EnetPeerTransport::Close() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    if (host_) {
        Leave();
        enet_host_destroy(host_);
        host_ = nullptr;
    }
    hostPeer_ = nullptr;
    members_.Clear();
    state_ = State::Closed;
}

// Says goodbye: a guest to the host, a host to every connection. Waits a moment for the
// acknowledgements, so that the others learn of it at once rather than by a time-out.
void EnetPeerTransport::Leave() {
    for (size_t i = 0; i < host_->peerCount; ++i) {
        ENetPeer* peer = &host_->peers[i];
        if (peer->state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect(peer, 0);
    }
    const uint32_t deadline = enet_time_get() + kLeaveTimeoutMs;
    ENetEvent event;
    while (!TimeReached(enet_time_get(), deadline)) {
        const bool anyLeft = std::any_of(host_->peers, host_->peers + host_->peerCount,
                                         [](const ENetPeer& p) { return p.state != ENET_PEER_STATE_DISCONNECTED; });
        if (!anyLeft) break;
        if (enet_host_service(host_, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
    }
}

void EnetPeerTransport::StartService() {
    stop_ = false;
    thread_ = std::thread([this] { ServiceLoop(); });
}

void EnetPeerTransport::ServiceLoop() {
    ENetSocket socket;
    {
        std::lock_guard lock(mutex_);
        socket = host_->socket;
    }
    while (!stop_) {
        bool busy;
        {
            std::lock_guard lock(mutex_);
            busy = ServiceOnce();
        }
        Dispatch();
        if (!busy) {
            enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
            enet_socket_wait(socket, &condition, kIdleWaitMs);
        }
    }
}

bool EnetPeerTransport::ServiceOnce() {
    bool busy = false;
    ENetEvent event;
    while (queued_ < queue_.size() && enet_host_service(host_, &event, 0) > 0) {
        busy = true;
        if (hosting_)
            HostEvent(event);
        else
            GuestEvent(event);
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
    if (hosting_) DropStalledPeers();
    enet_host_flush(host_);
    return busy;
}

void EnetPeerTransport::HostEvent(const ENetEvent& event) {
    ENetPeer* peer = event.peer;
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            peer->data = reinterpret_cast<void*>(kGreeting);
            Watch(peer, enet_time_get() + kGreetingTimeoutMs);
            break;
        case ENET_EVENT_TYPE_RECEIVE: {
            const std::span<const uint8_t> bytes(event.packet->data, event.packet->dataLength);
            if (event.channelID == kControlChannel)
                HostGreeting(peer, bytes);
            else if (event.channelID == kBlockChannel)
                HostBlock(peer, bytes);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            const uint32_t id = PeerPlayerId(peer);
            peer->data = reinterpret_cast<void*>(kRefusedMark);
            if (id != 0 && members_.Remove(id)) {
                MessageWriter remove;
                remove.U8(kRemove);
                remove.U32(id);
                SendControlToGuests(remove, nullptr);
                Queue(PeerMessageKind::DestroyPlayer, id);
            }
            break;
        }
        case ENET_EVENT_TYPE_NONE: break;
    }
}

void EnetPeerTransport::HostGreeting(ENetPeer* peer, std::span<const uint8_t> bytes) {
    if (reinterpret_cast<uintptr_t>(peer->data) != kGreeting) return;  // greets once
    MessageReader in(bytes);
    PeerApplicationId application{};
    char name[kPeerMaxNameBytes + 1] = {};
    const bool hello = in.U8() == kHello;
    in.Bytes(application);
    in.Name(name);
    if (!hello || !in.AtEnd()) return Refuse(peer, kReasonGreeting);
    if (application != application_) return Refuse(peer, kReasonApplication);
    if (members_.full()) return Refuse(peer, kReasonFull);

    const uint32_t id = nextId_++;
    members_.Add(id, name, peer);
    peer->data = reinterpret_cast<void*>(uintptr_t(id));

    MessageWriter welcome;
    welcome.U8(kWelcome);
    welcome.U32(id);
    welcome.U8(uint8_t(members_.count()));
    for (int i = 0; i < members_.count(); ++i) {
        welcome.U32(members_[i].id);
        welcome.Name(members_[i].name);
    }
    SendControl(peer, welcome);

    MessageWriter add;
    add.U8(kAdd);
    add.U32(id);
    add.Name(name);
    SendControlToGuests(add, peer);
    Queue(PeerMessageKind::CreatePlayer, id);
}

void EnetPeerTransport::HostBlock(ENetPeer* peer, std::span<const uint8_t> bytes) {
    const uint32_t id = PeerPlayerId(peer);
    if (id == 0 || bytes.size() <= kBlockHeader || bytes.size() > kBlockHeader + kPeerMaxBlockBytes) return;
    const std::span<const uint8_t> block = bytes.subspan(kBlockHeader);
    ENetPacket* relay = enet_packet_create(bytes.data(), bytes.size(), 0);
    if (relay) {
        for (size_t i = 0; i < 4; ++i) relay->data[i] = uint8_t(id >> (8 * i));
        for (int i = 0; i < members_.count(); ++i)
            if (members_[i].peer && members_[i].peer != peer) enet_peer_send(members_[i].peer, kBlockChannel, relay);
        if (relay->referenceCount == 0) enet_packet_destroy(relay);
    }
    Queue(PeerMessageKind::Receive, id, block);
}

void EnetPeerTransport::GuestEvent(const ENetEvent& event) {
    switch (event.type) {
        case ENET_EVENT_TYPE_RECEIVE: {
            const std::span<const uint8_t> bytes(event.packet->data, event.packet->dataLength);
            if (event.channelID == kControlChannel) {
                GuestControl(bytes);
            } else if (event.channelID == kBlockChannel && bytes.size() > kBlockHeader &&
                       bytes.size() <= kBlockHeader + kPeerMaxBlockBytes) {
                MessageReader in(bytes);
                const uint32_t sender = in.U32();
                if (sender != localId_ && members_.Find(sender))
                    Queue(PeerMessageKind::Receive, sender, bytes.subspan(kBlockHeader));
            }
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT:
            hostPeer_ = nullptr;
            if (state_ == State::InSession) {
                state_ = State::Ended;
                Queue(PeerMessageKind::SessionEnded, 0);
            }
            break;
        case ENET_EVENT_TYPE_CONNECT:
        case ENET_EVENT_TYPE_NONE: break;
    }
}

void EnetPeerTransport::GuestControl(std::span<const uint8_t> bytes) {
    MessageReader in(bytes);
    const uint8_t type = in.U8();
    const uint32_t id = in.U32();
    if (type == kAdd) {
        char name[kPeerMaxNameBytes + 1] = {};
        in.Name(name);
        if (in.AtEnd() && members_.Add(id, name, nullptr)) Queue(PeerMessageKind::CreatePlayer, id);
    } else if (type == kRemove) {
        // Neither this player nor the host is removed by a message: the host's leaving ends the
        // connection itself.
        const bool host = members_.count() > 0 && id == members_[0].id;
        if (in.AtEnd() && id != localId_ && !host && members_.Remove(id)) Queue(PeerMessageKind::DestroyPlayer, id);
    }
}

void EnetPeerTransport::Refuse(ENetPeer* peer, RefuseReason reason) {
    MessageWriter refuse;
    refuse.U8(kRefuse);
    refuse.U8(reason);
    SendControl(peer, refuse);
    peer->data = reinterpret_cast<void*>(kRefusedMark);
    enet_peer_disconnect_later(peer, 0);
    Watch(peer, enet_time_get() + kRefusedLingerMs);
}

void EnetPeerTransport::SendControl(ENetPeer* peer, const MessageWriter& message) {
    const std::span<const uint8_t> bytes = message.bytes();
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer, kControlChannel, packet) < 0) enet_packet_destroy(packet);
}

void EnetPeerTransport::SendControlToGuests(const MessageWriter& message, ENetPeer* except) {
    for (int i = 0; i < members_.count(); ++i)
        if (members_[i].peer && members_[i].peer != except) SendControl(members_[i].peer, message);
}

void EnetPeerTransport::Watch(ENetPeer* peer, uint32_t deadline) {
    SlotWatch& watch = watch_[size_t(peer - host_->peers)];
    if (!watch.armed) watch.since = enet_time_get();
    watch.armed = true;
    watch.deadline = deadline;
}

// A connection that is not a player holds its slot for a bounded time: a few seconds to be set
// up, to greet, or to take its refusal. Then the slot is freed at once, without waiting for the
// library's own time-out of half a minute; a connection that did not greet is asked to leave
// first. (A connection's user data is only meaningful once it is established: a slot being set
// up may still hold the mark of its last player.)
void EnetPeerTransport::DropStalledPeers() {
    const uint32_t now = enet_time_get();
    for (size_t i = 0; i < host_->peerCount; ++i) {
        ENetPeer* peer = &host_->peers[i];
        SlotWatch& watch = watch_[i];
        const bool player = !SettingUp(*peer) && PeerPlayerId(peer) != 0;
        if (peer->state == ENET_PEER_STATE_DISCONNECTED || player) {
            watch = {};
            continue;
        }
        if (!watch.armed) Watch(peer, now + kSettingUpTimeoutMs);
        if (!TimeReached(now, watch.deadline)) continue;
        if (peer->state == ENET_PEER_STATE_CONNECTED && reinterpret_cast<uintptr_t>(peer->data) == kGreeting) {
            peer->data = reinterpret_cast<void*>(kRefusedMark);
            enet_peer_disconnect(peer, 0);
            Watch(peer, now + kRefusedLingerMs);
        } else {
            enet_peer_reset(peer);
            watch = {};
        }
    }
    LimitSettingUpPerAddress();
}

void EnetPeerTransport::LimitSettingUpPerAddress() {
    for (size_t i = 0; i < host_->peerCount; ++i) {
        const ENetPeer& peer = host_->peers[i];
        if (!SettingUp(peer)) continue;
        int count = 0;
        size_t oldest = i;
        for (size_t j = 0; j < host_->peerCount; ++j) {
            const ENetPeer& other = host_->peers[j];
            if (!SettingUp(other) || other.address.host != peer.address.host) continue;
            ++count;
            if (int32_t(watch_[j].since - watch_[oldest].since) < 0) oldest = j;
        }
        if (count > kSettingUpPerAddress) {
            enet_peer_reset(&host_->peers[oldest]);
            watch_[oldest] = {};
        }
    }
}

void EnetPeerTransport::Queue(PeerMessageKind kind, uint32_t playerId, std::span<const uint8_t> data) {
    QueuedMessage& m = queue_[queued_++];
    m.kind = kind;
    m.playerId = playerId;
    m.size = uint16_t(data.size());
    std::copy(data.begin(), data.end(), m.data);
}

void EnetPeerTransport::Dispatch() {
    for (size_t i = 0; i < queued_; ++i) {
        const QueuedMessage& m = queue_[i];
        events_.OnPeerMessage({m.kind, m.playerId, {m.data, m.size}});
    }
    queued_ = 0;
}

}  // namespace

std::unique_ptr<PeerTransport> CreateEnetPeerTransport(const PeerApplicationId& application, PeerEvents& events) {
    static const bool started = enet_initialize() == 0;  // never ended: the library holds nothing to free
    if (!started) return nullptr;
    return std::make_unique<EnetPeerTransport>(application, events);
}

}  // namespace platform
