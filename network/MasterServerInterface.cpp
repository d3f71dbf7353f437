// MasterServerInterface: host registration over the network manager's peer, host-list queries over a peer of its
// own, and the master server's replies.
#include "network/MasterServerInterface.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <ctime>

#include "core/FormatString.h"
#include "core/Log.h"
#include "kits/net/BitStream.h"
#include "kits/net/LightweightDatabaseClient.h"
#include "kits/net/MessageIdentifiers.h"
#include "kits/net/RakPeerInterface.h"
#include "kits/net/TableDatabase.h"
#include "network/NetworkManager.h"
#include "network/NetworkUtility.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"

using tavix::net::BitStream;
using tavix::net::Packet;
using tavix::net::SystemAddress;

namespace
{
enum MasterServerMessage : uint8_t
{
    kIdentifierMessage = 200,
    kRedirectMessage = 201,
    kTextMessage = 202,
};

enum MasterServerEvent : int32_t
{
    kEventEmptyGameType = 0,
    kEventEmptyGameName = 1,
    kEventNotRunning = 2,
    kEventRegistrationSucceeded = 3,
    kEventHostListReceived = 4,
};

// The reply row: the master server's four columns, the eight registered ones, then its host text.
constexpr size_t kReplyFirstRegisteredCell = 4;
constexpr size_t kReplyHostTextCell = 12;
constexpr int64_t kMinimumRegistrationSpacingSeconds = 2;
constexpr int64_t kQueryPeerIdleSeconds = 20;
const std::vector<uint8_t> kVersionStamp = {2, 0, 0};

const char* const kCellNames[MasterServerInterface::kRegistrationCellCount] = {
    "NAT", "Game name", "Connected players", "Player limit", "Password protected", "IP address", "Port", "Comment"};
const uint8_t kCellTypes[MasterServerInterface::kRegistrationCellCount] = {
    tavix::net::kTableNumeric, tavix::net::kTableText,    tavix::net::kTableNumeric, tavix::net::kTableNumeric,
    tavix::net::kTableNumeric, tavix::net::kTableBinary, tavix::net::kTableNumeric, tavix::net::kTableText};

// Errors that bypass the debug level: straight to the log, with no object.
void MasterServerError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void MasterServerError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatStringV(format, args);
    va_end(args);
    WriteLogEntry(text.c_str(), 0, "", 0, kLogModeError, 0, 0);
}

void SendEvent(const MessageIdentifier& message, int32_t value)
{
    SendNetworkEventToAll(message, value);
}

int32_t TruncatedInt(double value)
{
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return 0;
    return static_cast<int32_t>(value);
}

std::string CellText(const tavix::net::TableCell& cell)
{
    return cell.bytes.substr(0, cell.bytes.find('\0'));
}
} // namespace

int64_t MasterServerWallClock()
{
    return NetworkWallClockSeconds();
}

MasterServerInterface::MasterServerInterface(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode),
      m_RegistrationClient(std::make_unique<tavix::net::LightweightDatabaseClient>()),
      m_QueryClient(std::make_unique<tavix::net::LightweightDatabaseClient>()),
      m_LastQueryTime(MasterServerWallClock())
{
    m_QueryPeer = tavix::net::GetRakPeerInterface();
    m_RegistrationClient->SetMessagePrefix(kVersionStamp);
    m_QueryClient->SetMessagePrefix(kVersionStamp);
}

MasterServerInterface::~MasterServerInterface()
{
    // The peer it is attached to may be any manager's; a peer that went first has detached it already.
    if (tavix::net::RakPeerInterface* peer = m_RegistrationClient->GetAttachedPeer())
        peer->DetachPlugin(m_RegistrationClient.get());
    m_QueryPeer->DetachPlugin(m_QueryClient.get());
    tavix::net::DestroyRakPeerInterface(m_QueryPeer);
    m_QueryPeer = nullptr;
}

void MasterServerInterface::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::MasterServerInterface, sizeof(MasterServerInterface),
                                     &ProduceObject<MasterServerInterface>);
}

MasterServerInterface* MasterServerInterface::Instance()
{
    return static_cast<MasterServerInterface*>(GetManagerContext().GetManager(kMasterServerInterfaceSlot));
}

bool MasterServerInterface::SetMasterServerHost(const std::string& host, uint16_t port)
{
    std::string dotted;
    SystemAddress address(0, port);
    if (!tavix::net::LookupIPv4(host.c_str(), dotted) || !address.SetBinaryAddress(dotted.c_str()))
        return false;
    m_MasterServerAddress = address;
    return true;
}

