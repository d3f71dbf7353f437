// Delivery tests: reliable order, sequenced freshness, large messages, time stamps and refused sends.
#include "kits/net/BitStream.h"
#include "kits/net/MessageIdentifiers.h"
#include "kits/net/RakPeerInterface.h"
#include "kits/net/tests/PeerTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavix::net;
using namespace tavix::net::testing;

namespace {

// Sends messages over a connected pair of peers and checks what arrives against what each kind of
// delivery promises. Most messages hold an identifier byte and a sequence number, written and read
// by a matching pair of helpers, so the collected numbers reveal loss, repeats and wrong order.
// The fixture connects a new client and server before each test, and the broadcast test adds a
// third peer. Refused sends are judged at the sender, by the return value and a counter.
constexpr uint8_t kTestMessage = 200;  // any identifier above the kit's own

// Gives five bytes, the number with its high byte first: 7 becomes 200, 0, 0, 0, 7.
BitStream Numbered(uint32_t sequence) {
    BitStream stream;
    stream.Write(kTestMessage);
    stream.Write(sequence);
    return stream;
}

uint32_t SequenceOf(const Received& message) {
    BitStream stream(message.data.data(), message.data.size());
    uint8_t identifier = 0;
    uint32_t sequence = 0;
    // Read only to move past the identifier; the order must match the one in Numbered.
    stream.Read(identifier);
    stream.Read(sequence);
    return sequence;
}

// Takes test messages until `count` arrived, the last sequence number arrived, or the time runs out.
std::vector<uint32_t> CollectSequences(RakPeerInterface& peer, size_t count, uint32_t last, int timeoutMs) {
    std::vector<uint32_t> sequences;
    const RakNetTime end = GetTime() + static_cast<RakNetTime>(timeoutMs);
    while (sequences.size() < count && GetTime() < end) {
        // Waits in steps of 50 ms so that the overall time limit is checked again even when
        // nothing arrives.
        const auto message = WaitForMessage(peer, kTestMessage, 50);
        if (!message) continue;
        sequences.push_back(SequenceOf(*message));
        // With unreliable delivery some numbers may be missing and count is never reached; the
        // last number shows that nothing newer will follow.
        if (sequences.back() == last) break;
    }
    return sequences;
}

void SendNumbered(RakPeerInterface& from, const SystemAddress& to, uint32_t count, PacketReliability reliability,
                  char channel) {
    for (uint32_t i = 0; i < count; ++i) {
        const BitStream message = Numbered(i);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(from.Send(&message, HIGH_PRIORITY, reliability, channel, to, false));
    }
}

class Delivery : public ::testing::Test {
protected:
    void SetUp() override {
        server = StartPeer();
        client = StartPeer();
        // If this fails, the test body is skipped, so tests can rely on a live connection.
        ASSERT_TRUE(ConnectPair(*client, *server));
    }
    PeerHandle server, client;
};

}  // namespace

TEST_F(Delivery, ReliableOrderedMessagesArriveCompleteAndInOrder) {
    constexpr uint32_t kCount = 3000;
    SendNumbered(*client, AddressOf(*server), kCount, RELIABLE_ORDERED, 3);
    const std::vector<uint32_t> sequences = CollectSequences(*server, kCount, kCount - 1, 20000);
    // Must hold before the loop below indexes up to kCount - 1.
    ASSERT_EQ(sequences.size(), kCount);
    for (uint32_t i = 0; i < kCount; ++i) ASSERT_EQ(sequences[i], i);
}

TEST_F(Delivery, UnreliableSequencedNeverArriveOlderAfterNewer) {
    constexpr uint32_t kCount = 2000;
    SendNumbered(*client, AddressOf(*server), kCount, UNRELIABLE_SEQUENCED, 1);
    const std::vector<uint32_t> sequences = CollectSequences(*server, kCount, kCount - 1, 3000);
    // Without this an empty result would pass, as the loop below would have nothing to compare.
    ASSERT_FALSE(sequences.empty());
    // Gaps are allowed, repeats and steps back are not: 0, 4, 9 passes, while 0, 4, 4 and 0, 4, 3
    // fail.
    for (size_t i = 1; i < sequences.size(); ++i) ASSERT_GT(sequences[i], sequences[i - 1]);
}

