// Fuzz target: arbitrary packets from the master server handed to the master-server interface: reply tables of any
// shape, redirects (their addresses kept on loopback so nothing leaves the machine), texts whose length runs
// beyond the packet, identifiers and unknown messages, at a hosting server and at a client.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "network/MasterServerInterface.h"
#include "network/fuzz/NetworkFuzzSetUp.h"

namespace
{
struct FuzzMaster
{
    NetworkManager* server = nullptr;
    NetworkManager* client = nullptr;
    MasterServerInterface* masterServer = nullptr;
};

FuzzMaster& Setup()
{
    static FuzzMaster game;
    if (game.masterServer != nullptr)
        return game;
    network_fuzz::SetUpEngine();
    game.server = network_fuzz::NewManager<NetworkManager>();
    game.client = network_fuzz::NewManager<NetworkManager>();
    game.masterServer = network_fuzz::NewManager<MasterServerInterface>();
    GetManagerContext().SetManager(kMasterServerInterfaceSlot, game.masterServer);
    GetManagerContext().SetManager(kNetworkManagerSlot, game.server);
    game.server->StartServer(0, 4, "", "127.0.0.1");
    return game;
}

// The inverted IPv4 word of 127.0.0.1, as an address travels.
void KeepOnLoopback(uint8_t* word)
{
    const uint32_t inverted = ~0x7F000001u;
    for (int i = 0; i < 4; ++i)
        word[i] = static_cast<uint8_t>(inverted >> (24 - 8 * i));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzMaster& game = Setup();
    // Byte 0: bit 0 picks the hosting server or the client as the manager in slot 13; the rest is the packet.
    if (size < 2)
        return 0;
    GetManagerContext().SetManager(kNetworkManagerSlot, (data[0] & 1) != 0 ? game.server : game.client);
    std::vector<uint8_t> packet(data + 1, data + size);
    if (packet[0] == 201)
        for (size_t at : {size_t(1), size_t(7)})
            if (packet.size() >= at + 4)
                KeepOnLoopback(&packet[at]);
    tavix::net::SystemAddress address(0, 9);
    address.SetBinaryAddress("127.0.0.1");
    game.masterServer->SetMasterServerAddress(address);
    tavix::net::Packet received;
    received.systemAddress = address;
    received.data = packet.data();
    received.length = static_cast<uint32_t>(packet.size());
    received.bitSize = received.length * 8;
    game.masterServer->ProcessMasterServerPacket(received);
    return 0;
}
