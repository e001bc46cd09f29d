/*
 * Keeps the client's view of the lobby up to date as messages arrive and hands out copies of it.
 * ApplyLobbyMessage picks a reader by the message's tag and passes the decoded record to the
 * matching session writer. Each writer takes the session lock, changes the players, races or chat,
 * and bumps that list's revision count so readers copy a list again only when it changed. Refused
 * creations and entries are kept as negative hosted-race and entry values until
 * ClearHostedRaceIfFailed or ClearEntryIfFailed sets them back to none. A full list drops
 * newcomers, and the log line is written once the lock is released.
 */
#include "net/lobby_session.h"

#include <algorithm>

#include "core/network_log.h"

namespace {

using Guard = std::lock_guard<std::mutex>;

std::string NameString(const LobbyName& name) { return std::string(LobbyNameText(name)); }

// A state outside 0..1 is pulled to the nearer end, so -3 is stored as 0 and 7 as 1.
int32_t ClampState(int8_t state) { return std::clamp<int32_t>(state, 0, 1); }

// Copies the members in the order the message holds them, with names turned into strings.
std::vector<CLobbyPlayer> MemberList(const CLobbyRaceMessage& race) {
    std::vector<CLobbyPlayer> members;
    for (const CLobbyMember& member : race.Members()) members.push_back({member.playerId, NameString(member.name)});
    return members;
}

struct StatusRow {
    const char* text;
    int32_t value;
};

// Handshake refusals: status text, lobby status. Any other text: kLobbyRefusedOther.
constexpr StatusRow kSetupRefusals[] = {
    {"FULL", kLobbyRefusedFull},
    {"ADDR", kLobbyRefusedAddress},
    {"VERS", kLobbyRefusedVersion},
};

// Entry refusals: status text, entry result. Any other text: kLobbyEntryRefused.
constexpr StatusRow kEntryRefusals[] = {
    {"NONE", kLobbyEntryNoRace},
    {"RACE", kLobbyEntryStarted},
    {"FULL", kLobbyEntryFull},
    {"PASS", kLobbyEntryPassword},
};

// Compares the text exactly against each row and returns the first match; for example, "PASS" in
// kEntryRefusals gives kLobbyEntryPassword, and unmatched text gives otherwise.
template <size_t N>
int32_t LookUp(const StatusRow (&rows)[N], const std::string& text, int32_t otherwise) {
    for (const StatusRow& row : rows)
        if (text == row.text) return row.value;
    return otherwise;
}

}  // namespace

int32_t CLobbySession::GetOwnId() const {
    Guard guard(lock_);
    return ownId_;
}

int32_t CLobbySession::GetHostedRace() const {
    Guard guard(lock_);
    return hostedRace_;
}

int32_t CLobbySession::GetEntryResult() const {
    Guard guard(lock_);
    return entryResult_;
}

int32_t CLobbySession::GetRaceStatus() const {
    Guard guard(lock_);
    return raceStatus_;
}

CLobbyJoinAddress CLobbySession::GetJoinAddress() const {
    Guard guard(lock_);
    return joinAddress_;
}

std::vector<CLobbyPlayer> CLobbySession::GetPlayers() const {
    Guard guard(lock_);
    std::vector<CLobbyPlayer> players;
    for (const auto& [id, player] : players_) players.push_back(player);
    return players;
}

std::vector<CLobbyRace> CLobbySession::GetRaces() const {
    Guard guard(lock_);
    std::vector<CLobbyRace> races;
    for (const auto& [id, race] : races_) races.push_back(race);
    return races;
}

std::vector<CLobbyChatLine> CLobbySession::GetChatLines(size_t n) const {
    Guard guard(lock_);
    // chat_ is newest first, so the first min(n, size) entries are the newest; an n past the size
    // returns every line, and 0 returns none.
    return {chat_.begin(), chat_.begin() + std::ptrdiff_t(std::min(n, chat_.size()))};
}

CLobbyRevisions CLobbySession::GetRevisions() const {
    Guard guard(lock_);
    return revisions_;
}

void CLobbySession::LogDropped(const char* list) {
    LogNetwork("Lobby thread %s list full, dropping the rest.\n", list);
}

// Flips the flag the first time, so each list writes at most one log line for the session's life.
bool CLobbySession::FirstDrop(bool& logged) {
    if (logged) return false;
    logged = true;
    return true;
}

