/*
 * Runs the lobby server. CLobbyServer owns the listener and the connections on one thread: it
 * waits for readable sockets, reassembles frames and hands each whole message to CLobbyRoom. The
 * room keeps players and races and answers through the server's Send and Close, with the server
 * acting as its outbox. A connection stays pending until its handshake gives it a player id, and
 * pending connections are capped, timed out and given up first when descriptors or per-address
 * slots run out. Drop removes a connection from the table and then tells the room, while Close
 * only marks a connection, which Run drops after each pass.
 */
#include "net/lobby_server.h"

#include <algorithm>
#include <chrono>

#include "core/text_utils.h"

namespace {

// Run's wait returns at least this often, so a stop request and handshake time-outs are noticed
// within about this long.
constexpr std::chrono::milliseconds kStopCheckInterval{50};
// How long the listener rests when the process has no descriptor for a newcomer.
constexpr std::chrono::milliseconds kListenerRest{100};
// Descriptors per connection still in its handshake, at most: the rest stay for the players.
constexpr size_t kDescriptorsPerPending = 4;
// Descriptors the server keeps out of its count: the standard streams, the listener, a newcomer
// accepted before the connection it displaces is dropped, and a few to spare.
constexpr size_t kReservedDescriptors = 8;

std::string Quoted(const LobbyName& name) { return "\"" + std::string(LobbyNameText(name)) + "\""; }

std::string AddressText(const Ipv4Address& address) {
    return std::to_string(address[0]) + "." + std::to_string(address[1]) + "." + std::to_string(address[2]) + "." +
           std::to_string(address[3]);
}

// The settings cut to what the descriptor limit leaves: at most a quarter of it for connections
// in their handshake, and the rest, at most, for the players.
CLobbyRoom::Settings WithinDescriptors(CLobbyRoom::Settings settings, size_t limit) {
    // For example, a limit of 1024 leaves 1016: at most 254 may be pending, and with 254 pending
    // the capacity is at most 762. A limit of 10 or less leaves 2, enough for one pending
    // connection and one player.
    const size_t left = limit > kReservedDescriptors + 2 ? limit - kReservedDescriptors : 2;
    settings.maxPending = std::clamp<size_t>(settings.maxPending, 1, std::max<size_t>(1, left / kDescriptorsPerPending));
    settings.capacity = std::min(settings.capacity, left - settings.maxPending);
    settings.perAddress = std::max<size_t>(settings.perAddress, 1);
    return settings;
}

}  // namespace

CLobbyRoom::CLobbyRoom(const lobby::CCrypt& cipher, Outbox& outbox, Settings settings, LogSink log)
    : out_(cipher), outbox_(outbox), settings_(settings), log_(std::move(log)) {}

void CLobbyRoom::Log(const std::string& text) const {
    // Names and tags come from the network, so control bytes are escaped before the text reaches
    // the log.
    if (log_) log_(EscapeControlBytes(text));
}

// One shared send buffer serves the whole room. A frame stays in out_ only until the next Seal, so
// callers send it before sealing another. A cipher exception or a spoiled message is logged and
// yields false.
bool CLobbyRoom::Seal(const char* tag, const CLobbyRecord& record) {
    try {
        out_.Begin(tag);
        out_.Append(record);
        if (out_.Seal()) return true;
    } catch (const lobby::CCrypt::CException&) {
    }
    Log(std::string("cannot seal a \"") + tag + "\" message");
    return false;
}

void CLobbyRoom::SendTo(int connection, const char* tag, const CLobbyRecord& record) {
    if (Seal(tag, record)) outbox_.Send(connection, out_.Frame());
}

void CLobbyRoom::SendToAll(const char* tag, const CLobbyRecord& record) {
    if (!Seal(tag, record)) return;
    // Sealed once and sent to every joined connection; pending connections get nothing.
    for (const auto& [connection, client] : clients_)
        if (client.playerId >= 0) outbox_.Send(connection, out_.Frame());
}

void CLobbyRoom::Reply(int connection, const char* tag, bool accepted, const char* status) {
    ReadLobbyStatus reply;
    reply.flag = accepted ? 1 : 0;
    // Exactly 4 characters are copied, so every status passed here is a 4-character literal such
    // as "OKAY" or "FULL".
    std::copy_n(status, reply.status.size(), reply.status.begin());
    SendTo(connection, tag, reply);
}

