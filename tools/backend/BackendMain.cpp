// tavix-backend: the game's backend stand-in on loopback (BackendServer), stateful over SQLite (BackendStore).
// Refused options, seeds, fault files and databases end the program with status 2 before it listens; SIGTERM
// or SIGINT ends it with status 0, the database closed. "tavix-backend dump DATABASE TABLE" prints a table's rows.
#include "tools/backend/BackendCalls.h"
#include "tools/backend/BackendFaults.h"
#include "tools/backend/BackendOptions.h"
#include "tools/backend/BackendServer.h"

#include <csignal>
#include <filesystem>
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

// tavix-backend dump DATABASE TABLE: the table's rows as JSON on standard output.
int Dump(const std::string& databasePath, const std::string& table)
{
    std::string error;
    if (!std::filesystem::exists(databasePath))
        return Refuse(databasePath + ": there is no such database");
    std::unique_ptr<BackendStore> store = BackendStore::Open(databasePath, error);
    if (!store)
        return Refuse(databasePath + ": " + error);
    std::string rows;
    if (!store->DumpTable(table, rows, error))
        return Refuse(databasePath + ": " + error);
    std::printf("%s\n", rows.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string_view(argv[1]) == "dump")
    {
        if (argc != 4)
        {
            std::fprintf(stderr, "tavix-backend: dump takes DATABASE TABLE\n%s", kBackendUsage);
            return 2;
        }
        return Dump(argv[2], argv[3]);
    }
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

    // Each input file named is read whole and handed to its reader; a failure names the file.
    std::string refusal;
    auto readInput = [&refusal](const std::string& path, std::string& outText, auto reader) {
        std::string error;
        if (!refusal.empty() || path.empty())
            return;
        if (!ReadFile(path, outText))
            refusal = path + ": cannot be read";
        else if (!reader(outText, error))
            refusal = path + ": " + error;
    };
    std::vector<FaultRule> faults;
    std::string faultsText;
    readInput(options.faultsPath, faultsText,
              [&faults](const std::string& text, std::string& error) { return ReadFaults(text, faults, error); });
    Seed seed;
    std::string seedText;
    readInput(options.seedPath, seedText,
              [&seed](const std::string& text, std::string& error) { return ReadSeed(text, seed, error); });
    BackendClientTexts clientTexts;
    PublisherKeys publisherKeys;
    std::string settingsText;
    readInput(options.settingsPath, settingsText,
              [&clientTexts, &publisherKeys](const std::string& text, std::string& error) {
                  return ReadClientTexts(text, clientTexts, error) && ReadPublisherKeys(text, publisherKeys, error);
              });
    if (!refusal.empty())
        return Refuse(refusal);
    std::unique_ptr<BackendStore> store = BackendStore::Open(options.databasePath, error);
    if (!store)
        return Refuse(options.databasePath + ": " + error);
    const BackendClock clock{options.clockSeconds};
    BackendCalls calls(*store, seed, clock);
    PublisherCalls publisher(*store, seed, clock);
    if (!options.settingsPath.empty())
    {
        calls.RequireClientTexts(clientTexts);
        publisher.UseKeys(publisherKeys);
    }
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
        if (!calls.FillFromSeed(seedText, [&publisher] { publisher.FillFromSeed(); }))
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
        BackendServer server(calls, publisher, seed, clock, std::move(desc));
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
