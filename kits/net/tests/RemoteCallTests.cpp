// Remote call tests: calls by name with their bits, sender and time stamp; errors; relayed calls; name limits.
#include "kits/net/BitStream.h"
#include "kits/net/KitFrames.h"
#include "kits/net/MessageIdentifiers.h"
#include "kits/net/RakPeerInterface.h"
#include "kits/net/tests/PeerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavix::net;
using namespace tavix::net::testing;

namespace {

// Handlers run on the thread that calls Receive: the test's own.
struct CallRecord {
    // Zero means no call has run yet, which is what WaitForCall polls for. A test that waits for a
    // second call must clear the record in between.
    int calls = 0;
    // The call's bits packed from the top of each byte, copied because the parameters belong to
    // the running call.
    std::vector<uint8_t> bits;
    uint32_t bitCount = 0;
    SystemAddress sender;
    RakNetTime timestamp = 0;
    std::string name;
    // Kept for comparison with the receiving peer; it is not owned.
    RakPeerInterface* recipient = nullptr;
};
// The handler gets nothing but the call's parameters, so it can reach its record only at file
// scope.
CallRecord lastCall;

void RecordCall(RPCParameters* parameters) {
    ++lastCall.calls;
    lastCall.bitCount = parameters->numberOfBitsOfData;
    // The bit count is rounded up to whole bytes: 13 bits give (13 + 7) / 8 = 2 bytes, and 0 bits
    // give an empty range.
    lastCall.bits.assign(parameters->input, parameters->input + (parameters->numberOfBitsOfData + 7) / 8);
    lastCall.sender = parameters->sender;
    lastCall.timestamp = parameters->remoteTimestamp;
    lastCall.name = parameters->functionName;
    lastCall.recipient = parameters->recipient;
}

class RemoteCall : public ::testing::Test {
protected:
    void SetUp() override {
        // The record outlives a single test, so what an earlier test left there must be cleared
        // before this one counts calls.
        lastCall = CallRecord{};
        server = StartPeer();
        client = StartPeer();
        // A fatal failure here keeps the test body from running on peers that are not connected.
        ASSERT_TRUE(ConnectPair(*client, *server));
        // 13 bits: 0xA5 whole, then the low 5 bits of 0x13.
        const uint8_t value[2] = {0xA5, 0x13};
        arguments.WriteBits(value, 13);
    }
    // Receive runs calls itself; polls until one ran.
    bool WaitForCall(int timeoutMs = 5000) {
        const RakNetTime end = GetTime() + static_cast<RakNetTime>(timeoutMs);
        // A call that ran leaves its trace in lastCall, not in the returned packet, so the loop
        // watches the counter. Other messages that come up meanwhile are released unread.
        while (lastCall.calls == 0 && GetTime() < end) {
            if (Packet* packet = server->Receive()) server->DeallocatePacket(packet);
            else RakSleep(1);
        }
        return lastCall.calls > 0;
    }
    // Members are destroyed in reverse order, so the client goes down before the server.
    PeerHandle server, client;
    BitStream arguments;
};

}  // namespace

