// SystemAddress: a peer's IPv4 address, UDP port and connection slot index; all ones when unassigned.
#pragma once

#include <cstdint>
#include <string>

namespace tavix::net {

struct SystemAddress {
    uint32_t binaryAddress = 0xFFFFFFFFu;  // IPv4 in network byte order, as in in_addr
    uint16_t port = 0xFFFF;                // host byte order
    uint16_t systemIndex = 0xFFFF;         // the peer's slot on the local peer; not part of equality

    SystemAddress() = default;
    SystemAddress(uint32_t networkOrderAddress, uint16_t hostPort) : binaryAddress(networkOrderAddress), port(hostPort) {}

    uint32_t GetIPv4HostOrder() const;
    void SetIPv4HostOrder(uint32_t address);

    // "a.b.c.d" or "a.b.c.d:port" (the separator given).
    std::string ToString(bool writePort = true, char portDelimiter = ':') const;
    // Parses "localhost", dotted text or a host name (IPv4 lookup); the port is kept. False leaves the address alone.
    bool SetBinaryAddress(const char* hostText);

    bool operator==(const SystemAddress& other) const {
        return binaryAddress == other.binaryAddress && port == other.port;
    }
    bool operator!=(const SystemAddress& other) const { return !(*this == other); }
    bool operator<(const SystemAddress& other) const {
        return binaryAddress != other.binaryAddress ? binaryAddress < other.binaryAddress : port < other.port;
    }
};

inline const SystemAddress UNASSIGNED_SYSTEM_ADDRESS{};

// Resolves a host name or dotted text to dotted IPv4 text; false when it does not resolve.
bool LookupIPv4(const char* hostText, std::string& outDotted);

}  // namespace tavix::net
