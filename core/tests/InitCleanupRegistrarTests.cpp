// Tests of the start-up registry: order of initialisers and clean-ups, and late registrations.
#include "core/InitCleanupRegistrar.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Registered callbacks take no arguments, so they report through this shared log. Each test clears
// it before a run.
std::string g_Calls;
// Must point at the registry under test before RunInitializers reaches InitThatRegisters.
InitCleanupRegistry* g_Registry = nullptr;

void InitZero() { g_Calls += "i0 "; }
void InitOne() { g_Calls += "i1 "; }
void InitTwo() { g_Calls += "i2 "; }
void CleanZero() { g_Calls += "c0 "; }
void CleanOne() { g_Calls += "c1 "; }
void CleanTwo() { g_Calls += "c2 "; }
void CleanOnly() { g_Calls += "cOnly "; }
void InitLate() { g_Calls += "iLate "; }
// Adds an entry while the registry is being run, with an order below those already there.
void InitThatRegisters()
{
    g_Calls += "iReg ";
    RegisterInitCleanup(*g_Registry, &InitLate, nullptr, -5);
}

TEST(InitCleanupRegistrar, RunsInitialisersByOrderAndCleanupsBackwards)
{
    InitCleanupRegistry registry;
    // Entries go in out of order, so the expected sequence can only come from sorting.
    RegisterInitCleanup(registry, &InitTwo, &CleanTwo, 2);
    RegisterInitCleanup(registry, &InitZero, &CleanZero, 0);
    // A null initialiser is skipped, but its clean-up still runs, and first, since 3 is the
    // highest order.
    RegisterInitCleanup(registry, nullptr, &CleanOnly, 3);
    RegisterInitCleanup(registry, &InitOne, &CleanOne, 1);
    g_Calls.clear();
    RunInitializers(registry);
    EXPECT_EQ(g_Calls, "i0 i1 i2 ");
    g_Calls.clear();
    RunCleanups(registry);
    EXPECT_EQ(g_Calls, "cOnly c2 c1 c0 ");
}

TEST(InitCleanupRegistrar, InitialiserRegisteringAnotherEntryGetsItRunInTheSamePass)
{
    InitCleanupRegistry registry;
    g_Registry = &registry;
    RegisterInitCleanup(registry, &InitThatRegisters, nullptr, 0);
    RegisterInitCleanup(registry, &InitOne, nullptr, 1);
    g_Calls.clear();
    RunInitializers(registry);
    // The late entry is appended after sorting, so it runs last despite its lower order.
    EXPECT_EQ(g_Calls, "iReg i1 iLate ");
    // The late registration is kept as a third entry.
    EXPECT_EQ(registry.count, 3);
}

TEST(InitCleanupRegistrar, DropsRegistrationsBeyondCapacity)
{
    InitCleanupRegistry registry;
    // The three surplus calls must be ignored without moving count past the array's end.
    for (int i = 0; i < InitCleanupRegistry::kCapacity + 3; ++i)
        RegisterInitCleanup(registry, &InitZero, nullptr, 0);
    EXPECT_EQ(registry.count, InitCleanupRegistry::kCapacity);
}

int g_StaticRegistrationRuns = 0;
void CountStaticRegistration() { ++g_StaticRegistrationRuns; }
// Constructed during static initialisation, before any test body runs.
InitCleanupRegistrar s_TestRegistrar(&CountStaticRegistration, nullptr);

TEST(InitCleanupRegistrar, StaticRegistrarEntersTheProcessTable)
{
    const InitCleanupRegistry& registry = GetInitCleanupRegistry();
    bool found = false;
    // Searches by function pointer because other static registrars may share this table, so
    // neither position nor count is fixed.
    for (int i = 0; i < registry.count; ++i)
        found = found || registry.entries[i].initialize == &CountStaticRegistration;
    EXPECT_TRUE(found);
}
}
