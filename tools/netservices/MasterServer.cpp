// MasterServer: requests in the table-database form after the client's three-byte version stamp.
#include "tools/netservices/MasterServer.h"

#include <cstdio>

#include "kits/net/BitStream.h"
#include "kits/net/GetTime.h"
#include "kits/net/MessageIdentifiers.h"
#include "kits/net/RakPeerInterface.h"

namespace tavix::services {

using namespace tavix::net;

namespace {
// Keeps the game-type tables in memory and edits them from the messages the peer receives. Update
// drains the peer, reads the identifier byte and hands requests to a handler, which parses them
// and asks Refuse before it touches a table. Row IDs come from one counter shared by all tables,
// and m_RowOwners maps each ID to the address that registered it. Rows and owners are added and
// erased together, because removal and the clean-up after a disconnect both find a host's rows
// through that map.
constexpr uint8_t kIdentifierMessage = 200;
constexpr uint8_t kRedirectMessage = 201;
constexpr uint8_t kTextMessage = 202;
constexpr uint32_t kVersionStampBytes = 3;
// HandleUpdate writes cells 0 to 3 by position, so the order here, the order of kOwnTypes and
// those four writes must stay in step.
const char* const kOwnColumns[MasterServer::kOwnColumnCount] = {"Sender address", "Sender port", "Sender GUID",
                                                                "Last update"};
const uint8_t kOwnTypes[MasterServer::kOwnColumnCount] = {kTableText, kTableNumeric, kTableText, kTableNumeric};
// This column is found by name, not by position, because columns registered later are appended
// after it.
const char* const kHostTextColumn = "Host text";

// Numbers keep six significant digits under %g, so 1234567 prints as 1.23457e+06. The result is
// for report lines, not for reading back.
std::string CellText(const TableCell& cell, uint8_t type) {
    if (cell.isEmpty) return "-";
    char number[64];
    switch (type) {
    case kTableNumeric:
        std::snprintf(number, sizeof(number), "%g", cell.numeric);
        return number;
    case kTableText: return "\"" + cell.bytes + "\"";
    default: {
        // Raw bytes: the zero-terminated texts they hold, or their length.
        std::string out = "[";
        for (size_t at = 0; at < cell.bytes.size(); at += 16) {
            const std::string slot = cell.bytes.substr(at, 16);
            if (at > 0) out += " ";
            out += slot.substr(0, slot.find('\0'));
        }
        return out + "]";
    }
    }
}
}  // namespace

MasterServer::MasterServer() : m_Peer(GetRakPeerInterface()) {}

MasterServer::~MasterServer() {
    DestroyRakPeerInterface(m_Peer);
}

bool MasterServer::Start(uint16_t port, const char* host, uint16_t maxConnections) {
    const SocketDescriptor socket(port, host);
    return m_Peer->Startup(maxConnections, 30, &socket, 1);
}

void MasterServer::Stop() {
    // Only the peer is shut down; the tables, the row owners and the next row ID stay as they are.
    m_Peer->Shutdown(100, 0, LOW_PRIORITY);
}

uint16_t MasterServer::GetPort() const {
    // After a Start with port 0 this is how the caller learns the port in use; 0 means the peer is
    // not active.
    return m_Peer->IsActive() ? m_Peer->GetInternalID().port : 0;
}

void MasterServer::SetRedirect(const SystemAddress& master, const SystemAddress& facilitator) {
    // Only connections that arrive from now on are told; those already open hear nothing.
    m_Redirect = true;
    m_RedirectMaster = master;
    m_RedirectFacilitator = facilitator;
}

void MasterServer::Ban(const char* ip) {
    m_Peer->AddToBanList(ip);
}

const DataTable* MasterServer::FindTable(const std::string& gameType) const {
    const auto found = m_Tables.find(gameType);
    // The pointer stays good while other tables are added, since map nodes do not move, but the
    // next Update may change the rows behind it.
    return found != m_Tables.end() ? &found->second : nullptr;
}

void MasterServer::Report(const std::string& line) const {
    // Calling an empty std::function would throw, so without a receiver the line is dropped.
    if (m_Report) m_Report(line);
}

std::string MasterServer::DescribeRow(const DataTable& table, const TableRow& row) {
    std::string out;
    // Starting at kOwnColumnCount skips the server's own cells, and the second bound covers a row
    // with fewer cells than the table has columns. A text column Map and a numeric column Players
    // give: Map "arena", Players 4.
    for (size_t i = kOwnColumnCount; i < table.columns.size() && i < row.cells.size(); ++i) {
        if (table.columns[i].name == kHostTextColumn) continue;
        if (!out.empty()) out += ", ";
        out += table.columns[i].name + " " + CellText(row.cells[i], table.columns[i].type);
    }
    return out;
}

void MasterServer::SendByte(uint8_t identifier, const SystemAddress& target) {
    BitStream stream;
    stream.Write(identifier);
    m_Peer->Send(&stream, HIGH_PRIORITY, RELIABLE_ORDERED, 0, target, false);
}

void MasterServer::Update() {
    // Each packet goes back to the peer at the bottom of the loop, so a case must leave by break;
    // a return or continue would skip that.
    while (Packet* packet = m_Peer->Receive()) {
        BitStream stream(packet->data, packet->length);
        uint8_t identifier = 0;
        stream.Read(identifier);
        switch (identifier) {
        case ID_NEW_INCOMING_CONNECTION:
            if (m_Redirect) {
                BitStream redirect;
                redirect.Write(kRedirectMessage);
                redirect.Write(m_RedirectMaster);
                redirect.Write(m_RedirectFacilitator);
                m_Peer->Send(&redirect, HIGH_PRIORITY, RELIABLE_ORDERED, 0, packet->systemAddress, false);
            }
            // Both greetings may go to one connection. They share ordering channel 0, so the
            // redirect arrives before the text.
            if (!m_TextMessage.empty()) {
                BitStream text;
                text.Write(kTextMessage);
                text.Write(static_cast<uint32_t>(m_TextMessage.size()));
                text.Write(reinterpret_cast<const uint8_t*>(m_TextMessage.data()),
                           static_cast<uint32_t>(m_TextMessage.size()));
                m_Peer->Send(&text, HIGH_PRIORITY, RELIABLE_ORDERED, 0, packet->systemAddress, false);
            }
            break;
        case ID_DISCONNECTION_NOTIFICATION:
        case ID_CONNECTION_LOST: RemoveRowsOf(packet->systemAddress); break;
        case ID_DATABASE_QUERY_REQUEST:
            stream.IgnoreBytes(kVersionStampBytes);
            HandleQuery(stream, *packet);
            break;
        case ID_DATABASE_UPDATE_ROW:
            stream.IgnoreBytes(kVersionStampBytes);
            HandleUpdate(stream, *packet);
            break;
        // This request is parsed right after its identifier, with no stamp skipped, unlike the two
        // above.
        case ID_DATABASE_REMOVE_ROW: HandleRemoval(stream, *packet); break;
        default: break;
        }
        m_Peer->DeallocatePacket(packet);
    }
}

bool MasterServer::Refuse(const std::string& tableName, const std::string& password, const SystemAddress& sender) {
    // The refused type is tested first, so a wrong password for such a type still gets the
    // unknown-table answer. The reply is sent here, and a caller that gets true only has to
    // return.
    if (m_RefusedTypes.count(tableName) != 0) {
        SendByte(ID_DATABASE_UNKNOWN_TABLE, sender);
        return true;
    }
    if (password != m_Password) {
        SendByte(ID_DATABASE_INCORRECT_PASSWORD, sender);
        return true;
    }
    return false;
}

void MasterServer::HandleQuery(BitStream& stream, const Packet& packet) {
    TableQuery query;
    // Parsing comes first because it fills in the name and password that Refuse checks. A request
    // that cannot be parsed gets no answer.
    if (!ReadTableQuery(stream, query) || Refuse(query.tableName, query.password, packet.systemAddress)) return;
    // An unknown table is answered too, with a reply that has no columns and no rows.
    DataTable reply;
    if (const DataTable* table = FindTable(query.tableName)) {
        reply.columns = table->columns;
        for (const TableRow& row : table->rows) {
            // An empty ID list asks for all rows. With rows 1, 2 and 5, a query for 2 and 9
            // returns row 2 alone, and an ID listed twice still adds its row once.
            bool wanted = query.rowIDs.empty();
            for (uint32_t rowID : query.rowIDs) wanted = wanted || rowID == row.rowID;
            if (wanted) reply.rows.push_back(row);
        }
    }
    BitStream out;
    out.Write(ID_DATABASE_QUERY_REPLY);
    WriteDataTable(out, reply);
    m_Peer->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, packet.systemAddress, false);
}

