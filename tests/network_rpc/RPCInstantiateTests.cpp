// Network instantiation, destruction and view-ID batches as a server receives them from test peers, and the
// removal of buffered RPCs.
#include "tests/network_rpc/RPCTestFixture.h"

#include "core/FormatString.h"
#include "kits/net/RakPeerInterface.h"
#include "object/PPtr.h"

#include <mutex>

using rpc_test::gCalls;
using test_peer::InstantiateCall;
using test_peer::ReceivedCall;
using test_peer::TestPeer;
using tavix::net::BitStream;

namespace
{
// Expected both when a call brings too few view IDs and when it brings too many.
const char* kMismatch = "Network.Instantiate received non-matching number of view id's as contained in prefab";

// Gives "none" both for an unknown view ID and for a view without a game object, so a row can
// state that an ID ended on nothing.
std::string NameOfViewObject(NetworkManager& manager, const NetworkViewID& viewID)
{
    NetworkView* view = manager.FindView(viewID);
    return view != nullptr && view->GetGameObjectPtr() != nullptr ? view->GetGameObjectPtr()->GetName() : "none";
}
} // namespace

// Adds two prefabs and a builder for spawn calls to the common fixture. A test has to call
// MakePrefabs itself before the first spawn, since the server looks a GUID up in m_AssetToPrefab
// when the call arrives.
class RPCInstantiateTest : public RPCTest
{
protected:
    // Ship (view, SpawnProbe) with children Left (no view; child LeftGun with a view) and Right (view): depth
    // first the views are Ship, LeftGun, Right, breadth first Ship, Right, LeftGun. Hull has a script component
    // without a script.
    void MakePrefabs()
    {
        ship = MakeViewObject("Ship", NetworkViewID(), {ravlex::ClassOf<rpc_test::SpawnProbe>()});
        ::GameObject* left = MakeGameObject("Left", ship->FindTransform());
        ::GameObject* leftGun = MakeViewObject("LeftGun", NetworkViewID(), {});
        // Left has no view of its own, so the walk that hands out view IDs has to pass through it
        // to reach LeftGun.
        leftGun->FindTransform()->SetParent(left->FindTransform(), 2);
        ::GameObject* right = MakeViewObject("Right", NetworkViewID(), {});
        // Attached after Left, which makes it the later sibling. The expected order Ship, LeftGun,
        // Right depends on that.
        right->FindTransform()->SetParent(ship->FindTransform(), 2);
        ::GameObject* hull = MakeViewObject("Hull", NetworkViewID(), {});
        // A MonoBehaviour that is given no script is what brings up the missing script error for
        // Hull.
        hull->AddComponentInternal(Create<MonoBehaviour>(ClassIDs::MonoBehaviour));
        server->m_AssetToPrefab[shipGUID] = PPtr<::GameObject>(ship);
        server->m_AssetToPrefab[hullGUID] = PPtr<::GameObject>(hull);
    }

    // Index 255 asks for the prefab itself, other values for one of its components. The fixed
    // position 1 2 3 comes back in the text SpawnProbe records and in the placement check.
    InstantiateCall Spawn(const AssetGUID& guid, uint8_t index, std::vector<NetworkViewID> viewIDs)
    {
        InstantiateCall call;
        for (int i = 0; i < 4; ++i)
            call.guid[i] = guid.data[i];
        call.componentIndex = index;
        call.position[0] = 1;
        call.position[1] = 2;
        call.position[2] = 3;
        call.viewIDs = std::move(viewIDs);
        return call;
    }

    ::GameObject* ship = nullptr;
    AssetGUID shipGUID{{11, 22, 33, 44}};
    // Differs from shipGUID in the last word only, so a lookup that ignored that word would mix up
    // the two prefabs.
    AssetGUID hullGUID{{11, 22, 33, 45}};
};

