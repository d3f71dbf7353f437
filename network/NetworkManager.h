// NetworkManager: the global manager of legacy multiplayer: the peer, the connected players, the network views and
// the view-ID allocator; receives and dispatches every message and sends the views' state each interval.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kits/net/SystemAddress.h"
#include "network/NetworkViewID.h"
#include "object/GameManager.h"
#include "object/PPtr.h"
#include "serialize/SerializeObject.h"

struct SenderFacts;
class ConnectionTester;
class GameObject;
class NetworkView;
class PingTime;
class Thread;
namespace tavix::net { class BitStream; class NatPunchthroughClient; class RakPeerInterface; struct Packet; struct RPCParameters; }

// An asset's GUID as four words; maps keyed by it order by the words as unsigned numbers, first word first.
struct AssetGUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    bool operator<(const AssetGUID& other) const
    {
        for (int i = 0; i < 4; ++i)
            if (data[i] != other.data[i])
                return data[i] < other.data[i];
        return false;
    }
    bool operator==(const AssetGUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] &&
               data[3] == other.data[3];
    }
    static const char* GetTypeString() { return "GUID"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data[0], "data[0]");
        transfer.Transfer(data[1], "data[1]");
        transfer.Transfer(data[2], "data[2]");
        transfer.Transfer(data[3], "data[3]");
    }
};

struct PlayerRecord
{
    int32_t playerID = 0;
    int32_t index = 0;           // server: into every view's initial-state and scope sets; 0 on a client
    tavix::net::SystemAddress address;  // the peer's own address, also when reached through the proxy
    uint32_t receiveGroups = ~0u;  // bit g: RPCs and state of group g are accepted from this player
    uint32_t sendGroups = ~0u;     // bit g: RPCs of group g go to this player
    bool disconnected = false;     // set while its departure is announced
    bool relayed = false;          // reached through the proxy
    std::string guidText;
    uint32_t ignoredMessages = 0;  // messages from it this peer did not act on; past a bound it is disconnected
    uint32_t requestedBatches = 0;  // view-ID batches it asked for after its initialisation
};

// One entry of the RPC buffer, replayed to every player who joins later.
struct BufferedRPC
{
    std::string name;
    NetworkViewID viewID;          // the all-zero ID for an instantiation
    int32_t playerID = 0;          // who sent it
    int32_t group = 0;             // of the view, 0-31
    std::vector<uint8_t> arguments;  // private copy of the argument bits
    uint32_t argumentBits = 0;
};

enum NetworkPeerType : int32_t
{
    kNetworkPeerNone = 0,
    kNetworkPeerServer = 1,
    kNetworkPeerClient = 2,
};

// What the manager reads from the player layer above it; both are installed by the executable's registration.
struct NetworkManagerHooks
{
    double (*realtimeSinceStartup)() = nullptr;  // seconds; the send interval runs on it
    bool (*quitRequested)() = nullptr;           // the input manager's should-quit flag
    int64_t (*wallClockSeconds)() = nullptr;     // the master server's registration and query times; time() unset
    // The addresses a registered host reports; GetLocalIPAddresses unset.
    int (*localIPAddresses)(char (&outAddresses)[160]) = nullptr;
};
void SetNetworkManagerHooks(const NetworkManagerHooks& hooks);
int64_t NetworkWallClockSeconds();
int NetworkLocalIPAddresses(char (&outAddresses)[160]);

class NetworkManager : public GlobalGameManager
{
    using Super = GlobalGameManager;

public:
    static constexpr int32_t kClassID = ClassIDs::NetworkManager;
    using PrefabMap = std::map<AssetGUID, PPtr<GameObject>>;

    NetworkManager(MemoryLabel label, ObjectCreationMode mode);
    ~NetworkManager() override;
    int32_t GetClassID() const override { return ClassIDs::NetworkManager; }
    // Rebuilds the prefab-to-GUID map.
    void OnAfterLoad(int32_t mode) override;
    void OnQuit() override;
    void Update() override { NetworkUpdate(); }
    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();

    // The manager in slot 13, or none.
    static NetworkManager* Instance();

