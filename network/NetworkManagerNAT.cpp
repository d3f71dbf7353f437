// NetworkManager: NAT punch-through through a facilitator, the relay proxy on both sides, and the connection test.
#include "network/NetworkManager.h"

#include "core/Log.h"
#include "kits/net/BitStream.h"
#include "kits/net/MessageIdentifiers.h"
#include "kits/net/NatPunchthroughClient.h"
#include "kits/net/RakPeerInterface.h"
#include "network/ConnectionTester.h"
#include "network/NetworkUtility.h"
#include "object/BuiltinMessages.h"

using tavix::net::BitStream;
using tavix::net::SystemAddress;

namespace
{
// First byte of the two packets this peer sends to the proxy: SendProxiedClientInit writes the
// first value, RegisterWithProxy the second.
constexpr uint8_t kProxiedClientInitMessage = 132;
constexpr uint8_t kProxyInitMessage = 136;
// The wait ends once more than this many seconds have passed: an attempt started at 100 is still
// pending at 105 and is reported as failed at 106.
constexpr int64_t kNATConnectTimeoutSeconds = 5;
// A relayed message: identifier 135, the client's address (6 bytes), then the client's own message.
constexpr uint32_t kRelayedMessageStart = 7;
// One identifier byte for the time stamp itself plus an 8-byte time.
constexpr uint32_t kTimeStampBytes = 9;

// Shares its layout with ReadConnectPassword: one presence bit, then a 64-bit length and the raw
// bytes. An empty password is a single 0 bit; "abc" takes 1 + 64 + 24 = 89 bits. A change here has
// to be made in the reader too.
void WriteConnectPassword(BitStream& stream, const std::string& password)
{
    stream.WriteBit(!password.empty());
    if (password.empty())
        return;
    stream.Write(static_cast<uint64_t>(password.size()));
    stream.Write(reinterpret_cast<const uint8_t*>(password.data()), static_cast<uint32_t>(password.size()));
}

// The password a relayed client gave, after its protocol version; false when the stream does not hold one.
bool ReadConnectPassword(BitStream& stream, std::string& outPassword)
{
    // Cleared first, so text the caller held before does not survive a failed read or an absent
    // password.
    outPassword.clear();
    bool present = false;
    if (!stream.ReadBit(present))
        return false;
    if (!present)
        return true;
    uint64_t length = 0;
    // The length comes from the wire, so it is held against the fixed maximum and against the
    // bytes really left before resize allocates for it. With 40 unread bits a length of 6 is
    // refused, since 40 / 8 = 5.
    if (!stream.Read(length) || length > tavix::net::kMaximumPasswordLength ||
        length > stream.GetNumberOfUnreadBits() / 8)
        return false;
    outPassword.resize(static_cast<size_t>(length));
    return stream.Read(reinterpret_cast<uint8_t*>(outPassword.data()), static_cast<uint32_t>(length));
}
} // namespace

// [SECTION] the settings' operations

bool NetworkManager::StartConnectionTest(int32_t kind)
{
    // Assigning the pointer destroys an earlier tester, so a new test replaces one that is still
    // running.
    m_ConnectionTester = std::make_unique<ConnectionTester>(m_ConnectionTesterAddress, kind);
    // Reset before connecting, so the status of an earlier test is not taken for this one's.
    m_TesterStatus = -1;
    return m_ConnectionTester->Connect();
}

void NetworkManager::AttachNATPunchthroughClient()
{
    // The address is set before the plugin is attached, so the plugin knows its facilitator by the
    // time the peer starts to drive it.
    m_NATPunchthrough->SetFacilitator(m_FacilitatorAddress);
    m_Peer->AttachPlugin(m_NATPunchthrough.get());
}

void NetworkManager::DetachNATPunchthroughClient()
{
    // Both conditions together make a second call, or one made while no client object exists, do
    // nothing.
    if (m_NATPunchthrough && m_NATPunchthrough->IsAttached())
        m_Peer->DetachPlugin(m_NATPunchthrough.get());
}

