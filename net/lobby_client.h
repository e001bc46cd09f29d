#pragma once
// The main thread's handle on one lobby connection. Creating it starts the worker thread; the
// screens poll it for readiness and the session, send chat, create-race and enter-race requests
// through it, and stop it when they leave the lobby for good. All calls come from the main thread.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "net/lobby_session.h"

class CLobbySendBuffer;
class CLobbyThread;
namespace lobby {
class CCrypt;
}

// A connect to the lobby gives up after this long; the host name look-up has its own time-outs.
inline constexpr std::chrono::milliseconds kLobbyConnectTimeout{10'000};

class CLobbyClient {
public:
    // Starts the connection to host:port with the handshake's version and player name.
    CLobbyClient(const std::string& host, int port, int32_t version, const std::string& playerName,
                 std::chrono::milliseconds connectTimeout = kLobbyConnectTimeout);
    // Stops the worker if it still runs.
    ~CLobbyClient();
    CLobbyClient(const CLobbyClient&) = delete;
    CLobbyClient& operator=(const CLobbyClient&) = delete;

    // True once the connection attempt has ended (or the client could not be created).
    bool IsReady() const;
    // The session while the connection is up. Once the attempt has ended without a connection, or
    // the connection has ended, stops the worker and returns nullptr; before that, nullptr. The
    // pointer stays valid until Stop.
    CLobbySession* GetSession();
    // Ends the connection and waits for the worker; keeps its status as the last status.
    void Stop();
    // The lobby status (0-9) taken at Stop; 1 when the client could not be created.
    int GetLastStatus() const { return lastStatus_; }

    // Requests. Nothing is sent without a running worker. A cipher failure logs and stops.
    void SendChat(std::string_view text);  // not sent when empty; cut to 64 bytes
    void SendCreateRace(int32_t port, std::string_view password);
    void SendEnterRace(int32_t raceId, std::string_view password);

private:
    void Send(const char* tag, const CLobbyRecord& record);

    std::unique_ptr<CLobbyThread> thread_;
    bool failed_ = false;
    int lastStatus_ = kLobbyOk;
    std::unique_ptr<lobby::CCrypt> cipher_;
    std::unique_ptr<CLobbySendBuffer> sendBuffer_;
};

// The lobby screen's error codes (1-16) and their texts.
enum LobbyError : int {
    kLobbyErrorCipher = 1,
    kLobbyErrorConnection = 2,
    kLobbyErrorCannotConnect = 3,
    kLobbyErrorCommunication = 4,
    kLobbyErrorDisconnect = 5,
    kLobbyErrorCapacity = 6,
    kLobbyErrorTooFar = 7,
    kLobbyErrorVersion = 8,
    kLobbyErrorUnknown = 9,
    kLobbyErrorCreate = 10,
    kLobbyErrorNoRace = 11,
    kLobbyErrorStarted = 12,
    kLobbyErrorRaceFull = 13,
    kLobbyErrorPassword = 14,
    kLobbyErrorEntry = 15,
    kLobbyErrorTimeOut = 16,
};

// The text of an error code; a code outside 1-16 reads as code 9.
const char* LobbyErrorText(int code);
// The error code for a lobby status: 1, 3-8 keep their number, any other becomes 2.
int LobbyErrorForStatus(int status);
// The error code for a refused entry result (-2 to -6 and below): 11 to 15.
int LobbyErrorForEntry(int32_t entryResult);

constexpr const char* kLobbyWaitText = "just a moment";
constexpr const char* kLobbyCreatingText = "create race";

// The process-wide slot of the current lobby client: set by the lobby screen, kept through the
// host and connect screens into the entry room.
std::unique_ptr<CLobbyClient>& CurrentLobbyClient();
// Stops and deletes the current lobby client, if any (the screen that ends the lobby, and
// shutdown).
void EndLobbyClient();
