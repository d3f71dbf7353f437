// A hostile client against a server that also serves an honest one: what it is not entitled to is refused with an
// error naming it, nothing is destroyed, instantiated, buffered or relayed for it, and the honest client plays on.
#include "tests/network_rpc/RPCTestFixture.h"

#include "object/PPtr.h"

#include <functional>

using rpc_test::gCalls;
using test_peer::InstantiateCall;
using test_peer::TestPeer;
using tavix::net::BitStream;

namespace
{
// The destroy case spells this ID out as 'SceneID: 5 Level Prefix: 0', so a change here has to be
// made in that text as well.
const NetworkViewID kSceneView = NetworkViewID::SceneID(5);

InstantiateCall SpawnShip(std::vector<NetworkViewID> viewIDs)
{
    InstantiateCall call;
    // Has to match the key {8, 0, 0, 0} under which the test registers the ship, or the honest
    // spawn finds no prefab.
    call.guid[0] = 8;
    call.viewIDs = std::move(viewIDs);
    return call;
}

// Writes count as the announced length but only elements ints of data, so the two can disagree:
// IntArray(5, 2) announces five ints and carries 8 bytes, IntArray(-3, 0) announces a negative
// length and carries none.
BitStream IntArray(int32_t count, int32_t elements)
{
    BitStream stream;
    const std::vector<int32_t> values(static_cast<size_t>(elements), 3);
    TestPeer::WriteArray(stream, count, values.data(), values.size() * sizeof(int32_t));
    return stream;
}
} // namespace