bool NetworkManager::IsNATPunchthroughClientAttached() const
{
    return m_NATPunchthrough && m_NATPunchthrough->IsAttached();
}

void NetworkManager::BeginInternalNATConnect(const std::vector<std::string>& hosts, uint16_t port,
                                             const std::string& password)
{
    // Each candidate host is pinged, but no connection is opened here. With an empty list nothing
    // is pinged, yet the attempt is still marked as pending.
    for (const std::string& host : hosts)
        m_Peer->Ping(host.c_str(), port, false);
    // Kept because the connection itself comes later: ProcessNATResult and SendProxiedClientInit
    // take the password from this member.
    m_ConnectPassword = password;
    m_NATConnectPending = true;
    // One start time covers all the hosts, and a further call restarts the wait.
    m_NATConnectStartTime = NetworkWallClockSeconds();
}

void NetworkManager::CheckNATConnectTimeout()
{
    if (!m_NATConnectPending || NetworkWallClockSeconds() - m_NATConnectStartTime <= kNATConnectTimeoutSeconds)
        return;
    // Cleared before the event goes out, so one attempt reports its timeout once and later calls
    // return at the top.
    m_NATConnectPending = false;
    NetworkError(nullptr, "Unable to connect internally to NAT target(s), no response.");
    SendNetworkEventToAll(kOnFailedToConnectMessage, -5);
}

// [SECTION] punch-through results

void NetworkManager::ProcessNATResult(uint8_t identifier)
{
    using namespace tavix::net;
    const SystemAddress sender = m_Packet->systemAddress;
    BitStream stream(m_Packet->data, m_Packet->length);
    stream.IgnoreBits(8);
    switch (identifier)
    {
    case ID_NAT_PUNCHTHROUGH_SUCCEEDED:
        // The byte after the identifier tells the two sides apart. Non-zero marks the side that
        // asked for the punch-through and must now connect; the other side just logs. The length
        // is tested first, so a one-byte packet is not read past its end and counts as the
        // accepting side.
        if (m_Packet->length > 1 && m_Packet->data[1] != 0)
        {
            NetworkInfo(nullptr, "Successfully performed NAT punchthrough to %s\n", sender.ToString(true).c_str());
            // The punched address becomes the server's address. ReceiveViewIDBatchRPC compares
            // senders with it, so it has to be the address connected to here.
            m_ServerAddress = sender;
            // The host text is made without its port because the port is a separate argument. An
            // empty password goes as a null pointer with length 0.
            if (!m_Peer->Connect(sender.ToString(false).c_str(), sender.port,
                                 m_ConnectPassword.empty() ? nullptr : m_ConnectPassword.data(),
                                 static_cast<int>(m_ConnectPassword.size()), 0, 12, 500))
                NetworkError(nullptr, "Failed to connect. This is caused by an incorrect parameters, internal error "
                                      "or too many existing connections.");
        }
        else
            NetworkInfo(nullptr, "Successfully accepted NAT punchthrough connection from %s\n",
                        sender.ToString(true).c_str());
        break;
    case ID_NAT_TARGET_NOT_CONNECTED:
    {
        // All ones is the library's unassigned GUID, a recognisable start value should the packet
        // be too short to hold one.
        uint64_t target = ~0ull;
        stream.Read(target);
        NetworkError(nullptr, "NAT target %s not connected to NAT facilitator %s\n",
                     RakNetGUID(target).ToString().c_str(), sender.ToString(true).c_str());
        SendNetworkEventToAll(kOnFailedToConnectMessage, identifier);
        break;
    }
    case ID_NAT_CONNECTION_TO_TARGET_LOST:
    {
        uint64_t target = ~0ull;
        stream.Read(target);
        NetworkError(nullptr, "Connection to target %s lost\n", RakNetGUID(target).ToString().c_str());
        SendNetworkEventToAll(kOnFailedToConnectMessage, identifier);
        break;
    }
    case ID_NAT_PUNCHTHROUGH_FAILED:
    {
        bool initiated = false;
        stream.ReadBit(initiated);
        // The failure event is raised just on the side that started the attempt; the receiving
        // side has no connect request to fail.
        if (initiated)
        {
            NetworkError(nullptr, "Initiating NAT punchthrough attempt to target %s failed\n",
                         m_Packet->guid.ToString().c_str());
            SendNetworkEventToAll(kOnFailedToConnectMessage, identifier);
        }
        else
            NetworkError(nullptr, "Receiving NAT punchthrough attempt from target %s failed\n",
                         m_Packet->guid.ToString().c_str());
        break;
    }
    default:
        break;
    }
}

