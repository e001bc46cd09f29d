#pragma once
// A lobby server of our own, for tests and for players on one machine or a LAN. It speaks the
// game's lobby protocol (same cipher, framing and messages, the vectors in the server's roles):
// the handshake, the player list, chat, creating and entering races, and leaving.
//
// CLobbyRoom is the logic, on numbered connections and without sockets; CLobbyServer runs it on a
// listening socket in one thread. Log lines show control bytes of names and tags escaped.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "net/lobby_crypt.h"
#include "net/lobby_message.h"
#include "platform/tcp_socket.h"

class CLobbyRoom {
public:
    struct Settings {
        int32_t version = kLobbyVersion;  // the handshake's version must match
        size_t capacity = 64;             // players in the lobby at once
        size_t raceCapacity = 8;          // players in one race, its owner included
        // The server's: a connection that has not completed its handshake in this time is
        // dropped, and at most this many such connections are kept (the oldest makes room for a
        // newcomer); never more than a quarter of the descriptors the process may open.
        std::chrono::milliseconds handshakeTimeout{5000};
        size_t maxPending = 64;
        // The server's: connections from one address at once, its players and its connections in
        // their handshake together. A newcomer beyond it takes the place of that address's
        // connection that has waited longest in its handshake, or with none is closed at once.
        size_t perAddress = 8;
    };

    // Where the room's messages go. Close ends a connection after what was sent to it.
    class Outbox {
    public:
        virtual void Send(int connection, std::span<const uint8_t> frame) = 0;
        virtual void Close(int connection) = 0;

    protected:
        ~Outbox() = default;
    };

    using LogSink = std::function<void(const std::string&)>;

    // cipher enciphers what the room sends (server-to-client vector).
    CLobbyRoom(const lobby::CCrypt& cipher, Outbox& outbox, Settings settings, LogSink log = {});

    // address: the connection's IPv4 address, given out as the host address of its races.
    void Connected(int connection, const Ipv4Address& address);
    void Received(int connection, CLobbyInMessage& message);
    void Disconnected(int connection);
    // True once the connection's handshake was accepted.
    bool HasJoined(int connection) const;

private:
    struct Client {
        Ipv4Address address{};
        int32_t playerId = -1;  // -1 until the handshake is accepted
        LobbyName name{};
        int32_t raceId = -1;    // the race the player owns or entered
    };
    struct Race {
        CLobbyRaceMessage record;  // kind set per message
        LobbyName password{};
    };

    void Setup(int connection, Client& client, CLobbyInMessage& message);
    void Chat(const Client& client, CLobbyInMessage& message);
    void Create(int connection, Client& client, CLobbyInMessage& message);
    void Enter(int connection, Client& client, CLobbyInMessage& message);
    void LeaveRace(Client& client);

    // Seals one message for sending; false (and a log line) when it cannot be sealed.
    bool Seal(const char* tag, const CLobbyRecord& record);
    void SendTo(int connection, const char* tag, const CLobbyRecord& record);
    void SendToAll(const char* tag, const CLobbyRecord& record);  // every player past the handshake
    void Reply(int connection, const char* tag, bool accepted, const char* status);
    void SendRace(const Race& race, uint8_t kind, int connection = -1);  // -1: to all
    void Log(const std::string& text) const;

    CLobbySendBuffer out_;
    Outbox& outbox_;
    Settings settings_;
    LogSink log_;
    std::map<int, Client> clients_;   // by connection
    std::map<int32_t, Race> races_;   // by race id
    int32_t nextPlayerId_ = 1;
    int32_t nextRaceId_ = 1;
};

class CLobbyServer : private CLobbyRoom::Outbox {
public:
    // The capacity is cut to what the process's descriptor limit leaves once the connections in
    // their handshake have theirs, so that the players the room lets in always have a descriptor.
    explicit CLobbyServer(CLobbyRoom::Settings settings = {}, CLobbyRoom::LogSink log = {});
    ~CLobbyServer();

    // Listens on a numeric IPv4 address and port (0: a free port), and says so in the log with
    // the capacity and the bound on one address. False when it cannot (platform::SocketError()
    // tells why).
    bool Listen(std::string_view address, int port);
    int Port() const { return listener_.Port(); }

    // Serves connections until a stop is requested (looked at every 50 ms), then closes them all.
    // When the process has no descriptor left for a newcomer, the oldest connection still in its
    // handshake is dropped for it, or, with none, the listener rests a moment rather than spin.
    void Run(std::stop_token stop);

private:
    using Clock = std::chrono::steady_clock;
    struct Connection {
        platform::TcpSocket socket;
        Ipv4Address address{};
        CLobbyRecvBuffer buffer;
        CLobbyInMessage message;
        Clock::time_point accepted;
        bool closing = false;
    };

    void Send(int connection, std::span<const uint8_t> frame) override;
    void Close(int connection) override;
    void AcceptWaiting();
    void ReceiveFrom(int id);
    // The connection still in its handshake that came first (of those from the address, when
    // given), or 0; pending is set to how many there are.
    int OldestPending(size_t& pending, const Ipv4Address* from = nullptr) const;
    // Drops what a newcomer from the address displaces; false when it is to be refused.
    bool MakeRoomFor(const Ipv4Address& address);
    void DropSilent();
    void Drop(int id);
    void Log(const std::string& text) const;

    lobby::CCrypt cipher_;  // decrypts with the client-to-server vector, encrypts the other way
    size_t descriptorLimit_;
    size_t askedCapacity_;
    CLobbyRoom::Settings settings_;
    CLobbyRoom room_;
    CLobbyRoom::LogSink log_;
    platform::TcpListener listener_;
    std::map<int, std::unique_ptr<Connection>> connections_;
    int nextConnection_ = 1;
    Clock::time_point listenerRestsUntil_{};
    bool outOfDescriptors_ = false;  // said once until an accept succeeds again
    std::set<Ipv4Address> fullAddresses_;  // said once until one of their connections ends
};
