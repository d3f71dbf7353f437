// The server's relay of script RPCs between a server and two clients (test peers), the forwarding of a call to
// one player with its bits rebuilt, and the buffer replayed to a player who joins later before the server's scripts
// hear of the player.
#include "tests/network_rpc/RPCTestFixture.h"

#include "kits/net/MessageIdentifiers.h"
#include "kits/net/RakPeerInterface.h"

#include <mutex>

using rpc_test::gCalls;
using test_peer::ReceivedCall;
using test_peer::TestPeer;
using tavix::net::BitStream;

namespace
{
const NetworkViewID kView = NetworkViewID::SceneID(5);
constexpr int32_t kArgument = 0x01020304;

// The bits a call on scene view 5 with one int 0x01020304 has: the short scene form (0, 0, prefix 0000, ID 5 as the
// low byte 00000101 then 00), the three mode bits, then the int big-endian.
std::vector<uint8_t> CallBytes(uint8_t mode)
{
    return {0x00, 0x14, static_cast<uint8_t>(mode << 5), 0x20, 0x40, 0x60, 0x80};
}

std::mutex gSentLock;
std::vector<tavix::net::SystemAddress> gRPCTargets;  // the target of every RPC the server sent

void RecordRPCs(const tavix::net::SentMessage& message)
{
    const bool isCall = message.length > 0 && (message.data[0] == tavix::net::ID_RPC ||
                                                (message.length > 9 && message.data[9] == tavix::net::ID_RPC));
    if (!isCall)
        return;
    std::lock_guard guard(gSentLock);
    gRPCTargets.push_back(message.target);
}

size_t RPCsSentTo(const tavix::net::SystemAddress& target)
{
    std::lock_guard guard(gSentLock);
    size_t count = 0;
    for (const auto& sent : gRPCTargets)
        count += sent == target ? 1 : 0;
    return count;
}
} // namespace

TEST_F(RPCTest, ModesReachTheirTargets)
{
    MakeViewObject("Target", kView, {ravlex::ClassOf<rpc_test::FirstHandler>()});
    TestPeer& sender = JoinPeer();
    TestPeer& other = JoinPeer();
    sender.SetTimeStamp(5000);
    BitStream arguments;
    TestPeer::WriteInt(arguments, kArgument);
    struct ModeCase
    {
        uint8_t mode;
        bool runsOnServer;
        bool reachesOther;
    };
    for (const ModeCase& row : {ModeCase{0, true, false}, ModeCase{1, true, true}, ModeCase{2, true, true}})
    {
        SCOPED_TRACE(static_cast<int>(row.mode));
        gCalls.clear();
        ASSERT_TRUE(sender.SendScriptRPC("Ping", kView, row.mode, -1, arguments));
        // The relayed copy travels a hop further than the server's own call: wait for both, then a little longer
        // so a second copy would show.
        ASSERT_TRUE(PumpUntil([&] { return !gCalls.empty() && (!row.reachesOther || !other.GetCalls().empty()); }));
        PumpFor(50);
        EXPECT_EQ(gCalls, std::vector<std::string>{"FirstHandler 16909060"});
        const std::vector<ReceivedCall> atOther = CallsNamed(other, "Ping");
        EXPECT_TRUE(CallsNamed(sender, "Ping").empty()) << "never back to the sender";
        ASSERT_EQ(atOther.size(), row.reachesOther ? 1u : 0u);
        if (row.reachesOther)
        {
            EXPECT_EQ(atOther[0].arguments, CallBytes(row.mode)) << "relayed unchanged";
            EXPECT_EQ(atOther[0].argumentBits, 51u);
            EXPECT_EQ(atOther[0].timeStampMs, 5000u) << "with the sender's time stamp";
        }
    }

    // Mode 3 with the relay bit: only the target hears it, with the relay bit cleared and the target ID gone.
    gCalls.clear();
    ASSERT_TRUE(sender.SendScriptRPC("Ping", kView, 3, other.GetPlayerID(), arguments));
    ASSERT_TRUE(PumpUntil([&] { return !other.GetCalls().empty(); }));
    PumpFor(50);
    const std::vector<ReceivedCall> forwarded = CallsNamed(other, "Ping");
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(forwarded[0].argumentBits, 52u);
    EXPECT_EQ(forwarded[0].arguments, (std::vector<uint8_t>{0x00, 0x14, 0x60, 0x10, 0x20, 0x30, 0x40}));
    EXPECT_TRUE(gCalls.empty()) << "nothing runs on the server";
    EXPECT_TRUE(CallsNamed(sender, "Ping").empty());

    // A target that is not connected.
    ASSERT_TRUE(sender.SendScriptRPC("Ping", kView, 3, 77, arguments));
    ASSERT_TRUE(PumpUntil(
        [&] { return log->Contains("Couldn't relay RPC call 'Ping' because the player 77 is not connected"); }));
}

