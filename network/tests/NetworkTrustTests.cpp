// Trust tests: every row of the trust table played through a manager's dispatch from each kind of sender, and the
// faults it closes: a client's forged initialisation answer, repeated registrations, forged kit messages.
#include "network/tests/NetworkTestFixture.h"

#include "core/FormatString.h"
#include "kits/net/BitStream.h"
#include "kits/net/MessageIdentifiers.h"
#include "network/NetworkTrust.h"
#include "tests/support/LogCapture.h"

#include <set>

using tavix::net::SystemAddress;

namespace
{
const SystemAddress kPlayer(0x0100007F, 41001);       // registered by its own request first
const SystemAddress kStranger(0x0100007F, 41002);     // no record
const SystemAddress kFacilitator(0x0100007F, 41003);
const SystemAddress kProxy(0x0100007F, 41004);
const SystemAddress kJoinedServer(0x0100007F, 41005);  // the server a joining peer connected to
const SystemAddress kKitSender(0x0100007F, 41006);

void Deliver(NetworkManager& manager, const SystemAddress& sender, std::vector<uint8_t> bytes, bool fromKit)
{
    tavix::net::Packet packet;
    packet.systemAddress = sender;
    packet.data = bytes.data();
    packet.length = static_cast<uint32_t>(bytes.size());
    packet.bitSize = packet.length * 8;
    packet.fromKit = fromKit;
    GetManagerContext().SetManager(kNetworkManagerSlot, &manager);
    manager.DispatchPacket(packet);
}

// The identifier and enough zero bytes for every read of its handler.
std::vector<uint8_t> MessageOf(uint8_t identifier)
{
    std::vector<uint8_t> bytes(48, 0);
    bytes[0] = identifier;
    return bytes;
}

std::vector<uint8_t> Registration()
{
    return {131, 0, 0, 0, 1};
}

// Who sends, and to which peer: the server or a peer joining kJoinedServer.
enum class Situation
{
    Kit,
    Facilitator,
    Proxy,
    Player,
    Stranger,
    JoinedServer
};

struct RowCase
{
    uint8_t identifier;
    std::set<Situation> accepted;  // the senders that are not refused
    bool serverActs;               // whether a server acts on it from an accepted sender (else: ignored there)
};

using enum Situation;
const std::set<Situation> kKitOnly = {Kit};
// Written from the message directions, not from the code's table.
const RowCase kRowCases[] = {
    {1, kKitOnly, true},
    {11, {Player}, true},
    {14, kKitOnly, true}, {15, kKitOnly, true}, {16, kKitOnly, true}, {17, kKitOnly, true}, {18, kKitOnly, true},
    {19, kKitOnly, true}, {20, kKitOnly, true}, {21, kKitOnly, true}, {22, kKitOnly, true}, {23, kKitOnly, true},
    {26, kKitOnly, true}, {28, kKitOnly, true},
    // NAT results: from the facilitator, or handed on (re-addressed) by the punch-through plug-in.
    {69, {Kit, Facilitator}, true}, {71, {Kit, Facilitator}, true}, {73, {Kit, Facilitator}, true},
    {74, {Kit, Facilitator}, true},
    {127, {Player}, true}, {128, {Player}, true},
    {129, {JoinedServer}, false},
    {130, {Player}, true},
    {131, {Stranger, Player, JoinedServer}, true},  // once: the player's repeat is ignored, not refused
    {132, {}, false}, {133, {}, false}, {134, {}, false},
    {135, {Proxy}, true}, {136, {Proxy}, true},
};

const char* NameOf(Situation situation)
{
    switch (situation)
    {
    case Kit: return "the kit";
    case Facilitator: return "the facilitator";
    case Proxy: return "the proxy";
    case Player: return "a player";
    case Stranger: return "a peer without a record";
    case JoinedServer: return "the joined server";
    }
    return "";
}

SystemAddress AddressOf(Situation situation)
{
    switch (situation)
    {
    case Kit: return kKitSender;
    case Facilitator: return kFacilitator;
    case Proxy: return kProxy;
    case Player: return kPlayer;
    case Stranger: return kStranger;
    case JoinedServer: return kJoinedServer;
    }
    return {};
}

// Every refusal says the sender may not send the message; an unknown one is unhandled; the proxy's name the proxy.
bool Refused(const LogCapture& log, uint8_t identifier)
{
    return log.Count("which may not send it") + log.Count(FormatString("Unhandled message %d ", identifier)) +
               log.Count("which is not the proxy server in use; dropped") >
           0;
}
} // namespace

