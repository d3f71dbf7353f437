// tavix-net-services ROLE PORT: runs one of the network meeting services on 127.0.0.1 for a trial, until it is
// terminated. Each line the service reports goes to standard output.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kits/net/GetTime.h"
#include "tools/netservices/MasterServer.h"
#include "tools/netservices/MeetingServices.h"

namespace {
// The signal handler writes this flag and the service loops poll it between updates, so a
// termination request ends the loop and still reaches Stop. It is atomic because the write can
// interrupt the loop at any point.
std::atomic<bool> s_Stop{false};

// Does nothing but set the flag; the service is stopped later by main, outside the signal handler.
void OnSignal(int) {
    s_Stop = true;
}

int Usage() {
    std::fprintf(stderr, "usage: tavix-net-services ROLE PORT\n"
                         "  ROLE: master, facilitator, proxy or tester\n"
                         "  PORT: 1 to 65535\n");
    return 2;
}

void PrintLine(const std::string& line) {
    std::printf("%s\n", line.c_str());
    // Standard output to a pipe or file is usually buffered in blocks, so without the flush a
    // program waiting for the listening line would not see it while the service runs.
    std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Usage();
    const std::string role = argv[1];
    char* end = nullptr;
    const long port = std::strtol(argv[2], &end, 10);
    // An empty argument leaves end at its start, and "80x" leaves it at the x. A number too large
    // for long is clamped by strtol and fails the range check, which also makes the later casts to
    // uint16_t lossless.
    if (end == argv[2] || *end != '\0' || port < 1 || port > 65535) return Usage();
    // Installed before a service starts, so a signal during Start makes the loop end at its first
    // test and Stop still runs.
    std::signal(SIGTERM, &OnSignal);
    std::signal(SIGINT, &OnSignal);

    if (role == "master") {
        tavix::services::MasterServer server;
        // Set before Start so that lines reported from then on have somewhere to go.
        server.SetReport(&PrintLine);
        if (!server.Start(static_cast<uint16_t>(port))) {
            std::fprintf(stderr, "tavix-net-services: port %ld cannot be bound\n", port);
            return 1;
        }
        PrintLine("master server listening on 127.0.0.1:" + std::to_string(server.GetPort()));
        while (!s_Stop) {
            server.Update();
            tavix::net::RakSleep(10);
        }
        server.Stop();
        return 0;
    }
    // The other services run until terminated; they print nothing but the line that says they listen.
    const auto serve = [&](tavix::services::ServicePeer& service, const auto& update) {
        if (!service.Start(static_cast<uint16_t>(port))) {
            std::fprintf(stderr, "tavix-net-services: port %ld cannot be bound\n", port);
            return 1;
        }
        PrintLine(role + " listening on 127.0.0.1:" + std::to_string(service.GetPort()));
        while (!s_Stop) {
            update();
            tavix::net::RakSleep(10);
        }
        service.Stop();
        return 0;
    };
    if (role == "facilitator") {
        tavix::services::Facilitator facilitator;
        // The lambda hides that this Update takes the current time while the other two take
        // nothing. The service is captured by reference, which holds because serve returns only
        // after its loop has ended.
        return serve(facilitator, [&] { facilitator.Update(tavix::net::GetTime()); });
    }
    if (role == "proxy") {
        tavix::services::ProxyServer proxy;
        return serve(proxy, [&] { proxy.Update(); });
    }
    if (role == "tester") {
        tavix::services::ConnectionTesterServer tester;
        return serve(tester, [&] { tester.Update(); });
    }
    std::fprintf(stderr, "tavix-net-services: unknown role \"%s\"\n", role.c_str());
    return Usage();
}
