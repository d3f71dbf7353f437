// PlayerModuleCalls: the operations of other modules that start-up, the frame and teardown run.
#include "player/PlayerModuleCalls.h"

#include <string>

#include "core/Log.h"

namespace
{
PlayerModuleCalls gPlayerModuleCalls;
}

void SetPlayerModuleCalls(const PlayerModuleCalls& calls)
{
    gPlayerModuleCalls = calls;
}

const PlayerModuleCalls& GetPlayerModuleCalls()
{
    return gPlayerModuleCalls;
}

PlayerModuleCalls& GetPlayerModuleCallsForSetting()
{
    return gPlayerModuleCalls;
}

void ReportPlayerModuleCallSetTwice(const char* entryName)
{
    const std::string message = std::string("Player module call ") + entryName + " is already set; the second setting is ignored";
    ErrorString(message.c_str());
}
