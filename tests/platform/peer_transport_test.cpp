// The ENet race transport on 127.0.0.1: who is told what, on which thread, and who is refused;
// and what strangers cannot do to it: hold the host's slots with bursts of connection requests,
// make a guest drop the host from its list, or have it gather a message far longer than any of
// ours.
#include "platform/peer_transport.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/peer_test_support.h"

namespace {

using platform::PeerMessageKind;
using platform::PeerResult;

constexpr platform::PeerApplicationId kApplication = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                                       0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

struct Member {
    explicit Member(const platform::PeerApplicationId& application = kApplication)
        : transport(platform::CreateEnetPeerTransport(application, events)) {}
    PeerMessageRecorder events;  // outlives the transport
    std::unique_ptr<platform::PeerTransport> transport;

    std::vector<uint32_t> Players() {
        uint32_t ids[platform::kPeerMaxPlayers] = {};
        int count = 0;
        if (transport->EnumeratePlayers(ids, count) != PeerResult::Ok) return {};
        return {ids, ids + count};
    }
    uint32_t LocalId() {
        for (uint32_t id : Players()) {
            platform::PeerPlayerInfo info;
            if (transport->GetPlayerInfo(id, info) == PeerResult::Ok && info.local) return id;
        }
        return 0;
    }
};

class PeerTransportTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.transport);
        ASSERT_EQ(host.transport->Host(0, "HOST"), PeerResult::Ok);
        port = host.transport->BoundPort();
        ASSERT_NE(port, 0);
    }
    std::unique_ptr<Member> Join(const char* name, const platform::PeerApplicationId& application = kApplication,
                                 PeerResult expected = PeerResult::Ok) {
        auto member = std::make_unique<Member>(application);
        EXPECT_EQ(member->transport->Connect("127.0.0.1", port, name), expected) << name;
        return member;
    }

    Member host;
    int port = 0;
};

TEST_F(PeerTransportTest, PlayersPresentAreAnnouncedBeforeHostAndConnectReturn) {
    const auto hostMessages = host.events.Messages();
    ASSERT_EQ(hostMessages.size(), 1u);
    EXPECT_EQ(hostMessages[0].kind, PeerMessageKind::CreatePlayer);
    EXPECT_EQ(hostMessages[0].playerId, 1u);
    EXPECT_EQ(hostMessages[0].thread, std::this_thread::get_id());

    auto alpha = Join("ALPHA");
    auto bravo = Join("BRAVO");
    // Bravo was told of everyone, host first, before Connect returned, on this thread.
    const auto messages = bravo->events.Messages();
    ASSERT_EQ(messages.size(), 3u);
    const uint32_t alphaId = alpha->LocalId(), bravoId = bravo->LocalId();
    const uint32_t expected[] = {1, alphaId, bravoId};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(messages[i].kind, PeerMessageKind::CreatePlayer);
        EXPECT_EQ(messages[i].playerId, expected[i]);
        EXPECT_EQ(messages[i].thread, std::this_thread::get_id());
    }
    EXPECT_NE(alphaId, 0u);
    EXPECT_NE(bravoId, 0u);
    EXPECT_NE(alphaId, bravoId);

    // The others learn of bravo on their own threads, and every list reads the same.
    ASSERT_TRUE(WaitUntil([&] { return host.events.Has(PeerMessageKind::CreatePlayer, bravoId); }));
    ASSERT_TRUE(WaitUntil([&] { return alpha->events.Has(PeerMessageKind::CreatePlayer, bravoId); }));
    const std::vector<uint32_t> order = {1, alphaId, bravoId};
    EXPECT_EQ(host.Players(), order);
    EXPECT_EQ(alpha->Players(), order);
    EXPECT_EQ(bravo->Players(), order);
    platform::PeerPlayerInfo info;
    ASSERT_EQ(alpha->transport->GetPlayerInfo(bravoId, info), PeerResult::Ok);
    EXPECT_STREQ(info.name, "BRAVO");
    EXPECT_FALSE(info.local);
    EXPECT_EQ(alpha->transport->GetPlayerInfo(999, info), PeerResult::NoSuchPlayer);
}

