// NetworkView: a game object's network identity and the synchronisation of its observed component.
#include "network/NetworkView.h"
#include "network/MasterServerInterface.h"

#include <cstring>

#include "core/IAnimationStateNetworkProvider.h"
#include "core/IPhysics.h"
#include "core/Log.h"
#include "core/ModuleInterfaces.h"
#include "kits/net/BitStream.h"
#include "kits/net/MessageIdentifiers.h"
#include "kits/net/RakPeerInterface.h"
#include "network/NetworkManager.h"
#include "network/NetworkRPC.h"
#include "network/StatePacker.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoScriptCache.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingRuntime.h"
#include "serialize/Transfer.h"
#include "serialize/TransferFlags.h"

using tavix::net::BitStream;
using tavix::net::SystemAddress;

namespace
{
// Packs the state of one observed component into messages for the players in scope, and applies
// such messages on the receiving side. SendState sorts the players into those due an initial state
// and those due an update, PackState writes the header, and SerializeObserved moves the values.
// ReceiveState runs the same SerializeObserved with a reading packer, so both directions share one
// order of values. In delta mode m_LastSentState and m_LastReceivedState hold the records that the
// next update builds on.
constexpr uint8_t kProxyStateMessage = 133;
constexpr uint32_t kViewIDMetaFlag = 0x10;
constexpr size_t kStackAnimationRecords = 165;  // below 2000 bytes of records

// The observed kinds' max deltas.
constexpr float kPositionDelta = 0.00001f;
constexpr float kRotationDelta = 0.0001f;
constexpr float kAnimationDelta = 0.01f;

// Lengthens the set and never shortens it, so bits already stored survive. Two bits grown to five
// keep their values and gain three false ones.
void GrowTo(std::vector<bool>& bits, size_t count)
{
    if (bits.size() < count)
        bits.resize(count, false);
}
} // namespace

NetworkView::NetworkView(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    SetEnabledFromStorage(true);
}

NetworkView::~NetworkView()
{
    // Removal goes by the ID noted when the view was last handed to the manager's lists. The
    // manager may already be gone, and then there is nothing to leave.
    if (NetworkManager* manager = NetworkManager::Instance())
        manager->RemoveFromViewLists(listedInstanceID, true);
}

template <class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization", kMetaPlainField);
    transfer.Transfer(m_Observed, "m_Observed", kMetaPlainField);
    transfer.Transfer(m_ViewID, "m_ViewID", kViewIDMetaFlag);
}

IMPLEMENT_OBJECT_SERIALIZE(NetworkView)

void NetworkView::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::NetworkView, sizeof(NetworkView), &ProduceObject<NetworkView>);
    // Script classes cached from now on register their RPC methods with the network layer.
    SetRemoteCallRegistrationHook(&RegisterRPCName);
}

// An instance ID can belong to an object of another class, so the class is checked before the
// cast.
NetworkView* NetworkView::FindByInstanceID(int32_t instanceID)
{
    return static_cast<NetworkView*>(CheckReferencedClass(ResolveObjectRef(instanceID), ClassIDs::NetworkView));
}

void NetworkView::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    NetworkManager* manager = NetworkManager::Instance();
    if (manager == nullptr)
        return;
    // Noted for the destructor, which removes the view from the lists under this ID.
    listedInstanceID = GetInstanceID();
    manager->AddToAllViews(*this);
    if ((mode & 1) != 0 && m_ViewID.IsSceneID())
        m_ViewID.SetLevelPrefix(manager->GetLevelPrefix());
}

void NetworkView::Reset()
{
    Super::Reset();
    // An observed component that still resolves is kept; otherwise the Transform of the view's own
    // game object becomes the default. Without a game object the reference stays as it was.
    if (m_Observed.Resolve() != nullptr)
        return;
    GameObject* owner = GetGameObjectPtr();
    if (owner != nullptr)
        m_Observed = owner->FindComponentDerivedFrom(ClassIDs::Transform);
}

