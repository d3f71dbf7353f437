// The meeting services against the network manager on 127.0.0.1: the relay proxy on both sides, the connection
// tester, NAT punch-through through the facilitator and the internal connect by ping; time limits on the stepped
// wall clock.
#include "tests/net_services/NetServicesFixture.h"

#include "kits/net/BitStream.h"
#include "kits/net/MessageIdentifiers.h"
#include "kits/net/NatPunchthroughClient.h"
#include "network/ConnectionTester.h"
#include "object/Transform.h"
#include "tests/support/LogCapture.h"
#include "tools/netservices/MeetingServices.h"

using tavix::net::BitStream;
using tavix::net::SystemAddress;
using tavix::services::ConnectionTesterServer;
using tavix::services::Facilitator;
using tavix::services::ProxyServer;

namespace
{
// A packet from the sender with these bytes, through the manager's dispatch, as the kit hands it out.
void DeliverTo(NetworkManager& manager, const SystemAddress& sender, std::vector<uint8_t> bytes)
{
    tavix::net::Packet packet;
    packet.systemAddress = sender;
    packet.data = bytes.data();
    packet.length = static_cast<uint32_t>(bytes.size());
    packet.bitSize = packet.length * 8;
    // Connection outcomes and departures stand for the kit's own messages.
    packet.fromKit = !bytes.empty() && tavix::net::IsKitMessageIdentifier(bytes[0]);
    manager.DispatchPacket(packet);
}

// The server's answer to a client's request: protocol 1, server player 0, this player 1, batches of 50, none sent.
std::vector<uint8_t> ClientInitFrom()
{
    BitStream init;
    init.Write(static_cast<uint8_t>(129));
    for (int32_t word : {1, 0, 1, 50, 0})
        init.Write(word);
    return std::vector<uint8_t>(init.GetData(), init.GetData() + init.GetNumberOfBytesUsed());
}

bool HasEvent(const std::string& event)
{
    for (const std::string& text : gProbeEvents)
        if (text == event)
            return true;
    return false;
}
} // namespace

class MeetingTest : public NetServicesTest
{
protected:
    void SetUp() override
    {
        NetServicesTest::SetUp();
        AddProbe(MakeGameObject("Listener"), "probe");
        gProbeEvents.clear();
    }
    // Pumps the managers and every started service; the facilitator's clock is facilitatorMs.
    bool PumpAll(const std::vector<NetworkManager*>& pumped, const std::function<bool()>& condition)
    {
        return Pump(pumped, {[this] {
                                 proxy.Update();
                                 tester.Update();
                                 facilitator.Update(facilitatorMs);
                             }},
                    condition);
    }
    NetworkManager* StartServer(const std::string& password = "")
    {
        NetworkManager* manager = MakeManager();
        Use(manager);
        EXPECT_TRUE(manager->StartServer(0, 8, password, "127.0.0.1"));
        return manager;
    }
    // A server registered with the proxy, its relay port known.
    NetworkManager* StartProxiedServer(const std::string& password)
    {
        NetworkManager* server = StartServer(password);
        server->SetUseProxy(true);
        server->SetProxyAddress(proxy.GetAddress());
        EXPECT_TRUE(server->GetPeer()->Connect("127.0.0.1", proxy.GetPort(), "proxy key", 9, 0, 12, 500));
        EXPECT_TRUE(PumpAll({server}, [&] { return server->GetRelayPort() != 0; }));
        return server;
    }
    NetworkManager* ProxiedClient(const std::string& proxyPassword)
    {
        NetworkManager* client = MakeManager();
        client->SetUseProxy(true);
        client->SetProxyAddress(proxy.GetAddress());
        client->SetProxyPassword(proxyPassword);
        return client;
    }
    NetworkView* ViewOn(NetworkManager* manager, const char* name, const NetworkViewID& id)
    {
        Use(manager);
        GameObject* gameObject = MakeGameObject(name);
        NetworkView* view = AddView(gameObject, gameObject->FindComponentDerivedFrom(ClassIDs::Transform) != nullptr
                                                    ? static_cast<Component*>(gameObject->FindComponentDerivedFrom(
                                                          ClassIDs::Transform))
                                                    : nullptr,
                                    1, id);
        view->SetViewID(id);
        return view;
    }

