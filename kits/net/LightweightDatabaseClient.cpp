// LightweightDatabaseClient: builds each request in the table form and sends it from the attached peer.
#include "kits/net/LightweightDatabaseClient.h"

#include "kits/net/BitStream.h"

namespace tavix::net {

// Builds one message per table request in a bit stream and sends it through the attached peer. The
// public methods write the identifier first and the request body last, then end in SendMessage,
// whose false covers both a detached plug-in and a send the peer refused.
bool LightweightDatabaseClient::SendMessage(const BitStream& stream, const SystemAddress& server) {
    return attachedPeer != nullptr && attachedPeer->Send(&stream, HIGH_PRIORITY, RELIABLE_ORDERED, 0, server, false);
}

bool LightweightDatabaseClient::QueryTable(const TableQuery& query, const SystemAddress& server) {
    BitStream stream;
    stream.Write(ID_DATABASE_QUERY_REQUEST);
    // Goes between identifier and body, so the receiver must expect the same number of bytes
    // there.
    if (!prefix.empty()) stream.Write(prefix.data(), static_cast<uint32_t>(prefix.size()));
    WriteTableQuery(stream, query);
    return SendMessage(stream, server);
}

bool LightweightDatabaseClient::UpdateRow(const TableRowUpdate& update, const SystemAddress& server) {
    BitStream stream;
    stream.Write(ID_DATABASE_UPDATE_ROW);
    if (!prefix.empty()) stream.Write(prefix.data(), static_cast<uint32_t>(prefix.size()));
    WriteTableRowUpdate(stream, update);
    return SendMessage(stream, server);
}

bool LightweightDatabaseClient::RemoveRow(const TableRowRemoval& removal, const SystemAddress& server) {
    BitStream stream;
    // A removal goes out without the prefix, unlike the other two.
    stream.Write(ID_DATABASE_REMOVE_ROW);
    WriteTableRowRemoval(stream, removal);
    return SendMessage(stream, server);
}

}  // namespace tavix::net
