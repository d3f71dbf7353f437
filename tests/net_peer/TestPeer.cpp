// TestPeer: a scripted client speaking the engine's network messages over the kit.
#include "tests/net_peer/TestPeer.h"

#include <cstdio>

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "kits/net/GetTime.h"
#include "kits/net/KitFrames.h"
#include "kits/net/MessageIdentifiers.h"
#include "kits/net/RakPeerInterface.h"
#include "network/StatePacker.h"

using tavix::net::BitStream;

namespace test_peer {

namespace {
// The one-byte type matters: BitStream takes the width it writes from the type, and the identifier
// must fill exactly the first byte of a message.
constexpr uint8_t kClientInitMessage = 129;
constexpr uint8_t kRemoveRPCsMessage = 130;
constexpr uint8_t kClientInitRequestMessage = 131;

// Each number brings its own leading space, so {0, 3} gives " 0 3" and an empty list adds nothing
// to the printed line.
std::string Join(const std::vector<uint32_t>& values)
{
    std::string text;
    for (uint32_t value : values)
        text += " " + std::to_string(value);
    return text;
}
} // namespace

TestPeer::TestPeer() : m_Peer(tavix::net::GetRakPeerInterface()) {}

TestPeer::~TestPeer()
{
    // Shutdown comes before the interface is destroyed and may wait up to 100 ms for messages
    // still to be sent.
    m_Peer->Shutdown(100);
    tavix::net::DestroyRakPeerInterface(m_Peer);
}

bool TestPeer::Connect(const std::string& host, uint16_t port)
{
    // Port 0 lets the system pick a free port, so several peers can run side by side. Binding to
    // the loopback address keeps the peer to servers on this machine.
    const tavix::net::SocketDescriptor socket(0, "127.0.0.1");
    if (!m_Peer->Startup(1, 5, &socket, 1))
        return false;
    // True means only that the attempt has begun. The server's acceptance arrives as a message, so
    // Poll must run before anything can be sent.
    return m_Peer->Connect(host.c_str(), port, nullptr, 0, 0, 12, 500);
}

void TestPeer::Poll()
{
    // Calls arrive here as plain packets, which Handle decodes itself. Each packet is given back
    // right after Handle, so Handle must copy whatever it keeps.
    while (tavix::net::Packet* packet = m_Peer->ReceiveIgnoreRPC())
    {
        Handle(*packet);
        m_Peer->DeallocatePacket(packet);
    }
}

void TestPeer::Handle(const tavix::net::Packet& packet)
{
    using namespace tavix::net;
    if (packet.length == 0)
        return;
    uint8_t identifier = packet.data[0];
    // A time-stamped message has the stamp's identifier, eight bytes of time and then its real
    // identifier at index 9, hence at least 10 bytes. A shorter one keeps ID_TIMESTAMP and falls
    // through to the default case.
    if (identifier == ID_TIMESTAMP && packet.length >= 10)
        identifier = packet.data[9];
    switch (identifier)
    {
    case ID_CONNECTION_REQUEST_ACCEPTED: {
        // Every later send goes to this address, so it is stored before the initialisation request
        // goes out.
        m_Server = packet.systemAddress;
        BitStream request;
        request.Write(kClientInitRequestMessage);
        request.Write(int32_t{1});
        m_Peer->Send(&request, HIGH_PRIORITY, RELIABLE_ORDERED, 0, m_Server, false);
        Print("Peer: connected");
        break;
    }
    case kClientInitMessage: {
        BitStream message(packet.data, packet.length);
        message.IgnoreBits(8);
        int32_t version = 0, server = 0, player = -1;
        uint32_t batchCount = 0;
        message.Read(version);
        message.Read(server);
        message.Read(player);
        message.Read(m_BatchSize);
        message.Read(batchCount);
        // The count comes from the message and is not relied on alone: reading stops once fewer
        // than 32 bits are left. A count of 1000 with 64 bits left reads two batches.
        for (uint32_t i = 0; i < batchCount && message.GetNumberOfUnreadBits() >= 32; ++i)
        {
            uint32_t batch = 0;
            message.Read(batch);
            m_Batches.push_back(batch);
        }
        // IsInitialized turns true here, once a player number of 0 or more is stored; the batches
        // are already in place by then.
        m_PlayerID = player;
        Print("Peer: player " + std::to_string(player) + " batches" + Join(m_Batches));
        break;
    }
    case ID_RPC: {
        RPCMessage call;
        if (!DecodeRPCMessage(packet.data, packet.length, call))
        {
            Print("Peer: malformed call");
            break;
        }
        ReceivedCall received;
        received.name = call.name;
        received.argumentBits = call.bitCount;
        // Bits are rounded up to whole bytes: 11 bits take (11 + 7) / 8 = 2 bytes. argumentBits
        // keeps the exact length, as the last byte may be only partly used.
        received.arguments.assign(call.arguments, call.arguments + (call.bitCount + 7) / 8);
        received.timeStampMs = call.hasTimestamp ? call.timestamp : 0;
        // A batch granted later is added behind the earlier ones and is still recorded as a call
        // below. Arguments too short for a number add no batch.
        if (call.name == "__RPCReceiveViewIDBatch")
        {
            BitStream arguments;
            arguments.WriteBits(call.arguments, call.bitCount, false);
            uint32_t batch = 0;
            if (arguments.Read(batch))
            {
                m_Batches.push_back(batch);
                Print("Peer: batch " + std::to_string(batch));
            }
        }
        Print("Peer: call " + call.name + " " + std::to_string(call.bitCount) + " bits");
        m_Calls.push_back(std::move(received));
        break;
    }
    case ID_DISCONNECTION_NOTIFICATION:
    case ID_CONNECTION_LOST:
        m_Disconnected = true;
        Print("Peer: disconnected " + std::to_string(identifier));
        break;
    default: break;
    }
}

void TestPeer::Print(const std::string& line)
{
    if (!m_Printing)
        return;
    std::printf("%s\n", line.c_str());
    // Flushed line by line so that a program reading the output through a pipe sees each line at
    // once.
    std::fflush(stdout);
}

NetworkViewID TestPeer::OwnViewID(uint32_t k) const
{
    // Batch 2 with a batch size of 100 starts at 200, so k = 0 gives ID 201. The added 1 steps
    // over ID 0 in batch 0. k must stay below the batch size less one, or the ID falls into the
    // next batch. Without a batch the IDs are those of batch 0.
    const uint32_t first = m_Batches.empty() ? 0 : m_Batches[0] * m_BatchSize;
    return NetworkViewID(0, first + 1 + k, NetworkViewID::kAllocatedType);
}

std::vector<ReceivedCall> TestPeer::TakeCalls()
{
    // The swap empties m_Calls, so each call returns only what came in since the last one.
    std::vector<ReceivedCall> taken;
    taken.swap(m_Calls);
    return taken;
}

bool TestPeer::SendCall(const std::string& name, const BitStream& arguments)
{
    tavix::net::RakNetTime now = m_TimeStampMs != 0 ? m_TimeStampMs : tavix::net::GetTime();
    return m_Peer->RPC(name.c_str(), &arguments, tavix::net::HIGH_PRIORITY, tavix::net::RELIABLE_ORDERED, 0, m_Server,
                       false, &now);
}

bool TestPeer::SendInstantiate(const InstantiateCall& call)
{
    BitStream arguments;
    StatePacker packer(arguments, false);
    // The packer's methods take references to values they may change, so the fields of the const
    // call are copied to locals first. The order of these writes is the message's layout.
    int32_t group = call.group;
    packer.SerializeInt(group);
    for (uint32_t word : call.guid)
    {
        int32_t value = static_cast<int32_t>(word);
        packer.SerializeInt(value);
    }
    uint8_t index = call.componentIndex;
    packer.SerializeByte(index);
    Vector3f position{call.position[0], call.position[1], call.position[2]};
    packer.SerializeVector3(position, -1.0f);
    Quaternionf rotation{call.rotation[0], call.rotation[1], call.rotation[2], call.rotation[3]};
    packer.SerializeQuaternion(rotation, -1.0f);
    // The count can be made to differ from the IDs that follow: overrideCount with count 1000 and
    // two view IDs writes 1000 and then two IDs.
    int32_t count = call.overrideCount ? call.count : static_cast<int32_t>(call.viewIDs.size());
    packer.SerializeInt(count);
    for (NetworkViewID viewID : call.viewIDs)
        packer.SerializeViewID(viewID);
    return SendCall("__RPCNetworkInstantiate", arguments);
}

bool TestPeer::SendDestroy(const NetworkViewID& viewID)
{
    BitStream arguments;
    viewID.WriteCompact(arguments);
    return SendCall("__RPCNetworkDestroy", arguments);
}

bool TestPeer::RequestViewIDBatch()
{
    return SendCall("__RPCRequestViewIDBatch", BitStream());
}

bool TestPeer::SendRemoveRPCs(int32_t playerID, const NetworkViewID& viewID, uint32_t groupMask)
{
    BitStream message;
    // This goes out as a message of its own through Send, not as a named call, so the identifier
    // has to be written first.
    message.Write(kRemoveRPCsMessage);
    message.Write(playerID);
    viewID.WriteCompact(message);
    message.Write(groupMask);
    return m_Peer->Send(&message, tavix::net::HIGH_PRIORITY, tavix::net::RELIABLE_ORDERED, 0, m_Server, false);
}

bool TestPeer::SendScriptRPC(const std::string& name, const NetworkViewID& viewID, uint8_t mode, int32_t relayTarget,
                             const BitStream& arguments)
{
    BitStream bits;
    viewID.WriteCompact(bits);
    bits.WriteBits(&mode, 3, true);
    // Only the low two bits choose the relay form, so modes 3 and 7 carry the relay bit while mode
    // 5 does not. A negative target writes a single 0 bit; otherwise a 1 bit and the 32-bit target
    // follow.
    if ((mode & 3) == 3)
    {
        bits.WriteBit(relayTarget >= 0);
        if (relayTarget >= 0)
            bits.Write(relayTarget);
    }
    // Writing one stream into another reads from the source's read position and moves it. The copy
    // leaves the caller's stream alone, and the reset makes sure all its bits are sent.
    BitStream copy = arguments;
    copy.ResetReadPointer();
    bits.Write(copy);
    return SendCall(name, bits);
}

void TestPeer::WriteBool(BitStream& stream, bool value)
{
    StatePacker(stream, false).SerializeBool(value);
}

void TestPeer::WriteInt(BitStream& stream, int32_t value)
{
    StatePacker(stream, false).SerializeInt(value);
}

void TestPeer::WriteFloat(BitStream& stream, float value)
{
    StatePacker(stream, false).SerializeFloat(value, 0.0f);
}

void TestPeer::WriteString(BitStream& stream, const std::string& text)
{
    // Strings go through the kit's compressor instead of the state packer, so a reader needs the
    // matching decoder.
    tavix::net::StringCompressor::Instance()->EncodeString(text, 4096, stream);
}

void TestPeer::WriteViewID(BitStream& stream, const NetworkViewID& viewID)
{
    NetworkViewID value = viewID;
    StatePacker(stream, false).SerializeViewID(value);
}

void TestPeer::WriteVector3(BitStream& stream, float x, float y, float z)
{
    Vector3f value{x, y, z};
    StatePacker(stream, false).SerializeVector3(value, 0.0f);
}

void TestPeer::WriteQuaternion(BitStream& stream, float x, float y, float z, float w)
{
    Quaternionf value{x, y, z, w};
    StatePacker(stream, false).SerializeQuaternion(value, 0.0f);
}

void TestPeer::WriteArray(BitStream& stream, int32_t count, const void* elements, size_t bytes)
{
    StatePacker packer(stream, false);
    // The count is written as given and not compared with bytes, so a test can send an array whose
    // count and data disagree. With bytes 0 only the count is written and elements is not touched.
    packer.SerializeInt(count);
    if (bytes > 0)
        packer.SerializeBytes(static_cast<uint8_t*>(const_cast<void*>(elements)), bytes);
}

} // namespace test_peer
