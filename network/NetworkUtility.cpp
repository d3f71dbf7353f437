// NetworkUtility: the device's IPv4 addresses, host names resolved once, the Internet checksum and the network
// event broadcasts to active game objects.
#include "network/NetworkUtility.h"

#include "core/Log.h"
#include "kits/net/SystemAddress.h"
#include "object/GameObjectUtility.h"
#include "object/MessageHandler.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Lists the IPv4 addresses of the interfaces that are up, fills in missing addresses by host
// lookup, computes a checksum and broadcasts events. GetLocalIPAddresses obtains and frees the
// interface list; CollectLocalIPAddresses merely walks it, with the text conversion passed in.
// Nothing here keeps state between calls.
const char* SystemAddressToText(int family, const void* address, char* text, uint32_t textBytes) {
    return inet_ntop(family, address, text, textBytes);
}

}  // namespace

int CollectLocalIPAddresses(const ifaddrs* interfaces, char (&outAddresses)[kLocalIPAddressBufferBytes],
                            AddressToTextFunction toText) {
    std::memset(outAddresses, 0, sizeof outAddresses);
    int count = 0;
    for (const ifaddrs* entry = interfaces; entry != nullptr && count < kMaxLocalIPAddresses; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0 || entry->ifa_addr->sa_family != AF_INET)
            continue;
        // Slots lie 16 bytes apart, so with count at 2 the third address starts at byte 32.
        char* slot = outAddresses + count * kLocalIPAddressSlotBytes;
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (toText(AF_INET, &address->sin_addr, slot, kLocalIPAddressSlotBytes) == nullptr) {
            ConsolePrintf("%s: inet_ntop failed!\n", entry->ifa_name ? entry->ifa_name : "");
            // The slot is cleared because count stays as it is: the next address reuses the slot,
            // or it remains an empty text.
            std::memset(slot, 0, kLocalIPAddressSlotBytes);
            continue;
        }
        if (std::strcmp(slot, "127.0.0.1") == 0) {
            std::memset(slot, 0, kLocalIPAddressSlotBytes);  // the next address takes the slot
            continue;
        }
        ++count;
    }
    return count;
}

int GetLocalIPAddresses(char (&outAddresses)[kLocalIPAddressBufferBytes]) {
    // Cleared before the query, so a failed getifaddrs also leaves ten empty texts.
    std::memset(outAddresses, 0, sizeof outAddresses);
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) {
        std::perror("Error getting interface addresses");
        return 0;
    }
    const int count = CollectLocalIPAddresses(interfaces, outAddresses, SystemAddressToText);
    freeifaddrs(interfaces);
    return count;
}

void ResolveAddressIfUnset(tavix::net::SystemAddress& address, const char* hostName, const char* errorText) {
    // A set address skips the lookup; a failed lookup leaves the word zero, so the next call tries
    // again.
    if (address.binaryAddress != 0) return;
    std::string dotted;
    if (!tavix::net::LookupIPv4(hostName, dotted) || !address.SetBinaryAddress(dotted.c_str())) {
        ErrorString(errorText);
        return;
    }
}

uint16_t InternetChecksum(const uint8_t* data, size_t lengthBytes) {
    uint64_t sum = 0;
    size_t at = 0;
    for (; at + 1 < lengthBytes; at += 2) {
        uint16_t word;
        // Copied bytewise because data need not be aligned for 16-bit reads.
        std::memcpy(&word, data + at, 2);
        sum += word;
    }
    // An odd last byte is added as a low byte. On a little-endian machine the bytes 01 02 03 give
    // 0x0201 + 0x03 = 0x0204, and the result is 0xFDFB.
    if (at < lengthBytes) sum += data[at];
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

void SendNetworkEventToAll(const MessageIdentifier& message, int32_t value) {
    MessageData data = MessageData::FromInt(value);
    BroadcastMessageToActiveGameObjects(message, data);
}

void SendNetworkEventToAllNoArgument(const MessageIdentifier& message) {
    MessageData data;
    BroadcastMessageToActiveGameObjects(message, data);
}