// Any negative value counts, none (-1) included, so calling this while nothing was asked for still
// zeroes the race status.
void CLobbySession::ClearHostedRaceIfFailed() {
    Guard guard(lock_);
    if (hostedRace_ < 0) {
        hostedRace_ = kLobbyNone;
        raceStatus_ = 0;
    }
}

void CLobbySession::ClearEntryIfFailed() {
    Guard guard(lock_);
    if (entryResult_ < 0) {
        entryResult_ = kLobbyNone;
        raceStatus_ = 0;
    }
}

// Pushing at the front and popping at the back keeps at most kMaxChatLines, with the oldest line
// dropped first; the revision moves either way.
void CLobbySession::AddChatLine(const ReadLobbyChat& chat) {
    Guard guard(lock_);
    chat_.push_front({chat.senderId, NameString(chat.senderName), std::string(chat.text.Text())});
    if (chat_.size() > kMaxChatLines) chat_.pop_back();
    ++revisions_.chat;
}

// Only whether to log is decided under the lock; LogDropped runs after the guard's scope ends.
void CLobbySession::ApplyPlayerMessage(const ReadLobbyPlayerEvent& event) {
    bool log = false;
    {
        Guard guard(lock_);
        switch (event.kind) {
        case ReadLobbyPlayerEvent::kYou:
            // Only the first kYou sets the own id; falling through then lists the player like
            // anyone who joined.
            if (ownId_ == -1) ownId_ = event.playerId;
            [[fallthrough]];
        case ReadLobbyPlayerEvent::kJoined:
            // A repeated join changes nothing and leaves the revision alone.
            if (players_.contains(event.playerId)) break;
            if (players_.size() >= kMaxPlayers) {
                log = FirstDrop(playersLogged_);
                break;
            }
            players_.emplace(event.playerId, CLobbyPlayer{event.playerId, NameString(event.name)});
            ++revisions_.players;
            break;
        case ReadLobbyPlayerEvent::kLeft:
            // The revision moves only when a player was actually removed, so a leave for an
            // unknown id leaves readers idle.
            if (players_.erase(event.playerId) != 0) ++revisions_.players;
            break;
        default:
            break;
        }
    }
    if (log) LogDropped("player");
}

// A race already known returns true and is not refreshed; only a new race facing a full list gives
// false.
bool CLobbySession::InsertRace(const CLobbyRaceMessage& race) {
    if (races_.contains(race.raceId)) return true;
    if (races_.size() >= kMaxRaces) return false;
    CLobbyRace record;
    record.id = race.raceId;
    record.hostAddress = race.hostAddress;
    record.hostPort = race.hostPort;
    record.state = ClampState(race.state);
    record.ownerId = race.ownerId;
    record.name = NameString(race.name);
    record.members = MemberList(race);
    races_.emplace(race.raceId, std::move(record));
    ++revisions_.races;
    return true;
}

// Records for unknown race ids are ignored, so an update never adds a race and never fills the
// list.
void CLobbySession::UpdateRace(const CLobbyRaceMessage& race) {
    const auto found = races_.find(race.raceId);
    if (found == races_.end()) return;
    CLobbyRace& record = found->second;
    record.hostAddress = race.hostAddress;
    record.hostPort = race.hostPort;
    record.reserved = 0;
    record.state = ClampState(race.state);
    record.ownerId = race.ownerId;
    record.name = NameString(race.name);
    record.members = MemberList(race);
    ++revisions_.races;
}

void CLobbySession::ApplyRaceMessage(const CLobbyRaceMessage& race) {
    bool log = false;
    {
        Guard guard(lock_);
        if (!ApplyRace(race)) log = FirstDrop(racesLogged_);
    }
    if (log) LogDropped("race");
}