void MasterServer::HandleUpdate(BitStream& stream, const Packet& packet) {
    TableRowUpdate update;
    if (!ReadTableRowUpdate(stream, update) || update.tableName.empty() ||
        Refuse(update.tableName, update.password, packet.systemAddress))
        return;
    // The lookup creates a missing table, so it must follow the checks above; otherwise a refused
    // or nameless request would leave an empty table behind.
    DataTable& table = m_Tables[update.tableName];
    // The first update shapes the table. With two registered cells it gets seven columns: 0 to 3
    // are the server's, 4 and 5 the host's, and 6 the host text.
    if (table.columns.empty()) {
        for (size_t i = 0; i < kOwnColumnCount; ++i) table.columns.push_back({kOwnColumns[i], kOwnTypes[i]});
        for (const UpdateCell& cell : update.cells) table.columns.push_back({cell.columnName, cell.columnType});
        table.columns.push_back({kHostTextColumn, kTableText});
    }
    // A row changes only for its own host; without an identifier the host's row in this table is taken, so a
    // host that registers again keeps one row.
    TableRow* row = nullptr;
    for (TableRow& candidate : table.rows) {
        const auto owner = m_RowOwners.find(candidate.rowID);
        if (owner != m_RowOwners.end() && owner->second == packet.systemAddress &&
            (!update.hasRowID || candidate.rowID == update.rowID))
            row = &candidate;
    }
    const bool added = row == nullptr;
    if (added) {
        // The pointer is taken after push_back, which may move the rows. No row is added later in
        // this method, so it holds to the end.
        table.rows.push_back({m_NextRowID++, {}});
        row = &table.rows.back();
        m_RowOwners[row->rowID] = packet.systemAddress;
    }
    row->cells.resize(table.columns.size());
    row->cells[0].SetText(packet.systemAddress.ToString(false));
    row->cells[1].SetNumeric(packet.systemAddress.port);
    row->cells[2].SetText(packet.guid.ToString());
    // The division drops the fraction before the conversion, so 12999 is stored as 12.
    row->cells[3].SetNumeric(static_cast<double>(GetTime() / 1000));
    for (const UpdateCell& cell : update.cells) {
        size_t column = 0;
        while (column < table.columns.size() && table.columns[column].name != cell.columnName) ++column;
        // A name not seen before becomes a new last column, and all rows are widened with it so
        // that a column index is valid in each of them.
        if (column == table.columns.size()) {
            table.columns.push_back({cell.columnName, cell.columnType});
            for (TableRow& other : table.rows) other.cells.resize(table.columns.size());
            row->cells.resize(table.columns.size());
        }
        // A host cannot overwrite the first four cells, and a value whose type differs from the
        // column's is ignored: text sent for a numeric column leaves the old number in place.
        if (column >= kOwnColumnCount && table.columns[column].type == cell.columnType)
            row->cells[column] = cell.cell;
    }
    // This runs after the host's cells are copied, so a value the host sent under this name is
    // replaced by its GUID.
    for (size_t column = 0; column < table.columns.size(); ++column)
        if (table.columns[column].name == kHostTextColumn) row->cells[column].SetText(packet.guid.ToString());
    Report("row " + std::to_string(row->rowID) + (added ? " added to " : " changed in ") + update.tableName + ": " +
           DescribeRow(table, *row));
    // A host that registers without an identifier hears the identifier of its row.
    if (!update.hasRowID) {
        BitStream reply;
        reply.Write(kIdentifierMessage);
        reply.Write(row->rowID);
        m_Peer->Send(&reply, HIGH_PRIORITY, RELIABLE_ORDERED, 0, packet.systemAddress, false);
        Report("identifier " + std::to_string(row->rowID) + " given to " + packet.systemAddress.ToString(true));
    }
}

