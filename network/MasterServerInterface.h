// MasterServerInterface: the global manager that lists a hosted game with a master server (one row of the table
// named after its game type, kept current while it runs) and asks it for the hosts of a game type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kits/net/SystemAddress.h"
#include "object/GameManager.h"

namespace tavix::net {
class BitStream;
class LightweightDatabaseClient;
class RakPeerInterface;
struct Packet;
struct UpdateCell;
}

// One host of a query reply.
struct HostData
{
    int32_t useNat = 0;
    std::string gameType;
    std::string gameName;
    int32_t connectedPlayers = 0;
    int32_t playerLimit = 0;
    std::vector<std::string> IP;
    int32_t port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid;  // the master server's host text
};

class MasterServerInterface : public GlobalGameManager
{
    using Super = GlobalGameManager;

public:
    static constexpr int32_t kClassID = ClassIDs::MasterServerInterface;
    static constexpr uint16_t kDefaultPort = 23466;
    static constexpr int32_t kDefaultUpdateInterval = 10;
    static constexpr int kRegistrationCellCount = 8;

    MasterServerInterface(MemoryLabel label, ObjectCreationMode mode);
    ~MasterServerInterface() override;
    int32_t GetClassID() const override { return ClassIDs::MasterServerInterface; }
    void Update() override;
    void OnQuit() override { Reset(); }
    static void RegisterClass();

    // The manager in slot 14, or none.
    static MasterServerInterface* Instance();

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    // True when the network manager's peer is connected to the master server; otherwise starts connecting.
    bool ConnectHostPeerIfNeeded();
    // Rebuilds the eight cells; false when nothing changed.
    bool UpdateHostCells();
    void SendHostUpdate();
    void UnregisterHost();
    void QueryHostList(const std::string& gameType);
    void ConnectQueryPeer();
    void ShutdownQueryPeer();
    void ProcessMasterServerPacket(tavix::net::Packet& packet);
    void Reset();

    const std::vector<HostData>& GetHostList() const { return m_HostList; }
    void ClearHostList() { m_HostList.clear(); }
    const tavix::net::SystemAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }
    // A dotted text or host name; false when it does not resolve (the address is left alone).
    bool SetMasterServerHost(const std::string& host, uint16_t port);
    void SetMasterServerAddress(const tavix::net::SystemAddress& address) { m_MasterServerAddress = address; }
    // The host name an unresolved address is looked up from; empty: nothing is resolved.
    void SetDefaultHostName(const std::string& host) { m_DefaultHostName = host; }
    int32_t GetUpdateInterval() const { return m_UpdateInterval; }
    void SetUpdateInterval(int32_t seconds) { m_UpdateInterval = seconds; }
    bool GetDedicatedServer() const { return m_DedicatedServer; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }
    int32_t GetIdentifier() const { return m_Identifier; }
    bool IsRegistered() const { return m_Registered; }
    bool IsRegistrationPending() const { return m_RegistrationPending; }
    bool IsQueryPending() const { return m_QueryPending; }
    int64_t GetLastQueryTime() const { return m_LastQueryTime; }
    int64_t GetLastRegistrationTime() const { return m_LastRegistrationTime; }
    const std::string& GetGameType() const { return m_GameType; }
    const std::string& GetGameName() const { return m_GameName; }
    const std::string& GetComment() const { return m_Comment; }
    tavix::net::RakPeerInterface* GetQueryPeer() const { return m_QueryPeer; }

private:
    // RegisterHost without its guards against repeated calls.
    void RegisterHostNow(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void SendRowUpdate(bool withIdentifier);
    void SendQuery();
    void ReadQueryReply(tavix::net::BitStream& stream);
    void ResolveAddress();

    tavix::net::RakPeerInterface* m_QueryPeer = nullptr;  // owned, through the kit's factory
    std::unique_ptr<tavix::net::LightweightDatabaseClient> m_RegistrationClient;
    std::unique_ptr<tavix::net::LightweightDatabaseClient> m_QueryClient;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostData> m_HostList;
    bool m_RegistrationPending = false;
    bool m_QueryPending = false;
    int32_t m_Identifier = -1;
    bool m_Registered = false;
    int64_t m_LastRegistrationTime = 0;
    tavix::net::SystemAddress m_MasterServerAddress{0, kDefaultPort};
    std::string m_DefaultHostName;
    int32_t m_UpdateInterval = kDefaultUpdateInterval;
    std::vector<tavix::net::UpdateCell> m_Cells;
    bool m_DedicatedServer = false;
    int64_t m_LastQueryTime = 0;
};

// The wall clock in whole seconds the registration and query times run on (the network hooks' clock).
int64_t MasterServerWallClock();
