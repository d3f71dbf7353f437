// NetServicesFixture: hooks, the interface's life and the pumping of managers and services.
#include "tests/net_services/NetServicesFixture.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "kits/net/BitStream.h"
#include "object/DestroyObject.h"

namespace
{
int TestLocalAddresses(char (&out)[160])
{
    std::memset(out, 0, sizeof(out));
    int count = 0;
    for (const char* address : kTestLocalAddresses)
        std::strcpy(out + 16 * count++, address);
    return count;
}
} // namespace

void NetServicesTest::SetUp()
{
    NetworkTest::SetUp();
    gTestWallClock = 1000;
    NetworkManagerHooks hooks;
    hooks.realtimeSinceStartup = [] { return gTestClockSeconds; };
    hooks.quitRequested = [] { return gTestQuitRequested; };
    hooks.wallClockSeconds = [] { return gTestWallClock; };
    hooks.localIPAddresses = &TestLocalAddresses;
    SetNetworkManagerHooks(hooks);
}

void NetServicesTest::TearDown()
{
    if (masterServer != nullptr)
        DeleteObjectNow(masterServer);
    masterServer = nullptr;
    GetManagerContext().SetManager(kMasterServerInterfaceSlot, nullptr);
    NetworkTest::TearDown();
}

MasterServerInterface* NetServicesTest::MakeMasterServerInterface()
{
    masterServer = static_cast<MasterServerInterface*>(
        Object::CreateFromClassID(ClassIDs::MasterServerInterface, 0, 40, kCreateObjectDefault));
    GetManagerContext().SetManager(kMasterServerInterfaceSlot, masterServer);
    return masterServer;
}

bool NetServicesTest::Pump(const std::vector<NetworkManager*>& pumped,
                           const std::vector<std::function<void()>>& steps, const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline)
    {
        for (const auto& step : steps)
            step();
        for (NetworkManager* manager : pumped)
        {
            Use(manager);
            manager->NetworkUpdate();
        }
        if (masterServer != nullptr)
            masterServer->Update();
        if (condition())
            return true;
        std::this_thread::yield();
    }
    return condition();
}

void NetServicesTest::Deliver(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> copy = bytes;
    tavix::net::Packet packet;
    packet.systemAddress = masterServer->GetMasterServerAddress();
    packet.length = static_cast<uint32_t>(copy.size());
    packet.bitSize = packet.length * 8;
    packet.data = copy.data();
    masterServer->ProcessMasterServerPacket(packet);
}

std::vector<tavix::net::TableRowUpdate> NetServicesTest::TakeRowUpdates(const tavix::net::RakPeerInterface* peer)
{
    std::vector<tavix::net::TableRowUpdate> updates;
    for (const SentRecord& record : TakeSent(peer, {tavix::net::ID_DATABASE_UPDATE_ROW}))
    {
        tavix::net::BitStream stream(record.bytes.data(), record.bytes.size());
        stream.IgnoreBits(8);
        uint8_t stamp[3] = {};
        stream.Read(stamp, 3);
        EXPECT_EQ(stamp[0], 2);
        EXPECT_EQ(stamp[1] + stamp[2], 0);
        tavix::net::TableRowUpdate update;
        EXPECT_TRUE(tavix::net::ReadTableRowUpdate(stream, update));
        updates.push_back(update);
    }
    return updates;
}
