// tavix-test-peer HOST:PORT COMMAND...: joins the network game at HOST:PORT as a client, runs the commands in order
// and prints what it receives ("Peer: ..."). Commands, one argument each:
//   wait-init                          until the server's initialisation arrived (10 s at most)
//   wait-ms N                          keeps receiving for N milliseconds
//   instantiate GROUP G0,G1,G2,G3 INDEX X,Y,Z QX,QY,QZ,QW [VIEW,...]
//   destroy VIEW | request-batch | remove PLAYER VIEW MASK
//   rpc NAME VIEW MODE [ARG ...]       ARG: b:0|1, i:N, f:F, s:TEXT, v:X,Y,Z, q:X,Y,Z,W, id:VIEW
// VIEW: own:K (the K-th ID after the first of the peer's first batch), a:N (allocated), s:N (scene).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/net_peer/TestPeer.h"

using test_peer::TestPeer;

namespace {

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

std::vector<float> Floats(const std::string& text)
{
    std::vector<float> values;
    for (const std::string& part : Split(text, ','))
        values.push_back(std::strtof(part.c_str(), nullptr));
    return values;
}

bool ParseView(const TestPeer& peer, const std::string& text, NetworkViewID& out)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string kind = text.substr(0, colon);
    const uint32_t number = static_cast<uint32_t>(std::strtoul(text.c_str() + colon + 1, nullptr, 10));
    if (kind == "own")
        out = peer.OwnViewID(number);
    else if (kind == "a")
        out = NetworkViewID(0, number, NetworkViewID::kAllocatedType);
    else if (kind == "s")
        out = NetworkViewID::SceneID(number);
    else
        return false;
    return true;
}

void Pump(TestPeer& peer, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do
    {
        peer.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

bool WriteArgument(const TestPeer& peer, const std::string& argument, tavix::net::BitStream& stream)
{
    const size_t colon = argument.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string kind = argument.substr(0, colon);
    const std::string value = argument.substr(colon + 1);
    if (kind == "b")
        TestPeer::WriteBool(stream, value == "1");
    else if (kind == "i")
        TestPeer::WriteInt(stream, static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10)));
    else if (kind == "f")
        TestPeer::WriteFloat(stream, std::strtof(value.c_str(), nullptr));
    else if (kind == "s")
        TestPeer::WriteString(stream, value);
    else if (kind == "v" && Floats(value).size() == 3)
        TestPeer::WriteVector3(stream, Floats(value)[0], Floats(value)[1], Floats(value)[2]);
    else if (kind == "q" && Floats(value).size() == 4)
        TestPeer::WriteQuaternion(stream, Floats(value)[0], Floats(value)[1], Floats(value)[2], Floats(value)[3]);
    else if (kind == "id")
    {
        NetworkViewID viewID;
        if (!ParseView(peer, value, viewID))
            return false;
        TestPeer::WriteViewID(stream, viewID);
    }
    else
        return false;
    return true;
}

// False with a message on a command it cannot run.
bool Run(TestPeer& peer, const std::string& command)
{
    const std::vector<std::string> words = Split(command, ' ');
    if (words.empty())
        return false;
    const std::string& verb = words[0];
    if (verb == "wait-init")
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!peer.IsInitialized() && std::chrono::steady_clock::now() < end)
            Pump(peer, 10);
        return peer.IsInitialized();
    }
    if (verb == "wait-ms" && words.size() == 2)
    {
        Pump(peer, std::atoi(words[1].c_str()));
        return true;
    }
    if (verb == "request-batch")
        return peer.RequestViewIDBatch();
    if (verb == "destroy" && words.size() == 2)
    {
        NetworkViewID viewID;
        return ParseView(peer, words[1], viewID) && peer.SendDestroy(viewID);
    }
    if (verb == "remove" && words.size() == 4)
    {
        NetworkViewID viewID;
        return ParseView(peer, words[2], viewID) &&
               peer.SendRemoveRPCs(std::atoi(words[1].c_str()), viewID,
                                   static_cast<uint32_t>(std::strtoul(words[3].c_str(), nullptr, 0)));
    }
    if (verb == "instantiate" && words.size() >= 6)
    {
        test_peer::InstantiateCall call;
        call.group = std::atoi(words[1].c_str());
        const std::vector<std::string> guid = Split(words[2], ',');
        if (guid.size() != 4)
            return false;
        for (int i = 0; i < 4; ++i)
            call.guid[i] = static_cast<uint32_t>(std::strtoul(guid[i].c_str(), nullptr, 10));
        call.componentIndex = static_cast<uint8_t>(std::atoi(words[3].c_str()));
        const std::vector<float> position = Floats(words[4]);
        const std::vector<float> rotation = Floats(words[5]);
        if (position.size() != 3 || rotation.size() != 4)
            return false;
        for (int i = 0; i < 3; ++i)
            call.position[i] = position[i];
        for (int i = 0; i < 4; ++i)
            call.rotation[i] = rotation[i];
        if (words.size() > 6)
            for (const std::string& view : Split(words[6], ','))
            {
                NetworkViewID viewID;
                if (!ParseView(peer, view, viewID))
                    return false;
                call.viewIDs.push_back(viewID);
            }
        return peer.SendInstantiate(call);
    }
    if (verb == "rpc" && words.size() >= 4)
    {
        NetworkViewID viewID;
        if (!ParseView(peer, words[2], viewID))
            return false;
        tavix::net::BitStream arguments;
        for (size_t i = 4; i < words.size(); ++i)
            if (!WriteArgument(peer, words[i], arguments))
                return false;
        return peer.SendScriptRPC(words[1], viewID, static_cast<uint8_t>(std::atoi(words[3].c_str())), -1, arguments);
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: tavix-test-peer HOST:PORT COMMAND...\n");
        return 2;
    }
    const std::string address = argv[1];
    const size_t colon = address.rfind(':');
    if (colon == std::string::npos)
    {
        std::fprintf(stderr, "tavix-test-peer: bad address %s\n", argv[1]);
        return 2;
    }
    TestPeer peer;
    peer.SetPrinting(true);
    if (!peer.Connect(address.substr(0, colon), static_cast<uint16_t>(std::atoi(address.c_str() + colon + 1))))
    {
        std::fprintf(stderr, "tavix-test-peer: cannot connect to %s\n", argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i)
    {
        if (!Run(peer, argv[i]))
        {
            std::printf("Peer: failed: %s\n", argv[i]);
            return 1;
        }
        std::printf("Peer: done: %s\n", argv[i]);
        std::fflush(stdout);
    }
    return 0;
}
