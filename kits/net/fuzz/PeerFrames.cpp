// Fuzz target: arbitrary datagrams through the peer's frame readers: the scan of raw transport datagrams for
// oversize messages, unconnected pings and pongs, handshake frames (GUID, password) and remote calls (time
// stamp, name, bit count, arguments), run through HandleRPCPacket with registered handlers.
#include "kits/net/BitStream.h"
#include "kits/net/KitFrames.h"
#include "kits/net/RakPeerInterface.h"
#include "kits/net/TransportScan.h"

#include <cstddef>
#include <cstdint>

namespace {

void ReadArguments(tavix::net::RPCParameters* parameters) {
    // A handler trusts only the bit count it is given.
    tavix::net::BitStream arguments(parameters->input, (parameters->numberOfBitsOfData + 7) / 8);
    uint8_t scratch[64];
    while (arguments.ReadBits(scratch, 13)) {}
}

tavix::net::RakPeerInterface* Peer() {
    static tavix::net::RakPeerInterface* peer = [] {
        tavix::net::RakPeerInterface* created = tavix::net::GetRakPeerInterface();
        created->RegisterAsRemoteProcedureCall("a", ReadArguments);
        created->RegisterAsRemoteProcedureCall("Go", ReadArguments);
        return created;
    }();
    return peer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavix::net;
    OversizeMessageStart starts[4];
    FindOversizeMessageStarts(data, size, 64, starts, 4);
    ControlFrame frame;
    if (DecodeControlFrame(data, size, frame)) {
        const auto again = EncodeControlFrame(frame);
        ControlFrame twice;
        if (!DecodeControlFrame(again.data(), again.size(), twice)) __builtin_trap();
    }
    UnconnectedFrame unconnected;
    if (DecodeUnconnectedFrame(data, size, unconnected) && EncodeUnconnectedFrame(unconnected).size() != size)
        __builtin_trap();
    RPCMessage call;
    DecodeRPCMessage(data, size, call);
    SystemAddress sender(0x0100007F, 4000);
    Peer()->HandleRPCPacket(reinterpret_cast<const char*>(data), static_cast<int>(size), sender);
    // The same bytes as a relayed message: the call after the prefix and target.
    if (size > 7) Peer()->HandleRPCPacket(reinterpret_cast<const char*>(data + 7), static_cast<int>(size - 7), sender);
    return 0;
}
