// Network manager frame tests: a stopped message queue, time-stamped packets too short for their identifier, a
// vanished server and the quit step.
#include "network/tests/NetworkTestFixture.h"

#include "kits/net/BitStream.h"
#include "network/PingTime.h"
#include "tests/support/LogCapture.h"

namespace
{
class NetworkFrameTest : public NetworkTest
{
protected:
    void Connect()
    {
        server = MakeManager();
        client = MakeManager();
        Use(server);
        ASSERT_TRUE(server->StartServer(0, 4, "", "127.0.0.1"));
        Use(client);
        ASSERT_EQ(client->StartClient("127.0.0.1", server->GetListenPort(), "", "127.0.0.1"), 0);
        ASSERT_TRUE(PumpUntil({server, client}, [&] { return client->IsClient() && server->GetPlayerCount() == 1; }));
    }

    NetworkManager* server = nullptr;
    NetworkManager* client = nullptr;
};
} // namespace

TEST_F(NetworkFrameTest, StoppedQueueLeavesTheRestInThePeer)
{
    AddProbe(MakeGameObject("Listener"), "probe");
    server = MakeManager();
    client = MakeManager();
    Use(server);
    ASSERT_TRUE(server->StartServer(0, 4, "", "127.0.0.1"));
    // The handler of the client's initialisation stops the queue.
    gProbeOnMessage = [&](ProbeComponent*) {
        if (gProbeEvents.back() == "probe OnConnectedToServer")
            client->SetMessageQueueRunning(false);
    };
    Use(client);
    ASSERT_EQ(client->StartClient("127.0.0.1", server->GetListenPort(), "", "127.0.0.1"), 0);
    // The server's initialisation and, right behind it on the same ordered channel, a message of no known kind.
    // The client answers the acceptance; the server registers it and sends the initialisation.
    ASSERT_TRUE(PumpUntil({client, server}, [&] { return server->GetPlayerCount() == 1; }));
    ASSERT_FALSE(client->IsClient());
    const uint8_t unknown[] = {200, 1, 2};
    ASSERT_TRUE(server->GetPeer()->Send(reinterpret_cast<const char*>(unknown), 3, tavix::net::HIGH_PRIORITY,
                                        tavix::net::RELIABLE_ORDERED, 0, server->GetPlayerRecords()[0].address,
                                        false));
    LogCapture log;
    ASSERT_TRUE(PumpUntil({client}, [&] { return client->IsClient(); }));
    for (int frame = 0; frame < 5; ++frame)
        client->NetworkUpdate();
    EXPECT_EQ(log.Count("Unhandled message 200 from "), 0);
    client->SetMessageQueueRunning(true);
    EXPECT_TRUE(PumpUntil({client}, [&] { return log.Count("Unhandled message 200 from 127.0.0.1:") == 1; }));
}

TEST_F(NetworkFrameTest, TimeStampedPacketsAndUnhandledIdentifiers)
{
    NetworkManager* manager = MakeManager();
    Use(manager);
    struct PacketCase
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* expected;
    };
    const PacketCase cases[] = {
        {"time stamp shorter than 10 bytes", {27, 0, 0, 0, 0, 0, 0, 0, 1}, "Unhandled message 27 from 127.0.0.1:9"},
        {"identifier behind the time stamp", {27, 0, 0, 0, 0, 0, 0, 0, 1, 201}, "Unhandled message 201 from 127.0.0.1:9"},
        {"an engine identifier only sent", {133, 1}, "Unhandled message 133 from 127.0.0.1:9"},
    };
    for (const PacketCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::vector<uint8_t> bytes = c.bytes;
        tavix::net::Packet packet;
        packet.systemAddress = tavix::net::SystemAddress(0x0100007F, 9);
        packet.data = bytes.data();
        packet.length = static_cast<uint32_t>(bytes.size());
        packet.bitSize = packet.length * 8;
        manager->DispatchPacket(packet);
        EXPECT_EQ(log.Count(c.expected), 1) << log.All();
    }
}

TEST_F(NetworkFrameTest, VanishedServerIsALostConnection)
{
    AddProbe(MakeGameObject("Listener"), "probe");
    Connect();
    gProbeEvents.clear();
    client->GetPeer()->SetTimeoutTime(300);
    // The server drops the client without a word.
    server->GetPeer()->CloseConnection(server->GetPlayerRecords()[0].address, false);
    LogCapture log;
    ASSERT_TRUE(PumpUntil({client}, [&] { return !client->IsClient(); }));
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"probe OnDisconnectedFromServer 20"}));
    EXPECT_EQ(client->GetPlayerCount(), 0);
}

TEST_F(NetworkFrameTest, QuitDisconnectsOnlyWhenTheQuitStands)
{
    AddProbe(MakeGameObject("Listener"), "probe");
    Connect();
    gProbeEvents.clear();
    gTestQuitRequested = false;
    Use(client);
    client->OnQuit();
    EXPECT_TRUE(client->IsClient()) << "a cancelled quit leaves the game running";
    gTestQuitRequested = true;
    UpdateNetworkManagers();
    NetworkManagersOnQuit();
    EXPECT_EQ(client->GetPeerType(), kNetworkPeerNone);
    EXPECT_EQ(client->GetPlayerID(), -1);
    EXPECT_EQ(client->GetListenPort(), 0);
    EXPECT_EQ(client->GetPlayerCount(), 0);
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"probe OnDisconnectedFromServer 19"}));
    ASSERT_TRUE(PumpUntil({server}, [&] { return server->GetPlayerCount() == 0; }));
}

TEST_F(NetworkFrameTest, QueuedPingsRunOneAtATimeInOrder)
{
    NetworkManager* manager = MakeManager();
    Use(manager);
    LogCapture log;
    // Pings without an address end at once with their error; the count of errors shows each ran.
    PingTime* first = new PingTime("");
    PingTime* second = new PingTime("");
    manager->QueuePing(*first);
    manager->QueuePing(*second);
    EXPECT_EQ(manager->GetQueuedPingCount(), 2u);
    manager->NetworkUpdate();
    EXPECT_EQ(manager->GetQueuedPingCount(), 1u) << "one worker at a time";
    ASSERT_TRUE(PumpUntil({manager}, [&] { return manager->GetQueuedPingCount() == 0 && !manager->IsPingWorkerRunning(); }));
    EXPECT_EQ(log.Count("No IP present in PingTime structure."), 2);
    // The creators' holds are the last.
    first->Release();
    second->Release();

    // A ping still queued when the manager goes is released with it (ASan reports a leak otherwise).
    PingTime* queued = new PingTime("10.0.0.1");
    manager->QueuePing(*queued);
    queued->Release();
}
