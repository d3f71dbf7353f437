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

char* GetUsername()
{
    return TavixWrapper::GetUsername();
}

int32_t IsGuest()
{
    return TavixWrapper::IsGuest() ? 1 : 0;
}

int32_t HasPelkPlus()
{
    return TavixWrapper::HasPelkPlus() ? 1 : 0;
}

int32_t GetNotificationCount()
{
    return TavixWrapper::GetNotificationCount();
}

int32_t HasUnreadGuildMessages()
{
    return TavixWrapper::HasUnreadGuildMessages() ? 1 : 0;
}

int64_t GetUserId()
{
    return TavixWrapper::GetUserId();
}

char* GetGameAuthToken()
{
    return TavixWrapper::GetGameAuthToken();
}

void SetCharacterToken(const char* token)
{
    TavixWrapper::SetCharacterToken(token);
}

void Initialize(int64_t gameId, const char* apiKey, const PelkTavixSettings* settings)
{
    TavixWrapper::Initialize(gameId, apiKey, settings);
}
}

RAVLEX_PLUGIN_CALL_REGISTRARS(PELK_PLUGIN_CALLS, PluginCalls, RegisterPelkPluginCalls)
}
