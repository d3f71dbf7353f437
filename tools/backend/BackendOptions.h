// BackendOptions: tavix-backend's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavix::backend {

struct BackendOptions {
    int port = -1;                       // --port N|0 (required)
    std::string databasePath;            // --database FILE (required)
    std::string seedPath;                // --seed FILE (required for a new database)
    std::optional<int64_t> clockSeconds; // --clock YYYY-MM-DDTHH:MM:SSZ
    std::string faultsPath;              // --faults FILE
    std::string logPath;                 // --log FILE
    std::string settingsPath;            // --settings FILE: the sign-in texts a sign-in must send
    bool help = false;
};

extern const char kBackendUsage[];

// False with the reason for a refused command line.
bool ParseBackendOptions(int argc, const char* const* argv, BackendOptions& outOptions, std::string& outError);

} // namespace tavix::backend