// [SECTION] the proxy

void NetworkManager::SendProxiedClientInit(const SystemAddress& proxy)
{
    // The order of the writes is the wire format, and the password uses the layout
    // ReadConnectPassword expects. The packet is sent to the proxy, while the server it is meant
    // for is named inside by m_ServerAddress, which must therefore be set beforehand.
    m_Scratch->Reset();
    m_Scratch->Write(kProxiedClientInitMessage);
    m_Scratch->Write(static_cast<int32_t>(1));
    m_Scratch->Write(m_ServerAddress);
    WriteConnectPassword(*m_Scratch, m_ConnectPassword);
    m_Scratch->WriteBit(IsNATPunchthroughClientAttached());
    m_Scratch->Write(static_cast<int32_t>(1));
    NetworkInfo(nullptr, "Sending init req. to %s, relayed through proxy", m_ServerAddress.ToString(true).c_str());
    if (!m_Peer->Send(m_Scratch, tavix::net::HIGH_PRIORITY, tavix::net::RELIABLE_ORDERED, 0, proxy, false))
        NetworkError(nullptr, "Failed to send client init to server.");
    NetworkInfo(nullptr, "Connected to %s\n", proxy.ToString(true).c_str());
}

void NetworkManager::RegisterWithProxy(const SystemAddress& proxy)
{
    // With the flag off nothing is requested, and ProcessProxyInitReply would drop an answer as
    // well.
    if (!m_UseProxy)
    {
        NetworkError(nullptr, "Connected to proxy server but proxy support not enabled.");
        return;
    }
    BitStream request;
    request.Write(kProxyInitMessage);
    request.Write(static_cast<int32_t>(1));
    if (m_Peer->Send(&request, tavix::net::HIGH_PRIORITY, tavix::net::RELIABLE_ORDERED, 0, proxy, false))
        NetworkInfo(nullptr, "Sending init req. to proxy server at %s", proxy.ToString(true).c_str());
    else
        NetworkError(nullptr, "Failed to send server init to proxy server.");
}

void NetworkManager::ProcessProxyInitReply()
{
    const SystemAddress sender = m_Packet->systemAddress;
    // Only the proxy in use may grant a relay port.
    if (!m_UseProxy || sender != m_ProxyAddress)
    {
        NetworkError(nullptr, "Proxy reply from %s, which is not the proxy server in use; dropped",
                     sender.ToString(true).c_str());
        return;
    }
    BitStream stream(m_Packet->data, m_Packet->length);
    stream.IgnoreBits(8);
    uint32_t version = 0;
    uint16_t port = 0;
    stream.Read(version);
    stream.Read(port);
    NetworkLog(nullptr, "Proxy version %d", static_cast<int32_t>(version));
    // Port 0 means that no relay port was granted, and m_RelayPort then keeps its old value. Both
    // outcomes raise the same event and differ in its value: -2 with a port, -1 without.
    if (port != 0)
    {
        m_RelayPort = port;
        NetworkLog(nullptr, "Successfully initialized relay service from proxy server. Using port %u.",
                   static_cast<unsigned>(port));
        SendNetworkEventToAll(kOnServerInitializedMessage, -2);
    }
    else
    {
        NetworkLog(nullptr, "Failed to initialize relay service from proxy server. No available ports reported.");
        SendNetworkEventToAll(kOnServerInitializedMessage, -1);
    }
}