void NetworkView::AddToManager()
{
    NetworkManager* manager = NetworkManager::Instance();
    if (manager == nullptr)
        return;
    listedInstanceID = GetInstanceID();
    // The mode at the time of the call picks the list: a view with synchronisation off is listed,
    // but not among the source views.
    if (m_StateSynchronization != kNetworkStateSyncOff)
        manager->AddSourceView(*this);
    else
        manager->AddNonSourceView(*this);
}

void NetworkView::RemoveFromManager()
{
    if (NetworkManager* manager = NetworkManager::Instance())
        manager->RemoveFromViewLists(GetInstanceID(), false);
}

void NetworkView::SetViewID(const NetworkViewID& viewID)
{
    NetworkManager* manager = NetworkManager::Instance();
    if (manager == nullptr)
    {
        // Without a manager neither owner nor scope can be worked out, so just the ID is stored.
        m_ViewID = viewID;
        return;
    }
    // Logged before the assignment below, while m_ViewID still holds the old ID.
    NetworkLog(this, "Assigning a view ID: old view ID '%s', new view ID '%s'\n", m_ViewID.ToString().c_str(),
               viewID.ToString().c_str());
    // The owner's address is what SendStateToAllButOwner leaves out. A server finds it through the
    // player ID that owns the view ID; a client that does not own the view clears the IPv4 word
    // instead.
    if (manager->IsViewIDMine(viewID))
        m_OwnerAddress = manager->GetOwnAddress();
    else if (manager->IsServer())
        m_OwnerAddress = manager->GetAddressForPlayerID(manager->GetViewIDOwner(viewID));
    else
        m_OwnerAddress.binaryAddress = 0;
    // Players already indexed start in scope.
    const size_t count = manager->GetPlayerIndexBitCount();
    // Resizing keeps the bits already there: a scope of in, out becomes in, out, in, in when the
    // count is 4. A smaller count cuts the tail off.
    if (count == 0)
        m_Scope.clear();
    else
        m_Scope.resize(count, true);
    m_ViewID = viewID;
}

// [SECTION] scope and initial-state sets

bool NetworkView::IsInScope(int32_t playerIndex)
{
    if (playerIndex < 0)
        return false;
    // An index past the end counts as in scope and is recorded so, which means that this query can
    // change the set.
    if (static_cast<size_t>(playerIndex) >= m_Scope.size())
    {
        GrowTo(m_Scope, static_cast<size_t>(playerIndex) + 1);
        m_Scope[playerIndex] = true;
        return true;
    }
    return m_Scope[playerIndex];
}

void NetworkView::SetScope(int32_t playerIndex, bool inScope)
{
    if (playerIndex < 0)
        return;
    // Taken before GrowTo, since afterwards the index lies inside the set and the log could not
    // tell a new entry from a changed one.
    const bool grew = static_cast<size_t>(playerIndex) >= m_Scope.size();
    GrowTo(m_Scope, static_cast<size_t>(playerIndex) + 1);
    m_Scope[playerIndex] = inScope;
    NetworkInfo(this, grew ? "New scope index %d is now %s scope for %s" : "Scope index %d is now %s scope for %s",
                playerIndex, inScope ? "in" : "out of", m_ViewID.ToString().c_str());
}

void NetworkView::SetInitialStateSent(int32_t playerIndex, bool sent)
{
    if (playerIndex < 0)
        return;
    if (static_cast<size_t>(playerIndex) < m_InitialStateSent.size())
    {
        m_InitialStateSent[playerIndex] = sent;
        NetworkInfo(this, "Initial state being sent to index %d", playerIndex);
        return;
    }
    // An index past the end already reads as not sent, so clearing it needs no growth.
    if (!sent)
        return;
    GrowTo(m_InitialStateSent, static_cast<size_t>(playerIndex) + 1);
    m_InitialStateSent[playerIndex] = true;
}

