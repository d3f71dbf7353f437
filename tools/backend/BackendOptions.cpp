// BackendOptions: each option checked as it is read.
#include "tools/backend/BackendOptions.h"

#include "tools/backend/BackendCalls.h"

#include <charconv>
#include <string_view>

namespace tavix::backend {

const char kBackendUsage[] =
    "usage: tavix-backend --port N|0 --database FILE [--seed FILE] [--clock YYYY-MM-DDTHH:MM:SSZ]\n"
    "                     [--faults FILE] [--log FILE] [--settings FILE]\n"
    "       tavix-backend dump DATABASE TABLE\n"
    "  --port N|0         the port on 127.0.0.1 (0: one the system chooses; the listening line names it)\n"
    "  --database FILE    the SQLite state; a new file is filled from --seed, an existing one goes on\n"
    "  --seed FILE        the JSON fixture a new database is filled from\n"
    "  --clock TIME       every time the stand-in uses is this instant (runs then repeat byte for byte)\n"
    "  --faults FILE      scripted faults, one rule a line: PATH all|first N|after N KIND [ARGUMENT]\n"
    "  --log FILE         the request log, one JSON line a request, also written to standard output\n"
    "  --settings FILE    the game's settings document: a sign-in must send its first and third sign-in texts,\n"
    "                     and statistics submissions are checked with its signature key and mask\n"
    "  --help             this text\n"
    "  dump               prints the table's rows as JSON, hashes and salts as marks with their length\n";

bool ParseBackendOptions(int argc, const char* const* argv, BackendOptions& outOptions, std::string& outError)
{
    BackendOptions options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view option = argv[i];
        if (option == "--help")
        {
            options.help = true;
            continue;
        }
        const bool takesValue = option == "--port" || option == "--database" || option == "--seed" ||
                                option == "--clock" || option == "--faults" || option == "--log" ||
                                option == "--settings";
        if (!takesValue)
        {
            outError = "unknown option " + std::string(option);
            return false;
        }
        if (i + 1 >= argc)
        {
            outError = std::string(option) + " needs a value";
            return false;
        }
        const std::string_view value = argv[++i];
        if (option == "--port")
        {
            int port = -1;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (value.empty() || error != std::errc() || end != value.data() + value.size() || port < 0 ||
                port > 65535)
            {
                outError = "--port takes 0 to 65535, not " + std::string(value);
                return false;
            }
            options.port = port;
        }
        else if (option == "--clock")
        {
            options.clockSeconds = ParseUtcTime(value);
            if (!options.clockSeconds)
            {
                outError = "--clock takes YYYY-MM-DDTHH:MM:SSZ, not " + std::string(value);
                return false;
            }
        }
        else if (value.empty())
        {
            outError = std::string(option) + " needs a file";
            return false;
        }
        else if (option == "--database")
            options.databasePath = value;
        else if (option == "--seed")
            options.seedPath = value;
        else if (option == "--faults")
            options.faultsPath = value;
        else if (option == "--settings")
            options.settingsPath = value;
        else
            options.logPath = value;
    }
    if (!options.help && (options.port < 0 || options.databasePath.empty()))
    {
        outError = options.port < 0 ? "--port is required" : "--database is required";
        return false;
    }
    outOptions = std::move(options);
    return true;
}

} // namespace tavix::backend
