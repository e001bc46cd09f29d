// Any bytes as what a lobby server sends: fed as a raw byte stream through the game's frame
// reader, and sealed as one message's plaintext so that the records and the session see arbitrary
// bodies too. The same plaintext also goes to our lobby server as a player's request. Whatever
// arrives, nothing reads past a buffer and the session stays within its limits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/network_log.h"
#include "net/lobby_crypt.h"
#include "net/lobby_message.h"
#include "net/lobby_server.h"
#include "net/lobby_session.h"

namespace {

const lobby::CCrypt& ClientCipher() {
    static const lobby::CCrypt crypt(lobby::kPassPhrase, lobby::kClientToServerVector, lobby::kServerToClientVector);
    return crypt;
}

const lobby::CCrypt& ServerCipher() {
    static const lobby::CCrypt crypt(lobby::kPassPhrase, lobby::kServerToClientVector, lobby::kClientToServerVector);
    return crypt;
}

class NullOutbox final : public CLobbyRoom::Outbox {
public:
    void Send(int, std::span<const uint8_t> frame) override {
        if (frame.size() < 4 + 8 || frame.size() > 4 + kLobbyFrameMax) std::abort();
    }
    void Close(int) override {}
};

// Feeds a byte stream as the worker does, asking for exactly what the frame still needs.
void FeedStream(std::span<const uint8_t> stream, CLobbySession& session) {
    CLobbyRecvBuffer buffer(ClientCipher());
    CLobbyInMessage message;
    for (size_t at = 0; at < stream.size();) {
        const std::span<uint8_t> area = buffer.FillArea();
        if (area.empty() || area.size() > 4 + kLobbyFrameMax) std::abort();
        const size_t n = std::min(area.size(), stream.size() - at);
        std::copy_n(stream.begin() + std::ptrdiff_t(at), n, area.begin());
        at += n;
        try {
            if (buffer.Feed(message, n)) ApplyLobbyMessage(session, message);
        } catch (const lobby::CCrypt::CException&) {
        } catch (const CLobbyFrameError&) {
        }
    }
}

void CheckSession(const CLobbySession& session) {
    const auto lines = session.GetChatLines(1000);
    if (lines.size() > CLobbySession::kMaxChatLines) std::abort();
    for (const CLobbyChatLine& line : lines)
        if (line.text.size() > kLobbyChatMax || line.senderName.size() > kLobbyNameSize) std::abort();
    const auto races = session.GetRaces();
    if (races.size() > CLobbySession::kMaxRaces || session.GetPlayers().size() > CLobbySession::kMaxPlayers)
        std::abort();
    for (const CLobbyRace& race : races)
        if (race.members.size() > CLobbyRaceMessage::kMaxMembers || race.state < 0 || race.state > 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    [[maybe_unused]] static const bool quiet = [] {
        ReopenNetworkLog("/dev/null");  // what the session logs, a line a message
        return true;
    }();
    const std::span<const uint8_t> input(data, size);
    CLobbySession session;
    FeedStream(input, session);

    // The input as one sealed message.
    const size_t plaintext = std::min(size, kLobbyPlaintextMax);
    std::vector<uint8_t> frame(4 + kLobbyFrameMax);
    std::copy_n(data, plaintext, frame.begin() + 4);
    const size_t length = ServerCipher().Encrypt(std::span(frame).subspan(4), plaintext);
    StoreLe32(frame.data(), uint32_t(length));
    frame.resize(4 + length);
    FeedStream(frame, session);
    CheckSession(session);

    // And as a player's request to our server, after a handshake that it accepts.
    NullOutbox outbox;
    CLobbyRoom room(ServerCipher(), outbox, {});
    room.Connected(1, {127, 0, 0, 1});
    room.Connected(2, {127, 0, 0, 1});
    for (int connection : {1, 2}) {
        std::vector<uint8_t> setup = {'s', 't', 'u', 'p', kLobbyVersion, 0, 0, 0, 'P', 'L', 'A', 'Y', 'E', 'R', 0, 0};
        CLobbyInMessage handshake;
        handshake.Assign(setup);
        room.Received(connection, handshake);
    }
    CLobbyInMessage request;
    if (request.Assign(input.first(plaintext))) {
        room.Received(1, request);
        CLobbyInMessage again;
        again.Assign(input.first(plaintext));
        room.Received(2, again);
    }
    room.Disconnected(1);
    room.Disconnected(2);
    return 0;
}
