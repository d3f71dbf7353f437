// Fuzz target: whole sequences of messages from a handful of senders into a running server and into a peer joining
// a server, with the trust table's invariants checked after each message and each sequence: a server stays the
// server, one player record per address and none for a sender just refused, a joining peer becomes a client only
// on its server's answer and keeps that server as its one record.
//
// Input: byte 0 bit 0 picks the server (0) or the joining peer (1); then messages, each a header byte (bits 0-2 the
// sender: player, second player, stranger, facilitator, proxy, joined server; bit 3 raised by the kit), a length
// byte and that many bytes (fewer at the end of the input).
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "core/FormatString.h"
#include "kits/net/MessageIdentifiers.h"
#include "network/NetworkTrust.h"
#include "network/fuzz/NetworkFuzzSetUp.h"

namespace
{
using tavix::net::SystemAddress;

const SystemAddress kSenders[] = {
    SystemAddress(0x0100007F, 42001),  // a player, registered first
    SystemAddress(0x0100007F, 42002),  // a second player, registered first
    SystemAddress(0x0100007F, 42003),  // a stranger
    SystemAddress(0x0100007F, 42004),  // the facilitator
    SystemAddress(0x0100007F, 42005),  // the proxy
    SystemAddress(0x0100007F, 42006),  // the server the joining peer connected to
};
constexpr size_t kSenderCount = sizeof(kSenders) / sizeof(kSenders[0]);
const SystemAddress& kJoinedServer = kSenders[5];

using network_fuzz::Deliver;

NetworkManager* s_Server = nullptr;
NetworkManager* s_Joining = nullptr;

// What the log said since the last look: the manager's refusals are the lines that close a sender.
int s_Refusals = 0;
int CountingConsole(int32_t, const char* format, va_list args)
{
    const std::string line = FormatStringV(format, args);
    if (line.find("which may not send it") != std::string::npos ||
        line.find("Unhandled message") != std::string::npos ||
        line.find("which is not the proxy server in use") != std::string::npos ||
        line.find("that are not acted on; the connection was closed") != std::string::npos)
        ++s_Refusals;
    return 0;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void StartServer()
{
    GetManagerContext().SetManager(kNetworkManagerSlot, s_Server);
    s_Server->Disconnect(0, true);
    s_Server->StartServer(0, 4, "", "127.0.0.1");
    s_Server->SetFacilitatorAddress(kSenders[3]);
    s_Server->SetUseProxy(true);
    s_Server->SetProxyAddress(kSenders[4]);
    const uint8_t request[] = {131, 0, 0, 0, 1};
    Deliver(*s_Server, kSenders[0], request, sizeof request, false);
    Deliver(*s_Server, kSenders[1], request, sizeof request, false);
}

void StartJoining()
{
    GetManagerContext().SetManager(kNetworkManagerSlot, s_Joining);
    s_Joining->Disconnect(0, true);
    const uint8_t accepted = tavix::net::ID_CONNECTION_REQUEST_ACCEPTED;
    Deliver(*s_Joining, kJoinedServer, &accepted, 1, true);
}

bool SetUpOnce()
{
    network_fuzz::SetUpEngine();
    SetConsolePrintHook(&CountingConsole);
    s_Server = network_fuzz::NewManager<NetworkManager>();
    s_Joining = network_fuzz::NewManager<NetworkManager>();
    return true;
}

void CheckRecordsUnique(NetworkManager& manager)
{
    std::set<SystemAddress> addresses;
    for (const PlayerRecord& record : manager.GetPlayerRecords())
        Check(addresses.insert(record.address).second);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = SetUpOnce();
    (void)ready;
    if (size < 1)
        return 0;
    const bool joining = (data[0] & 1) != 0;
    NetworkManager& manager = joining ? *s_Joining : *s_Server;
    joining ? StartJoining() : StartServer();
    bool answered = false;  // the joined server sent a client initialisation
    for (size_t at = 1; at + 2 <= size;)
    {
        const uint8_t header = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const uint8_t* message = data + at + 2;
        at += 2 + length;
        const SystemAddress& sender = kSenders[(header & 7) % kSenderCount];
        const bool fromKit = (header & 8) != 0;
        if (length == 0)
            continue;
        const uint8_t identifier = tavix::net::MessageIdentifierOf(message, static_cast<uint32_t>(length));
        const bool wasClient = manager.IsClient();
        s_Refusals = 0;
        Deliver(manager, sender, message, length, fromKit);
        // A refused sender keeps no record, except a client's server, which it cannot leave.
        if (s_Refusals > 0 && !fromKit && !manager.IsClient())
            Check(manager.FindPlayerRecord(sender) == nullptr);
        if (!joining)
        {
            Check(manager.IsServer());
            Check(manager.GetPlayerID() == 0);
        }
        else if (manager.IsClient() && !wasClient)
        {
            // Only the joined server's answer makes a client.
            Check(identifier == 129 && !fromKit && sender == kJoinedServer);
            answered = true;
        }
        CheckRecordsUnique(manager);
    }
    if (joining)
    {
        Check(!manager.IsServer());
        // A client's one record is the server it joined; a peer that never became one has none from a peer.
        if (manager.IsClient())
            Check(answered && manager.GetPlayerCount() == 1 &&
                  manager.GetPlayerRecords()[0].address == kJoinedServer);
    }
    Check(manager.GetPlayerCount() <= static_cast<int32_t>(kSenderCount));
    return 0;
}
