// LightweightDatabaseClient: the plug-in that sends table-database requests from the peer it is attached to.
// Replies (78 and the server's own messages) reach the caller of Receive untouched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kits/net/RakPeerInterface.h"
#include "kits/net/TableDatabase.h"

namespace tavix::net {

class LightweightDatabaseClient : public PluginInterface2 {
public:
    void OnAttach(RakPeerInterface* peer) override { attachedPeer = peer; }
    void OnDetach() override { attachedPeer = nullptr; }
    bool IsAttached() const { return attachedPeer != nullptr; }
    RakPeerInterface* GetAttachedPeer() const { return attachedPeer; }

    // Bytes written right after the identifier of every query and row update (a version stamp, say).
    void SetMessagePrefix(std::vector<uint8_t> bytes) { prefix = std::move(bytes); }

    // Each sends one message (high priority, reliable ordered, channel 0); false when detached or refused.
    bool QueryTable(const TableQuery& query, const SystemAddress& server);
    bool UpdateRow(const TableRowUpdate& update, const SystemAddress& server);
    bool RemoveRow(const TableRowRemoval& removal, const SystemAddress& server);

private:
    bool SendMessage(const BitStream& stream, const SystemAddress& server);

    RakPeerInterface* attachedPeer = nullptr;
    std::vector<uint8_t> prefix;
};

}  // namespace tavix::net