void MasterServerInterface::ResolveAddress()
{
    if (m_MasterServerAddress.binaryAddress != 0 || m_DefaultHostName.empty())
        return;
    ResolveAddressIfUnset(m_MasterServerAddress, m_DefaultHostName.c_str(),
                          "Cannot resolve master server address, you must be connected to the internet before using "
                          "it or set the address to something accessible to you.");
}

// [SECTION] registration

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    if (m_RegistrationPending ||
        MasterServerWallClock() - m_LastRegistrationTime < kMinimumRegistrationSpacingSeconds)
        return;
    RegisterHostNow(gameType, gameName, comment);
}

void MasterServerInterface::RegisterHostNow(const std::string& gameType, const std::string& gameName,
                                            const std::string& comment)
{
    if (gameType.empty())
    {
        MasterServerError("Empty game type given during host registration, aborting");
        SendEvent(kOnMasterServerEventMessage, kEventEmptyGameType);
        return;
    }
    if (gameName.empty())
    {
        MasterServerError("Empty game name given during host registration, aborting");
        SendEvent(kOnMasterServerEventMessage, kEventEmptyGameName);
        return;
    }
    NetworkManager* manager = NetworkManager::Instance();
    if (manager == nullptr || manager->GetListenPort() == 0)
    {
        MasterServerError("It's not possible to register a host until it is running.");
        SendEvent(kOnMasterServerEventMessage, kEventNotRunning);
        return;
    }
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    tavix::net::RakPeerInterface* attached = m_RegistrationClient->GetAttachedPeer();
    if (attached != nullptr && attached != manager->GetPeer())
        attached->DetachPlugin(m_RegistrationClient.get());
    manager->GetPeer()->AttachPlugin(m_RegistrationClient.get());
    if (!ConnectHostPeerIfNeeded())
        return;
    UpdateHostCells();
    m_LastRegistrationTime = MasterServerWallClock();
    SendRowUpdate(false);
    m_Registered = true;
    NetworkLog(nullptr,
               "Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, %d, %s, "
               "\"%s\"",
               m_Cells[0].cell.numeric != 0.0 ? "" : "non-", m_GameName.c_str(),
               TruncatedInt(m_Cells[2].cell.numeric), TruncatedInt(m_Cells[3].cell.numeric),
               m_Cells[4].cell.numeric != 0.0 ? "password protected" : "not password protected", m_Comment.c_str());
}

bool MasterServerInterface::ConnectHostPeerIfNeeded()
{
    ResolveAddress();
    NetworkManager* manager = NetworkManager::Instance();
    if (manager == nullptr)
        return false;
    tavix::net::RakPeerInterface* peer = manager->GetPeer();
    if (peer->IsActive() && peer->IsConnected(m_MasterServerAddress))
        return true;
    if (!peer->Connect(m_MasterServerAddress.ToString(false).c_str(), m_MasterServerAddress.port, nullptr, 0, 0, 12,
                       500))
    {
        MasterServerError("Internal error while attempting to connect to master server\n");
        SendEvent(kOnFailedToConnectToMasterServerMessage, -5);
    }
    NetworkInfo(nullptr, "Attempting to connect to master server at %s:%d",
                m_MasterServerAddress.ToString(false).c_str(), static_cast<int32_t>(m_MasterServerAddress.port));
    m_RegistrationPending = true;
    return false;
}

bool MasterServerInterface::UpdateHostCells()
{
    const NetworkManager* manager = NetworkManager::Instance();
    if (manager == nullptr)
        return false;
    const int32_t self = m_DedicatedServer ? 0 : 1;
    char addresses[kLocalIPAddressBufferBytes] = {};
    const int addressCount = NetworkLocalIPAddresses(addresses);
    if (addressCount == 0)
        MasterServerError("Could not retrieve internal IP address. Host registration failed.");

    std::vector<tavix::net::UpdateCell> cells(kRegistrationCellCount);
    for (int i = 0; i < kRegistrationCellCount; ++i)
    {
        cells[i].columnName = kCellNames[i];
        cells[i].columnType = kCellTypes[i];
    }
    cells[0].cell.SetNumeric(manager->GetUseNAT());
    cells[1].cell.SetText(m_GameName);
    cells[2].cell.SetNumeric(manager->GetPlayerCount() + self);
    cells[3].cell.SetNumeric(manager->GetMaximumConnections() + self);
    cells[4].cell.SetNumeric(manager->HasIncomingPassword() ? 1 : 0);
    cells[5].cell.SetBinary(addresses, static_cast<uint32_t>(addressCount * kLocalIPAddressSlotBytes));
    cells[6].cell.SetNumeric(manager->GetListenPort());
    cells[7].cell.SetText(m_Comment);

    bool same = m_Cells.size() == cells.size();
    for (size_t i = 0; same && i < cells.size(); ++i)
        same = m_Cells[i].cell == cells[i].cell;
    if (same)
        return false;
    m_Cells = std::move(cells);
    return true;
}