bool NetworkView::IsInitialStateSent(int32_t playerIndex) const
{
    return playerIndex >= 0 && static_cast<size_t>(playerIndex) < m_InitialStateSent.size() &&
           m_InitialStateSent[playerIndex];
}

void NetworkView::ClearNetworkState()
{
    // With the set empty, the next SendState treats its players as new and sends them the initial
    // state again.
    m_InitialStateSent.clear();
    m_OwnerAddress.binaryAddress = 0;
}

// [SECTION] sending

void NetworkView::SendStateToAllButOwner()
{
    SendState(m_OwnerAddress, true);
}

// Sends the observed state to the chosen players in up to two messages: one update shared by the
// players who have had the initial state, and one full state shared by those who have not. With
// broadcast on, target is the address left out; with it off, target is the one address served.
void NetworkView::SendState(const SystemAddress& target, bool broadcast)
{
    NetworkManager* manager = NetworkManager::Instance();
    if (manager == nullptr)
        return;
    std::vector<PlayerRecord> updateTargets, initialTargets;
    for (const PlayerRecord& player : manager->GetPlayerRecords())
    {
        // A client skips the target and group checks and goes by scope alone; these two filters
        // apply to the other peer types.
        if (!manager->IsClient())
        {
            // With players at addresses P, Q and R and target Q, a broadcast reaches P and R,
            // while a direct send reaches Q.
            const bool addressed = broadcast ? player.address != target : player.address == target;
            if (!addressed || !manager->IsSendingEnabled(player.address, m_Group))
                continue;
        }
        if (!IsInScope(player.index))
            continue;
        if (IsInitialStateSent(player.index))
            updateTargets.push_back(player);
        else
        {
            // Marked at once, so the next call finds this player among the update targets. The
            // initial message itself goes out further down.
            initialTargets.push_back(player);
            SetInitialStateSent(player.index, true);
        }
    }

    // A delta builds on the one before, so losing or reordering one would leave the receiver with
    // wrong records; hence reliable and ordered. Without deltas a newer message replaces an older
    // one, and a lost one can be let go.
    const bool delta = m_StateSynchronization == kNetworkStateSyncReliableDelta;
    const tavix::net::PacketReliability reliability =
        delta ? tavix::net::RELIABLE_ORDERED : tavix::net::UNRELIABLE_SEQUENCED;
    tavix::net::RakPeerInterface* peer = manager->GetPeer();

    auto sendTo = [&](const std::vector<PlayerRecord>& targets, const BitStream& message,
                      tavix::net::PacketReliability used, bool initial) {
        for (const PlayerRecord& player : targets)
        {
            if (!player.relayed)
            {
                if (!peer->Send(&message, tavix::net::HIGH_PRIORITY, used, 0, player.address, false))
                    NetworkError(this, initial ? "Failed to send initial update" : "Failed to send state update");
                continue;
            }
            // A relayed player is reached through the proxy: the prefix byte and the destination
            // address come first, then the whole message. It is copied by its bit count, as packed
            // state need not end on a byte boundary.
            BitStream relay;
            relay.Write(static_cast<uint8_t>(tavix::net::ID_RELAY_PREFIX));
            relay.Write(player.address);
            relay.Write(message.GetData(), message.GetNumberOfBytesUsed());
            NetworkLog(this, initial ? "Sending initial state relay message through proxy, destination is %s"
                                     : "Sending state update relay message through proxy, destination is %s",
                       player.address.ToString(true).c_str());
            if (!peer->Send(&relay, tavix::net::HIGH_PRIORITY, used, 0, manager->GetProxyAddress(), false))
                NetworkError(this, initial ? "Failed to send relayed initial update"
                                           : "Failed to send relayed state update");
        }
    };

    if (!updateTargets.empty())
    {
        BitStream message;
        std::vector<uint8_t> records;
        // False means nothing to send. The old records then stay in m_LastSentState, so small
        // changes are still measured from the last state that went out.
        if (PackState(message, delta ? &records : nullptr, delta ? &m_LastSentState : nullptr, kStateUpdateMessage))
        {
            sendTo(updateTargets, message, reliability, false);
            NetworkLog(this, "Sending generic state update, broadcast %s, view ID '%s'\n", broadcast ? "on" : "off",
                       m_ViewID.ToString().c_str());
            if (delta)
                m_LastSentState = records;
        }
    }
    if (!initialTargets.empty())
    {
        BitStream message;
        std::vector<uint8_t> records;
        // No previous records are given, so the state is packed without a baseline. The result is
        // not consulted: these players are already marked as served, and later updates count on
        // this message having gone out.
        PackState(message, delta ? &records : nullptr, nullptr, kInitialStateMessage);
        sendTo(initialTargets, message, tavix::net::RELIABLE_ORDERED, true);
        NetworkLog(this, "Sending generic initial state update, broadcast %s, view ID '%s'\n", broadcast ? "on" : "off",
                   m_ViewID.ToString().c_str());
        // The new players hold exactly these records, so the next delta is measured against them.
        if (delta)
            m_LastSentState = records;
    }
}

