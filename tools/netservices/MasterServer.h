// MasterServer: a small table-database server that lists game hosts. Tables are named by game type; each row holds
// four columns of the server's own (the sender's address and port, its GUID text and the time of its last update),
// the columns the host registered, then the host text (the host's GUID). Rows are removed on request and when
// their host disconnects.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "kits/net/SystemAddress.h"
#include "kits/net/TableDatabase.h"

namespace tavix::net { class BitStream; class RakPeerInterface; struct Packet; }

namespace tavix::services {

class MasterServer {
public:
    static constexpr size_t kOwnColumnCount = 4;

    MasterServer();
    ~MasterServer();
    MasterServer(const MasterServer&) = delete;
    MasterServer& operator=(const MasterServer&) = delete;

    // Listens on host:port (port 0: any free one); false when the port cannot be bound.
    bool Start(uint16_t port, const char* host = "127.0.0.1", uint16_t maxConnections = 64);
    void Stop();
    uint16_t GetPort() const;
    // Handles every waiting message.
    void Update();

    // Queries and updates for this game type are answered with 79.
    void RefuseGameType(const std::string& gameType) { m_RefusedTypes.insert(gameType); }
    // Requests without this password are answered with 80; empty: none needed.
    void SetPassword(const std::string& password) { m_Password = password; }
    // Every new connection hears 201 with these two addresses.
    void SetRedirect(const tavix::net::SystemAddress& master, const tavix::net::SystemAddress& facilitator);
    // Every new connection hears 202 with this text; empty: none.
    void SetTextMessage(const std::string& text) { m_TextMessage = text; }
    void Ban(const char* ip);

    const tavix::net::DataTable* FindTable(const std::string& gameType) const;
    // One line for each row added, changed or removed, and each identifier given.
    void SetReport(std::function<void(const std::string&)> report) { m_Report = std::move(report); }
    static std::string DescribeRow(const tavix::net::DataTable& table, const tavix::net::TableRow& row);

private:
    void HandleQuery(tavix::net::BitStream& stream, const tavix::net::Packet& packet);
    void HandleUpdate(tavix::net::BitStream& stream, const tavix::net::Packet& packet);
    void HandleRemoval(tavix::net::BitStream& stream, const tavix::net::Packet& packet);
    // 79 or 80 when the request may not touch the table.
    bool Refuse(const std::string& tableName, const std::string& password, const tavix::net::SystemAddress& sender);
    void RemoveRowsOf(const tavix::net::SystemAddress& sender);
    void SendByte(uint8_t identifier, const tavix::net::SystemAddress& target);
    void Report(const std::string& line) const;

    tavix::net::RakPeerInterface* m_Peer = nullptr;
    std::map<std::string, tavix::net::DataTable> m_Tables;
    std::map<uint32_t, tavix::net::SystemAddress> m_RowOwners;
    uint32_t m_NextRowID = 1;
    std::set<std::string> m_RefusedTypes;
    std::string m_Password;
    bool m_Redirect = false;
    tavix::net::SystemAddress m_RedirectMaster;
    tavix::net::SystemAddress m_RedirectFacilitator;
    std::string m_TextMessage;
    std::function<void(const std::string&)> m_Report;
};

}  // namespace tavix::services