TEST_F(RPCTest, AHostileClientIsRefusedAndTheHonestOnePlaysOn)
{
    MakeViewObject("Scene", kSceneView,
                   {ravlex::ClassOf<rpc_test::RPCArguments>(), ravlex::ClassOf<rpc_test::FirstHandler>()});
    ::GameObject* ship = MakeViewObject("Ship", NetworkViewID(), {});
    server->m_AssetToPrefab[AssetGUID{{8, 0, 0, 0}}] = PPtr<::GameObject>(ship);
    TestPeer& honest = JoinPeer();
    TestPeer& hostile = JoinPeer();
    ASSERT_TRUE(honest.SendInstantiate(SpawnShip({honest.OwnViewID(0)})));
    ASSERT_TRUE(PumpUntil([&] { return server->FindView(honest.OwnViewID(0)) != nullptr; }));
    // Kept as an ID, not a pointer, so that the clone can be looked up after a destroy without
    // touching a dead object.
    const InstanceID honestClone = server->FindView(honest.OwnViewID(0))->GetGameObjectPtr()->GetInstanceID();
    // The honest spawn's own traffic has to arrive and be dropped first; the cases below take an
    // empty call record to mean that nothing was relayed.
    PumpFor(30);
    honest.TakeCalls();
    gCalls.clear();
    const std::string hostileText = SenderText(hostile, hostile.GetPlayerID());

    struct HostileCase
    {
        const char* name;
        std::function<bool()> send;
        std::string error;  // begins the refusal, which then names the sender
    };
    const std::vector<HostileCase> cases = {
        {"a destroy of a view it does not own", [&] { return hostile.SendDestroy(honest.OwnViewID(0)); },
         "Network.Destroy of view 'AllocatedID: 1' from " + hostileText},
        {"a destroy of a scene view", [&] { return hostile.SendDestroy(kSceneView); },
         "Network.Destroy of view 'SceneID: 5 Level Prefix: 0' from " + hostileText},
        {"an instantiation with view IDs of another player's batch",
         [&] { return hostile.SendInstantiate(SpawnShip({hostile.OwnViewID(0), honest.OwnViewID(5)})); },
         "Network.Instantiate from " + hostileText},
        {"an instantiation with more view IDs than bits", [&] {
             // The call announces 1000 view IDs while its list holds one.
             InstantiateCall call = SpawnShip({hostile.OwnViewID(0)});
             call.overrideCount = true;
             call.count = 1000;
             return hostile.SendInstantiate(call);
         },
         "Network.Instantiate from " + hostileText},
        {"message 130 naming another player's entries",
         [&] { return hostile.SendRemoveRPCs(honest.GetPlayerID(), NetworkViewID(), ~0u); },
         "Remove RPCs command from " + hostileText},
        {"an array count larger than the bits left",
         [&] { return hostile.SendScriptRPC("TakeInts", kSceneView, 6, -1, IntArray(5, 2)); },
         "RPC 'TakeInts' from " + hostileText},
        {"a negative array count",
         [&] { return hostile.SendScriptRPC("TakeInts", kSceneView, 6, -1, IntArray(-3, 0)); },
         "RPC 'TakeInts' from " + hostileText},
    };
    for (const HostileCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        log->Clear();
        // Taken anew for each row, as the refusal must leave the buffer at the size it had just
        // before the send.
        const size_t buffered = server->GetBufferedRPCs().size();
        ASSERT_TRUE(row.send());
        // The logged refusal shows that the server has handled the message; the extra pumping
        // after it gives a wrongly relayed copy time to show up.
        ASSERT_TRUE(PumpUntil([&] { return log->Contains(row.error); })) << log->All();
        PumpFor(50);
        EXPECT_EQ(server->GetBufferedRPCs().size(), buffered) << "nothing buffered";
        EXPECT_TRUE(honest.TakeCalls().empty()) << "nothing relayed";
        EXPECT_TRUE(gCalls.empty()) << "nothing ran";
        EXPECT_NE(ResolveObjectRef(honestClone), nullptr) << "nothing destroyed";
        // These are the two IDs of the mixed spawn. The hostile client does own one of them, so
        // finding neither shows the call was refused as a whole.
        EXPECT_EQ(server->FindView(honest.OwnViewID(5)), nullptr) << "nothing instantiated";
        EXPECT_EQ(server->FindView(hostile.OwnViewID(0)), nullptr);
    }
    EXPECT_EQ(server->GetBufferedRPCs().size(), 1u) << "the honest instantiation is still buffered";

    // The buffer's bounds: calls, then argument bytes. A refused call is not relayed either.
    BitStream ping;
    TestPeer::WriteInt(ping, 1);
    const uint32_t calls = NetworkManager::kMaxBufferedRPCsPerPlayer;
    // Runs one past the limit on purpose: the first kMaxBufferedRPCsPerPlayer calls fit and the
    // last is refused. Mode 6 is all, buffered.
    for (uint32_t i = 0; i <= calls; ++i)
        ASSERT_TRUE(hostile.SendScriptRPC("Ping", kSceneView, 6, -1, ping));
    const std::string full = "Buffered RPC 'Ping' from player " + std::to_string(hostile.GetPlayerID());
    ASSERT_TRUE(PumpUntil([&] { return log->Contains(full); }));
    ASSERT_TRUE(PumpUntil([&] { return honest.GetCalls().size() >= calls; }));
    PumpFor(50);
    EXPECT_EQ(honest.TakeCalls().size(), calls);
    EXPECT_EQ(gCalls.size(), calls);
    EXPECT_EQ(server->GetBufferedRPCs().size(), 1u + calls);
    // Empties the hostile client's share. Otherwise the limit on calls would still be reached and
    // the limit on bytes below would not be the one tested.
    server->RemoveRPCs(hostile.GetPlayerID(), NetworkViewID(), ~0u);
    ASSERT_EQ(server->GetBufferedRPCs().size(), 1u);

    // Arrays of 3000 ints: 12 KB each, so the third passes the 32 KB share.
    const uint32_t perCall = 3000 * 4;
    // Counts the int data alone: two calls hold 24000 bytes, and a third would make it 36000.
    const uint32_t fitting = NetworkManager::kMaxBufferedRPCBytesPerPlayer / perCall;
    ASSERT_EQ(fitting, 2u);
    log->Clear();
    gCalls.clear();
    // Sends three calls, one more than fits. Announced and real lengths agree here, so the size of
    // the share is the reason for the refusal.
    for (uint32_t i = 0; i <= fitting; ++i)
        ASSERT_TRUE(hostile.SendScriptRPC("TakeInts", kSceneView, 6, -1, IntArray(3000, 3000)));
    ASSERT_TRUE(PumpUntil([&] { return log->Contains("Buffered RPC 'TakeInts' from " + hostileText); }));
    ASSERT_TRUE(PumpUntil([&] { return honest.GetCalls().size() >= fitting; }));
    PumpFor(50);
    EXPECT_EQ(honest.TakeCalls().size(), fitting);
    EXPECT_EQ(server->GetBufferedRPCs().size(), 1u + fitting);

    // Message 130 with player -1 from a client removes that client's entries only.
    ASSERT_TRUE(hostile.SendRemoveRPCs(-1, NetworkViewID(), ~0u));
    ASSERT_TRUE(PumpUntil([&] { return server->GetBufferedRPCs().size() == 1u; }));
    EXPECT_EQ(server->GetBufferedRPCs()[0].playerID, honest.GetPlayerID());

    // The honest client plays on.
    gCalls.clear();
    // Mode 0 runs on the server without being buffered or relayed, so one entry in gCalls is the
    // full effect.
    ASSERT_TRUE(honest.SendScriptRPC("Ping", kSceneView, 0, -1, ping));
    ASSERT_TRUE(PumpUntil([&] { return !gCalls.empty(); }));
    EXPECT_EQ(gCalls, std::vector<std::string>{"FirstHandler 1"});
    ASSERT_TRUE(honest.SendDestroy(honest.OwnViewID(0)));
    ASSERT_TRUE(PumpUntil([&] { return ResolveObjectRef(honestClone) == nullptr; }));
}