// Writes header and state into the stream, which is emptied first. Null records mean plain
// packing; otherwise they receive the values packed, compared with previous where given. Returns
// true when the observed component was serialised and the packer reports a change; the header is
// in the stream either way.
bool NetworkView::PackState(BitStream& stream, std::vector<uint8_t>* records, const std::vector<uint8_t>* previous,
                            uint8_t messageType)
{
    stream.Reset();
    NetworkManager* manager = NetworkManager::Instance();
    // A client that uses the proxy puts this byte ahead of the timestamp, so it becomes the
    // message's first identifier.
    if (manager != nullptr && manager->GetUseProxy() && manager->IsClient())
        stream.Write(kProxyStateMessage);
    // The header order is fixed: timestamp identifier, 64-bit time, message type, view ID. Without
    // a manager the time is 0.
    stream.Write(static_cast<uint8_t>(tavix::net::ID_TIMESTAMP));
    stream.Write(static_cast<uint64_t>(manager != nullptr ? manager->GetKitTime() : 0));
    stream.Write(messageType);
    m_ViewID.WriteCompact(stream);

    // An observed script gets this argument when writing too. No message has arrived at that
    // point, so time and sender are -1.
    NetworkMessageInfo info;
    info.timeStamp = -1.0;
    info.sender = -1;
    info.viewID = m_ViewID;
    if (records == nullptr)
    {
        StatePacker packer(stream, false);
        return SerializeObserved(packer, info) && packer.HasChanged();
    }
    // The fresh records start as the previous ones; the packer rewrites them in place.
    if (previous != nullptr)
        *records = *previous;
    else
        records->clear();
    // The size passed is the length of the old records: 0 for an initial state, the full length of
    // previous for a delta.
    StatePacker packer(stream, records, records->size(), false);
    return SerializeObserved(packer, info) && packer.HasChanged();
}

// [SECTION] receiving

void NetworkView::ReceiveState(BitStream& stream, const NetworkMessageInfo& info, uint8_t messageType)
{
    const bool delta = m_StateSynchronization == kNetworkStateSyncReliableDelta;
    // An initial state starts afresh: the empty records match those the sender packed it with, and
    // later deltas become acceptable.
    if (messageType == kInitialStateMessage)
    {
        m_InitialStateReceived = true;
        m_LastReceivedState.clear();
    }
    else if (delta && !m_InitialStateReceived)
    {
        NetworkError(this, "Received state update for view ID %s but no initial state has ever been sent. Ignoring "
                           "message.\n",
                     m_ViewID.ToString().c_str());
        return;
    }
    if (delta)
    {
        // The packer works on a copy that starts as the last received state, and the result
        // becomes the base of the next delta. This mirrors the sender's m_LastSentState, so the
        // two must advance message by message.
        std::vector<uint8_t> records = m_LastReceivedState;
        StatePacker packer(stream, &records, records.size(), true);
        SerializeObserved(packer, info);
        NetworkLog(this, "Received state update for view ID %s\n", m_ViewID.ToString().c_str());
        m_LastReceivedState = records;
        return;
    }
    StatePacker packer(stream, true);
    SerializeObserved(packer, info);
    NetworkLog(this, "Received state update for view ID %s\n", m_ViewID.ToString().c_str());
}