void CLobbyRoom::SendRace(const Race& race, uint8_t kind, int connection) {
    // The stored record is copied, so setting the kind here does not change the race kept in
    // races_.
    CLobbyRaceMessage message = race.record;
    message.kind = kind;
    if (connection < 0)
        SendToAll("race", message);
    else
        SendTo(connection, "race", message);
}

// operator[] creates the entry, which counts as pending until Setup gives it a player id.
void CLobbyRoom::Connected(int connection, const Ipv4Address& address) { clients_[connection].address = address; }

bool CLobbyRoom::HasJoined(int connection) const {
    const auto found = clients_.find(connection);
    return found != clients_.end() && found->second.playerId >= 0;
}

void CLobbyRoom::Received(int connection, CLobbyInMessage& message) {
    const auto found = clients_.find(connection);
    // A connection the room never saw connect is ignored.
    if (found == clients_.end()) return;
    Client& client = found->second;
    if (client.playerId < 0) {
        // Nothing but the handshake before the handshake.
        if (IsLobbyTag(message, "stup"))
            Setup(connection, client, message);
        else
            outbox_.Close(connection);
        return;
    }
    if (IsLobbyTag(message, "chat"))
        Chat(client, message);
    else if (IsLobbyTag(message, "crte"))
        Create(connection, client, message);
    else if (IsLobbyTag(message, "entr"))
        Enter(connection, client, message);
    else
        Log("player " + std::to_string(client.playerId) + " sent \"" + GetLobbyMessageTag(message) + "\": ignored");
}

void CLobbyRoom::Setup(int connection, Client& client, CLobbyInMessage& message) {
    WriteLobbyIdName setup;
    if (!message.Extract(setup)) {
        outbox_.Close(connection);
        return;
    }
    // Only joined clients count toward capacity; pending connections do not.
    const size_t players = size_t(std::count_if(clients_.begin(), clients_.end(),
                                                [](const auto& entry) { return entry.second.playerId >= 0; }));
    // The version is checked before capacity, so an outdated client in a full lobby is told
    // "VERS".
    const char* refusal = setup.value != settings_.version ? "VERS" : players >= settings_.capacity ? "FULL" : nullptr;
    if (refusal != nullptr) {
        Log("refused " + Quoted(setup.name) + " (version " + std::to_string(setup.value) + "): " + refusal);
        Reply(connection, "stup", false, refusal);
        outbox_.Close(connection);
        return;
    }
    // Player ids only ever rise, so an id is never handed out twice in one run.
    client.playerId = nextPlayerId_++;
    client.name = setup.name;
    Log("player " + std::to_string(client.playerId) + " " + Quoted(client.name) + " joined");
    Reply(connection, "stup", true, "OKAY");

    // The newcomer learns its own id first, then everyone else and the open races.
    ReadLobbyPlayerEvent event;
    event.kind = ReadLobbyPlayerEvent::kYou;
    event.playerId = client.playerId;
    event.name = client.name;
    SendTo(connection, "plyr", event);
    for (const auto& [other, entry] : clients_) {
        if (other == connection || entry.playerId < 0) continue;
        ReadLobbyPlayerEvent known;
        known.kind = ReadLobbyPlayerEvent::kJoined;
        known.playerId = entry.playerId;
        known.name = entry.name;
        SendTo(connection, "plyr", known);
    }
    for (const auto& [id, race] : races_) SendRace(race, CLobbyRaceMessage::kListed, connection);

    // The same event, now as kJoined, goes to everyone else. It is sealed once and sent per
    // connection, skipping the newcomer, who already had it as kYou.
    event.kind = ReadLobbyPlayerEvent::kJoined;
    if (!Seal("plyr", event)) return;
    for (const auto& [other, entry] : clients_)
        if (other != connection && entry.playerId >= 0) outbox_.Send(other, out_.Frame());
}

void CLobbyRoom::Chat(const Client& client, CLobbyInMessage& message) {
    WriteLobbyChat line;
    // A body that does not parse, or an empty text, is dropped without a reply and without closing
    // the connection.
    if (!message.Extract(line) || line.text.length == 0) return;
    ReadLobbyChat chat;
    chat.text = line.text;
    chat.senderId = client.playerId;
    chat.senderName = client.name;
    SendToAll("chat", chat);
}