TEST_F(NetworkTest, EveryTrustRowRefusesEverySenderButItsOwn)
{
    LogCapture quiet;  // the sends to addresses without a connection fail, and say so
    // Every row of the code's table has its case here, and no case lacks a row.
    std::set<uint8_t> rows, cases;
    for (const MessageTrust& row : GetMessageTrustTable())
        rows.insert(row.identifier);
    for (const RowCase& c : kRowCases)
        cases.insert(c.identifier);
    EXPECT_EQ(rows, cases);

    NetworkManager* server = MakeManager();
    NetworkManager* joining = MakeManager();
    for (const RowCase& c : kRowCases)
        for (Situation situation : {Kit, Facilitator, Proxy, Player, Stranger, JoinedServer})
        {
            SCOPED_TRACE(FormatString("message %d from %s", c.identifier, NameOf(situation)));
            NetworkManager* target = situation == JoinedServer ? joining : server;
            Use(target);
            target->Disconnect(0, true);
            target->SetDebugLevel(1);
            if (target == server)
            {
                ASSERT_TRUE(server->StartServer(0, 4, "", "127.0.0.1"));
                server->SetFacilitatorAddress(kFacilitator);
                server->SetUseProxy(true);
                server->SetProxyAddress(kProxy);
                Deliver(*server, kPlayer, Registration(), false);
                ASSERT_EQ(server->GetPlayerCount(), 1);
            }
            else
                Deliver(*joining, kJoinedServer, {tavix::net::ID_CONNECTION_REQUEST_ACCEPTED}, true);
            LogCapture log;
            Deliver(*target, AddressOf(situation), MessageOf(c.identifier), situation == Kit);
            const bool accepted = c.accepted.count(situation) > 0;
            EXPECT_EQ(Refused(log, c.identifier), !accepted) << log.All();
            const bool ignored = log.Count(FormatString("Message %d from %s was ignored", c.identifier,
                                                        AddressOf(situation).ToString(true).c_str())) > 0;
            // A joining peer acts only on its server's answer; a server on what its row gives a server.
            const bool acts = target == server ? c.serverActs && !(c.identifier == 131 && situation == Player)
                                               : c.identifier == 129;
            if (accepted)
                EXPECT_EQ(ignored, !acts) << log.All();
            if (!accepted && situation == Player)
                EXPECT_EQ(server->FindPlayerRecord(kPlayer), nullptr) << "a refused player is disconnected";
            if (accepted && situation == Player && c.identifier != 19 && c.identifier != 20)
                EXPECT_NE(server->FindPlayerRecord(kPlayer), nullptr);
        }
}

TEST_F(NetworkTest, InternalRPCRowsRefuseEverySenderButTheirOwn)
{
    LogCapture quiet;  // the sends to addresses without a connection fail, and say so
    // By name: what a server does with it from one of its clients, and a client from its server. A stranger is
    // refused everywhere.
    enum Outcome
    {
        kActs,
        kIgnored,  // an allowed sender, the wrong kind of peer
        kRefused,
    };
    struct RPCCase
    {
        const char* name;
        Outcome fromPlayerAtServer;
        Outcome fromServerAtClient;
    };
    const RPCCase cases[] = {
        {"__RPCNetworkInstantiate", kActs, kActs},
        {"__RPCReceiveViewIDBatch", kRefused, kActs},  // only a server hands batches out
        {"__RPCRequestViewIDBatch", kActs, kIgnored},
        {"__RPCNetworkDestroy", kActs, kActs},
    };
    ASSERT_EQ(GetInternalRPCTrustTable().size(), std::size(cases));
    NetworkManager* server = MakeManager();
    NetworkManager* client = MakeManager();
    for (const RPCCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Use(server);
        server->Disconnect(0, true);
        server->SetDebugLevel(1);
        ASSERT_TRUE(server->StartServer(0, 4, "", "127.0.0.1"));
        Deliver(*server, kPlayer, Registration(), false);
        Use(client);
        client->Disconnect(0, true);
        client->SetDebugLevel(1);
        Deliver(*client, kJoinedServer, {tavix::net::ID_CONNECTION_REQUEST_ACCEPTED}, true);
        Deliver(*client, kJoinedServer, {129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 50, 0, 0, 0, 0}, false);
        ASSERT_TRUE(client->IsClient());

        struct Side
        {
            NetworkManager* manager;
            SystemAddress sender;
            Outcome expected;
        };
        for (const Side& side : {Side{server, kPlayer, c.fromPlayerAtServer}, Side{server, kStranger, kRefused},
                                 Side{client, kJoinedServer, c.fromServerAtClient},
                                 Side{client, kStranger, kRefused}})
        {
            SCOPED_TRACE(side.sender.ToString(true));
            tavix::net::RPCParameters call;
            call.sender = side.sender;
            call.functionName = c.name;
            Use(side.manager);
            LogCapture log;
            const bool accepted = side.manager->AcceptsInternalRPC(call);
            const std::string sender = side.sender.ToString(true);
            EXPECT_EQ(accepted, side.expected == kActs) << log.All();
            EXPECT_EQ(log.Count(FormatString("RPC '%s' from %s, which may not send it", c.name, sender.c_str())),
                      side.expected == kRefused ? 1 : 0);
            EXPECT_EQ(log.Count(FormatString("RPC '%s' from %s was ignored", c.name, sender.c_str())),
                      side.expected == kIgnored ? 1 : 0);
        }
    }
}