// [SECTION] the observed kinds

bool NetworkView::SerializeObserved(StatePacker& packer, const NetworkMessageInfo& info)
{
    // One routine serves both directions: writing fetches the values before the packer calls,
    // reading applies them afterwards. The packer calls themselves define the message layout, so
    // changing their order or number breaks exchange with peers that still use the old one.
    const bool reading = packer.IsReading();
    Component* observed = m_Observed.Resolve();
    if (observed == nullptr)
    {
        // Logged on receipt only. When sending, false makes PackState report nothing to send.
        if (reading)
            WriteLogEntry("Receiving state for an object whose network view exists but the observed object no longer "
                          "exists",
                          0, "", 0, kLogModeLog, GetInstanceID(), 0);
        return false;
    }
    const int32_t classID = observed->GetClassID();
    if (IsDerivedFrom(classID, ClassIDs::Rigidbody))
    {
        IPhysics* physics = GetPhysicsInterface();
        if (physics == nullptr)
            return false;
        // Rigidbody derives from Component alone, so the component's address is the body's.
        Rigidbody& body = *reinterpret_cast<Rigidbody*>(observed);
        BodyState state;
        // Fetched for writing only; when reading, the packer fills the state and it is applied in
        // one call below.
        if (!reading)
            physics->GetBodyState(body, state);
        packer.SerializeVector3(state.position, kPositionDelta);
        packer.SerializeQuaternion(state.rotation, kRotationDelta);
        packer.SerializeVector3(state.velocity, kPositionDelta);
        packer.SerializeVector3(state.angularVelocity, kPositionDelta);
        if (reading)
            physics->SetBodyState(body, state);
        return true;
    }
    if (IsDerivedFrom(classID, ClassIDs::Transform))
    {
        auto* transform = static_cast<Transform*>(observed);
        // The current values are loaded in both directions, so the variables are defined before a
        // reading packer touches them.
        Vector3f position = transform->GetLocalPosition();
        Quaternionf rotation = transform->GetLocalRotation();
        Vector3f scale = transform->GetLocalScale();
        packer.SerializeVector3(position, kPositionDelta);
        packer.SerializeQuaternion(rotation, kRotationDelta);
        packer.SerializeVector3(scale, kPositionDelta);
        if (reading)
            transform->SetLocalTRS(position, rotation, scale);
        return true;
    }
    if (IsDerivedFrom(classID, ClassIDs::Animation))
    {
        IAnimationStateNetworkProvider* provider = GetAnimationStateNetworkProviderInterface();
        if (provider == nullptr)
            return false;
        Animation& animation = *reinterpret_cast<Animation*>(observed);
        // The count comes from this peer's own animation and is not part of the message, so sender
        // and receiver must have the same number of states for the records to line up.
        const int32_t count = provider->GetNetworkStateCount(animation);
        if (count <= 0)
            return true;
        AnimationStateNetworkRecord stackRecords[kStackAnimationRecords];
        std::vector<AnimationStateNetworkRecord> heapRecords;
        AnimationStateNetworkRecord* records = stackRecords;
        // Up to 165 records stay on the stack; from 166 on the vector provides the room. It is
        // declared outside this block so that the pointer stays valid until the end.
        if (static_cast<size_t>(count) > kStackAnimationRecords)
        {
            heapRecords.resize(static_cast<size_t>(count));
            records = heapRecords.data();
        }
        if (!reading)
            provider->GetNetworkStates(animation, records, count);
        for (int32_t i = 0; i < count; ++i)
        {
            packer.SerializeBool(records[i].enabled);
            packer.SerializeFloat(records[i].value, kAnimationDelta);
            packer.SerializeFloat(records[i].time, kAnimationDelta);
        }
        if (reading)
            provider->SetNetworkStates(animation, records, count);
        return true;
    }
    if (IsDerivedFrom(classID, ClassIDs::MonoBehaviour))
        return ExchangeWithScript(*observed, packer, info);

    if (reading)
        WriteLogEntry("Network View synchronization error. Received packet but the observed class is not supported as "
                      "a synchronization type",
                      0, "", 0, kLogModeError, GetInstanceID(), 0);
    else
        NetworkError(this, "Network View synchronization of  %s is not supported. Pack the state manually from a "
                           "script.",
                     observed->GetClassNameString().c_str());
    return false;
}