void CLobbyRoom::Create(int connection, Client& client, CLobbyInMessage& message) {
    WriteLobbyIdName request;
    if (!message.Extract(request)) return;
    // A player owns or sits in at most one race, and the port must be a valid TCP port.
    if (client.raceId >= 0 || request.value < 1 || request.value > 65535) {
        Reply(connection, "crte", false, "FAIL");
        return;
    }
    Race race;
    race.record.raceId = nextRaceId_++;
    // Others reach the race at the owner's address as this server sees it, on the port the owner
    // asked for.
    race.record.hostAddress = client.address;
    race.record.hostPort = request.value;
    race.record.ownerId = client.playerId;
    race.record.name = client.name;
    race.record.memberCount = 1;
    race.record.members[0] = {client.playerId, client.name};
    // The password is the 8-byte name field of the request, kept for a whole-field comparison at
    // entry.
    race.password = request.name;
    client.raceId = race.record.raceId;
    Log("player " + std::to_string(client.playerId) + " created race " + std::to_string(client.raceId));
    Reply(connection, "crte", true, "OKAY");
    SendRace(races_.emplace(client.raceId, race).first->second, CLobbyRaceMessage::kCreated);
}

void CLobbyRoom::Enter(int connection, Client& client, CLobbyInMessage& message) {
    WriteLobbyIdName request;
    if (!message.Extract(request)) return;
    const auto found = races_.find(request.value);
    const char* refusal = nullptr;
    if (found == races_.end())
        refusal = "NONE";
    else if (found->second.record.state != 0)
        refusal = "RACE";
    else if (found->second.record.memberCount >= std::min(settings_.raceCapacity, CLobbyRaceMessage::kMaxMembers))
        refusal = "FULL";
    else if (found->second.password != request.name)
        refusal = "PASS";
    else if (client.raceId >= 0)
        refusal = "BUSY";
    if (refusal != nullptr) {
        Reply(connection, "entr", false, refusal);
        return;
    }
    CLobbyRaceMessage& record = found->second.record;
    record.members[record.memberCount++] = {client.playerId, client.name};
    client.raceId = record.raceId;
    Log("player " + std::to_string(client.playerId) + " entered race " + std::to_string(record.raceId));
    Reply(connection, "entr", true, "OKAY");
    SendRace(found->second, CLobbyRaceMessage::kEntered);
}

void CLobbyRoom::LeaveRace(Client& client) {
    // The player's race is cleared before the lookup, so it is cleared even when the race is
    // already gone because its owner left.
    const auto found = races_.find(client.raceId);
    client.raceId = -1;
    if (found == races_.end()) return;
    CLobbyRaceMessage& record = found->second.record;
    if (record.ownerId == client.playerId) {
        // The race is its owner's: it goes with them, and its members are free again.
        for (auto& [connection, other] : clients_)
            if (other.raceId == record.raceId) other.raceId = -1;
        SendRace(found->second, CLobbyRaceMessage::kRemoved);
        races_.erase(found);
        return;
    }
    // remove_if compacts the remaining members in their order, and the new end gives the count.
    const auto end = std::remove_if(record.members.begin(), record.members.begin() + record.memberCount,
                                    [&](const CLobbyMember& m) { return m.playerId == client.playerId; });
    record.memberCount = uint8_t(end - record.members.begin());
    SendRace(found->second, CLobbyRaceMessage::kChanged);
}

void CLobbyRoom::Disconnected(int connection) {
    const auto found = clients_.find(connection);
    if (found == clients_.end()) return;
    // The client is copied and erased before anything is announced, so SendToAll no longer reaches
    // the departed connection.
    Client client = found->second;
    clients_.erase(found);
    if (client.playerId < 0) return;
    Log("player " + std::to_string(client.playerId) + " left");
    LeaveRace(client);
    ReadLobbyPlayerEvent event;
    event.kind = ReadLobbyPlayerEvent::kLeft;
    event.playerId = client.playerId;
    SendToAll("plyr", event);
}

