// RakPeer: the peer behind RakPeerInterface, over ENet. Each peer services its host on a thread of its own; the
// caller's thread and that thread meet only in the locked command and message queues and the connection list.
//
// [SECTION] helpers       [SECTION] the peer's state       [SECTION] caller-side operations
// [SECTION] the service thread: commands, transport events, handshake, deadlines
#include "kits/net/BitStream.h"
#include "kits/net/KitFrames.h"
#include "kits/net/MessageIdentifiers.h"
#include "kits/net/RakPeerInterface.h"
#include "kits/net/TransportScan.h"

#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include <arpa/inet.h>

namespace tavix::net {

// [SECTION] helpers
namespace {

// Runs a peer over an ENet host. Startup opens the socket and starts the service thread; Connect,
// Send and CloseConnection then only queue commands, which that thread carries out between rounds
// of transport events. Once ENet has connected two hosts, the client sends a Hello, the server
// answers with Accept or Reject, and messages pass only after an Accept. Outcomes and messages
// come back through one queue that Receive empties, showing them to the plug-ins and running
// remote calls on the caller's thread. The connection slots belong to the service thread; the
// caller sees a published copy.
constexpr uint8_t kControlChannel = kNumberOfOrderedStreams;  // the handshake's channel, after the callers' 32
constexpr size_t kChannelCount = kNumberOfOrderedStreams + 1;
constexpr enet_uint32 kNotifyData = 1;  // rides on a graceful disconnect: the other side closed with notify
constexpr size_t kSpareTransportSlots = 8;  // so a full peer can still answer "no free connections"
std::atomic<SendObserver> gSendObserver{nullptr};

void InitializeTransportOnce() {
    // enet_initialize has to run before a host is created, and once is enough however many peers
    // start.
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
}

uint64_t NewGUID() {
    std::random_device device;
    uint64_t guid;
    // Draws again on all ones, which is the mark of an unassigned GUID.
    do guid = (static_cast<uint64_t>(device()) << 32) ^ device();
    while (guid == UNASSIGNED_RAKNET_GUID.g);
    return guid;
}

// Both sides hold the IPv4 word in network order, so it is copied as it is. systemIndex keeps its
// default until AddConnection gives the address a slot.
SystemAddress FromTransport(const ENetAddress& address) {
    SystemAddress result;
    result.binaryAddress = address.host;
    result.port = address.port;
    return result;
}

bool PasswordsMatch(const std::string& expected, const std::string& given) {
    // Runs over the whole text whatever matches, so the time taken does not tell how much of a guess was right.
    unsigned difference = expected.size() == given.size() ? 0u : 1u;
    for (size_t i = 0; i < expected.size(); ++i) difference |= static_cast<unsigned>(expected[i] ^ (i < given.size() ? given[i] : 0));
    return difference == 0;
}

bool IsRPCMessage(const uint8_t* data, uint32_t length) {
    // Behind a time stamp the identifier sits at byte 9, after the stamp's identifier and 8 bytes
    // of time, so 10 bytes are the least.
    return (length >= 1 && data[0] == ID_RPC) || (length >= 10 && data[0] == ID_TIMESTAMP && data[9] == ID_RPC);
}

// The result goes back through FreePacket, which runs the destructor by hand to match the
// construction in place. data points just behind the Packet and must never be freed by itself.
Packet* NewPacket(const SystemAddress& from, RakNetGUID guid, const uint8_t* data, size_t length) {
    // One block: the packet, then its bytes.
    auto* packet = static_cast<Packet*>(std::malloc(sizeof(Packet) + length));
    new (packet) Packet{};
    packet->systemAddress = from;
    packet->guid = guid;
    packet->length = static_cast<uint32_t>(length);
    packet->bitSize = static_cast<uint32_t>(length * 8);
    packet->data = reinterpret_cast<uint8_t*>(packet + 1);
    if (length > 0) std::memcpy(packet->data, data, length);
    return packet;
}

void FreePacket(Packet* packet) {
    if (packet == nullptr) return;
    packet->~Packet();
    std::free(packet);
}

// False when the name is missing, empty or above the limit.
bool EncodeCall(const char* uniqueID, const BitStream* parameters, const RakNetTime* timestamp,
                std::vector<uint8_t>& outBytes) {
    if (uniqueID == nullptr) return false;
    // Looks at one byte more than the limit: a name of 300 bytes counts as 256 and
    // EncodeRPCMessage refuses it, while the scan goes no further.
    const size_t length = strnlen(uniqueID, kMaximumRPCNameLength + 1);
    return EncodeRPCMessage(std::string(uniqueID, length), parameters ? parameters->GetData() : nullptr,
                            parameters ? parameters->GetNumberOfBitsUsed() : 0, timestamp, outBytes);
}

// Whatever is not one of the two unreliable kinds goes out reliable and ordered. ENet also sends
// an unreliable message reliably once it has to split it into fragments, because the flag for
// unreliable fragments is not set here.
enet_uint32 TransportFlags(PacketReliability reliability) {
    switch (reliability) {
        case UNRELIABLE: return ENET_PACKET_FLAG_UNSEQUENCED;
        case UNRELIABLE_SEQUENCED: return 0;  // the transport drops what arrives older than the newest
        default: return ENET_PACKET_FLAG_RELIABLE;  // reliable messages keep their order on their channel
    }
}

// A request copied out of the caller's call so the service thread can run it later. The kind
// decides which fields count: Connect uses the password, attempts and interval, Send the bytes,
// channel and reliability.
struct Command {
    enum class Kind { Connect, Send, Close, Ping } kind = Kind::Send;
    SystemAddress address;
    // With broadcast set, address names the one connection to leave out instead of the target.
    bool broadcast = false;
    bool notify = false;  // Close: with a notice; Ping: answered only while accepting connections
    std::vector<uint8_t> bytes;
    uint8_t channel = 0;
    PacketReliability reliability = RELIABLE_ORDERED;
    std::string password;
    unsigned attempts = 0;
    unsigned intervalMs = 0;
};

// One remote peer as the service thread sees it. An incoming connection begins half-open and
// becomes connected when its Hello is accepted; an outgoing one does so when the Accept arrives.
// While peer is set, peer->data points back here, so the two pointers must be cleared together.
struct Connection {
    ENetPeer* peer = nullptr;  // null between attempts of an outgoing connection
    SystemAddress address;
    RakNetGUID guid;
    bool outgoing = false;
    bool connected = false;
    bool closing = false;      // we closed it; its end produces no message
    RakNetTime deadline = 0;   // of the current attempt or of the hello
    unsigned attemptsLeft = 0;
    unsigned intervalMs = 0;
    std::string password;
};

// [SECTION] the peer's state
class RakPeer final : public RakPeerInterface {
public:
    // Plug-ins outlive the peer they were attached to; each hears it go so none keeps the pointer.
    ~RakPeer() override {
        // With a block time of 0 the other sides get no notice; call Shutdown with a time first if
        // they should.
        Shutdown(0, 0, LOW_PRIORITY);
        while (!plugins.empty()) DetachPlugin(plugins.back());
    }

