// EngineMemory: every engine test binary starts the engine's label allocators before its first test, as the
// player does at start-up, so engine objects live where they live in the game and AddressSanitizer sees a
// destroyed one as freed memory (the start-up heap would keep it inside its own pool, unpoisoned).
#include <gtest/gtest.h>

#include "core/MemoryManager.h"

namespace
{
class EngineMemoryEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { InitializeThreadTempAllocator(); }
};

// Registered while the binary starts, before main parses the test flags; gtest owns and deletes it.
[[maybe_unused]] ::testing::Environment* const gEngineMemory =
    ::testing::AddGlobalTestEnvironment(new EngineMemoryEnvironment);
} // namespace
