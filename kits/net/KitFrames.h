// KitFrames: the byte forms the peers exchange besides the caller's messages: handshake frames and remote calls.
#pragma once

#include "kits/net/GetTime.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavix::net {

// Handshake frames travel on the kit's own channel, after the transport connected:
//   Hello  (client to server)  byte 1, GUID (8, big-endian), password length (1), password bytes
//   Accept (server to client)  byte 2, GUID (8, big-endian)
//   Reject (server to client)  byte 3, the identifier the client reports (18, 22 or 23)
enum class ControlKind : uint8_t { Hello = 1, Accept = 2, Reject = 3 };

struct ControlFrame {
    ControlKind kind = ControlKind::Hello;
    uint64_t guid = 0;
    std::string password;  // Hello only, at most 255 bytes
    uint8_t rejectReason = 0;
};

std::vector<uint8_t> EncodeControlFrame(const ControlFrame& frame);
// False on any frame that is short, long, of an unknown kind or with a reject reason other than 18, 22, 23.
bool DecodeControlFrame(const uint8_t* data, size_t length, ControlFrame& outFrame);

// Unconnected pings travel as raw datagrams beside the transport's own, told apart by their first two bytes (a
// header word the transport never sends from our peers: the compressed flag with the connect peer number):
//   0x7F, 0xFF, 'T', 'v', 'x', kind (1 ping, 28 pong), only-if-accepting (1: 0 or 1),
//   time (8, big-endian ms: the pinger's, echoed in the pong)
constexpr size_t kUnconnectedFrameBytes = 15;
struct UnconnectedFrame {
    uint8_t kind = 0;  // ID_PING or ID_PONG
    bool onlyIfAccepting = false;  // a ping the peer answers only while it has a free connection
    RakNetTime time = 0;
};
std::vector<uint8_t> EncodeUnconnectedFrame(const UnconnectedFrame& frame);
bool IsUnconnectedFrame(const uint8_t* data, size_t length);  // by its first five bytes
bool DecodeUnconnectedFrame(const uint8_t* data, size_t length, UnconnectedFrame& outFrame);

// A remote call, a message of its own:
//   [27, time (8, big-endian ms)]  only with a time stamp
//   11, name length (1, 1..255), name bytes, argument bit count (4, big-endian), (count + 7) / 8 argument bytes
struct RPCMessage {
    bool hasTimestamp = false;
    RakNetTime timestamp = 0;
    std::string name;
    uint32_t bitCount = 0;
    const uint8_t* arguments = nullptr;  // points into the decoded bytes
};

// False when the name is empty or longer than 255 bytes.
bool EncodeRPCMessage(const std::string& name, const uint8_t* arguments, uint32_t bitCount,
                      const RakNetTime* timestamp, std::vector<uint8_t>& outBytes);
// False unless the bytes are exactly one well-formed call.
bool DecodeRPCMessage(const uint8_t* data, size_t length, RPCMessage& outMessage);

}  // namespace tavix::net
