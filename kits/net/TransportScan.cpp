// TransportScan: finds, in a raw datagram of the transport, the first fragments of messages above a size limit,
// so the peer can count the messages the transport refuses before it allocates them.
#include "kits/net/TransportScan.h"

#include <enet/enet.h>

namespace tavix::net {

namespace {

uint16_t Big16(const uint8_t* data) { return static_cast<uint16_t>(data[0] << 8 | data[1]); }
uint32_t Big32(const uint8_t* data) {
    return static_cast<uint32_t>(data[0]) << 24 | static_cast<uint32_t>(data[1]) << 16 |
           static_cast<uint32_t>(data[2]) << 8 | data[3];
}

// Fixed size of each command, by number; 0 for numbers that are not commands.
constexpr size_t kCommandBytes[ENET_PROTOCOL_COMMAND_COUNT] = {
    0,
    sizeof(ENetProtocolAcknowledge),
    sizeof(ENetProtocolConnect),
    sizeof(ENetProtocolVerifyConnect),
    sizeof(ENetProtocolDisconnect),
    sizeof(ENetProtocolPing),
    sizeof(ENetProtocolSendReliable),
    sizeof(ENetProtocolSendUnreliable),
    sizeof(ENetProtocolSendFragment),
    sizeof(ENetProtocolSendUnsequenced),
    sizeof(ENetProtocolBandwidthLimit),
    sizeof(ENetProtocolThrottleConfigure),
    sizeof(ENetProtocolSendFragment),
};

// Where the data length sits in a command that carries data; 0 for the others.
size_t DataLengthOffset(uint8_t command) {
    switch (command) {
        case ENET_PROTOCOL_COMMAND_SEND_RELIABLE: return offsetof(ENetProtocolSendReliable, dataLength);
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE: return offsetof(ENetProtocolSendUnreliable, dataLength);
        case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED: return offsetof(ENetProtocolSendUnsequenced, dataLength);
        case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT: return offsetof(ENetProtocolSendFragment, dataLength);
        default: return 0;
    }
}

}  // namespace

size_t FindOversizeMessageStarts(const uint8_t* datagram, size_t length, uint32_t limitBytes,
                                 OversizeMessageStart* outStarts, size_t outCapacity) {
    if (datagram == nullptr || length < 2) return 0;
    const uint16_t peerWord = Big16(datagram);
    // The peers never compress; a compressed datagram is the transport's to refuse.
    if (peerWord & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return 0;
    size_t at = (peerWord & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : 2;
    const auto peerID = static_cast<uint16_t>(peerWord & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK));
    size_t found = 0;
    while (at + sizeof(ENetProtocolCommandHeader) <= length && found < outCapacity) {
        const uint8_t* command = datagram + at;
        const uint8_t number = command[0] & ENET_PROTOCOL_COMMAND_MASK;
        if (number == 0 || number >= ENET_PROTOCOL_COMMAND_COUNT) break;
        const size_t commandBytes = kCommandBytes[number];
        if (length - at < commandBytes) break;
        const size_t dataOffset = DataLengthOffset(number);
        const size_t dataBytes = dataOffset ? Big16(command + dataOffset) : 0;
        if (number == ENET_PROTOCOL_COMMAND_SEND_FRAGMENT || number == ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT) {
            const uint32_t fragmentNumber = Big32(command + offsetof(ENetProtocolSendFragment, fragmentNumber));
            const uint32_t totalBytes = Big32(command + offsetof(ENetProtocolSendFragment, totalLength));
            if (fragmentNumber == 0 && totalBytes > limitBytes) {
                OversizeMessageStart& start = outStarts[found++];
                start.peerID = peerID;
                start.channel = command[1];
                start.startSequence = Big16(command + offsetof(ENetProtocolSendFragment, startSequenceNumber));
                start.totalBytes = totalBytes;
            }
        }
        if (length - at - commandBytes < dataBytes) break;
        at += commandBytes + dataBytes;
    }
    return found;
}

}  // namespace tavix::net