    ProxyServer proxy;
    ConnectionTesterServer tester;
    Facilitator facilitator;
    uint64_t facilitatorMs = 0;
};

TEST_F(MeetingTest, AServerRegistersWithTheProxyAndHearsItsRelayPort)
{
    ASSERT_TRUE(proxy.Start(0));
    proxy.SetPassword("proxy key");
    proxy.SetRelayPortRange(31000, 31000);
    NetworkManager* first = StartProxiedServer("");
    EXPECT_EQ(first->GetRelayPort(), 31000);
    EXPECT_TRUE(HasEvent("probe OnServerInitialized -2"));
    // The range is used up: the next server hears port 0.
    gProbeEvents.clear();
    NetworkManager* second = StartServer();
    second->SetUseProxy(true);
    second->SetProxyAddress(proxy.GetAddress());
    ASSERT_TRUE(second->GetPeer()->Connect("127.0.0.1", proxy.GetPort(), "proxy key", 9, 0, 12, 500));
    ASSERT_TRUE(PumpAll({first, second}, [] { return HasEvent("probe OnServerInitialized -1"); }));
    EXPECT_EQ(second->GetRelayPort(), 0);
}

TEST_F(MeetingTest, AClientThroughTheProxyIsARelayedPlayerAndStateTravelsBothWays)
{
    ASSERT_TRUE(proxy.Start(0));
    proxy.SetPassword("proxy key");
    NetworkManager* server = StartProxiedServer("game key");
    NetworkManager* client = ProxiedClient("proxy key");
    Use(client);
    gTestClockSeconds = -10.0;
    ASSERT_EQ(client->StartClient("127.0.0.1", server->GetListenPort(), "game key", "127.0.0.1"), 0);
    ASSERT_TRUE(PumpAll({server, client}, [&] { return client->IsClient(); }));
    ASSERT_EQ(server->GetPlayerCount(), 1);
    const PlayerRecord record = server->GetPlayerRecords()[0];
    EXPECT_TRUE(record.relayed);
    EXPECT_EQ(record.address, Loopback(client->GetListenPort())) << "the client's own address, not the proxy's";
    EXPECT_EQ(client->GetServerAddress(), proxy.GetAddress());
    EXPECT_TRUE(proxy.IsRelayedClient(Loopback(client->GetListenPort())));

    // The client's own view: its state goes out with 133 to the proxy, reaches the server as 135, and the
    // server takes it as coming from the client's record (the owner of the view).
    const NetworkViewID owned(0, 60, 0);
    NetworkView* serverCopy = ViewOn(server, "ServerCopy", owned);
    NetworkView* own = ViewOn(client, "Own", owned);
    auto position = [](NetworkView* view) { return static_cast<Transform*>(view->GetObserved())->GetLocalPosition(); };
    static_cast<Transform*>(own->GetObserved())->SetLocalPosition(Vector3f(1.0f, 2.0f, 9.0f));
    ClearSent();
    gTestClockSeconds = 1.0;
    Use(client);
    client->NetworkUpdate();
    const auto sent = TakeSent(client->GetPeer(), {});
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().bytes[0], 133);
    ASSERT_TRUE(PumpAll({server}, [&] { return position(serverCopy).z == 9.0f; }));
    EXPECT_EQ(position(serverCopy).x, 1.0f);

    // The server's scene view travels to the client through 134.
    NetworkView* scene = ViewOn(server, "Scene", NetworkViewID::SceneID(5));
    NetworkView* sceneCopy = ViewOn(client, "SceneCopy", NetworkViewID::SceneID(5));
    static_cast<Transform*>(scene->GetObserved())->SetLocalPosition(Vector3f(-4.0f, 0.5f, 0.0f));
    ClearSent();
    gTestClockSeconds = 2.0;
    ASSERT_TRUE(PumpAll({server, client}, [&] { return position(sceneCopy).x == -4.0f; }));
    EXPECT_EQ(position(sceneCopy).y, 0.5f);
    EXPECT_FALSE(TakeSent(server->GetPeer(), {tavix::net::ID_RELAY_PREFIX}).empty());

    // The client leaves: the proxy tells the server, which drops the relayed player.
    gProbeEvents.clear();
    Use(client);
    client->Disconnect(200, true);
    ASSERT_TRUE(PumpAll({server}, [&] { return server->GetPlayerCount() == 0; }));
    EXPECT_TRUE(HasEvent("probe OnPlayerDisconnected 1"));
}

