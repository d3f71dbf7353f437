// tavix-backend: the game's backend stand-in on loopback (BackendServer), stateful over SQLite (BackendStore).
// Refused options, seeds, fault files and databases end the program with status 2 before it listens; SIGTERM
// or SIGINT ends it with status 0, the database closed.
#include "tools/backend/BackendCalls.h"
#include "tools/backend/BackendFaults.h"
#include "tools/backend/BackendOptions.h"
#include "tools/backend/BackendServer.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using namespace tavix::backend;

int Refuse(const std::string& message)
{
    std::fprintf(stderr, "tavix-backend: %s\n", message.c_str());
    return 2;
}

bool ReadFile(const std::string& path, std::string& outText)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream text;
    text << file.rdbuf();
    outText = text.str();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    BackendOptions options;
    std::string error;
    if (!ParseBackendOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, "tavix-backend: %s\n%s", error.c_str(), kBackendUsage);
        return 2;
    }
    if (options.help)
    {
        std::fputs(kBackendUsage, stdout);
        return 0;
    }
    // The signals are taken by sigwait below, not by a handler: block them before any thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<FaultRule> faults;
    if (!options.faultsPath.empty())
    {
        std::string text;
        if (!ReadFile(options.faultsPath, text))
            return Refuse(options.faultsPath + ": cannot be read");
        if (!ReadFaults(text, faults, error))
            return Refuse(options.faultsPath + ": " + error);
    }
    Seed seed;
    std::string seedText;
    if (!options.seedPath.empty())
    {
        if (!ReadFile(options.seedPath, seedText))
            return Refuse(options.seedPath + ": cannot be read");
        if (!ReadSeed(seedText, seed, error))
            return Refuse(options.seedPath + ": " + error);
    }
    BackendClientTexts clientTexts;
    if (!options.settingsPath.empty())
    {
        std::string text;
        if (!ReadFile(options.settingsPath, text))
            return Refuse(options.settingsPath + ": cannot be read");
        if (!ReadClientTexts(text, clientTexts, error))
            return Refuse(options.settingsPath + ": " + error);
    }
    std::unique_ptr<BackendStore> store = BackendStore::Open(options.databasePath, error);
    if (!store)
        return Refuse(options.databasePath + ": " + error);
    const BackendClock clock{options.clockSeconds};
    BackendCalls calls(*store, seed, clock);
    if (!options.settingsPath.empty())
        calls.RequireClientTexts(clientTexts);
    if (const std::optional<std::string> stored = store->StoredSeed())
    {
        // An existing database goes on with the seed it was filled from.
        if (!ReadSeed(*stored, seed, error))
            return Refuse(options.databasePath + ": its stored seed " + error);
    }
    else
    {
        if (options.seedPath.empty())
            return Refuse(options.databasePath + ": a new database needs --seed");
        if (!calls.FillFromSeed(seedText))
            return Refuse(options.databasePath + ": " + store->Failure());
    }

    std::FILE* log = nullptr;
    if (!options.logPath.empty())
    {
        log = std::fopen(options.logPath.c_str(), "ab");
        if (!log)
            return Refuse(options.logPath + ": cannot be written");
    }
    BackendServerDesc desc;
    desc.port = options.port;
    desc.faults = std::move(faults);
    desc.logFile = log;
    int status = 0;
    {
        BackendServer server(calls, seed, clock, std::move(desc));
        const int port = server.Bind();
        if (port < 0)
            status = Refuse("cannot listen on 127.0.0.1:" + std::to_string(options.port));
        else
        {
            // Connections wait in the socket's queue from the bind on, so the line can come before the worker.
            std::printf("tavix-backend: listening on http://127.0.0.1:%d\n", port);
            std::fflush(stdout);
            server.Start();
            int signal = 0;
            sigwait(&stopSignals, &signal);
            server.Stop();
        }
    }
    if (log)
        std::fclose(log);
    store.reset();
    return status;
}