TEST_F(RemoteCall, RegisteredNameGetsBitsCountSenderAndTimeStamp) {
    // The name is looked up when the call is handled on the receiving side, so it has to be
    // registered before WaitForCall starts to receive.
    ASSERT_TRUE(server->RegisterAsRemoteProcedureCall("OnScore", RecordCall));
    RakNetTime stamp = GetTime();
    ASSERT_TRUE(client->RPC("OnScore", &arguments, HIGH_PRIORITY, RELIABLE_ORDERED, 0, AddressOf(*server), false, &stamp));
    ASSERT_TRUE(WaitForCall());
    EXPECT_EQ(lastCall.calls, 1);
    EXPECT_EQ(lastCall.name, "OnScore");
    EXPECT_EQ(lastCall.bitCount, 13u);
    // The last five bits, 10011, sit at the top of the second byte and the three unused bits below
    // them are 0: 10011000 is 0x98.
    EXPECT_EQ(lastCall.bits, (std::vector<uint8_t>{0xA5, 0x98}));  // 10100101 10011 as sent
    EXPECT_EQ(lastCall.sender, AddressOf(*client));
    EXPECT_EQ(lastCall.timestamp, stamp);
    EXPECT_EQ(lastCall.recipient, server.get());

    // Without a time stamp the handler sees 0.
    lastCall = CallRecord{};
    // The cleared record matters here: with the first call still counted, WaitForCall would return
    // at once and the checks would read old values. Null arguments arrive as a call with 0 bits.
    ASSERT_TRUE(client->RPC("OnScore", nullptr, HIGH_PRIORITY, RELIABLE_ORDERED, 0, AddressOf(*server), false, nullptr));
    ASSERT_TRUE(WaitForCall());
    EXPECT_EQ(lastCall.bitCount, 0u);
    EXPECT_EQ(lastCall.timestamp, 0u);
}

// Receiving without running calls leaves their bytes in the test's hands, so the same call can be
// handled before and after its name is registered, and once more cut short.
TEST_F(RemoteCall, ReceiveIgnoreRPCHandsCallsOutAndUnregisteredNamesGiveAnError) {
    RakNetTime stamp = 1234;
    ASSERT_TRUE(client->RPC("Missing", &arguments, HIGH_PRIORITY, RELIABLE_ORDERED, 0, AddressOf(*server), false, &stamp));
    const auto stamped = WaitForMessage(*server, ID_TIMESTAMP, 5000, true);
    ASSERT_TRUE(stamped);
    // The time stamp's identifier takes byte 0 and its value the eight bytes after it, so the
    // wrapped call begins at byte 9.
    EXPECT_EQ(stamped->data[9], ID_RPC);
    ASSERT_TRUE(client->RPC("Missing", &arguments, HIGH_PRIORITY, RELIABLE_ORDERED, 0, AddressOf(*server), false, nullptr));
    const auto call = WaitForMessage(*server, ID_RPC, 5000, true);
    ASSERT_TRUE(call);
    const char* error = server->HandleRPCPacket(reinterpret_cast<const char*>(call->data.data()),
                                                static_cast<int>(call->data.size()), call->from);
    ASSERT_NE(error, nullptr);
    // The error names the function that was not found, quoted.
    EXPECT_NE(std::string(error).find("'Missing'"), std::string::npos);

    // Once registered, the same bytes run and answer none.
    ASSERT_TRUE(server->RegisterAsRemoteProcedureCall("Missing", RecordCall));
    // The received copy owns its bytes, so they can be replayed long after the packet was
    // released.
    EXPECT_EQ(server->HandleRPCPacket(reinterpret_cast<const char*>(call->data.data()),
                                      static_cast<int>(call->data.size()), call->from),
              nullptr);
    EXPECT_EQ(lastCall.calls, 1);
    // A time-stamped call handed back whole runs the same way and carries its stamp.
    EXPECT_EQ(server->HandleRPCPacket(reinterpret_cast<const char*>(stamped->data.data()),
                                      static_cast<int>(stamped->data.size()), stamped->from),
              nullptr);
    EXPECT_EQ(lastCall.timestamp, 1234u);
    // Truncated bytes are an error, not a call.
    EXPECT_NE(server->HandleRPCPacket(reinterpret_cast<const char*>(call->data.data()),
                                      static_cast<int>(call->data.size() - 1), call->from),
              nullptr);
    // Two calls ran: the bare one and the time-stamped one. The unregistered and the truncated
    // attempts never reached the handler.
    EXPECT_EQ(lastCall.calls, 2);
}

