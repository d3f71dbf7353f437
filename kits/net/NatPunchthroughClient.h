// NatPunchthroughClient and NatTypeDetectionClient: the plug-ins a peer uses to meet another through a facilitator
// and to learn its NAT type from a detection server. Our wire forms, after the identifier byte (GUIDs as uint64,
// addresses in the bit stream's address form):
//   68 request, to the facilitator: the target's GUID.
//   69 target not connected to the facilitator: the target's GUID.
//   70 introduction accepted, from the target to the facilitator: the initiator's GUID.
//   71 connection to the target lost: the target's GUID.
//   72 introduction, from the facilitator to the target: the initiator's GUID (the plug-in answers and takes it).
//   73 punch-through failed: a bit (set at the initiator), the other side's GUID.
//   74 punch-through succeeded: a byte (1 at the initiator), the other side's GUID and address.
//   107 NAT-type detection request; 108 its reply: byte 1 the NAT type.
// For 73 and 74 the plug-in makes the other side the packet's GUID, and for 74 also its sender address. Only the
// facilitator's introductions are answered, and only its results (69, 71, 73, 74) are marked as the kit's; from
// anyone else they are left as they came, for the receiver to refuse.
#pragma once

#include <cstdint>

#include "kits/net/RakPeerInterface.h"

namespace tavix::net {

enum NatMessageIDTypes : uint8_t {
    ID_NAT_PUNCHTHROUGH_REQUEST = 68,
    ID_NAT_TARGET_NOT_CONNECTED = 69,
    ID_NAT_INTRODUCTION_ACCEPTED = 70,
    ID_NAT_CONNECTION_TO_TARGET_LOST = 71,
    ID_NAT_INTRODUCTION = 72,
    ID_NAT_PUNCHTHROUGH_FAILED = 73,
    ID_NAT_PUNCHTHROUGH_SUCCEEDED = 74,
    ID_NAT_TYPE_DETECTION_REQUEST = 107,
    ID_NAT_TYPE_DETECTION_RESULT = 108,
};

class NatPunchthroughClient : public PluginInterface2 {
public:
    void OnAttach(RakPeerInterface* peer) override { attachedPeer = peer; }
    void OnDetach() override { attachedPeer = nullptr; }
    PluginReceiveResult OnReceive(Packet* packet) override;
    bool IsAttached() const { return attachedPeer != nullptr; }
    RakPeerInterface* GetAttachedPeer() const { return attachedPeer; }

    // Asks the facilitator to introduce this peer to the target; false when not connected to the facilitator.
    bool OpenNAT(RakNetGUID target, const SystemAddress& facilitator);
    // The facilitator whose introductions and results the plug-in takes; OpenNAT sets it too.
    void SetFacilitator(const SystemAddress& address) { facilitator = address; }

private:
    RakPeerInterface* attachedPeer = nullptr;
    SystemAddress facilitator;  // unassigned: none yet
};

class NatTypeDetectionClient : public PluginInterface2 {
public:
    void OnAttach(RakPeerInterface* peer) override { attachedPeer = peer; }
    void OnDetach() override { attachedPeer = nullptr; }
    // Sends the request (high priority, reliable, channel 0); false when detached or not connected to the server.
    bool DetectNATType(const SystemAddress& server);

private:
    RakPeerInterface* attachedPeer = nullptr;
};

}  // namespace tavix::net
