// NetworkManager, its RPC section: the four internal RPCs (network instantiation and destruction, view-ID batches),
// the server's relay of script RPCs and the RPC buffer that replays buffered calls to players who join later.
//
// [SECTION] internal RPC handlers   [SECTION] instantiation   [SECTION] relay and sending   [SECTION] the buffer
#include "network/NetworkManager.h"

#include <string>
#include <vector>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "kits/net/BitStream.h"
#include "kits/net/GetTime.h"
#include "kits/net/RakPeerInterface.h"
#include "network/NetworkRPC.h"
#include "network/NetworkView.h"
#include "network/StatePacker.h"
#include "object/CloneObject.h"
#include "object/GameObject.h"
#include "object/HierarchyWalk.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoScriptCache.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingObjectWrapper.h"

using tavix::net::BitStream;
using tavix::net::RPCParameters;
using tavix::net::SystemAddress;

namespace
{
// A call finds its handler on the other peer by name, so these strings must be the same on both
// ends of a connection.
constexpr const char* kInstantiateRPC = "__RPCNetworkInstantiate";
constexpr const char* kReceiveViewIDBatchRPC = "__RPCReceiveViewIDBatch";
constexpr const char* kRequestViewIDBatchRPC = "__RPCRequestViewIDBatch";
constexpr const char* kDestroyRPC = "__RPCNetworkDestroy";
// A plain message, not an RPC: RemoveRPCs writes it and ReceiveRemoveRPCs reads it, field for
// field in the same order.
constexpr uint8_t kRemoveRPCsMessage = 130;
constexpr uint8_t kPrefabItself = 255;  // component index: the prefab's game object, not one of its components
// A lower bound on the size of one compact view ID, used to test a claimed count before memory is
// reserved. A value above the true minimum would refuse valid messages.
constexpr uint32_t kCompactViewIDMinBits = 16;

// The argument bits of a call in a stream of their own.
BitStream ArgumentStream(const RPCParameters& call)
{
    // The handlers get a stream of their own, which they can rewind, read twice and pass on to
    // other players.
    BitStream stream;
    CopyRPCArguments(call, stream);
    return stream;
}

// Rebuilds the stream that AddBufferedRPC took apart. The bit count decides how much is written,
// not the byte count: 13 bits are stored in 2 bytes, but just 13 go back, without the 3 padding
// bits.
BitStream EntryStream(const BufferedRPC& entry)
{
    BitStream stream;
    if (entry.argumentBits > 0)
        stream.WriteBits(entry.arguments.data(), entry.argumentBits, false);
    return stream;
}

// Turns a member function into the plain function pointer that RegisterRPC takes. The handler is a
// template argument because such a pointer cannot carry state, and the manager is looked up at
// call time. AcceptsInternalRPC is asked before the handler sees the call.
template <void (NetworkManager::*Handler)(RPCParameters&)>
void ForwardToManager(RPCParameters* call)
{
    if (call == nullptr)
        return;
    NetworkManager* manager = NetworkManager::Instance();
    if (manager != nullptr && manager->AcceptsInternalRPC(*call))
        (manager->*Handler)(*call);
}

bool GroupBitSet(uint32_t mask, int64_t group)
{
    // The range test comes first because shifting by a negative amount or by 32 and more is
    // undefined. With mask 0x0A, group 3 gives true, group 2 gives false, and group 32 gives false
    // for any mask. The 64-bit parameter takes signed and unsigned groups without wrapping.
    return group >= 0 && group < 32 && (mask & (1u << group)) != 0;
}

// "__RPCNetworkInstantiate": int32 group; uint32 x 4 GUID; byte component index; float x 3 position; float x 4
// rotation x, y, z, w; int32 view-ID count n; n view IDs in the compact form.
struct InstantiateArguments
{
    int32_t group = 0;
    AssetGUID guid;
    uint8_t componentIndex = 0;
    Vector3f position;
    Quaternionf rotation;
    std::vector<NetworkViewID> viewIDs;
};

// False on a read past the end or a view-ID count the bits left cannot hold; what was read stays.
bool ReadInstantiateArguments(BitStream& stream, InstantiateArguments& out)
{
    // The packer is in reading mode, so each Serialize call fills its argument. The order of the
    // calls is the wire format given above the struct.
    StatePacker packer(stream, true);
    packer.SerializeInt(out.group);
    // The packer handles signed integers; the cast back to unsigned keeps the same 32 bits.
    for (uint32_t& word : out.guid.data)
    {
        int32_t value = 0;
        packer.SerializeInt(value);
        word = static_cast<uint32_t>(value);
    }
    packer.SerializeByte(out.componentIndex);
    packer.SerializeVector3(out.position, -1.0f);
    packer.SerializeQuaternion(out.rotation, -1.0f);
    int32_t count = 0;
    packer.SerializeInt(count);
    // The count is checked before resize, so a small message cannot demand a huge allocation. With
    // 40 bits left, 40 / 16 = 2 view IDs can fit at most, and a count of 3 is refused.
    if (!packer.ReadOk() || count < 0 ||
        static_cast<uint32_t>(count) > stream.GetNumberOfUnreadBits() / kCompactViewIDMinBits)
        return false;
    out.viewIDs.resize(static_cast<size_t>(count));
    for (NetworkViewID& viewID : out.viewIDs)
        packer.SerializeViewID(viewID);
    // The test above used the smallest size of a view ID; longer ones can still run past the end,
    // so the packer is asked again.
    return packer.ReadOk();
}
} // namespace