TEST_F(MeetingTest, ProxyPasswordsAndRelayedMessagesFromOthersAreRefused)
{
    ASSERT_TRUE(proxy.Start(0));
    proxy.SetPassword("proxy key");
    NetworkManager* server = StartProxiedServer("game key");
    {
        // A wrong proxy password: the proxy's text and 23.
        LogCapture log;
        NetworkManager* client = ProxiedClient("wrong");
        Use(client);
        ASSERT_EQ(client->StartClient("127.0.0.1", server->GetListenPort(), "game key", "127.0.0.1"), 0);
        ASSERT_TRUE(PumpAll({server, client}, [] { return HasEvent("probe OnFailedToConnect 23"); }));
        EXPECT_EQ(log.Count("The proxy server is using a password and has refused our connection because we did not "
                            "set it correctly."),
                  1);
    }
    {
        // The right proxy but the wrong game password: the server does not take the relayed player.
        LogCapture log;
        NetworkManager* client = ProxiedClient("proxy key");
        Use(client);
        ASSERT_EQ(client->StartClient("127.0.0.1", server->GetListenPort(), "not the game key", "127.0.0.1"), 0);
        ASSERT_TRUE(PumpAll({server, client}, [&] { return log.Contains("did not give this server's password"); }));
        EXPECT_EQ(server->GetPlayerCount(), 0);
        EXPECT_FALSE(client->IsClient());
    }
    {
        // A relayed message that does not come from the proxy speaks for nobody.
        LogCapture log;
        const SystemAddress stranger = Loopback(40003);
        BitStream relayed;
        relayed.Write(static_cast<uint8_t>(135));
        relayed.Write(Loopback(40004));
        relayed.Write(static_cast<uint8_t>(131));
        relayed.Write(static_cast<uint32_t>(1));
        relayed.Write(static_cast<int32_t>(1));
        relayed.WriteBit(false);
        Use(server);
        DeliverTo(*server, stranger,
                  std::vector<uint8_t>(relayed.GetData(), relayed.GetData() + relayed.GetNumberOfBytesUsed()));
        EXPECT_EQ(log.Count("Relayed message from 127.0.0.1:40003, which is not the proxy server in use; dropped"),
                  1);
        EXPECT_EQ(server->GetPlayerCount(), 0);
    }
}

TEST_F(MeetingTest, ConnectToAnswersByItsPath)
{
    struct Case
    {
        bool useProxy;
        bool started;
        int32_t expected;
        const char* text;
    };
    for (const Case& c : {Case{true, true, 0, "Sent connect request to proxy at 127.0.0.1:10746"},
                          Case{true, false, -2, "Failed to connect to proxy server at 127.0.0.1:10746"},
                          Case{false, true, 0, "Running as client. No player ID set yet."},
                          Case{false, false, -3, "Failed to connect. This is caused by an incorrect parameters"}})
    {
        SCOPED_TRACE(c.text);
        NetworkManager* client = MakeManager();
        Use(client);
        client->SetDebugLevel(1);
        client->SetUseProxy(c.useProxy);
        client->SetProxyAddress(Loopback(10746));
        if (c.started)
        {
            const tavix::net::SocketDescriptor socket(0, "127.0.0.1");
            ASSERT_TRUE(client->GetPeer()->Startup(1, 30, &socket, 1));
        }
        LogCapture log;
        EXPECT_EQ(client->ConnectTo("127.0.0.1", 25000, "pw"), c.expected);
        EXPECT_EQ(log.Count(c.text), 1) << log.All();
        if (c.useProxy && c.started)
        {
            EXPECT_EQ(client->GetServerAddress(), Loopback(25000)) << "the server, reached through the proxy";
        }
    }
}

