// Peer test helpers: peers on 127.0.0.1 at ports the system picks, and bounded waits for their messages.
#pragma once

#include "kits/net/RakPeerInterface.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tavix::net::testing {

struct PeerDeleter {
    void operator()(RakPeerInterface* peer) const { DestroyRakPeerInterface(peer); }
};
using PeerHandle = std::unique_ptr<RakPeerInterface, PeerDeleter>;

struct Received {
    SystemAddress from;
    RakNetGUID guid;
    std::vector<uint8_t> data;
};

// A started peer bound to 127.0.0.1 on a port the system hands out; its thread sleeps 2 ms between services.
PeerHandle StartPeer(uint16_t maxConnections = 4);
// The address other peers reach this one at.
SystemAddress AddressOf(const RakPeerInterface& peer);
// Receives (through Receive, or ReceiveIgnoreRPC) until a message with that identifier comes or timeoutMs pass;
// every message before it is kept in *skipped when given.
std::optional<Received> WaitForMessage(RakPeerInterface& peer, uint8_t identifier, int timeoutMs = 5000,
                                       bool ignoreRPC = false, std::vector<Received>* skipped = nullptr);
// Everything already queued, without waiting.
std::vector<Received> DrainQueued(RakPeerInterface& peer);
// Connects client to server and waits for both sides to see it.
bool ConnectPair(RakPeerInterface& client, RakPeerInterface& server, const char* password = "");

}  // namespace tavix::net::testing