    bool Startup(uint16_t maxConnections, int threadSleepTimerMs, const SocketDescriptor* socketDescriptors,
                 unsigned socketDescriptorCount, int threadPriority) override;
    void Shutdown(uint32_t blockDurationMs, uint8_t orderingChannel, PacketPriority priority) override;
    bool IsActive() const override { return active.load(); }

    bool Connect(const char* host, uint16_t remotePort, const char* passwordData, int passwordDataLength,
                 unsigned connectionSocketIndex, unsigned attemptCount, unsigned attemptIntervalMs,
                 uint32_t timeoutTime) override;
    bool Ping(const char* host, uint16_t remotePort, bool onlyReplyOnAcceptingConnections) override;
    void CloseConnection(const SystemAddress& target, bool notify, uint8_t, PacketPriority) override;
    bool IsConnected(const SystemAddress& address) const override;
    uint16_t NumberOfConnections() const override;
    uint16_t GetMaximumNumberOfPeers() const override { return maximumConnections; }
    SystemAddress GetInternalID(const SystemAddress&) const override { return boundAddress; }
    RakNetGUID GetMyGUID() const override { return myGUID; }
    RakNetGUID GetGuidFromSystemAddress(const SystemAddress& address) const override;
    void SetOccasionalPing(bool doPing) override { occasionalPing = doPing; }
    void DisableSecurity() override {}
    void SetTimeoutTime(uint32_t timeMs) override { timeoutMs.store(timeMs); }
    void SetHelloWaitTime(uint32_t timeMs) override { helloWaitMs.store(timeMs); }
    void SetIncomingPassword(const char* passwordData, int passwordDataLength) override;
    void GetIncomingPassword(char* passwordData, int* passwordDataLength) override;
    void AddToBanList(const char* ip) override;
    void RemoveFromBanList(const char* ip) override;
    bool IsBanned(const char* ip) const override;

    bool Send(const BitStream* bitStream, PacketPriority priority, PacketReliability reliability, char channel,
              const SystemAddress& address, bool broadcast) override;
    bool Send(const char* data, int length, PacketPriority priority, PacketReliability reliability, char channel,
              const SystemAddress& address, bool broadcast) override;
    Packet* Receive() override { return NextPacket(true); }
    Packet* ReceiveIgnoreRPC() override { return NextPacket(false); }
    void DeallocatePacket(Packet* packet) override { FreePacket(packet); }

    bool RegisterAsRemoteProcedureCall(const char* uniqueID, RPCFunction functionPointer) override;
    void UnregisterAsRemoteProcedureCall(const char* uniqueID) override;
    bool RPC(const char* uniqueID, const BitStream* parameters, PacketPriority priority, PacketReliability reliability,
             char channel, const SystemAddress& address, bool broadcast, RakNetTime* includedTimestamp) override;
    bool RPC(const char* uniqueID, const BitStream* parameters, PacketPriority priority, PacketReliability reliability,
             char channel, const SystemAddress& proxyAddress, const SystemAddress& finalTarget,
             RakNetTime* includedTimestamp) override;
    const char* HandleRPCPacket(const char* data, int length, const SystemAddress& sender) override;

    void AttachPlugin(PluginInterface2* plugin) override;
    void DetachPlugin(PluginInterface2* plugin) override;
    RakNetStatistics GetStatistics() const override;

private:
    // The part of a connection the caller's thread may read. It is a copy, so the service thread
    // can change its slots without the lock.
    struct PublishedConnection {
        SystemAddress address;
        RakNetGUID guid;
    };

    Packet* NextPacket(bool runRPCs);
    void Enqueue(Command command);
    bool SendBytes(std::vector<uint8_t> bytes, PacketReliability reliability, char channel,
                   const SystemAddress& address, bool broadcast);

    // Service thread only.
    void ServiceLoop();
    void RunCommands();
    void RunConnect(const Command& command);
    void RunSend(const Command& command);
    void RunClose(const Command& command);
    void RunPing(const Command& command);
    void SendUnconnected(const SystemAddress& to, const UnconnectedFrame& frame);
    bool HandleUnconnected(const uint8_t* datagram, size_t length, const ENetAddress& from);
    void HandleEvent(const ENetEvent& event);
    void HandleControlFrame(Connection& connection, const uint8_t* data, size_t length);
    void HandleHello(Connection& connection, const ControlFrame& hello);
    void CheckDeadlines();
    void ApplyTimeout(ENetPeer* peer);
    bool StartAttempt(Connection& connection);
    Connection* FindByPeer(ENetPeer* peer);
    size_t ConnectedCount() const;
    Connection* FindByAddress(const SystemAddress& address);
    Connection& AddConnection(const SystemAddress& address);
    void RemoveConnection(Connection& connection);
    void SendControl(ENetPeer* peer, const ControlFrame& frame);
    size_t HalfOpenCount(uint32_t binaryAddress) const;
    void CloseHalfOpen(ENetPeer* peer);
    void PushMessage(const Connection& from, uint8_t identifier);
    void PushPacket(Packet* packet);
    void Publish();
    void CloseAll(uint32_t blockDurationMs);
    void CountOversizeMessages(const uint8_t* datagram, size_t length, const ENetAddress& from);

public:
    static int ENET_CALLBACK InterceptDatagram(ENetHost* host, ENetEvent* event);

private:

    // Fixed while active.
    ENetHost* host = nullptr;
    uint16_t maximumConnections = 0;
    int sleepMs = 30;
    // Read back from the socket after binding, so it holds the real port when port 0 was asked
    // for.
    SystemAddress boundAddress;
    RakNetGUID myGUID;
    std::thread thread;
    std::atomic<bool> active{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<uint32_t> shutdownBlockMs{0};
    std::atomic<uint32_t> timeoutMs{kDefaultTimeoutMilliseconds};
    std::atomic<uint32_t> helloWaitMs{kDefaultHelloWaitMilliseconds};
    std::atomic<bool> occasionalPing{false};

    // Guarded by lock: shared by the caller's thread and the service thread.
    mutable std::mutex lock;
    // Run in the order they were queued, so a Send queued before a Close still goes first.
    std::deque<Command> commands;
    // Owns its packets until NextPacket takes one out; Shutdown frees the rest.
    std::deque<Packet*> incoming;
    std::vector<PublishedConnection> published;
    std::string incomingPassword;
    std::vector<uint32_t> bannedAddresses;  // IPv4 words, network order
    RakNetStatistics statistics;

    // The caller's thread only.
    std::map<std::string, RPCFunction> procedures;
    // Holds the text HandleRPCPacket returns a pointer to, so the next failed call overwrites it.
    std::string rpcError;
    // Not owned. The order of attachment is the order in which the plug-ins see a message.
    std::vector<PluginInterface2*> plugins;

    // The service thread only.
    std::vector<std::unique_ptr<Connection>> slots;  // the slot number is the address's index
    // The time-out last given to the transport peers; ServiceLoop compares it with timeoutMs to
    // notice a change.
    uint32_t appliedTimeoutMs = 0;
    // Oversize messages already counted: sender address, port, channel, first sequence number.
    std::set<std::tuple<uint32_t, uint16_t, uint8_t, uint16_t>> countedOversize;
};

// The peer whose host the calling thread services; the transport's datagram hook has no user pointer.
thread_local RakPeer* tServicingPeer = nullptr;

// [SECTION] caller-side operations

bool RakPeer::Startup(uint16_t maxConnections, int threadSleepTimerMs, const SocketDescriptor* socketDescriptors,
                      unsigned socketDescriptorCount, int) {
    // A peer that is already running keeps its settings; the new arguments are ignored and the
    // call still succeeds.
    if (active.load()) return true;
    if (maxConnections == 0 || socketDescriptors == nullptr || socketDescriptorCount == 0) return false;
    InitializeTransportOnce();
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = socketDescriptors[0].port;
    const SocketDescriptor& descriptor = socketDescriptors[0];
    const size_t hostLength = strnlen(descriptor.hostAddress, sizeof descriptor.hostAddress);
    if (hostLength == sizeof descriptor.hostAddress) return false;  // no terminator within 32 bytes
    if (hostLength > 0) {
        SystemAddress parsed;
        if (!parsed.SetBinaryAddress(descriptor.hostAddress)) return false;
        address.host = parsed.binaryAddress;
    }
    // Asks for 8 slots beyond maxConnections, so 32 connections give 40 ENet peers. ENet allows at
    // most 4095 peers in a host, so maxConnections above 4087 fails here.
    host = enet_host_create(&address, maxConnections + kSpareTransportSlots, kChannelCount, 0, 0);
    if (host == nullptr) return false;
    // The transport refuses larger messages when their first fragment arrives, before it allocates them.
    host->maximumPacketSize = kMaximumMessageBytes;
    host->intercept = &RakPeer::InterceptDatagram;
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    boundAddress = FromTransport(bound);
    maximumConnections = maxConnections;
    sleepMs = threadSleepTimerMs < 0 ? 0 : threadSleepTimerMs;
    // A new GUID with each start: after Shutdown and Startup the other sides see a different
    // identity.
    myGUID = RakNetGUID(NewGUID());
    // A previous Shutdown left this true, and the new thread would leave its loop at once.
    stopRequested = false;
    active = true;
    // Started last, because ServiceLoop uses the host and the settings above without a lock.
    thread = std::thread([this] { ServiceLoop(); });
    return true;
}

// Stops the thread, then takes the host down. Commands queued before the stop still run, but
// messages nobody has received are freed. On a peer that is not running it does nothing.
void RakPeer::Shutdown(uint32_t blockDurationMs, uint8_t, PacketPriority) {
    if (!active.load()) return;
    shutdownBlockMs = blockDurationMs;
    stopRequested = true;
    // The thread uses the host until it has ended, so the join must come before the destroy. It
    // can take about one service wait plus the block time.
    thread.join();
    enet_host_destroy(host);
    host = nullptr;
    active = false;
    boundAddress = SystemAddress{};
    std::lock_guard guard(lock);
    commands.clear();
    for (Packet* packet : incoming) FreePacket(packet);
    incoming.clear();
    published.clear();
}

// True means only that the command was queued. The outcome comes through Receive: accepted,
// already connected, attempt failed, or the reason for which the server rejected the Hello.
bool RakPeer::Connect(const char* host, uint16_t remotePort, const char* passwordData, int passwordDataLength,
                      unsigned, unsigned attemptCount, unsigned attemptIntervalMs, uint32_t) {
    if (!active.load() || passwordDataLength < 0 || passwordDataLength > static_cast<int>(kMaximumPasswordLength))
        return false;
    SystemAddress target(0, remotePort);
    if (!target.SetBinaryAddress(host)) return false;
    Command command;
    command.kind = Command::Kind::Connect;
    command.address = target;
    if (passwordData != nullptr) command.password.assign(passwordData, static_cast<size_t>(passwordDataLength));
    // Zeros are raised to 1: no attempts would fail without trying, and a zero interval would make
    // the deadline due immediately.
    command.attempts = attemptCount == 0 ? 1 : attemptCount;
    command.intervalMs = attemptIntervalMs == 0 ? 1 : attemptIntervalMs;
    Enqueue(std::move(command));
    return true;
}

bool RakPeer::Ping(const char* host, uint16_t remotePort, bool onlyReplyOnAcceptingConnections) {
    if (!active.load()) return false;
    SystemAddress target(0, remotePort);
    if (!target.SetBinaryAddress(host)) return false;
    Command command;
    command.kind = Command::Kind::Ping;
    command.notify = onlyReplyOnAcceptingConnections;
    command.address = target;
    Enqueue(std::move(command));
    return true;
}

// Only queues the close, so IsConnected may still say true until the service thread has run it.
void RakPeer::CloseConnection(const SystemAddress& target, bool notify, uint8_t, PacketPriority) {
    if (!active.load()) return;
    Command command;
    command.kind = Command::Kind::Close;
    command.address = target;
    command.notify = notify;
    Enqueue(std::move(command));
}

// Answers from the published copy, as the slots belong to the service thread; connections in
// handshake or closing are not in it.
bool RakPeer::IsConnected(const SystemAddress& address) const {
    std::lock_guard guard(lock);
    return std::any_of(published.begin(), published.end(),
                       [&](const PublishedConnection& c) { return c.address == address; });
}

uint16_t RakPeer::NumberOfConnections() const {
    std::lock_guard guard(lock);
    return static_cast<uint16_t>(published.size());
}

RakNetGUID RakPeer::GetGuidFromSystemAddress(const SystemAddress& address) const {
    std::lock_guard guard(lock);
    for (const PublishedConnection& c : published)
        if (c.address == address) return c.guid;
    return UNASSIGNED_RAKNET_GUID;
}

// Applies to hellos that come later. Null or a length of 0 or less clears the password; a Hello
// with "abc" is then refused, as its length differs from 0.
void RakPeer::SetIncomingPassword(const char* passwordData, int passwordDataLength) {
    std::lock_guard guard(lock);
    if (passwordData == nullptr || passwordDataLength <= 0) {
        incomingPassword.clear();
        return;
    }
    const size_t length = std::min<size_t>(static_cast<size_t>(passwordDataLength), kMaximumPasswordLength);
    incomingPassword.assign(passwordData, length);
}

void RakPeer::GetIncomingPassword(char* passwordData, int* passwordDataLength) {
    std::lock_guard guard(lock);
    if (passwordDataLength == nullptr) return;
    // The caller's buffer holds *passwordDataLength bytes; the length comes back as the password's own.
    const size_t room = passwordData == nullptr || *passwordDataLength < 0 ? 0 : static_cast<size_t>(*passwordDataLength);
    // Copies what fits, with no terminator. With room for 4 bytes and a password of 6, 4 are
    // copied and the length comes back as 6.
    if (room > 0) std::memcpy(passwordData, incomingPassword.data(), std::min(room, incomingPassword.size()));
    *passwordDataLength = static_cast<int>(incomingPassword.size());
}

// The list is looked at when a Hello arrives, so a ban does not close a connection that already
// exists. Text that inet_pton does not take as dotted IPv4 is ignored without an error.
void RakPeer::AddToBanList(const char* ip) {
    in_addr address{};
    if (ip == nullptr || inet_pton(AF_INET, ip, &address) != 1) return;
    std::lock_guard guard(lock);
    if (std::find(bannedAddresses.begin(), bannedAddresses.end(), address.s_addr) == bannedAddresses.end())
        bannedAddresses.push_back(address.s_addr);
}

void RakPeer::RemoveFromBanList(const char* ip) {
    in_addr address{};
    if (ip == nullptr || inet_pton(AF_INET, ip, &address) != 1) return;
    std::lock_guard guard(lock);
    bannedAddresses.erase(std::remove(bannedAddresses.begin(), bannedAddresses.end(), address.s_addr),
                          bannedAddresses.end());
}

bool RakPeer::IsBanned(const char* ip) const {
    in_addr address{};
    if (ip == nullptr || inet_pton(AF_INET, ip, &address) != 1) return false;
    std::lock_guard guard(lock);
    return std::find(bannedAddresses.begin(), bannedAddresses.end(), address.s_addr) != bannedAddresses.end();
}

bool RakPeer::Send(const BitStream* bitStream, PacketPriority priority, PacketReliability reliability, char channel,
                   const SystemAddress& address, bool broadcast) {
    if (bitStream == nullptr) return false;
    return Send(reinterpret_cast<const char*>(bitStream->GetData()), static_cast<int>(bitStream->GetNumberOfBytesUsed()),
                priority, reliability, channel, address, broadcast);
}

bool RakPeer::Send(const char* data, int length, PacketPriority, PacketReliability reliability, char channel,
                   const SystemAddress& address, bool broadcast) {
    // An empty message has no identifier byte, so it is refused.
    if (data == nullptr || length <= 0) return false;
    if (static_cast<uint32_t>(length) > kMaximumMessageBytes) {
        std::lock_guard guard(lock);
        ++statistics.oversizeMessagesDropped;
        return false;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    return SendBytes(std::vector<uint8_t>(bytes, bytes + length), reliability, channel, address, broadcast);
}

// The way out for Send and both RPC forms. True means queued, not delivered: if the connection
// ends before the command runs, the message is lost silently.
bool RakPeer::SendBytes(std::vector<uint8_t> bytes, PacketReliability reliability, char channel,
                        const SystemAddress& address, bool broadcast) {
    // Callers' channels end below kNumberOfOrderedStreams, which keeps them off the handshake's
    // channel with exactly that number.
    if (!active.load() || channel < 0 || static_cast<uint32_t>(channel) >= kNumberOfOrderedStreams) return false;
    // Needed again here because remote calls come without passing Send.
    if (bytes.size() > kMaximumMessageBytes) {
        std::lock_guard guard(lock);
        ++statistics.oversizeMessagesDropped;
        return false;
    }
    // A broadcast skips this test and succeeds even when nobody is connected.
    if (!broadcast && !IsConnected(address)) return false;
    // The observer runs on the sending thread, without the lock and before the bytes move into the
    // command, so it should use sent.data during the call only.
    if (SendObserver observer = gSendObserver.load()) {
        SentMessage sent;
        sent.peer = this;
        sent.data = bytes.data();
        sent.length = static_cast<uint32_t>(bytes.size());
        sent.reliability = reliability;
        sent.target = address;
        sent.broadcast = broadcast;
        observer(sent);
    }
    Command command;
    command.kind = Command::Kind::Send;
    command.address = address;
    command.broadcast = broadcast;
    command.bytes = std::move(bytes);
    command.channel = static_cast<uint8_t>(channel);
    command.reliability = reliability;
    Enqueue(std::move(command));
    return true;
}

// Does not wake the service thread; the command waits until the present enet_host_service call
// returns, up to sleepMs on a quiet host.
void RakPeer::Enqueue(Command command) {
    std::lock_guard guard(lock);
    commands.push_back(std::move(command));
}

// Loops until a message is left for the caller or the queue is empty, since plug-ins and remote
// calls can use up several messages in one call.
Packet* RakPeer::NextPacket(bool runRPCs) {
    for (;;) {
        // The loops walk plugins itself, so a plug-in must not attach or detach one from Update or
        // OnReceive.
        for (PluginInterface2* plugin : plugins) plugin->Update();
        Packet* packet = nullptr;
        {
            // Held only for the pop: plug-ins and procedures may call Send or IsConnected, which
            // take the same non-recursive mutex.
            std::lock_guard guard(lock);
            if (incoming.empty()) return nullptr;
            packet = incoming.front();
            incoming.pop_front();
        }
        bool taken = false;
        for (PluginInterface2* plugin : plugins) {
            const PluginReceiveResult result = plugin->OnReceive(packet);
            if (result == RR_STOP_PROCESSING_AND_DEALLOCATE) FreePacket(packet);
            // A plug-in that stops processing without asking for the free keeps the packet and has
            // to deallocate it itself.
            if (result != RR_CONTINUE_PROCESSING) {
                taken = true;
                break;
            }
        }
        if (taken) continue;
        if (runRPCs && IsRPCMessage(packet->data, packet->length)) {
            // The returned error text is not passed on, so a malformed or unregistered call is
            // freed without a sign to the caller.
            HandleRPCPacket(reinterpret_cast<const char*>(packet->data), static_cast<int>(packet->length),
                            packet->systemAddress);
            FreePacket(packet);
            continue;
        }
        // From here the caller owns the packet and gives it back with DeallocatePacket.
        return packet;
    }
}

bool RakPeer::RegisterAsRemoteProcedureCall(const char* uniqueID, RPCFunction functionPointer) {
    if (uniqueID == nullptr || functionPointer == nullptr) return false;
    const size_t length = strnlen(uniqueID, kMaximumRPCNameLength + 1);
    if (length == 0 || length > kMaximumRPCNameLength) return false;
    procedures[std::string(uniqueID, length)] = functionPointer;
    return true;
}

void RakPeer::UnregisterAsRemoteProcedureCall(const char* uniqueID) {
    if (uniqueID != nullptr) procedures.erase(uniqueID);
}

bool RakPeer::RPC(const char* uniqueID, const BitStream* parameters, PacketPriority, PacketReliability reliability,
                  char channel, const SystemAddress& address, bool broadcast, RakNetTime* includedTimestamp) {
    std::vector<uint8_t> bytes;
    if (!EncodeCall(uniqueID, parameters, includedTimestamp, bytes)) return false;
    return SendBytes(std::move(bytes), reliability, channel, address, broadcast);
}

bool RakPeer::RPC(const char* uniqueID, const BitStream* parameters, PacketPriority, PacketReliability reliability,
                  char channel, const SystemAddress& proxyAddress, const SystemAddress& finalTarget,
                  RakNetTime* includedTimestamp) {
    std::vector<uint8_t> call;
    if (!EncodeCall(uniqueID, parameters, includedTimestamp, call)) return false;
    // The proxy gets the prefix byte, the final target and then the whole encoded call, its time
    // stamp included.
    BitStream relayed;
    relayed.Write(static_cast<uint8_t>(ID_RELAY_PREFIX));
    relayed.Write(finalTarget);
    relayed.Write(call.data(), static_cast<uint32_t>(call.size()));
    std::vector<uint8_t> bytes(relayed.GetData(), relayed.GetData() + relayed.GetNumberOfBytesUsed());
    // Only the proxy has to be connected; the final target is not checked here.
    return SendBytes(std::move(bytes), reliability, channel, proxyAddress, false);
}

// Returns nullptr after running the procedure, otherwise an error text that belongs to this peer.
const char* RakPeer::HandleRPCPacket(const char* data, int length, const SystemAddress& sender) {
    RPCMessage call;
    if (data == nullptr || length <= 0 ||
        !DecodeRPCMessage(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(length), call)) {
        rpcError = "Malformed remote procedure call from " + sender.ToString();
        return rpcError.c_str();
    }
    const auto found = procedures.find(call.name);
    if (found == procedures.end()) {
        rpcError = "Unregistered remote procedure call '" + call.name + "' from " + sender.ToString();
        return rpcError.c_str();
    }
    RPCParameters parameters;
    // A call without arguments gets null instead of a pointer just past the message.
    parameters.input = call.bitCount > 0 ? call.arguments : nullptr;
    parameters.numberOfBitsOfData = call.bitCount;
    parameters.sender = sender;
    parameters.remoteTimestamp = call.hasTimestamp ? call.timestamp : 0;
    // Points at the key in procedures, so the text lasts as long as the registration.
    parameters.functionName = found->first.c_str();
    parameters.recipient = this;
    // Runs on the calling thread with parameters on the stack; the procedure must copy what it
    // wants to keep.
    found->second(&parameters);
    return nullptr;
}

void RakPeer::AttachPlugin(PluginInterface2* plugin) {
    // A plug-in listed twice would see each message twice, so a second attach is ignored.
    if (plugin == nullptr || std::find(plugins.begin(), plugins.end(), plugin) != plugins.end()) return;
    plugins.push_back(plugin);
    plugin->OnAttach(this);
}

void RakPeer::DetachPlugin(PluginInterface2* plugin) {
    const auto found = std::find(plugins.begin(), plugins.end(), plugin);
    if (found == plugins.end()) return;
    // Taken off the list before OnDetach; the destructor's loop also needs this erase to come to
    // its end.
    plugins.erase(found);
    plugin->OnDetach();
}

RakNetStatistics RakPeer::GetStatistics() const {
    std::lock_guard guard(lock);
    return statistics;
}

// [SECTION] the service thread: commands, transport events, handshake, deadlines

void RakPeer::ServiceLoop() {
    // The datagram hook runs inside enet_host_service on this thread and reads this pointer.
    tServicingPeer = this;
    countedOversize.clear();
    while (!stopRequested.load()) {
        RunCommands();
        // SetTimeoutTime only stores a number; here it reaches the peers that already exist, while
        // new ones get it when they are set up.
        if (appliedTimeoutMs != timeoutMs.load()) {
            appliedTimeoutMs = timeoutMs.load();
            for (const auto& slot : slots)
                if (slot && slot->peer) ApplyTimeout(slot->peer);
        }
        ENetEvent event;
        // Waits for traffic up to sleepMs, which also decides how late queued commands and
        // deadlines are noticed on a quiet host.
        int result = enet_host_service(host, &event, static_cast<enet_uint32>(sleepMs));
        // Takes the events already there without waiting again, and stops on 0 or on an error.
        while (result > 0) {
            HandleEvent(event);
            result = enet_host_service(host, &event, 0);
        }
        CheckDeadlines();
    }
    RunCommands();  // what was sent before the shutdown still leaves
    CloseAll(shutdownBlockMs.load());
}

// Ends the connections once the loop is over. With a block time it first sends notices and waits
// for the answers at most that long, then it resets what remains.
void RakPeer::CloseAll(uint32_t blockDurationMs) {
    if (blockDurationMs > 0) {
        size_t pending = 0;
        for (const auto& slot : slots)
            if (slot && slot->peer) {
                slot->closing = true;
                enet_peer_disconnect(slot->peer, kNotifyData);
                ++pending;
            }
        // Waits for each side to acknowledge, so the notices leave before the socket closes.
        const RakNetTime end = GetTime() + blockDurationMs;
        ENetEvent event;
        while (pending > 0 && GetTime() < end) {
            if (enet_host_service(host, &event, 5) <= 0) continue;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                if (Connection* connection = FindByPeer(event.peer)) {
                    // Keeps the last pass from resetting a peer that is already gone.
                    connection->peer = nullptr;
                    --pending;
                }
                event.peer->data = nullptr;
            }
        }
    }
    // Whatever is left goes without notice.
    for (auto& slot : slots)
        if (slot && slot->peer) {
            slot->peer->data = nullptr;
            enet_peer_reset(slot->peer);
        }
    slots.clear();
    // slots is empty now, so this clears the published list as well.
    Publish();
}

// Called by ENet for a datagram before it parses it. Unconnected frames are taken out first, so
// the oversize scan sees only what is left for the transport.
int ENET_CALLBACK RakPeer::InterceptDatagram(ENetHost* host, ENetEvent*) {
    if (tServicingPeer == nullptr) return 0;
    if (tServicingPeer->HandleUnconnected(host->receivedData, host->receivedDataLength, host->receivedAddress))
        return 1;  // ours: the transport never sees it
    tServicingPeer->CountOversizeMessages(host->receivedData, host->receivedDataLength, host->receivedAddress);
    return 0;  // the transport goes on with the datagram
}

void RakPeer::RunPing(const Command& command) {
    UnconnectedFrame ping;
    ping.kind = ID_PING;
    ping.onlyIfAccepting = command.notify;
    // Comes back unchanged in the pong, so the pinger can subtract it from its own clock to get
    // the round trip.
    ping.time = GetTime();
    SendUnconnected(command.address, ping);
}

// Goes straight to the host's socket, because the receiver may have no ENet connection with us.
void RakPeer::SendUnconnected(const SystemAddress& to, const UnconnectedFrame& frame) {
    const std::vector<uint8_t> bytes = EncodeUnconnectedFrame(frame);
    ENetAddress address{};
    address.host = to.binaryAddress;
    address.port = to.port;
    ENetBuffer buffer;
    buffer.data = const_cast<uint8_t*>(bytes.data());
    buffer.dataLength = bytes.size();
    enet_socket_send(host->socket, &address, &buffer, 1);
}

// True means the datagram is used up, also when it is malformed: with the magic in front it is not
// meant for ENet.
bool RakPeer::HandleUnconnected(const uint8_t* datagram, size_t length, const ENetAddress& from) {
    if (!IsUnconnectedFrame(datagram, length)) return false;
    UnconnectedFrame frame;
    if (!DecodeUnconnectedFrame(datagram, length, frame)) {
        std::lock_guard guard(lock);
        ++statistics.malformedFramesDropped;
        return true;
    }
    // Never put in a slot; it only lets PushMessage report an address with an unassigned GUID.
    Connection sender;
    sender.address = FromTransport(from);
    if (frame.kind == ID_PING) {
        const size_t connectedCount = ConnectedCount();
        // A full peer stays silent and does not tell its own caller of the ping either.
        if (frame.onlyIfAccepting && connectedCount >= maximumConnections) return true;
        UnconnectedFrame pong;
        pong.kind = ID_PONG;
        pong.time = frame.time;
        SendUnconnected(sender.address, pong);
        PushMessage(sender, ID_PING);
    } else {
        uint8_t bytes[9] = {ID_PONG};
        // High byte first: i = 0 shifts by 56 and i = 7 by 0, which makes a message of the
        // identifier and 8 bytes of time.
        for (int i = 0; i < 8; ++i) bytes[1 + i] = static_cast<uint8_t>(frame.time >> (8 * (7 - i)));
        Packet* pongPacket = NewPacket(sender.address, UNASSIGNED_RAKNET_GUID, bytes, sizeof bytes);
        pongPacket->fromKit = true;
        PushPacket(pongPacket);
    }
    return true;
}

void RakPeer::CountOversizeMessages(const uint8_t* datagram, size_t length, const ENetAddress& from) {
    OversizeMessageStart starts[8];
    const size_t found = FindOversizeMessageStarts(datagram, length, kMaximumMessageBytes, starts, 8);
    if (found == 0) return;
    constexpr size_t kRememberedStarts = 4096;  // resends of one message are counted once
    size_t added = 0;
    for (size_t i = 0; i < found; ++i) {
        // Starting over at the limit bounds the memory; a message resent after that is counted a
        // second time.
        if (countedOversize.size() >= kRememberedStarts) countedOversize.clear();
        if (countedOversize.emplace(from.host, from.port, starts[i].channel, starts[i].startSequence).second) ++added;
    }
    std::lock_guard guard(lock);
    statistics.oversizeMessagesDropped += added;
}

void RakPeer::RunCommands() {
    std::deque<Command> batch;
    {
        std::lock_guard guard(lock);
        // Takes the whole queue in one step, so the lock is free while the commands run; several
        // of them lock it themselves through Publish or PushPacket.
        batch.swap(commands);
    }
    for (const Command& command : batch) {
        switch (command.kind) {
            case Command::Kind::Connect: RunConnect(command); break;
            case Command::Kind::Send: RunSend(command); break;
            case Command::Kind::Close: RunClose(command); break;
            case Command::Kind::Ping: RunPing(command); break;
        }
    }
    // Sends the queued packets now, instead of during the next service call.
    enet_host_flush(host);
}

void RakPeer::RunConnect(const Command& command) {
    // Also matches a connection the other side opened, which is then reported as already
    // connected.
    if (Connection* existing = FindByAddress(command.address)) {
        if (existing->connected) PushMessage(*existing, ID_ALREADY_CONNECTED);
        return;  // an attempt already under way goes on
    }
    Connection& connection = AddConnection(command.address);
    connection.outgoing = true;
    connection.password = command.password;
    connection.attemptsLeft = command.attempts;
    connection.intervalMs = command.intervalMs;
    if (!StartAttempt(connection)) {
        // Queued before the removal, which destroys the connection it reads from.
        PushMessage(connection, ID_CONNECTION_ATTEMPT_FAILED);
        RemoveConnection(connection);
    }
}

// Drops the previous attempt and starts the next; false when none is left or ENet gives no peer.
// With 3 attempts of 1000 ms, tries start at about 0, 1000 and 2000 ms, and the call at 3000 ms
// finds attemptsLeft at 0 and fails.
bool RakPeer::StartAttempt(Connection& connection) {
    if (connection.peer) {
        // ENet uses its peer structures again and leaves data as it was; a stale pointer would
        // make a later newcomer look like this connection.
        connection.peer->data = nullptr;
        enet_peer_reset(connection.peer);
        connection.peer = nullptr;
    }
    if (connection.attemptsLeft == 0) return false;
    --connection.attemptsLeft;
    ENetAddress address{};
    address.host = connection.address.binaryAddress;
    address.port = connection.address.port;
    // Asks for the extra channel as well, without which the Hello could not be sent.
    connection.peer = enet_host_connect(host, &address, kChannelCount, 0);
    if (connection.peer == nullptr) return false;
    connection.peer->data = &connection;
    ApplyTimeout(connection.peer);
    connection.deadline = GetTime() + connection.intervalMs;
    return true;
}

void RakPeer::RunSend(const Command& command) {
    for (const auto& slot : slots) {
        // The connection may have ended since SendBytes looked at the published list.
        if (!slot || !slot->connected || slot->closing || !slot->peer) continue;
        // Skips the named address in a broadcast and the others in a direct send.
        if (command.broadcast ? slot->address == command.address : slot->address != command.address) continue;
        ENetPacket* packet =
            enet_packet_create(command.bytes.data(), command.bytes.size(), TransportFlags(command.reliability));
        // ENet owns the packet only if the send succeeds; after a failure it is ours to free.
        if (packet != nullptr && enet_peer_send(slot->peer, command.channel, packet) != 0) enet_packet_destroy(packet);
    }
}

void RakPeer::RunClose(const Command& command) {
    Connection* connection = FindByAddress(command.address);
    if (connection == nullptr || connection->closing) return;
    if (command.notify && connection->peer) {
        // closing hides the connection from FindByAddress, so a new Connect to this address can
        // start before the old one has ended. HandleEvent frees the slot on the disconnect event
        // and reports nothing.
        connection->closing = true;
        // Cleared here, so the later RemoveConnection will not publish; the Publish below does it
        // now.
        connection->connected = false;
        // What was sent before the close still leaves ahead of the notice.
        enet_peer_disconnect_later(connection->peer, kNotifyData);
        Publish();
    } else {
        RemoveConnection(*connection);  // resets the transport peer: the other side hears nothing
    }
}

void RakPeer::HandleEvent(const ENetEvent& event) {
    // Null for a newcomer: StartAttempt sets data for outgoing peers, and incoming ones get it in
    // the connect branch below.
    Connection* connection = FindByPeer(event.peer);
    switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (connection != nullptr) {
                ControlFrame hello;
                hello.kind = ControlKind::Hello;
                hello.guid = myGUID.g;
                hello.password = connection->password;
                SendControl(connection->peer, hello);
            } else if (HalfOpenCount(event.peer->address.host) >= kMaximumHalfOpenPerAddress) {
                // One address may not hold the spare slots that every newcomer's hello needs.
                CloseHalfOpen(event.peer);
            } else {
                Connection& added = AddConnection(FromTransport(event.peer->address));
                added.peer = event.peer;
                added.deadline = GetTime() + helloWaitMs.load();
                event.peer->data = &added;
                ApplyTimeout(event.peer);
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (connection != nullptr && !connection->closing) {
                if (event.channelID == kControlChannel) {
                    HandleControlFrame(*connection, event.packet->data, event.packet->dataLength);
                } else if (connection->connected && event.packet->dataLength > 0) {
                    // Reached only after the handshake, so what a peer sends earlier on the
                    // callers' channels is dropped.
                    const uint32_t length = static_cast<uint32_t>(event.packet->dataLength);
                    if (IsKitMessageIdentifier(MessageIdentifierOf(event.packet->data, length))) {
                        // Only the kit tells of connections; a peer's copy would be taken for the kit's word.
                        std::lock_guard guard(lock);
                        ++statistics.forgedKitMessagesDropped;
                    } else {
                        PushPacket(NewPacket(connection->address, connection->guid, event.packet->data, length));
                    }
                }
            }
            // Freed in every case, because NewPacket has copied the bytes and control frames are
            // decoded by now.
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (connection == nullptr) break;
            connection->peer->data = nullptr;
            connection->peer = nullptr;  // the transport frees it
            if (connection->closing) {
                RemoveConnection(*connection);
            } else if (connection->connected) {
                // Off the published list before the message is queued: whoever reads it finds the connection gone.
                const uint8_t identifier =
                    event.data == kNotifyData ? ID_DISCONNECTION_NOTIFICATION : ID_CONNECTION_LOST;
                // Built while the connection still exists, since RemoveConnection destroys its
                // address and GUID.
                Packet* notice = NewPacket(connection->address, connection->guid, &identifier, 1);
                notice->fromKit = true;
                RemoveConnection(*connection);
                PushPacket(notice);
            } else if (!connection->outgoing) {
                // It was never announced to the caller, so its end is not either.
                RemoveConnection(*connection);
            }
            // An outgoing attempt the transport gave up on is retried when its interval ends.
            break;
        case ENET_EVENT_TYPE_NONE: break;
    }
}

// A valid frame that does not fit the role or state, such as a second Hello on a finished
// handshake, is ignored. A malformed one is counted, and ends the connection only while the
// handshake is open.
void RakPeer::HandleControlFrame(Connection& connection, const uint8_t* data, size_t length) {
    ControlFrame frame;
    if (!DecodeControlFrame(data, length, frame)) {
        {
            std::lock_guard guard(lock);
            ++statistics.malformedFramesDropped;
        }
        // Destroys the connection, so nothing may touch the reference after this.
        if (!connection.connected) RemoveConnection(connection);
        return;
    }
    if (frame.kind == ControlKind::Hello && !connection.outgoing && !connection.connected) {
        HandleHello(connection, frame);
    } else if (frame.kind == ControlKind::Accept && connection.outgoing && !connection.connected) {
        connection.connected = true;
        connection.guid = RakNetGUID(frame.guid);
        connection.password.clear();
        // Published before the message is queued, so a caller who reads it can send at once.
        Publish();
        PushMessage(connection, ID_CONNECTION_REQUEST_ACCEPTED);
    } else if (frame.kind == ControlKind::Reject && connection.outgoing && !connection.connected) {
        // The reason is itself the identifier of the caller's message. The remaining attempts are
        // given up, so a wrong password is tried only once.
        PushMessage(connection, frame.rejectReason);
        RemoveConnection(connection);
    }
}

// Tests in the order ban, password, room: a banned address with a wrong password is told of the
// ban. connected is still false here, so the newcomer is not in the count, and with a maximum of 2
// the third Hello is refused.
void RakPeer::HandleHello(Connection& connection, const ControlFrame& hello) {
    uint8_t reason = 0;
    const size_t connectedCount = ConnectedCount();
    {
        std::lock_guard guard(lock);
        if (std::find(bannedAddresses.begin(), bannedAddresses.end(), connection.address.binaryAddress) !=
            bannedAddresses.end())
            reason = ID_CONNECTION_BANNED;
        else if (!PasswordsMatch(incomingPassword, hello.password))
            reason = ID_INVALID_PASSWORD;
        else if (connectedCount >= maximumConnections)
            reason = ID_NO_FREE_INCOMING_CONNECTIONS;
    }
    if (reason != 0) {
        ControlFrame reject;
        reject.kind = ControlKind::Reject;
        reject.rejectReason = reason;
        SendControl(connection.peer, reject);
        // Takes the connection out of the half-open count and away from CheckDeadlines; the slot
        // is freed when the disconnect event comes.
        connection.closing = true;
        // Waits until the queued Reject has been delivered, where an immediate disconnect would
        // drop it.
        enet_peer_disconnect_later(connection.peer, 0);
        return;
    }
    connection.connected = true;
    connection.guid = RakNetGUID(hello.guid);
    ControlFrame accept;
    accept.kind = ControlKind::Accept;
    accept.guid = myGUID.g;
    SendControl(connection.peer, accept);
    Publish();
    PushMessage(connection, ID_NEW_INCOMING_CONNECTION);
}

void RakPeer::CheckDeadlines() {
    const RakNetTime now = GetTime();
    // RemoveConnection empties a slot but does not shorten the vector, so removing inside this
    // loop is allowed.
    for (auto& slot : slots) {
        if (!slot || slot->connected || slot->closing || now < slot->deadline) continue;
        Connection& connection = *slot;
        if (connection.outgoing) {
            if (!StartAttempt(connection)) {
                PushMessage(connection, ID_CONNECTION_ATTEMPT_FAILED);
                RemoveConnection(connection);
            }
        } else {
            ENetPeer* peer = connection.peer;  // never said hello
            // Taken away first, or RemoveConnection would reset the peer and CloseHalfOpen could
            // no longer send its disconnect.
            connection.peer = nullptr;
            RemoveConnection(connection);
            if (peer != nullptr) CloseHalfOpen(peer);
        }
    }
}

void RakPeer::ApplyTimeout(ENetPeer* peer) {
    const uint32_t limit = timeoutMs.load();
    // 0 keeps ENet's default for the retry limit. With minimum and maximum equal, a peer counts as
    // lost once a reliable packet has stayed unacknowledged for limit ms; ENet's own pings see to
    // it that an idle peer has one on the way.
    enet_peer_timeout(peer, 0, limit, limit);
}

size_t RakPeer::ConnectedCount() const {
    return static_cast<size_t>(
        std::count_if(slots.begin(), slots.end(), [](const auto& slot) { return slot && slot->connected; }));
}

Connection* RakPeer::FindByPeer(ENetPeer* peer) {
    return peer == nullptr ? nullptr : static_cast<Connection*>(peer->data);
}

// Leaves out closing connections, so an old connection can wind down beside a new one at the same
// address.
Connection* RakPeer::FindByAddress(const SystemAddress& address) {
    for (const auto& slot : slots)
        if (slot && slot->address == address && !slot->closing) return slot.get();
    return nullptr;
}

Connection& RakPeer::AddConnection(const SystemAddress& address) {
    // Uses the first empty slot again: with slots 0 and 2 taken, the new connection gets index 1.
    auto free = std::find(slots.begin(), slots.end(), nullptr);
    // Growing moves only the unique_ptrs, so references and peer->data pointers to connections
    // stay valid.
    if (free == slots.end()) free = slots.insert(slots.end(), nullptr);
    *free = std::make_unique<Connection>();
    (*free)->address = address;
    (*free)->address.systemIndex = static_cast<uint16_t>(free - slots.begin());
    return **free;
}

// Destroys the connection; the reference must not be used afterwards. The reset tells the other
// side nothing and raises no event here.
void RakPeer::RemoveConnection(Connection& connection) {
    const bool wasConnected = connection.connected;
    if (connection.peer) {
        connection.peer->data = nullptr;
        enet_peer_reset(connection.peer);
    }
    for (auto& slot : slots)
        if (slot.get() == &connection) slot.reset();
    if (wasConnected) Publish();
}

void RakPeer::SendControl(ENetPeer* peer, const ControlFrame& frame) {
    if (peer == nullptr) return;
    const std::vector<uint8_t> bytes = EncodeControlFrame(frame);
    // Reliable, so ENet resends a lost Hello, Accept or Reject and the handshake needs no resend
    // of its own.
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet != nullptr && enet_peer_send(peer, kControlChannel, packet) != 0) enet_packet_destroy(packet);
}

// Counts incoming connections that still owe a Hello; rejected ones are closing and no longer
// count.
size_t RakPeer::HalfOpenCount(uint32_t binaryAddress) const {
    return static_cast<size_t>(std::count_if(slots.begin(), slots.end(), [&](const auto& slot) {
        return slot && !slot->outgoing && !slot->connected && !slot->closing &&
               slot->address.binaryAddress == binaryAddress;
    }));
}

// Also takes newcomers that never got a slot. The disconnect goes out at once and ENet raises no
// event for it, so data must be cleared here.
void RakPeer::CloseHalfOpen(ENetPeer* peer) {
    peer->data = nullptr;
    enet_peer_disconnect_now(peer, 0);
    std::lock_guard guard(lock);
    ++statistics.halfOpenConnectionsClosed;
}

void RakPeer::PushMessage(const Connection& from, uint8_t identifier) {
    SystemAddress address = from.address;
    Packet* packet = NewPacket(address, from.guid, &identifier, 1);
    packet->fromKit = true;
    PushPacket(packet);
}

void RakPeer::PushPacket(Packet* packet) {
    std::lock_guard guard(lock);
    incoming.push_back(packet);
}

void RakPeer::Publish() {
    // Built outside the lock and swapped in, so the caller's thread waits only briefly and never
    // sees a half-filled list.
    std::vector<PublishedConnection> current;
    for (const auto& slot : slots)
        if (slot && slot->connected && !slot->closing) current.push_back({slot->address, slot->guid});
    std::lock_guard guard(lock);
    published.swap(current);
}

}  // namespace

SocketDescriptor::SocketDescriptor(uint16_t listenPort, const char* host) : port(listenPort) {
    // Copies at most one byte less than the array holds, so a longer text is cut. An empty
    // hostAddress makes Startup listen on every interface.
    if (host != nullptr) std::strncpy(hostAddress, host, sizeof hostAddress - 1);
}

// Affects every peer in the process, also running ones; null turns it off.
void SetSendObserver(SendObserver observer) { gSendObserver.store(observer); }

// The caller owns the peer and ends it with DestroyRakPeerInterface.
RakPeerInterface* GetRakPeerInterface() { return new RakPeer(); }

void DestroyRakPeerInterface(RakPeerInterface* peer) { delete peer; }

}  // namespace tavix::net
