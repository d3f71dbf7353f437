// Network view tests without a connection: the manager's lists by mode, reset to the transform, the level prefix
// after load, owner addresses and scope from SetViewID, the scope and initial-state sets, and reads past the end
// of a handshake message.
#include "network/tests/NetworkTestFixture.h"

#include "kits/net/BitStream.h"
#include "kits/net/MessageIdentifiers.h"

#include <algorithm>

namespace
{
bool Contains(const std::vector<int32_t>& list, const Object* object)
{
    return std::find(list.begin(), list.end(), object->GetInstanceID()) != list.end();
}
} // namespace

TEST_F(NetworkTest, ViewsJoinTheListOfTheirModeAndTakeTheLevelPrefix)
{
    NetworkManager* manager = MakeManager();
    Use(manager);
    manager->SetLevelPrefix(3);
    GameObject* holder = MakeGameObject("Holder");
    NetworkView* silent = AddView(holder, nullptr, 0, NetworkViewID::SceneID(4));
    NetworkView* source = AddView(holder, nullptr, 2, NetworkViewID(0, 7, 0));
    EXPECT_TRUE(Contains(manager->GetNonSourceViews(), silent));
    EXPECT_TRUE(Contains(manager->GetSourceViews(), source));
    EXPECT_TRUE(Contains(manager->GetAllViews(), silent) && Contains(manager->GetAllViews(), source));
    // Mode 0 never sends; a new mode counts from the next join.
    silent->SetStateSynchronization(1);
    silent->SetEnabled(false);
    EXPECT_FALSE(Contains(manager->GetNonSourceViews(), silent));
    silent->SetEnabled(true);
    EXPECT_TRUE(Contains(manager->GetSourceViews(), silent));

    // The level prefix is stamped into scene IDs by a load with mode bit 0, into allocated IDs never.
    EXPECT_EQ(silent->GetViewID().GetLevelPrefix(), 0u);
    silent->OnAfterLoad(1);
    source->OnAfterLoad(1);
    EXPECT_EQ(silent->GetViewID(), NetworkViewID(3, 4, 1));
    EXPECT_EQ(source->GetViewID(), NetworkViewID(0, 7, 0));

    // Reset observes the game object's transform when the reference does not resolve.
    source->Reset();
    EXPECT_EQ(source->GetObserved(), holder->FindComponentDerivedFrom(ClassIDs::Transform));

    // A destroyed view leaves every list.
    const int32_t sourceID = source->GetInstanceID();
    created.erase(std::find(created.begin(), created.end(), source));
    DeleteObjectNow(source);
    for (const std::vector<int32_t>* list : {&manager->GetSourceViews(), &manager->GetAllViews()})
        EXPECT_EQ(std::count(list->begin(), list->end(), sourceID), 0);
}

TEST_F(NetworkTest, ScopeAndInitialStateSets)
{
    NetworkManager* manager = MakeManager();
    Use(manager);
    NetworkView* view = AddView(MakeGameObject("Holder"), nullptr, 1, NetworkViewID::SceneID(1));
    // An index beyond the scope set is in scope, and stays so.
    EXPECT_TRUE(view->IsInScope(5));
    EXPECT_TRUE(view->IsInScope(5));
    EXPECT_FALSE(view->IsInScope(2)) << "the bits the set grew by start clear; players get theirs when indexed";
    view->SetScope(1, false);
    EXPECT_FALSE(view->IsInScope(1));
    view->SetScope(9, false);
    EXPECT_FALSE(view->IsInScope(9));

    // Clearing beyond the initial-state set does nothing; setting grows it.
    view->SetInitialStateSent(3, false);
    EXPECT_FALSE(view->IsInitialStateSent(3));
    view->SetInitialStateSent(3, true);
    EXPECT_TRUE(view->IsInitialStateSent(3));
    EXPECT_FALSE(view->IsInitialStateSent(2));
    view->SetInitialStateSent(3, false);
    EXPECT_FALSE(view->IsInitialStateSent(3));
    view->SetInitialStateSent(0, true);
    view->ClearNetworkState();
    EXPECT_FALSE(view->IsInitialStateSent(0));
    EXPECT_EQ(view->GetOwnerAddress().binaryAddress, 0u);
}

namespace
{
// The kit's word that a connection out to the server was accepted: the manager then waits for that server's answer.
void JoinAs(NetworkManager& manager, const tavix::net::SystemAddress& server)
{
    uint8_t accepted = tavix::net::ID_CONNECTION_REQUEST_ACCEPTED;
    tavix::net::Packet packet;
    packet.systemAddress = server;
    packet.data = &accepted;
    packet.length = 1;
    packet.bitSize = 8;
    packet.fromKit = true;
    manager.DispatchPacket(packet);
}
} // namespace

TEST_F(NetworkTest, HandshakeReadsPastTheEndKeepZero)
{
    NetworkManager* manager = MakeManager();
    Use(manager);
    // Identifier, the ignored int and half of the server's player ID: everything after reads as 0.
    std::vector<uint8_t> bytes = {129, 0, 0, 0, 1, 0, 0};
    tavix::net::Packet packet;
    packet.systemAddress = tavix::net::SystemAddress(0x0100007F, 7);
    packet.data = bytes.data();
    packet.length = static_cast<uint32_t>(bytes.size());
    packet.bitSize = packet.length * 8;
    JoinAs(*manager, packet.systemAddress);
    manager->DispatchPacket(packet);
    EXPECT_TRUE(manager->IsClient());
    EXPECT_EQ(manager->GetPlayerID(), 0);
    EXPECT_TRUE(manager->GetViewIDAllocator().GetReceivedBatches().empty());
    ASSERT_EQ(manager->GetPlayerCount(), 1);
    EXPECT_EQ(manager->GetPlayerRecords()[0].playerID, 0);

    // A batch count larger than the message holds reads the batches there are.
    std::vector<uint8_t> many = {129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 50, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 9};
    packet.data = many.data();
    packet.length = static_cast<uint32_t>(many.size());
    // A client takes one initialisation per connection: the second comes on a new one.
    manager->Disconnect(0, true);
    JoinAs(*manager, packet.systemAddress);
    manager->DispatchPacket(packet);
    EXPECT_EQ(manager->GetPlayerID(), 2);
    EXPECT_EQ(manager->GetViewIDAllocator().GetReceivedBatches(), (std::vector<uint32_t>{9}));
}
