// NetworkTestFixture: the object system with the real network classes, a probe that records the network script
// messages, managers on peers bound to 127.0.0.1, a stepped real-time clock and a record of every message sent.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "kits/net/RakPeerInterface.h"
#include "network/NetworkManager.h"
#include "network/NetworkView.h"
#include "object/ManagerContext.h"
#include "object/tests/GameObjectFixture.h"

struct SentRecord
{
    const tavix::net::RakPeerInterface* peer = nullptr;
    std::vector<uint8_t> bytes;
    tavix::net::PacketReliability reliability = tavix::net::RELIABLE_ORDERED;
    tavix::net::SystemAddress target;
};

inline std::mutex gSentLock;
inline std::vector<SentRecord> gSent;
inline double gTestClockSeconds = 0.0;
inline bool gTestQuitRequested = true;

class NetworkTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    NetworkManager* MakeManager();
    // Puts the manager in slot 13, where views and log lines find it.
    void Use(NetworkManager* manager) { GetManagerContext().SetManager(kNetworkManagerSlot, manager); }
    // Runs each manager's frame in turn until the condition holds or five seconds pass.
    bool PumpUntil(const std::vector<NetworkManager*>& managers, const std::function<bool()>& condition);
    // Every message a peer sent since the last call whose identifier (behind a time stamp) is one of these.
    std::vector<SentRecord> TakeSent(const tavix::net::RakPeerInterface* peer, std::vector<uint8_t> identifiers);
    void ClearSent();

    GameObject* MakeGameObject(const char* name, bool active = true);
    ProbeComponent* AddProbe(GameObject* gameObject, const std::string& tag);
    NetworkView* AddView(GameObject* gameObject, Component* observed, int32_t mode, const NetworkViewID& id);

    std::vector<Object*> created;
    std::vector<NetworkManager*> managers;
};

// The identifier of a sent message: byte 9 behind a time stamp.
uint8_t SentIdentifier(const SentRecord& record);
