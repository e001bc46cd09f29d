/*
 * Drives a CLobbySession with plaintext lobby messages and checks the lists, ids and results it
 * keeps. Each helper fills one record (a player event, a race or a reply status) and wraps it with
 * Plaintext under its four-character tag. Apply turns those bytes into a CLobbyInMessage and
 * passes it to ApplyLobbyMessage, whose return value the tests compare. Race scenarios first
 * announce the session's own id with a kind 1 player event, because hosting and entering are
 * decided by whether that id owns or joins a race. Tests that read the network log reopen it
 * inside a temporary directory before the session writes.
 */
#include "net/lobby_session.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/network_log.h"
#include "tests/net/lobby_test_support.h"

namespace {

// The id the session learns as its own from the first kind 1 player event; race owners and members
// are compared against it.
constexpr int32_t kOwnId = 5;

// Builds a plyr message. As PlayerEvents expects, kind 1 sets the own id and adds the player, 0
// adds a player, 2 removes one, and 3 has no effect. The name may stay empty for removals.
std::vector<uint8_t> Player(uint8_t kind, int32_t id, std::string_view name = "") {
    ReadLobbyPlayerEvent event;
    event.kind = kind;
    event.playerId = id;
    event.name = MakeLobbyName(name);
    return Plaintext("plyr", event);
}

// Fields of one race message. The defaults give state 0, port 4000 and the name RACE, so scenarios
// spell out only what they vary.
struct RaceFields {
    uint8_t kind;
    int32_t id;
    int32_t owner;
    std::initializer_list<int32_t> members;
    int8_t state = 0;
    int32_t port = 4000;
    std::string_view name = "RACE";
};

std::vector<uint8_t> Race(const RaceFields& f) {
    CLobbyRaceMessage race;
    race.kind = f.kind;
    race.raceId = f.id;
    // The host address ends in the race id, so JoinAddressIsTheRaceHost can tell which race's host
    // was taken; ids above 255 wrap in this byte.
    race.hostAddress = {192, 168, 0, uint8_t(f.id)};
    race.hostPort = f.port;
    race.state = f.state;
    race.ownerId = f.owner;
    race.name = MakeLobbyName(f.name);
    // Members are written in the order given, each named P followed by its id, with memberCount
    // counting them.
    for (int32_t member : f.members) race.members[race.memberCount++] = {member, MakeLobbyName("P" + std::to_string(member))};
    return Plaintext("race", race);
}

// Exactly four bytes of text are copied, so every status string passed here must have at least
// four characters.
std::vector<uint8_t> Status(std::string_view tag, uint8_t flag, std::string_view text) {
    ReadLobbyStatus status;
    status.flag = flag;
    std::copy_n(text.data(), 4, status.status.begin());
    return Plaintext(tag, status);
}

// Returns what ApplyLobbyMessage returns: 0 for every message in these tests except a refused stup
// handshake.
int Apply(CLobbySession& session, const std::vector<uint8_t>& plaintext) {
    CLobbyInMessage message = InMessage(plaintext);
    return ApplyLobbyMessage(session, message);
}

// "id/state/owner/member,member" for each race, ascending.
std::string Races(const CLobbySession& session) {
    std::string text;
    // Races are separated by a space, and each member id is followed by a comma. For example, race
    // 3 in state 0 owned by 5 with member 5 gives 3/0/5/RACE/5,.
    for (const CLobbyRace& race : session.GetRaces()) {
        text += (text.empty() ? "" : " ") + std::to_string(race.id) + "/" + std::to_string(race.state) + "/" +
                std::to_string(race.ownerId) + "/" + race.name + "/";
        for (const CLobbyPlayer& m : race.members) text += std::to_string(m.id) + ",";
    }
    return text;
}

TEST(LobbySession, PlayerEvents) {
    CLobbySession session;
    // After the own id: 7 joins, 7 is repeated with a new name, 9 arrives by kind 1, 8 joins and
    // leaves, 7 leaves, and a kind 3 event names 10.
    for (const auto& message : {Player(1, kOwnId, "ME"), Player(0, 7, "B"), Player(0, 7, "NEWNAME"), Player(1, 9, "C"),
                                Player(0, 8, "D"), Player(2, 8), Player(2, 7), Player(3, 10, "X")})
        EXPECT_EQ(Apply(session, message), 0);
    EXPECT_EQ(session.GetOwnId(), kOwnId) << "a second kind 1 does not change it";
    std::string players;
    for (const CLobbyPlayer& p : session.GetPlayers()) players += std::to_string(p.id) + ":" + p.name + " ";
    EXPECT_EQ(players, "5:ME 9:C ") << "7 kept its first name until it left; kind 3 is nothing";
}

// Expected results after the messages. Here -1 means no hosted race or entry, and port 0 means no
// join port was ever recorded.
struct RaceScenario {
    const char* name;
    std::vector<std::vector<uint8_t>> messages;  // after the player learnt its id
    int32_t hosted;
    int32_t entry;
    int32_t raceStatus;
    int32_t joinPort;
    std::string races;
};

TEST(LobbySession, RaceMessageSequences) {
    // Race kinds as these scenarios use them: 0 lists a race, and 1 creates one, which is hosted
    // when its owner is the own id. 2 and 3 update members; kind 2 with the own id among them
    // records the entry and that message's port, and kind 3 without it clears the entry only for
    // the entered race. 4 removes by id and leaves the join port as it was. 5 updates state and
    // members, setting the race status only for the hosted race. 6 is unknown.
    const RaceScenario scenarios[] = {
        {"own race created", {Race({1, 3, kOwnId, {kOwnId}, 0, 4001})}, 3, -1, 0, 4001, "3/0/5/RACE/5,"},
        {"another's race created", {Race({1, 3, 6, {6}})}, -1, -1, 0, 0, "3/0/6/RACE/6,"},
        {"a listed race is not replaced", {Race({0, 3, 6, {6}, 0, 4000, "FIRST"}), Race({0, 3, 7, {7}, 1, 4000, "SECOND"})},
         -1, -1, 0, 0, "3/0/6/FIRST/6,"},
        {"entered", {Race({0, 3, 6, {6}}), Race({2, 3, 6, {6, kOwnId}, 0, 4002})}, -1, 3, 0, 4002, "3/0/6/RACE/6,5,"},
        {"another player entered", {Race({0, 3, 6, {6}}), Race({2, 3, 6, {6, 7}})}, -1, -1, 0, 0, "3/0/6/RACE/6,7,"},
        {"left the entered race",
         {Race({0, 3, 6, {6}}), Race({2, 3, 6, {6, kOwnId}, 0, 4002}), Race({3, 3, 6, {6}})}, -1, -1, 0, 4002,
         "3/0/6/RACE/6,"},
        {"a change to another race keeps the entry",
         {Race({0, 3, 6, {6}}), Race({0, 4, 7, {7}}), Race({2, 3, 6, {6, kOwnId}, 0, 4002}), Race({3, 4, 7, {7, 8}})}, -1,
         3, 0, 4002, "3/0/6/RACE/6,5, 4/0/7/RACE/7,8,"},
        {"hosted race removed", {Race({1, 3, kOwnId, {kOwnId}}), Race({4, 3, 0, {}})}, -1, -1, 0, 4000, ""},
        {"entered race removed", {Race({0, 3, 6, {6}}), Race({2, 3, 6, {6, kOwnId}}), Race({4, 3, 0, {}})}, -1, -1, 0,
         4000, ""},
        {"hosted race under way", {Race({1, 3, kOwnId, {kOwnId}}), Race({5, 3, kOwnId, {kOwnId, 6}, 1})}, 3, -1, 1, 4000,
         "3/1/5/RACE/5,6,"},
        {"another race under way", {Race({1, 3, kOwnId, {kOwnId}}), Race({0, 4, 6, {6}}), Race({5, 4, 6, {6}, 1})}, 3,
         -1, 0, 4000, "3/0/5/RACE/5, 4/1/6/RACE/6,"},
        {"states outside 0-1 are clamped in the list and ignored as race status",
         {Race({1, 3, kOwnId, {kOwnId}, -5}), Race({5, 3, kOwnId, {kOwnId}, 7})}, 3, -1, 0, 4000, "3/1/5/RACE/5,"},
        {"an update of an unknown race adds nothing", {Race({3, 3, 6, {6}}), Race({5, 4, 6, {6}, 1})}, -1, -1, 0, 0, ""},
        {"unknown kind", {Race({6, 3, 6, {6}})}, -1, -1, 0, 0, ""},
    };
    for (const RaceScenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        CLobbySession session;
        // Teaches the session its own id before each scenario; this result is not checked.
        Apply(session, Player(1, kOwnId, "ME"));
        for (const auto& message : s.messages) EXPECT_EQ(Apply(session, message), 0);
        EXPECT_EQ(session.GetHostedRace(), s.hosted);
        EXPECT_EQ(session.GetEntryResult(), s.entry);
        EXPECT_EQ(session.GetRaceStatus(), s.raceStatus);
        EXPECT_EQ(session.GetJoinAddress().port, s.joinPort);
        EXPECT_EQ(Races(session), s.races);
    }
}

TEST(LobbySession, JoinAddressIsTheRaceHost) {
    CLobbySession session;
    Apply(session, Player(1, kOwnId, "ME"));
    Apply(session, Race({0, 3, 6, {6}}));
    Apply(session, Race({2, 3, 6, {6, kOwnId}, 0, 28165}));
    const CLobbyJoinAddress join = session.GetJoinAddress();
    EXPECT_EQ(join.address, (Ipv4Address{192, 168, 0, 3}));
    EXPECT_EQ(join.port, 28165);
}

TEST(LobbySession, ReplyStatuses) {
    struct Case {
        const char* tag;
        uint8_t flag;
        const char* status;
        int returned;  // the refusal of a handshake
        int32_t hosted;
        int32_t entry;
    };
    // A stup with flag 0 maps its text to a refusal, and unknown text gives kLobbyRefusedOther;
    // flag 1 is accepted whatever the text. A crte refusal marks the hosted race as refused, an
    // entr refusal maps its text to an entry code, and leav and stat change neither.
    const Case cases[] = {
        {"stup", 0, "FULL", kLobbyRefusedFull, -1, -1},
        {"stup", 0, "ADDR", kLobbyRefusedAddress, -1, -1},
        {"stup", 0, "VERS", kLobbyRefusedVersion, -1, -1},
        {"stup", 0, "WHAT", kLobbyRefusedOther, -1, -1},
        {"stup", 1, "VERS", 0, -1, -1},
        {"crte", 0, "FAIL", 0, kLobbyCreateRefused, -1},
        {"crte", 1, "OKAY", 0, -1, -1},
        {"entr", 0, "NONE", 0, -1, kLobbyEntryNoRace},
        {"entr", 0, "RACE", 0, -1, kLobbyEntryStarted},
        {"entr", 0, "FULL", 0, -1, kLobbyEntryFull},
        {"entr", 0, "PASS", 0, -1, kLobbyEntryPassword},
        {"entr", 0, "BUSY", 0, -1, kLobbyEntryRefused},
        {"entr", 1, "OKAY", 0, -1, -1},
        {"leav", 0, "OKAY", 0, -1, -1},
        {"stat", 0, "OKAY", 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.flag) + " " + c.status);
        CLobbySession session;
        EXPECT_EQ(Apply(session, Status(c.tag, c.flag, c.status)), c.returned);
        EXPECT_EQ(session.GetHostedRace(), c.hosted);
        EXPECT_EQ(session.GetEntryResult(), c.entry);
        // Both clears must turn a failure code back to -1 and leave -1 as it is.
        session.ClearHostedRaceIfFailed();
        session.ClearEntryIfFailed();
        EXPECT_EQ(session.GetHostedRace(), -1);
        EXPECT_EQ(session.GetEntryResult(), -1);
    }
}

