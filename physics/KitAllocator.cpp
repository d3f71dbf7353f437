// KitAllocator: the kit's memory and its reports, routed into the engine.
#include "physics/KitAllocator.h"

#include "core/Log.h"
#include "core/MemoryManager.h"

void* KitAllocator::allocate(size_t sizeBytes, const char* file, int line)
{
    // Carries the same label that free() hands back, so a block is returned under the label it was
    // taken from.
    return AllocWithLabel(sizeBytes, 16, kMemPhysics, 0, file, line);
}

void KitAllocator::free(void* memory)
{
    // A null pointer is skipped here and never reaches the memory manager.
    if (memory != nullptr)
        FreeWithLabel(memory, kMemPhysics);
}

void ErrorStream::reportError(physkit::ErrorCode code, const char* message, const char* file, int line)
{
    // Tested before anything is written, so the dropped code leaves no log line at all.
    if (static_cast<int32_t>(code) == kIgnoredErrorCode)
        return;
    WriteLogEntry(message, 0, file, line, kLogModeError, 0, 0);
}

physkit::AssertResponse ErrorStream::reportAssertViolation(const char* message, const char* file, int line)
{
    WriteLogEntry(message, 0, file, line, kLogModeAssert, 0, 0);
    return physkit::AssertResponse::Continue;
}

void ErrorStream::print(const char* message)
{
    WriteLogEntry(message, 0, "", 0, kLogModeLog, 0, 0);
}
