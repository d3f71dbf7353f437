// Fuzz target: script RPCs with arbitrary argument bits for a scene view whose script takes every argument kind
// (bool, int, NetworkPlayer, float, string, NetworkViewID, Vector3, Quaternion, the message info, and arrays of
// every value kind), on the server and on a client.
#include "network/NetworkRPC.h"
#include "network/fuzz/RPCFuzzGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const rpc_fuzz::Game game = rpc_fuzz::SetUpGame();
    // Byte 0: bit 0 the method, bit 1 the server or the client, bits 2-4 the mode; the rest are the arguments.
    if (size < 1)
        return 0;
    const bool onServer = (data[0] & 2) != 0;
    NetworkManager& manager = onServer ? *game.server : *game.client;
    GetManagerContext().SetManager(kNetworkManagerSlot, &manager);
    tavix::net::BitStream bits;
    NetworkViewID::SceneID(1).WriteCompact(bits);
    const uint8_t mode = static_cast<uint8_t>((data[0] >> 2) & 7);
    bits.WriteBits(&mode, kRPCModeBits, true);
    if (size > 1)
        bits.Write(data + 1, static_cast<uint32_t>(size - 1));
    tavix::net::RPCParameters call;
    call.input = bits.GetData();
    call.numberOfBitsOfData = bits.GetNumberOfBitsUsed();
    call.sender = onServer ? rpc_fuzz::kPlayerAddress : rpc_fuzz::kServerAddress;
    call.remoteTimestamp = 1000;
    call.functionName = (data[0] & 1) != 0 ? "TakeArrays" : "TakeEverything";
    call.recipient = manager.GetPeer();
    ReceiveRPC(&call);
    rpc_fuzz::Tidy(manager);
    return 0;
}