void NetworkManager::ProcessRelayedMessage()
{
    const SystemAddress sender = m_Packet->systemAddress;
    // A relayed message speaks for the client address it names: only the proxy in use may send one.
    if (!m_UseProxy || sender != m_ProxyAddress)
    {
        NetworkError(nullptr, "Relayed message from %s, which is not the proxy server in use; dropped",
                     sender.ToString(true).c_str());
        return;
    }
    CopyPacketToScratch();
    m_Scratch->IgnoreBits(8);
    SystemAddress client;
    uint32_t inner = kRelayedMessageStart;
    // The length is tested before the byte is touched. A time stamp moves the identifier from byte
    // 7 to byte 7 + 9 = 16.
    if (m_Packet->length > inner && m_Packet->data[inner] == tavix::net::ID_TIMESTAMP)
        inner += kTimeStampBytes;
    // The packet must reach the identifier byte: at least 8 bytes without a time stamp, 17 with
    // one. The access to data[inner] below relies on this.
    if (!m_Scratch->Read(client) || m_Packet->length <= inner)
    {
        NetworkError(nullptr, "Malformed relayed message from %s", sender.ToString(true).c_str());
        return;
    }
    const std::string clientText = client.ToString(true);
    const uint8_t identifier = m_Packet->data[inner];
    switch (identifier)
    {
    case tavix::net::ID_RPC:
        // The call is handed over from byte 7, time stamp included, with the client's address as
        // its sender, so it is handled as if the client had sent it directly.
        if (const char* error = m_Peer->HandleRPCPacket(
                reinterpret_cast<const char*>(m_Packet->data + kRelayedMessageStart),
                static_cast<int>(m_Packet->length - kRelayedMessageStart), client))
            NetworkError(nullptr, "Error receiving proxy RPC: %s", error);
        break;
    case 127:
    case 128:
        NetworkLog(nullptr, "State update from client %s, through proxy", clientText.c_str());
        // Back to bit 56, the start of the client's own message, because reading the address moved
        // the stream and the time stamp and identifier belong to the update.
        m_Scratch->SetReadOffset(kRelayedMessageStart * 8);
        ReceiveStateUpdate(client);
        break;
    case tavix::net::ID_DISCONNECTION_NOTIFICATION:
        NetworkInfo(nullptr, "A proxied client has disconnected from this server. Player ID %d, IP %s",
                    GetPlayerIDForAddress(client), clientText.c_str());
        ClientDisconnected(client);
        break;
    case 131:
    {
        // Just past the identifier: bit 64 without a time stamp, (16 + 1) * 8 = 136 with one.
        m_Scratch->SetReadOffset((inner + 1) * 8);
        uint32_t version = 0;
        m_Scratch->Read(version);
        NetworkLog(nullptr, "Proxy version %d", static_cast<int32_t>(version));
        // The proxy passes on the password the client gave; a relayed client meets the server's password too.
        const uint32_t protocolAt = m_Scratch->GetReadOffset();
        int32_t protocol = 0;
        std::string password;
        const bool readable = m_Scratch->Read(protocol) && ReadConnectPassword(*m_Scratch, password);
        char expected[256];
        // Carries the buffer size in and the password's length out. A result of zero or less is
        // taken as an empty password.
        int expectedLength = sizeof(expected);
        m_Peer->GetIncomingPassword(expected, &expectedLength);
        const size_t expectedBytes = static_cast<size_t>(expectedLength > 0 ? expectedLength : 0);
        // The comparison covers length and bytes, so zero bytes inside a password count. A stream
        // that cannot be read is refused like a wrong password.
        if (!readable || password != std::string(expected, expectedBytes))
        {
            NetworkError(nullptr, "Proxied client %s did not give this server's password; it is not registered",
                         clientText.c_str());
            break;
        }
        // The password check moved the stream on; RegisterNewClient is to find it at the protocol
        // number again.
        m_Scratch->SetReadOffset(protocolAt);
        RegisterNewClient(sender, &client);
        break;
    }
    default:
        NetworkError(nullptr, "Unhandled relayed message %d from %s", identifier, clientText.c_str());
        break;
    }
}
