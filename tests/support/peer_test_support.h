/*
 * Gives the peer session's tests a scripted transport and a sink that logs what reaches the events
 * interface. A test hands a PeerMessageRecorder to FakePeerTransport as its events, fills in
 * players, unreadable ids and results, then calls Deliver. The recorder stores each message under
 * its mutex, and WaitUntil polls the recorder's Count or Has until the expected message appears.
 * The fake's script and record fields are plain members with no lock.
 */
#pragma once
// Helpers for the peer session's tests: a recorder of transport messages, a scripted transport,
// and bounded waiting.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/peer_transport.h"

constexpr std::chrono::milliseconds kPeerWaitLimit{5000};

// Checks pred every few milliseconds until it holds or the limit passes; returns the last answer.
template <class Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds limit = kPeerWaitLimit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The predicate is tested before the deadline, so one that already holds returns at once
    // without sleeping, and even a zero limit gets one check.
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

struct RecordedPeerMessage {
    platform::PeerMessageKind kind;
    uint32_t playerId;
    std::vector<uint8_t> data;
    // The id of the thread that called OnPeerMessage, so a test can tell whether delivery came on
    // its own thread or another.
    std::thread::id thread;
};

// Records every message with the thread it came on.
class PeerMessageRecorder : public platform::PeerEvents {
public:
    void OnPeerMessage(const platform::PeerMessage& message) override {
        std::lock_guard lock(mutex_);
        // The payload is copied because the message only points into the sender's buffer, which
        // need not outlive this call.
        messages_.push_back({message.kind, message.playerId, {message.data.begin(), message.data.end()},
                             std::this_thread::get_id()});
    }
    std::vector<RecordedPeerMessage> Messages() const {
        // Returns a copy taken under the lock, so the caller can inspect it while other threads
        // keep appending.
        std::lock_guard lock(mutex_);
        return messages_;
    }
    size_t Count(platform::PeerMessageKind kind, uint32_t playerId) const {
        std::lock_guard lock(mutex_);
        // Both kind and player id must match; a message of the right kind for another player is
        // not counted.
        return size_t(std::count_if(messages_.begin(), messages_.end(), [&](const RecordedPeerMessage& m) {
            return m.kind == kind && m.playerId == playerId;
        }));
    }
    bool Has(platform::PeerMessageKind kind, uint32_t playerId) const { return Count(kind, playerId) > 0; }

private:
    mutable std::mutex mutex_;
    std::vector<RecordedPeerMessage> messages_;
};

// A transport whose session is a script: the test sets the player list and delivers messages.
class FakePeerTransport : public platform::PeerTransport {
public:
    explicit FakePeerTransport(platform::PeerEvents& events) : events_(events) {}

    platform::PeerResult Host(int port, std::string_view name) override {
        ++hostCalls;
        lastPort = port;
        lastName = name;
        return hostResult;
    }
    platform::PeerResult Connect(std::string_view address, int port, std::string_view name) override {
        ++connectCalls;
        lastAddress = address;
        lastPort = port;
        lastName = name;
        return connectResult;
    }
    int BoundPort() const override { return 0; }
    // Reports at most ids.size() players, taken from the front of players, and always succeeds;
    // extra scripted players are left out.
    platform::PeerResult EnumeratePlayers(std::span<uint32_t, platform::kPeerMaxPlayers> ids, int& count) override {
        ++enumerations;
        count = int(std::min(players.size(), ids.size()));
        for (int i = 0; i < count; ++i) ids[size_t(i)] = players[size_t(i)].id;
        return platform::PeerResult::Ok;
    }
    platform::PeerResult GetPlayerInfo(uint32_t id, platform::PeerPlayerInfo& info) override {
        // The unreadable list is checked first, so an id listed there fails even when it is also
        // in players.
        if (std::find(unreadable.begin(), unreadable.end(), id) != unreadable.end())
            return platform::PeerResult::NoSuchPlayer;
        for (const platform::PeerPlayerInfo& p : players)
            if (p.id == id) {
                info = p;
                return platform::PeerResult::Ok;
            }
        return platform::PeerResult::NoSuchPlayer;
    }
    void SendToAll(std::span<const uint8_t> block) override { sent.emplace_back(block.begin(), block.end()); }
    void Close() override {}

    // Calls the events object directly on the caller's thread, so the recorder sees the test
    // thread's id and holds the message before Deliver returns.
    void Deliver(platform::PeerMessageKind kind, uint32_t playerId, std::span<const uint8_t> data = {}) {
        events_.OnPeerMessage({kind, playerId, data});
    }
    static platform::PeerPlayerInfo Player(uint32_t id, std::string_view name, bool local = false) {
        platform::PeerPlayerInfo info;
        info.id = id;
        // A name longer than kPeerMaxNameBytes is cut to that many bytes.
        std::copy_n(name.begin(), std::min(name.size(), platform::kPeerMaxNameBytes), info.name);
        info.local = local;
        return info;
    }

    // Script.
    std::vector<platform::PeerPlayerInfo> players;
    std::vector<uint32_t> unreadable;  // ids whose information cannot be read
    platform::PeerResult hostResult = platform::PeerResult::Ok;
    platform::PeerResult connectResult = platform::PeerResult::Ok;
    // Record.
    int hostCalls = 0;
    int connectCalls = 0;
    int enumerations = 0;
    // Set by both Host and Connect, so it holds whichever ran last; -1 until either does.
    int lastPort = -1;
    std::string lastAddress;
    std::string lastName;
    std::vector<std::vector<uint8_t>> sent;

private:
    // Held by reference, so the events object must outlive the transport.
    platform::PeerEvents& events_;
};