// The vectors are the reverse of the game's: the server enciphers with the server-to-client vector
// and deciphers the client-to-server one. The room gets a reference to this cipher and the server
// itself as its outbox.
CLobbyServer::CLobbyServer(CLobbyRoom::Settings settings, CLobbyRoom::LogSink log)
    : cipher_(lobby::kPassPhrase, lobby::kServerToClientVector, lobby::kClientToServerVector),
      descriptorLimit_(platform::OpenDescriptorLimit()),
      askedCapacity_(settings.capacity),
      settings_(WithinDescriptors(settings, descriptorLimit_)),
      room_(cipher_, *this, settings_, log),
      log_(std::move(log)) {}

void CLobbyServer::Log(const std::string& text) const {
    if (log_) log_(EscapeControlBytes(text));
}

CLobbyServer::~CLobbyServer() = default;

bool CLobbyServer::Listen(std::string_view address, int port) {
    if (!listener_.Listen(address, port)) return false;
    // Logged here so that the startup line reports the capacity after any cut.
    std::string capacity = std::to_string(settings_.capacity) + " players";
    if (settings_.capacity < askedCapacity_)
        capacity += " (" + std::to_string(askedCapacity_) + " asked: cut to what the descriptor limit of " +
                    std::to_string(descriptorLimit_) + " leaves)";
    Log("listening on " + std::string(address) + " port " + std::to_string(Port()) + ": room for " + capacity + ", " +
        std::to_string(settings_.perAddress) + " connections from one address, " + std::to_string(settings_.maxPending) +
        " in their handshake");
    return true;
}

void CLobbyServer::Run(std::stop_token stop) {
    std::vector<platform::ReadWait> waits;
    std::vector<int> ids;
    while (!stop.stop_requested()) {
        // While resting, the listener's slot holds no socket, so the wait skips it. Slot 0 is
        // always the listener, and ids[i] matches waits[i + 1].
        const bool listening = Clock::now() >= listenerRestsUntil_;
        waits.assign(1, {listening ? &listener_.Socket() : nullptr});
        ids.clear();
        for (const auto& [id, connection] : connections_) {
            waits.push_back({&connection->socket});
            ids.push_back(id);
        }
        // A failed wait ends the loop, and with it every connection.
        if (!platform::WaitReadable(waits, kStopCheckInterval)) {
            Log("cannot wait for the connections (error " + std::to_string(platform::SocketError()) + ")");
            break;
        }
        if (waits[0].ready) AcceptWaiting();
        // ids was taken before this pass, so a connection dropped by an earlier step in the pass
        // is skipped by ReceiveFrom's lookup.
        for (size_t i = 0; i < ids.size(); ++i)
            if (waits[i + 1].ready) ReceiveFrom(ids[i]);
        DropSilent();
        // Connections the room closed, or that stopped taking what was sent to them.
        std::vector<int> closing;
        for (const auto& [id, connection] : connections_)
            if (connection->closing) closing.push_back(id);
        for (int id : closing) Drop(id);
    }
    // Destroying the connections closes their sockets. The room is not told, since the server is
    // stopping.
    connections_.clear();  // the players see the connection end
}

// Counts connections still pending, neither closing nor joined, from one address when from is
// given, and returns the first one met. A result of 0 means none was found.
int CLobbyServer::OldestPending(size_t& pending, const Ipv4Address* from) const {
    pending = 0;
    int oldest = 0;
    for (const auto& [id, connection] : connections_) {
        if (connection->closing || room_.HasJoined(id) || (from != nullptr && connection->address != *from)) continue;
        if (pending++ == 0) oldest = id;  // ids rise with the time of acceptance
    }
    return oldest;
}

// For example, with perAddress 2 and an address holding two connections, one of them pending, the
// pending one is dropped for the newcomer. If both have joined, the newcomer is refused, and the
// address is logged once until one of its connections is dropped.
bool CLobbyServer::MakeRoomFor(const Ipv4Address& address) {
    const size_t held = size_t(std::count_if(connections_.begin(), connections_.end(), [&](const auto& entry) {
        return !entry.second->closing && entry.second->address == address;
    }));
    size_t pending = 0;
    if (held >= settings_.perAddress) {
        const int oldest = OldestPending(pending, &address);
        if (oldest == 0) {
            if (fullAddresses_.insert(address).second)
                Log("address " + AddressText(address) + " holds " + std::to_string(held) +
                    " connections: more from it are closed");
            return false;
        }
        Drop(oldest);
    }
    // Beyond the cap, the connection that has waited longest makes room.
    if (const int oldest = OldestPending(pending); pending >= settings_.maxPending) Drop(oldest);
    return true;
}