TEST_F(RPCInstantiateTest, PrefabsAreClonedWithTheirViewIDsDepthFirst)
{
    MakePrefabs();
    TestPeer& peer = JoinPeer();
    TestPeer& other = JoinPeer();
    // Shows up in the recorded info as seconds: 7000 becomes 7.000.
    peer.SetTimeStamp(7000);
    // The rows use separate IDs, 0 to 14, because clones of earlier rows stay alive and a reused
    // ID would already have a view.
    const auto id = [&](uint32_t k) { return peer.OwnViewID(k); };
    struct SpawnCase
    {
        const char* name;
        InstantiateCall call;
        std::vector<std::string> calls;       // what the clone's scripts recorded
        // Parallel to call.viewIDs: entry i names the object that ID i should be found on.
        std::vector<std::string> viewOwners;  // the game object each sent view ID ended on
        std::string error;
    };
    const std::string info = " at 1 2 3 info 7.000 from 1 view 0/0/0";
    // A wrong number of IDs does not stop the spawn. With two IDs for three views, Ship and
    // LeftGun get theirs and Right goes without; with four, the last one stays unused. An unknown
    // prefab or a bad component index creates nothing, while a missing script is reported but
    // leaves the clone and its view in place.
    const std::vector<SpawnCase> cases = {
        {"the prefab itself", Spawn(shipGUID, 255, {id(0), id(1), id(2)}), {"OnNetworkInstantiate Ship(Clone)" + info},
         {"Ship(Clone)", "LeftGun", "Right"}, ""},
        {"two IDs for three views", Spawn(shipGUID, 255, {id(3), id(4)}), {"OnNetworkInstantiate Ship(Clone)" + info},
         {"Ship(Clone)", "LeftGun"}, kMismatch},
        {"four IDs for three views", Spawn(shipGUID, 255, {id(5), id(6), id(7), id(8)}),
         {"OnNetworkInstantiate Ship(Clone)" + info}, {"Ship(Clone)", "LeftGun", "Right", "none"}, kMismatch},
        {"its first component", Spawn(shipGUID, 0, {id(9), id(10), id(11)}), {"OnNetworkInstantiate Ship(Clone)" + info},
         {"Ship(Clone)", "LeftGun", "Right"}, ""},
        {"an unknown prefab", Spawn(AssetGUID{{1, 2, 3, 4}}, 255, {id(12)}), {}, {"none"},
         "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project"},
        {"a component index out of range", Spawn(shipGUID, 9, {id(13)}), {}, {"none"},
         "Network.Instantiate component index is out of bounds."},
        {"a missing script", Spawn(hullGUID, 255, {id(14)}), {}, {"Hull(Clone)"},
         "Network instantiated object, Hull(Clone), has a missing script component attached"},
    };
    size_t buffered = 0;
    for (const SpawnCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        gCalls.clear();
        log->Clear();
        ASSERT_TRUE(peer.SendInstantiate(row.call));
        // Buffer growth is the signal to wait for because it happens for failing spawns too;
        // waiting for a view would hang on the rows that create none.
        ASSERT_TRUE(PumpUntil([&] { return server->GetBufferedRPCs().size() == buffered + 1; }));
        ++buffered;
        ASSERT_TRUE(PumpUntil([&] { return !other.GetCalls().empty(); })) << "relayed, whatever the outcome";
        // One per row also relies on CallsNamed leaving the peer's record empty, or the second row
        // would count two.
        EXPECT_EQ(CallsNamed(other, "__RPCNetworkInstantiate").size(), 1u);
        EXPECT_EQ(gCalls, row.calls);
        for (size_t i = 0; i < row.viewOwners.size(); ++i)
            EXPECT_EQ(NameOfViewObject(*server, row.call.viewIDs[i]), row.viewOwners[i]) << i;
        if (row.error.empty())
            EXPECT_FALSE(log->Contains("Network.Instantiate")) << log->All();
        else
            EXPECT_EQ(log->Count(row.error), 1) << log->All();
    }
    // Placed where the call said.
    NetworkView* placed = server->FindView(id(0));
    ASSERT_NE(placed, nullptr);
    const Vector3f position = placed->GetGameObjectPtr()->FindTransform()->GetLocalPosition();
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(position.y, 2.0f);
    EXPECT_EQ(position.z, 3.0f);
}

