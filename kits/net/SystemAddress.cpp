// SystemAddress: a peer's IPv4 address, UDP port and connection slot index; all ones when unassigned.
#include "kits/net/SystemAddress.h"

#include "kits/net/GetTime.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace tavix::net {

// Converts an IPv4 address between its stored network-order form, host order and dotted text, and
// supplies the millisecond clock and sleep. Host text goes through LookupIPv4 to dotted form, then
// SetBinaryAddress parses that into the stored word, leaving port and slot index as they were.
uint32_t SystemAddress::GetIPv4HostOrder() const { return ntohl(binaryAddress); }
void SystemAddress::SetIPv4HostOrder(uint32_t address) { binaryAddress = htonl(address); }

std::string SystemAddress::ToString(bool writePort, char portDelimiter) const {
    char text[INET_ADDRSTRLEN] = {};
    in_addr address{};
    address.s_addr = binaryAddress;
    inet_ntop(AF_INET, &address, text, sizeof text);
    std::string result = text;
    if (writePort) {
        result += portDelimiter;
        result += std::to_string(port);
    }
    return result;
}

bool LookupIPv4(const char* hostText, std::string& outDotted) {
    if (hostText == nullptr || *hostText == '\0') return false;
    if (std::strcmp(hostText, "localhost") == 0) {
        outDotted = "127.0.0.1";
        return true;
    }
    // Numeric text is tried before the resolver, so a dotted address never waits on a name lookup.
    in_addr numeric{};
    if (inet_pton(AF_INET, hostText, &numeric) == 1) {
        outDotted = hostText;
        return true;
    }
    addrinfo hints{};
    // Limiting the lookup to IPv4 is what makes the sockaddr_in cast below valid. Only the first
    // result is used.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* results = nullptr;
    if (getaddrinfo(hostText, nullptr, &hints, &results) != 0 || results == nullptr) return false;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(results->ai_addr)->sin_addr, text, sizeof text);
    freeaddrinfo(results);
    outDotted = text;
    return true;
}

bool SystemAddress::SetBinaryAddress(const char* hostText) {
    std::string dotted;
    // The member is assigned only after both steps succeed, so a failed lookup keeps the old
    // address.
    if (!LookupIPv4(hostText, dotted)) return false;
    in_addr address{};
    if (inet_pton(AF_INET, dotted.c_str(), &address) != 1) return false;
    binaryAddress = address.s_addr;
    return true;
}

RakNetTime GetTime() {
    using namespace std::chrono;
    // The monotonic clock since boot: every process of the machine reads the same time, so stamps compare.
    return static_cast<RakNetTime>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void RakSleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace tavix::net