TEST_F(PeerTransportTest, BlocksReachEveryMemberAndComeBackToTheSender) {
    auto alpha = Join("ALPHA");
    auto bravo = Join("BRAVO");
    const uint32_t alphaId = alpha->LocalId();
    const std::vector<uint8_t> block = {1, 2, 3, 4, 5};

    // The sender's own copy comes before SendToAll returns, on its thread.
    alpha->transport->SendToAll(block);
    auto own = alpha->events.Messages().back();
    EXPECT_EQ(own.kind, PeerMessageKind::Receive);
    EXPECT_EQ(own.playerId, alphaId);
    EXPECT_EQ(own.data, block);
    EXPECT_EQ(own.thread, std::this_thread::get_id());

    // Blocks are unreliable: send again until each member has one, with the sender's id.
    auto received = [&](Member& m, uint32_t sender) {
        for (const RecordedPeerMessage& r : m.events.Messages())
            if (r.kind == PeerMessageKind::Receive && r.playerId == sender && r.data == block) return true;
        return false;
    };
    EXPECT_TRUE(WaitUntil([&] {
        alpha->transport->SendToAll(block);
        return received(host, alphaId) && received(*bravo, alphaId);
    }));
    EXPECT_TRUE(WaitUntil([&] {
        host.transport->SendToAll(block);
        return received(*alpha, 1) && received(*bravo, 1);
    }));

    // Nothing is sent of a block that is empty or too long: no own copy comes back. (The host's
    // blocks above may still be arriving, so only the sender's own copies are counted.)
    auto ownCopies = [&] {
        size_t n = 0;
        for (const RecordedPeerMessage& r : alpha->events.Messages())
            n += r.kind == PeerMessageKind::Receive && r.playerId == alphaId;
        return n;
    };
    const size_t before = ownCopies();
    alpha->transport->SendToAll({});
    alpha->transport->SendToAll(std::vector<uint8_t>(platform::kPeerMaxBlockBytes + 1, 7));
    EXPECT_EQ(ownCopies(), before);
}

TEST_F(PeerTransportTest, LeavesAreAnnouncedAndTheHostsLeavingEndsTheSession) {
    auto alpha = Join("ALPHA");
    auto bravo = Join("BRAVO");
    const uint32_t alphaId = alpha->LocalId(), bravoId = bravo->LocalId();

    alpha->transport->Close();
    EXPECT_TRUE(WaitUntil([&] { return host.events.Has(PeerMessageKind::DestroyPlayer, alphaId); }));
    EXPECT_TRUE(WaitUntil([&] { return bravo->events.Has(PeerMessageKind::DestroyPlayer, alphaId); }));
    EXPECT_EQ(bravo->Players(), (std::vector<uint32_t>{1, bravoId}));

    host.transport->Close();
    EXPECT_TRUE(WaitUntil([&] { return bravo->events.Has(PeerMessageKind::SessionEnded, 0); }));
    EXPECT_TRUE(bravo->Players().empty());
    const size_t before = bravo->events.Messages().size();
    bravo->transport->SendToAll(std::vector<uint8_t>{1});
    EXPECT_EQ(bravo->events.Messages().size(), before) << "no session: nothing sent, nothing looped back";
}

