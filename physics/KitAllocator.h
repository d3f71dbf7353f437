// KitAllocator: the physics kit's allocations go to the engine's memory manager under the "Physics" label.
#pragma once

#include "kits/physics/Sdk.h"

class KitAllocator : public physkit::Allocator
{
public:
    // 16-byte aligned, as the kit asks; null when the memory manager refuses.
    void* allocate(size_t sizeBytes, const char* file, int line) override;
    void free(void* memory) override;
};

// The kit's error reports, assertions and prints as engine log lines, with the kit's own file and line.
class ErrorStream : public physkit::ErrorStream
{
public:
    // A kit report that is dropped: it fires on a state the engine reaches on purpose.
    static constexpr int32_t kIgnoredErrorCode = 206;

    void reportError(physkit::ErrorCode code, const char* message, const char* file, int line) override;
    // Logged as an assertion; the kit goes on (0, continue).
    physkit::AssertResponse reportAssertViolation(const char* message, const char* file, int line) override;
    void print(const char* message) override;
};
