// tavix-hostile-peer HOST:PORT PASSWORD COMMAND...: a peer of our own on the transport that speaks the kit's hello
// and then sends what it likes to a hosted game, for the hostile-peer e2e test. Commands, in order:
//   rows N,N,...       for each identifier (0-255 but the time stamp): a fresh connection registers (131),
//                      sends the identifier with 40 zero bytes, then asks for a view-ID
//                      batch; prints "Row: N kept" (answered), "Row: N closed" (the server closed the connection) or
//                      "Row: N silent" (neither within 5 s)
//   takeover           registers, waits for the answer, sends a client initialisation answer (129, 22 bytes)
//   ghosts N           registers N times over one connection
//   silent N           opens N connections that never say hello; prints "Silent: N closed" when the server has
//                      closed them all (or "Silent: K of N closed" after 10 s)
// Each line it prints starts with "Hostile: " or the command's own word. Exit 0 unless the transport fails.
#include "kits/net/KitFrames.h"
#include "kits/net/MessageIdentifiers.h"
#include "kits/net/RakPeerInterface.h"

#include <enet/enet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace tavix::net;

namespace {

constexpr uint8_t kControlChannel = kNumberOfOrderedStreams;
constexpr int kWaitMs = 5000;

struct Target {
    ENetAddress address{};
    std::string password;
};

// One connection that has said hello.
class Connection {
public:
    explicit Connection(const Target& target) : target(target) {
        host = enet_host_create(nullptr, 1, kNumberOfOrderedStreams + 1, 0, 0);
    }
    ~Connection() {
        if (peer != nullptr && !closed) enet_peer_disconnect_now(peer, 0);
        if (host != nullptr) enet_host_destroy(host);
    }

    // Connects and says hello; true once the server accepted it.
    bool Open() {
        if (host == nullptr) return false;
        peer = enet_host_connect(host, &target.address, kNumberOfOrderedStreams + 1, 0);
        if (peer == nullptr || !ServiceUntil([&] { return connected; })) return false;
        ControlFrame hello;
        hello.guid = 0x486F7374696C65ull;
        hello.password = target.password;
        const std::vector<uint8_t> bytes = EncodeControlFrame(hello);
        enet_peer_send(peer, kControlChannel, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        return ServiceUntil([&] { return accepted || closed; }) && accepted;
    }
    void Send(const std::vector<uint8_t>& bytes) {
        if (peer != nullptr && !closed)
            enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    }
    // Services the transport until the condition holds, the server closed the connection or the wait ends.
    template <typename Condition>
    bool ServiceUntil(Condition condition, int timeoutMs = kWaitMs) {
        const RakNetTime end = GetTime() + static_cast<RakNetTime>(timeoutMs);
        while (!condition() && GetTime() < end) {
            ENetEvent event;
            while (enet_host_service(host, &event, 2) > 0) Handle(event);
            if (closed) break;
        }
        return condition();
    }

    bool connected = false;
    bool accepted = false;
    bool closed = false;
    std::vector<std::vector<uint8_t>> received;  // the server's messages on the callers' channels

private:
    void Handle(const ENetEvent& event) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: connected = true; break;
            case ENET_EVENT_TYPE_DISCONNECT: closed = true; break;
            case ENET_EVENT_TYPE_RECEIVE: {
                ControlFrame frame;
                if (event.channelID == kControlChannel) {
                    if (DecodeControlFrame(event.packet->data, event.packet->dataLength, frame))
                        accepted = accepted || frame.kind == ControlKind::Accept;
                } else {
                    received.emplace_back(event.packet->data, event.packet->data + event.packet->dataLength);
                }
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_NONE: break;
        }
    }

