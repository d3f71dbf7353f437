// PingTime: one ping request shared by its owner and the ping worker; PingThreadMain measures it over ICMP.
#include "network/PingTime.h"

#include "core/Log.h"
#include "kits/net/GetTime.h"
#include "network/NetworkUtility.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

PingTime::PingTime(const std::string& addressText) : m_AddressText(addressText) {}

int32_t PingTime::GetTime() {
    MutexLock lock(m_Lock);
    return m_Time;
}

bool PingTime::GetIsDone() {
    MutexLock lock(m_Lock);
    return m_IsDone;
}

void PingTime::SetTime(int32_t timeMs) {
    MutexLock lock(m_Lock);
    m_Time = timeMs;
}

void PingTime::SetIsDone(bool done) {
    MutexLock lock(m_Lock);
    m_IsDone = done;
}

std::string PingTime::GetAddressText() {
    MutexLock lock(m_Lock);
    return m_AddressText;
}

void PingTime::Retain() {
    MutexLock lock(m_Lock);
    ++m_ReferenceCount;
}

void PingTime::Release() {
    m_Lock.Lock();
    const bool last = --m_ReferenceCount == 0;
    m_Lock.Unlock();
    if (last) delete this;
}

namespace {

constexpr int kEchoRequestBytes = 64;

// Unprivileged ping sockets first (the system's ping group range must allow them), then a raw ICMP socket (root
// or the raw-network capability).
PingSocket OpenSystemPingSocket() {
    PingSocket result;
    result.descriptor = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (result.descriptor >= 0) return result;
    const int unprivilegedError = errno;
    result.descriptor = socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    result.rawIcmp = result.descriptor >= 0;
    if (result.descriptor < 0) errno = unprivilegedError;
    return result;
}

std::atomic<PingSocketOpener> gPingSocketOpener{OpenSystemPingSocket};

// A raw socket sees every ICMP packet of the host, our own request included: only an echo reply (type 0) from
// the target with our identifier counts.
bool IsEchoReplyFrom(const uint8_t* datagram, ssize_t length, const sockaddr_in& from, const in_addr& target) {
    if (from.sin_addr.s_addr != target.s_addr || length < 1) return false;
    const size_t headerBytes = static_cast<size_t>(datagram[0] & 0x0F) * 4;
    if (headerBytes < 20 || static_cast<size_t>(length) < headerBytes + 8) return false;
    const uint8_t* icmp = datagram + headerBytes;
    return icmp[0] == 0 && icmp[4] == 0 && icmp[5] == 0;
}

// Bytes received within the second, -1 on an error or time-out. On a raw socket, packets that are not our reply
// are skipped while the second lasts.
ssize_t ReceiveReply(const PingSocket& pingSocket, const in_addr& target) {
    uint8_t buffer[kEchoRequestBytes + 60];
    if (!pingSocket.rawIcmp) return recv(pingSocket.descriptor, buffer, kEchoRequestBytes, 0);
    const tavix::net::RakNetTime end = tavix::net::GetTime() + 1000;
    while (tavix::net::GetTime() < end) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t received =
            recvfrom(pingSocket.descriptor, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (received <= 0) return received;
        if (IsEchoReplyFrom(buffer, received, from, target)) return received;
    }
    errno = EAGAIN;
    return -1;
}

}  // namespace

void SetPingSocketOpener(PingSocketOpener opener) {
    gPingSocketOpener.store(opener != nullptr ? opener : OpenSystemPingSocket);
}

void BuildEchoRequest(uint8_t (&outPacket)[64]) {
    std::memset(outPacket, 0, sizeof outPacket);
    outPacket[0] = 8;  // echo request; code, identifier and sequence stay 0
    std::memset(outPacket + 8, 'X', sizeof outPacket - 8);
    const uint16_t checksum = InternetChecksum(outPacket, sizeof outPacket);
    std::memcpy(outPacket + 2, &checksum, 2);  // machine order, as it was summed
}

void* PingThreadMain(void* pingPointer) {
    PingTime* ping = static_cast<PingTime*>(pingPointer);
    ping->SetTime(-1);
    ping->SetIsDone(false);

    const std::string addressText = ping->GetAddressText();
    if (addressText.empty()) {
        ErrorString("No IP present in PingTime structure.");
        ping->Release();
        return nullptr;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = 0;
    inet_pton(AF_INET, addressText.c_str(), &target.sin_addr);

    const PingSocket pingSocket = gPingSocketOpener.load()();
    if (pingSocket.descriptor < 0) {
        std::perror("Ping: Error creating socket");
        ping->Release();
        return nullptr;
    }
    timeval timeout{1, 0};
    if (setsockopt(pingSocket.descriptor, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) {
        std::perror("Ping: Error setting socket options");
        close(pingSocket.descriptor);
        ping->Release();
        return nullptr;
    }
    if (connect(pingSocket.descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        std::perror("Ping: Error during connect");
        close(pingSocket.descriptor);
        ping->Release();
        return nullptr;
    }

    uint8_t request[kEchoRequestBytes];
    BuildEchoRequest(request);
    const tavix::net::RakNetTime sentAt = tavix::net::GetTime();
    if (send(pingSocket.descriptor, request, sizeof request, 0) != static_cast<ssize_t>(sizeof request)) {
        std::perror("Ping: Error sending ICMP packet");
        close(pingSocket.descriptor);
        ping->Release();
        return nullptr;
    }

    int32_t result = -1;
    const ssize_t received = ReceiveReply(pingSocket, target.sin_addr);
    if (received < 0) {
        std::perror("Ping: Error receiving ICMP packet response. Possibly a timeout.");
    } else if (received == 0) {
        ConsolePrintf("Ping: Nothing to receive");
        close(pingSocket.descriptor);
        ping->Release();
        return nullptr;
    } else {
        result = static_cast<int32_t>(tavix::net::GetTime() - sentAt);
    }

    if (close(pingSocket.descriptor) != 0) std::perror("Ping: Error closing socket");
    ping->SetTime(result);
    ping->SetIsDone(true);
    ping->Release();
    return nullptr;
}
