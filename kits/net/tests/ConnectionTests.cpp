// Connection tests: every connection outcome over real peers on 127.0.0.1, and the peer's lifetime.
#include "kits/net/BitStream.h"
#include "kits/net/MessageIdentifiers.h"
#include "kits/net/RakPeerInterface.h"
#include "kits/net/tests/PeerTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using namespace tavix::net;
using namespace tavix::net::testing;

namespace {

// Drives real peers on the loopback address through joining, refusal, closing, time-out, shutdown,
// plugins and pings. A test acts on one peer, waits for the message that reports the outcome, and
// then checks the connection state, because a call such as Connect returns before its outcome is
// known. Each row of the outcome table starts its own peers, so no ban, password or connection
// carries over to the next. That a message did not come is checked by draining the queue after an
// event that it would have preceded. Empty messages have no identifier and never match.
bool HasIdentifier(const std::vector<Received>& messages, uint8_t identifier) {
    for (const Received& message : messages)
        if (!message.data.empty() && message.data[0] == identifier) return true;
    return false;
}

}  // namespace

TEST(RakPeer, ConnectionOutcomes) {
    struct OutcomeCase {
        const char* name;
        // A failed ASSERT returns from this function only, so the loop goes on with the next case.
        std::function<void()> run;
    };
    const std::vector<OutcomeCase> cases = {
        {"accepted: 14 at the client, 17 at the server, GUIDs exchanged", [] {
             PeerHandle server = StartPeer(), client = StartPeer();
             server->SetIncomingPassword("secret", 6);
             // True means only that the attempt has started. Whether the server agrees is learned
             // from the message awaited below.
             ASSERT_TRUE(client->Connect("127.0.0.1", AddressOf(*server).port, "secret", 6));
             const auto accepted = WaitForMessage(*client, ID_CONNECTION_REQUEST_ACCEPTED);
             const auto incoming = WaitForMessage(*server, ID_NEW_INCOMING_CONNECTION);
             // Both results are optional values, so they must be checked before they are
             // dereferenced.
             ASSERT_TRUE(accepted && incoming);
             EXPECT_EQ(accepted->from, AddressOf(*server));
             EXPECT_EQ(accepted->guid, server->GetMyGUID());
             EXPECT_EQ(incoming->from, AddressOf(*client));
             EXPECT_EQ(incoming->guid, client->GetMyGUID());
             EXPECT_EQ(incoming->from.systemIndex, 0);  // the server's first connection slot
             EXPECT_TRUE(client->IsConnected(AddressOf(*server)));
             EXPECT_TRUE(server->IsConnected(AddressOf(*client)));
             EXPECT_EQ(server->NumberOfConnections(), 1);
             EXPECT_EQ(server->GetGuidFromSystemAddress(AddressOf(*client)), client->GetMyGUID());
         }},
        {"wrong password: 23, no connection on either side", [] {
             PeerHandle server = StartPeer(), client = StartPeer();
             server->SetIncomingPassword("secret", 6);
             // Same length and a different case in the last letter only, so the comparison must
             // reach the final byte and treat case as significant.
             ASSERT_TRUE(client->Connect("127.0.0.1", AddressOf(*server).port, "secreT", 6));
             ASSERT_TRUE(WaitForMessage(*client, ID_INVALID_PASSWORD));
             EXPECT_FALSE(client->IsConnected(AddressOf(*server)));
             EXPECT_EQ(server->NumberOfConnections(), 0);
             // The server refused before it answered, so a 17 would already be queued.
             EXPECT_FALSE(HasIdentifier(DrainQueued(*server), ID_NEW_INCOMING_CONNECTION));
         }},
        {"a password where none is set is refused too", [] {
             PeerHandle server = StartPeer(), client = StartPeer();
             // The server never sets a password, and a one-byte password does not match none.
             ASSERT_TRUE(client->Connect("127.0.0.1", AddressOf(*server).port, "x", 1));
             EXPECT_TRUE(WaitForMessage(*client, ID_INVALID_PASSWORD));
         }},
        {"second connect while connected: 16", [] {
             PeerHandle server = StartPeer(), client = StartPeer();
             ASSERT_TRUE(ConnectPair(*client, *server));
             // The name differs from the address used for the first connection, so the peer must
             // compare resolved addresses, not the text it was given.
             ASSERT_TRUE(client->Connect("localhost", AddressOf(*server).port, nullptr, 0));
             const auto already = WaitForMessage(*client, ID_ALREADY_CONNECTED);
             ASSERT_TRUE(already);
             EXPECT_EQ(already->from, AddressOf(*server));
             // The repeated request neither adds a connection nor drops the existing one.
             EXPECT_EQ(client->NumberOfConnections(), 1);
         }},
        {"full server: 18", [] {
             // The server has room for one connection, which the first client takes before the
             // second one asks.
             PeerHandle server = StartPeer(1), first = StartPeer(), second = StartPeer();
             ASSERT_TRUE(ConnectPair(*first, *server));
             // The call still succeeds, since the client can't know that the server is full until
             // it answers.
             ASSERT_TRUE(second->Connect("127.0.0.1", AddressOf(*server).port, nullptr, 0));
             EXPECT_TRUE(WaitForMessage(*second, ID_NO_FREE_INCOMING_CONNECTIONS));
             EXPECT_EQ(server->NumberOfConnections(), 1);
             EXPECT_EQ(server->GetMaximumNumberOfPeers(), 1);
         }},
        {"banned address: 22", [] {
             PeerHandle server = StartPeer(), client = StartPeer();
             // The ban is kept by the server alone; the client starts its attempt as usual and
             // learns of the ban from the reply.
             server->AddToBanList("127.0.0.1");
             EXPECT_TRUE(server->IsBanned("127.0.0.1"));
             ASSERT_TRUE(client->Connect("127.0.0.1", AddressOf(*server).port, nullptr, 0));
             EXPECT_TRUE(WaitForMessage(*client, ID_CONNECTION_BANNED));
             server->RemoveFromBanList("127.0.0.1");
             EXPECT_FALSE(server->IsBanned("127.0.0.1"));
             // The same two peers now connect, so the refusal left nothing behind that blocks a
             // later attempt.
             ASSERT_TRUE(client->Connect("127.0.0.1", AddressOf(*server).port, nullptr, 0));
             EXPECT_TRUE(WaitForMessage(*client, ID_CONNECTION_REQUEST_ACCEPTED));
         }},
        {"nobody listening: 15 once the attempts are spent", [] {
             uint16_t silentPort;
             {
                 // The peer ends with this block and releases its port, which leaves a port number
                 // that was valid a moment ago and has no listener.
                 PeerHandle gone = StartPeer();
                 silentPort = AddressOf(*gone).port;
             }
             PeerHandle client = StartPeer();
             // Taken before Connect, so the measured time can't come out shorter than the attempts
             // really took.
             const RakNetTime start = GetTime();
             // The last two arguments are 3 attempts and 100 ms between them, which gives the
             // lower bound of 300 ms below.
             ASSERT_TRUE(client->Connect("127.0.0.1", silentPort, nullptr, 0, 0, 3, 100));
             const auto failed = WaitForMessage(*client, ID_CONNECTION_ATTEMPT_FAILED);
             ASSERT_TRUE(failed);
             EXPECT_GE(GetTime() - start, 300u);  // three attempts, 100 ms apart
             EXPECT_EQ(failed->from.port, silentPort);
             EXPECT_EQ(client->NumberOfConnections(), 0);
         }},
        {"close with notify: 19 on the other side", [] {
             PeerHandle server = StartPeer(), client = StartPeer();
             ASSERT_TRUE(ConnectPair(*client, *server));
             // The second argument asks for a notice to the other side, which can then drop the
             // connection without waiting for its time-out.
             client->CloseConnection(AddressOf(*server), true);
             const auto notice = WaitForMessage(*server, ID_DISCONNECTION_NOTIFICATION);
             ASSERT_TRUE(notice);
             EXPECT_EQ(notice->from, AddressOf(*client));
             EXPECT_EQ(server->NumberOfConnections(), 0);
             EXPECT_FALSE(client->IsConnected(AddressOf(*server)));
         }},
        {"vanished peer: 20 once the time-out passes", [] {
             PeerHandle server = StartPeer(), client = StartPeer();
             // Shortens the time-out to 600 ms so the loss shows up quickly; the 8000 ms wait
             // below leaves ample room for it on a slow machine.
             server->SetTimeoutTime(600);
             ASSERT_TRUE(ConnectPair(*client, *server));
             // Saved now because the client is asked for its address while its socket still
             // exists.
             const SystemAddress clientAddress = AddressOf(*client);
             client->Shutdown(0);  // no notice: the socket just goes away
             const auto lost = WaitForMessage(*server, ID_CONNECTION_LOST, 8000);
             ASSERT_TRUE(lost);
             EXPECT_EQ(lost->from, clientAddress);
             EXPECT_EQ(server->NumberOfConnections(), 0);
         }},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

TEST(RakPeer, LifetimeAndSettings) {
    PeerHandle peer(GetRakPeerInterface());
    EXPECT_FALSE(peer->IsActive());
    // Port 0 lets the system choose a free port; the check that the port is not 0 further down
    // confirms that the chosen one is reported.
    SocketDescriptor descriptor(0, "127.0.0.1");
    EXPECT_FALSE(peer->Startup(0, 30, &descriptor, 1));  // a peer needs a connection to offer
    SocketDescriptor tooLong;
    std::memset(tooLong.hostAddress, 'a', sizeof tooLong.hostAddress);  // no terminator within 32 bytes
    EXPECT_FALSE(peer->Startup(2, 30, &tooLong, 1));
    // The same peer starts after two refused calls, so a failed Startup must leave it in a state
    // from which it can start.
    ASSERT_TRUE(peer->Startup(2, 30, &descriptor, 1));
    EXPECT_TRUE(peer->IsActive());
    EXPECT_EQ(peer->GetInternalID().ToString(false), "127.0.0.1");
    EXPECT_NE(peer->GetInternalID().port, 0);
    EXPECT_NE(peer->GetMyGUID(), UNASSIGNED_RAKNET_GUID);
    // An empty host is refused by the return value at once, unlike the outcomes that arrive as
    // messages.
    EXPECT_FALSE(peer->Connect("", 1000, nullptr, 0));

    // The password: at most 255 bytes, the length tells whether one is set.
    char buffer[300];
    // length works both ways: it goes in as the size of the buffer and comes out as the length of
    // the password.
    int length = sizeof buffer;
    peer->GetIncomingPassword(buffer, &length);
    EXPECT_EQ(length, 0);
    const std::string longPassword(300, 'p');
    peer->SetIncomingPassword(longPassword.data(), 300);
    // The call above left 0 here, so the buffer size has to be set again before the next one.
    length = sizeof buffer;
    peer->GetIncomingPassword(buffer, &length);
    EXPECT_EQ(length, 255);
    EXPECT_EQ(std::string(buffer, 255), longPassword.substr(0, 255));
    // Connect refuses a password that is too long, whereas SetIncomingPassword cuts 300 bytes down
    // to 255.
    EXPECT_FALSE(peer->Connect("127.0.0.1", 1000, longPassword.data(), 300));

    peer->Shutdown(100);
    EXPECT_FALSE(peer->IsActive());
    EXPECT_EQ(peer->Receive(), nullptr);
    // The descriptor asks for port 0 again, so the restart does not depend on the earlier port
    // being free.
    ASSERT_TRUE(peer->Startup(2, 30, &descriptor, 1));  // a peer starts again after a shutdown
    EXPECT_TRUE(peer->IsActive());
}

TEST(RakPeer, ShutdownWithBlockNotifiesPeers) {
    PeerHandle server = StartPeer(), client = StartPeer();
    ASSERT_TRUE(ConnectPair(*client, *server));
    const SystemAddress clientAddress = AddressOf(*client);
    // A block time above 0 gives the notice time to go out. With 0, as in the vanished peer case,
    // the server hears nothing and has to time out.
    client->Shutdown(500);
    const auto notice = WaitForMessage(*server, ID_DISCONNECTION_NOTIFICATION);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->from, clientAddress);
}

namespace {

// Takes every message of one identifier before the caller sees it.
class TakingPlugin : public PluginInterface2 {
public:
    // The parameter hides the counter of the same name here; the counter itself starts at 0 from
    // its own initializer.
    explicit TakingPlugin(uint8_t taken) : takenIdentifier(taken) {}
    void OnAttach(RakPeerInterface* peer) override { attachedTo = peer; }
    void OnDetach() override { attachedTo = nullptr; }
    void Update() override { ++updates; }
    PluginReceiveResult OnReceive(Packet* packet) override {
        // The length is tested first because an empty packet has no first byte to look at.
        if (packet->length == 0 || packet->data[0] != takenIdentifier) return RR_CONTINUE_PROCESSING;
        ++taken;
        // Ends the packet's way to the caller and leaves freeing it to the peer, so the plugin
        // must not free it or keep a pointer to it.
        return RR_STOP_PROCESSING_AND_DEALLOCATE;
    }
    uint8_t takenIdentifier;
    RakPeerInterface* attachedTo = nullptr;
    int updates = 0;
    int taken = 0;
};

}  // namespace

TEST(RakPeer, PluginsSeeMessagesFirstUntilDetached) {
    PeerHandle server = StartPeer(), client = StartPeer();
    TakingPlugin plugin(ID_NEW_INCOMING_CONNECTION);
    server->AttachPlugin(&plugin);
    EXPECT_EQ(plugin.attachedTo, server.get());
    ASSERT_TRUE(client->Connect("127.0.0.1", AddressOf(*server).port, nullptr, 0));
    ASSERT_TRUE(WaitForMessage(*client, ID_CONNECTION_REQUEST_ACCEPTED));
    // The server's 17 was queued before the client heard 14; the plugin takes it, the caller gets nothing.
    EXPECT_TRUE(DrainQueued(*server).empty());
    EXPECT_EQ(plugin.taken, 1);
    EXPECT_GT(plugin.updates, 0);
    // The peer was given a pointer to a local object, so it has to let go of it before that object
    // goes out of scope.
    server->DetachPlugin(&plugin);
    EXPECT_EQ(plugin.attachedTo, nullptr);

    PeerHandle second = StartPeer();
    ASSERT_TRUE(second->Connect("127.0.0.1", AddressOf(*server).port, nullptr, 0));
    // With the plugin detached, the same kind of message reaches the caller again, and the
    // unchanged counter below confirms that the plugin no longer sees it.
    EXPECT_TRUE(WaitForMessage(*server, ID_NEW_INCOMING_CONNECTION));
    EXPECT_EQ(plugin.taken, 1);
}

TEST(RakPeer, UnconnectedPingAndPong) {
    struct PingCase {
        const char* name;
        bool onlyIfAccepting;
        bool fillServer;
        bool expectPong;
    };
    const PingCase cases[] = {
        {"open peer answers", false, false, true},
        {"full peer answers a plain ping", false, true, true},
        {"full peer stays silent when asked to", true, true, false},
    };
    for (const PingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One connection is enough to make the server full. The filler is started in every case
        // but connects only where the case needs a full server.
        PeerHandle server = StartPeer(1), pinger = StartPeer(), filler = StartPeer();
        if (c.fillServer) {
            ASSERT_TRUE(ConnectPair(*filler, *server));
        }
        // Lower bound for the time carried in the pong; both are read from the same clock.
        const RakNetTime before = GetTime();
        ASSERT_TRUE(pinger->Ping("127.0.0.1", AddressOf(*server).port, c.onlyIfAccepting));
        // Silence can be shown only by waiting, so the case without a pong waits a short 300 ms,
        // while an expected pong may take up to 5 s.
        const auto pong = WaitForMessage(*pinger, ID_PONG, c.expectPong ? 5000 : 300);
        ASSERT_EQ(pong.has_value(), c.expectPong);
        if (!pong) {
            EXPECT_TRUE(DrainQueued(*server).empty());  // no 1 either: the ping was not answered
            continue;
        }
        EXPECT_EQ(pong->from, AddressOf(*server));
        // One identifier byte and eight bytes of time.
        ASSERT_EQ(pong->data.size(), 9u);
        uint64_t sentAt = 0;
        // Rebuilds the time with the high byte first: six zero bytes, then 1 and 44, give 1 * 256
        // + 44 = 300.
        for (int i = 1; i <= 8; ++i) sentAt = (sentAt << 8) | pong->data[i];
        EXPECT_GE(sentAt, before);
        EXPECT_LE(sentAt, GetTime());
        // An answered ping is also reported to the server's own caller, with the pinger's address.
        const auto ping = WaitForMessage(*server, ID_PING);
        ASSERT_TRUE(ping);
        EXPECT_EQ(ping->from, AddressOf(*pinger));
        EXPECT_EQ(pinger->NumberOfConnections(), 0);  // a ping connects nobody
    }
}
