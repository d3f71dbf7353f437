// ConnectionTester: asks a tester server how reachable this device is, on a peer of its own: a NAT-type test
// (kind 1) or a public-address test (any other positive kind), which the tester answers by connecting back to the
// game's listen port.
#pragma once

#include <cstdint>
#include <memory>

#include "kits/net/SystemAddress.h"

namespace tavix::net { class NatTypeDetectionClient; class RakPeerInterface; }

class ConnectionTester
{
public:
    static constexpr int32_t kNATTypeTest = 1;
    static constexpr int64_t kTimeoutSeconds = 60;

    ConnectionTester(const tavix::net::SystemAddress& testerAddress, int32_t kind);
    ~ConnectionTester();
    ConnectionTester(const ConnectionTester&) = delete;
    ConnectionTester& operator=(const ConnectionTester&) = delete;

    // The test start: the tester's peer starts and connects; the test itself begins once it is accepted.
    bool Connect();
    void StartTest();
    // The status after this frame's messages.
    int32_t Update();
    // The tester reached the game's peer (its new incoming connection): status 2.
    void ReportReached();

    int32_t GetStatus() const { return m_Status; }
    int32_t GetKind() const { return m_Kind; }
    tavix::net::RakPeerInterface* GetPeer() const { return m_Peer; }

private:
    void Finish(int32_t status);

    int32_t m_Status = -1;
    int32_t m_Kind = 0;
    tavix::net::RakPeerInterface* m_Peer = nullptr;  // owned, through the kit's factory
    std::unique_ptr<tavix::net::NatTypeDetectionClient> m_Detection;
    tavix::net::SystemAddress m_Address;
    int64_t m_StartTime = 0;
};
