// NetworkView: gives a game object an identity in a network game and keeps one observed component in step from
// its owner to the other peers, in one of three synchronisation modes.
#pragma once

#include <cstdint>
#include <vector>

#include "kits/net/SystemAddress.h"
#include "network/NetworkViewID.h"
#include "object/Behaviour.h"
#include "object/PPtr.h"
#include "serialize/SerializeObject.h"

class StatePacker;
namespace tavix::net { class BitStream; }

enum NetworkStateSynchronization : int32_t
{
    kNetworkStateSyncOff = 0,          // never sent; the non-sources list
    kNetworkStateSyncReliableDelta = 1,  // reliable ordered, delta against the last state, initial state first
    kNetworkStateSyncUnreliable = 2,   // any other value: unreliable sequenced, full state each time
};

class NetworkView : public Behaviour
{
    using Super = Behaviour;

public:
    static constexpr int32_t kClassID = ClassIDs::NetworkView;
    static constexpr uint8_t kStateUpdateMessage = 127;
    static constexpr uint8_t kInitialStateMessage = 128;

    NetworkView(MemoryLabel label, ObjectCreationMode mode);
    ~NetworkView() override;
    int32_t GetClassID() const override { return ClassIDs::NetworkView; }
    // The behaviour part first; then the list of all views, and a scene ID takes the manager's level prefix
    // when the mode flags have bit 0.
    void OnAfterLoad(int32_t mode) override;
    // The observed component becomes the game object's transform when it no longer resolves.
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();

    // The live view with that instance ID, or none.
    static NetworkView* FindByInstanceID(int32_t instanceID);

    void SetViewID(const NetworkViewID& viewID);
    const NetworkViewID& GetViewID() const { return m_ViewID; }
    const tavix::net::SystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }
    uint32_t GetGroup() const { return m_Group; }
    void SetGroup(uint32_t group) { m_Group = group; }
    int32_t GetStateSynchronization() const { return m_StateSynchronization; }
    void SetStateSynchronization(int32_t mode) { m_StateSynchronization = mode; }
    Component* GetObserved() const { return m_Observed; }
    void SetObserved(Component* observed) { m_Observed = observed; }
    bool HasReceivedInitialState() const { return m_InitialStateReceived; }

    void SendState(const tavix::net::SystemAddress& target, bool broadcast);
    void SendStateToAllButOwner();
    // Writes the header and the observed state into the reset stream; the packer's changed flag.
    bool PackState(tavix::net::BitStream& stream, std::vector<uint8_t>* records, const std::vector<uint8_t>* previous,
                   uint8_t messageType);
    // The stream stands after the view ID.
    void ReceiveState(tavix::net::BitStream& stream, const NetworkMessageInfo& info, uint8_t messageType);

    bool IsInScope(int32_t playerIndex);
    void SetScope(int32_t playerIndex, bool inScope);
    void SetInitialStateSent(int32_t playerIndex, bool sent);
    bool IsInitialStateSent(int32_t playerIndex) const;
    void ClearNetworkState();

    int32_t m_StateSynchronization = kNetworkStateSyncReliableDelta;
    PPtr<Component> m_Observed;
    NetworkViewID m_ViewID;

private:
    // The observed state through the packer, in either direction; false when nothing was packed.
    bool SerializeObserved(StatePacker& packer, const NetworkMessageInfo& info);
    bool ExchangeWithScript(Component& script, StatePacker& packer, const NetworkMessageInfo& info);

    tavix::net::SystemAddress m_OwnerAddress{0, 0xFFFF};
    uint32_t m_Group = 0;
    std::vector<uint8_t> m_LastSentState;
    std::vector<uint8_t> m_LastReceivedState;
    std::vector<bool> m_InitialStateSent;
    std::vector<bool> m_Scope;
    bool m_InitialStateReceived = false;
    int32_t listedInstanceID = 0;  // the ID the manager's lists hold; destruction comes after it is given up
};

// The class callbacks of the network views and manager.
void HandOverNetworkClassCallbacks();
