// Hostile peer tests: what the peer does with peers that forge its own messages.
#include "kits/net/MessageIdentifiers.h"
#include "kits/net/RakPeerInterface.h"
#include "kits/net/tests/PeerTestSupport.h"

#include <gtest/gtest.h>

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