void MasterServerInterface::SendRowUpdate(bool withIdentifier)
{
    tavix::net::TableRowUpdate update;
    update.tableName = m_GameType;
    update.updateMode = 1;
    update.hasRowID = withIdentifier;
    update.rowID = static_cast<uint32_t>(m_Identifier);
    update.cells = m_Cells;
    m_RegistrationClient->UpdateRow(update, m_MasterServerAddress);
}

void MasterServerInterface::SendHostUpdate()
{
    if (!ConnectHostPeerIfNeeded() || !UpdateHostCells())
        return;
    m_LastRegistrationTime = MasterServerWallClock();
    if (m_Identifier == -1)
    {
        SendRowUpdate(false);
        NetworkInfo(nullptr, "Sent new host update to master server");
    }
    else
    {
        SendRowUpdate(true);
        NetworkInfo(nullptr, "Sent host update to master server with identifier %d", m_Identifier);
    }
    m_Registered = true;
}

void MasterServerInterface::UnregisterHost()
{
    if (NetworkManager* manager = NetworkManager::Instance())
    {
        tavix::net::RakPeerInterface* peer = manager->GetPeer();
        if (peer->IsConnected(m_MasterServerAddress))
        {
            tavix::net::TableRowRemoval removal;
            removal.tableName = m_GameType;
            removal.rowID = static_cast<uint32_t>(m_Identifier);
            m_RegistrationClient->RemoveRow(removal, m_MasterServerAddress);
        }
        if (manager->IsServer())
            peer->DetachPlugin(m_RegistrationClient.get());
    }
    m_Identifier = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
}

