// Network manager tests: a server and clients in one process on 127.0.0.1: the handshake, departures, state
// synchronisation on the wire and the refusals of bad state messages.
#include "network/tests/NetworkTestFixture.h"

#include "core/FormatString.h"
#include "kits/net/MessageIdentifiers.h"

#include <algorithm>
#include "tests/support/LogCapture.h"

namespace
{
std::vector<uint8_t> Be32(uint32_t value)
{
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)};
}

std::vector<uint8_t> ClientInit(int32_t serverID, int32_t playerID, std::vector<uint32_t> batches)
{
    std::vector<uint8_t> bytes = {129};
    for (uint32_t word : {1u, static_cast<uint32_t>(serverID), static_cast<uint32_t>(playerID), 50u,
                          static_cast<uint32_t>(batches.size())})
        for (uint8_t b : Be32(word))
            bytes.push_back(b);
    for (uint32_t batch : batches)
        for (uint8_t b : Be32(batch))
            bytes.push_back(b);
    return bytes;
}

int32_t IndexOf(NetworkManager& server, int32_t playerID)
{
    for (const PlayerRecord& record : server.GetPlayerRecords())
        if (record.playerID == playerID)
            return record.index;
    return -1;
}
} // namespace

TEST_F(NetworkTest, HandshakeDeparturesAndRenumbering)
{
    LogCapture log;
    AddProbe(MakeGameObject("Listener"), "probe");
    gProbeEvents.clear();
    NetworkManager* server = MakeManager();
    NetworkManager* first = MakeManager();
    NetworkManager* second = MakeManager();
    Use(server);
    ASSERT_TRUE(server->StartServer(0, 8, "", "127.0.0.1"));
    const uint16_t port = server->GetListenPort();
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"probe OnServerInitialized 0"}));
    gProbeEvents.clear();

    // What was in place when each message reached the scripts.
    std::vector<std::string> checks;
    gProbeOnMessage = [&](ProbeComponent*) {
        const std::string& event = gProbeEvents.back();
        NetworkManager* running = NetworkManager::Instance();
        if (event.find("OnPlayerConnected") != std::string::npos)
            checks.push_back(FormatString("%s: init sent %zu", event.c_str(),
                                          TakeSent(server->GetPeer(), {129}).size()));
        else if (event.find("OnConnectedToServer") != std::string::npos)
            checks.push_back(FormatString("%s: player %d, batches %zu, records %d", event.c_str(),
                                          running->GetPlayerID(),
                                          running->GetViewIDAllocator().GetReceivedBatches().size(),
                                          running->GetPlayerCount()));
        else if (event.find("OnPlayerDisconnected") != std::string::npos)
        {
            int32_t marked = -1;
            for (const PlayerRecord& r : server->GetPlayerRecords())
                if (r.disconnected)
                    marked = r.playerID;
            checks.push_back(FormatString("%s: marked record %d", event.c_str(), marked));
        }
    };

    Use(first);
    ASSERT_EQ(first->StartClient("127.0.0.1", port, "", "127.0.0.1"), 0);
    ASSERT_TRUE(PumpUntil({server, first}, [&] { return first->IsClient(); }));
    const std::vector<SentRecord> request = TakeSent(first->GetPeer(), {131});
    ASSERT_EQ(request.size(), 1u);
    EXPECT_EQ(request[0].bytes, (std::vector<uint8_t>{131, 0, 0, 0, 1}));

    ClearSent();
    gSent.clear();
    Use(second);
    ASSERT_EQ(second->StartClient("127.0.0.1", port, "", "127.0.0.1"), 0);
    // The initialisation is checked when the server announces the player, so keep the server's sends.
    std::vector<SentRecord> inits;
    gProbeOnMessage = [&, previous = gProbeOnMessage](ProbeComponent* probe) {
        if (gProbeEvents.back().find("OnPlayerConnected") != std::string::npos)
        {
            inits = TakeSent(server->GetPeer(), {129});
            checks.push_back(gProbeEvents.back() + FormatString(": init sent %zu", inits.size()));
            return;
        }
        previous(probe);
    };
    ASSERT_TRUE(PumpUntil({server, second}, [&] { return second->IsClient(); }));
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0].bytes, ClientInit(0, 2, {2, 3}));

    EXPECT_EQ(first->GetPlayerID(), 1);
    EXPECT_EQ(second->GetPlayerID(), 2);
    EXPECT_EQ(IndexOf(*server, 1), 0);
    EXPECT_EQ(IndexOf(*server, 2), 1);
    EXPECT_EQ(second->GetViewIDAllocator().GetReceivedBatches(), (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(checks, (std::vector<std::string>{
                          "probe OnPlayerConnected 1: init sent 1",
                          "probe OnConnectedToServer: player 1, batches 2, records 1",
                          "probe OnPlayerConnected 2: init sent 1",
                          "probe OnConnectedToServer: player 2, batches 2, records 1",
                      }));

    // The first client leaves; its index goes to the next client, while a further one takes a new index.
    checks.clear();
    gProbeEvents.clear();
    Use(first);
    first->Disconnect(100, true);
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"probe OnDisconnectedFromServer 19"}));
    ASSERT_TRUE(PumpUntil({server}, [&] { return server->GetPlayerCount() == 1; }));
    EXPECT_EQ(checks, (std::vector<std::string>{"probe OnPlayerDisconnected 1: marked record 1"}));

    NetworkManager* third = MakeManager();
    Use(third);
    ASSERT_EQ(third->StartClient("127.0.0.1", port, "", "127.0.0.1"), 0);
    ASSERT_TRUE(PumpUntil({server, third}, [&] { return third->IsClient(); }));
    EXPECT_EQ(third->GetPlayerID(), 3);
    EXPECT_EQ(IndexOf(*server, 3), 0);
    Use(first);
    ASSERT_EQ(first->StartClient("127.0.0.1", port, "", "127.0.0.1"), 0);
    ASSERT_TRUE(PumpUntil({server, first}, [&] { return first->IsClient(); }));
    EXPECT_EQ(first->GetPlayerID(), 4);
    EXPECT_EQ(IndexOf(*server, 4), 2);

    // The server shuts down: its clients hear 19; a new game numbers from 1 again.
    gProbeEvents.clear();
    gProbeOnMessage = nullptr;
    Use(server);
    server->Disconnect(200, true);
    ASSERT_TRUE(PumpUntil({second, third, first}, [&] {
        return !second->IsClient() && !third->IsClient() && !first->IsClient();
    }));
    EXPECT_EQ(std::count(gProbeEvents.begin(), gProbeEvents.end(), "probe OnDisconnectedFromServer 19"), 4);
    EXPECT_EQ(log.Count("The server has disconnected from the client. Most likely the server has shut down."), 3);

    Use(server);
    ASSERT_TRUE(server->StartServer(0, 8, "", "127.0.0.1"));
    Use(second);
    ASSERT_EQ(second->StartClient("127.0.0.1", server->GetListenPort(), "", "127.0.0.1"), 0);
    ASSERT_TRUE(PumpUntil({server, second}, [&] { return second->IsClient(); }));
    EXPECT_EQ(second->GetPlayerID(), 1);
}
