// RPCTestScripts: each method writes what it received into the call record.
#include "tests/network_rpc/RPCTestScripts.h"

#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"

#include <cstdio>

namespace rpc_test {

namespace {

std::string Text(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

std::string Text(const TavixEngine::Vector3& value)
{
    return Text(value.x) + " " + Text(value.y) + " " + Text(value.z);
}

std::string Text(const TavixEngine::Quaternion& value)
{
    return Text(value.x) + " " + Text(value.y) + " " + Text(value.z) + " " + Text(value.w);
}

std::string Text(const TavixEngine::NetworkViewID& value)
{
    return std::to_string(value.a) + "/" + std::to_string(value.b) + "/" + std::to_string(value.c);
}

std::string Text(const TavixEngine::NetworkMessageInfo& info)
{
    char stamp[32];
    std::snprintf(stamp, sizeof(stamp), "%.3f", info.m_TimeStamp);
    return std::string("info ") + stamp + " from " + std::to_string(info.m_Sender.index) + " view " +
           Text(info.m_ViewID);
}

template <class E, class F>
std::string Join(ravlex::ArrayOf<E>* values, F&& text)
{
    if (values == nullptr)
        return "null";
    std::string joined = "[" + std::to_string(values->length) + "]";
    for (const E& value : *values)
        joined += " " + text(value);
    return joined;
}

void Record(const std::string& text)
{
    gCalls.push_back(text);
}

} // namespace

void RPCArguments::TakeBool(bool value) { Record(std::string("TakeBool ") + (value ? "true" : "false")); }
void RPCArguments::TakeInt(int32_t value) { Record("TakeInt " + std::to_string(value)); }
void RPCArguments::TakePlayer(TavixEngine::NetworkPlayer value) { Record("TakePlayer " + std::to_string(value.index)); }
void RPCArguments::TakeFloat(float value) { Record("TakeFloat " + Text(value)); }
void RPCArguments::TakeString(ravlex::String* value)
{
    Record("TakeString " + (value != nullptr ? "'" + ravlex::StringToUtf8(value) + "'" : std::string("null")));
}
void RPCArguments::TakeViewID(TavixEngine::NetworkViewID value) { Record("TakeViewID " + Text(value)); }
void RPCArguments::TakeVector3(TavixEngine::Vector3 value) { Record("TakeVector3 " + Text(value)); }
void RPCArguments::TakeQuaternion(TavixEngine::Quaternion value) { Record("TakeQuaternion " + Text(value)); }
void RPCArguments::TakeBools(ravlex::ArrayOf<bool>* values)
{
    Record("TakeBools " + Join(values, [](bool v) { return std::string(v ? "true" : "false"); }));
}
void RPCArguments::TakeBytes(ravlex::ArrayOf<uint8_t>* values)
{
    Record("TakeBytes " + Join(values, [](uint8_t v) { return std::to_string(v); }));
}
void RPCArguments::TakeInts(ravlex::ArrayOf<int32_t>* values)
{
    Record("TakeInts " + Join(values, [](int32_t v) { return std::to_string(v); }));
}
void RPCArguments::TakeFloats(ravlex::ArrayOf<float>* values)
{
    Record("TakeFloats " + Join(values, [](float v) { return Text(v); }));
}
void RPCArguments::TakePlayers(ravlex::ArrayOf<TavixEngine::NetworkPlayer>* values)
{
    Record("TakePlayers " + Join(values, [](const TavixEngine::NetworkPlayer& v) { return std::to_string(v.index); }));
}
void RPCArguments::TakeViewIDs(ravlex::ArrayOf<TavixEngine::NetworkViewID>* values)
{
    Record("TakeViewIDs " + Join(values, [](const TavixEngine::NetworkViewID& v) { return Text(v); }));
}
void RPCArguments::TakeVectors(ravlex::ArrayOf<TavixEngine::Vector3>* values)
{
    Record("TakeVectors " + Join(values, [](const TavixEngine::Vector3& v) { return Text(v); }));
}
void RPCArguments::TakeQuaternions(ravlex::ArrayOf<TavixEngine::Quaternion>* values)
{
    Record("TakeQuaternions " + Join(values, [](const TavixEngine::Quaternion& v) { return Text(v); }));
}
void RPCArguments::TakeStrings(ravlex::ArrayOf<ravlex::String*>* values)
{
    Record("TakeStrings " + std::string(values != nullptr ? "array" : "null"));
}
void RPCArguments::InfoFirst(TavixEngine::NetworkMessageInfo info, int32_t value)
{
    Record("InfoFirst " + Text(info) + " " + std::to_string(value));
}
void RPCArguments::InfoMiddle(int32_t value, TavixEngine::NetworkMessageInfo info, float second)
{
    Record("InfoMiddle " + std::to_string(value) + " " + Text(info) + " " + Text(second));
}
void RPCArguments::InfoLast(ravlex::String* text, TavixEngine::NetworkMessageInfo info)
{
    Record("InfoLast '" + ravlex::StringToUtf8(text) + "' " + Text(info));
}
void RPCArguments::TakeObject(TavixEngine::MonoBehaviour*) { Record("TakeObject"); }

void FirstHandler::Ping(int32_t value) { Record("FirstHandler " + std::to_string(value)); }
void SecondHandler::Ping(int32_t value) { Record("SecondHandler " + std::to_string(value)); }
void ThrowingHandler::Ping(int32_t value)
{
    Record("ThrowingHandler " + std::to_string(value));
    ravlex::Raise<ravlex::InvalidOperationException>("ping refused");
}
void UnmarkedHandler::Ping(int32_t value) { Record("UnmarkedHandler " + std::to_string(value)); }
void OtherHandler::Pong(int32_t value) { Record("OtherHandler " + std::to_string(value)); }
ravlex::IEnumerator* CoroutineHandler::Ping(int32_t value) { return PingBody(value); }
ravlex::Iterator CoroutineHandler::PingBody(int32_t value)
{
    Record("coroutine step 1 " + std::to_string(value));
    co_yield nullptr;
    Record("coroutine step 2");
}

void SpawnProbe::OnNetworkInstantiate(TavixEngine::NetworkMessageInfo info)
{
    auto* transform = static_cast<TavixEngine::Transform*>(GetTransform());
    Record("OnNetworkInstantiate " + ravlex::StringToUtf8(get_name()) + " at " + Text(transform->GetPosition()) +
           " " + Text(info));
}

void ConnectListener::OnPlayerConnected(int32_t player)
{
    Record("OnPlayerConnected " + std::to_string(player));
    if (gOnPlayerConnected != nullptr)
        gOnPlayerConnected(player);
}

} // namespace rpc_test

using namespace rpc_test;
using TavixEngine::RPC;

RAVLEX_DEFINE_CLASS(RPCArguments, "Assembly-CSharp.dll", "", "RPCArguments")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("TakeBool", &RPCArguments::TakeBool).Attribute<RPC>();
    b.Method("TakeInt", &RPCArguments::TakeInt).Attribute<RPC>();
    b.Method("TakePlayer", &RPCArguments::TakePlayer).Attribute<RPC>();
    b.Method("TakeFloat", &RPCArguments::TakeFloat).Attribute<RPC>();
    b.Method("TakeString", &RPCArguments::TakeString).Attribute<RPC>();
    b.Method("TakeViewID", &RPCArguments::TakeViewID).Attribute<RPC>();
    b.Method("TakeVector3", &RPCArguments::TakeVector3).Attribute<RPC>();
    b.Method("TakeQuaternion", &RPCArguments::TakeQuaternion).Attribute<RPC>();
    b.Method("TakeBools", &RPCArguments::TakeBools).Attribute<RPC>();
    b.Method("TakeBytes", &RPCArguments::TakeBytes).Attribute<RPC>();
    b.Method("TakeInts", &RPCArguments::TakeInts).Attribute<RPC>();
    b.Method("TakeFloats", &RPCArguments::TakeFloats).Attribute<RPC>();
    b.Method("TakePlayers", &RPCArguments::TakePlayers).Attribute<RPC>();
    b.Method("TakeViewIDs", &RPCArguments::TakeViewIDs).Attribute<RPC>();
    b.Method("TakeVectors", &RPCArguments::TakeVectors).Attribute<RPC>();
    b.Method("TakeQuaternions", &RPCArguments::TakeQuaternions).Attribute<RPC>();
    b.Method("TakeStrings", &RPCArguments::TakeStrings).Attribute<RPC>();
    b.Method("InfoFirst", &RPCArguments::InfoFirst).Attribute<RPC>();
    b.Method("InfoMiddle", &RPCArguments::InfoMiddle).Attribute<RPC>();
    b.Method("InfoLast", &RPCArguments::InfoLast).Attribute<RPC>();
    b.Method("TakeObject", &RPCArguments::TakeObject).Attribute<RPC>();
}
RAVLEX_DEFINE_CLASS(FirstHandler, "Assembly-CSharp.dll", "", "FirstHandler")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("Ping", &FirstHandler::Ping).Attribute<RPC>();
}
RAVLEX_DEFINE_CLASS(SecondHandler, "Assembly-CSharp.dll", "", "SecondHandler")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("Ping", &SecondHandler::Ping).Attribute<RPC>();
}
RAVLEX_DEFINE_CLASS(ThrowingHandler, "Assembly-CSharp.dll", "", "ThrowingHandler")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("Ping", &ThrowingHandler::Ping).Attribute<RPC>();
}
RAVLEX_DEFINE_CLASS(UnmarkedHandler, "Assembly-CSharp.dll", "", "UnmarkedHandler")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("Ping", &UnmarkedHandler::Ping);
}
RAVLEX_DEFINE_CLASS(OtherHandler, "Assembly-CSharp.dll", "", "OtherHandler")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("Pong", &OtherHandler::Pong).Attribute<RPC>();
}
RAVLEX_DEFINE_CLASS(CoroutineHandler, "Assembly-CSharp.dll", "", "CoroutineHandler")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("Ping", &CoroutineHandler::Ping).Attribute<RPC>();
}
RAVLEX_DEFINE_CLASS(SpawnProbe, "Assembly-CSharp.dll", "", "SpawnProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("OnNetworkInstantiate", &SpawnProbe::OnNetworkInstantiate);
}
RAVLEX_DEFINE_CLASS(ConnectListener, "Assembly-CSharp.dll", "", "ConnectListener")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("OnPlayerConnected", &ConnectListener::OnPlayerConnected);
}
