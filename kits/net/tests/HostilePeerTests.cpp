// Hostile peer tests: what the peer does with peers that forge its own messages or hold connections without ever
// saying hello.
#include "kits/net/MessageIdentifiers.h"
#include "kits/net/RakPeerInterface.h"
#include "kits/net/tests/PeerTestSupport.h"

#include <gtest/gtest.h>

#include <enet/enet.h>

#include <vector>

using namespace tavix::net;
using namespace tavix::net::testing;

TEST(HostilePeer, PayloadsStartingWithAKitIdentifierAreDroppedAndCounted) {
    PeerHandle server = StartPeer();
    PeerHandle client = StartPeer();
    ASSERT_TRUE(ConnectPair(*client, *server));
    const uint8_t kitIdentifiers[] = {ID_INTERNAL_PING, ID_PING, ID_CONNECTION_REQUEST_ACCEPTED,
                                      ID_CONNECTION_ATTEMPT_FAILED, ID_ALREADY_CONNECTED, ID_NEW_INCOMING_CONNECTION,
                                      ID_NO_FREE_INCOMING_CONNECTIONS, ID_DISCONNECTION_NOTIFICATION,
                                      ID_CONNECTION_LOST, ID_RSA_PUBLIC_KEY_MISMATCH, ID_CONNECTION_BANNED,
                                      ID_INVALID_PASSWORD, ID_MODIFIED_PACKET, ID_PONG};
    std::vector<std::vector<uint8_t>> forged;
    for (uint8_t identifier : kitIdentifiers) forged.push_back({identifier, 1, 2, 3});
    // Behind a time stamp too.
    forged.push_back({ID_TIMESTAMP, 0, 0, 0, 0, 0, 0, 0, 5, ID_DISCONNECTION_NOTIFICATION});
    // What is not the kit's passes: an RPC-like first byte, a short time stamp, the engine's identifiers.
    const std::vector<std::vector<uint8_t>> passed = {{ID_TIMESTAMP, 0, 0, 0, 1}, {131, 0, 0, 0, 1}, {200}};
    for (const auto& bytes : forged)
        ASSERT_TRUE(client->Send(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
                                 HIGH_PRIORITY, RELIABLE_ORDERED, 0, AddressOf(*server), false));
    for (const auto& bytes : passed)
        ASSERT_TRUE(client->Send(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
                                 HIGH_PRIORITY, RELIABLE_ORDERED, 0, AddressOf(*server), false));
    std::vector<Received> before;
    const auto marker = WaitForMessage(*server, 200, 5000, true, &before);
    ASSERT_TRUE(marker.has_value());
    ASSERT_EQ(before.size(), passed.size() - 1);
    for (size_t i = 0; i + 1 < passed.size(); ++i) EXPECT_EQ(before[i].data, passed[i]);
    EXPECT_EQ(server->GetStatistics().forgedKitMessagesDropped, forged.size());
    // The kit's own word still arrives: the client leaves with notice.
    client->CloseConnection(AddressOf(*server), true);
    EXPECT_TRUE(WaitForMessage(*server, ID_DISCONNECTION_NOTIFICATION).has_value());
}

namespace {

// A transport of our own that opens silent connections (no hello) to a peer and counts their ends.
struct SilentFlood {
    ENetHost* raw = nullptr;
    size_t connected = 0;
    size_t closed = 0;

    SilentFlood(const SystemAddress& target, size_t count) {
        raw = enet_host_create(nullptr, count, kNumberOfOrderedStreams + 1, 0, 0);
        ENetAddress address{};
        address.host = target.binaryAddress;
        address.port = target.port;
        for (size_t i = 0; raw != nullptr && i < count; ++i) enet_host_connect(raw, &address, kNumberOfOrderedStreams + 1, 0);
    }
    ~SilentFlood() {
        if (raw != nullptr) enet_host_destroy(raw);
    }
    template <typename Condition>
    bool ServiceUntil(Condition condition, int timeoutMs = 5000) {
        const RakNetTime end = GetTime() + static_cast<RakNetTime>(timeoutMs);
        while (!condition() && GetTime() < end) {
            ENetEvent event;
            while (enet_host_service(raw, &event, 2) > 0) {
                if (event.type == ENET_EVENT_TYPE_CONNECT) ++connected;
                if (event.type == ENET_EVENT_TYPE_DISCONNECT) ++closed;
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            }
        }
        return condition();
    }
};

constexpr size_t kSilent = 11;  // more than the connections and every spare slot together

}  // namespace

TEST(HostilePeer, OneAddressHoldsAFewSilentConnections) {
    PeerHandle server = StartPeer(2);
    server->SetHelloWaitTime(60000);  // none of them ends by the wait here
    SilentFlood flood(AddressOf(*server), kSilent);
    ASSERT_NE(flood.raw, nullptr);
    const size_t beyond = kSilent - kMaximumHalfOpenPerAddress;
    ASSERT_TRUE(flood.ServiceUntil([&] { return flood.connected == kSilent && flood.closed == beyond; }))
        << flood.connected << " connected, " << flood.closed << " closed";
    EXPECT_EQ(server->GetStatistics().halfOpenConnectionsClosed, beyond);
    EXPECT_EQ(server->NumberOfConnections(), 0);
}

TEST(HostilePeer, SilentConnectionsAreClosedAfterTheHelloWait) {
    constexpr uint32_t kWaitMs = 300;
    PeerHandle server = StartPeer(2);
    server->SetHelloWaitTime(kWaitMs);
    SilentFlood flood(AddressOf(*server), kSilent);
    ASSERT_NE(flood.raw, nullptr);
    ASSERT_TRUE(flood.ServiceUntil([&] { return flood.connected == kSilent; }));

    // A real player from the same address gets in once the silent ones are gone, within the wait and a retry.
    PeerHandle honest = StartPeer();
    const RakNetTime start = GetTime();
    ASSERT_TRUE(honest->Connect("127.0.0.1", AddressOf(*server).port, nullptr, 0, 0, 12, 100));
    ASSERT_TRUE(WaitForMessage(*honest, ID_CONNECTION_REQUEST_ACCEPTED).has_value());
    EXPECT_LT(GetTime() - start, 2000u + kWaitMs) << "the flood delays a join by the wait, not the old ten seconds";
    EXPECT_TRUE(flood.ServiceUntil([&] { return flood.closed == kSilent; }))
        << flood.closed << " of the silent connections closed";
    EXPECT_EQ(server->GetStatistics().halfOpenConnectionsClosed, kSilent);
    EXPECT_TRUE(WaitForMessage(*server, ID_NEW_INCOMING_CONNECTION).has_value());
    EXPECT_EQ(server->NumberOfConnections(), 1);
}