TEST_F(NetworkTest, AClientsInitialisationAnswerDoesNotTakeTheServerOver)
{
    LogCapture quiet;  // the sends to addresses without a connection fail, and say so
    AddProbe(MakeGameObject("Listener"), "probe");
    NetworkManager* server = MakeManager();
    Use(server);
    ASSERT_TRUE(server->StartServer(0, 4, "", "127.0.0.1"));
    const SystemAddress honest(0x0100007F, 41010);
    Deliver(*server, honest, Registration(), false);
    Deliver(*server, kPlayer, Registration(), false);
    ASSERT_EQ(server->GetPlayerCount(), 2);
    gProbeEvents.clear();
    LogCapture log;
    // 129 with own player ID 7 and one batch: 22 bytes.
    Deliver(*server, kPlayer, {129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 50, 0, 0, 0, 1, 0}, false);
    EXPECT_TRUE(server->IsServer());
    EXPECT_EQ(server->GetPlayerID(), 0);
    EXPECT_EQ(log.Count("Set player ID to"), 0);
    EXPECT_EQ(log.Count("Message 129 from 127.0.0.1:41001, which may not send it; the connection was closed."), 1)
        << log.All();
    ASSERT_EQ(server->GetPlayerCount(), 1) << "the rule breaker's record went with it";
    EXPECT_EQ(server->GetPlayerRecords()[0].address, honest);
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"probe OnPlayerDisconnected 2"}));
    // Its late departure notice leaves the honest player alone.
    Deliver(*server, kPlayer, {tavix::net::ID_CONNECTION_LOST}, true);
    EXPECT_EQ(server->GetPlayerCount(), 1);
    EXPECT_TRUE(server->IsServer());

    // A joining peer takes the answer only from the server it connected to, and only once.
    NetworkManager* joining = MakeManager();
    Use(joining);
    Deliver(*joining, kJoinedServer, {tavix::net::ID_CONNECTION_REQUEST_ACCEPTED}, true);
    Deliver(*joining, kStranger, {129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 50, 0, 0, 0, 0}, false);
    EXPECT_FALSE(joining->IsClient());
    Deliver(*joining, kJoinedServer, {129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 50, 0, 0, 0, 0}, false);
    EXPECT_TRUE(joining->IsClient());
    Deliver(*joining, kJoinedServer, {129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 50, 0, 0, 0, 0}, false);
    EXPECT_EQ(joining->GetPlayerID(), 3);
    EXPECT_EQ(joining->GetPlayerCount(), 1);
}