// The call is sent to the server's address, while the separate target names the peer it is finally
// meant for. Passing an address where the other tests pass false selects this relayed form.
TEST_F(RemoteCall, RelayedCallReachesTheProxyWithPrefixAndTarget) {
    SystemAddress target;
    target.SetIPv4HostOrder(0x0A000102);  // 10.0.1.2
    target.port = 25000;
    // The server plays the proxy here.
    ASSERT_TRUE(client->RPC("OnRelay", &arguments, HIGH_PRIORITY, RELIABLE_ORDERED, 0, AddressOf(*server), target, nullptr));
    const auto relayed = WaitForMessage(*server, ID_RELAY_PREFIX, 5000, true);
    ASSERT_TRUE(relayed);
    // There must be at least one byte behind the seven-byte prefix, or the slices below would have
    // no call to work on.
    ASSERT_GT(relayed->data.size(), 7u);
    // The target: its IPv4 bytes inverted in network order, then the port big-endian.
    const std::vector<uint8_t> prefix(relayed->data.begin(), relayed->data.begin() + 7);
    EXPECT_EQ(prefix, (std::vector<uint8_t>{134, 0xF5, 0xFF, 0xFE, 0xFD, 0x61, 0xA8}));
    // The call itself starts at byte 7, as the proxy hands it on.
    ASSERT_TRUE(server->RegisterAsRemoteProcedureCall("OnRelay", RecordCall));
    EXPECT_EQ(server->HandleRPCPacket(reinterpret_cast<const char*>(relayed->data.data() + 7),
                                      static_cast<int>(relayed->data.size() - 7), relayed->from),
              nullptr);
    EXPECT_EQ(lastCall.name, "OnRelay");
    EXPECT_EQ(lastCall.bitCount, 13u);
}

// Tests both sides of the boundary: a name of exactly the limit registers, is sent and arrives
// whole, while one character more is refused by the registering side and the calling side alike.
// An empty name cannot be registered either.
TEST_F(RemoteCall, NamesAboveTheLimitAreRefused) {
    const std::string longest(kMaximumRPCNameLength, 'n');
    const std::string tooLong(kMaximumRPCNameLength + 1, 'n');
    EXPECT_TRUE(server->RegisterAsRemoteProcedureCall(longest.c_str(), RecordCall));
    EXPECT_FALSE(server->RegisterAsRemoteProcedureCall(tooLong.c_str(), RecordCall));
    EXPECT_FALSE(server->RegisterAsRemoteProcedureCall("", RecordCall));
    EXPECT_FALSE(client->RPC(tooLong.c_str(), &arguments, HIGH_PRIORITY, RELIABLE, 0, AddressOf(*server), false, nullptr));
    ASSERT_TRUE(client->RPC(longest.c_str(), &arguments, HIGH_PRIORITY, RELIABLE, 0, AddressOf(*server), false, nullptr));
    ASSERT_TRUE(WaitForCall());
    EXPECT_EQ(lastCall.name, longest);
}

