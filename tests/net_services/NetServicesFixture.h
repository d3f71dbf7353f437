// NetServicesFixture: the network test fixture with a master-server interface in slot 14, a stepped wall clock,
// two fixed local addresses for the registration row, and the in-process services on 127.0.0.1.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kits/net/RakPeerInterface.h"
#include "kits/net/TableDatabase.h"
#include "network/MasterServerInterface.h"
#include "network/tests/NetworkTestFixture.h"

inline int64_t gTestWallClock = 1000;

class NetServicesTest : public NetworkTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    MasterServerInterface* MakeMasterServerInterface();
    // Runs the managers' frames, the interface's and each extra step until the condition holds or five seconds
    // of real time pass (the time the messages take on loopback; no time limit is checked on it).
    bool Pump(const std::vector<NetworkManager*>& pumped, const std::vector<std::function<void()>>& steps,
              const std::function<bool()>& condition);
    // A packet from the master server's address with these bytes, handed to the interface.
    void Deliver(const std::vector<uint8_t>& bytes);
    // The row updates a peer sent, decoded after the identifier and the version stamp.
    std::vector<tavix::net::TableRowUpdate> TakeRowUpdates(const tavix::net::RakPeerInterface* peer);

    MasterServerInterface* masterServer = nullptr;
};

// 127.0.0.1 at the port.
inline tavix::net::SystemAddress Loopback(uint16_t port)
{
    tavix::net::SystemAddress address;
    address.SetBinaryAddress("127.0.0.1");
    address.port = port;
    return address;
}

// Addresses of the fixture's local-address hook, each in a 16-byte slot.
inline const char* const kTestLocalAddresses[] = {"10.0.0.7", "192.168.40.21"};