    void NetworkUpdate();
    // One received packet: its identifier (byte 9 behind a time stamp of at least 10 bytes), then ProcessPacket.
    void DispatchPacket(tavix::net::Packet& packet);
    // Acts on the packet DispatchPacket is handling; nothing outside it. Each identifier is checked against its
    // row of the trust table first: a sender the row does not allow is a rule breaker and is disconnected.
    void ProcessPacket(uint8_t identifier);
    // Whether an internal RPC's sender and this peer fit its row; a rule breaker is disconnected.
    bool AcceptsInternalRPC(const tavix::net::RPCParameters& call);
    // Closes a rule breaker's connection with one log line and drops its player record; what it sent before the
    // close took effect is dropped unread.
    void CloseRuleBreaker(const tavix::net::SystemAddress& sender, const std::string& line);
    // Messages a player may send now and then without effect (a repeated registration) before it counts as a
    // flood and is disconnected.
    static constexpr uint32_t kMaxIgnoredMessagesPerPlayer = 16;
    // View-ID batches (of 50 IDs each) a player may ask for besides those of its initialisation; a player asking for
    // more is flooding the server's allocator and is disconnected.
    static constexpr uint32_t kMaxRequestedBatchesPerPlayer = 1024;
    // Messages dropped unread because their sender had been disconnected as a rule breaker.
    uint64_t GetDroppedFromClosedPeers() const { return droppedFromClosedPeers; }

    // Starting and ending a game. A server listens on the port (bindHost empty: every local address) for at
    // most maxConnections clients; a client starts on any port and connects.
    bool StartServer(uint16_t port, uint16_t maxConnections, const std::string& incomingPassword,
                     const std::string& bindHost = "");
    // 0, or -3 when the peer refused the connect, -4 when it could not start.
    int32_t StartClient(const std::string& host, uint16_t port, const std::string& password,
                        const std::string& bindHost = "");
    // 0 or -3 (direct connect refused).
    int32_t ConnectTo(const std::string& host, uint16_t port, const std::string& password);
    void Disconnect(uint32_t timeoutMs, bool resetParameters);

    // Queries.
    bool IsServer() const { return m_PeerType == kNetworkPeerServer; }
    bool IsClient() const { return m_PeerType == kNetworkPeerClient; }
    int32_t GetPeerType() const { return m_PeerType; }
    int32_t GetPlayerID() const { return m_PlayerID; }
    int32_t GetPlayerCount() const { return static_cast<int32_t>(m_Players.size()); }
    PlayerRecord* FindPlayerRecord(const tavix::net::SystemAddress& address);
    int32_t GetPlayerIDForAddress(const tavix::net::SystemAddress& address);
    tavix::net::SystemAddress GetAddressForPlayerID(int32_t playerID);
    std::vector<PlayerRecord> GetPlayerRecords() const { return m_Players; }
    bool IsReceivingEnabled(const tavix::net::SystemAddress& address, uint32_t group);
    bool IsSendingEnabled(const tavix::net::SystemAddress& address, uint32_t group);
    NetworkView* FindView(const NetworkViewID& viewID);
    bool IsViewIDMine(const NetworkViewID& viewID) const;
    int32_t GetViewIDOwner(const NetworkViewID& viewID) const;
    NetworkViewID AllocateSceneViewID();
    NetworkViewID ValidateSceneViewID(const NetworkViewID& viewID, NetworkView* excluded);
    tavix::net::SystemAddress GetOwnAddress() const;
    uint16_t GetListenPort() const;
    bool HasIncomingPassword() const;
    // The connections the peer was started for.
    int32_t GetMaximumConnections() const;
    int32_t GetUseNAT() const { return m_UseNAT; }
    void SetUseNAT(int32_t useNAT) { m_UseNAT = useNAT; }
    const tavix::net::SystemAddress& GetFacilitatorAddress() const { return m_FacilitatorAddress; }
    const tavix::net::SystemAddress& GetPreviousFacilitatorAddress() const { return m_PreviousFacilitatorAddress; }
    const tavix::net::SystemAddress& GetPreviousMasterServerAddress() const { return m_PreviousMasterServerAddress; }
    void SetFacilitatorAddress(const tavix::net::SystemAddress& address);
    // Leaves the current facilitator for another; reconnects when the peer was connected to the old one.
    void ChangeFacilitatorAddress(const tavix::net::SystemAddress& address);
    // Remembers the master server's previous address, whose departure a server then ignores.
    void SetMasterServerAddress(const tavix::net::SystemAddress& address) { m_PreviousMasterServerAddress = address; }

