// ServicesFileFuzz: feeds arbitrary bytes to the services-file reader; what it accepts has a local player.
#include "kits/gamekit/ServicesFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gamekit::ServicesConfig config;
    std::string error;
    const bool ok =
        gamekit::ParseServicesConfig(std::string_view(reinterpret_cast<const char*>(data), size), "base", config, error);
    if (!ok && error.empty())
        std::abort();
    if (ok && config.localPlayer.playerID.empty())
        std::abort();
    return 0;
}
