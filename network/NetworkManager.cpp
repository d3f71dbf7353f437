// NetworkManager: the global manager of legacy multiplayer: handshake, dispatch, state sending and departures.
#include "network/NetworkManager.h"
#include "network/MasterServerInterface.h"
#include "network/iPhoneWWW.h"

#include <cstdarg>
#include <cstring>

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/PlatformTime.h"
#include "core/Thread.h"
#include "kits/net/BitStream.h"
#include "kits/net/GetTime.h"
#include "kits/net/MessageIdentifiers.h"
#include "kits/net/NatPunchthroughClient.h"
#include "kits/net/RakPeerInterface.h"
#include "network/ConnectionTester.h"
#include "network/NetworkTrust.h"
#include "network/NetworkUtility.h"
#include "network/NetworkView.h"
#include "network/PingTime.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "serialize/Transfer.h"
#include "serialize/TransferFlags.h"

using tavix::net::BitStream;
using tavix::net::Packet;
using tavix::net::SystemAddress;

namespace
{
// The engine's own message identifiers, above the kit's.
enum EngineMessage : uint8_t
{
    // These values travel as the first byte of a message, or as the byte behind a timestamp, so
    // both ends of a connection must use the same numbers. A new one needs a row in the message
    // trust table as well as a case in ProcessPacket: without the row the message is rejected
    // before the switch is reached.
    kStateUpdateMessage = 127,
    kInitialStateMessage = 128,
    kClientInitMessage = 129,
    kRemoveRPCsMessage = 130,
    kClientInitRequestMessage = 131,
    kProxyRelayedMessage = 135,
    kProxyInitReplyMessage = 136,
};

// Written as 32 bits into the init request and the init reply. The readers on both sides take 32
// bits off the stream before the next field, so a change of its type would shift all that follows
// it.
constexpr int32_t kProtocolVersion = 1;
constexpr uint16_t kFacilitatorPort = 50005;
constexpr uint16_t kConnectionTesterPort = 10737;
constexpr uint16_t kProxyPort = 10746;

// Shared by the free functions below. The pointers start out null, and a null one selects the
// fallback of the function that uses it.
NetworkManagerHooks s_Hooks;

// Without the hook the clock stands still at 0. SendStateOfSources then sends once after
// Disconnect has set the last send time to -1 (for a send rate above 1), and not again, because 0
// is never later than 0 plus the interval.
double RealtimeSinceStartup()
{
    return s_Hooks.realtimeSinceStartup != nullptr ? s_Hooks.realtimeSinceStartup() : 0.0;
}

// Consumes the argument list but does not end it: va_start and va_end stay with the caller. A null
// object is logged under instance ID 0.
void WriteNetworkLine(const Object* object, LogMode mode, const char* format, va_list args)
{
    const std::string text = FormatStringV(format, args);
    WriteLogEntry(text.c_str(), 0, "", 0, mode, object != nullptr ? object->GetInstanceID() : 0, 0);
}

// With no manager in the slot the level counts as 0, so errors are still written while the info
// and log lines stay silent.
int32_t CurrentDebugLevel()
{
    const NetworkManager* manager = NetworkManager::Instance();
    return manager != nullptr ? manager->GetDebugLevel() : 0;
}

// A binary address of 0 stands for "not set yet"; ConnectTo tests for it before it looks up the
// proxy's host name. The port is already the service's default.
SystemAddress AnyAddress(uint16_t port)
{
    return SystemAddress(0, port);
}

// The code handed to the scripts is the identifier of the kit message that reported the failure,
// so they can tell a wrong password from a full server.
void ReportFailedToConnect(int32_t code)
{
    SendNetworkEventToAll(kOnFailedToConnectMessage, code);
}
} // namespace

// Replaces the whole set: a hook that is null in the new struct goes back to its fallback even if
// an earlier call had set it.
void SetNetworkManagerHooks(const NetworkManagerHooks& hooks)
{
    s_Hooks = hooks;
}

int64_t NetworkWallClockSeconds()
{
    return s_Hooks.wallClockSeconds != nullptr ? s_Hooks.wallClockSeconds() : GetWallClockUnixSeconds();
}

// The reference to an array fixes the buffer size at compile time, so hook and fallback are handed
// the same number of bytes.
int NetworkLocalIPAddresses(char (&outAddresses)[kLocalIPAddressBufferBytes])
{
    return s_Hooks.localIPAddresses != nullptr ? s_Hooks.localIPAddresses(outAddresses)
                                               : GetLocalIPAddresses(outAddresses);
}

// Each writes one line when the debug level reaches its own.
#define NETWORK_LOG_FUNCTION(name, minimumLevel, mode)                                                             \
    void name(const Object* object, const char* format, ...)                                                       \
    {                                                                                                              \
        if (CurrentDebugLevel() < (minimumLevel))                                                                  \
            return;                                                                                                \
        va_list args;                                                                                              \
        va_start(args, format);                                                                                    \
        WriteNetworkLine(object, (mode), format, args);                                                            \
        va_end(args);                                                                                              \
    }

// The second argument is the lowest debug level at which the function writes. At level 1, for
// example, the two error functions and NetworkInfo write, while NetworkLog returns before it
// formats anything.
NETWORK_LOG_FUNCTION(NetworkError, 0, kLogModeError)
NETWORK_LOG_FUNCTION(NetworkErrorOnObject, 0, kLogModeError)
NETWORK_LOG_FUNCTION(NetworkInfo, 1, kLogModeLog)
NETWORK_LOG_FUNCTION(NetworkLog, 2, kLogModeLog)
#undef NETWORK_LOG_FUNCTION

// [SECTION] life cycle and stored settings

NetworkManager::NetworkManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_FacilitatorAddress(AnyAddress(kFacilitatorPort)),
      m_ConnectionTesterAddress(AnyAddress(kConnectionTesterPort)), m_ProxyAddress(AnyAddress(kProxyPort))
{
    // The peer comes from the kit's factory and must go back through DestroyRakPeerInterface,
    // which the destructor does; it is not a plain delete.
    m_Peer = tavix::net::GetRakPeerInterface();
    m_NATPunchthrough = std::make_unique<tavix::net::NatPunchthroughClient>();
    m_NATPunchthrough->SetFacilitator(m_FacilitatorAddress);
    m_Scratch = new BitStream();
    m_PingWorker = std::make_unique<Thread>();
    m_PingWorker->SetName("TavixPing");
    RegisterInternalRPCs();
    m_Peer->SetOccasionalPing(true);
    // Brings the session fields to their idle values through the same path that ends a game. It
    // uses m_Peer, so it has to come after the peer is created.
    Disconnect(0, true);
}

NetworkManager::~NetworkManager()
{
    // The worker is joined first, so no ping thread is running while the members below are torn
    // down.
    m_PingWorker->WaitForExit(true);
    // QueuePing took one reference for each entry. Entries that never reached the worker give it
    // back here.
    for (PingTime* ping : m_PingQueue)
        ping->Release();
    m_PingQueue.clear();
    m_ConnectionTester.reset();
    // Must happen while the peer still exists. m_NATPunchthrough itself is destroyed after this
    // body, when the peer is already gone.
    DetachNATPunchthroughClient();
    tavix::net::DestroyRakPeerInterface(m_Peer);
    m_Peer = nullptr;
    delete m_Scratch;
    m_Scratch = nullptr;
}