// [SECTION] internal RPC handlers

bool NetworkManager::RegisterRPC(const char* name, void (*handler)(RPCParameters*))
{
    return m_Peer->RegisterAsRemoteProcedureCall(name, handler);
}

// Registration goes through m_Peer, so the peer must exist before this is called.
void NetworkManager::RegisterInternalRPCs()
{
    RegisterRPC(kInstantiateRPC, &ForwardToManager<&NetworkManager::ReceiveInstantiateRPC>);
    RegisterRPC(kReceiveViewIDBatchRPC, &ForwardToManager<&NetworkManager::ReceiveViewIDBatchRPC>);
    RegisterRPC(kRequestViewIDBatchRPC, &ForwardToManager<&NetworkManager::ReceiveRequestViewIDBatchRPC>);
    RegisterRPC(kDestroyRPC, &ForwardToManager<&NetworkManager::ReceiveDestroyRPC>);
    RegisterKnownRPCNames(*this);
}

// Checks everything first, then instantiates here, then relays. A call refused on the way is
// neither instantiated, buffered nor sent on. Three readers use the same argument stream, so it is
// rewound before each full read and before the relay.
void NetworkManager::ReceiveInstantiateRPC(RPCParameters& call)
{
    BitStream arguments = ArgumentStream(call);
    int32_t group = 0;
    // The group is the first field of the message, so it can be tested without unpacking the rest.
    arguments.Read(group);
    const PlayerRecord* record = FindPlayerRecord(call.sender);
    // A sender without a player record is dropped in the same way as one whose group is switched
    // off.
    if (record == nullptr || !GroupBitSet(record->receiveGroups, group))
    {
        NetworkInfo(nullptr, "Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    if (IsServer())
    {
        // A client instantiates only with view IDs from its own batches, and within its share of the buffer.
        const int32_t playerID = record->playerID;
        const std::string senderText = call.sender.ToString(true);
        arguments.ResetReadPointer();
        InstantiateArguments unpacked;
        if (!ReadInstantiateArguments(arguments, unpacked))
        {
            NetworkError(nullptr, "Network.Instantiate from player %d (%s) could not be read; it was refused.",
                         playerID, senderText.c_str());
            return;
        }
        // One view ID from outside the sender's batches refuses the whole call; nothing is
        // instantiated in part.
        for (const NetworkViewID& viewID : unpacked.viewIDs)
            if (m_Allocator.FindOwner(viewID) != playerID)
            {
                NetworkError(nullptr, "Network.Instantiate from player %d (%s) carries view ID '%s', which is not "
                                      "from its batches; it was refused.",
                             playerID, senderText.c_str(), viewID.ToString().c_str());
                return;
            }
        // RelayRPC makes this check too, but only after the object exists here. Asking now keeps
        // the server from holding an object that the other players are never told about.
        if (!CanBufferRPC(kInstantiateRPC, playerID, call.sender, arguments.GetNumberOfBitsUsed()))
            return;
    }
    arguments.ResetReadPointer();
    NetworkInstantiateReceived(arguments, call.sender, call.remoteTimestamp);
    arguments.ResetReadPointer();
    // The entry is buffered under the default view ID, so RemoveBufferedRPCs matches it by player
    // and group when no view is named, not by one of the view IDs inside the arguments. On a
    // client RelayRPC just logs and returns.
    RelayRPC(kInstantiateRPC, kRPCTargetAll | kRPCBufferedBit, NetworkViewID(), static_cast<uint32_t>(group),
             call.remoteTimestamp, call.sender, arguments);
}

void NetworkManager::ReceiveDestroyRPC(RPCParameters& call)
{
    BitStream arguments = ArgumentStream(call);
    NetworkViewID viewID;
    viewID.ReadCompact(arguments);
    NetworkLog(nullptr, "Network destroying view ID '%s'", viewID.ToString().c_str());
    if (IsServer())
    {
        // A client destroys only what it owns; anything else would reach every other player too.
        const int32_t playerID = GetPlayerIDForAddress(call.sender);
        // A negative ID means that the sender is not a known player; it is refused before
        // ownership is compared.
        if (playerID < 0 || m_Allocator.FindOwner(viewID) != playerID)
        {
            NetworkError(nullptr, "Network.Destroy of view '%s' from player %d (%s), which does not own it, was "
                                  "refused.",
                         viewID.ToString().c_str(), playerID, call.sender.ToString(true).c_str());
            return;
        }
    }
    // Stays 0 when the view is not found. The server still passes the call on then, as other
    // players may have the object.
    uint32_t group = 0;
    if (NetworkView* view = FindView(viewID))
    {
        // Read before the destruction below, after which the view pointer must not be used.
        group = view->GetGroup();
        GameObject* owner = view->GetGameObjectPtr();
        // The whole game object goes when there is one; otherwise just the view.
        ScriptingDestroyObjectImmediate(owner != nullptr ? static_cast<Object*>(owner) : view);
    }
    else
        NetworkError(nullptr, "Couldn't perform remote Network.Destroy because the network view '%s' could not be "
                              "located.",
                     viewID.ToString().c_str());
    // The arguments go on unchanged, without a time stamp, to the players that may be sent this
    // group; the sender is left out.
    if (IsServer())
        BroadcastRPC(kDestroyRPC, arguments, tavix::net::HIGH_PRIORITY, call.sender, nullptr, group);
}

void NetworkManager::ReceiveRequestViewIDBatchRPC(RPCParameters& call)
{
    if (!IsServer())
        return;
    PlayerRecord* record = FindPlayerRecord(call.sender);
    if (record == nullptr)
    {
        NetworkError(nullptr, "Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    // Copied out of the record, so the messages below do not depend on the record after the
    // connection is closed.
    const int32_t playerID = record->playerID;
    // The count goes up before the comparison: the request that reaches the limit is still
    // granted, and the next one closes the connection.
    if (++record->requestedBatches > kMaxRequestedBatchesPerPlayer)
    {
        CloseRuleBreaker(call.sender, FormatString("Player %d (%s) asked for more than %u view-ID batches; the "
                                                   "connection was closed.",
                                                   playerID, call.sender.ToString(true).c_str(),
                                                   kMaxRequestedBatchesPerPlayer));
        return;
    }
    const uint32_t batch = m_Allocator.AllocateBatch(playerID);
    // The answer is a single 32-bit batch index, which ReceiveViewIDBatchRPC reads on the client.
    BitStream answer;
    answer.Write(batch);
    if (m_Peer->RPC(kReceiveViewIDBatchRPC, &answer, tavix::net::HIGH_PRIORITY, tavix::net::RELIABLE_ORDERED, 0,
                    call.sender, false, nullptr))
        NetworkLog(nullptr, "Sent batch %d of size %d to %d\n", static_cast<int32_t>(batch),
                   static_cast<int32_t>(m_Allocator.GetBatchSize()), playerID);
    else
        NetworkError(nullptr, "Failed to send RPC batch to client!");
}

void NetworkManager::ReceiveViewIDBatchRPC(RPCParameters& call)
{
    BitStream arguments = ArgumentStream(call);
    uint32_t batch = 0;
    // A batch counts only when it comes from the server's address; from another peer it could hand
    // out view IDs the server never assigned. A short message ends in the same error.
    if (!arguments.Read(batch) || call.sender != m_ServerAddress)
    {
        NetworkError(nullptr, "Failed receiving RPC batch index");
        return;
    }
    m_Allocator.ReceiveRequestedBatch(batch);
}

// [SECTION] instantiation

Object* NetworkManager::NetworkInstantiateReceived(BitStream& arguments, const SystemAddress& sender,
                                                   uint64_t timeStampMs)
{
    InstantiateArguments unpacked;
    ReadInstantiateArguments(arguments, unpacked);
    // The prefab is found by asset GUID, so both peers need it in their table. An unknown GUID
    // ends the call before anything is created.
    const auto found = m_AssetToPrefab.find(unpacked.guid);
    if (found == m_AssetToPrefab.end())
    {
        NetworkError(nullptr, "Network.Instantiate on the receiving client failed because the asset couldn't be "
                              "found in the project");
        return nullptr;
    }
    GameObject* prefab = found->second.Resolve();
    if (prefab == nullptr)
    {
        NetworkError(nullptr, "Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* source = prefab;
    // An index other than 255 names one component of the prefab. Cloning starts from that
    // component, so the returned object is its counterpart in the clone. Valid indices run from 0
    // to the component count minus 1.
    if (unpacked.componentIndex != kPrefabItself)
    {
        Component* component = unpacked.componentIndex < prefab->GetComponentCount()
                                   ? prefab->GetComponentAtIndex(unpacked.componentIndex)
                                   : nullptr;
        if (component == nullptr)
        {
            NetworkError(nullptr, "Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        source = component;
    }
    TempRemapTable table;
    // The clone is made without waking it, so that its network views have their IDs before any
    // Awake code runs. Swapping AssignViewIDs and AwakeClonedObjects would let scripts see the
    // prefab's IDs.
    Object* clone = InstantiateObjectUnawakened(*source, unpacked.position, unpacked.rotation, table);
    if (clone == nullptr)
        return nullptr;
    // Instance IDs are kept instead of pointers, because waking the clone and calling its scripts
    // can destroy it.
    const InstanceID cloneID = clone->GetInstanceID();
    GameObject* root = CastObjectToGameObject(clone);
    // The clone may be a component; its game object is then the root for view IDs and callbacks.
    if (root == nullptr)
        if (Component* component = CastObjectToComponent(clone))
            root = component->GetGameObjectPtr();
    const InstanceID rootID = root != nullptr ? root->GetInstanceID() : 0;
    if (root != nullptr)
        AssignViewIDs(*root, unpacked.viewIDs);
    AwakeClonedObjects(table);

    NetworkMessageInfo info;
    // The network time is in milliseconds and the message info in seconds: 2500 becomes 2.5.
    info.timeStamp = static_cast<double>(timeStampMs) / 1000.0;
    info.sender = GetPlayerIDForAddress(sender);
    SendOnNetworkInstantiate(rootID, info);
    // Resolved again after the script calls, so the caller does not get a pointer to an object
    // that a script destroyed.
    return ResolveObjectRef(cloneID);
}

// Pairs IDs with views purely by order: the hierarchy walk, then the component index. The sender
// must list its IDs in that same order, or views on the two peers end up with each other's IDs.
void NetworkManager::AssignViewIDs(GameObject& root, const std::vector<NetworkViewID>& viewIDs)
{
    size_t next = 0;
    bool viewsLeft = false;
    WalkGameObjectHierarchy(
        root,
        [&](GameObject& gameObject) {
            for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
            {
                if (gameObject.GetComponentClassIDAtIndex(i) != ClassIDs::NetworkView)
                    continue;
                auto* view = static_cast<NetworkView*>(gameObject.GetComponentAtIndex(i));
                if (view == nullptr)
                    continue;
                // With three views and two IDs, the first two views are set and the third keeps
                // the ID it has; the assigned ones are not undone.
                if (next < viewIDs.size())
                    view->SetViewID(viewIDs[next++]);
                else
                    viewsLeft = true;
            }
            return true;
        },
        [](GameObject&) {});
    // Reports both kinds of mismatch: views without an ID and IDs without a view.
    if (viewsLeft || next < viewIDs.size())
        NetworkError(nullptr, "Network.Instantiate received non-matching number of view id's as contained in prefab");
}

void NetworkManager::SendOnNetworkInstantiate(InstanceID rootID, const NetworkMessageInfo& info)
{
    // Looked up by ID and class because the root may be gone after Awake.
    auto* root = static_cast<GameObject*>(CheckReferencedClass(ResolveObjectRef(rootID), ClassIDs::GameObject));
    if (root == nullptr)
        return;
    // The order first, then the calls: a script may change or destroy the hierarchy.
    std::vector<InstanceID> scripts;
    WalkGameObjectHierarchy(
        *root,
        [&](GameObject& gameObject) {
            for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
                if (gameObject.GetComponentClassIDAtIndex(i) == ClassIDs::MonoBehaviour)
                    scripts.push_back(gameObject.GetComponentInstanceIDAtIndex(i));
            return true;
        },
        [](GameObject&) {});
    for (InstanceID scriptID : scripts)
    {
        // Each script is resolved just before its call; one that an earlier callback destroyed no
        // longer resolves and is skipped.
        auto* script =
            static_cast<MonoBehaviour*>(CheckReferencedClass(ResolveObjectRef(scriptID), ClassIDs::MonoBehaviour));
        if (script == nullptr)
            continue;
        // A script component without an instance has nothing to call. It is logged, and the
        // remaining scripts still get theirs.
        if (script->GetInstance() == nullptr)
        {
            NetworkError(script, "Network instantiated object, %s, has a missing script component attached",
                         script->GetName());
            continue;
        }
        const ScriptingMethod& method = script->GetMethod(kScriptSlotOnNetworkInstantiate);
        // An empty slot means that the script does not define this callback.
        if (method.IsEmpty())
            continue;
        // The invocation gets a pointer, so each script has its own copy and a change made by one
        // does not reach the next.
        NetworkMessageInfo argument = info;
        ScriptingInvocation invocation(method);
        invocation.target = script->GetInstance();
        invocation.contextInstanceID = scriptID;
        invocation.AddValuePointer(&argument);
        invocation.Invoke();
    }
}

// [SECTION] relay and sending

bool NetworkManager::RelayRPC(const char* name, uint8_t mode, const NetworkViewID& viewID, uint32_t group,
                              uint64_t timeStampMs, const SystemAddress& sender, const BitStream& arguments)
{
    // The mode byte holds two things: the target in the masked bits and a separate flag for
    // buffering.
    const uint8_t target = mode & kRPCTargetMask;
    NetworkLog(nullptr, "Relay RPC - name: %s - mode %d - sender %s", name, target, sender.ToString(true).c_str());
    // Only the server relays. A client returns true, since nothing was refused.
    if (!IsServer())
        return true;
    const bool buffered = (mode & kRPCBufferedBit) != 0;
    const int32_t playerID = GetPlayerIDForAddress(sender);
    // Asked before the broadcast, so a refused call reaches nobody. Otherwise present players
    // would get a call that later ones never see.
    if (buffered && !CanBufferRPC(name, playerID, sender, arguments.GetNumberOfBitsUsed()))
        return false;
    // Both targets lead to the same broadcast, which leaves the sender out. Another target sends
    // nothing here, but the call can still be buffered.
    if (target == kRPCTargetOthers || target == kRPCTargetAll)
        BroadcastRPC(name, arguments, tavix::net::HIGH_PRIORITY, sender, &timeStampMs, group);
    if (buffered)
        AddBufferedRPC(name, playerID, viewID, group, arguments);
    return true;
}

void NetworkManager::BroadcastRPC(const char* name, const BitStream& arguments, int priority,
                                  const SystemAddress& excluded, const uint64_t* timeStampMs, uint32_t group)
{
    const auto kitPriority = static_cast<tavix::net::PacketPriority>(priority);
    for (size_t i = 0; i < m_Players.size(); ++i)
    {
        // A copy of the record, so it stays valid should m_Players change while the call is sent.
        const PlayerRecord record = m_Players[i];
        // Skips the sender, players for whom this group is switched off, and those already marked
        // as disconnected.
        if (record.address == excluded || !IsSendingEnabled(record.address, group) || record.disconnected)
            continue;
        // The peer takes a pointer to a non-const time, so each send gets a fresh copy. Without a
        // time stamp the pointer is null.
        tavix::net::RakNetTime timeStamp = timeStampMs != nullptr ? *timeStampMs : 0;
        tavix::net::RakNetTime* included = timeStampMs != nullptr ? &timeStamp : nullptr;
        // A relayed player has no direct connection: the call goes to the proxy and names the
        // player's address as a further argument. A failed send is logged and the loop goes on.
        if (record.relayed)
        {
            if (!m_Peer->RPC(name, &arguments, kitPriority, tavix::net::RELIABLE_ORDERED, 0, m_ProxyAddress,
                             record.address, included))
                NetworkError(nullptr, "Couldn't send RPC function '%s' through proxy\n", name);
        }
        else if (!m_Peer->RPC(name, &arguments, kitPriority, tavix::net::RELIABLE_ORDERED, 0, record.address, false,
                              included))
            NetworkError(nullptr, "Couldn't send RPC function '%s'\n", name);
    }
}

void NetworkManager::SendRPCToPlayer(const char* name, const BitStream& arguments, int32_t playerID)
{
    const PlayerRecord* found = nullptr;
    for (const PlayerRecord& record : m_Players)
        if (record.playerID == playerID)
            found = &record;
    if (found == nullptr)
    {
        NetworkError(nullptr, "Couldn't relay RPC call '%s' because the player %d is not connected", name, playerID);
        return;
    }
    // The call is stamped with the server's time at sending.
    tavix::net::RakNetTime timeStamp = tavix::net::GetTime();
    bool sent;
    if (found->relayed)
    {
        NetworkLog(nullptr, "Server sending proxied relay specific target RPC '%s' to %s", name,
                   found->address.ToString(true).c_str());
        sent = m_Peer->RPC(name, &arguments, tavix::net::HIGH_PRIORITY, tavix::net::RELIABLE_ORDERED, 0, m_ProxyAddress,
                           found->address, &timeStamp);
    }
    else
        sent = m_Peer->RPC(name, &arguments, tavix::net::HIGH_PRIORITY, tavix::net::RELIABLE_ORDERED, 0,
                           found->address, false, &timeStamp);
    if (!sent)
        NetworkError(nullptr, "Couldn't relay RPC call '%s'", name);
}

// [SECTION] the buffer

bool NetworkManager::CanBufferRPC(const char* name, int32_t playerID, const SystemAddress& sender, uint32_t bits)
{
    // Adds up what the player already has in the buffer by scanning all entries. Nothing is
    // reserved, so the answer holds only until the next entry is added.
    uint32_t calls = 0;
    uint64_t bytes = 0;
    for (const BufferedRPC& entry : m_BufferedRPCs)
        if (entry.playerID == playerID)
        {
            ++calls;
            bytes += entry.arguments.size();
        }
    // Bits are rounded up to whole bytes, 13 bits giving (13 + 7) / 8 = 2, which matches how
    // entries are stored. Reaching a limit exactly is still allowed.
    if (calls + 1 <= kMaxBufferedRPCsPerPlayer && bytes + (bits + 7) / 8 <= kMaxBufferedRPCBytesPerPlayer)
        return true;
    NetworkError(nullptr, "Buffered RPC '%s' from player %d (%s) was refused: a player's share of the RPC buffer is at "
                          "most %u calls and %u argument bytes.",
                 name, playerID, sender.ToString(true).c_str(), kMaxBufferedRPCsPerPlayer,
                 kMaxBufferedRPCBytesPerPlayer);
    return false;
}

// Makes no check of the player's share; the caller has to ask CanBufferRPC first, as RelayRPC
// does.
void NetworkManager::AddBufferedRPC(const char* name, int32_t playerID, const NetworkViewID& viewID, uint32_t group,
                                    const BitStream& arguments)
{
    BufferedRPC entry;
    entry.name = name;
    entry.viewID = viewID;
    entry.playerID = playerID;
    entry.group = static_cast<int32_t>(group);
    // Kept beside the bytes because the last byte may be only partly used; EntryStream needs the
    // exact count.
    entry.argumentBits = arguments.GetNumberOfBitsUsed();
    // The bytes are copied, since the stream belongs to the caller and ends with the call.
    entry.arguments.assign(arguments.GetData(), arguments.GetData() + arguments.GetNumberOfBytesUsed());
    // Entries are appended, so the buffer keeps the order of arrival. The entry is moved from
    // here, which is why the log line uses the name parameter.
    m_BufferedRPCs.push_back(std::move(entry));
    NetworkInfo(nullptr, "Added RPC '%s' to buffer.", name);
}

void NetworkManager::SendBufferedRPCs(const PlayerRecord& player)
{
    tavix::net::RakNetTime timeStamp = tavix::net::GetTime();
    // Replayed from the oldest entry on over one ordered channel, so an instantiation arrives
    // before later calls that need its views.
    for (const BufferedRPC& entry : m_BufferedRPCs)
    {
        const BitStream arguments = EntryStream(entry);
        if (player.relayed)
        {
            if (!m_Peer->RPC(entry.name.c_str(), &arguments, tavix::net::HIGH_PRIORITY, tavix::net::RELIABLE_ORDERED, 0,
                             m_ProxyAddress, player.address, &timeStamp))
                NetworkError(nullptr, "Couldn't send buffered RPCs to proxied client");
        }
        else if (!m_Peer->RPC(entry.name.c_str(), &arguments, tavix::net::HIGH_PRIORITY, tavix::net::RELIABLE_ORDERED,
                              0, player.address, false, &timeStamp))
            NetworkError(nullptr, "Couldn't send buffered RPCs to client");
        else
            NetworkLog(nullptr, "Sent buffered RPC '%s' to player %d", entry.name.c_str(), player.playerID);
    }
}

void NetworkManager::RemoveRPCs(int32_t playerID, const NetworkViewID& viewID, uint32_t groupMask)
{
    // The buffer lives on the server. A peer that is not a client edits it directly; a client
    // sends a command, which ReceiveRemoveRPCs handles.
    if (!IsClient())
    {
        RemoveBufferedRPCs(playerID, viewID, groupMask);
        return;
    }
    BitStream message;
    message.Write(kRemoveRPCsMessage);
    message.Write(playerID);
    viewID.WriteCompact(message);
    message.Write(groupMask);
    if (m_Peer->Send(&message, tavix::net::HIGH_PRIORITY, tavix::net::RELIABLE_ORDERED, 0, m_ServerAddress, false))
        NetworkInfo(nullptr, "Sent remove RPCs player command to server");
    else
        NetworkError(nullptr, "Failed to send remove RPCs command to network");
}

void NetworkManager::RemoveBufferedRPCs(int32_t playerID, const NetworkViewID& viewID, uint32_t groupMask)
{
    int32_t removed = 0;
    for (auto it = m_BufferedRPCs.begin(); it != m_BufferedRPCs.end();)
    {
        // All three filters must match. A player ID of -1 and a default view ID each stand for any
        // value, but the group mask has no such wildcard. Player 2, a default view ID and mask 0x4
        // remove player 2's entries in group 2 and nothing else.
        const bool matches = GroupBitSet(groupMask, it->group) && (viewID == NetworkViewID() || it->viewID == viewID) &&
                             (playerID == -1 || it->playerID == playerID);
        if (!matches)
        {
            ++it;
            continue;
        }
        NetworkInfo(nullptr, "RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", it->name.c_str(),
                    it->viewID.ToString().c_str(), it->playerID, it->group);
        // erase returns the entry after the removed one, so the iterator advances by itself here
        // and by ++it only when an entry is kept. The log line comes first because it still reads
        // the entry.
        it = m_BufferedRPCs.erase(it);
        ++removed;
    }
    NetworkInfo(nullptr, "%d RPC function were removed with RemoveRPC", removed);
}

// Reads the command in the order RemoveRPCs writes it: identifier, player ID, compact view ID,
// group mask. On the server the player ID is narrowed to the sender before anything is removed.
void NetworkManager::ReceiveRemoveRPCs(const SystemAddress& sender)
{
    CopyPacketToScratch();
    m_Scratch->IgnoreBits(8);
    int32_t playerID = 0;
    NetworkViewID viewID;
    uint32_t groupMask = 0;
    m_Scratch->Read(playerID);
    viewID.ReadCompact(*m_Scratch);
    m_Scratch->Read(groupMask);
    if (IsServer())
    {
        // A client's command reaches only its own entries.
        const int32_t senderID = GetPlayerIDForAddress(sender);
        if (senderID < 0)
        {
            NetworkError(nullptr, "Remove RPCs command from %s, which is not a connected player, was refused.",
                         sender.ToString(true).c_str());
            return;
        }
        // From a client, -1 cannot mean every player: it becomes the sender's own ID. If player 3
        // sends -1, entries of player 3 are removed; if it sends 4, the command is refused.
        if (playerID == -1)
            playerID = senderID;
        else if (playerID != senderID)
        {
            NetworkError(nullptr, "Remove RPCs command from player %d (%s) names the entries of player %d; it was "
                                  "refused.",
                         senderID, sender.ToString(true).c_str(), playerID);
            return;
        }
    }
    RemoveRPCs(playerID, viewID, groupMask);
}