// The result is false only when InsertRace refuses; every other kind returns true.
bool CLobbySession::ApplyRace(const CLobbyRaceMessage& race) {
    const CLobbyJoinAddress raceAddress{race.hostAddress, race.hostPort};
    const auto isMember = [&](int32_t id) {
        const auto members = race.Members();
        return std::any_of(members.begin(), members.end(), [&](const CLobbyMember& m) { return m.playerId == id; });
    };
    switch (race.kind) {
    case CLobbyRaceMessage::kCreated:
        // When the own player owns the new race, it becomes the hosted race and its host address
        // and port become the join address.
        if (ownId_ == race.ownerId) {
            hostedRace_ = race.raceId;
            raceStatus_ = 0;
            joinAddress_ = raceAddress;
        }
        return InsertRace(race);
    case CLobbyRaceMessage::kListed:
        return InsertRace(race);
    case CLobbyRaceMessage::kEntered:
        // Entering succeeds for this client once its own id is among the race's members, which
        // also sets the join address.
        if (isMember(ownId_)) {
            entryResult_ = race.raceId;
            raceStatus_ = 0;
            joinAddress_ = raceAddress;
        }
        UpdateRace(race);
        break;
    case CLobbyRaceMessage::kChanged:
        // Someone left the race: when that was the player, the entry into it is over.
        if (ownId_ != race.ownerId && !isMember(ownId_) && entryResult_ == race.raceId) entryResult_ = kLobbyNone;
        UpdateRace(race);
        break;
    case CLobbyRaceMessage::kRemoved:
        // A race that is the hosted one clears only the hosted value; the entry is cleared only
        // when the race is not hosted.
        if (hostedRace_ == race.raceId)
            hostedRace_ = kLobbyNone;
        else if (entryResult_ == race.raceId)
            entryResult_ = kLobbyNone;
        if (races_.erase(race.raceId) != 0) ++revisions_.races;
        break;
    case CLobbyRaceMessage::kState:
        // The status follows only states 0 or 1 of the player's own race, while UpdateRace still
        // stores a clamped state for any race.
        if ((race.state == 0 || race.state == 1) && (race.raceId == hostedRace_ || race.raceId == entryResult_))
            raceStatus_ = race.state;
        UpdateRace(race);
        break;
    default:
        break;
    }
    return true;
}

void CLobbySession::ApplyCreateReply(const ReadLobbyStatus& reply) {
    // A refusal keeps no reason text: every refused creation becomes kLobbyCreateRefused.
    if (reply.flag != 0) return;  // the race itself arrives as a "race" message
    Guard guard(lock_);
    hostedRace_ = kLobbyCreateRefused;
    raceStatus_ = 0;
}

void CLobbySession::ApplyEntryReply(const ReadLobbyStatus& reply) {
    if (reply.flag != 0) return;  // a "race" message follows
    // The text is looked up before taking the lock, so the lock covers only the two stores.
    const int32_t result = LookUp(kEntryRefusals, GetLobbyStatusText(reply), kLobbyEntryRefused);
    Guard guard(lock_);
    entryResult_ = result;
    raceStatus_ = 0;
}

int ApplyLobbyMessage(CLobbySession& session, CLobbyInMessage& message) {
    // Logs the tag of a message whose record could not be extracted and reports 0, so a broken
    // message never reads as a refusal.
    const auto dropped = [&] {
        LogNetwork("Lobby thread recv broken message. (%s)\n", GetLobbyMessageTag(message).c_str());
        return 0;
    };
    if (IsLobbyTag(message, "chat")) {
        ReadLobbyChat chat;
        if (!message.Extract(chat)) return dropped();
        session.AddChatLine(chat);
    } else if (IsLobbyTag(message, "plyr")) {
        ReadLobbyPlayerEvent event;
        if (!message.Extract(event)) return dropped();
        session.ApplyPlayerMessage(event);
    } else if (IsLobbyTag(message, "race")) {
        CLobbyRaceMessage race;
        if (!message.Extract(race)) return dropped();
        session.ApplyRaceMessage(race);
    } else if (IsLobbyTag(message, "stup") || IsLobbyTag(message, "crte") || IsLobbyTag(message, "entr") ||
               IsLobbyTag(message, "leav") || IsLobbyTag(message, "stat")) {
        ReadLobbyStatus status;
        if (!message.Extract(status)) return dropped();
        // Only a refused handshake returns nonzero: "VERS" gives kLobbyRefusedVersion and unknown
        // text kLobbyRefusedOther; accepted handshakes and "leav" or "stat" replies are checked
        // but change nothing.
        if (IsLobbyTag(message, "stup") && status.flag == 0)
            return LookUp(kSetupRefusals, GetLobbyStatusText(status), kLobbyRefusedOther);
        if (IsLobbyTag(message, "crte")) session.ApplyCreateReply(status);
        if (IsLobbyTag(message, "entr")) session.ApplyEntryReply(status);
    } else {
        LogNetwork("Lobby thread recv unknown message. (%s)\n", GetLobbyMessageTag(message).c_str());
    }
    return 0;
}
