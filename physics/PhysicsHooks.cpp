// PhysicsHooks: the player's clock and frame-hook table as the physics module reaches them.
#include "physics/PhysicsHooks.h"

#include "core/RequiredHook.h"

namespace
{
// Holds one process-wide copy of the player's hooks and reads the game clocks through it. Each
// getter passes its own hook and a label to PhysicsReadClock, so a missing clock is reported under
// that label and reads as 0.
PhysicsPlayerHooks gPhysicsPlayerHooks;

template <class Value>
Value PhysicsReadClock(Value (*read)(), const char* hookName)
{
    if (read == nullptr)
    {
        ReportUnsetRequiredHook(hookName);
        return Value{};
    }
    return read();
}
} // namespace

void SetPhysicsPlayerHooks(const PhysicsPlayerHooks& hooks)
{
    // Replaces the whole table: a hook left null in the new one counts as unset, whatever was
    // there before.
    gPhysicsPlayerHooks = hooks;
}

const PhysicsPlayerHooks& GetPhysicsPlayerHooks()
{
    return gPhysicsPlayerHooks;
}

float GetPhysicsFixedDeltaTime()
{
    return PhysicsReadClock(gPhysicsPlayerHooks.time.fixedDeltaTime, "physics: fixed delta time");
}

double GetPhysicsCurTime()
{
    return PhysicsReadClock(gPhysicsPlayerHooks.time.curTime, "physics: current time");
}

double GetPhysicsFixedTime()
{
    return PhysicsReadClock(gPhysicsPlayerHooks.time.fixedTime, "physics: fixed time");
}

float GetPhysicsDeltaTime()
{
    return PhysicsReadClock(gPhysicsPlayerHooks.time.deltaTime, "physics: delta time");
}

float GetPhysicsInverseDeltaTime()
{
    return PhysicsReadClock(gPhysicsPlayerHooks.time.invDeltaTime, "physics: inverse delta time");
}