    Target target;
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
};

const std::vector<uint8_t> kRegistration = {131, 0, 0, 0, 1};

bool HasMessage(const Connection& connection, uint8_t identifier) {
    for (const auto& bytes : connection.received)
        if (MessageIdentifierOf(bytes.data(), static_cast<uint32_t>(bytes.size())) == identifier) return true;
    return false;
}

std::vector<uint8_t> BatchRequest() {
    std::vector<uint8_t> bytes;
    EncodeRPCMessage("__RPCRequestViewIDBatch", nullptr, 0, nullptr, bytes);
    return bytes;
}

// Whether the server answered the batch request: an RPC naming the batch answer.
bool HasBatchAnswer(const Connection& connection) {
    for (const auto& bytes : connection.received) {
        RPCMessage call;
        if (DecodeRPCMessage(bytes.data(), bytes.size(), call) && call.name == "__RPCReceiveViewIDBatch") return true;
    }
    return false;
}

void PlayRows(const Target& target, const std::string& list) {
    for (size_t start = 0; start < list.size();) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        const int identifier = std::atoi(list.substr(start, end - start).c_str());
        start = end + 1;
        if (identifier < 0 || identifier > 255 || identifier == ID_TIMESTAMP) continue;
        Connection connection(target);
        if (!connection.Open()) {
            std::printf("Row: %d refused the connection\n", identifier);
            continue;
        }
        connection.Send(kRegistration);
        if (!connection.ServiceUntil([&] { return HasMessage(connection, 129); })) {
            std::printf("Row: %d no initialisation\n", identifier);
            continue;
        }
        std::vector<uint8_t> message(41, 0);
        message[0] = static_cast<uint8_t>(identifier);
        connection.Send(message);
        // On the same ordered channel: an answer to this means the row's message was handled and the sender kept.
        connection.Send(BatchRequest());
        connection.ServiceUntil([&] { return HasBatchAnswer(connection); });
        std::printf("Row: %d %s\n", identifier,
                    HasBatchAnswer(connection) ? "kept" : connection.closed ? "closed" : "silent");
    }
}

void Takeover(const Target& target) {
    Connection connection(target);
    if (!connection.Open()) {
        std::printf("Hostile: takeover could not connect\n");
        return;
    }
    connection.Send(kRegistration);
    connection.ServiceUntil([&] { return HasMessage(connection, 129); });
    // The server's own answer, as if this peer were the server: protocol 1, server 0, player 7, one batch.
    connection.Send({129, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 50, 0, 0, 0, 1, 0});
    connection.ServiceUntil([&] { return connection.closed; });
    std::printf("Hostile: takeover %s\n", connection.closed ? "closed" : "kept");
}

void Ghosts(const Target& target, int count) {
    Connection connection(target);
    if (!connection.Open()) {
        std::printf("Hostile: ghosts could not connect\n");
        return;
    }
    for (int i = 0; i < count; ++i) connection.Send(kRegistration);
    connection.ServiceUntil([&] { return connection.closed; });
    size_t initialisations = 0;
    for (const auto& bytes : connection.received) initialisations += bytes.empty() ? 0 : bytes[0] == 129;
    std::printf("Hostile: ghosts %s, %zu initialisations\n", connection.closed ? "closed" : "kept", initialisations);
}

void Silent(const Target& target, int count) {
    ENetHost* host = enet_host_create(nullptr, static_cast<size_t>(count), kNumberOfOrderedStreams + 1, 0, 0);
    if (host == nullptr) return;
    for (int i = 0; i < count; ++i) enet_host_connect(host, &target.address, kNumberOfOrderedStreams + 1, 0);
    int closed = 0;
    const RakNetTime end = GetTime() + 10000;
    while (closed < count && GetTime() < end) {
        ENetEvent event;
        while (enet_host_service(host, &event, 2) > 0) {
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) ++closed;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        }
    }
    if (closed == count)
        std::printf("Silent: %d closed\n", count);
    else
        std::printf("Silent: %d of %d closed\n", closed, count);
    enet_host_destroy(host);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: tavix-hostile-peer HOST:PORT PASSWORD COMMAND...\n");
        return 2;
    }
    const std::string where = argv[1];
    const size_t colon = where.rfind(':');
    Target target;
    SystemAddress address(0, static_cast<uint16_t>(std::atoi(where.c_str() + colon + 1)));
    if (colon == std::string::npos || !address.SetBinaryAddress(where.substr(0, colon).c_str())) {
        std::fprintf(stderr, "tavix-hostile-peer: bad address %s\n", where.c_str());
        return 2;
    }
    target.address.host = address.binaryAddress;
    target.address.port = address.port;
    target.password = argv[2];
    if (enet_initialize() != 0) return 1;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    for (int i = 3; i < argc; ++i) {
        const std::string command = argv[i];
        const int count = i + 1 < argc ? std::atoi(argv[i + 1]) : 0;
        if (command == "rows" && i + 1 < argc)
            PlayRows(target, argv[++i]);
        else if (command == "takeover")
            Takeover(target);
        else if (command == "ghosts" && count > 0)
            Ghosts(target, count), ++i;
        else if (command == "silent" && count > 0)
            Silent(target, count), ++i;
        else {
            std::fprintf(stderr, "tavix-hostile-peer: unknown command %s\n", command.c_str());
            return 2;
        }
    }
    std::printf("Hostile: done\n");
    enet_deinitialize();
    return 0;
}
