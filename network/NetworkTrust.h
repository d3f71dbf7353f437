// NetworkTrust: for every message identifier and internal RPC the manager hears, who may send it and which kind of
// peer may act on it. The manager checks each incoming message against its row before acting.
#pragma once

#include <cstdint>
#include <span>

// Who may send a message.
enum class MessageSender : uint8_t
{
    Kit,          // raised by the networking kit itself (connections, pings); never a peer's payload
    Facilitator,  // the NAT facilitator's results, handed on by the punch-through plug-in where one is attached
    Proxy,        // the proxy, while this peer uses one
    JoinedServer, // the server this peer connected to (the proxy, when relayed)
    Player,       // a peer with a player record: a server's clients, a client's server
    NewClient,    // a peer without a player record yet: once per connection, as the record then exists
    Nobody,       // only sent by this system, or meant for another peer
};

// Which kind of peer acts on it.
enum class MessageActor : uint8_t
{
    Any,
    Server,
    Client,
    Joining,  // neither server nor client yet: connected out and waiting for the server's answer
    None,
};

struct MessageTrust
{
    uint8_t identifier = 0;
    MessageSender sender = MessageSender::Nobody;
    MessageActor actor = MessageActor::None;
    const char* refusalFormat = nullptr;  // the line for a refused sender (%s its address); none: the common one
};

struct RPCTrust
{
    const char* name = "";
    MessageSender sender = MessageSender::Nobody;
    MessageActor actor = MessageActor::None;
};

// One row per identifier, in identifier order; an identifier without a row is sent by nobody.
std::span<const MessageTrust> GetMessageTrustTable();
// One row per internal RPC.
std::span<const RPCTrust> GetInternalRPCTrustTable();
// The identifier's row, or none.
const MessageTrust* FindMessageTrust(uint8_t identifier);
const RPCTrust* FindInternalRPCTrust(const char* name);

// What the receiver knows of a message's sender.
struct SenderFacts
{
    bool fromKit = false;            // the kit (or a plug-in) raised it
    bool isFacilitator = false;      // the sender is the NAT facilitator
    bool isProxy = false;            // the sender is the proxy and this peer uses one
    bool isJoinedServer = false;     // the sender is the server this peer connected to (or its proxy)
    bool hasPlayerRecord = false;    // the sender has a player record here
};

enum class TrustVerdict : uint8_t
{
    Act,     // the row allows it
    Ignore,  // a sender the row allows, but not now or not here (a repeated registration, a peer of the wrong kind)
    Refuse,  // a sender the row does not allow: a rule breaker
};

// peerType: 0 none, 1 server, 2 client (the manager's peer type).
TrustVerdict Judge(MessageSender sender, MessageActor actor, int32_t peerType, const SenderFacts& facts);