TEST_F(MeetingTest, LosingTheProxyEndsAClientsGameAndAServerOnlyLogs)
{
    NetworkManager* server = StartServer();
    server->SetUseProxy(true);
    server->SetProxyAddress(Loopback(10746));
    NetworkManager* client = MakeManager();
    client->SetUseProxy(true);
    client->SetProxyAddress(Loopback(10746));
    // Through the proxy, the server's answer comes from the proxy.
    DeliverTo(*client, Loopback(10746), ClientInitFrom());
    ASSERT_TRUE(client->IsClient());
    for (const uint8_t code : {tavix::net::ID_DISCONNECTION_NOTIFICATION, tavix::net::ID_CONNECTION_LOST})
    {
        gProbeEvents.clear();
        Use(client);
        DeliverTo(*client, Loopback(10746), {code});
        EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"probe OnDisconnectedFromServer " + std::to_string(code)}));
        gProbeEvents.clear();
        Use(server);
        DeliverTo(*server, Loopback(10746), {code});
        EXPECT_TRUE(gProbeEvents.empty());
        EXPECT_TRUE(server->IsServer());
    }
}

TEST_F(MeetingTest, APublicAddressTestEndsWhenTheTesterReachesTheGamePort)
{
    ASSERT_TRUE(tester.Start(0));
    NetworkManager* server = StartServer();
    server->SetConnectionTesterAddress(tester.GetAddress());
    ASSERT_TRUE(server->StartConnectionTest(2));
    ASSERT_TRUE(PumpAll({server}, [&] { return server->GetTesterStatus() == 2; }));
    EXPECT_EQ(server->GetConnectionTester()->GetKind(), 0) << "the test ended";
    EXPECT_TRUE(server->IsServer());
    // The tester's departure never changes the peer type.
    DeliverTo(*server, tester.GetAddress(), {tavix::net::ID_DISCONNECTION_NOTIFICATION});
    EXPECT_TRUE(server->IsServer());
    EXPECT_EQ(server->GetPlayerCount(), 0);
}

TEST_F(MeetingTest, TheTestersAnswersBecomeStatuses)
{
    struct Case
    {
        int32_t kind;
        int natType;  // -1: the tester answers 254
        int32_t status;
        const char* error;
    };
    for (const Case& c : {Case{1, 0, 2, nullptr}, Case{1, 1, 7, nullptr}, Case{1, 2, 8, nullptr},
                          Case{1, 3, 5, nullptr}, Case{1, 4, 6, nullptr},
                          Case{1, 9, -2, "Connection Tester returned invalid NAT type."}, Case{2, -1, 3, nullptr}})
    {
        SCOPED_TRACE("NAT type " + std::to_string(c.natType));
        ConnectionTesterServer answering;
        ASSERT_TRUE(answering.Start(0));
        if (c.natType >= 0)
            answering.SetNATType(static_cast<uint8_t>(c.natType));
        answering.SetReplyWith254(c.natType < 0);
        NetworkManager* server = StartServer();
        server->SetConnectionTesterAddress(answering.GetAddress());
        LogCapture log;
        ASSERT_TRUE(server->StartConnectionTest(c.kind));
        ASSERT_TRUE(Pump({server}, {[&] { answering.Update(); }}, [&] { return server->GetTesterStatus() != -1; }));
        EXPECT_EQ(server->GetTesterStatus(), c.status);
        if (c.error != nullptr)
        {
            EXPECT_EQ(log.Count(c.error), 1);
        }
        EXPECT_FALSE(server->GetConnectionTester()->GetPeer()->IsActive()) << "a result shuts the tester's peer";
        server->Disconnect(0, true);
    }
}

TEST_F(MeetingTest, AConnectionTestTimesOutAfterSixtySecondsAndStaysFailed)
{
    NetworkManager* server = StartServer();
    server->SetConnectionTesterAddress(Loopback(9));  // nobody answers there
    server->SetDebugLevel(1);
    ASSERT_TRUE(server->StartConnectionTest(1));
    LogCapture log;
    const int64_t started = gTestWallClock;
    const std::vector<std::pair<int64_t, int32_t>> steps = {{0, -1}, {60, -1}, {61, -2}, {200, -2}};
    for (const auto& [seconds, status] : steps)
    {
        gTestWallClock = started + seconds;
        Use(server);
        server->NetworkUpdate();
        EXPECT_EQ(server->GetTesterStatus(), status) << seconds << " s";
    }
    EXPECT_EQ(log.Count("Timeout during connection test"), 1);
}