TEST_F(RPCTest, BufferedCallsReachALaterPlayerBeforeTheServerHearsOfIt)
{
    ::GameObject* target = MakeViewObject("Target", kView, {ravlex::ClassOf<rpc_test::FirstHandler>()});
    AddScript(target, ravlex::ClassOf<rpc_test::ConnectListener>());
    tavix::net::SetSendObserver(&RecordRPCs);
    TestPeer& first = JoinPeer();
    EXPECT_EQ(gCalls, std::vector<std::string>{"OnPlayerConnected 1"});
    gCalls.clear();
    BitStream arguments;
    TestPeer::WriteInt(arguments, kArgument);
    ASSERT_TRUE(first.SendScriptRPC("Ping", kView, 6, -1, arguments));  // all, buffered
    test_peer::InstantiateCall spawn;  // an unknown prefab: still buffered
    spawn.guid[0] = 99;
    ASSERT_TRUE(first.SendInstantiate(spawn));
    ASSERT_TRUE(first.SendScriptRPC("Ping", kView, 4, -1, arguments));  // server only, buffered
    ASSERT_TRUE(first.SendScriptRPC("Ping", kView, 0, -1, arguments));  // not buffered
    ASSERT_TRUE(PumpUntil([&] { return gCalls.size() == 3; }));
    ASSERT_EQ(server->GetBufferedRPCs().size(), 3u);
    EXPECT_EQ(server->GetBufferedRPCs()[1].name, "__RPCNetworkInstantiate");
    EXPECT_EQ(server->GetBufferedRPCs()[1].viewID, NetworkViewID());
    EXPECT_EQ(server->GetBufferedRPCs()[2].playerID, first.GetPlayerID());

    size_t sentWhenConnected = 0;
    static tavix::net::SystemAddress joinerAddress;
    static size_t* sentCount = nullptr;
    sentCount = &sentWhenConnected;
    rpc_test::gOnPlayerConnected = [](int32_t) { *sentCount = RPCsSentTo(joinerAddress); };
    peers.push_back(std::make_unique<TestPeer>());
    TestPeer& later = *peers.back();
    ASSERT_TRUE(later.Connect("127.0.0.1", server->GetListenPort()));
    joinerAddress = later.GetPeer()->GetInternalID();
    ASSERT_TRUE(PumpUntil([&] { return later.GetCalls().size() >= 3; }));
    PumpFor(50);
    tavix::net::SetSendObserver(nullptr);
    EXPECT_EQ(sentWhenConnected, 3u) << "every buffered call was sent before OnPlayerConnected";
    const std::vector<ReceivedCall> replayed = later.TakeCalls();
    ASSERT_EQ(replayed.size(), 3u);
    EXPECT_EQ(replayed[0].name, "Ping");
    EXPECT_EQ(replayed[0].arguments, CallBytes(6));
    EXPECT_EQ(replayed[1].name, "__RPCNetworkInstantiate");
    EXPECT_EQ(replayed[2].arguments, CallBytes(4));
    EXPECT_EQ(gCalls.back(), "OnPlayerConnected 2");
}
