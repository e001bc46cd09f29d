// The ENet race transport on 127.0.0.1: who is told what, on which thread, and who is refused.
#include "platform/peer_transport.h"

#include <memory>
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

    // Nothing is sent of a block that is empty or too long.
    const size_t before = alpha->events.Messages().size();
    alpha->transport->SendToAll({});
    alpha->transport->SendToAll(std::vector<uint8_t>(platform::kPeerMaxBlockBytes + 1, 7));
    EXPECT_EQ(alpha->events.Messages().size(), before);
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

}  // namespace
