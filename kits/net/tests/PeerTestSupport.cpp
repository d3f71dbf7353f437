// Peer test helpers: peers on 127.0.0.1 at ports the system picks, and bounded waits for their messages.
#include "kits/net/tests/PeerTestSupport.h"

#include "kits/net/MessageIdentifiers.h"

#include <cstring>

namespace tavix::net::testing {

// A null handle reports a failed start. On that path the handle that already owns the new peer
// destroys it through its deleter, so callers have nothing to free.
PeerHandle StartPeer(uint16_t maxConnections) {
    PeerHandle peer(GetRakPeerInterface());
    SocketDescriptor descriptor(0, "127.0.0.1");
    if (!peer->Startup(maxConnections, 2, &descriptor, 1)) return nullptr;
    return peer;
}

SystemAddress AddressOf(const RakPeerInterface& peer) { return peer.GetInternalID(); }

namespace {
// The bytes are duplicated because the packet goes back through DeallocatePacket right after,
// while the returned value lives on in the test.
Received Copy(const Packet& packet) {
    return Received{packet.systemAddress, packet.guid, std::vector<uint8_t>(packet.data, packet.data + packet.length)};
}
}  // namespace

// Polls until the deadline, sleeping 1 ms when nothing is queued. A timeout of 0 returns no
// message without receiving once, since the loop tests the clock first.
std::optional<Received> WaitForMessage(RakPeerInterface& peer, uint8_t identifier, int timeoutMs, bool ignoreRPC,
                                       std::vector<Received>* skipped) {
    const RakNetTime end = GetTime() + static_cast<RakNetTime>(timeoutMs);
    while (GetTime() < end) {
        Packet* packet = ignoreRPC ? peer.ReceiveIgnoreRPC() : peer.Receive();
        if (packet == nullptr) {
            RakSleep(1);
            continue;
        }
        Received copy = Copy(*packet);
        peer.DeallocatePacket(packet);
        // The empty test must come first, since an empty message has no identifier byte to read.
        if (!copy.data.empty() && copy.data[0] == identifier) return copy;
        if (skipped) skipped->push_back(std::move(copy));
    }
    return std::nullopt;
}

std::vector<Received> DrainQueued(RakPeerInterface& peer) {
    std::vector<Received> all;
    // Receiving without running calls keeps a queued remote call in the result as a plain message.
    while (Packet* packet = peer.ReceiveIgnoreRPC()) {
        all.push_back(Copy(*packet));
        peer.DeallocatePacket(packet);
    }
    return all;
}

bool ConnectPair(RakPeerInterface& client, RakPeerInterface& server, const char* password) {
    // The password has to be in place before Connect sends its own.
    server.SetIncomingPassword(password, static_cast<int>(std::strlen(password)));
    if (!client.Connect("127.0.0.1", AddressOf(server).port, password, static_cast<int>(std::strlen(password))))
        return false;
    // The client's wait comes first, and a failure there skips the server's. Messages that arrive
    // ahead of the awaited ones are dropped, since no skipped list is passed.
    return WaitForMessage(client, ID_CONNECTION_REQUEST_ACCEPTED).has_value() &&
           WaitForMessage(server, ID_NEW_INCOMING_CONNECTION).has_value();
}

}  // namespace tavix::net::testing
