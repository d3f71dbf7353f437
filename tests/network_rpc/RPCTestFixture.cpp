// RPCTestFixture: managers and peers on 127.0.0.1 around a scene with scripts.
#include "tests/network_rpc/RPCTestFixture.h"

#include "core/FormatString.h"
#include "kits/net/RakPeerInterface.h"
#include "object/ManagerContext.h"

#include <chrono>
#include <thread>

std::vector<int32_t> RPCTest::HandOverExtraClasses()
{
    HandOverNetworkClassCallbacks();
    return {ClassIDs::NetworkView, ClassIDs::NetworkManager};
}

void RPCTest::SetUp()
{
    ScriptSceneTest::SetUp();
    rpc_test::gCalls.clear();
    rpc_test::gOnPlayerConnected = nullptr;
    log = std::make_unique<LogCapture>();
    server = MakeManager();
    ASSERT_TRUE(server->StartServer(0, 8, "", "127.0.0.1"));
}

void RPCTest::TearDown()
{
    peers.clear();
    for (NetworkManager* client : clients)
    {
        GetManagerContext().SetManager(kNetworkManagerSlot, client);
        client->Disconnect(0, true);
    }
    GetManagerContext().SetManager(kNetworkManagerSlot, server);
    server->Disconnect(0, true);
    GetManagerContext().SetManager(kNetworkManagerSlot, nullptr);
    log.reset();
    rpc_test::gOnPlayerConnected = nullptr;
    ScriptSceneTest::TearDown();
}

NetworkManager* RPCTest::MakeManager()
{
    auto* made = Create<NetworkManager>(ClassIDs::NetworkManager);
    GetManagerContext().SetManager(kNetworkManagerSlot, made);
    return made;
}

bool RPCTest::PumpUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;)
    {
        for (NetworkManager* client : clients)
        {
            GetManagerContext().SetManager(kNetworkManagerSlot, client);
            client->NetworkUpdate();
        }
        GetManagerContext().SetManager(kNetworkManagerSlot, server);
        server->NetworkUpdate();
        for (auto& peer : peers)
            peer->Poll();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void RPCTest::PumpFor(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    PumpUntil([&] { return std::chrono::steady_clock::now() >= end; });
}

test_peer::TestPeer& RPCTest::JoinPeer()
{
    peers.push_back(std::make_unique<test_peer::TestPeer>());
    test_peer::TestPeer& peer = *peers.back();
    EXPECT_TRUE(peer.Connect("127.0.0.1", server->GetListenPort()));
    const int32_t before = server->GetPlayerCount();
    EXPECT_TRUE(PumpUntil([&] { return peer.IsInitialized() && server->GetPlayerCount() == before + 1; }));
    return peer;
}

NetworkManager* RPCTest::JoinClientManager()
{
    NetworkManager* client = MakeManager();
    clients.push_back(client);
    EXPECT_EQ(client->StartClient("127.0.0.1", server->GetListenPort(), "", "127.0.0.1"), 0);
    EXPECT_TRUE(PumpUntil([&] { return client->IsClient(); }));
    GetManagerContext().SetManager(kNetworkManagerSlot, server);
    return client;
}

::GameObject* RPCTest::MakeViewObject(const char* name, const NetworkViewID& viewID,
                                      const std::vector<ScriptingClassPtr>& scripts, uint32_t group)
{
    GetManagerContext().SetManager(kNetworkManagerSlot, server);
    ::GameObject* gameObject = MakeGameObject(name);
    auto* view = Create<NetworkView>(ClassIDs::NetworkView);
    view->SetStateSynchronization(kNetworkStateSyncOff);
    view->SetGroup(group);
    gameObject->AddComponentInternal(view);
    view->OnAfterLoad(0);
    view->SetViewID(viewID);
    for (ScriptingClassPtr script : scripts)
        AddScript(gameObject, script);
    return gameObject;
}

NetworkView* RPCTest::ViewOf(::GameObject* gameObject)
{
    return static_cast<NetworkView*>(gameObject->FindComponentDerivedFrom(ClassIDs::NetworkView));
}

std::string RPCTest::SenderText(const test_peer::TestPeer& peer, int32_t playerID)
{
    return FormatString("player %d (%s)", playerID, peer.GetPeer()->GetInternalID().ToString(true).c_str());
}

std::vector<test_peer::ReceivedCall> RPCTest::CallsNamed(test_peer::TestPeer& peer, const std::string& name)
{
    std::vector<test_peer::ReceivedCall> named;
    for (test_peer::ReceivedCall& call : peer.TakeCalls())
        if (call.name == name)
            named.push_back(std::move(call));
    return named;
}