    // [SECTION] NAT punch-through, the proxy and the connection test (NetworkManagerNAT.cpp)
    // The settings the operations that start these fill; each kept until quit.
    void SetUseProxy(bool useProxy) { m_UseProxy = useProxy; }
    void SetProxyAddress(const tavix::net::SystemAddress& address) { m_ProxyAddress = address; }
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    // The host name an unresolved proxy address is looked up from; empty: none.
    void SetProxyHostName(const std::string& host) { m_ProxyHostName = host; }
    uint16_t GetRelayPort() const { return m_RelayPort; }
    void SetConnectionTesterAddress(const tavix::net::SystemAddress& address) { m_ConnectionTesterAddress = address; }
    const tavix::net::SystemAddress& GetConnectionTesterAddress() const { return m_ConnectionTesterAddress; }
    // Creates the tester (kind 1: NAT type, other positive: public address) and connects it; false when its peer
    // cannot start.
    bool StartConnectionTest(int32_t kind);
    ConnectionTester* GetConnectionTester() const { return m_ConnectionTester.get(); }
    int32_t GetTesterStatus() const { return m_TesterStatus; }
    // Punch-through: the plug-in on the game's peer and the server to reach through the facilitator.
    void AttachNATPunchthroughClient();
    void DetachNATPunchthroughClient();
    bool IsNATPunchthroughClientAttached() const;
    void SetNATTargetGUID(uint64_t guid) { m_NATTargetGUID = guid; }
    // Pings the target's internal addresses; the first pong connects, no pong within 5 seconds fails with -5.
    void BeginInternalNATConnect(const std::vector<std::string>& hosts, uint16_t port, const std::string& password);
    bool IsNATConnectPending() const { return m_NATConnectPending; }
    tavix::net::RakPeerInterface* GetPeer() const { return m_Peer; }
    const tavix::net::SystemAddress& GetServerAddress() const { return m_ServerAddress; }
    const tavix::net::SystemAddress& GetProxyAddress() const { return m_ProxyAddress; }
    bool GetUseProxy() const { return m_UseProxy; }
    uint32_t GetLevelPrefix() const { return m_LevelPrefix; }
    void SetLevelPrefix(uint32_t prefix) { m_LevelPrefix = prefix; }
    const NetworkViewIDAllocator& GetViewIDAllocator() const { return m_Allocator; }
    // The per-player index bitset's size in bits.
    uint32_t GetPlayerIndexBitCount() const { return static_cast<uint32_t>(m_UsedPlayerIndexes.size()); }
    uint32_t GetSendEnabledGroupMask() const { return m_SendEnabledGroups; }
    void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }
    bool GetMessageQueueRunning() const { return m_MessageQueueRunning; }
    int32_t GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int32_t level) { m_DebugLevel = level; }
    float GetSendRate() const { return m_Sendrate; }
    void SetSendRate(float rate) { m_Sendrate = rate; }
    uint64_t GetKitTime() const;

    // The view lists hold instance IDs, looked up again before each call.
    void AddSourceView(NetworkView& view);
    void AddNonSourceView(NetworkView& view);
    void AddToAllViews(NetworkView& view);
    // By instance ID: a view being destroyed has already given its ID up.
    void RemoveFromViewLists(int32_t viewInstanceID, bool alsoAllViews);
    const std::vector<int32_t>& GetSourceViews() const { return m_Sources; }
    const std::vector<int32_t>& GetNonSourceViews() const { return m_NonSources; }
    const std::vector<int32_t>& GetAllViews() const { return m_AllViews; }

    // Takes one reference to the ping; the frame hands it to the ping worker, one ping at a time.
    void QueuePing(PingTime& ping);
    size_t GetQueuedPingCount() const { return m_PingQueue.size(); }
    bool IsPingWorkerRunning() const;

    // [SECTION] RPCs: relay, buffer, instantiation and destruction (NetworkManagerRPC.cpp)
    // A player's share of the RPC buffer; a buffered call beyond either bound is refused.
    static constexpr uint32_t kMaxBufferedRPCsPerPlayer = 256;
    static constexpr uint32_t kMaxBufferedRPCBytesPerPlayer = 32 * 1024;
    // Every RPC the manager sends goes reliable ordered on channel 0.
    bool RegisterRPC(const char* name, void (*handler)(tavix::net::RPCParameters*));
    // The server's part of a received RPC (mode: target bits, 4 buffered): forwards modes 1 and 2 to the others
    // and buffers buffered calls. False when a buffered call was refused: then nothing was forwarded either.
    bool RelayRPC(const char* name, uint8_t mode, const NetworkViewID& viewID, uint32_t group, uint64_t timeStampMs,
                  const tavix::net::SystemAddress& sender, const tavix::net::BitStream& arguments);
    void BroadcastRPC(const char* name, const tavix::net::BitStream& arguments, int priority,
                      const tavix::net::SystemAddress& excluded, const uint64_t* timeStampMs, uint32_t group);
    void SendRPCToPlayer(const char* name, const tavix::net::BitStream& arguments, int32_t playerID);
    void AddBufferedRPC(const char* name, int32_t playerID, const NetworkViewID& viewID, uint32_t group,
                        const tavix::net::BitStream& arguments);
    // Whether the player's share of the buffer takes one more call of that many argument bits; logs a refusal.
    bool CanBufferRPC(const char* name, int32_t playerID, const tavix::net::SystemAddress& sender, uint32_t bits);
    void SendBufferedRPCs(const PlayerRecord& player);
    // A client asks the server (message 130); any other peer removes from its own buffer the entries of that player
    // (-1 any), that view (the all-zero ID any) and a group in the mask.
    void RemoveRPCs(int32_t playerID, const NetworkViewID& viewID, uint32_t groupMask);
    const std::vector<BufferedRPC>& GetBufferedRPCs() const { return m_BufferedRPCs; }
    // The clone, or none.
    Object* NetworkInstantiateReceived(tavix::net::BitStream& arguments, const tavix::net::SystemAddress& sender,
                                       uint64_t timeStampMs);
    // Gives the network views of the hierarchy, depth first, the IDs in order.
    void AssignViewIDs(GameObject& root, const std::vector<NetworkViewID>& viewIDs);
    void SendOnNetworkInstantiate(InstanceID rootID, const NetworkMessageInfo& info);

    // The four internal RPCs' handlers on this manager.
    void ReceiveInstantiateRPC(tavix::net::RPCParameters& call);
    void ReceiveDestroyRPC(tavix::net::RPCParameters& call);
    void ReceiveRequestViewIDBatchRPC(tavix::net::RPCParameters& call);
    void ReceiveViewIDBatchRPC(tavix::net::RPCParameters& call);

    PrefabMap m_AssetToPrefab;
    std::map<int32_t, AssetGUID> m_PrefabToAsset;  // prefab instance ID to GUID, rebuilt on load

