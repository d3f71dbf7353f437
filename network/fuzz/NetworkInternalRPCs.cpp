// Fuzz target: arbitrary argument streams for the four internal RPCs: instantiation (a registered prefab among
// them), destruction and view-ID batches, on the server from its player and on a client from its server or a
// stranger.
#include "network/fuzz/RPCFuzzGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const rpc_fuzz::Game game = rpc_fuzz::SetUpGame();
    // Byte 0: bits 0-1 the RPC, bit 2 the server or the client, bit 3 a known sender or a stranger.
    if (size < 1)
        return 0;
    const bool onServer = (data[0] & 4) != 0;
    NetworkManager& manager = onServer ? *game.server : *game.client;
    GetManagerContext().SetManager(kNetworkManagerSlot, &manager);
    std::vector<uint8_t> arguments(data + 1, data + size);
    tavix::net::RPCParameters call;
    call.input = arguments.empty() ? nullptr : arguments.data();
    call.numberOfBitsOfData = static_cast<uint32_t>(arguments.size() * 8);
    call.sender = (data[0] & 8) == 0 ? (onServer ? rpc_fuzz::kPlayerAddress : rpc_fuzz::kServerAddress)
                                     : tavix::net::SystemAddress(0x0300007F, 40003);
    call.remoteTimestamp = 2000;
    call.recipient = manager.GetPeer();
    switch (data[0] & 3)
    {
    case 0: manager.ReceiveInstantiateRPC(call); break;
    case 1: manager.ReceiveDestroyRPC(call); break;
    case 2: manager.ReceiveRequestViewIDBatchRPC(call); break;
    default: manager.ReceiveViewIDBatchRPC(call); break;
    }
    rpc_fuzz::Tidy(manager);
    return 0;
}
