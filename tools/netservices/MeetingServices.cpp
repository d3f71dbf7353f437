// The facilitator, the proxy and the connection tester.
#include "tools/netservices/MeetingServices.h"

#include <algorithm>

#include "kits/net/BitStream.h"
#include "kits/net/MessageIdentifiers.h"
#include "kits/net/NatPunchthroughClient.h"
#include "kits/net/RakPeerInterface.h"

namespace tavix::services {

using namespace tavix::net;

namespace {
// Runs three message loops, each on a peer of its own: introductions between peers, a relay
// between servers and clients, and a connection test. ServicePeer owns the peer and does the
// sending, while each Update drains the waiting packets, acts on the identifier byte and gives the
// packet back. The facilitator's Update also expires old introductions, so it has to be called
// even when no message is expected. The proxy's two maps, servers to ports and clients to servers,
// decide where a message may go and who is told when someone leaves.
constexpr uint8_t kProxiedClientInitMessage = 132;
constexpr uint8_t kProxyStateMessage = 133;
constexpr uint8_t kRelayedMessage = 135;
constexpr uint8_t kProxyInitMessage = 136;
constexpr uint8_t kClientInitRequestMessage = 131;
constexpr uint8_t kTestRequestMessage = 253;
constexpr uint8_t kTestReplyMessage = 254;
// The space an address takes in a message. With the identifier before it, a relayed payload starts
// at byte 7.
constexpr uint32_t kAddressBytes = 6;
}  // namespace

// [SECTION] the service peer

ServicePeer::ServicePeer() : m_Peer(GetRakPeerInterface()) {}

ServicePeer::~ServicePeer() {
    // GetPeer hands out this same pointer, so callers must not use it after the service is gone.
    DestroyRakPeerInterface(m_Peer);
}

bool ServicePeer::Start(uint16_t port, const char* host, uint16_t maxConnections) {
    const SocketDescriptor socket(port, host);
    return m_Peer->Startup(maxConnections, 30, &socket, 1);
}

void ServicePeer::Stop() {
    m_Peer->Shutdown(100, 0, LOW_PRIORITY);
}

uint16_t ServicePeer::GetPort() const {
    return m_Peer->IsActive() ? m_Peer->GetInternalID().port : 0;
}

SystemAddress ServicePeer::GetAddress() const {
    SystemAddress address;
    // The address is loopback whatever host Start was given; only the port comes from the peer,
    // and it is 0 while the peer is not active.
    address.SetBinaryAddress("127.0.0.1");
    address.port = GetPort();
    return address;
}

bool ServicePeer::Send(const BitStream& stream, const SystemAddress& target) {
    // Everything sent here shares ordering channel 0, so messages to one target arrive in the
    // order they were sent.
    return m_Peer->Send(&stream, HIGH_PRIORITY, RELIABLE_ORDERED, 0, target, false);
}

// [SECTION] the facilitator

void Facilitator::SendGUID(uint8_t identifier, uint64_t guid, const SystemAddress& target) {
    BitStream stream;
    stream.Write(identifier);
    stream.Write(guid);
    Send(stream, target);
}

void Facilitator::SendFailed(bool initiator, uint64_t otherGUID, const SystemAddress& target) {
    BitStream stream;
    stream.Write(static_cast<uint8_t>(ID_NAT_PUNCHTHROUGH_FAILED));
    // The flag tells the receiver which side it was on, and the GUID names the other side. The
    // flag is a single bit, so the GUID does not start on a byte boundary and must be read after
    // it.
    stream.WriteBit(initiator);
    stream.Write(otherGUID);
    Send(stream, target);
}

void Facilitator::Update(uint64_t nowMs) {
    while (Packet* packet = m_Peer->Receive()) {
        BitStream stream(packet->data, packet->length);
        uint8_t identifier = 0;
        stream.Read(identifier);
        const SystemAddress sender = packet->systemAddress;
        const uint64_t senderGUID = packet->guid.g;
        switch (identifier) {
        // Requests name their target by GUID, so that is the key; a GUID that connects again
        // replaces its old address.
        case ID_NEW_INCOMING_CONNECTION: m_Connected[senderGUID] = sender; break;
        case ID_DISCONNECTION_NOTIFICATION:
        case ID_CONNECTION_LOST:
            m_Connected.erase(senderGUID);
            // When a target leaves, the waiting initiator is told. When an initiator leaves, its
            // introductions are dropped and the target hears nothing.
            for (auto it = m_Pending.begin(); it != m_Pending.end();) {
                if (it->target == sender) {
                    SendGUID(ID_NAT_CONNECTION_TO_TARGET_LOST, it->targetGUID, it->initiator);
                    it = m_Pending.erase(it);
                } else if (it->initiator == sender)
                    it = m_Pending.erase(it);
                else
                    ++it;
            }
            break;
        case ID_NAT_PUNCHTHROUGH_REQUEST: {
            uint64_t target = 0;
            if (!stream.Read(target)) break;
            const auto found = m_Connected.find(target);
            if (found == m_Connected.end()) {
                SendGUID(ID_NAT_TARGET_NOT_CONNECTED, target, sender);
            } else if (target == senderGUID) {
                SendFailed(true, target, sender);
            } else {
                // If GUID 7 asks for GUID 9, peer 9 is sent 7's GUID and the pair is stored with
                // the current time. Peer 7 hears nothing until 9 accepts, leaves or times out.
                SendGUID(ID_NAT_INTRODUCTION, senderGUID, found->second);
                m_Pending.push_back({sender, senderGUID, found->second, target, nowMs});
            }
            break;
        }
        case ID_NAT_INTRODUCTION_ACCEPTED: {
            uint64_t initiator = 0;
            if (!stream.Read(initiator)) break;
            for (auto it = m_Pending.begin(); it != m_Pending.end(); ++it)
                if (it->targetGUID == senderGUID && it->initiatorGUID == initiator && it->target == sender) {
                    // For initiator 7 and target 9, peer 7 gets flag 1 with 9's GUID and address,
                    // and peer 9 gets flag 0 with 7's.
                    for (const bool toInitiator : {true, false}) {
                        BitStream succeeded;
                        succeeded.Write(static_cast<uint8_t>(ID_NAT_PUNCHTHROUGH_SUCCEEDED));
                        succeeded.Write(static_cast<uint8_t>(toInitiator ? 1 : 0));
                        succeeded.Write(toInitiator ? it->targetGUID : it->initiatorGUID);
                        succeeded.Write(toInitiator ? it->target : it->initiator);
                        Send(succeeded, toInitiator ? it->initiator : it->target);
                    }
                    // The erase invalidates the iterator, so the search stops here. Of two equal
                    // requests, one answer settles only the first.
                    m_Pending.erase(it);
                    break;
                }
            break;
        }
        default: break;
        }
        m_Peer->DeallocatePacket(packet);
    }
    // Expiry runs after the messages, so an answer already waiting still counts even if its time
    // is up.
    for (auto it = m_Pending.begin(); it != m_Pending.end();) {
        // With a time-out of 10000, an introduction begun at 5000 is still open at 15000 and fails
        // at 15001. The subtraction is unsigned, so a clock that ran backwards would expire
        // entries at once.
        if (nowMs - it->startMs > m_TimeoutMs) {
            SendFailed(true, it->targetGUID, it->initiator);
            SendFailed(false, it->initiatorGUID, it->target);
            it = m_Pending.erase(it);
        } else
            ++it;
    }
}

// [SECTION] the proxy

void ProxyServer::SetPassword(const std::string& password) {
    m_Peer->SetIncomingPassword(password.empty() ? nullptr : password.data(), static_cast<int>(password.size()));
}

void ProxyServer::SetRelayPortRange(uint16_t first, uint16_t last) {
    // Both ends belong to the range. Servers already registered keep their ports.
    m_FirstPort = first;
    m_LastPort = last;
}

uint16_t ProxyServer::GetRelayPort(const SystemAddress& server) const {
    const auto found = m_Servers.find(server);
    // 0 is never stored as a port, so it plainly means that the server is not registered.
    return found != m_Servers.end() ? found->second : 0;
}

void ProxyServer::Relay(const Packet& packet, uint32_t fromByte) {
    const auto client = m_Clients.find(packet.systemAddress);
    // Only clients tied to a server are relayed, and a message with nothing left after fromByte is
    // dropped.
    if (client == m_Clients.end() || packet.length <= fromByte) return;
    BitStream relayed;
    relayed.Write(kRelayedMessage);
    // The client's address goes in front so the server can tell its clients apart. A 10-byte
    // message relayed whole becomes 17 bytes: identifier, 6 address bytes and the 10.
    relayed.Write(packet.systemAddress);
    relayed.Write(packet.data + fromByte, packet.length - fromByte);
    Send(relayed, client->second);
}

void ProxyServer::ClientLeft(const SystemAddress& client) {
    const auto found = m_Clients.find(client);
    if (found == m_Clients.end()) return;
    // The client was connected to the proxy and not to the server, so the server gets a
    // disconnection notice wrapped in the client's name. It is sent before the erase because the
    // map entry holds its destination.
    BitStream relayed;
    relayed.Write(kRelayedMessage);
    relayed.Write(client);
    relayed.Write(static_cast<uint8_t>(ID_DISCONNECTION_NOTIFICATION));
    Send(relayed, found->second);
    m_Clients.erase(found);
}

void ProxyServer::ServerLeft(const SystemAddress& server) {
    // Erasing the entry also frees the relay port, since ports in use are found by looking through
    // this map.
    m_Servers.erase(server);
    for (auto it = m_Clients.begin(); it != m_Clients.end();) {
        if (it->second == server) {
            m_Peer->CloseConnection(it->first, true, 0, LOW_PRIORITY);
            // With the entry gone, a later loss notice for this client finds nothing in ClientLeft
            // and is not relayed.
            it = m_Clients.erase(it);
        } else
            ++it;
    }
}

void ProxyServer::Update() {
    // This call does not dispatch RPC messages as Receive would, so they reach the default case
    // and are relayed like others.
    while (Packet* packet = m_Peer->ReceiveIgnoreRPC()) {
        BitStream stream(packet->data, packet->length);
        uint8_t identifier = 0;
        stream.Read(identifier);
        const SystemAddress sender = packet->systemAddress;
        switch (identifier) {
        case ID_NEW_INCOMING_CONNECTION: break;
        case ID_DISCONNECTION_NOTIFICATION:
        case ID_CONNECTION_LOST:
            if (m_Servers.count(sender) != 0)
                ServerLeft(sender);
            else
                ClientLeft(sender);
            break;
        case kProxyInitMessage: {
            uint16_t port = 0;
            // Takes the lowest free port: with 20000 and 20001 in use, 20002. The counter is 32
            // bits wide so that a range ending at 65535 can finish; a 16-bit one would wrap to 0.
            for (uint32_t candidate = m_FirstPort; candidate <= m_LastPort && port == 0; ++candidate) {
                const bool taken = std::any_of(m_Servers.begin(), m_Servers.end(),
                                               [candidate](const auto& entry) { return entry.second == candidate; });
                if (!taken) port = static_cast<uint16_t>(candidate);
            }
            // With no free port the sender is not registered, and the 0 in the reply tells it so.
            if (port != 0) m_Servers[sender] = port;
            BitStream reply;
            reply.Write(kProxyInitMessage);
            reply.Write(kVersion);
            reply.Write(port);
            Send(reply, sender);
            break;
        }
        case kProxiedClientInitMessage: {
            int32_t version = 0, trailer = 0;
            SystemAddress server;
            bool hasPassword = false, natAttached = false;
            std::string password;
            if (!stream.Read(version) || !stream.Read(server) || !stream.ReadBit(hasPassword)) break;
            if (hasPassword) {
                uint64_t length = 0;
                // The claimed length is checked before the resize, so memory is taken only for
                // bytes that are present: with 40 unread bits, a length of 6 is turned down.
                if (!stream.Read(length) || length > kMaximumPasswordLength ||
                    length > stream.GetNumberOfUnreadBits() / 8)
                    break;
                password.resize(static_cast<size_t>(length));
                stream.Read(reinterpret_cast<uint8_t*>(password.data()), static_cast<uint32_t>(length));
            }
            // The last two fields are read to make sure the request is complete; their values are
            // not used. A request for an unregistered server gets no answer.
            if (!stream.ReadBit(natAttached) || !stream.Read(trailer) || m_Servers.count(server) == 0) break;
            // From here on Relay sends this client's messages to that server. A later request
            // naming another server replaces the entry.
            m_Clients[sender] = server;
            // The client's request as the server reads it: 131, the proxy's version, the protocol version, the
            // password the client gave.
            BitStream request;
            request.Write(kRelayedMessage);
            request.Write(sender);
            request.Write(kClientInitRequestMessage);
            request.Write(kVersion);
            request.Write(version);
            request.WriteBit(!password.empty());
            if (!password.empty()) {
                request.Write(static_cast<uint64_t>(password.size()));
                request.Write(reinterpret_cast<const uint8_t*>(password.data()),
                              static_cast<uint32_t>(password.size()));
            }
            Send(request, server);
            break;
        }
        case ID_RELAY_PREFIX: {
            SystemAddress target;
            // Only a registered server may use this message, and at least one payload byte must
            // follow the 7-byte header.
            if (m_Servers.count(sender) == 0 || !stream.Read(target) || packet->length <= 1 + kAddressBytes) break;
            const auto client = m_Clients.find(target);
            // The client must belong to the sending server, so one server cannot write to
            // another's clients.
            if (client == m_Clients.end() || client->second != sender) break;
            // The header is stripped, so a 20-byte packet reaches the client as the server's own
            // 13-byte message.
            m_Peer->Send(reinterpret_cast<const char*>(packet->data + 1 + kAddressBytes),
                         static_cast<int>(packet->length - 1 - kAddressBytes), HIGH_PRIORITY, RELIABLE_ORDERED, 0,
                         target, false);
            break;
        }
        // The proxy identifier is dropped and the rest relayed, while the default case keeps the
        // identifier as part of the message. A new proxy message therefore needs its own case, or
        // it would be forwarded to the server.
        case kProxyStateMessage: Relay(*packet, 1); break;
        default: Relay(*packet, 0); break;
        }
        m_Peer->DeallocatePacket(packet);
    }
}

// [SECTION] the connection tester

void ConnectionTesterServer::Update() {
    while (Packet* packet = m_Peer->Receive()) {
        BitStream stream(packet->data, packet->length);
        uint8_t identifier = 0;
        stream.Read(identifier);
        switch (identifier) {
        case ID_NAT_TYPE_DETECTION_REQUEST: {
            BitStream reply;
            reply.Write(static_cast<uint8_t>(ID_NAT_TYPE_DETECTION_RESULT));
            // The type is the configured one; nothing is measured.
            reply.Write(m_NATType);
            Send(reply, packet->systemAddress);
            break;
        }
        case kTestRequestMessage: {
            int32_t port = 0;
            if (!stream.Read(port)) break;
            // The port arrives as 32 bits and is range-checked before it is narrowed; otherwise
            // 65537 would turn into port 1.
            if (m_ReplyWith254 || port <= 0 || port > 65535) {
                BitStream reply;
                reply.Write(kTestReplyMessage);
                Send(reply, packet->systemAddress);
                break;
            }
            // The connection attempt is itself the answer, so no reply is sent. It goes to the
            // sender's address but to the port named in the request, which may differ from the one
            // the request came from.
            m_Peer->Connect(packet->systemAddress.ToString(false).c_str(), static_cast<uint16_t>(port), nullptr, 0,
                            0, 12, 500);
            break;
        }
        default: break;
        }
        m_Peer->DeallocatePacket(packet);
    }
}

}  // namespace tavix::services