TEST_F(NetworkTest, ForgedKitMessagesFromAPeerAreNotActedOn)
{
    LogCapture quiet;  // the sends to addresses without a connection fail, and say so
    AddProbe(MakeGameObject("Listener"), "probe");
    NetworkManager* joining = MakeManager();
    Use(joining);
    Deliver(*joining, kJoinedServer, {tavix::net::ID_CONNECTION_REQUEST_ACCEPTED}, true);
    gProbeEvents.clear();
    // Connection outcomes and NAT results a peer could forge: no script hears a failure.
    for (uint8_t identifier : {15, 16, 18, 21, 22, 23, 69, 71, 73})
    {
        SCOPED_TRACE(static_cast<int>(identifier));
        LogCapture log;
        Deliver(*joining, kJoinedServer, MessageOf(identifier), false);
        EXPECT_EQ(log.Count(FormatString("Message %d from %s, which may not send it", identifier,
                                         kJoinedServer.ToString(true).c_str())),
                  1)
            << log.All();
    }
    EXPECT_TRUE(gProbeEvents.empty());
    // The kit's own word still reaches the scripts.
    Deliver(*joining, kJoinedServer, {tavix::net::ID_CONNECTION_ATTEMPT_FAILED}, true);
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"probe OnFailedToConnect 15"}));
}

TEST_F(NetworkTest, RepeatedRegistrationsMakeOnePlayerAndAFloodIsDisconnectedWithOneLine)
{
    NetworkManager* server = MakeManager();
    Use(server);
    ASSERT_TRUE(server->StartServer(0, 4, "", "127.0.0.1"));
    // A peer of the kit that speaks the hello and then sends what it likes.
    tavix::net::RakPeerInterface* flooder = tavix::net::GetRakPeerInterface();
    const tavix::net::SocketDescriptor socket(0, "127.0.0.1");
    ASSERT_TRUE(flooder->Startup(1, 2, &socket, 1));
    ASSERT_TRUE(flooder->Connect("127.0.0.1", server->GetListenPort(), nullptr, 0, 0, 12, 500));
    bool accepted = false, closed = false;
    auto drain = [&] {
        while (tavix::net::Packet* packet = flooder->Receive())
        {
            accepted = accepted || packet->data[0] == tavix::net::ID_CONNECTION_REQUEST_ACCEPTED;
            closed = closed || packet->data[0] == tavix::net::ID_DISCONNECTION_NOTIFICATION;
            flooder->DeallocatePacket(packet);
        }
    };
    ASSERT_TRUE(PumpUntil({server}, [&] { drain(); return accepted; }));
    const tavix::net::SystemAddress flooderAddress = flooder->GetInternalID();
    ClearSent();
    LogCapture log;
    constexpr int kCopies = 500;
    const uint8_t request[] = {131, 0, 0, 0, 1};
    for (int i = 0; i < kCopies; ++i)
        ASSERT_TRUE(flooder->Send(reinterpret_cast<const char*>(request), sizeof request, tavix::net::HIGH_PRIORITY,
                                  tavix::net::RELIABLE_ORDERED, 0, server->GetPeer()->GetInternalID(), false));
    // The first registers; each repeat is ignored until the bound, and the one past it closes the connection.
    EXPECT_TRUE(PumpUntil({server}, [&] { drain(); return closed; }));
    const uint32_t bound = NetworkManager::kMaxIgnoredMessagesPerPlayer;
    EXPECT_EQ(log.Count(FormatString("Player 1 (%s) sent more than %u messages that are not acted on; the connection "
                                     "was closed.",
                                     flooderAddress.ToString(true).c_str(), bound)),
              1)
        << log.All();
    EXPECT_EQ(server->GetPlayerCount(), 0);
    EXPECT_TRUE(server->IsServer());
    // What came after the close is dropped unread, by the manager or by the kit.
    EXPECT_LE(server->GetDroppedFromClosedPeers(), static_cast<uint64_t>(kCopies - 1 - (bound + 1)));
    EXPECT_EQ(log.Lines().size(), 1u) << log.All();
    EXPECT_EQ(TakeSent(server->GetPeer(), {129}).size(), 1u) << "one initialisation for the one player";
    tavix::net::DestroyRakPeerInterface(flooder);
}

TEST_F(NetworkTest, ARelayedClientsRepeatedRequestIsNoSecondPlayer)
{
    LogCapture quiet;
    NetworkManager* server = MakeManager();
    Use(server);
    ASSERT_TRUE(server->StartServer(0, 4, "", "127.0.0.1"));
    server->SetUseProxy(true);
    server->SetProxyAddress(kProxy);
    // 135, the relayed client's address, then its request: 131, the proxy version, protocol 1, no password.
    tavix::net::BitStream relayed;
    relayed.Write(static_cast<uint8_t>(135));
    relayed.Write(kStranger);
    relayed.Write(static_cast<uint8_t>(131));
    relayed.Write(static_cast<uint32_t>(1));
    relayed.Write(static_cast<int32_t>(1));
    relayed.WriteBit(false);
    const std::vector<uint8_t> bytes(relayed.GetData(), relayed.GetData() + relayed.GetNumberOfBytesUsed());
    for (int copy = 0; copy < 3; ++copy)
        Deliver(*server, kProxy, bytes, false);
    ASSERT_EQ(server->GetPlayerCount(), 1);
    EXPECT_EQ(server->GetPlayerRecords()[0].address, kStranger);
    EXPECT_TRUE(server->GetPlayerRecords()[0].relayed);
}

