// Script RPCs arriving at a server from a test peer: every argument kind unpacked into its parameter, the message
// info in any place, mismatches refused with the declaration named, and the walk over the game object's scripts.
#include "tests/network_rpc/RPCTestFixture.h"

#include "core/FormatString.h"
#include "kits/net/RakPeerInterface.h"

#include <cstring>
#include <functional>

using rpc_test::gCalls;
using test_peer::TestPeer;
using tavix::net::BitStream;

namespace
{
const NetworkViewID kTargetView = NetworkViewID::SceneID(7);
const std::string kTargetViewText = "0/7/1";  // level prefix / number / type, as the scripts print it

std::string MismatchText(const char* method, const char* className)
{
    return FormatString("Failed to invoke arriving RPC method because the parameters didn't match the function "
                        "declaration. '%s' of '%s'.",
                        method, className);
}

// The count of elements, then their bytes: words of a multi-word element are given one by one.
template <class T>
void WriteRawArray(BitStream& stream, const std::vector<T>& words, size_t wordsPerElement = 1)
{
    TestPeer::WriteArray(stream, static_cast<int32_t>(words.size() / wordsPerElement), words.data(),
                         words.size() * sizeof(T));
}

struct ArgumentCase
{
    const char* method;
    std::function<void(BitStream&)> write;
    const char* expected;  // the recorded call; null: refused as a mismatch
};
} // namespace

