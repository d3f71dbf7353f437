// Oversize tests: a sender of our own transport pushes a message above the kit's limit; the peer drops and counts
// it without allocating it, and keeps the connection's other channels working.
#include "kits/net/KitFrames.h"
#include "kits/net/MessageIdentifiers.h"
#include "kits/net/RakPeerInterface.h"
#include "kits/net/TransportScan.h"
#include "kits/net/tests/PeerTestSupport.h"

#include <gtest/gtest.h>

#include <enet/enet.h>

#include <vector>

using namespace tavix::net;
using namespace tavix::net::testing;

namespace {

constexpr uint8_t kControlChannel = kNumberOfOrderedStreams;

// Services the raw host and the peer until the condition holds or the time runs out.
template <typename Condition>
bool ServiceUntil(ENetHost* raw, Condition condition, int timeoutMs = 5000) {
    const RakNetTime end = GetTime() + static_cast<RakNetTime>(timeoutMs);
    while (GetTime() < end) {
        if (condition()) return true;
        ENetEvent event;
        while (enet_host_service(raw, &event, 2) > 0)
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
    return condition();
}

}  // namespace

TEST(Oversize, MessageAboveTheLimitIsDroppedAndCountedOnReceipt) {
    PeerHandle server = StartPeer();
    ENetHost* raw = enet_host_create(nullptr, 1, kNumberOfOrderedStreams + 1, 0, 0);
    ASSERT_NE(raw, nullptr);
    ENetAddress address{};
    address.host = AddressOf(*server).binaryAddress;
    address.port = AddressOf(*server).port;
    ENetPeer* peer = enet_host_connect(raw, &address, kNumberOfOrderedStreams + 1, 0);
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(ServiceUntil(raw, [&] { return peer->state == ENET_PEER_STATE_CONNECTED; }));

    ControlFrame hello;
    hello.guid = 42;
    const std::vector<uint8_t> helloBytes = EncodeControlFrame(hello);
    enet_peer_send(peer, kControlChannel, enet_packet_create(helloBytes.data(), helloBytes.size(), ENET_PACKET_FLAG_RELIABLE));
    bool connected = false;
    ASSERT_TRUE(ServiceUntil(raw, [&] {
        if (Packet* packet = server->Receive()) {
            connected = connected || packet->data[0] == ID_NEW_INCOMING_CONNECTION;
            server->DeallocatePacket(packet);
        }
        return connected;
    }));

    std::vector<uint8_t> oversize(kMaximumMessageBytes + 1, 0xAB);
    oversize[0] = 200;
    enet_peer_send(peer, 0, enet_packet_create(oversize.data(), oversize.size(), ENET_PACKET_FLAG_RELIABLE));
    size_t largest = 0;
    EXPECT_TRUE(ServiceUntil(raw, [&] {
        if (Packet* packet = server->Receive()) {
            largest = std::max<size_t>(largest, packet->length);
            server->DeallocatePacket(packet);
        }
        return server->GetStatistics().oversizeMessagesDropped >= 1;
    }));
    // Resent fragments of the same message count once; nothing of it was handed out.
    ServiceUntil(raw, [] { return false; }, 300);
    EXPECT_EQ(server->GetStatistics().oversizeMessagesDropped, 1u);
    EXPECT_EQ(largest, 0u);

    enet_peer_reset(peer);
    enet_host_destroy(raw);
}

TEST(Oversize, ScannerTable) {
    // peer word 0x8001 (sent time, peer 1), sent time, then one fragment command and its 3 data bytes.
    const std::vector<uint8_t> fragment = {
        0x80, 0x01, 0x12, 0x34,
        0x88, 5, 0x00, 0x07,     // fragment (8) to acknowledge (0x80), channel 5, reliable sequence 7
        0x00, 0x07, 0x00, 0x03,  // start sequence 7, 3 data bytes
        0x00, 0x00, 0x00, 0x02,  // two fragments
        0x00, 0x00, 0x00, 0x00,  // fragment 0
        0x00, 0x10, 0x00, 0x01,  // total 1048577 bytes
        0x00, 0x00, 0x00, 0x00,  // offset 0
        1, 2, 3};
    struct ScanCase {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t limit;
        size_t expected;
    };
    std::vector<uint8_t> later = fragment;
    later[19] = 1;  // fragment 1: the message was counted at its first
    std::vector<uint8_t> truncated(fragment.begin(), fragment.begin() + 20);
    std::vector<uint8_t> lyingLength = fragment;
    lyingLength[11] = 0xFF;  // data past the end: the command still counts, the walk stops after it
    std::vector<uint8_t> twoCommands = fragment;
    twoCommands.insert(twoCommands.end(), fragment.begin() + 4, fragment.end());
    const ScanCase cases[] = {
        {"first fragment above the limit", fragment, kMaximumMessageBytes, 1},
        {"within the limit", fragment, kMaximumMessageBytes + 1, 0},
        {"a later fragment", later, kMaximumMessageBytes, 0},
        {"truncated command", truncated, kMaximumMessageBytes, 0},
        {"data length past the end", lyingLength, kMaximumMessageBytes, 1},
        {"two commands", twoCommands, kMaximumMessageBytes, 2},
        {"empty", {}, 0, 0},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        OversizeMessageStart starts[4];
        const size_t found = FindOversizeMessageStarts(c.bytes.data(), c.bytes.size(), c.limit, starts, 4);
        ASSERT_EQ(found, c.expected);
        if (found > 0) {
            EXPECT_EQ(starts[0].peerID, 1);
            EXPECT_EQ(starts[0].channel, 5);
            EXPECT_EQ(starts[0].startSequence, 7);
            EXPECT_EQ(starts[0].totalBytes, kMaximumMessageBytes + 1);
        }
    }
}