TEST_F(NetworkTest, NoLogLineHoldsAPasswordAtAnyDebugLevel)
{
    const std::string gamePassword = "game-secret-4711";
    const std::string proxyPassword = "proxy-secret-0815";
    LogCapture log;
    NetworkManager* server = MakeManager();
    NetworkManager* client = MakeManager();
    NetworkManager* proxied = MakeManager();
    for (NetworkManager* manager : {server, client, proxied})
        manager->SetDebugLevel(2);
    Use(server);
    ASSERT_TRUE(server->StartServer(0, 4, gamePassword, "127.0.0.1"));
    Use(client);
    // A wrong password first, then the right one.
    ASSERT_EQ(client->StartClient("127.0.0.1", server->GetListenPort(), gamePassword + "x", "127.0.0.1"), 0);
    ASSERT_TRUE(PumpUntil({server, client}, [&] { return log.Contains("did not set the correct password"); }));
    ASSERT_EQ(client->StartClient("127.0.0.1", server->GetListenPort(), gamePassword, "127.0.0.1"), 0);
    ASSERT_TRUE(PumpUntil({server, client}, [&] { return client->IsClient() && server->GetPlayerCount() == 1; }));
    // Through a proxy that is not there, with its own password.
    Use(proxied);
    proxied->SetUseProxy(true);
    proxied->SetProxyAddress(SystemAddress(0x0100007F, 9));
    proxied->SetProxyPassword(proxyPassword);
    EXPECT_EQ(proxied->StartClient("127.0.0.1", server->GetListenPort(), gamePassword, "127.0.0.1"), 0);
    for (int frame = 0; frame < 3; ++frame)
        proxied->NetworkUpdate();
    ASSERT_TRUE(log.Contains("Sent connect request to proxy at")) << "the debug level shows the detail lines";
    EXPECT_EQ(log.Count(gamePassword), 0) << log.All();
    EXPECT_EQ(log.Count(proxyPassword), 0) << log.All();
}

TEST_F(NetworkTest, APlayerFloodingBatchRequestsIsDisconnectedWithOneLine)
{
    LogCapture quiet;
    NetworkManager* server = MakeManager();
    Use(server);
    ASSERT_TRUE(server->StartServer(0, 4, "", "127.0.0.1"));
    Deliver(*server, kPlayer, Registration(), false);
    const NetworkViewIDAllocator& allocator = server->GetViewIDAllocator();
    // The initialisation's batches, then one a request: batch b holds the IDs from b times the batch size.
    const uint32_t initialBatches = 1 + (allocator.GetMinimumAvailable() - 1) / allocator.GetBatchSize();
    auto ownerOfBatch = [&](uint32_t batch) {
        return allocator.FindOwner(NetworkViewID(0, batch * allocator.GetBatchSize(), NetworkViewID::kAllocatedType));
    };
    LogCapture log;
    tavix::net::RPCParameters call;
    call.sender = kPlayer;
    call.functionName = "__RPCRequestViewIDBatch";
    const uint32_t bound = NetworkManager::kMaxRequestedBatchesPerPlayer;
    for (uint32_t i = 0; i < bound + 10; ++i)
        server->ReceiveRequestViewIDBatchRPC(call);
    EXPECT_EQ(ownerOfBatch(initialBatches + bound - 1), 1);
    EXPECT_EQ(ownerOfBatch(initialBatches + bound), -1) << "no batch past the bound";
    EXPECT_EQ(log.Count(FormatString("Player 1 (%s) asked for more than %u view-ID batches; the connection was closed.",
                                     kPlayer.ToString(true).c_str(), bound)),
              1);
    EXPECT_EQ(server->GetPlayerCount(), 0);
    EXPECT_EQ(log.Count("Failed to send RPC batch to because he is not in the player list!"), 9)
        << "once gone, its requests find no record";
}
