// TransportScan: finds, in a raw datagram of the transport, the first fragments of messages above a size limit,
// so the peer can count the messages the transport refuses before it allocates them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavix::net {

struct OversizeMessageStart {
    uint16_t peerID = 0;  // the transport's peer number, as the sender addressed it
    uint8_t channel = 0;
    uint16_t startSequence = 0;
    uint32_t totalBytes = 0;
};

// Walks the datagram's commands (stops at the first that does not fit) and writes up to outCapacity starts of
// messages longer than limitBytes; returns how many it wrote.
size_t FindOversizeMessageStarts(const uint8_t* datagram, size_t length, uint32_t limitBytes,
                                 OversizeMessageStart* outStarts, size_t outCapacity);

}  // namespace tavix::net