// Three settings are stored. The reverse map m_PrefabToAsset is not among them, because
// OnAfterLoad rebuilds it from m_AssetToPrefab.
template <class TransferFunction>
void NetworkManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel", kMetaPlainField);
    transfer.Transfer(m_Sendrate, "m_Sendrate", kMetaPlainField);
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab", kMetaHideInEditor);
}

IMPLEMENT_OBJECT_SERIALIZE(NetworkManager)

void NetworkManager::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::NetworkManager, sizeof(NetworkManager), &ProduceObject<NetworkManager>);
}

// The cast is unchecked, so the slot must hold a NetworkManager or nothing. Callers test the
// result for null.
NetworkManager* NetworkManager::Instance()
{
    return static_cast<NetworkManager*>(GetManagerContext().GetManager(kNetworkManagerSlot));
}

void NetworkManager::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    // Cleared first, so that a repeated load leaves no entries of prefabs that are gone. If two
    // GUIDs name the same prefab, the one visited last wins.
    m_PrefabToAsset.clear();
    for (const auto& [guid, prefab] : m_AssetToPrefab)
        m_PrefabToAsset[prefab.GetInstanceID()] = guid;
}

// Ends the game and puts what scripts may have changed (addresses, NAT and proxy use, the view ID
// minimum) back to the defaults, while the object itself lives on and can start another game.
void NetworkManager::OnQuit()
{
    // A hook that answers false leaves the running game untouched. With no hook the quit goes
    // ahead.
    if (s_Hooks.quitRequested != nullptr && !s_Hooks.quitRequested())
        return;
    // Comes first: the game ends while the proxy, facilitator and tester settings it ran with are
    // still in place.
    Disconnect(100, true);
    m_MinimumViewIDs = NetworkViewIDAllocator::kDefaultMinimumAvailable;
    DetachNATPunchthroughClient();
    // Goes through the setter so that the punchthrough client gets the default address too, not
    // just the manager's own field.
    SetFacilitatorAddress(AnyAddress(kFacilitatorPort));
    m_ConnectionTesterAddress = AnyAddress(kConnectionTesterPort);
    m_ConnectionTester.reset();
    m_TesterStatus = -1;
    m_UseNAT = 0;
    m_PingWorker->WaitForExit(true);
    m_ProxyAddress = AnyAddress(kProxyPort);
    m_UseProxy = false;
    m_ProxyPassword.clear();
}

// [SECTION] starting and ending a game

bool NetworkManager::StartServer(uint16_t port, uint16_t maxConnections, const std::string& incomingPassword,
                                 const std::string& bindHost)
{
    // Ends a game that still runs. This has to precede the assignments below, since Disconnect
    // resets the peer type, the player ID and the enabled groups. With false, security settings
    // made before this call survive.
    if (m_Peer->IsActive())
        Disconnect(100, false);
    const tavix::net::SocketDescriptor socket(port, bindHost.c_str());
    if (!m_Peer->Startup(maxConnections, 30, &socket, 1))
    {
        NetworkError(this, "Failed to initialize network interface. Is the listen port already in use?");
        return false;
    }
    // An empty password is passed as null with length 0, the same form Disconnect uses to clear
    // it.
    m_Peer->SetIncomingPassword(incomingPassword.empty() ? nullptr : incomingPassword.data(),
                                static_cast<int>(incomingPassword.size()));
    m_PeerType = kNetworkPeerServer;
    // The server is player 0. RegisterNewClient increments its counter before use, so after
    // Disconnect has set that to 0 the first client becomes player 1.
    m_PlayerID = 0;
    // One bit per group, so groups 0 to 31 are all enabled for sending.
    m_SendEnabledGroups = ~0u;
    // Own ID and server ID are the same here. CompleteClientInit passes two different ones to the
    // same call.
    m_Allocator.Initialize(NetworkViewIDAllocator::kDefaultBatchSize, m_MinimumViewIDs, m_PlayerID, m_PlayerID);
    NetworkInfo(this, "Running as server. Player ID is 0.");
    SendNetworkEventToAll(kOnServerInitializedMessage, m_PlayerID);
    return true;
}

// Returns 0 once a connect request is on its way, -4 when the peer does not start, and otherwise
// ConnectTo's -2 (proxy) or -3 (direct). 0 is not yet a joined game: the peer type stays "none"
// until CompleteClientInit has read the server's reply.
int32_t NetworkManager::StartClient(const std::string& host, uint16_t port, const std::string& password,
                                    const std::string& bindHost)
{
    if (m_Peer->IsActive())
        Disconnect(100, false);
    // Port 0 lets the system choose a free local port, so several clients can run on one machine.
    const tavix::net::SocketDescriptor socket(0, bindHost.c_str());
    if (!m_Peer->Startup(1, 30, &socket, 1))
    {
        NetworkError(this, "Failed to initialize network interface. Is the listen port already in use?");
        return -4;
    }
    return ConnectTo(host, port, password);
}

