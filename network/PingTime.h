// PingTime: one ping request shared by its owner and the ping worker; PingThreadMain measures it over ICMP.
#pragma once

#include "core/Mutex.h"

#include <cstdint>
#include <string>

class PingTime {
public:
    // Starts with one holder (the creator), time -1, not done.
    explicit PingTime(const std::string& addressText);
    PingTime(const PingTime&) = delete;
    PingTime& operator=(const PingTime&) = delete;

    int32_t GetTime();   // ms from request to reply; -1 while running or after a failure
    bool GetIsDone();
    void SetTime(int32_t timeMs);
    void SetIsDone(bool done);
    std::string GetAddressText();
    void Retain();
    // The holder that takes the count from 1 to 0 destroys the object.
    void Release();

private:
    ~PingTime() = default;

    Mutex m_Lock;  // guards every field below
    int32_t m_Time = -1;
    bool m_IsDone = false;
    std::string m_AddressText;
    int32_t m_ReferenceCount = 1;
};

// The body of the ping worker thread: one echo request, one reply within a second, then the ping's release.
void* PingThreadMain(void* ping);

// The socket the worker pings through, connected to the target; -1 with errno set when refused. The default opens
// the system's ICMP socket; a test puts in one whose far side never answers.
struct PingSocket {
    int descriptor = -1;
    bool rawIcmp = false;  // every ICMP packet of the host arrives, IP header first
};
using PingSocketOpener = PingSocket (*)();
void SetPingSocketOpener(PingSocketOpener opener);  // null restores the default

// The 64-byte echo request with its checksum.
void BuildEchoRequest(uint8_t (&outPacket)[64]);