TEST(LobbySession, ClearingKeepsARaceThatExists) {
    CLobbySession session;
    Apply(session, Player(1, kOwnId, "ME"));
    Apply(session, Race({1, 3, kOwnId, {kOwnId}}));
    Apply(session, Race({0, 4, 6, {6}}));
    Apply(session, Race({2, 4, 6, {6, kOwnId}}));
    // Hosted race 3 and entered race 4 are real race ids rather than failure codes, so neither
    // clear changes them.
    session.ClearHostedRaceIfFailed();
    session.ClearEntryIfFailed();
    EXPECT_EQ(session.GetHostedRace(), 3);
    EXPECT_EQ(session.GetEntryResult(), 4);
}

TEST(LobbySession, ChatKeepsTheNewest256Lines) {
    CLobbySession session;
    for (int i = 1; i <= 257; ++i) {
        ReadLobbyChat chat;
        chat.text.Set("line " + std::to_string(i));
        chat.senderId = i;
        chat.senderName = MakeLobbyName("N" + std::to_string(i));
        Apply(session, Plaintext("chat", chat));
    }
    // Asking for more lines than are kept returns all of them, newest first.
    const auto all = session.GetChatLines(1000);
    ASSERT_EQ(all.size(), CLobbySession::kMaxChatLines);
    EXPECT_EQ(all.front().text, "line 257");
    EXPECT_EQ(all.back().text, "line 2") << "the first line went";
    const auto newest = session.GetChatLines(2);
    ASSERT_EQ(newest.size(), 2u);
    EXPECT_EQ(newest[0].senderId, 257);
    EXPECT_EQ(newest[0].senderName, "N257");
    EXPECT_EQ(newest[1].text, "line 256");
}

