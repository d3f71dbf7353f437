// Fuzz target: relayed messages (135) at a server that uses a proxy: any inner message (client requests, state for
// known and unknown views, remote calls, departures, time stamps of any length) for a relayed player or another
// address, from the proxy or from a stranger.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kits/net/BitStream.h"
#include "network/fuzz/NetworkFuzzSetUp.h"

namespace
{
const tavix::net::SystemAddress kProxy(0x0100007F, 9);        // 127.0.0.1:9, where nothing listens
const tavix::net::SystemAddress kStranger(0x0300007F, 40003);
const tavix::net::SystemAddress kRelayedClient(0x0400007F, 40004);
const tavix::net::SystemAddress kOtherClient(0x0500007F, 40005);
constexpr int32_t kMaxPlayers = 32;

NetworkManager* s_Server = nullptr;

void Deliver(const tavix::net::SystemAddress& sender, const std::vector<uint8_t>& bytes)
{
    network_fuzz::Deliver(*s_Server, sender, bytes.data(), bytes.size());
}

std::vector<uint8_t> Relayed(const tavix::net::SystemAddress& client, const uint8_t* inner, size_t length)
{
    tavix::net::BitStream stream;
    stream.Write(static_cast<uint8_t>(135));
    stream.Write(client);
    stream.Write(inner, static_cast<uint32_t>(length));
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

// A fresh game with the relayed client registered as player 1.
void StartGame()
{
    GetManagerContext().SetManager(kNetworkManagerSlot, s_Server);
    s_Server->StartServer(0, 4, "", "127.0.0.1");
    s_Server->SetUseProxy(true);
    s_Server->SetProxyAddress(kProxy);
    const uint8_t request[] = {131, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    Deliver(kProxy, Relayed(kRelayedClient, request, sizeof(request)));
}

bool SetUpOnce()
{
    network_fuzz::SetUpEngine();
    s_Server = network_fuzz::NewManager<NetworkManager>();
    StartGame();
    // A scene view and one of player 1's.
    network_fuzz::AddView("SceneView", 1, NetworkViewID::SceneID(1));
    network_fuzz::AddView("PlayerView", 1, NetworkViewID(0, 10, 0));
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = SetUpOnce();
    (void)ready;
    // Byte 0: bit 0 picks the proxy or a stranger as the sender, bit 1 the relayed player or another address;
    // the rest is the inner message.
    if (size < 2)
        return 0;
    if (!s_Server->IsServer() || s_Server->GetPlayerCount() > kMaxPlayers || s_Server->GetPlayerCount() == 0)
        StartGame();
    const tavix::net::SystemAddress sender = (data[0] & 1) != 0 ? kProxy : kStranger;
    const tavix::net::SystemAddress client = (data[0] & 2) != 0 ? kRelayedClient : kOtherClient;
    GetManagerContext().SetManager(kNetworkManagerSlot, s_Server);
    Deliver(sender, Relayed(client, data + 1, size - 1));
    return 0;
}