TEST(KitFrames, DecodersRejectMalformedBytes) {
    std::vector<uint8_t> call;
    const uint8_t bits[1] = {0xF0};
    ASSERT_TRUE(EncodeRPCMessage("Go", bits, 4, nullptr, call));
    // The layout is the identifier 11, the name's length and characters without a terminator, the
    // bit count as four big-endian bytes, then the bits rounded up to a byte. Four bits therefore
    // take one byte.
    EXPECT_EQ(call, (std::vector<uint8_t>{11, 2, 'G', 'o', 0, 0, 0, 4, 0xF0}));
    struct BadCase {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The cases are mostly variations on the valid message above. Nine bits need two bytes where
    // one is present. The huge count would wrap to 6 if 7 were added to it in 32 bits, so it shows
    // that the rounding does not hide the missing bytes. A surplus byte is refused too: the length
    // must match exactly.
    const BadCase rpcCases[] = {
        {"empty", {}},
        {"not a call", {12, 2, 'G', 'o', 0, 0, 0, 4, 0xF0}},
        {"empty name", {11, 0, 0, 0, 0, 0}},
        {"name past the end", {11, 9, 'G', 'o'}},
        {"bit count past the bytes", {11, 2, 'G', 'o', 0, 0, 0, 9, 0xF0}},
        {"huge bit count", {11, 2, 'G', 'o', 0xFF, 0xFF, 0xFF, 0xFF, 0xF0}},
        {"trailing bytes", {11, 2, 'G', 'o', 0, 0, 0, 4, 0xF0, 0}},
        {"short time stamp", {27, 0, 0, 0}},
    };
    for (const BadCase& c : rpcCases) {
        SCOPED_TRACE(c.name);
        RPCMessage message;
        EXPECT_FALSE(DecodeRPCMessage(c.bytes.data(), c.bytes.size(), message));
    }
    // A control frame starts with its kind. The hello case promises five password bytes after the
    // eight-byte guid and carries one.
    const BadCase controlCases[] = {
        {"empty", {}},
        {"unknown kind", {9}},
        {"hello password past the end", {1, 0, 0, 0, 0, 0, 0, 0, 1, 5, 'a'}},
        {"accept too short", {2, 0, 0, 0}},
        {"reject with a foreign reason", {3, 14}},
    };
    for (const BadCase& c : controlCases) {
        SCOPED_TRACE(c.name);
        ControlFrame frame;
        EXPECT_FALSE(DecodeControlFrame(c.bytes.data(), c.bytes.size(), frame));
    }
    struct UnconnectedCase {
        const char* name;
        std::vector<uint8_t> bytes;
        // The expected answer; accepted frames are also checked for their time and encoded back.
        bool ok;
    };
    // An accepted frame has 15 bytes: a five-byte prefix, the kind (1 or 28), a flag of 0 or 1,
    // and the time as eight big-endian bytes.
    const UnconnectedCase unconnectedCases[] = {
        {"ping", {0x7F, 0xFF, 'T', 'v', 'x', 1, 1, 0, 0, 0, 0, 0, 0, 0x12, 0x34}, true},
        {"pong", {0x7F, 0xFF, 'T', 'v', 'x', 28, 0, 0, 0, 0, 0, 0, 0, 0x12, 0x34}, true},
        {"other kind", {0x7F, 0xFF, 'T', 'v', 'x', 2, 0, 0, 0, 0, 0, 0, 0, 0x12, 0x34}, false},
        {"flag above 1", {0x7F, 0xFF, 'T', 'v', 'x', 1, 2, 0, 0, 0, 0, 0, 0, 0x12, 0x34}, false},
        {"short", {0x7F, 0xFF, 'T', 'v', 'x', 1, 0, 0}, false},
    };
    for (const UnconnectedCase& c : unconnectedCases) {
        SCOPED_TRACE(c.name);
        UnconnectedFrame frame;
        EXPECT_EQ(DecodeUnconnectedFrame(c.bytes.data(), c.bytes.size(), frame), c.ok);
        if (c.ok) {
            EXPECT_EQ(frame.time, 0x1234u);
            // Encoding back to identical bytes shows that the kind and the flag survived decoding
            // as well as the time.
            EXPECT_EQ(EncodeUnconnectedFrame(frame), c.bytes);
        }
    }

    ControlFrame hello;
    // Eight different bytes make a wrong byte order show up in the encoded frame.
    hello.guid = 0x0102030405060708ull;
    hello.password = "pw";
    const std::vector<uint8_t> helloBytes = EncodeControlFrame(hello);
    EXPECT_EQ(helloBytes, (std::vector<uint8_t>{1, 1, 2, 3, 4, 5, 6, 7, 8, 2, 'p', 'w'}));
    ControlFrame decoded;
    ASSERT_TRUE(DecodeControlFrame(helloBytes.data(), helloBytes.size(), decoded));
    EXPECT_EQ(decoded.guid, hello.guid);
    EXPECT_EQ(decoded.password, "pw");
}
