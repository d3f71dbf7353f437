// RakPeerInterface: one network peer on a UDP port; connections, messages on channels and remote calls by name.
#pragma once

#include "kits/net/GetTime.h"
#include "kits/net/RakNetGUID.h"
#include "kits/net/SystemAddress.h"

#include <cstdint>

namespace tavix::net {

class BitStream;
class RakPeerInterface;

enum PacketPriority { SYSTEM_PRIORITY, HIGH_PRIORITY, MEDIUM_PRIORITY, LOW_PRIORITY };
enum PacketReliability { UNRELIABLE, UNRELIABLE_SEQUENCED, RELIABLE, RELIABLE_ORDERED, RELIABLE_SEQUENCED };

constexpr uint32_t kNumberOfOrderedStreams = 32;       // channels 0..31
constexpr uint32_t kMaximumMessageBytes = 1u << 20;    // larger messages are refused and counted, never allocated
constexpr uint32_t kMaximumRPCNameLength = 255;        // bytes; longer names are refused
constexpr uint32_t kMaximumPasswordLength = 255;       // bytes
constexpr uint32_t kDefaultTimeoutMilliseconds = 10000;  // silence after which a connection counts as lost
constexpr uint32_t kDefaultHelloWaitMilliseconds = 2000;  // an incoming connection must say hello within this
constexpr uint32_t kMaximumHalfOpenPerAddress = 4;        // incoming connections of one IPv4 still to say hello

struct SocketDescriptor {
    uint16_t port = 0;          // 0: the system picks one (GetInternalID tells which)
    char hostAddress[32] = {};  // empty: every local IPv4 address
    SocketDescriptor() = default;
    SocketDescriptor(uint16_t listenPort, const char* host);
};

// A received message. Owned by the peer until DeallocatePacket.
struct Packet {
    SystemAddress systemAddress;
    RakNetGUID guid;
    uint32_t length = 0;   // bytes
    uint32_t bitSize = 0;  // length * 8
    uint8_t* data = nullptr;
    bool fromKit = false;  // raised by the kit (or a plug-in) itself, not a peer's payload
};

struct RPCParameters {
    const uint8_t* input = nullptr;  // the argument bits, (numberOfBitsOfData + 7) / 8 bytes
    uint32_t numberOfBitsOfData = 0;
    SystemAddress sender;
    RakNetTime remoteTimestamp = 0;  // the sender's time stamp, 0 when the call carried none
    const char* functionName = nullptr;
    RakPeerInterface* recipient = nullptr;
};
using RPCFunction = void (*)(RPCParameters*);

enum PluginReceiveResult { RR_STOP_PROCESSING_AND_DEALLOCATE, RR_CONTINUE_PROCESSING, RR_STOP_PROCESSING };

// A plug-in sees every message before the caller of Receive and may take it.
class PluginInterface2 {
public:
    virtual ~PluginInterface2() = default;
    virtual void OnAttach(RakPeerInterface*) {}
    virtual void OnDetach() {}
    virtual void Update() {}
    virtual PluginReceiveResult OnReceive(Packet*) { return RR_CONTINUE_PROCESSING; }
};

// Counters of what the peer refused.
struct RakNetStatistics {
    uint64_t oversizeMessagesDropped = 0;  // above kMaximumMessageBytes: refused on send, or on receipt unallocated
    uint64_t malformedFramesDropped = 0;   // kit frames that failed to parse
    uint64_t forgedKitMessagesDropped = 0;  // peers' messages starting with a kit identifier
    uint64_t halfOpenConnectionsClosed = 0;  // incoming connections that never said hello in time, or one too many
};

class RakPeerInterface {
public:
    virtual ~RakPeerInterface() = default;

    virtual bool Startup(uint16_t maxConnections, int threadSleepTimerMs, const SocketDescriptor* socketDescriptors,
                         unsigned socketDescriptorCount, int threadPriority = -99999) = 0;
    virtual void Shutdown(uint32_t blockDurationMs, uint8_t orderingChannel = 0,
                          PacketPriority disconnectionNotificationPriority = LOW_PRIORITY) = 0;
    virtual bool IsActive() const = 0;