// Lets the script write or read the state itself through a script-side stream object that points
// at the packer. Returns false when the script cannot be called: inactive game object, no
// instance, no such method, or no stream class.
bool NetworkView::ExchangeWithScript(Component& script, StatePacker& packer, const NetworkMessageInfo& info)
{
    auto& behaviour = static_cast<MonoBehaviour&>(script);
    GameObject* owner = behaviour.GetGameObjectPtr();
    if (owner == nullptr || !owner->IsActiveInHierarchy())
        return false;
    ScriptingObjectPtr instance = behaviour.GetInstance();
    if (instance == nullptr || behaviour.GetMethodCache() == nullptr)
        return false;
    const ScriptingMethod& method = behaviour.GetMethod(kScriptSlotOnSerializeNetworkView);
    if (method.IsEmpty())
        return false;
    const ScriptingManager* scripting = GetScriptingManagerIfExists();
    ScriptingClassPtr bitStreamClass = scripting != nullptr ? scripting->GetCommonClasses().bitStream : nullptr;
    ScriptingFieldPtr pointerField =
        bitStreamClass != nullptr ? ScriptingClassGetFieldByName(bitStreamClass, "m_Ptr") : nullptr;
    if (pointerField == nullptr)
        return false;
    // The native pointer is stored straight into the script object's memory, so its place is taken
    // from the field itself and not assumed.
    const int32_t pointerOffset = ScriptingFieldGetOffset(pointerField);
    // Made without its constructor; the script reaches the packer only during this call.
    ScriptingObjectPtr bitStream = ScriptingObjectNew(bitStreamClass);
    if (bitStream == nullptr)
        return false;
    void** pointerSlot = reinterpret_cast<void**>(reinterpret_cast<uint8_t*>(bitStream) + pointerOffset);
    *pointerSlot = &packer;
    // The invocation gets a pointer to the argument, so it is given a local copy: info is const
    // and the copy lives until the call is over.
    NetworkMessageInfo argument = info;
    ScriptingInvocation invocation(method);
    invocation.target = instance;
    invocation.contextInstanceID = behaviour.GetInstanceID();
    invocation.AddObject(bitStream);
    invocation.AddValuePointer(&argument);
    // The pointer is cleared right after the call, because the packer belongs to the caller's
    // stack frame and a script may keep the stream object for longer.
    invocation.Invoke();
    *pointerSlot = nullptr;
    // True says that the script was called, not that it wrote something; PackState asks the packer
    // about that separately.
    return true;
}

// Registers nothing by itself: it stores each class's RegisterClass function as the first of four
// callbacks and leaves the other three empty.
void HandOverNetworkClassCallbacks()
{
    SetCoreClassCallbacks(ClassIDs::NetworkView, {&NetworkView::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::NetworkManager, {&NetworkManager::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::MasterServerInterface,
                          {&MasterServerInterface::RegisterClass, nullptr, nullptr, nullptr});
}
