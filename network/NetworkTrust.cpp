// NetworkTrust: the rows and the one judgement every incoming message goes through.
#include "network/NetworkTrust.h"

#include <cstring>

#include "kits/net/MessageIdentifiers.h"
#include "kits/net/NatPunchthroughClient.h"

namespace
{
using S = MessageSender;
using A = MessageActor;
using namespace tavix::net;

constexpr MessageTrust kMessageRows[] = {
    {ID_PING, S::Kit, A::Any},
    {ID_RPC, S::Player, A::Any},  // each internal RPC then has its own row below
    {ID_CONNECTION_REQUEST_ACCEPTED, S::Kit, A::Any},
    {ID_CONNECTION_ATTEMPT_FAILED, S::Kit, A::Any},
    {ID_ALREADY_CONNECTED, S::Kit, A::Any},
    {ID_NEW_INCOMING_CONNECTION, S::Kit, A::Any},
    {ID_NO_FREE_INCOMING_CONNECTIONS, S::Kit, A::Any},
    {ID_DISCONNECTION_NOTIFICATION, S::Kit, A::Any},
    {ID_CONNECTION_LOST, S::Kit, A::Any},
    {ID_RSA_PUBLIC_KEY_MISMATCH, S::Kit, A::Any},
    {ID_CONNECTION_BANNED, S::Kit, A::Any},
    {ID_INVALID_PASSWORD, S::Kit, A::Any},
    {ID_MODIFIED_PACKET, S::Kit, A::Any},
    {ID_PONG, S::Kit, A::Any},
    {ID_NAT_TARGET_NOT_CONNECTED, S::Facilitator, A::Any},
    {ID_NAT_CONNECTION_TO_TARGET_LOST, S::Facilitator, A::Any},
    {ID_NAT_PUNCHTHROUGH_FAILED, S::Facilitator, A::Any},
    {ID_NAT_PUNCHTHROUGH_SUCCEEDED, S::Facilitator, A::Any},
    {127, S::Player, A::Any},        // state update: the view's owner to the server, the server to its clients
    {128, S::Player, A::Any},        // initial state, likewise
    {129, S::JoinedServer, A::Joining},  // client initialisation: player ID and view-ID batches
    {130, S::Player, A::Server},     // remove buffered RPCs
    {131, S::NewClient, A::Server},  // client initialisation request
    {132, S::Nobody, A::None},       // relayed request, to the proxy only
    {133, S::Nobody, A::None},       // state through the proxy, to the proxy only
    {ID_RELAY_PREFIX, S::Nobody, A::None},
    // A client's message relayed by the proxy, and the proxy's answer to the registration.
    {135, S::Proxy, A::Server, "Relayed message from %s, which is not the proxy server in use; dropped"},
    {136, S::Proxy, A::Server, "Proxy reply from %s, which is not the proxy server in use; dropped"},
};

constexpr RPCTrust kRPCRows[] = {
    {"__RPCNetworkInstantiate", S::Player, A::Any},
    {"__RPCReceiveViewIDBatch", S::JoinedServer, A::Client},
    {"__RPCRequestViewIDBatch", S::Player, A::Server},
    {"__RPCNetworkDestroy", S::Player, A::Any},
};

bool SenderMatches(MessageSender sender, const SenderFacts& facts)
{
    switch (sender)
    {
    case S::Kit: return facts.fromKit;
    case S::Facilitator: return facts.fromKit || facts.isFacilitator;  // the plug-in re-addresses what it hands on
    case S::Proxy: return facts.isProxy && !facts.fromKit;
    case S::JoinedServer: return facts.isJoinedServer && !facts.fromKit;
    case S::Player: return facts.hasPlayerRecord && !facts.fromKit;
    case S::NewClient: return !facts.hasPlayerRecord && !facts.fromKit && !facts.isFacilitator && !facts.isProxy;
    case S::Nobody: return false;
    }
    return false;
}

bool ActorMatches(MessageActor actor, int32_t peerType)
{
    switch (actor)
    {
    case A::Any: return true;
    case A::Server: return peerType == 1;
    case A::Client: return peerType == 2;
    case A::Joining: return peerType == 0;
    case A::None: return false;
    }
    return false;
}
} // namespace

std::span<const MessageTrust> GetMessageTrustTable()
{
    return kMessageRows;
}

std::span<const RPCTrust> GetInternalRPCTrustTable()
{
    return kRPCRows;
}

const MessageTrust* FindMessageTrust(uint8_t identifier)
{
    for (const MessageTrust& row : kMessageRows)
        if (row.identifier == identifier)
            return &row;
    return nullptr;
}

const RPCTrust* FindInternalRPCTrust(const char* name)
{
    for (const RPCTrust& row : kRPCRows)
        if (name != nullptr && std::strcmp(row.name, name) == 0)
            return &row;
    return nullptr;
}

TrustVerdict Judge(MessageSender sender, MessageActor actor, int32_t peerType, const SenderFacts& facts)
{
    // A registration repeated over the same connection is not a second player.
    if (sender == S::NewClient && facts.hasPlayerRecord && !facts.fromKit)
        return TrustVerdict::Ignore;
    if (!SenderMatches(sender, facts))
        return TrustVerdict::Refuse;
    return ActorMatches(actor, peerType) ? TrustVerdict::Act : TrustVerdict::Ignore;
}
