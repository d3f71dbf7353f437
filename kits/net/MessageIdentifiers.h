// MessageIdentifiers: byte 0 of every message the kit hands out; the engine's own identifiers start above them.
#pragma once

#include <cstdint>

namespace tavix::net {

enum DefaultMessageIDTypes : uint8_t {
    ID_INTERNAL_PING = 0,
    ID_PING = 1,  // an unconnected ping
    ID_RPC = 11,  // a remote call; Receive runs it, ReceiveIgnoreRPC hands it out
    ID_CONNECTION_REQUEST_ACCEPTED = 14,
    ID_CONNECTION_ATTEMPT_FAILED = 15,  // nobody answered within the attempts
    ID_ALREADY_CONNECTED = 16,
    ID_NEW_INCOMING_CONNECTION = 17,
    ID_NO_FREE_INCOMING_CONNECTIONS = 18,
    ID_DISCONNECTION_NOTIFICATION = 19,  // the other side closed with notify
    ID_CONNECTION_LOST = 20,             // the other side went silent past the time-out
    ID_RSA_PUBLIC_KEY_MISMATCH = 21,     // defined for the engine's table; security is off, so never sent
    ID_CONNECTION_BANNED = 22,
    ID_INVALID_PASSWORD = 23,
    ID_MODIFIED_PACKET = 26,  // defined for the engine's table; the transport checks its own framing
    ID_TIMESTAMP = 27,        // 8 bytes of time (big-endian ms) follow, the real identifier at byte 9
    ID_PONG = 28,
    ID_RELAY_PREFIX = 134,  // a relayed call: this byte, the final target's address, then the call
};

}  // namespace tavix::net
