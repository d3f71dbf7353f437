// PelkPluginCalls: the SDK's exported functions under their names, in the C types their script calls marshal to.
#include "publisher_sdk/PelkPluginCalls.h"

#include "publisher_sdk/PelkConnectivity.h"

#include "kits/ravlex/PluginCall.h"

#include <cstdint>

namespace pelk
{
namespace PluginCalls
{
int32_t CheckInternetConnection()
{
    return pelk::CheckInternetConnection() ? 1 : 0;
}
}

RAVLEX_PLUGIN_CALL_REGISTRARS(PELK_PLUGIN_CALLS, PluginCalls, RegisterPelkPluginCalls)
}
