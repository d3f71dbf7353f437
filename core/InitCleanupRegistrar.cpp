// InitCleanupRegistrar: the table of start-up and exit functions that source units fill before main runs.
#include "core/InitCleanupRegistrar.h"

#include <algorithm>

namespace
{
// Constant-initialised, so it is ready before any other unit's static registrations.
constinit InitCleanupRegistry s_InitCleanupRegistry{};
}

void RegisterInitCleanup(InitCleanupRegistry& registry, InitCleanupFunction initialize, InitCleanupFunction cleanup,
                         int32_t order)
{
    // A full table ignores the call without telling the caller: at count 40 a further pair is not
    // stored and never runs.
    if (registry.count < 0 || registry.count >= InitCleanupRegistry::kCapacity)
        return;
    registry.entries[registry.count++] = InitCleanupEntry{order, initialize, cleanup};
}

void RunInitializers(InitCleanupRegistry& registry)
{
    // std::sort is not stable, so entries with equal order may run in any sequence; dependent ones
    // need different values.
    std::sort(registry.entries, registry.entries + registry.count,
              [](const InitCleanupEntry& a, const InitCleanupEntry& b) { return a.order < b.order; });
    // Reading count anew on each turn reaches entries appended by a running initialiser. These
    // follow in registration order, whatever their order value, because the sort is already done.
    for (int32_t i = 0; i < registry.count; ++i)
    {
        if (registry.entries[i].initialize != nullptr)
            registry.entries[i].initialize();
    }
}

void RunCleanups(InitCleanupRegistry& registry)
{
    // After RunInitializers this undoes start-up in reverse: orders 1, 2, 3 clean up as 3, 2, 1.
    for (int32_t i = registry.count - 1; i >= 0; --i)
    {
        if (registry.entries[i].cleanup != nullptr)
            registry.entries[i].cleanup();
    }
}

InitCleanupRegistry& GetInitCleanupRegistry()
{
    return s_InitCleanupRegistry;
}

void RunRegisteredInitializers()
{
    RunInitializers(s_InitCleanupRegistry);
}

void RunRegisteredCleanups()
{
    RunCleanups(s_InitCleanupRegistry);
}

InitCleanupRegistrar::InitCleanupRegistrar(InitCleanupFunction initialize, InitCleanupFunction cleanup, int32_t order)
{
    RegisterInitCleanup(s_InitCleanupRegistry, initialize, cleanup, order);
}
