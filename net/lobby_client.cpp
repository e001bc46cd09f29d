/*
 * Drives one lobby connection from the main thread. The constructor builds the cipher, then a send
 * buffer bound to it, then starts the worker thread that connects and holds the session. Each
 * request goes through Send, which tags, fills and seals one frame in the shared send buffer and
 * hands it to the worker. Stop closes the socket, joins the worker and keeps its status. The free
 * functions map lobby statuses and entry results onto the screen's error codes and texts, and
 * CurrentLobbyClient holds the one process-wide client.
 */
#include "net/lobby_client.h"

#include "net/lobby_crypt.h"
#include "net/lobby_message.h"
#include "net/lobby_thread.h"
#include "core/network_log.h"

namespace {

// Texts of the error codes 1-16, in code order.
constexpr const char* kErrorTexts[] = {
    "Cryption failed.",      "Connection failed.",   "Cannot connect.",    "Communication failed",
    "Network disconnect.",   "Capacity over",        "Server is too far.", "Illegal version.",
    "Unknown error.",        "Race creation failed.", "Race does not exist.", "Already started.",
    "Capacity over.",        "Illegal password.",    "Entry failed.",      "Time out.",
};
// The table holds one text per code from 1 to the last code, so LobbyErrorText can index it by
// code - 1 once it has clamped the code.
static_assert(std::size(kErrorTexts) == kLobbyErrorTimeOut);

}  // namespace

CLobbyClient::CLobbyClient(const std::string& host, int port, int32_t version, const std::string& playerName,
                           std::chrono::milliseconds connectTimeout) {
    LogNetwork("Lobby creating...\n");
    try {
        // If the cipher cannot be set up, no worker is started. failed_ then makes IsReady true at
        // once, GetSession returns nullptr, and the last status reads as the cipher failure.
        cipher_ = std::make_unique<lobby::CCrypt>(lobby::kPassPhrase, lobby::kClientToServerVector,
                                                  lobby::kServerToClientVector);
    } catch (const lobby::CCrypt::CInitException& e) {
        LogNetwork("Lobby create crypt error. (%d)\n", e.Result());
        lastStatus_ = kLobbyCipherFailed;
        failed_ = true;
        return;
    }
    // The send buffer keeps a reference to the cipher, so the cipher must be built first and must
    // outlive the buffer.
    sendBuffer_ = std::make_unique<CLobbySendBuffer>(*cipher_);
    thread_ = std::make_unique<CLobbyThread>(host, port, version, playerName, connectTimeout);
    thread_->Start();
}

CLobbyClient::~CLobbyClient() { Stop(); }

bool CLobbyClient::IsReady() const { return failed_ || (thread_ && thread_->IsAttemptDone()); }

CLobbySession* CLobbyClient::GetSession() {
    if (!thread_ || !thread_->IsAttemptDone()) return nullptr;
    if (thread_->IsOnline()) return &thread_->GetSession();
    // The attempt has ended, but the worker is not online: the connect failed or the connection
    // has ended. The worker is stopped and joined here, and its status is kept for GetLastStatus.
    Stop();
    return nullptr;
}

// The status is read while the worker still exists. The socket is closed before Join so that a
// worker blocked on it can wake and exit. A second call finds thread_ empty and does nothing.
void CLobbyClient::Stop() {
    if (!thread_) return;
    lastStatus_ = thread_->GetStatus();
    thread_->CloseSocket();
    thread_->Join();
    thread_.reset();
}

void CLobbyClient::SendChat(std::string_view text) {
    if (!text.empty()) Send("chat", WriteLobbyChat(text));
}

void CLobbyClient::SendCreateRace(int32_t port, std::string_view password) {
    Send("crte", WriteLobbyIdName(port, password));
}

void CLobbyClient::SendEnterRace(int32_t raceId, std::string_view password) {
    Send("entr", WriteLobbyIdName(raceId, password));
}

// Begin writes the tag, Append writes the record, and Seal enciphers in place. A spoiled or
// unopened message seals to false, and nothing is sent. An encrypt failure stops the client, so
// every later request is dropped at the thread_ check.
void CLobbyClient::Send(const char* tag, const CLobbyRecord& record) {
    if (!thread_) return;
    try {
        sendBuffer_->Begin(tag);
        sendBuffer_->Append(record);
        if (sendBuffer_->Seal()) thread_->Send(*sendBuffer_);
    } catch (const lobby::CCrypt::CEncryptException& e) {
        LogNetwork("Lobby encrypt error. (%d)\n", e.Result());
        Stop();
    }
}

const char* LobbyErrorText(int code) {
    // Codes outside 1-16 fall back to the unknown-error text. For example, 0 or 17 both give
    // "Unknown error.".
    if (code < 1 || code > kLobbyErrorTimeOut) code = kLobbyErrorUnknown;
    return kErrorTexts[code - 1];
}

// The listed statuses share their numbers with error codes, so they pass through unchanged. Any
// other status, including success, reads as a connection failure (2).
int LobbyErrorForStatus(int status) {
    switch (status) {
    case kLobbyCipherFailed:
    case kLobbyLookupFailed:
    case kLobbyCommunicationFailed:
    case kLobbyClosedByServer:
    case kLobbyRefusedFull:
    case kLobbyRefusedAddress:
    case kLobbyRefusedVersion:
        return status;
    default:
        return kLobbyErrorConnection;
    }
}

int LobbyErrorForEntry(int32_t entryResult) {
    switch (entryResult) {
    case kLobbyEntryNoRace: return kLobbyErrorNoRace;
    case kLobbyEntryStarted: return kLobbyErrorStarted;
    case kLobbyEntryFull: return kLobbyErrorRaceFull;
    case kLobbyEntryPassword: return kLobbyErrorPassword;
    default: return kLobbyErrorEntry;
    }
}

// A function-local static, created on first use. Resetting it runs the client's destructor, which
// stops and joins the worker.
std::unique_ptr<CLobbyClient>& CurrentLobbyClient() {
    static std::unique_ptr<CLobbyClient> client;
    return client;
}

void EndLobbyClient() { CurrentLobbyClient().reset(); }