void CLobbyServer::AcceptWaiting() {
    for (;;) {
        platform::TcpSocket socket = listener_.Accept();
        if (!socket.IsValid()) {
            if (platform::SocketErrorWouldBlock()) return;
            // Any error other than running out of resources concerns only that one connection, so
            // the loop tries the next.
            if (!platform::SocketErrorOutOfResources()) continue;  // that one connection failed
            if (!outOfDescriptors_) Log("cannot accept a connection (error " + std::to_string(platform::SocketError()) + ")");
            outOfDescriptors_ = true;
            // Out of descriptors: one held by a connection still in its handshake is given to
            // the newcomer; with none, the listener rests rather than wake at once to fail again.
            size_t pending = 0;
            if (const int oldest = OldestPending(pending); oldest != 0) {
                Drop(oldest);
                continue;
            }
            listenerRestsUntil_ = Clock::now() + kListenerRest;
            return;
        }
        outOfDescriptors_ = false;
        const Ipv4Address address = socket.PeerIpv4();
        // When the address has no room, the newcomer's socket is destroyed at the end of this
        // pass, which closes it.
        if (!MakeRoomFor(address)) continue;  // the newcomer's socket closes here
        const int id = nextConnection_++;
        connections_.emplace(id, std::make_unique<Connection>(Connection{std::move(socket), address,
                                                                         CLobbyRecvBuffer(cipher_), {}, Clock::now(), false}));
        // The room learns of the connection only after it is in the table, so a reply can find it
        // at once.
        room_.Connected(id, address);
    }
}

void CLobbyServer::DropSilent() {
    const Clock::time_point now = Clock::now();
    std::vector<int> silent;
    for (const auto& [id, connection] : connections_)
        if (!connection->closing && !room_.HasJoined(id) && now - connection->accepted >= settings_.handshakeTimeout)
            silent.push_back(id);
    for (int id : silent) Drop(id);
}

void CLobbyServer::ReceiveFrom(int id) {
    const auto found = connections_.find(id);
    if (found == connections_.end() || found->second->closing) return;
    Connection& connection = *found->second;
    // At most BytesWanted() bytes are read, so one receive never takes bytes of the next frame. A
    // would-block means there is nothing to do, while 0 (the peer closed) or an error drops the
    // connection.
    const long got = connection.socket.ReceiveNow(connection.buffer.FillArea());
    if (got < 0 && platform::SocketErrorWouldBlock()) return;
    if (got <= 0) {
        Drop(id);
        return;
    }
    try {
        // At most one message reaches the room per call. Any further bytes stay in the socket and
        // wake the next wait.
        if (connection.buffer.Feed(connection.message, size_t(got))) room_.Received(id, connection.message);
    } catch (const lobby::CCrypt::CException&) {
        Log("connection " + std::to_string(id) + ": a message that does not decipher");
        Drop(id);
    } catch (const CLobbyFrameError& e) {
        Log("connection " + std::to_string(id) + ": " + e.what());
        Drop(id);
    }
}

void CLobbyServer::Drop(int id) {
    // Out of the table first, so that what the room sends about the departure skips it.
    const auto found = connections_.find(id);
    if (found == connections_.end()) return;
    // The connection is moved out before erasing, so its socket stays open until the room has been
    // told. Its address leaves fullAddresses_, so the next refusal from that address is logged
    // again.
    const std::unique_ptr<Connection> connection = std::move(found->second);
    connections_.erase(found);
    fullAddresses_.erase(connection->address);
    room_.Disconnected(id);
}

// Send is called from inside the room's loops over its clients, so a failure only marks the
// connection. Dropping it here would make the room erase a client mid-loop; Run drops it after the
// pass.
void CLobbyServer::Send(int id, std::span<const uint8_t> frame) {
    const auto found = connections_.find(id);
    if (found == connections_.end() || found->second->closing) return;
    // A player that does not take what is sent is dropped rather than stalling everyone.
    if (!found->second->socket.SendNow(frame)) found->second->closing = true;
}

void CLobbyServer::Close(int id) {
    const auto found = connections_.find(id);
    // Only marks the connection, for the same reason as Send; Run drops it once the current
    // message is handled.
    if (found != connections_.end()) found->second->closing = true;
}
