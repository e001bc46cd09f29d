#pragma once
// The lobby as the game knows it: players, races, the chat and the player's own requests. The
// lobby worker thread writes it as messages arrive; the main thread reads copies. Every access
// takes the session's own lock, and nothing here takes any other lock while holding it.

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "net/lobby_message.h"

struct CLobbyPlayer {
    int32_t id = 0;
    std::string name;  // code page 932, up to 8 bytes
};

struct CLobbyRace {
    int32_t id = 0;
    Ipv4Address hostAddress{};
    int32_t hostPort = 0;
    int32_t reserved = 0;  // always 0
    int32_t state = 0;     // 0 open, 1 under way
    int32_t ownerId = 0;
    std::string name;
    std::vector<CLobbyPlayer> members;  // in the order the server gave them
};

struct CLobbyChatLine {
    int32_t senderId = 0;  // a player, or a negative id for the server's own lines
    std::string senderName;
    std::string text;
};

struct CLobbyJoinAddress {
    Ipv4Address address{};
    int32_t port = 0;
};

// Hosted race and entry result values besides a race id (0 or more).
constexpr int32_t kLobbyNone = -1;
constexpr int32_t kLobbyCreateRefused = -6;
constexpr int32_t kLobbyEntryNoRace = -2;     // "NONE"
constexpr int32_t kLobbyEntryStarted = -3;    // "RACE"
constexpr int32_t kLobbyEntryFull = -4;       // "FULL"
constexpr int32_t kLobbyEntryPassword = -5;   // "PASS"
constexpr int32_t kLobbyEntryRefused = -6;    // any other refusal

// How often each list has changed: a reader copies a list again only when its count has moved.
struct CLobbyRevisions {
    uint64_t players = 0, races = 0, chat = 0;
    bool operator==(const CLobbyRevisions&) const = default;
};

class CLobbySession {
public:
    static constexpr size_t kMaxChatLines = 256;
    // What a server may announce is kept up to these counts; the rest is dropped, with one line in
    // "network.log" for each list the first time.
    static constexpr size_t kMaxPlayers = 512;
    static constexpr size_t kMaxRaces = 256;

    // Readers (any thread); each returns a copy taken under the lock.
    int32_t GetOwnId() const;
    int32_t GetHostedRace() const;   // -1 none, a race id, or -6 refused
    int32_t GetEntryResult() const;  // -1 none, a race id, or -2..-6 refused
    int32_t GetRaceStatus() const;   // state of the hosted or entered race
    CLobbyJoinAddress GetJoinAddress() const;
    std::vector<CLobbyPlayer> GetPlayers() const;  // ascending id
    std::vector<CLobbyRace> GetRaces() const;      // ascending race id
    std::vector<CLobbyChatLine> GetChatLines(size_t n) const;  // the newest n, newest first
    CLobbyRevisions GetRevisions() const;

    void ClearHostedRaceIfFailed();  // a refused creation back to none
    void ClearEntryIfFailed();       // a refused entry back to none

    // Writers (the worker thread).
    void AddChatLine(const ReadLobbyChat& chat);
    void ApplyPlayerMessage(const ReadLobbyPlayerEvent& event);
    void ApplyRaceMessage(const CLobbyRaceMessage& race);
    void ApplyCreateReply(const ReadLobbyStatus& reply);
    void ApplyEntryReply(const ReadLobbyStatus& reply);

private:
    // Lock held; false when a new race found the list full.
    bool ApplyRace(const CLobbyRaceMessage& race);
    void UpdateRace(const CLobbyRaceMessage& race);
    bool InsertRace(const CLobbyRaceMessage& race);
    // Lock held: true the first time a list drops a newcomer; the line is written after the lock
    // is released.
    static bool FirstDrop(bool& logged);
    static void LogDropped(const char* list);

    mutable std::mutex lock_;
    std::map<int32_t, CLobbyPlayer> players_;
    std::map<int32_t, CLobbyRace> races_;
    std::deque<CLobbyChatLine> chat_;  // newest first
    int32_t ownId_ = -1;
    int32_t hostedRace_ = kLobbyNone;
    int32_t entryResult_ = kLobbyNone;
    int32_t raceStatus_ = 0;
    CLobbyJoinAddress joinAddress_;
    CLobbyRevisions revisions_;
    bool playersLogged_ = false, racesLogged_ = false;  // a full list was said in the log
};

// Lobby status of the connection (the worker's status word).
enum LobbyStatus : int {
    kLobbyOk = 0,
    kLobbyCipherFailed = 1,
    kLobbyConnectFailed = 2,
    kLobbyLookupFailed = 3,
    kLobbyCommunicationFailed = 4,
    kLobbyClosedByServer = 5,
    kLobbyRefusedFull = 6,
    kLobbyRefusedAddress = 7,
    kLobbyRefusedVersion = 8,
    kLobbyRefusedOther = 9,
};

// Applies one received message to the session by its tag. Returns the refusal status (6-9) when
// the message is a refused handshake, otherwise 0. A message whose records run past its body
// and a message with an unknown tag are dropped with a "network.log" line.
int ApplyLobbyMessage(CLobbySession& session, CLobbyInMessage& message);
