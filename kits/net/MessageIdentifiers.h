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

// The identifiers the kit raises itself: pings and pongs, connection outcomes and disconnections. A peer's message
// that starts with one (directly or behind a time stamp) is dropped and counted by the kit, never handed out.
constexpr bool IsKitMessageIdentifier(uint8_t identifier) {
    switch (identifier) {
        case ID_INTERNAL_PING: case ID_PING: case ID_CONNECTION_REQUEST_ACCEPTED: case ID_CONNECTION_ATTEMPT_FAILED:
        case ID_ALREADY_CONNECTED: case ID_NEW_INCOMING_CONNECTION: case ID_NO_FREE_INCOMING_CONNECTIONS:
        case ID_DISCONNECTION_NOTIFICATION: case ID_CONNECTION_LOST: case ID_RSA_PUBLIC_KEY_MISMATCH:
        case ID_CONNECTION_BANNED: case ID_INVALID_PASSWORD: case ID_MODIFIED_PACKET: case ID_PONG: return true;
        default: return false;
    }
}

// A message's identifier: byte 0, or byte 9 behind a time stamp of at least 10 bytes; 0 for an empty message.
constexpr uint8_t MessageIdentifierOf(const uint8_t* data, uint32_t length) {
    if (length == 0) return 0;
    return data[0] == ID_TIMESTAMP && length >= 10 ? data[9] : data[0];
}

}  // namespace tavix::net
