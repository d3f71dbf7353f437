// NatPunchthroughClient: the request, the answer to an introduction and the rewriting of the results.
#include "kits/net/NatPunchthroughClient.h"

#include "kits/net/BitStream.h"

namespace tavix::net {

// Asks a facilitator to introduce this peer to another one, answers introductions and rewrites the
// results so they name the other peer. OpenNAT stores the facilitator before it sends, since
// OnReceive takes introductions and results from that address alone. The detection client shares
// none of this state and only sends its request.
bool NatPunchthroughClient::OpenNAT(RakNetGUID target, const SystemAddress& facilitator) {
    if (attachedPeer == nullptr || !attachedPeer->IsConnected(facilitator)) return false;
    this->facilitator = facilitator;
    BitStream request;
    request.Write(static_cast<uint8_t>(ID_NAT_PUNCHTHROUGH_REQUEST));
    request.Write(target.g);
    return attachedPeer->Send(&request, HIGH_PRIORITY, RELIABLE_ORDERED, 0, facilitator, false);
}

PluginReceiveResult NatPunchthroughClient::OnReceive(Packet* packet) {
    if (packet == nullptr || packet->length == 0) return RR_CONTINUE_PROCESSING;
    BitStream stream(packet->data, packet->length);
    // Skips the identifier byte, so the reads below begin at the body.
    stream.IgnoreBits(8);
    const uint8_t identifier = packet->data[0];
    // With no facilitator set this stays false, even for a packet whose own address is unassigned.
    const bool fromFacilitator = facilitator != UNASSIGNED_SYSTEM_ADDRESS && packet->systemAddress == facilitator;
    if (identifier == ID_NAT_TARGET_NOT_CONNECTED || identifier == ID_NAT_CONNECTION_TO_TARGET_LOST ||
        identifier == ID_NAT_PUNCHTHROUGH_FAILED || identifier == ID_NAT_PUNCHTHROUGH_SUCCEEDED) {
        if (!fromFacilitator) return RR_CONTINUE_PROCESSING;
        packet->fromKit = true;
    }
    switch (identifier) {
    case ID_NAT_INTRODUCTION: {
        if (!fromFacilitator) return RR_CONTINUE_PROCESSING;
        uint64_t initiator = 0;
        if (attachedPeer != nullptr && stream.Read(initiator)) {
            BitStream accepted;
            accepted.Write(static_cast<uint8_t>(ID_NAT_INTRODUCTION_ACCEPTED));
            accepted.Write(initiator);
            attachedPeer->Send(&accepted, HIGH_PRIORITY, RELIABLE_ORDERED, 0, packet->systemAddress, false);
        }
        // Taken even when the body was too short to answer, so the receiver never sees an
        // introduction from the facilitator.
        return RR_STOP_PROCESSING_AND_DEALLOCATE;
    }
    case ID_NAT_PUNCHTHROUGH_SUCCEEDED: {
        uint8_t initiator = 0;
        uint64_t other = 0;
        SystemAddress address;
        // The packet is changed only after all three reads succeed; a short result keeps the GUID
        // and address it came with.
        if (stream.Read(initiator) && stream.Read(other) && stream.Read(address)) {
            packet->guid = RakNetGUID(other);
            packet->systemAddress = address;
        }
        return RR_CONTINUE_PROCESSING;
    }
    case ID_NAT_PUNCHTHROUGH_FAILED: {
        bool initiator = false;
        uint64_t other = 0;
        // The sender address stays the facilitator's here, because a failure carries only a GUID.
        if (stream.ReadBit(initiator) && stream.Read(other)) packet->guid = RakNetGUID(other);
        return RR_CONTINUE_PROCESSING;
    }
    default: return RR_CONTINUE_PROCESSING;
    }
}

bool NatTypeDetectionClient::DetectNATType(const SystemAddress& server) {
    if (attachedPeer == nullptr || !attachedPeer->IsConnected(server)) return false;
    BitStream request;
    request.Write(static_cast<uint8_t>(ID_NAT_TYPE_DETECTION_REQUEST));
    return attachedPeer->Send(&request, HIGH_PRIORITY, RELIABLE, 0, server, false);
}

}  // namespace tavix::net
