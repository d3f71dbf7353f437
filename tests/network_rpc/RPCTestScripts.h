// RPCTestScripts: script classes the RPC tests call into: one RPC method per argument kind, handlers that succeed,
// throw, lack the attribute or return an enumerator, a prefab probe for network instantiation and a listener.
#pragma once

#include "scripting/script/ComponentAttributes.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/NetworkValues.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Coroutine.h"
#include "kits/ravlex/IEnumerator.h"
#include "kits/ravlex/String.h"

#include <string>
#include <vector>

namespace rpc_test {

// What the script methods saw, in call order: the method's name and its arguments as text.
inline std::vector<std::string> gCalls;
// Called from the listener's OnPlayerConnected.
inline void (*gOnPlayerConnected)(int32_t player) = nullptr;

struct RPCArguments : TavixEngine::MonoBehaviour {
    void TakeBool(bool value);
    void TakeInt(int32_t value);
    void TakePlayer(TavixEngine::NetworkPlayer value);
    void TakeFloat(float value);
    void TakeString(ravlex::String* value);
    void TakeViewID(TavixEngine::NetworkViewID value);
    void TakeVector3(TavixEngine::Vector3 value);
    void TakeQuaternion(TavixEngine::Quaternion value);
    void TakeBools(ravlex::ArrayOf<bool>* values);
    void TakeBytes(ravlex::ArrayOf<uint8_t>* values);
    void TakeInts(ravlex::ArrayOf<int32_t>* values);
    void TakeFloats(ravlex::ArrayOf<float>* values);
    void TakePlayers(ravlex::ArrayOf<TavixEngine::NetworkPlayer>* values);
    void TakeViewIDs(ravlex::ArrayOf<TavixEngine::NetworkViewID>* values);
    void TakeVectors(ravlex::ArrayOf<TavixEngine::Vector3>* values);
    void TakeQuaternions(ravlex::ArrayOf<TavixEngine::Quaternion>* values);
    void TakeStrings(ravlex::ArrayOf<ravlex::String*>* values);
    void InfoFirst(TavixEngine::NetworkMessageInfo info, int32_t value);
    void InfoMiddle(int32_t value, TavixEngine::NetworkMessageInfo info, float second);
    void InfoLast(ravlex::String* text, TavixEngine::NetworkMessageInfo info);
    void TakeObject(TavixEngine::MonoBehaviour* other);
};

// Each records its class name with the argument.
struct FirstHandler : TavixEngine::MonoBehaviour {
    void Ping(int32_t value);
};
struct SecondHandler : TavixEngine::MonoBehaviour {
    void Ping(int32_t value);
};
struct ThrowingHandler : TavixEngine::MonoBehaviour {
    void Ping(int32_t value);
};
// Ping without the RPC attribute.
struct UnmarkedHandler : TavixEngine::MonoBehaviour {
    void Ping(int32_t value);
};
// No Ping at all.
struct OtherHandler : TavixEngine::MonoBehaviour {
    void Pong(int32_t value);
};
// Ping as a coroutine: "coroutine step 1" is recorded only when the engine starts the returned enumerator.
struct CoroutineHandler : TavixEngine::MonoBehaviour {
    ravlex::IEnumerator* Ping(int32_t value);
    ravlex::Iterator PingBody(int32_t value);
};

// On a prefab: records the clone's name, position and the message info.
struct SpawnProbe : TavixEngine::MonoBehaviour {
    void OnNetworkInstantiate(TavixEngine::NetworkMessageInfo info);
};

struct ConnectListener : TavixEngine::MonoBehaviour {
    void OnPlayerConnected(int32_t player);
};

} // namespace rpc_test

RAVLEX_DECLARE_CLASS(rpc_test::RPCArguments)
RAVLEX_DECLARE_CLASS(rpc_test::FirstHandler)
RAVLEX_DECLARE_CLASS(rpc_test::SecondHandler)
RAVLEX_DECLARE_CLASS(rpc_test::ThrowingHandler)
RAVLEX_DECLARE_CLASS(rpc_test::UnmarkedHandler)
RAVLEX_DECLARE_CLASS(rpc_test::OtherHandler)
RAVLEX_DECLARE_CLASS(rpc_test::CoroutineHandler)
RAVLEX_DECLARE_CLASS(rpc_test::SpawnProbe)
RAVLEX_DECLARE_CLASS(rpc_test::ConnectListener)
