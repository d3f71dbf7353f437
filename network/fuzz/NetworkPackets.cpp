// Fuzz target: arbitrary packets handed to a server's and a client's message dispatch: any identifier, truncated
// handshakes, state messages for unknown, foreign and own views, time stamps of any length.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kits/net/BitStream.h"
#include "network/fuzz/NetworkFuzzSetUp.h"

namespace
{
const tavix::net::SystemAddress kServerAddress(0x0100007F, 40001);  // 127.0.0.1 as the client knows its server
const tavix::net::SystemAddress kStranger(0x0200007F, 40002);
constexpr int32_t kMaxPlayers = 32;

struct FuzzGame
{
    NetworkManager* server = nullptr;
    NetworkManager* client = nullptr;
};

using network_fuzz::Deliver;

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
        network_fuzz::AddView(name, modes[i], ids[i]);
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
        game.server = network_fuzz::NewManager<NetworkManager>();
        game.client = network_fuzz::NewManager<NetworkManager>();
        StartServerGame(game);
        InitializeClient(*game.client);
    }
    return game;
}

bool FuzzNetworkSetUpOnce()
{
    network_fuzz::SetUpEngine();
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