TEST_F(MeetingTest, PunchThroughIntroducesTheClientToTheServerAndTheHandshakeCompletes)
{
    ASSERT_TRUE(facilitator.Start(0));
    NetworkManager* server = StartServer();
    server->SetFacilitatorAddress(facilitator.GetAddress());
    server->AttachNATPunchthroughClient();
    server->SetDebugLevel(1);
    LogCapture log;
    ASSERT_TRUE(server->GetPeer()->Connect("127.0.0.1", facilitator.GetPort(), nullptr, 0, 0, 12, 500));
    ASSERT_TRUE(PumpAll({server}, [&] { return log.Contains("Connected to facilitator at"); }));

    NetworkManager* client = MakeManager();
    client->SetFacilitatorAddress(facilitator.GetAddress());
    client->SetDebugLevel(1);
    client->SetNATTargetGUID(server->GetPeer()->GetMyGUID().g);
    const tavix::net::SocketDescriptor socket(0, "127.0.0.1");
    ASSERT_TRUE(client->GetPeer()->Startup(1, 30, &socket, 1));
    client->AttachNATPunchthroughClient();
    ASSERT_TRUE(client->GetPeer()->Connect("127.0.0.1", facilitator.GetPort(), nullptr, 0, 0, 12, 500));
    gTestClockSeconds = -10.0;
    ASSERT_TRUE(PumpAll({server, client}, [&] { return client->IsClient() && server->GetPlayerCount() == 1; }));
    const std::string facilitatorText = facilitator.GetAddress().ToString(true);
    EXPECT_EQ(log.Count("Doing NAT punch through to " + server->GetPeer()->GetMyGUID().ToString() + " using " +
                        facilitatorText),
              1);
    EXPECT_EQ(log.Count("Successfully performed NAT punchthrough to 127.0.0.1:" +
                        std::to_string(server->GetListenPort())),
              1);
    EXPECT_EQ(log.Count("Successfully accepted NAT punchthrough connection from 127.0.0.1:" +
                        std::to_string(client->GetListenPort())),
              1);
    EXPECT_EQ(client->GetServerAddress(), Loopback(server->GetListenPort()));
}

TEST_F(MeetingTest, PunchThroughFailuresNameTheTargetAndTellTheScripts)
{
    ASSERT_TRUE(facilitator.Start(0));
    facilitator.SetIntroductionTimeoutMs(1000);
    // The target is connected but has no plug-in: it never answers the introduction.
    NetworkManager* silent = StartServer();
    // A peer acts only on the results of the facilitator it knows.
    silent->SetFacilitatorAddress(facilitator.GetAddress());
    ASSERT_TRUE(silent->GetPeer()->Connect("127.0.0.1", facilitator.GetPort(), nullptr, 0, 0, 12, 500));
    const uint64_t silentGUID = silent->GetPeer()->GetMyGUID().g;
    struct Case
    {
        uint64_t target;
        bool targetLeaves;
        const char* text;
        int32_t code;
    };
    for (const Case& c : {Case{12345, false, "NAT target 12345 not connected to NAT facilitator 127.0.0.1:", 69},
                          Case{silentGUID, false, "Initiating NAT punchthrough attempt to target ", 73},
                          Case{silentGUID, true, "Connection to target ", 71}})
    {
        SCOPED_TRACE(c.text);
        LogCapture log;
        gProbeEvents.clear();
        NetworkManager* client = MakeManager();
        client->SetFacilitatorAddress(facilitator.GetAddress());
        client->SetNATTargetGUID(c.target);
        const tavix::net::SocketDescriptor socket(0, "127.0.0.1");
        ASSERT_TRUE(client->GetPeer()->Startup(1, 30, &socket, 1));
        client->AttachNATPunchthroughClient();
        ASSERT_TRUE(client->GetPeer()->Connect("127.0.0.1", facilitator.GetPort(), nullptr, 0, 0, 12, 500));
        ASSERT_TRUE(PumpAll({client, silent},
                            [&] { return facilitator.GetPendingCount() == 1 || !gProbeEvents.empty(); }));
        if (c.targetLeaves)
        {
            Use(silent);
            silent->Disconnect(200, true);
            gProbeEvents.clear();  // the target's own end of its game
        }
        else
            facilitatorMs += 1001;
        ASSERT_TRUE(PumpAll({client, silent}, [] { return !gProbeEvents.empty(); }));
        EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"probe OnFailedToConnect " + std::to_string(c.code)}));
        EXPECT_EQ(log.Count(c.text), 1) << log.All();
        if (c.code == 73)
        {
            // The silent target heard the failure too, as the receiving side: logged, no event.
            ASSERT_TRUE(PumpAll({silent},
                                [&] { return log.Contains("Receiving NAT punchthrough attempt from target"); }));
            EXPECT_EQ(gProbeEvents.size(), 1u);
        }
        Use(client);
        client->Disconnect(0, true);
    }
}