    virtual bool Connect(const char* host, uint16_t remotePort, const char* passwordData, int passwordDataLength,
                         unsigned connectionSocketIndex = 0, unsigned sendConnectionAttemptCount = 12,
                         unsigned timeBetweenSendConnectionAttemptsMs = 500, uint32_t timeoutTime = 0) = 0;
    // An unconnected ping: the other peer hears identifier 1, and this one gets 28 from it with the time the ping
    // left (8 bytes, big-endian, at byte 1). With onlyReplyOnAcceptingConnections a full peer stays silent.
    virtual bool Ping(const char* host, uint16_t remotePort, bool onlyReplyOnAcceptingConnections) = 0;
    virtual void CloseConnection(const SystemAddress& target, bool sendDisconnectionNotification,
                                 uint8_t orderingChannel = 0,
                                 PacketPriority disconnectionNotificationPriority = LOW_PRIORITY) = 0;
    virtual bool IsConnected(const SystemAddress& address) const = 0;
    virtual uint16_t NumberOfConnections() const = 0;
    virtual uint16_t GetMaximumNumberOfPeers() const = 0;
    virtual SystemAddress GetInternalID(const SystemAddress& systemAddress = UNASSIGNED_SYSTEM_ADDRESS) const = 0;
    virtual RakNetGUID GetMyGUID() const = 0;
    virtual RakNetGUID GetGuidFromSystemAddress(const SystemAddress& address) const = 0;
    // The transport pings every connection on its own to measure it and notice silence, whatever this says.
    virtual void SetOccasionalPing(bool doPing) = 0;
    // Connections are never encrypted here, so there is nothing to turn off.
    virtual void DisableSecurity() = 0;
    // Silence after which a connection counts as lost (identifier 20); applies to present and later connections.
    virtual void SetTimeoutTime(uint32_t timeMs) = 0;
    // How long an incoming connection may stay silent before its hello; it is then closed. Later connections.
    virtual void SetHelloWaitTime(uint32_t timeMs) = 0;
    virtual void SetIncomingPassword(const char* passwordData, int passwordDataLength) = 0;
    virtual void GetIncomingPassword(char* passwordData, int* passwordDataLength) = 0;
    // Connections from a banned IPv4 (dotted text) are refused with identifier 22.
    virtual void AddToBanList(const char* ip) = 0;
    virtual void RemoveFromBanList(const char* ip) = 0;
    virtual bool IsBanned(const char* ip) const = 0;

    // With broadcast the message goes to every connection but the given address (unassigned: to all).
    virtual bool Send(const BitStream* bitStream, PacketPriority priority, PacketReliability reliability,
                      char orderingChannel, const SystemAddress& systemAddress, bool broadcast) = 0;
    virtual bool Send(const char* data, int length, PacketPriority priority, PacketReliability reliability,
                      char orderingChannel, const SystemAddress& systemAddress, bool broadcast) = 0;
    // Runs remote calls itself and hands out the next other message, or null.
    virtual Packet* Receive() = 0;
    // Hands out the next message, remote calls included (identifier 11), or null.
    virtual Packet* ReceiveIgnoreRPC() = 0;
    virtual void DeallocatePacket(Packet* packet) = 0;

    virtual bool RegisterAsRemoteProcedureCall(const char* uniqueID, RPCFunction functionPointer) = 0;
    virtual void UnregisterAsRemoteProcedureCall(const char* uniqueID) = 0;
    virtual bool RPC(const char* uniqueID, const BitStream* parameters, PacketPriority priority,
                     PacketReliability reliability, char orderingChannel, const SystemAddress& systemAddress,
                     bool broadcast, RakNetTime* includedTimestamp) = 0;
    // A call for the final target, sent to the proxy: identifier 134, the target's address, then the call.
    virtual bool RPC(const char* uniqueID, const BitStream* parameters, PacketPriority priority,
                     PacketReliability reliability, char orderingChannel, const SystemAddress& proxyAddress,
                     const SystemAddress& finalTarget, RakNetTime* includedTimestamp) = 0;
    // Runs the call a message holds (identifier 11, or 27 with 11 at byte 9): null, or an error text that stays
    // valid until the next call.
    virtual const char* HandleRPCPacket(const char* data, int length, const SystemAddress& sender) = 0;

    virtual void AttachPlugin(PluginInterface2* plugin) = 0;
    virtual void DetachPlugin(PluginInterface2* plugin) = 0;

    virtual RakNetStatistics GetStatistics() const = 0;
};

// Test hook: sees every message a peer has accepted for sending (after its checks, before it leaves). One observer
// for the process; null removes it. It runs on the sending thread.
struct SentMessage {
    const RakPeerInterface* peer = nullptr;
    const uint8_t* data = nullptr;
    uint32_t length = 0;  // bytes
    PacketReliability reliability = RELIABLE_ORDERED;
    SystemAddress target;
    bool broadcast = false;
};
using SendObserver = void (*)(const SentMessage& message);
void SetSendObserver(SendObserver observer);

RakPeerInterface* GetRakPeerInterface();
void DestroyRakPeerInterface(RakPeerInterface* peer);

}  // namespace tavix::net
