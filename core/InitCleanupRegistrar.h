// InitCleanupRegistrar: the table of start-up and exit functions that source units fill before main runs.
#pragma once

#include <cstdint>

using InitCleanupFunction = void (*)();

struct InitCleanupEntry
{
    int32_t order = 0;
    InitCleanupFunction initialize = nullptr;  // may be null
    InitCleanupFunction cleanup = nullptr;     // may be null
};

struct InitCleanupRegistry
{
    static constexpr int32_t kCapacity = 40;
    InitCleanupEntry entries[kCapacity];
    int32_t count = 0;
};

// Registrations beyond the capacity are dropped.
void RegisterInitCleanup(InitCleanupRegistry& registry, InitCleanupFunction initialize, InitCleanupFunction cleanup,
                         int32_t order);
// Sorts by order and runs the initialisers; entries added by an initialiser run in the same pass.
void RunInitializers(InitCleanupRegistry& registry);
// Runs the clean-ups from the last entry to the first.
void RunCleanups(InitCleanupRegistry& registry);

// The process-wide table; zero-initialised at program load, so static registrations may run in any order.
InitCleanupRegistry& GetInitCleanupRegistry();
void RunRegisteredInitializers();
void RunRegisteredCleanups();

// A static object of this type registers a pair from its unit's static initialisation.
class InitCleanupRegistrar
{
public:
    InitCleanupRegistrar(InitCleanupFunction initialize, InitCleanupFunction cleanup, int32_t order = 0);
};
