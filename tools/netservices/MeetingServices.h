// The other network meeting services: a NAT facilitator that introduces two connected peers by GUID, a relay proxy
// for servers and their clients, and a connection tester. Each runs on its own peer; Update handles every waiting
// message. The wire forms are the kit's (kits/net/NatPunchthroughClient.h) and the engine's proxy messages.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kits/net/SystemAddress.h"

namespace tavix::net { class BitStream; class RakPeerInterface; struct Packet; }

namespace tavix::services {

// A peer of its own, listening on host:port (port 0: any free one).
class ServicePeer {
public:
    ServicePeer();
    virtual ~ServicePeer();
    ServicePeer(const ServicePeer&) = delete;
    ServicePeer& operator=(const ServicePeer&) = delete;

    bool Start(uint16_t port, const char* host = "127.0.0.1", uint16_t maxConnections = 64);
    void Stop();
    uint16_t GetPort() const;
    tavix::net::SystemAddress GetAddress() const;
    tavix::net::RakPeerInterface* GetPeer() const { return m_Peer; }

protected:
    bool Send(const tavix::net::BitStream& stream, const tavix::net::SystemAddress& target);

    tavix::net::RakPeerInterface* m_Peer = nullptr;
};

// Introduces an initiator to a target it names by GUID: the target's plug-in is asked (72) and answers (70); then
// both hear 74 with the other's GUID and address. 69: the target is not connected here; 71: the target left
// before it answered; 73: it did not answer within the time-out (both sides), or the initiator named itself.
class Facilitator : public ServicePeer {
public:
    static constexpr uint64_t kDefaultIntroductionTimeoutMs = 10000;

    // nowMs: the clock the time-out runs on.
    void Update(uint64_t nowMs);
    void SetIntroductionTimeoutMs(uint64_t timeoutMs) { m_TimeoutMs = timeoutMs; }
    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    struct Pending {
        tavix::net::SystemAddress initiator;
        uint64_t initiatorGUID = 0;
        tavix::net::SystemAddress target;
        uint64_t targetGUID = 0;
        uint64_t startMs = 0;
    };
    void SendGUID(uint8_t identifier, uint64_t guid, const tavix::net::SystemAddress& target);
    void SendFailed(bool initiator, uint64_t otherGUID, const tavix::net::SystemAddress& target);

    std::map<uint64_t, tavix::net::SystemAddress> m_Connected;  // by GUID
    std::vector<Pending> m_Pending;
    uint64_t m_TimeoutMs = kDefaultIntroductionTimeoutMs;
};

// Relays between servers that registered (136, answered with a relay port from the range, 0 when none is free) and
// clients that asked for one of them (132): client messages go to the server as 135 with the client's address,
// and the server's 134 messages go to the client they name. The proxy's own password is its peer's.
class ProxyServer : public ServicePeer {
public:
    static constexpr uint32_t kVersion = 1;

    void SetPassword(const std::string& password);
    void SetRelayPortRange(uint16_t first, uint16_t last);
    void Update();
    uint16_t GetRelayPort(const tavix::net::SystemAddress& server) const;
    bool IsRelayedClient(const tavix::net::SystemAddress& client) const { return m_Clients.count(client) != 0; }

private:
    void Relay(const tavix::net::Packet& packet, uint32_t fromByte);
    void ClientLeft(const tavix::net::SystemAddress& client);
    void ServerLeft(const tavix::net::SystemAddress& server);

    std::map<tavix::net::SystemAddress, uint16_t> m_Servers;            // server to its relay port
    std::map<tavix::net::SystemAddress, tavix::net::SystemAddress> m_Clients;  // client to its server
    uint16_t m_FirstPort = 20000;
    uint16_t m_LastPort = 20099;
};

// Answers the NAT-type request (107) with the configured type (108), and the public-address request (253, the
// game's listen port) by connecting back to that port from its own address, or with 254 when set to.
class ConnectionTesterServer : public ServicePeer {
public:
    void SetNATType(uint8_t type) { m_NATType = type; }
    void SetReplyWith254(bool reply) { m_ReplyWith254 = reply; }
    void Update();

private:
    uint8_t m_NATType = 0;
    bool m_ReplyWith254 = false;
};

}  // namespace tavix::services