// Sends the connect request on a peer that is already started. StartClient calls it, and so does
// the ID_PONG case of ProcessPacket once a NAT punch through has opened the way.
int32_t NetworkManager::ConnectTo(const std::string& host, uint16_t port, const std::string& password)
{
    DetachNATPunchthroughClient();
    if (m_UseProxy)
    {
        // The name is looked up when it is first needed. An address that is already set, by an
        // earlier lookup or by hand, is used as it stands.
        if (m_ProxyAddress.binaryAddress == 0 && !m_ProxyHostName.empty())
            ResolveAddressIfUnset(m_ProxyAddress, m_ProxyHostName.c_str(),
                                  "Cannot resolve proxy address, make sure you are connected to the internet before "
                                  "connecting to a server.");
        if (!m_Peer->Connect(m_ProxyAddress.ToString(false).c_str(), m_ProxyAddress.port,
                             m_ProxyPassword.empty() ? nullptr : m_ProxyPassword.data(),
                             static_cast<int>(m_ProxyPassword.size()), 0, 12, 500))
        {
            NetworkError(nullptr, "Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString(true).c_str());
            return -2;
        }
        NetworkInfo(nullptr, "Sent connect request to proxy at %s\n", m_ProxyAddress.ToString(true).c_str());
        // With a proxy the request goes to the proxy alone. The game server's address is kept in
        // m_ServerAddress for the time until CompleteClientInit replaces it with the proxy's.
        SystemAddress server(0, port);
        server.SetBinaryAddress(host.c_str());
        // Set again after the conversion, so the port is the caller's whatever the host text
        // contained.
        server.port = port;
        m_ServerAddress = server;
        // An empty password leaves the stored one as it is, unlike the direct path below, which
        // overwrites it.
        if (!password.empty())
            m_ConnectPassword = password;
        NetworkInfo(this, "Running as client. No player ID set yet.");
        return 0;
    }
    if (!m_Peer->Connect(host.c_str(), port, password.empty() ? nullptr : password.data(),
                         static_cast<int>(password.size()), 0, 12, 500))
    {
        NetworkError(this, "Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                           "existing connections.");
        return -3;
    }
    // Kept for a later ConnectTo from the ID_PONG case, which passes this very member as the
    // argument; the assignment is then one to itself.
    m_ConnectPassword = password;
    NetworkInfo(this, "Running as client. No player ID set yet.");
    return 0;
}

// Ends the game in whatever state it is in and returns the session fields to idle. It also runs
// with no game at all: from the constructor, and from StartServer and StartClient when the peer is
// still active.
void NetworkManager::Disconnect(uint32_t timeoutMs, bool resetParameters)
{
    // The row goes from the master server before the peer that carries the removal stops.
    MasterServerInterface* masterServer = MasterServerInterface::Instance();
    // Only the manager that sits in the slot speaks for the game. Another instance, such as one
    // still being constructed, must not take the running game's row off the master server.
    if (masterServer != nullptr && Instance() == this)
    {
        masterServer->UnregisterHost();
        masterServer->ShutdownQueryPeer();
    }
    m_Peer->Shutdown(timeoutMs, 0, tavix::net::LOW_PRIORITY);
    // Sent before the reset below, while the peer type and the player records are still there. A
    // peer that was still connecting has type "none" and sends no event.
    if (m_PeerType == kNetworkPeerServer || m_PeerType == kNetworkPeerClient)
        SendNetworkEventToAll(kOnDisconnectedFromServerMessage, tavix::net::ID_DISCONNECTION_NOTIFICATION);
    // Skipped when a start call merely restarts the peer, so security and password settings
    // outlast that.
    if (resetParameters)
    {
        m_Peer->DisableSecurity();
        m_Peer->SetIncomingPassword(nullptr, 0);
    }
    m_Players.clear();
    m_PeerType = kNetworkPeerNone;
    m_MessageQueueRunning = true;
    m_SendEnabledGroups = 0;
    m_LevelPrefix = 0;
    m_BufferedRPCs.clear();
    m_ServerAddress = SystemAddress();
    m_ConnectPassword.clear();
    // -1 means no ID has been assigned; IDs in a game start at 0.
    m_PlayerID = -1;
    m_HighestPlayerID = 0;
    // Lies before the clock's start at 0, so the next game's first state update does not wait for
    // a full interval at send rates above 1.
    m_LastSendTime = -1.0;
    m_NATConnectPending = false;
    m_UsedPlayerIndexes.clear();
    // The list belongs to one session. An address closed in the last game may take part in the
    // next one.
    closedPeers.clear();
    // Walks a copy, so the loop stays valid if m_AllViews changes during the calls. The list holds
    // instance IDs, not pointers, and an ID whose view is gone finds null and is passed over.
    for (int32_t instanceID : std::vector<int32_t>(m_AllViews))
        if (NetworkView* view = NetworkView::FindByInstanceID(instanceID))
            view->ClearNetworkState();
}

// [SECTION] the frame

void NetworkManager::NetworkUpdate()
{
    // m_Packet points into a packet owned by the kit. It is set only for the length of a dispatch
    // and must not be kept past DeallocatePacket.
    m_Packet = nullptr;
    // While the message queue is stopped nothing is taken from the kit, so the packets wait there
    // for the frame in which it runs again.
    Packet* packet = m_MessageQueueRunning ? m_Peer->ReceiveIgnoreRPC() : nullptr;
    while (packet != nullptr)
    {
        DispatchPacket(*packet);
        m_Peer->DeallocatePacket(packet);
        m_Packet = nullptr;
        // A handler may have stopped the queue during the dispatch. The packets behind this one
        // then stay in the kit in their order.
        if (!m_MessageQueueRunning)
            break;
        packet = m_Peer->ReceiveIgnoreRPC();
    }
    CheckNATConnectTimeout();
    if (m_ConnectionTester)
        m_TesterStatus = m_ConnectionTester->Update();
    // One ping runs at a time; the others keep their place in the queue until a later frame finds
    // the worker idle.
    if (!m_PingQueue.empty() && !m_PingWorker->IsRunning())
    {
        // The worker that ended is joined before the next starts; the queue's reference passes to the worker.
        m_PingWorker->WaitForExit();
        PingTime* ping = m_PingQueue.front();
        m_PingQueue.pop_front();
        m_PingWorker->Run(&PingThreadMain, ping);
    }
    // The NAT timeout, the connection tester and the pings above advance even without a running
    // peer. Sending state needs one.
    if (!m_Peer->IsActive())
        return;
    SendStateOfSources();
    tavix::net::RakSleep(0);
}

void NetworkManager::DispatchPacket(Packet& packet)
{
    MasterServerInterface* masterServer = MasterServerInterface::Instance();
    // The master server's packets go to their own manager by address, before the identifier is
    // looked at. They do not pass through the trust table of ProcessPacket, and m_Packet stays
    // null meanwhile.
    if (masterServer != nullptr && packet.systemAddress == masterServer->GetMasterServerAddress())
    {
        masterServer->ProcessMasterServerPacket(packet);
        return;
    }
    m_Packet = &packet;
    // A timestamped message is one byte ID_TIMESTAMP, eight bytes of time, then the real
    // identifier, at index 9; hence the 10 byte minimum. A shorter one keeps ID_TIMESTAMP as its
    // identifier and is judged as that. An empty packet is dropped below.
    uint8_t identifier = packet.length > 0 ? packet.data[0] : 0;
    if (identifier == tavix::net::ID_TIMESTAMP && packet.length >= 10)
        identifier = packet.data[9];
    if (packet.length > 0)
        ProcessPacket(identifier);
    m_Packet = nullptr;
}

// Sends the state of the source views at most m_Sendrate times a second.
void NetworkManager::SendStateOfSources()
{
    const double now = RealtimeSinceStartup();
    // At a rate of 15 the interval is 1/15, about 0.067 s: after a send at 2.000 the next one goes
    // out in the first frame later than 2.067. With no players it returns without touching the
    // last send time, so a newly joined player does not wait for an interval that began with
    // nobody there.
    if (!(now > m_LastSendTime + 1.0 / m_Sendrate) || m_Players.empty())
        return;
    const SystemAddress own = GetOwnAddress();
    // A copy, since sending state may change the source list under the loop.
    for (int32_t instanceID : std::vector<int32_t>(m_Sources))
    {
        NetworkView* view = NetworkView::FindByInstanceID(instanceID);
        // The test for 31 has to precede the shift, because shifting a 32 bit value by 32 or more
        // is undefined. Group 3, for example, is checked against bit value 8.
        if (view == nullptr || view->GetGroup() > 31 || (m_SendEnabledGroups & (1u << view->GetGroup())) == 0)
            continue;
        if (IsClient())
        {
            // A client sends the views it owns, and to the server alone. The server sends for
            // every source view in an enabled group.
            if (view->GetOwnerAddress() == own)
                view->SendState(m_ServerAddress, false);
        }
        else if (IsServer())
            view->SendStateToAllButOwner();
    }
    // Set to the current time, not advanced by one interval, so a long frame is followed by one
    // send and not by a burst to catch up.
    m_LastSendTime = now;
}

// m_Scratch is one stream shared by reading and writing. What a handler needs from the packet must
// be read out before it resets the stream to build an answer. Without a packet the stream is left
// empty.
void NetworkManager::CopyPacketToScratch()
{
    m_Scratch->Reset();
    if (m_Packet != nullptr && m_Packet->length > 0)
        m_Scratch->Write(m_Packet->data, m_Packet->length);
}

// Collects what Judge needs to know about a sender. fromKit tells messages the kit made itself
// from those a remote system sent; RPCs are always judged as remote.
SenderFacts NetworkManager::FactsAbout(const SystemAddress& sender, bool fromKit)
{
    SenderFacts facts;
    facts.fromKit = fromKit;
    facts.isFacilitator = sender == m_FacilitatorAddress;
    facts.isProxy = m_UseProxy && sender == m_ProxyAddress;
    // A server has joined nobody.
    facts.isJoinedServer = !IsServer() && (m_UseProxy ? sender == m_ProxyAddress
                                                      : m_ServerAddress != SystemAddress() && sender == m_ServerAddress);
    facts.hasPlayerRecord = FindPlayerRecord(sender) != nullptr;
    return facts;
}

// A plain search is enough, as CloseRuleBreaker holds the list to kMaxClosedPeers entries.
bool NetworkManager::IsClosedPeer(const SystemAddress& sender) const
{
    for (const SystemAddress& closed : closedPeers)
        if (closed == sender)
            return true;
    return false;
}

void NetworkManager::CloseRuleBreaker(const SystemAddress& sender, const std::string& line)
{
    // Passed as an argument and not as the format, because the line can hold text from outside in
    // which a percent sign would be read as a conversion.
    NetworkError(nullptr, "%s", line.c_str());
    // A client's one record is its server: it cannot leave the game for it, so it only notes the message; nor does
    // any peer leave the services it connected to itself.
    if ((IsClient() && FindPlayerRecord(sender) != nullptr) || sender == m_FacilitatorAddress ||
        sender == m_ProxyAddress || sender == m_ConnectionTesterAddress)
        return;
    // An address is listed once, and just while it is connected: without a connection there are no
    // late messages to expect, and an entry would take up room.
    if (m_Peer->IsConnected(sender) && !IsClosedPeer(sender))
    {
        // Its last messages arrive soon after the close; the oldest entries have long been silent.
        if (closedPeers.size() >= kMaxClosedPeers)
            closedPeers.erase(closedPeers.begin());
        closedPeers.push_back(sender);
    }
    m_Peer->CloseConnection(sender, true, 0, tavix::net::LOW_PRIORITY);
    // The close ends the connection without a disconnection message, so its record goes now.
    if (IsServer() && FindPlayerRecord(sender) != nullptr)
        ClientDisconnected(sender);
}

// Counts messages that were harmless but pointless. With a limit of N, N of them pass and number N
// + 1 closes the connection. Senders without a player record are not counted.
void NetworkManager::NoteIgnoredMessage(const SystemAddress& sender)
{
    PlayerRecord* record = FindPlayerRecord(sender);
    if (record == nullptr || ++record->ignoredMessages <= kMaxIgnoredMessagesPerPlayer)
        return;
    // The text is complete before CloseRuleBreaker runs, which matters because that call may erase
    // the record the player ID is read from.
    CloseRuleBreaker(sender, FormatString("Player %d (%s) sent more than %u messages that are not acted on; the "
                                          "connection was closed.",
                                          record->playerID, sender.ToString(true).c_str(),
                                          kMaxIgnoredMessagesPerPlayer));
}

// The counterpart of ProcessPacket's trust check for remote calls: the same judgement and the same
// consequences, looked up by function name. A name without a row is not one of the internal calls
// and is let through.
bool NetworkManager::AcceptsInternalRPC(const tavix::net::RPCParameters& call)
{
    const RPCTrust* row = FindInternalRPCTrust(call.functionName);
    if (row == nullptr)
        return true;
    switch (Judge(row->sender, row->actor, m_PeerType, FactsAbout(call.sender, false)))
    {
    case TrustVerdict::Act:
        return true;
    case TrustVerdict::Ignore:
        NetworkInfo(nullptr, "RPC '%s' from %s was ignored: this peer does not act on it.", row->name,
                    call.sender.ToString(true).c_str());
        NoteIgnoredMessage(call.sender);
        return false;
    case TrustVerdict::Refuse:
        CloseRuleBreaker(call.sender, FormatString("RPC '%s' from %s, which may not send it; the connection was "
                                                   "closed.",
                                                   row->name, call.sender.ToString(true).c_str()));
        return false;
    }
    // Reached if the verdict is none of the three above; the call is then not accepted.
    return false;
}

// Decides in three stages whether a message is acted on: late messages of closed peers are
// dropped, then the identifier must have a row in the trust table, then the sender must fit that
// row. The handlers in the switch rely on this and do not repeat it in full.
void NetworkManager::ProcessPacket(uint8_t identifier)
{
    using namespace tavix::net;
    if (m_Packet == nullptr)
        return;
    const SystemAddress sender = m_Packet->systemAddress;
    const std::string senderText = sender.ToString(true);
    // The kit's own messages pass even for a closed address. Otherwise the notice of a new
    // connection, which takes the address off the list just below, would be dropped too.
    if (!m_Packet->fromKit && IsClosedPeer(sender))
    {
        ++droppedFromClosedPeers;
        return;
    }
    if (m_Packet->fromKit && identifier == ID_NEW_INCOMING_CONNECTION)
        std::erase(closedPeers, sender);  // a new connection from the address starts clean
    // An identifier without a row, or one that nobody may send, is logged. If it came from a
    // remote system, that system also loses its connection.
    const MessageTrust* row = FindMessageTrust(identifier);
    if (row == nullptr || row->sender == MessageSender::Nobody)
    {
        const std::string line = FormatString("Unhandled message %d from %s", identifier, senderText.c_str());
        if (m_Packet->fromKit)
            NetworkError(nullptr, "%s", line.c_str());
        else
            CloseRuleBreaker(sender, line);
        return;
    }
    // Only the verdict Act reaches the switch below. Ignore is counted against the sender, Refuse
    // closes the connection at once.
    switch (Judge(row->sender, row->actor, m_PeerType, FactsAbout(sender, m_Packet->fromKit)))
    {
    case TrustVerdict::Act:
        break;
    case TrustVerdict::Ignore:
        NetworkInfo(nullptr, "Message %d from %s was ignored: this peer does not act on it.", identifier,
                    senderText.c_str());
        NoteIgnoredMessage(sender);
        return;
    case TrustVerdict::Refuse:
        // A row may bring its own wording; its format takes one string, the sender's address.
        CloseRuleBreaker(sender, row->refusalFormat != nullptr
                                     ? FormatString(row->refusalFormat, senderText.c_str())
                                     : FormatString("Message %d from %s, which may not send it; the connection was "
                                                    "closed.",
                                                    identifier, senderText.c_str()));
        return;
    }
    switch (identifier)
    {
    case ID_PING:
        break;
    case ID_RPC:
        // The result is null on success and otherwise the text of the error.
        if (const char* error = m_Peer->HandleRPCPacket(reinterpret_cast<const char*>(m_Packet->data),
                                                        static_cast<int>(m_Packet->length), sender))
            NetworkError(nullptr, "%s", error);
        break;
    case ID_CONNECTION_REQUEST_ACCEPTED:
        ConnectionAccepted(sender);
        break;
    case ID_CONNECTION_ATTEMPT_FAILED:
        NetworkError(nullptr, "The connection request to %s failed. Are you sure the server can be connected to?",
                     senderText.c_str());
        ReportFailedToConnect(identifier);
        break;
    case ID_ALREADY_CONNECTED:
        NetworkError(nullptr, "Failed to connect to %s because this system is already connected. This can occur when "
                              "the network connection is disconnected too quickly for the remote system to receive "
                              "the disconnect notification, for example when using Network.Disconnect(0).",
                     senderText.c_str());
        ReportFailedToConnect(identifier);
        break;
    case ID_NEW_INCOMING_CONNECTION:
        if (sender == m_ConnectionTesterAddress)
        {
            // The tester reached the game's port: the public-address test passed.
            if (m_ConnectionTester)
                m_ConnectionTester->ReportReached();
            m_TesterStatus = 2;
        }
        else if (IsServer())
            NetworkInfo(nullptr, "New connection established (%s)", senderText.c_str());
        else
        {
            // A peer that is not a server has no use for incoming connections, and without this
            // close the stranger would keep occupying a connection slot.
            m_Peer->CloseConnection(sender, true, 0, LOW_PRIORITY);
            NetworkError(nullptr, "New incoming connection but not a server.");
        }
        break;
    case ID_NO_FREE_INCOMING_CONNECTIONS:
        NetworkError(nullptr, "The system we attempted to connect to is not accepting new connections.");
        ReportFailedToConnect(identifier);
        break;
    case ID_DISCONNECTION_NOTIFICATION:
    case ID_CONNECTION_LOST:
        // The code is passed on to the scripts, which can tell an orderly departure from a lost
        // connection by it.
        HandleDisconnection(sender, m_Packet->data[0]);
        break;
    case ID_RSA_PUBLIC_KEY_MISMATCH:
        NetworkError(nullptr, "We preset an RSA public key which does not match what the system we connected to is "
                              "using.");
        ReportFailedToConnect(identifier);
        break;
    case ID_CONNECTION_BANNED:
        NetworkError(nullptr, "We are banned from the system we attempted to connect to.");
        ReportFailedToConnect(identifier);
        break;
    case ID_INVALID_PASSWORD:
        if (sender == m_ProxyAddress)
            NetworkError(nullptr, "The proxy server is using a password and has refused our connection because we "
                                  "did not set it correctly.");
        else
            NetworkError(nullptr, "The remote system is using a password and has refused our connection because we "
                                  "did not set the correct password.");
        ReportFailedToConnect(identifier);
        break;
    case ID_MODIFIED_PACKET:
        NetworkError(nullptr, "A packet has been tampered with in transit.");
        break;
    case ID_PONG:
        NetworkLog(nullptr, "Received pong from %s", senderText.c_str());
        // With a NAT connect pending, the pong shows that its sender can be reached, so the game
        // connects to the address and port the pong came from. The flag is cleared first, so a
        // second pong starts no second connection.
        if (m_NATConnectPending)
        {
            m_NATConnectPending = false;
            ConnectTo(sender.ToString(false), sender.port, m_ConnectPassword);
        }
        break;
    case tavix::net::ID_NAT_TARGET_NOT_CONNECTED:
    case tavix::net::ID_NAT_CONNECTION_TO_TARGET_LOST:
    case tavix::net::ID_NAT_PUNCHTHROUGH_FAILED:
    case tavix::net::ID_NAT_PUNCHTHROUGH_SUCCEEDED:
        ProcessNATResult(identifier);
        break;
    case kProxyRelayedMessage:
        ProcessRelayedMessage();
        break;
    case kProxyInitReplyMessage:
        ProcessProxyInitReply();
        break;
    case kStateUpdateMessage:
    case kInitialStateMessage:
        // The identifier stays in the stream here, because ReceiveStateUpdate reads it, and a
        // possible timestamp, itself.
        CopyPacketToScratch();
        ReceiveStateUpdate(sender);
        break;
    case kClientInitMessage:
        CompleteClientInit(sender);
        break;
    case kRemoveRPCsMessage:
        ReceiveRemoveRPCs(sender);
        break;
    case kClientInitRequestMessage:
        CopyPacketToScratch();
        // Skips the one identifier byte, so RegisterNewClient starts reading at the protocol
        // version.
        m_Scratch->IgnoreBits(8);
        RegisterNewClient(sender, nullptr);
        break;
    default:
        // Reached by an identifier that has a row in the trust table and was judged acceptable but
        // has no case here.
        NetworkError(nullptr, "Unhandled message %d from %s", identifier, senderText.c_str());
        break;
    }
}

// [SECTION] the handshake

void NetworkManager::ConnectionAccepted(const SystemAddress& sender)
{
    // The kit reports each accepted connection with the same message, so the partner's address and
    // this peer's role decide what comes next. The services are tested first; a sender that
    // matches none of them is taken for the game server.
    if (sender == m_FacilitatorAddress && IsNATPunchthroughClientAttached() && !IsServer())
    {
        const SystemAddress facilitator = m_FacilitatorAddress;
        NetworkInfo(nullptr, "Connected to facilitator at %s\n", sender.ToString(true).c_str());
        NetworkInfo(nullptr, "Doing NAT punch through to %s using %s\n",
                    tavix::net::RakNetGUID(m_NATTargetGUID).ToString().c_str(), facilitator.ToString(true).c_str());
        // The connection to the facilitator is a step on the way: it arranges the punch through to
        // the target, and the game connection follows later from the ID_PONG case.
        m_NATPunchthrough->OpenNAT(tavix::net::RakNetGUID(m_NATTargetGUID), facilitator);
        return;
    }
    if (sender == m_FacilitatorAddress && IsServer())
    {
        NetworkInfo(nullptr, "Connected to facilitator at %s\n", sender.ToString(true).c_str());
        return;
    }
    if (sender == m_ProxyAddress && IsServer())
    {
        RegisterWithProxy(sender);
        return;
    }
    if (m_UseProxy && sender == m_ProxyAddress)
    {
        SendProxiedClientInit(sender);
        return;
    }
    // The request is the identifier byte followed by the 32 bit protocol version, the layout
    // RegisterNewClient reads.
    m_Scratch->Reset();
    m_Scratch->Write(static_cast<uint8_t>(kClientInitRequestMessage));
    m_Scratch->Write(kProtocolVersion);
    // Set before the reply can come, because FactsAbout recognises the joined server by this
    // address when the init message is judged.
    m_ServerAddress = sender;
    if (!m_Peer->Send(m_Scratch, tavix::net::HIGH_PRIORITY, tavix::net::RELIABLE_ORDERED, 0, sender, false))
        NetworkError(nullptr, "Failed to send client init to server.");
    NetworkInfo(nullptr, "Connected to %s\n", sender.ToString(true).c_str());
}

// Turns an init request into a player. relayed is null for a direct client; for one behind the
// proxy it is the client's own address, while sender is the proxy. The record takes the client's
// address, the answer goes to sender.
void NetworkManager::RegisterNewClient(const SystemAddress& sender, const SystemAddress* relayed)
{
    // One record per connection: a repeated request (also one relayed by the proxy) is no second player.
    if (FindPlayerRecord(relayed != nullptr ? *relayed : sender) != nullptr)
    {
        NetworkInfo(nullptr, "Repeated initialisation request from %s was ignored",
                    (relayed != nullptr ? *relayed : sender).ToString(true).c_str());
        return;
    }
    // IDs are not reused within a game, indexes are. If players 1 and 2 hold indexes 0 and 1 and
    // player 1 leaves, the next client becomes player 3 with index 0.
    ++m_HighestPlayerID;
    const int32_t playerID = m_HighestPlayerID;
    uint32_t version = 0;
    // Must be read before the reset below, which empties the stream for the answer.
    m_Scratch->Read(version);
    NetworkLog(nullptr, "Network protocol version %d connected", static_cast<int32_t>(version));

    m_Scratch->Reset();
    PlayerRecord record;
    record.playerID = playerID;
    record.index = AllocateInitIndex();
    record.guidText = m_Packet != nullptr ? m_Packet->guid.ToString() : std::string();
    if (relayed != nullptr)
    {
        record.address = *relayed;
        record.relayed = true;
        NetworkInfo(nullptr, "Registering new proxied client %s", relayed->ToString(true).c_str());
        // For a relayed client the answer starts with a prefix and the client's address, in front
        // of the same init message a direct client gets.
        m_Scratch->Write(static_cast<uint8_t>(tavix::net::ID_RELAY_PREFIX));
        m_Scratch->Write(*relayed);
    }
    else
        record.address = sender;
    m_Players.push_back(record);

    const uint32_t batchSize = m_Allocator.GetBatchSize();
    // The number of batches that covers the minimum, rounded up. With batches of 50, a minimum of
    // 100 gives 1 + 99 / 50 = 2 and a minimum of 101 gives 1 + 100 / 50 = 3. A batch size of 0
    // would divide by zero and is answered with one batch.
    const uint32_t batchCount = batchSize == 0 ? 1 : 1 + (m_MinimumViewIDs - 1) / batchSize;
    // From here on the order and width of the fields must match what CompleteClientInit reads:
    // identifier, version, server's player ID, client's player ID, batch size, batch count, then
    // the batches.
    m_Scratch->Write(static_cast<uint8_t>(kClientInitMessage));
    m_Scratch->Write(kProtocolVersion);
    m_Scratch->Write(m_PlayerID);
    m_Scratch->Write(playerID);
    m_Scratch->Write(batchSize);
    m_Scratch->Write(batchCount);
    for (uint32_t i = 0; i < batchCount; ++i)
        m_Scratch->Write(m_Allocator.AllocateBatch(playerID));
    NetworkLog(nullptr, "Allocated %d batches of size %d for player %d", static_cast<int32_t>(batchCount),
               static_cast<int32_t>(batchSize), playerID);

    if (m_Peer->Send(m_Scratch, tavix::net::HIGH_PRIORITY, tavix::net::RELIABLE_ORDERED, 0, sender, false))
        NetworkInfo(nullptr, "Sent initalization to player %d", playerID);
    else
        NetworkError(nullptr, "Failed to send initialization message to new client");
    // The buffered calls follow the init message, which gives the client its ID and its view IDs.
    // The event comes last, when the player's record is in place for scripts to look up.
    SendBufferedRPCs(record);
    SendNetworkEventToAll(kOnPlayerConnectedMessage, playerID);
}

// The queue holds a reference of its own, so the caller may drop its one at once. NetworkUpdate
// passes the queue's reference to the worker; the destructor releases those still waiting.
void NetworkManager::QueuePing(PingTime& ping)
{
    ping.Retain();
    m_PingQueue.push_back(&ping);
}

bool NetworkManager::IsPingWorkerRunning() const
{
    return m_PingWorker->IsRunning();
}

void NetworkManager::CompleteClientInit(const SystemAddress& sender)
{
    // One answer per connection, and never to a server: the dispatch's trust check keeps others from here too.
    if (m_PeerType != kNetworkPeerNone)
        return;
    CopyPacketToScratch();
    m_Scratch->IgnoreBits(8);
    int32_t ignored = 0, serverPlayerID = 0, ownPlayerID = 0;
    uint32_t batchSize = 0, batchCount = 0;
    // The version is not used here but has to be read to get to the fields behind it.
    m_Scratch->Read(ignored);
    m_Scratch->Read(serverPlayerID);
    m_Scratch->Read(ownPlayerID);
    m_Scratch->Read(batchSize);
    m_Scratch->Read(batchCount);
    m_PlayerID = ownPlayerID;
    m_Allocator.Initialize(batchSize, m_MinimumViewIDs, ownPlayerID, serverPlayerID);
    // Each batch costs 32 bits; a count beyond the message's end reads no further.
    for (uint32_t i = 0; i < batchCount && m_Scratch->GetNumberOfUnreadBits() >= 32; ++i)
    {
        uint32_t batch = 0;
        m_Scratch->Read(batch);
        m_Allocator.AddReceivedBatch(batch);
    }
    // A client keeps exactly one record, that of its server. Behind a proxy it carries the proxy's
    // address, since that is where the server's messages come from.
    PlayerRecord server;
    server.playerID = serverPlayerID;
    server.index = 0;
    server.address = sender;
    m_Players.push_back(server);
    // From here on the check at the top turns away a second init message.
    m_PeerType = kNetworkPeerClient;
    m_SendEnabledGroups = ~0u;
    // Later state goes to the proxy and is expected from it, so its address takes the place of the
    // game server's.
    if (m_UseProxy)
        m_ServerAddress = m_ProxyAddress;
    SendNetworkEventToAllNoArgument(kOnConnectedToServerMessage);
    NetworkInfo(nullptr, "Set player ID to %d\n", m_PlayerID);
}

// Hands out the lowest free index: with {used, free, used} it is 1, with {used, used} the list
// grows and it is 2. Views keep per-player flags under this index, which is why gaps are filled
// before the list gets longer.
int32_t NetworkManager::AllocateInitIndex()
{
    int32_t index = -1;
    for (size_t i = 0; i < m_UsedPlayerIndexes.size(); ++i)
        if (!m_UsedPlayerIndexes[i])
        {
            index = static_cast<int32_t>(i);
            break;
        }
    const bool grew = index < 0;
    if (grew)
    {
        index = static_cast<int32_t>(m_UsedPlayerIndexes.size());
        m_UsedPlayerIndexes.push_back(false);
    }
    m_UsedPlayerIndexes[index] = true;
    for (int32_t instanceID : std::vector<int32_t>(m_AllViews))
        if (NetworkView* view = NetworkView::FindByInstanceID(instanceID))
        {
            // A reused index still carries the flags of the player who left. Unless they are
            // cleared, the newcomer would count as having the initial state already.
            if (!grew)
                view->SetInitialStateSent(index, false);
            view->SetScope(index, true);
        }
    return index;
}

// [SECTION] departures

void NetworkManager::HandleDisconnection(const SystemAddress& sender, uint8_t code)
{
    // Connections to the services end here as well, so they are sorted out first; what is left is
    // a client leaving this server or the server leaving this client.
    if (sender == m_ConnectionTesterAddress)
        return;
    // A server that switched to another master server or facilitator closed the old connection
    // itself, so its end is neither a lost client nor a reason to reconnect.
    if (IsServer() && (sender == m_PreviousMasterServerAddress || sender == m_PreviousFacilitatorAddress))
        return;
    // A server needs the facilitator for as long as clients may want to reach it, so the
    // connection is requested again.
    if (sender == m_FacilitatorAddress && IsServer())
    {
        if (m_Peer->Connect(sender.ToString(false).c_str(), sender.port, nullptr, 0, 0, 12, 500))
            WriteLogEntry("Connection lost to NAT facilitator, reconnecting.\n", 0, "", 0, kLogModeLog, 0, 0);
        else
            NetworkError(nullptr, "Failed to reconnect to NAT facilitator at %s\n", sender.ToString(true).c_str());
        return;
    }
    if (sender == m_ProxyAddress)
    {
        NetworkLog(nullptr, "Lost connection to proxy server at %s", sender.ToString(true).c_str());
        if (IsClient())
            SendNetworkEventToAll(kOnDisconnectedFromServerMessage, code);
        return;
    }
    if (IsServer())
    {
        NetworkInfo(nullptr, "A client has disconnected from this server. Player ID %d, IP %s",
                    GetPlayerIDForAddress(sender), sender.ToString(true).c_str());
        ClientDisconnected(sender);
        return;
    }
    WriteLogEntry("The server has disconnected from the client. Most likely the server has shut down.", 0, "", 0,
                  kLogModeLog, 0, 0);
    // The event precedes the reset, so the peer type and the server's record are still there when
    // it is sent. The kit's peer stays active; the next start call notices that and runs the full
    // Disconnect.
    SendNetworkEventToAll(kOnDisconnectedFromServerMessage, code);
    m_PeerType = kNetworkPeerNone;
    m_Players.clear();
}

void NetworkManager::ClientDisconnected(const SystemAddress& sender)
{
    PlayerRecord* record = FindPlayerRecord(sender);
    if (record == nullptr)
    {
        NetworkError(nullptr, "A client which was not in the connected player list disconnected. ???");
        return;
    }
    // The record stays in the list during the event, marked as disconnected, so scripts can still
    // look up the player who left.
    record->disconnected = true;
    SendNetworkEventToAll(kOnPlayerDisconnectedMessage, record->playerID);
    // Searched again by address instead of using the pointer: the event may have led to changes in
    // m_Players, which would leave the pointer invalid.
    for (auto it = m_Players.begin(); it != m_Players.end(); ++it)
        if (it->address == sender)
        {
            // The range check covers an index list that was emptied in the meantime. Freeing the
            // index lets AllocateInitIndex give it to the next client.
            if (it->index >= 0 && static_cast<size_t>(it->index) < m_UsedPlayerIndexes.size())
                m_UsedPlayerIndexes[it->index] = false;
            m_Players.erase(it);
            break;
        }
}

// [SECTION] state messages

void NetworkManager::ReceiveStateUpdate(const SystemAddress& sender)
{
    // The stream holds an optional ID_TIMESTAMP with 64 bits of milliseconds, the message
    // identifier, the compact view ID and then the view's state. The reads have to keep this
    // order.
    uint8_t identifier = 0;
    m_Scratch->Read(identifier);
    // Stays -1 when the message carries no timestamp. Otherwise the milliseconds become seconds:
    // 2500 gives 2.5.
    double timeStamp = -1.0;
    if (identifier == tavix::net::ID_TIMESTAMP)
    {
        uint64_t milliseconds = 0;
        m_Scratch->Read(milliseconds);
        timeStamp = static_cast<double>(milliseconds) / 1000.0;
        m_Scratch->Read(identifier);
    }
    NetworkViewID viewID;
    viewID.ReadCompact(*m_Scratch);
    NetworkView* view = FindView(viewID);
    if (view == nullptr)
    {
        NetworkError(nullptr, "Received state update for view id' %s' but the NetworkView doesn't exist",
                     viewID.ToString().c_str());
        return;
    }
    const PlayerRecord* record = FindPlayerRecord(sender);
    const uint32_t group = view->GetGroup();
    // The receiver can switch off groups per player. As in SendStateOfSources, a group above 31
    // has no bit and must be caught before the shift.
    if (record == nullptr || group > 31 || (record->receiveGroups & (1u << group)) == 0)
    {
        NetworkInfo(view, "Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                    viewID.ToString().c_str(), static_cast<int32_t>(group));
        return;
    }
    if (IsClient())
    {
        // The owner's own state is the valid one; an update from outside would overwrite it with
        // older values.
        if (IsViewIDMine(viewID))
        {
            NetworkError(view, "State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        const SystemAddress expected = m_UseProxy ? m_ProxyAddress : m_ServerAddress;
        if (sender != expected)
        {
            NetworkError(view, "State update was received from someone else than the server. Packet was ignored. "
                               "Sender was %s",
                         sender.ToString(true).c_str());
            return;
        }
    }
    else if (IsServer() && m_Allocator.FindOwner(viewID) != record->playerID)
    {
        // A client may only drive the views it owns.
        NetworkError(view, "State update from player %d (%s) for view ID %s, which it does not own. Packet was "
                           "ignored.",
                     record->playerID, sender.ToString(true).c_str(), viewID.ToString().c_str());
        return;
    }
    NetworkMessageInfo info;
    info.timeStamp = timeStamp;
    info.sender = record->playerID;
    info.viewID = viewID;
    // The stream now stands at the first bit of the view's state. The identifier goes along so
    // that the view can tell an initial state from an update.
    view->ReceiveState(*m_Scratch, info, identifier);
}

// [SECTION] queries and lists

PlayerRecord* NetworkManager::FindPlayerRecord(const SystemAddress& address)
{
    // The pointer returned leads into the vector and is invalid after the next insertion or
    // removal. Relayed clients are found under their own address, not under the proxy's.
    for (PlayerRecord& record : m_Players)
        if (record.address == address)
            return &record;
    return nullptr;
}

// Returns -1 for an address without a record, which is also the value of a player ID not yet
// assigned.
int32_t NetworkManager::GetPlayerIDForAddress(const SystemAddress& address)
{
    const PlayerRecord* record = FindPlayerRecord(address);
    return record != nullptr ? record->playerID : -1;
}

// An unknown ID gives the default address, so callers can compare with SystemAddress() to notice
// it.
SystemAddress NetworkManager::GetAddressForPlayerID(int32_t playerID)
{
    for (const PlayerRecord& record : m_Players)
        if (record.playerID == playerID)
            return record.address;
    return SystemAddress();
}

bool NetworkManager::IsReceivingEnabled(const SystemAddress& address, uint32_t group)
{
    const PlayerRecord* record = FindPlayerRecord(address);
    // Unlike IsSendingEnabled, an unknown address is answered with false and no log line.
    return record != nullptr && group < 32 && (record->receiveGroups & (1u << group)) != 0;
}

bool NetworkManager::IsSendingEnabled(const SystemAddress& address, uint32_t group)
{
    const PlayerRecord* record = FindPlayerRecord(address);
    if (record == nullptr)
    {
        NetworkInfo(nullptr, "NetworkPlayer instance not found for address %s, probably not connected",
                    address.ToString(true).c_str());
        return false;
    }
    return group < 32 && (record->sendGroups & (1u << group)) != 0;
}

// Searches the source and non-source lists. A view that is registered in m_AllViews alone is not
// found. A miss is logged here even if the caller reports it as well.
NetworkView* NetworkManager::FindView(const NetworkViewID& viewID)
{
    for (const std::vector<int32_t>* list : {&m_Sources, &m_NonSources})
        for (int32_t instanceID : *list)
            if (NetworkView* view = NetworkView::FindByInstanceID(instanceID))
                if (view->GetViewID() == viewID)
                    return view;
    NetworkError(nullptr, "View ID %s not found during lookup. Strange behaviour may occur", viewID.ToString().c_str());
    return nullptr;
}

bool NetworkManager::IsViewIDMine(const NetworkViewID& viewID) const
{
    return m_Allocator.FindOwner(viewID) == m_PlayerID;
}

int32_t NetworkManager::GetViewIDOwner(const NetworkViewID& viewID) const
{
    return m_Allocator.FindOwner(viewID);
}

// One above the highest scene ID in use, so gaps are not filled: 3 and 7 give 8. Without scene
// views the result is 1, as number 0 counts as invalid in ValidateSceneViewID.
NetworkViewID NetworkManager::AllocateSceneViewID()
{
    uint32_t highest = 0;
    for (int32_t instanceID : m_AllViews)
        if (NetworkView* view = NetworkView::FindByInstanceID(instanceID))
            if (view->GetViewID().IsSceneID() && view->GetViewID().GetIDNumber() > highest)
                highest = view->GetViewID().GetIDNumber();
    return NetworkViewID::SceneID(highest + 1);
}

// Returns the ID unchanged if it is a scene ID, is not 0 and belongs to no other view; otherwise
// it returns a new one. excluded is the view being checked, which would otherwise count as a
// duplicate of itself.
NetworkViewID NetworkManager::ValidateSceneViewID(const NetworkViewID& viewID, NetworkView* excluded)
{
    bool taken = false;
    for (const std::vector<int32_t>* list : {&m_Sources, &m_NonSources})
        for (int32_t instanceID : *list)
            if (NetworkView* view = NetworkView::FindByInstanceID(instanceID))
                if (view != excluded && view->GetViewID() == viewID)
                    taken = true;
    if (viewID.IsSceneID() && viewID.GetIDNumber() != 0 && !taken)
        return viewID;
    const std::string text = FormatString("Fixing invalid scene view ID %s", viewID.ToString().c_str());
    WriteLogEntry(text.c_str(), 0, "", 0, kLogModeLog, 0, 0);
    return AllocateSceneViewID();
}

SystemAddress NetworkManager::GetOwnAddress() const
{
    return m_Peer->GetInternalID();
}

uint16_t NetworkManager::GetListenPort() const
{
    return m_Peer->IsActive() ? m_Peer->GetInternalID().port : 0;
}

int32_t NetworkManager::GetMaximumConnections() const
{
    return m_Peer->GetMaximumNumberOfPeers();
}

// The address is held twice, here and in the punchthrough client. Changes must go through this
// method or the two drift apart.
void NetworkManager::SetFacilitatorAddress(const SystemAddress& address)
{
    m_FacilitatorAddress = address;
    m_NATPunchthrough->SetFacilitator(address);
}

void NetworkManager::ChangeFacilitatorAddress(const SystemAddress& address)
{
    // Whether to follow is decided before the close: the network thread may finish the close before the peer is
    // asked again, and the answer would then depend on its timing.
    const bool connectedToOld = m_Peer->IsConnected(m_FacilitatorAddress);
    m_Peer->CloseConnection(m_FacilitatorAddress, true, 0, tavix::net::LOW_PRIORITY);
    // Remembered before the address is replaced, so that HandleDisconnection can recognise the old
    // facilitator when its connection ends.
    m_PreviousFacilitatorAddress = m_FacilitatorAddress;
    SetFacilitatorAddress(address);
    if (connectedToOld &&
        !m_Peer->Connect(address.ToString(false).c_str(), address.port, nullptr, 0, 0, 12, 500))
        NetworkError(nullptr, "Internal problem connecting to new facilitator address");
}

bool NetworkManager::HasIncomingPassword() const
{
    char password[256];
    // Goes in as the size of the buffer and comes back as the length of the password; 0 means none
    // is set.
    int length = sizeof(password);
    m_Peer->GetIncomingPassword(password, &length);
    return length > 0;
}

uint64_t NetworkManager::GetKitTime() const
{
    return tavix::net::GetTime();
}

// Removes the first match and stops. That is enough because the methods below remove an ID before
// they add it, so a list holds it at most once. An absent ID changes nothing.
void NetworkManager::RemoveFromList(std::vector<int32_t>& list, int32_t instanceID)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == instanceID)
        {
            list.erase(it);
            return;
        }
}

// Leaves the view in the source list alone. Clearing it from both lists first keeps it from being
// in two places or listed twice; a view that was already a source moves to the end.
void NetworkManager::AddSourceView(NetworkView& view)
{
    RemoveFromList(m_NonSources, view.GetInstanceID());
    RemoveFromList(m_Sources, view.GetInstanceID());
    m_Sources.push_back(view.GetInstanceID());
}

void NetworkManager::AddNonSourceView(NetworkView& view)
{
    RemoveFromList(m_Sources, view.GetInstanceID());
    RemoveFromList(m_NonSources, view.GetInstanceID());
    m_NonSources.push_back(view.GetInstanceID());
}

void NetworkManager::AddToAllViews(NetworkView& view)
{
    RemoveFromList(m_AllViews, view.GetInstanceID());
    m_AllViews.push_back(view.GetInstanceID());
}

// With alsoAllViews false the view stops taking part in state traffic but stays in m_AllViews,
// where AllocateSceneViewID still counts its ID.
void NetworkManager::RemoveFromViewLists(int32_t viewInstanceID, bool alsoAllViews)
{
    RemoveFromList(m_Sources, viewInstanceID);
    RemoveFromList(m_NonSources, viewInstanceID);
    if (alsoAllViews)
        RemoveFromList(m_AllViews, viewInstanceID);
}

// [SECTION] the player's calls

void UpdateNetworkManagers()
{
    // The network manager goes first: it receives the master server's packets and hands them on,
    // so the master server's update in the same frame already sees their effect.
    if (NetworkManager* manager = NetworkManager::Instance())
        manager->NetworkUpdate();
    if (MasterServerInterface* masterServer = MasterServerInterface::Instance())
        masterServer->Update();
}

void NetworkManagersOnQuit()
{
    // The order matters: the manager's Disconnect takes the host's row off the master server
    // through the interface, which therefore must not be reset before.
    if (NetworkManager* manager = NetworkManager::Instance())
        manager->OnQuit();
    if (MasterServerInterface* masterServer = MasterServerInterface::Instance())
        masterServer->OnQuit();
    // The URL loading ends with the process: a transfer still running would outlive the engine that reads it.
    iPhoneWWW::ReleasePendingConnections();
}
