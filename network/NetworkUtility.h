// NetworkUtility: the device's IPv4 addresses, host names resolved once, the Internet checksum and the network
// event broadcasts to active game objects.
#pragma once

#include <cstddef>
#include <cstdint>

struct ifaddrs;
struct MessageIdentifier;
namespace tavix::net { struct SystemAddress; }

constexpr int kMaxLocalIPAddresses = 10;
constexpr int kLocalIPAddressSlotBytes = 16;  // a dotted IPv4 text and its terminator
constexpr int kLocalIPAddressBufferBytes = kMaxLocalIPAddresses * kLocalIPAddressSlotBytes;

// Fills up to 10 zero-terminated dotted texts, loopback left out; returns how many.
int GetLocalIPAddresses(char (&outAddresses)[kLocalIPAddressBufferBytes]);

// The walk over an interface list, with the conversion to text given (the system's inet_ntop by default).
using AddressToTextFunction = const char* (*)(int family, const void* address, char* text, uint32_t textBytes);
int CollectLocalIPAddresses(const ifaddrs* interfaces, char (&outAddresses)[kLocalIPAddressBufferBytes],
                            AddressToTextFunction toText);

// Fills the IPv4 word of an address that has none by looking the host up; a failure reports errorText.
void ResolveAddressIfUnset(tavix::net::SystemAddress& address, const char* hostName, const char* errorText);

// RFC 1071: 16-bit words in machine order, carries folded, then the one's complement.
uint16_t InternetChecksum(const uint8_t* data, size_t lengthBytes);

// Sends a registered message to every active game object, with an integer argument or none.
void SendNetworkEventToAll(const MessageIdentifier& message, int32_t value);
void SendNetworkEventToAllNoArgument(const MessageIdentifier& message);
