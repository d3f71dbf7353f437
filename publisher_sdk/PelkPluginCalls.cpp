// PelkPluginCalls: the SDK's exported functions under their names, in the C types their script calls marshal to.
#include "publisher_sdk/PelkPluginCalls.h"

#include "publisher_sdk/PelkConnectivity.h"
#include "publisher_sdk/PelladromeTavixWrapper.h"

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

void SetEventListener(const char* objectName, const char* methodName)
{
    TavixWrapper::SetEventListener(objectName, methodName);
}

void ConfirmMessageReceived(const char* message)
{
    TavixWrapper::ConfirmMessageReceived(message);
}

int32_t IsApiReady()
{
    return TavixWrapper::IsApiReady() ? 1 : 0;
}

void Initialize(int64_t gameId, const char* apiKey, const PelkTavixSettings* settings)
{
    TavixWrapper::Initialize(gameId, apiKey, settings);
}
}

RAVLEX_PLUGIN_CALL_REGISTRARS(PELK_PLUGIN_CALLS, PluginCalls, RegisterPelkPluginCalls)
}