TEST_F(RPCTest, ArgumentsOfEveryKindReachTheirParameters)
{
    MakeViewObject("Target", kTargetView, {ravlex::ClassOf<rpc_test::RPCArguments>()});
    TestPeer& peer = JoinPeer();
    peer.SetTimeStamp(123456);
    const std::string info = "info 123.456 from 1 view " + kTargetViewText;
    struct Element { float x, y, z; };
    const std::vector<ArgumentCase> cases = {
        {"TakeBool", [](BitStream& s) { TestPeer::WriteBool(s, true); }, "TakeBool true"},
        {"TakeInt", [](BitStream& s) { TestPeer::WriteInt(s, -123456789); }, "TakeInt -123456789"},
        {"TakePlayer", [](BitStream& s) { TestPeer::WriteInt(s, 42); }, "TakePlayer 42"},
        {"TakeFloat", [](BitStream& s) { TestPeer::WriteFloat(s, -2.75f); }, "TakeFloat -2.75"},
        {"TakeString", [](BitStream& s) { TestPeer::WriteString(s, "over the wire"); }, "TakeString 'over the wire'"},
        {"TakeViewID", [](BitStream& s) { TestPeer::WriteViewID(s, NetworkViewID(0, 300, 0)); }, "TakeViewID 0/300/0"},
        {"TakeVector3", [](BitStream& s) { TestPeer::WriteVector3(s, 1.5f, -2, 3.25f); }, "TakeVector3 1.5 -2 3.25"},
        {"TakeQuaternion", [](BitStream& s) { TestPeer::WriteQuaternion(s, 0.5f, -0.5f, 0.25f, 0.75f); },
         "TakeQuaternion 0.5 -0.5 0.25 0.75"},
        {"TakeBools", [](BitStream& s) { WriteRawArray<uint8_t>(s, {1, 0, 1}); }, "TakeBools [3] true false true"},
        {"TakeBytes", [](BitStream& s) { WriteRawArray<uint8_t>(s, {7, 255}); }, "TakeBytes [2] 7 255"},
        {"TakeInts", [](BitStream& s) { WriteRawArray<int32_t>(s, {1, -2, 70000}); }, "TakeInts [3] 1 -2 70000"},
        {"TakeFloats", [](BitStream& s) { WriteRawArray<float>(s, {0.5f, -8}); }, "TakeFloats [2] 0.5 -8"},
        {"TakePlayers", [](BitStream& s) { WriteRawArray<int32_t>(s, {3, 1}); }, "TakePlayers [2] 3 1"},
        {"TakeViewIDs", [](BitStream& s) { WriteRawArray<uint32_t>(s, {2, 9, 1, 0, 51, 0}, 3); },
         "TakeViewIDs [2] 2/9/1 0/51/0"},
        {"TakeVectors", [](BitStream& s) { WriteRawArray<Element>(s, {{1, 2, 3}, {-1, 0.5f, 9}}); },
         "TakeVectors [2] 1 2 3 -1 0.5 9"},
        {"TakeQuaternions", [](BitStream& s) { WriteRawArray<float>(s, {0, 0, 0, 1}, 4); }, "TakeQuaternions [1] 0 0 0 1"},
        {"TakeInts", [](BitStream& s) { WriteRawArray<int32_t>(s, {}); }, "TakeInts [0]"},
        {"InfoFirst", [](BitStream& s) { TestPeer::WriteInt(s, 5); }, nullptr},
        {"InfoMiddle",
         [](BitStream& s) {
             TestPeer::WriteInt(s, 6);
             TestPeer::WriteFloat(s, 0.25f);
         },
         nullptr},
        {"InfoLast", [](BitStream& s) { TestPeer::WriteString(s, "last"); }, nullptr},
        // A read past the end: the int needs 32 bits.
        {"TakeInt", [](BitStream& s) { TestPeer::WriteBool(s, true); }, nullptr},
        // Counts the bits left cannot hold, and a negative count: nothing is allocated for them.
        {"TakeInts", [](BitStream& s) { TestPeer::WriteArray(s, 3, "\1\0\0\0\2\0\0\0", 8); }, nullptr},
        {"TakeBytes", [](BitStream& s) { TestPeer::WriteArray(s, 0x7fffffff, "\1\2", 2); }, nullptr},
        {"TakeFloats", [](BitStream& s) { TestPeer::WriteArray(s, -1, "\0\0\0\0", 4); }, nullptr},
        // Strings have no raw element form; other reference parameters have no wire form at all.
        {"TakeStrings", [](BitStream& s) { TestPeer::WriteArray(s, 1, "\0\0", 2); }, nullptr},
        {"TakeObject", [](BitStream& s) { TestPeer::WriteInt(s, 1); }, nullptr},
    };
    // The message info rows, whose expected text holds the info.
    const std::vector<std::string> infoExpected = {"InfoFirst " + info + " 5", "InfoMiddle 6 " + info + " 0.25",
                                                   "InfoLast 'last' " + info};
    size_t infoRow = 0;
    for (const ArgumentCase& row : cases)
    {
        SCOPED_TRACE(row.method);
        gCalls.clear();
        log->Clear();
        BitStream arguments;
        row.write(arguments);
        ASSERT_TRUE(peer.SendScriptRPC(row.method, kTargetView, 0, -1, arguments));
        const bool isInfoRow = std::strncmp(row.method, "Info", 4) == 0;
        const std::string mismatch = MismatchText(row.method, "RPCArguments");
        ASSERT_TRUE(PumpUntil([&] { return !gCalls.empty() || log->Contains(mismatch); }));
        if (isInfoRow)
            EXPECT_EQ(gCalls, std::vector<std::string>{infoExpected[infoRow++]});
        else if (row.expected != nullptr)
            EXPECT_EQ(gCalls, std::vector<std::string>{row.expected});
        else
        {
            EXPECT_TRUE(gCalls.empty()) << "the method does not run";
            EXPECT_EQ(log->Count(mismatch), 1);
        }
    }
}

