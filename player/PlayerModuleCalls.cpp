// PlayerModuleCalls: the operations of other modules that start-up, the frame and teardown run.
#include "player/PlayerModuleCalls.h"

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
