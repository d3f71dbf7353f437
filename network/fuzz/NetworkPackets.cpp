// Fuzz target: arbitrary packets handed to a server's and a client's message dispatch: any identifier, truncated
// handshakes, state messages for unknown, foreign and own views, time stamps of any length.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/ThreadID.h"
#include "kits/net/BitStream.h"
#include "kits/net/RakPeerInterface.h"
#include "network/NetworkManager.h"
#include "network/NetworkView.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"

namespace
{
int FuzzNetworkSilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

const tavix::net::SystemAddress kServerAddress(0x0100007F, 40001);  // 127.0.0.1 as the client knows its server
const tavix::net::SystemAddress kStranger(0x0200007F, 40002);
constexpr int32_t kMaxPlayers = 32;

struct FuzzGame
{
    NetworkManager* server = nullptr;
    NetworkManager* client = nullptr;
};

NetworkManager* NewManager()
{
    return static_cast<NetworkManager*>(Object::CreateFromClassID(ClassIDs::NetworkManager, 0, kMemBaseObject,
                                                                  kCreateObjectDefault));
}

void Deliver(NetworkManager& manager, const tavix::net::SystemAddress& sender, const uint8_t* data, size_t length)
{
    GetManagerContext().SetManager(kNetworkManagerSlot, &manager);
    tavix::net::Packet packet;
    packet.systemAddress = sender;
    packet.data = const_cast<uint8_t*>(data);
    packet.length = static_cast<uint32_t>(length);
    packet.bitSize = packet.length * 8;
    manager.DispatchPacket(packet);
}

// The client's handshake: player 1 with batches 0 and 1 from the server at kServerAddress.
void InitializeClient(NetworkManager& client)
{
    tavix::net::BitStream init;
    init.Write(static_cast<uint8_t>(129));
    for (int32_t word : {1, 0, 1, 50, 2, 0, 1})
        init.Write(word);
    Deliver(client, kServerAddress, init.GetData(), init.GetNumberOfBytesUsed());
}

// Views of every kind of ID on the manager in slot 13: a scene view, one allocated to player 1, one to nobody.
void AddViews(NetworkManager& manager, const char* name)
{
    GetManagerContext().SetManager(kNetworkManagerSlot, &manager);
    const NetworkViewID ids[] = {NetworkViewID::SceneID(1), NetworkViewID(0, 10, 0), NetworkViewID(0, 5000, 0)};
    const int32_t modes[] = {1, 2, 1};
    for (int i = 0; i < 3; ++i)
    {
        auto* gameObject = static_cast<GameObject*>(
            Object::CreateFromClassID(ClassIDs::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
        gameObject->SetName(name);
        auto* transform = static_cast<Transform*>(
            Object::CreateFromClassID(ClassIDs::Transform, 0, kMemBaseObject, kCreateObjectDefault));
        transform->Reset();
        gameObject->AddComponentInternal(transform);
        auto* view = static_cast<NetworkView*>(
            Object::CreateFromClassID(ClassIDs::NetworkView, 0, kMemBaseObject, kCreateObjectDefault));
        view->SetStateSynchronization(modes[i]);
        view->SetObserved(transform);
        gameObject->AddComponentInternal(view);
        gameObject->Activate();
        view->OnAfterLoad(0);
        view->SetViewID(ids[i]);
    }
}

// A fresh game whenever the server stopped being one or the handshakes grew its player list; player 1 is the
// stranger's address, as a client registered there would be.
void StartServerGame(FuzzGame& game)
{
    GetManagerContext().SetManager(kNetworkManagerSlot, game.server);
    game.server->StartServer(0, 4, "", "127.0.0.1");
    const uint8_t request[] = {131, 0, 0, 0, 1};
    Deliver(*game.server, kStranger, request, sizeof(request));
}

FuzzGame& Game()
{
    static FuzzGame game;
    if (game.server == nullptr)
    {
        game.server = NewManager();
        game.client = NewManager();
        StartServerGame(game);
        InitializeClient(*game.client);
    }
    return game;
}

bool FuzzNetworkSetUpOnce()
{
    SetConsolePrintHook(&FuzzNetworkSilentConsole);
    RunRegisteredInitializers();
    RecordMainThread();
    HandOverNetworkClassCallbacks();
    RegisterAllClassCallbacks();
    InitializeClasses();
    CreateMessageHandlerTable();
    BuildMessageHandlerTable();
    InitializeClassesAfterStartup();
    FuzzGame& game = Game();
    AddViews(*game.server, "ServerViews");
    AddViews(*game.client, "ClientViews");
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = FuzzNetworkSetUpOnce();
    (void)ready;
    // Byte 0: bit 0 picks the server or the client, bit 1 a known sender or a stranger; the rest is the packet.
    if (size < 2)
        return 0;
    FuzzGame& game = Game();
    if (!game.server->IsServer() || game.server->GetPlayerCount() > kMaxPlayers)
        StartServerGame(game);
    const bool toServer = (data[0] & 1) != 0;
    const bool known = (data[0] & 2) != 0;
    NetworkManager& target = toServer ? *game.server : *game.client;
    if (!toServer && !game.client->IsClient())
        InitializeClient(*game.client);
    const tavix::net::SystemAddress sender = known ? (toServer ? kStranger : kServerAddress)
                                                   : tavix::net::SystemAddress(0x0300007F, 40003);
    std::vector<uint8_t> packet(data + 1, data + size);
    Deliver(target, sender, packet.data(), packet.size());
    return 0;
}
