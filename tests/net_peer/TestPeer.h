// TestPeer: a client of a legacy multiplayer game made of the networking kit and the network layer's view IDs and
// state packer, standing in for the sending side of network instantiation, destruction, view-ID batches, RPC
// removal and script RPCs, which the engine only receives. It writes every message in its documented layout and
// may write it wrong on purpose; it records (and prints, when asked) what it receives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kits/net/BitStream.h"
#include "kits/net/SystemAddress.h"
#include "network/NetworkViewID.h"

namespace tavix::net { class RakPeerInterface; struct Packet; }

namespace test_peer {

struct ReceivedCall
{
    std::string name;
    std::vector<uint8_t> arguments;
    uint32_t argumentBits = 0;
    uint64_t timeStampMs = 0;
};

struct InstantiateCall
{
    int32_t group = 0;
    uint32_t guid[4] = {0, 0, 0, 0};
    uint8_t componentIndex = 255;
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    std::vector<NetworkViewID> viewIDs;
    // Written as the view-ID count in place of the real one when set (a hostile count).
    bool overrideCount = false;
    int32_t count = 0;
};

class TestPeer
{
public:
    TestPeer();
    ~TestPeer();
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    // Starts on 127.0.0.1 (any port) and connects.
    bool Connect(const std::string& host, uint16_t port);
    // Takes every waiting message: answers the connection with the initialisation request, records the
    // initialisation, batches and calls.
    void Poll();
    void SetPrinting(bool printing) { m_Printing = printing; }
    // The time stamp the calls carry from now on (milliseconds); 0: the kit's clock at each call.
    void SetTimeStamp(uint64_t timeStampMs) { m_TimeStampMs = timeStampMs; }

    bool IsInitialized() const { return m_PlayerID >= 0; }
    bool IsDisconnected() const { return m_Disconnected; }
    int32_t GetPlayerID() const { return m_PlayerID; }
    const std::vector<uint32_t>& GetBatches() const { return m_Batches; }
    uint32_t GetBatchSize() const { return m_BatchSize; }
    // The allocated ID k places after the first of its first batch (ID 0 is never used: it means none).
    NetworkViewID OwnViewID(uint32_t k) const;
    const std::vector<ReceivedCall>& GetCalls() const { return m_Calls; }
    std::vector<ReceivedCall> TakeCalls();
    const tavix::net::SystemAddress& GetServerAddress() const { return m_Server; }
    tavix::net::RakPeerInterface* GetPeer() const { return m_Peer; }

    bool SendInstantiate(const InstantiateCall& call);
    bool SendDestroy(const NetworkViewID& viewID);
    bool RequestViewIDBatch();
    // Message 130.
    bool SendRemoveRPCs(int32_t playerID, const NetworkViewID& viewID, uint32_t groupMask);
    // A script RPC: view ID, mode bits, the relay bit (mode 3) and target, then the argument bits as written.
    bool SendScriptRPC(const std::string& name, const NetworkViewID& viewID, uint8_t mode, int32_t relayTarget,
                       const tavix::net::BitStream& arguments);
    bool SendCall(const std::string& name, const tavix::net::BitStream& arguments);

    // Argument writers in the receivers' layouts.
    static void WriteBool(tavix::net::BitStream& stream, bool value);
    static void WriteInt(tavix::net::BitStream& stream, int32_t value);
    static void WriteFloat(tavix::net::BitStream& stream, float value);
    static void WriteString(tavix::net::BitStream& stream, const std::string& text);
    static void WriteViewID(tavix::net::BitStream& stream, const NetworkViewID& viewID);
    static void WriteVector3(tavix::net::BitStream& stream, float x, float y, float z);
    static void WriteQuaternion(tavix::net::BitStream& stream, float x, float y, float z, float w);
    // The element count, then the raw element bytes in this machine's order.
    static void WriteArray(tavix::net::BitStream& stream, int32_t count, const void* elements, size_t bytes);

private:
    void Handle(const tavix::net::Packet& packet);
    void Print(const std::string& line);

    tavix::net::RakPeerInterface* m_Peer = nullptr;
    tavix::net::SystemAddress m_Server;
    int32_t m_PlayerID = -1;
    uint32_t m_BatchSize = 0;
    std::vector<uint32_t> m_Batches;
    std::vector<ReceivedCall> m_Calls;
    bool m_Disconnected = false;
    bool m_Printing = false;
    uint64_t m_TimeStampMs = 0;
};

} // namespace test_peer