TEST_F(RPCInstantiateTest, BatchesAreHandedOutAndDestroysForwardedWithTheViewsGroup)
{
    MakePrefabs();
    TestPeer& peer = JoinPeer();
    TestPeer& other = JoinPeer();
    // Joining hands a peer two batches, in the order of arrival.
    EXPECT_EQ(peer.GetBatches(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(other.GetBatches(), (std::vector<uint32_t>{2, 3}));

    // A request is answered with the allocator's next batch, which the server then counts as the peer's.
    ASSERT_TRUE(peer.RequestViewIDBatch());
    ASSERT_TRUE(PumpUntil([&] { return peer.GetBatches().size() == 3; }));
    EXPECT_EQ(peer.GetBatches()[2], 4u);
    // Batches hold 50 IDs, so batch 4 covers 200 to 249, and this asks for the last of them.
    EXPECT_EQ(server->GetViewIDOwner(NetworkViewID(0, 4 * 50 + 49, 0)), peer.GetPlayerID());

    // A client manager takes the answered batch as its own.
    NetworkManager* client = JoinClientManager();
    const size_t before = client->GetViewIDAllocator().GetReceivedBatches().size();
    // Sent straight through the client's peer, so the answer takes the normal path into the
    // client's allocator.
    ASSERT_TRUE(client->GetPeer()->RPC("__RPCRequestViewIDBatch", nullptr, tavix::net::HIGH_PRIORITY,
                                       tavix::net::RELIABLE_ORDERED, 0, client->GetServerAddress(), false, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return client->GetViewIDAllocator().GetReceivedBatches().size() == before + 1; }));
    const uint32_t batch = client->GetViewIDAllocator().GetReceivedBatches().back();
    EXPECT_EQ(batch, 7u) << "batches 5 and 6 went with the client's initialisation";
    EXPECT_TRUE(client->IsViewIDMine(NetworkViewID(0, batch * 50, 0)));

    // The failure texts: a requester not in the player list, a batch from someone other than the server.
    tavix::net::RPCParameters stranger;
    // An address that belongs to no player here. The handlers are called directly with it, as no
    // connected peer could send from it.
    stranger.sender = tavix::net::SystemAddress(0x0100007f, 9);
    server->ReceiveRequestViewIDBatchRPC(stranger);
    EXPECT_EQ(log->Count("Failed to send RPC batch to because he is not in the player list!"), 1);
    // Batch 8 as a big-endian int, the one after the 7 the client holds. The last batch must still
    // be 7 afterwards, so a well-formed answer is refused for its sender alone.
    const uint8_t answer[4] = {0, 0, 0, 8};
    tavix::net::RPCParameters wrongSender;
    wrongSender.input = answer;
    wrongSender.numberOfBitsOfData = 32;
    wrongSender.sender = stranger.sender;
    client->ReceiveViewIDBatchRPC(wrongSender);
    EXPECT_EQ(log->Count("Failed receiving RPC batch index"), 1);
    EXPECT_EQ(client->GetViewIDAllocator().GetReceivedBatches().back(), 7u);

    // Destroys: the other peer hears only group 3.
    server->FindPlayerRecord(other.GetPeer()->GetInternalID())->sendGroups = 1u << 3;
    ASSERT_TRUE(peer.SendInstantiate(Spawn(shipGUID, 255, {peer.OwnViewID(0), peer.OwnViewID(1), peer.OwnViewID(2)})));
    ASSERT_TRUE(PumpUntil([&] { return server->FindView(peer.OwnViewID(0)) != nullptr; }));
    NetworkView* view = server->FindView(peer.OwnViewID(0));
    // Has to be set before the destroy arrives, since the server picks the group for forwarding
    // from its own view.
    view->SetGroup(3);
    const InstanceID cloneID = view->GetGameObjectPtr()->GetInstanceID();
    PumpFor(30);
    // Drops what arrived earlier, so that the wait after the destroy cannot end on an old call.
    other.TakeCalls();
    ASSERT_TRUE(peer.SendDestroy(peer.OwnViewID(0)));
    ASSERT_TRUE(PumpUntil([&] { return !other.GetCalls().empty(); }));
    EXPECT_EQ(ResolveObjectRef(cloneID), nullptr) << "destroyed at once";
    const std::vector<ReceivedCall> destroys = CallsNamed(other, "__RPCNetworkDestroy");
    ASSERT_EQ(destroys.size(), 1u);
    BitStream expected;
    peer.OwnViewID(0).WriteCompact(expected);
    // The forwarded call carries just the view ID. Allocated ID 1 in the short form is 0, 1, the
    // byte 00000001 and six 0 bits, which makes the two bytes 0x40 0x40.
    EXPECT_EQ(destroys[0].arguments, std::vector<uint8_t>(expected.GetData(), expected.GetData() + 2));

    // A view that is gone goes on with group 0, which the other peer does not hear; then with group 0 allowed.
    log->Clear();
    ASSERT_TRUE(peer.SendDestroy(peer.OwnViewID(0)));
    const std::string missing = "Couldn't perform remote Network.Destroy because the network view 'AllocatedID: 1' "
                                "could not be located.";
    ASSERT_TRUE(PumpUntil([&] { return log->Contains(missing); }));
    PumpFor(50);
    EXPECT_TRUE(CallsNamed(other, "__RPCNetworkDestroy").empty());
    // Bit 0 alone. The view is still gone, so the destroy that now gets through shows that a
    // missing view does not stop the forwarding.
    server->FindPlayerRecord(other.GetPeer()->GetInternalID())->sendGroups = 1u;
    ASSERT_TRUE(peer.SendDestroy(peer.OwnViewID(0)));
    ASSERT_TRUE(PumpUntil([&] { return !other.GetCalls().empty(); }));
    EXPECT_EQ(CallsNamed(other, "__RPCNetworkDestroy").size(), 1u);
}

namespace
{
std::mutex gRemoveLock;
std::vector<std::vector<uint8_t>> gRemoveMessages;

// Copies the messages that begin with byte 130, the removal request, and passes over other
// traffic. The length is tested first because an empty message has no first byte.
void RecordRemoveMessages(const tavix::net::SentMessage& message)
{
    if (message.length > 0 && message.data[0] == 130)
    {
        std::lock_guard guard(gRemoveLock);
        gRemoveMessages.emplace_back(message.data, message.data + message.length);
    }
}
} // namespace

TEST_F(RPCTest, RemovalTakesTheMatchingEntriesAndAClientAsksTheServer)
{
    const NetworkViewID viewA = NetworkViewID::SceneID(1);
    const NetworkViewID viewB(0, 77, 0);
    struct Entry
    {
        const char* name;
        int32_t player;
        NetworkViewID view;
        uint32_t group;
    };
    // The one-letter names are joined in buffer order below, so a single string shows both what is
    // left and that its order was kept.
    const std::vector<Entry> entries = {
        {"a", 1, viewA, 0}, {"b", 2, viewA, 2}, {"c", 1, viewB, 2}, {"d", 2, viewB, 5}, {"e", 3, NetworkViewID(), 0}};
    struct RemovalCase
    {
        int32_t player;
        NetworkViewID view;
        uint32_t mask;
        std::string left;
    };
    // An entry goes only if player, view and group all match; -1, an empty view ID and ~0u leave
    // that condition open. Mask 1u << 2 takes b and c, leaving "ade". Player 2 with viewB and
    // group 2 takes nothing, because c has another player and d is in group 5.
    const std::vector<RemovalCase> cases = {
        {-1, NetworkViewID(), ~0u, ""},
        {1, NetworkViewID(), ~0u, "bde"},
        {-1, viewB, ~0u, "abe"},
        {-1, NetworkViewID(), 1u << 2, "ade"},
        {2, viewA, 1u << 2, "acde"},
        {2, viewB, 1u << 2, "abcde"},
    };
    BitStream arguments;
    TestPeer::WriteInt(arguments, 1);
    for (const RemovalCase& row : cases)
    {
        SCOPED_TRACE(row.left);
        // Each row starts from the same five entries, so what the previous row left has to go
        // first.
        server->RemoveRPCs(-1, NetworkViewID(), ~0u);
        for (const Entry& entry : entries)
            server->AddBufferedRPC(entry.name, entry.player, entry.view, entry.group, arguments);
        server->RemoveRPCs(row.player, row.view, row.mask);
        std::string left;
        for (const BufferedRPC& entry : server->GetBufferedRPCs())
            left += entry.name;
        EXPECT_EQ(left, row.left);
    }

    // A client sends message 130 and removes nothing itself: byte 130, player 3 big-endian, allocated ID 77 in the
    // short form (0, 1, then 77's low byte 01001101 and six 0 bits), the mask 5 big-endian.
    NetworkManager* client = JoinClientManager();
    GetManagerContext().SetManager(kNetworkManagerSlot, client);
    // Matches the request below in full: player 3, viewB, and group 0, which mask 5 (groups 0 and
    // 2) includes. Removal on the client would therefore take it, and its survival shows that the
    // client only asks.
    client->AddBufferedRPC("kept", 3, viewB, 0, arguments);
    // Observed just around the one call, so the record holds this request and nothing from the
    // connection setup.
    tavix::net::SetSendObserver(&RecordRemoveMessages);
    client->RemoveRPCs(3, viewB, 5);
    tavix::net::SetSendObserver(nullptr);
    ASSERT_EQ(gRemoveMessages.size(), 1u);
    EXPECT_EQ(gRemoveMessages[0], (std::vector<uint8_t>{0x82, 0, 0, 0, 3, 0x53, 0x40, 0, 0, 0, 5}));
    EXPECT_EQ(client->GetBufferedRPCs().size(), 1u);
}