void MasterServer::HandleRemoval(BitStream& stream, const Packet& packet) {
    TableRowRemoval removal;
    if (!ReadTableRowRemoval(stream, removal) || Refuse(removal.tableName, removal.password, packet.systemAddress))
        return;
    const auto owner = m_RowOwners.find(removal.rowID);
    // Only the address that registered a row may remove it; other requests are dropped without an
    // answer.
    if (owner == m_RowOwners.end() || owner->second != packet.systemAddress) return;
    const auto table = m_Tables.find(removal.tableName);
    if (table == m_Tables.end()) return;
    auto& rows = table->second.rows;
    for (auto it = rows.begin(); it != rows.end(); ++it)
        if (it->rowID == removal.rowID) {
            // The erase invalidates the loop's iterators, so the method returns at once. The table
            // and its columns remain even when no row is left.
            rows.erase(it);
            m_RowOwners.erase(owner);
            Report("row " + std::to_string(removal.rowID) + " removed from " + removal.tableName);
            return;
        }
}

void MasterServer::RemoveRowsOf(const SystemAddress& sender) {
    // One host can own rows in several tables, so all of them are searched.
    for (auto& [name, table] : m_Tables)
        for (auto it = table.rows.begin(); it != table.rows.end();) {
            const auto owner = m_RowOwners.find(it->rowID);
            if (owner != m_RowOwners.end() && owner->second == sender) {
                Report("row " + std::to_string(it->rowID) + " removed from " + name + " (its host left)");
                m_RowOwners.erase(owner);
                // erase gives the iterator to the next row, so only the other branch advances;
                // advancing here too would skip a row.
                it = table.rows.erase(it);
            } else
                ++it;
        }
}

}  // namespace tavix::services