// A server may announce without end: the session keeps a few hundred players and races, says so
// once in the log, and takes newcomers again when there is room.
TEST(LobbySession, PlayersAndRacesAreCappedAndTheOverflowLoggedOnce) {
    ScopedTempDir dir;
    ReopenNetworkLog();
    CLobbySession session;
    Apply(session, Player(1, kOwnId, "ME"));
    // 1900 joins beside the own player, and 1999 races all owned by player 100, are far past both
    // caps.
    for (int32_t id = 100; id < 2000; ++id) Apply(session, Player(0, id, "P"));
    for (int32_t id = 1; id < 2000; ++id) Apply(session, Race({0, id, 100, {100}}));
    EXPECT_EQ(session.GetPlayers().size(), CLobbySession::kMaxPlayers);
    EXPECT_EQ(session.GetRaces().size(), CLobbySession::kMaxRaces);
    EXPECT_EQ(session.GetPlayers().front().id, kOwnId) << "the first announced are the ones kept";

    // Removing player 100 and race 1 frees one place in each list. The late player and the own
    // race created next are therefore kept, and that race becomes the hosted one.
    Apply(session, Player(2, 100));
    Apply(session, Race({4, 1, 0, {}}));
    Apply(session, Player(0, 5000, "LATE"));
    Apply(session, Race({1, 5000, kOwnId, {kOwnId}}));
    EXPECT_EQ(session.GetPlayers().back().name, "LATE") << "room again after a departure";
    EXPECT_EQ(session.GetRaces().back().id, 5000);
    EXPECT_EQ(session.GetHostedRace(), 5000);
    // These joins fill the player list again, yet the log must gain no line, so the overflow is
    // reported once per session rather than once per overflow.
    for (int32_t id = 6000; id < 6010; ++id) Apply(session, Player(0, id, "P"));
    EXPECT_EQ(NetworkLogText(),
              "Lobby thread player list full, dropping the rest.\n"
              "Lobby thread race list full, dropping the rest.\n")
        << "each full list is said once";
}