TEST_F(Delivery, LargeMessageArrivesWhole) {
    // 102400 bytes are more than one UDP datagram can carry, so the message has to be split and
    // put together again.
    std::vector<uint8_t> bytes(100 * 1024);
    // The pattern repeats every 251 bytes, which does not line up with power-of-two block sizes,
    // so swapped or shifted pieces show up in the comparison.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 % 251);
    // Set after the pattern is filled in, since the wait below looks for this first byte.
    bytes[0] = kTestMessage;
    ASSERT_TRUE(client->Send(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), HIGH_PRIORITY,
                             RELIABLE_ORDERED, 0, AddressOf(*server), false));
    const auto message = WaitForMessage(*server, kTestMessage, 10000);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->data, bytes);
}

TEST_F(Delivery, TimeStampedMessageCarriesIdentifierAtByteNineAndTheSendersTime) {
    const RakNetTime sent = GetTime();
    BitStream message;
    message.Write(static_cast<uint8_t>(ID_TIMESTAMP));
    message.Write(static_cast<uint64_t>(sent));
    message.Write(kTestMessage);
    message.Write(uint16_t{0xBEEF});
    ASSERT_TRUE(client->Send(&message, HIGH_PRIORITY, RELIABLE_ORDERED, 0, AddressOf(*server), false));
    const auto received = WaitForMessage(*server, ID_TIMESTAMP);
    ASSERT_TRUE(received);
    // 1 byte of identifier, 8 of time, 1 of inner identifier and 2 of payload make 12, which puts
    // the inner identifier at index 9.
    ASSERT_EQ(received->data.size(), 12u);
    EXPECT_EQ(received->data[9], kTestMessage);
    uint64_t stamp = 0;
    for (int i = 1; i <= 8; ++i) stamp = (stamp << 8) | received->data[i];
    EXPECT_EQ(stamp, sent);
    EXPECT_EQ(received->data[10], 0xBE);
    EXPECT_EQ(received->data[11], 0xEF);
}

TEST_F(Delivery, BroadcastSkipsTheGivenAddress) {
    PeerHandle other = StartPeer();
    ASSERT_TRUE(ConnectPair(*other, *server));
    const BitStream message = Numbered(7);
    // To every connection but the client.
    ASSERT_TRUE(server->Send(&message, HIGH_PRIORITY, RELIABLE_ORDERED, 0, AddressOf(*client), true));
    const auto atOther = WaitForMessage(*other, kTestMessage);
    ASSERT_TRUE(atOther);
    EXPECT_EQ(SequenceOf(*atOther), 7u);
    // The second message went to both: the client's first test message is it, so the first never reached it.
    const BitStream toAll = Numbered(8);
    // The unassigned address leaves nobody out. Both messages use ordered channel 0, so a 7 sent
    // to the client would have arrived before this 8.
    ASSERT_TRUE(server->Send(&toAll, HIGH_PRIORITY, RELIABLE_ORDERED, 0, UNASSIGNED_SYSTEM_ADDRESS, true));
    const auto atClient = WaitForMessage(*client, kTestMessage);
    ASSERT_TRUE(atClient);
    EXPECT_EQ(SequenceOf(*atClient), 8u);
}

TEST_F(Delivery, RefusedSends) {
    const BitStream message = Numbered(1);
    struct RefusedCase {
        const char* name;
        char channel;
        SystemAddress address;
    };
    // The server's own address with the port moved by one, so only the port tells it from the
    // connected peer.
    SystemAddress stranger = AddressOf(*server);
    stranger.port = static_cast<uint16_t>(stranger.port + 1);
    // Channels run from 0 to 31, so 32 and -1 are the nearest values outside on either side.
    const RefusedCase cases[] = {
        {"channel past the last", 32, AddressOf(*server)},
        {"negative channel", -1, AddressOf(*server)},
        {"not connected to the address", 0, stranger},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(client->Send(&message, HIGH_PRIORITY, RELIABLE_ORDERED, c.channel, c.address, false));
    }
    EXPECT_FALSE(client->Send(nullptr, 0, HIGH_PRIORITY, RELIABLE, 0, AddressOf(*server), false));

    // Above the documented size: refused and counted, never sent.
    const std::vector<char> oversize(kMaximumMessageBytes + 1, 'x');
    EXPECT_FALSE(client->Send(oversize.data(), static_cast<int>(oversize.size()), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                              AddressOf(*server), false));
    // Exactly 1: the refusals above for channel, address and missing data don't count as oversize.
    EXPECT_EQ(client->GetStatistics().oversizeMessagesDropped, 1u);
}