// [SECTION] host-list queries

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    m_LastQueryTime = MasterServerWallClock();
    if (m_QueryPending)
        return;
    if (gameType.empty())
    {
        MasterServerError("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    m_GameType = gameType;
    ResolveAddress();
    if (m_QueryPeer->IsActive() && m_QueryPeer->IsConnected(m_MasterServerAddress))
    {
        SendQuery();
        return;
    }
    ConnectQueryPeer();
    m_QueryPending = true;
}

void MasterServerInterface::SendQuery()
{
    tavix::net::TableQuery query;
    query.tableName = m_GameType;
    m_QueryClient->QueryTable(query, m_MasterServerAddress);
}

void MasterServerInterface::ConnectQueryPeer()
{
    const tavix::net::SocketDescriptor socket(0, "");
    if (!m_QueryPeer->IsActive() && !m_QueryPeer->Startup(1, 30, &socket, 1))
        SendEvent(kOnFailedToConnectToMasterServerMessage, -2);
    m_QueryPeer->AttachPlugin(m_QueryClient.get());
    if (m_QueryPeer->Connect(m_MasterServerAddress.ToString(false).c_str(), m_MasterServerAddress.port, nullptr, 0, 0,
                             12, 500))
        return;
    if (m_QueryPeer->NumberOfConnections() < m_QueryPeer->GetMaximumNumberOfPeers())
    {
        MasterServerError("Internal error while attempting to connect to master server.");
        SendEvent(kOnFailedToConnectToMasterServerMessage, -3);
    }
    else
        MasterServerError("Internal error while connecting to master server. Too many connected peers.");
}

void MasterServerInterface::ShutdownQueryPeer()
{
    m_QueryPeer->Shutdown(200, 0, tavix::net::LOW_PRIORITY);
    m_QueryPeer->DetachPlugin(m_QueryClient.get());
}

// [SECTION] the frame

void MasterServerInterface::Update()
{
    const int64_t now = MasterServerWallClock();
    if (m_UpdateInterval >= 1 && m_Registered && now - m_LastRegistrationTime > m_UpdateInterval &&
        m_GameName.size() >= 2 && !m_RegistrationPending)
        SendHostUpdate();
    if (!m_QueryPeer->IsActive())
        return;
    if (!m_Registered && !m_RegistrationPending && now - m_LastQueryTime > kQueryPeerIdleSeconds)
        m_QueryPeer->Shutdown(50, 0, tavix::net::LOW_PRIORITY);
    while (Packet* packet = m_QueryPeer->Receive())
    {
        ProcessMasterServerPacket(*packet);
        m_QueryPeer->DeallocatePacket(packet);
    }
}

// [SECTION] the master server's messages

void MasterServerInterface::ProcessMasterServerPacket(Packet& packet)
{
    using namespace tavix::net;
    if (packet.length == 0)
        return;
    const std::string senderText = packet.systemAddress.ToString(true);
    NetworkManager* manager = NetworkManager::Instance();
    const bool isServer = manager != nullptr && manager->IsServer();
    BitStream stream(packet.data, packet.length);
    stream.IgnoreBits(8);
    const uint8_t identifier = packet.data[0];
    switch (identifier)
    {
    case ID_CONNECTION_REQUEST_ACCEPTED:
        NetworkInfo(nullptr, "Connected to master server at %s", senderText.c_str());
        if (m_RegistrationPending)
        {
            // Our own resend once connected: the spacing that guards against repeated calls does not apply.
            m_RegistrationPending = false;
            RegisterHostNow(m_GameType, m_GameName, m_Comment);
        }
        if (m_QueryPending)
        {
            m_QueryPending = false;
            QueryHostList(m_GameType);
        }
        break;
    case ID_CONNECTION_ATTEMPT_FAILED:
        MasterServerError("Failed to connect to master server at %s", senderText.c_str());
        SendEvent(kOnFailedToConnectToMasterServerMessage, ID_CONNECTION_ATTEMPT_FAILED);
        m_RegistrationPending = false;
        m_Registered = false;
        break;
    case ID_ALREADY_CONNECTED:
        NetworkError(nullptr, "Already connected to the master server, the server probably hasn't cleaned up because "
                              "of an abrupt disconnection.");
        SendEvent(kOnFailedToConnectToMasterServerMessage, ID_ALREADY_CONNECTED);
        m_QueryPending = false;
        break;
    case ID_DISCONNECTION_NOTIFICATION:
        NetworkInfo(nullptr, "Disconnected from master server");
        SendEvent(kOnDisconnectedFromMasterServerMessage, ID_DISCONNECTION_NOTIFICATION);
        m_QueryPending = false;
        break;
    case ID_CONNECTION_LOST:
        if (isServer)
        {
            NetworkInfo(nullptr, "Lost connection to master server, reconnecting and resending host info");
            m_RegistrationPending = false;
            m_Registered = false;
            SendHostUpdate();
        }
        else
        {
            MasterServerError("Connection with master server lost");
            SendEvent(kOnDisconnectedFromMasterServerMessage, ID_CONNECTION_LOST);
            m_QueryPending = false;
        }
        break;
    case ID_CONNECTION_BANNED:
        MasterServerError("Temporarily banned from the master server");
        SendEvent(kOnFailedToConnectToMasterServerMessage, ID_CONNECTION_BANNED);
        break;
    case ID_DATABASE_QUERY_REPLY:
        NetworkInfo(nullptr, "Incoming host list query response from master server.");
        ReadQueryReply(stream);
        SendEvent(kOnMasterServerEventMessage, kEventHostListReceived);
        break;
    case ID_DATABASE_UNKNOWN_TABLE:
        MasterServerError("Unkown game type");
        break;
    case ID_DATABASE_INCORRECT_PASSWORD:
        MasterServerError("Incorrect master server password");
        break;
    case kIdentifierMessage:
    {
        uint32_t rowID = 0;
        if (!stream.Read(rowID))
        {
            MasterServerError("Received malformed data in the host list from the master server\n");
            break;
        }
        NetworkInfo(nullptr, "Received identifier %u from master server", rowID);
        SendEvent(kOnMasterServerEventMessage, kEventRegistrationSucceeded);
        m_Identifier = static_cast<int32_t>(rowID);
        break;
    }
    case kRedirectMessage:
    {
        SystemAddress newMaster, newFacilitator;
        if (!stream.Read(newMaster) || !stream.Read(newFacilitator))
        {
            MasterServerError("Received malformed data in the host list from the master server\n");
            break;
        }
        const SystemAddress oldMaster = m_MasterServerAddress;
        if (manager != nullptr)
        {
            manager->ChangeFacilitatorAddress(newFacilitator);
            manager->SetMasterServerAddress(oldMaster);
        }
        m_MasterServerAddress = newMaster;
        m_RegistrationPending = false;
        m_Registered = false;
        if (isServer)
        {
            manager->GetPeer()->CloseConnection(oldMaster, true, 0, LOW_PRIORITY);
            NetworkInfo(nullptr, "Redirecting master server host updates to %s", newMaster.ToString(true).c_str());
            NetworkInfo(nullptr, "Changing facilitator location to %s", newFacilitator.ToString(true).c_str());
            SendHostUpdate();
        }
        else
        {
            NetworkInfo(nullptr, "Redirecting master server host list queries to %s",
                        newMaster.ToString(true).c_str());
            NetworkInfo(nullptr, "Changing facilitator location to %s", newFacilitator.ToString(true).c_str());
            ShutdownQueryPeer();
            QueryHostList(m_GameType);
        }
        break;
    }
    case kTextMessage:
    {
        int32_t length = 0;
        if (!stream.Read(length) || length <= 0)
            break;
        // A length beyond the packet reads only what is there.
        const uint32_t available = stream.GetNumberOfUnreadBits() / 8;
        const uint32_t count = static_cast<uint32_t>(length) < available ? static_cast<uint32_t>(length) : available;
        std::string text(count, '\0');
        stream.Read(reinterpret_cast<uint8_t*>(text.data()), count);
        const std::string line = FormatString("Message from master server: %s", text.c_str());
        WriteLogEntry(line.c_str(), 0, "", 0, kLogModeLog, 0, 0);
        break;
    }
    default:
        NetworkError(nullptr, "Unknown message from master server (%s) %d", senderText.c_str(), identifier);
        break;
    }
}

void MasterServerInterface::ReadQueryReply(BitStream& stream)
{
    m_HostList.clear();
    tavix::net::DataTable table;
    if (!tavix::net::ReadDataTable(stream, table))
        return;
    for (const tavix::net::TableRow& row : table.rows)
    {
        const auto cell = [&row](size_t index) -> const tavix::net::TableCell* {
            return index < row.cells.size() && !row.cells[index].isEmpty ? &row.cells[index] : nullptr;
        };
        const size_t base = kReplyFirstRegisteredCell;
        const tavix::net::TableCell* name = cell(base + 1);
        const tavix::net::TableCell* ip = cell(base + 5);
        const tavix::net::TableCell* port = cell(base + 6);
        const tavix::net::TableCell* hostText = cell(kReplyHostTextCell);
        if (name == nullptr || ip == nullptr || ip->bytes.empty() || port == nullptr ||
            TruncatedInt(port->numeric) == 0 || hostText == nullptr)
        {
            MasterServerError("Received malformed data in the host list from the master server\n");
            continue;
        }
        HostData host;
        const auto number = [&cell](size_t index) {
            const tavix::net::TableCell* found = cell(index);
            return found != nullptr ? TruncatedInt(found->numeric) : 0;
        };
        host.useNat = number(base + 0);
        host.gameType = m_GameType;
        host.gameName = CellText(*name);
        host.connectedPlayers = number(base + 2);
        host.playerLimit = number(base + 3);
        host.passwordProtected = number(base + 4) != 0;
        host.port = TruncatedInt(port->numeric);
        if (const tavix::net::TableCell* comment = cell(base + 7))
            host.comment = CellText(*comment);
        host.guid = CellText(*hostText);
        if (ip->bytes.size() % kLocalIPAddressSlotBytes != 0)
            MasterServerError("Malformed data inside IP information packet. Size was %f",
                              static_cast<double>(ip->bytes.size()));
        else
            for (size_t at = 0; at < ip->bytes.size(); at += kLocalIPAddressSlotBytes)
            {
                const std::string slot = CellText({false, 0.0, ip->bytes.substr(at, kLocalIPAddressSlotBytes)});
                if (slot.empty())
                    break;
                host.IP.push_back(slot);
            }
        m_HostList.push_back(std::move(host));
    }
}

void MasterServerInterface::Reset()
{
    m_QueryPeer->Shutdown(100, 0, tavix::net::LOW_PRIORITY);
    m_HostList.clear();
    m_MasterServerAddress = SystemAddress(0, kDefaultPort);
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_RegistrationPending = false;
    m_QueryPending = false;
    m_Registered = false;
    m_Identifier = -1;
    m_UpdateInterval = kDefaultUpdateInterval;
    m_DedicatedServer = false;
}