// Each list's revision moves exactly when the list changes, so that readers copy it only then.
TEST(LobbySession, RevisionsMoveOnlyWithTheirList) {
    CLobbySession session;
    // Applies one message and lists, in the order players, races, chat, each revision that
    // changed.
    const auto moved = [&](const std::vector<uint8_t>& message) {
        const CLobbyRevisions before = session.GetRevisions();
        Apply(session, message);
        const CLobbyRevisions after = session.GetRevisions();
        return std::string(after.players != before.players ? "players " : "") +
               (after.races != before.races ? "races " : "") + (after.chat != before.chat ? "chat " : "");
    };
    ReadLobbyChat chat;
    chat.text.Set("hi");
    EXPECT_EQ(moved(Player(1, kOwnId, "ME")), "players ");
    EXPECT_EQ(moved(Player(0, kOwnId, "ME")), "") << "known already";
    EXPECT_EQ(moved(Player(2, 99)), "") << "not there";
    EXPECT_EQ(moved(Race({0, 3, 6, {6}})), "races ");
    EXPECT_EQ(moved(Race({0, 3, 6, {6, 7}})), "") << "a listed race stays as it was";
    EXPECT_EQ(moved(Race({3, 3, 6, {6, 7}})), "races ");
    EXPECT_EQ(moved(Race({4, 8, 0, {}})), "") << "not there";
    EXPECT_EQ(moved(Plaintext("chat", chat)), "chat ");
    // A refused entry changes the entry result but none of the list revisions.
    EXPECT_EQ(moved(Status("entr", 0, "FULL")), "");
}

TEST(LobbySession, UnknownAndBrokenMessagesAreLoggedAndDropped) {
    ScopedTempDir dir;
    ReopenNetworkLog();
    CLobbySession session;
    // Dropping the last byte of a race with two members leaves a body too short to read, so the
    // message is logged as broken.
    std::vector<uint8_t> shortRace = Race({0, 3, 6, {6, 7}});
    shortRace.resize(shortRace.size() - 1);
    std::vector<uint8_t> shortChat = Plaintext("chat");
    shortChat.push_back(10);
    // Unknown and broken messages still return 0 and leave every list empty.
    EXPECT_EQ(Apply(session, Plaintext("zzzz")), 0);
    EXPECT_EQ(Apply(session, shortRace), 0);
    EXPECT_EQ(Apply(session, shortChat), 0);
    // A tag whose first byte is not printable is logged with that byte shown as a dot.
    EXPECT_EQ(Apply(session, Plaintext(std::string_view("\x01" "abc", 4))), 0);
    EXPECT_TRUE(session.GetRaces().empty());
    EXPECT_TRUE(session.GetChatLines(10).empty());

    EXPECT_EQ(NetworkLogText(),
              "Lobby thread recv unknown message. (zzzz)\n"
              "Lobby thread recv broken message. (race)\n"
              "Lobby thread recv broken message. (chat)\n"
              "Lobby thread recv unknown message. (.abc)\n");
}

}  // namespace