TEST_F(RPCTest, TheWalkOverTheScriptsFindsTheFirstThatTakesTheCall)
{
    auto cls = [](auto* tag) { return ravlex::ClassOf<std::remove_pointer_t<decltype(tag)>>(); };
    using namespace rpc_test;
    struct WalkCase
    {
        const char* name;
        std::vector<ScriptingClassPtr> scripts;  // null: a script component without a script
        std::vector<std::string> calls;
        std::string error;  // a line the walk writes; empty: none
    };
    const std::vector<WalkCase> cases = {
        {"the first that succeeds is the only one called",
         {cls((FirstHandler*)nullptr), cls((SecondHandler*)nullptr)}, {"FirstHandler 9"}, ""},
        {"a throwing first lets the second run",
         {cls((ThrowingHandler*)nullptr), cls((SecondHandler*)nullptr)}, {"ThrowingHandler 9", "SecondHandler 9"},
         "ping refused"},
        {"a script without the method is passed over",
         {cls((OtherHandler*)nullptr), cls((SecondHandler*)nullptr)}, {"SecondHandler 9"}, ""},
        {"a method without the attribute ends the walk",
         {cls((UnmarkedHandler*)nullptr), cls((SecondHandler*)nullptr)}, {},
         "RPC call failed because the function 'Ping' in 'UnmarkedHandler' does not have the RPC attribute. You need "
         "to add the RPC attribute in front of the function declaration"},
        {"a missing script ends the walk",
         {nullptr, cls((SecondHandler*)nullptr)}, {},
         "RPC call failed because the script couldn't be loaded. The function was 'Ping'."},
        {"no script has the method",
         {cls((OtherHandler*)nullptr)}, {}, "RPC call failed because the function 'Ping' does not exist in any script "
                                            "attached to'Holder 25'"},
        {"an enumerator result starts a coroutine",
         {cls((CoroutineHandler*)nullptr)}, {"coroutine step 1 9"}, ""},
    };
    TestPeer& peer = JoinPeer();
    uint32_t viewNumber = 20;
    for (const WalkCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        const NetworkViewID viewID = NetworkViewID::SceneID(viewNumber++);
        const std::string objectName = "Holder " + std::to_string(viewID.GetIDNumber());
        ::GameObject* holder = MakeViewObject(objectName.c_str(), viewID, {});
        for (ScriptingClassPtr script : row.scripts)
        {
            if (script != nullptr)
                AddScript(holder, script);
            else
                holder->AddComponentInternal(Create<MonoBehaviour>(ClassIDs::MonoBehaviour));
        }
        gCalls.clear();
        log->Clear();
        BitStream arguments;
        TestPeer::WriteInt(arguments, 9);
        ASSERT_TRUE(peer.SendScriptRPC("Ping", viewID, 0, -1, arguments));
        const std::string walked = FormatString("Relay RPC - name: Ping");
        server->SetDebugLevel(2);
        ASSERT_TRUE(PumpUntil([&] { return log->Contains(walked); }));
        server->SetDebugLevel(0);
        EXPECT_EQ(gCalls, row.calls);
        if (!row.error.empty())
            EXPECT_EQ(log->Count(row.error), 1) << log->All();
        else
            EXPECT_FALSE(log->Contains("RPC call failed")) << log->All();
    }
}

TEST_F(RPCTest, UnknownViewsAndDisabledGroupsStopTheCall)
{
    MakeViewObject("Grouped", NetworkViewID::SceneID(3), {ravlex::ClassOf<rpc_test::FirstHandler>()}, 4);
    TestPeer& peer = JoinPeer();
    server->SetDebugLevel(1);
    BitStream arguments;
    TestPeer::WriteInt(arguments, 1);

    ASSERT_TRUE(peer.SendScriptRPC("Ping", NetworkViewID::SceneID(99), 0, -1, arguments));
    const std::string unknown =
        "Could't invoke RPC function 'Ping' because the networkView 'SceneID: 99 Level Prefix: 0' doesn't exist";
    ASSERT_TRUE(PumpUntil([&] { return log->Contains(unknown); }));

    // The sender's receive groups lack the view's group 4.
    server->FindPlayerRecord(peer.GetPeer()->GetInternalID())->receiveGroups = ~(1u << 4);
    ASSERT_TRUE(peer.SendScriptRPC("Ping", NetworkViewID::SceneID(3), 0, -1, arguments));
    const std::string ignored = "RPC Ping is ignored since the group of the network view is disabled.";
    ASSERT_TRUE(PumpUntil([&] { return log->Contains(ignored); }));
    EXPECT_TRUE(gCalls.empty());

    server->FindPlayerRecord(peer.GetPeer()->GetInternalID())->receiveGroups = 1u << 4;
    ASSERT_TRUE(peer.SendScriptRPC("Ping", NetworkViewID::SceneID(3), 0, -1, arguments));
    ASSERT_TRUE(PumpUntil([&] { return !gCalls.empty(); }));
    EXPECT_EQ(gCalls, std::vector<std::string>{"FirstHandler 1"});
}