TEST_F(MeetingTest, TheInternalConnectTakesTheFirstPongOrFailsAfterFiveSeconds)
{
    NetworkManager* server = StartServer();
    NetworkManager* client = MakeManager();
    const tavix::net::SocketDescriptor socket(0, "127.0.0.1");
    ASSERT_TRUE(client->GetPeer()->Startup(1, 30, &socket, 1));
    Use(client);
    client->BeginInternalNATConnect({"127.0.0.1"}, server->GetListenPort(), "");
    gTestClockSeconds = -10.0;
    ASSERT_TRUE(PumpAll({server, client}, [&] { return client->IsClient(); }));
    EXPECT_FALSE(client->IsNATConnectPending());

    // Nobody answers: no pong within five whole seconds.
    NetworkManager* lonely = MakeManager();
    ASSERT_TRUE(lonely->GetPeer()->Startup(1, 30, &socket, 1));
    Use(lonely);
    LogCapture log;
    gProbeEvents.clear();
    const int64_t started = gTestWallClock;
    lonely->BeginInternalNATConnect({"127.0.0.1"}, 9, "");
    gTestWallClock = started + 5;
    lonely->NetworkUpdate();
    EXPECT_TRUE(lonely->IsNATConnectPending());
    gTestWallClock = started + 6;
    lonely->NetworkUpdate();
    EXPECT_FALSE(lonely->IsNATConnectPending());
    EXPECT_EQ(log.Count("Unable to connect internally to NAT target(s), no response."), 1);
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"probe OnFailedToConnect -5"}));
}

TEST_F(MeetingTest, AFacilitatorChangeConnectsOnlyWhenConnectedToTheOldOne)
{
    ASSERT_TRUE(facilitator.Start(0));
    Facilitator next;
    ASSERT_TRUE(next.Start(0));
    NetworkManager* server = StartServer();
    // Not connected to the old one: the address is only stored.
    server->ChangeFacilitatorAddress(next.GetAddress());
    EXPECT_EQ(server->GetFacilitatorAddress(), next.GetAddress());
    EXPECT_EQ(server->GetPeer()->NumberOfConnections(), 0);

    server->SetFacilitatorAddress(facilitator.GetAddress());
    ASSERT_TRUE(server->GetPeer()->Connect("127.0.0.1", facilitator.GetPort(), nullptr, 0, 0, 12, 500));
    ASSERT_TRUE(PumpAll({server}, [&] { return server->GetPeer()->IsConnected(facilitator.GetAddress()); }));
    server->ChangeFacilitatorAddress(next.GetAddress());
    EXPECT_EQ(server->GetPreviousFacilitatorAddress(), facilitator.GetAddress());
    ASSERT_TRUE(Pump({server}, {[&] { facilitator.Update(0); next.Update(0); }},
                     [&] { return server->GetPeer()->IsConnected(next.GetAddress()); }));

    // A server that loses its facilitator reconnects to it.
    LogCapture log;
    Use(server);
    DeliverTo(*server, next.GetAddress(), {tavix::net::ID_CONNECTION_LOST});
    EXPECT_EQ(log.Count("Connection lost to NAT facilitator, reconnecting."), 1);
}
