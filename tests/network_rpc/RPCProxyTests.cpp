// Script RPCs through our relay proxy: a client that reached the server through it calls the server's scripts (the
// proxy wraps the call in 135 with the client's address), and the server's call for that player goes to the proxy
// with 134 and reaches the client's scripts.
#include "tests/network_rpc/RPCTestFixture.h"

#include "kits/net/BitStream.h"
#include "kits/net/RakPeerInterface.h"
#include "tools/netservices/MeetingServices.h"

using rpc_test::gCalls;
using tavix::net::BitStream;
using test_peer::TestPeer;

TEST_F(RPCTest, CallsTravelThroughTheProxyBothWays)
{
    const NetworkViewID view = NetworkViewID::SceneID(5);
    tavix::services::ProxyServer proxy;
    ASSERT_TRUE(proxy.Start(0));
    const auto pumpProxy = [&](const std::function<bool()>& condition) {
        return PumpUntil([&] {
            proxy.Update();
            return condition();
        });
    };
    server->SetUseProxy(true);
    server->SetProxyAddress(proxy.GetAddress());
    ASSERT_TRUE(server->GetPeer()->Connect("127.0.0.1", proxy.GetPort(), nullptr, 0, 0, 12, 500));
    ASSERT_TRUE(pumpProxy([&] { return server->GetRelayPort() != 0; }));
    MakeViewObject("ServerTarget", view, {ravlex::ClassOf<rpc_test::FirstHandler>()});

    NetworkManager* client = MakeManager();
    clients.push_back(client);
    client->SetUseProxy(true);
    client->SetProxyAddress(proxy.GetAddress());
    ASSERT_EQ(client->StartClient("127.0.0.1", server->GetListenPort(), "", "127.0.0.1"), 0);
    ASSERT_TRUE(pumpProxy([&] { return client->IsClient() && server->GetPlayerCount() == 1; }));
    // The client's copy of the scene view, with the other handler, among the client's views.
    GetManagerContext().SetManager(kNetworkManagerSlot, client);
    ::GameObject* clientTarget = MakeGameObject("ClientTarget");
    auto* clientView = Create<NetworkView>(ClassIDs::NetworkView);
    clientView->SetStateSynchronization(kNetworkStateSyncOff);
    clientTarget->AddComponentInternal(clientView);
    clientView->OnAfterLoad(0);
    clientView->SetViewID(view);
    AddScript(clientTarget, ravlex::ClassOf<rpc_test::SecondHandler>());

    // Client to server: mode 0, the server's scripts only.
    BitStream toServer;
    view.WriteCompact(toServer);
    const uint8_t serverOnly = 0;
    toServer.WriteBits(&serverOnly, 3, true);
    TestPeer::WriteInt(toServer, 41);
    GetManagerContext().SetManager(kNetworkManagerSlot, client);
    client->BroadcastRPC("Ping", toServer, tavix::net::HIGH_PRIORITY, tavix::net::UNASSIGNED_SYSTEM_ADDRESS, nullptr,
                         0);
    ASSERT_TRUE(pumpProxy([] { return !gCalls.empty(); }));
    EXPECT_EQ(gCalls, std::vector<std::string>{"FirstHandler 41"});

    // Server to the relayed player.
    gCalls.clear();
    BitStream toClient;
    view.WriteCompact(toClient);
    toClient.WriteBits(&serverOnly, 3, true);
    TestPeer::WriteInt(toClient, -7);
    GetManagerContext().SetManager(kNetworkManagerSlot, server);
    server->SendRPCToPlayer("Ping", toClient, 1);
    ASSERT_TRUE(pumpProxy([] { return !gCalls.empty(); }));
    EXPECT_EQ(gCalls, std::vector<std::string>{"SecondHandler -7"});
}
