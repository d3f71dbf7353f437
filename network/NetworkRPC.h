// NetworkRPC: script remote procedure calls arriving at this peer: the forwarding of a call to one player, the
// lookup of the addressed view and of the method among its game object's scripts, and the unpacking of the
// arguments into the method's parameters.
#pragma once

#include <cstdint>
#include <string>

#include "object/ObjectDefs.h"

class MonoBehaviour;
class NetworkViewID;
struct ScriptingMethod;
namespace tavix::net { class BitStream; struct RPCParameters; struct SystemAddress; }

// A script RPC's argument bits:
//   view ID (compact form), mode (3 bits: low two 0 server, 1 others, 2 all, 3 one player; 4 buffered),
//   mode 3 only: relay bit, relay bit 1 only: target player ID (32 bits big-endian), then the arguments.
constexpr uint32_t kRPCModeBits = 3;
constexpr uint8_t kRPCTargetMask = 3;
constexpr uint8_t kRPCTargetServer = 0;
constexpr uint8_t kRPCTargetOthers = 1;
constexpr uint8_t kRPCTargetAll = 2;
constexpr uint8_t kRPCTargetPlayer = 3;
constexpr uint8_t kRPCBufferedBit = 4;
// A string argument carries at most this many characters, the terminator counted.
constexpr uint32_t kRPCMaxStringCharacters = 4096;

// The script integration's RPC hook: every method marked "RPC" of a script class whose method cache is built. The
// name is kept, so a network manager made later registers it too.
void RegisterRPCName(const char* name);
// Registers every name kept so far with the manager's peer.
class NetworkManager;
void RegisterKnownRPCNames(NetworkManager& manager);

// The call's argument bits into the (empty) stream.
void CopyRPCArguments(const tavix::net::RPCParameters& call, tavix::net::BitStream& outStream);

// The kit's handler of every script RPC.
void ReceiveRPC(tavix::net::RPCParameters* call);

// The stream stands at the first argument. Views and objects are passed by instance ID: a script may destroy them.
void InvokeRPCOnScripts(InstanceID gameObjectID, const char* name, tavix::net::BitStream& stream,
                        const tavix::net::SystemAddress& sender, const NetworkViewID& viewID, uint64_t timeStampMs,
                        InstanceID viewInstanceID);
// 1 found (outMethod set), 0 not in this script, -1 failure (reported).
int32_t FindRPCMethod(InstanceID componentID, const char* name, InstanceID viewInstanceID, ScriptingMethod& outMethod);
// Whether the arguments fit the first script method of the game object that takes the call (true when none does),
// read without making anything; the read position is kept. Otherwise outDeclaration names method and class.
bool CheckRPCArguments(InstanceID gameObjectID, const char* name, tavix::net::BitStream& stream,
                       std::string& outDeclaration);
// True when the method ran without a script exception.
bool UnpackAndInvokeRPC(InstanceID componentID, const ScriptingMethod& method, tavix::net::BitStream& stream,
                        const tavix::net::SystemAddress& sender, const NetworkViewID& viewID, uint64_t timeStampMs,
                        InstanceID viewInstanceID);