private:
    void ConnectionAccepted(const tavix::net::SystemAddress& sender);
    void RegisterNewClient(const tavix::net::SystemAddress& sender, const tavix::net::SystemAddress* relayed);
    void CompleteClientInit(const tavix::net::SystemAddress& sender);
    int32_t AllocateInitIndex();
    void HandleDisconnection(const tavix::net::SystemAddress& sender, uint8_t code);
    void ClientDisconnected(const tavix::net::SystemAddress& sender);
    void ReceiveStateUpdate(const tavix::net::SystemAddress& sender);
    void SendStateOfSources();
    // Copies the current packet into the scratch stream.
    void CopyPacketToScratch();
    void RemoveFromList(std::vector<int32_t>& list, int32_t instanceID);
    void ReceiveRemoveRPCs(const tavix::net::SystemAddress& sender);
    void RemoveBufferedRPCs(int32_t playerID, const NetworkViewID& viewID, uint32_t groupMask);
    void RegisterInternalRPCs();
    void ProcessNATResult(uint8_t identifier);
    void ProcessRelayedMessage();
    void ProcessProxyInitReply();
    void RegisterWithProxy(const tavix::net::SystemAddress& proxy);
    void SendProxiedClientInit(const tavix::net::SystemAddress& proxy);
    void CheckNATConnectTimeout();
    SenderFacts FactsAbout(const tavix::net::SystemAddress& sender, bool fromKit);
    bool IsClosedPeer(const tavix::net::SystemAddress& sender) const;
    void NoteIgnoredMessage(const tavix::net::SystemAddress& sender);

    int32_t m_DebugLevel = 0;
    float m_Sendrate = 15.0f;

    bool m_MessageQueueRunning = true;
    double m_LastSendTime = -1.0;
    int32_t m_PeerType = kNetworkPeerNone;
    int32_t m_PlayerID = -1;
    int32_t m_HighestPlayerID = 0;
    uint32_t m_MinimumViewIDs = NetworkViewIDAllocator::kDefaultMinimumAvailable;
    uint32_t m_LevelPrefix = 0;
    tavix::net::RakPeerInterface* m_Peer = nullptr;   // owned
    tavix::net::Packet* m_Packet = nullptr;           // the packet being processed; the peer owns it
    tavix::net::BitStream* m_Scratch = nullptr;       // owned
    tavix::net::SystemAddress m_ServerAddress;
    std::string m_ConnectPassword;
    std::vector<PlayerRecord> m_Players;
    std::vector<int32_t> m_Sources;
    std::vector<int32_t> m_NonSources;
    std::vector<int32_t> m_AllViews;
    uint32_t m_SendEnabledGroups = 0;
    std::vector<bool> m_UsedPlayerIndexes;  // grows in 64-bit steps of storage; size is the bit count
    NetworkViewIDAllocator m_Allocator;
    tavix::net::SystemAddress m_FacilitatorAddress;
    tavix::net::SystemAddress m_PreviousFacilitatorAddress;
    tavix::net::SystemAddress m_PreviousMasterServerAddress;
    tavix::net::SystemAddress m_ConnectionTesterAddress;
    tavix::net::SystemAddress m_ProxyAddress;
    bool m_UseProxy = false;
    bool m_NATConnectPending = false;
    int32_t m_UseNAT = 0;
    int32_t m_TesterStatus = -1;
    std::string m_ProxyPassword;
    std::string m_ProxyHostName;
    uint16_t m_RelayPort = 0;
    uint64_t m_NATTargetGUID = ~0ull;
    int64_t m_NATConnectStartTime = 0;
    std::unique_ptr<tavix::net::NatPunchthroughClient> m_NATPunchthrough;
    std::unique_ptr<ConnectionTester> m_ConnectionTester;
    std::vector<BufferedRPC> m_BufferedRPCs;  // oldest first
    std::deque<PingTime*> m_PingQueue;  // one reference each
    std::unique_ptr<Thread> m_PingWorker;
    static constexpr size_t kMaxClosedPeers = 256;
    std::vector<tavix::net::SystemAddress> closedPeers;  // rule breakers whose close is under way, oldest first
    uint64_t droppedFromClosedPeers = 0;
};

// Log lines under the debug level: errors unless it is below 0, informational lines from 1, detail from 2.
void NetworkError(const Object* object, const char* format, ...) __attribute__((format(printf, 2, 3)));
void NetworkErrorOnObject(const Object* object, const char* format, ...) __attribute__((format(printf, 2, 3)));
void NetworkInfo(const Object* object, const char* format, ...) __attribute__((format(printf, 2, 3)));
void NetworkLog(const Object* object, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The player's frame and quit calls for the network managers of slots 13 and 14.
void UpdateNetworkManagers();
void NetworkManagersOnQuit();