TEST_F(PeerTransportTest, RefusesWhatCannotJoin) {
    platform::PeerApplicationId other = kApplication;
    other[15] ^= 1;
    Join("STRANGER", other, PeerResult::WrongApplication);

    struct Case {
        const char* address;
        int port;  // -1: the host's
        PeerResult result;
    };
    const Case cases[] = {
        {"", -1, PeerResult::HostNotFound},
        {"127.0.0.1", 0, PeerResult::InvalidPort},
        {"127.0.0.1", 65536, PeerResult::InvalidPort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        Member member;
        EXPECT_EQ(member.transport->Connect(c.address, c.port < 0 ? port : c.port, "X"), c.result);
    }

    Member second;
    EXPECT_EQ(second.transport->Host(port, "SECOND"), PeerResult::PortUnavailable);
    EXPECT_EQ(second.transport->Host(70000, "SECOND"), PeerResult::InvalidPort);
    EXPECT_EQ(host.transport->Host(0, "AGAIN"), PeerResult::AlreadyInSession);

    // Nobody refused was ever a player.
    EXPECT_EQ(host.Players(), std::vector<uint32_t>{1});
    EXPECT_EQ(host.events.Messages().size(), 1u);
}

// ENet's connection request as a stranger sends it (52 bytes, numbers big-endian): the protocol
// header with its sent time, then the CONNECT command, which asks for an acknowledgement.
std::vector<uint8_t> ConnectDatagram(uint32_t connectId) {
    std::vector<uint8_t> d;
    auto u16 = [&](uint32_t v) { d.push_back(uint8_t(v >> 8)), d.push_back(uint8_t(v)); };
    auto u32 = [&](uint32_t v) { u16(v >> 16), u16(v & 0xFFFF); };
    u16(0x8FFF);      // no peer yet (0xFFF), sent time follows
    u16(0);           // sent time
    d.push_back(0x82);  // CONNECT, acknowledge
    d.push_back(0xFF);  // channel
    u16(1);           // reliable sequence number
    u16(0);           // outgoing peer id
    d.push_back(0xFF), d.push_back(0xFF);  // session ids
    u32(1400);        // MTU
    u32(32768);       // window size
    u32(2);           // channels
    u32(0), u32(0);   // bandwidths
    u32(5000), u32(2), u32(2);  // throttle
    u32(connectId);
    u32(0);           // data
    return d;
}

// Connection requests that are never followed up, from one address: the host's slots are freed
// within seconds and a burst holds only two of them, so a guest gets in straight after.
TEST_F(PeerTransportTest, GuestGetsInStraightAfterABurstOfConnectionRequests) {
    const int udp = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(udp, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(uint16_t(port));
    uint32_t connectId = 1;
    for (const int burst : {16, 64}) {  // the host's 16 slots of old; twice its 32 of now
        SCOPED_TRACE(burst);
        for (int i = 0; i < burst; ++i) {
            const std::vector<uint8_t> d = ConnectDatagram(connectId++);
            ASSERT_EQ(d.size(), 52u);
            ASSERT_EQ(sendto(udp, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to), 52);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the host has read them
        auto guest = Join(("GUEST" + std::to_string(burst)).c_str());
        EXPECT_NE(guest->LocalId(), 0u);
    }
    close(udp);
}

// A raw ENet end on 127.0.0.1 that speaks the transport's control messages itself.
struct RawEnd {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;

    explicit RawEnd(bool listening) {
        enet_initialize();
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        host = enet_host_create(listening ? &address : nullptr, 1, 2, 0, 0);
    }
    ~RawEnd() {
        if (host) enet_host_destroy(host);
    }
    // Services the host until an event satisfies pred (a received packet is then the caller's) or
    // the limit passes.
    template <class Pred>
    bool Await(Pred pred, ENetEvent& event, int limitMs = 3000) {
        for (int waited = 0; waited < limitMs; waited += 10) {
            if (enet_host_service(host, &event, 10) <= 0) continue;
            if (event.type == ENET_EVENT_TYPE_CONNECT) peer = event.peer;
            if (pred(event)) return true;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        }
        return false;
    }
    bool AwaitReceive(int limitMs = 3000) {
        ENetEvent event{};
        if (!Await([](const ENetEvent& e) { return e.type == ENET_EVENT_TYPE_RECEIVE; }, event, limitMs)) return false;
        enet_packet_destroy(event.packet);
        return true;
    }
    // Services for a while; true once everything sent reliably was acknowledged.
    bool AllAcknowledged(int limitMs) {
        ENetEvent event{};
        for (int waited = 0; waited < limitMs; waited += 10) {
            if (peer->reliableDataInTransit == 0 && enet_list_empty(&peer->outgoingCommands)) return true;
            if (enet_host_service(host, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
        }
        return false;
    }
    void Send(const std::vector<uint8_t>& bytes) {
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host);
    }
};

// Control messages as the transport lays them out: type, little-endian ids, length-prefixed names.
struct Control {
    std::vector<uint8_t> bytes;
    Control& U8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    Control& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Control& Name(const std::string& name) {
        U8(uint8_t(name.size()));
        bytes.insert(bytes.end(), name.begin(), name.end());
        return *this;
    }
};

TEST(PeerTransportGuest, ItsHostIsNotRemovedByAMessage) {
    RawEnd host(true);
    ASSERT_NE(host.host, nullptr);
    Member guest;
    platform::PeerResult joined = platform::PeerResult::NoAnswer;
    std::thread connecting([&] { joined = guest.transport->Connect("127.0.0.1", host.host->address.port, "GUEST"); });
    const bool greeted = host.AwaitReceive();
    if (greeted) host.Send(Control().U8(2).U32(2).U8(2).U32(1).Name("HOST").U32(2).Name("GUEST").bytes);
    connecting.join();
    ASSERT_TRUE(greeted);
    ASSERT_EQ(joined, PeerResult::Ok);

    host.Send(Control().U8(5).U32(1).bytes);                 // "remove the host"
    host.Send(Control().U8(4).U32(3).Name("LATER").bytes);   // then a newcomer, to know both arrived
    ASSERT_TRUE(WaitUntil([&] {
        host.AllAcknowledged(10);
        return guest.events.Has(PeerMessageKind::CreatePlayer, 3);
    }));
    EXPECT_FALSE(guest.events.Has(PeerMessageKind::DestroyPlayer, 1));
    EXPECT_EQ(guest.Players(), (std::vector<uint32_t>{1, 2, 3}));
}

// No message of ours is longer than a few hundred bytes: a greeted guest's longer one is refused
// (never acknowledged) rather than gathered by the host.
TEST_F(PeerTransportTest, HostRefusesAMessageLongerThanAnyOfOurs) {
    RawEnd stranger(false);
    ASSERT_NE(stranger.host, nullptr);
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = uint16_t(port);
    stranger.peer = enet_host_connect(stranger.host, &address, 2, 0);
    ENetEvent event{};
    ASSERT_TRUE(stranger.Await([](const ENetEvent& e) { return e.type == ENET_EVENT_TYPE_CONNECT; }, event));
    Control hello;
    hello.U8(1);
    for (uint8_t b : kApplication) hello.U8(b);
    stranger.Send(hello.Name("STRANGER").bytes);
    ASSERT_TRUE(stranger.AwaitReceive()) << "welcomed";

    stranger.Send(std::vector<uint8_t>(400, 0x55));
    EXPECT_TRUE(stranger.AllAcknowledged(3000)) << "a message of our size is taken";
    stranger.Send(std::vector<uint8_t>(64 * 1024, 0x55));
    EXPECT_FALSE(stranger.AllAcknowledged(1000)) << "64 KiB is not";
}

}  // namespace
