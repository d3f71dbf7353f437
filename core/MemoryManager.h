// MemoryManager: routes every labelled allocation, plain new and delete included, to the allocator of its label.
#pragma once

#include "core/MemoryLabels.h"

#include <cstddef>
#include <cstdint>
#include <string>

class BaseAllocator;
class DynamicHeapAllocator;
class TLSAllocator;

// Bit 0 of the options word: return null quietly instead of reporting out of memory.
enum AllocateOptions : uint32_t
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

// The one memory manager of the process. It lives in a static arena and is built on first use, even during
// static initialisation; until the main thread creates the label allocators (InitializeThreadTempAllocator)
// and again after shutdown every request goes to the start-up heap "ALLOC_FALLBACK".
// The routing table changes only at creation and shutdown, on the main thread while no other engine thread
// runs; each allocator locks itself, so the registry takes no lock.
class AllocatorRegistry
{
public:
    static constexpr int kMaxAllocators = 16;
    static constexpr size_t kMainThreadTempBlockBytes = 524288;
    static constexpr size_t kThreadTempBlockBytes = 65536;
    static constexpr size_t kStartupPoolBytes = 1048576;

    AllocatorRegistry();
    AllocatorRegistry(const AllocatorRegistry&) = delete;
    AllocatorRegistry& operator=(const AllocatorRegistry&) = delete;

    // 1 to 16 become 16, 17 to 32 become 32; multiples of 16 stay.
    static int RoundAlignment(int alignment) { return ((alignment - 1) | 15) + 1; }

    void* Allocate(size_t size, int alignment, MemoryLabel label, uint32_t options, const char* file, int32_t line);
    void* Reallocate(void* pointer, size_t size, int alignment, MemoryLabel label, uint32_t options,
                     const char* file, int32_t line);
    // A wrong label is harmless: the block is then freed through its owner.
    void Deallocate(void* pointer, MemoryLabel label);

    // Gives the calling thread its temporary allocator (blockSizeBytes 0 = the default); the main thread's
    // first call also creates the label allocators.
    void ThreadInitialize(size_t blockSizeBytes);
    // Releases the calling thread's temporary allocator; on the main thread the manager then shuts down.
    void ThreadCleanup();
    // Resizes the calling thread's temporary block while it holds no live temporary allocation.
    void SetThreadTempAllocatorSize(size_t bytes);
    // The per-frame step of every allocator; shuttingDown once at engine shutdown.
    void FrameMaintenance(bool shuttingDown);

    // "Memory overview" and one line per listed allocator.
    void AppendMemoryOverview(std::string& text) const;
    // Prints and logs the fixed out-of-memory text; any label number is accepted ("Custom" above 86).
    void ReportOutOfMemory(size_t size, int alignment, int32_t label, int32_t line, const char* file) const;

    // Null for a label outside 0 to 86.
    BaseAllocator* GetAllocatorForLabel(int32_t label) const;
    // Asks the listed allocators in order, then the start-up heap, then the calling thread's stack allocator.
    BaseAllocator* FindOwningAllocator(const void* pointer);
    // Frees through the owner; a block no allocator owns is reported and left alone, never passed to free.
    void DeallocateThroughOwner(void* pointer);

    // Hooks around the unused-asset scan's marking pass.
    void OnUnloadScanBegin() {}
    void OnUnloadScanEnd() {}

    bool IsCreated() const { return m_Created; }
    bool IsActive() const { return m_Active; }
    int GetAllocatorCount() const { return m_AllocatorCount; }
    BaseAllocator* GetAllocator(int index) const { return m_Allocators[index]; }
    BaseAllocator* GetStartupHeap() const;
    TLSAllocator* GetTempAllocator() const { return m_TempAllocator; }

private:
    void CreateLabelAllocators();
    void Shutdown();
    void AddAllocator(BaseAllocator* allocator);
    void ReportUnownedBlock(const void* pointer) const;
    // The label's allocator; labels outside 0 to 86 are served like label 0.
    BaseAllocator* RoutedAllocator(int32_t label) const;

    int32_t m_AllocatorCount = 0;
    bool m_Created = false;   // set once, never cleared
    bool m_Active = false;    // requests are routed by label
    TLSAllocator* m_TempAllocator = nullptr;
    DynamicHeapAllocator* m_StartupHeap = nullptr;
    BaseAllocator* m_Allocators[kMaxAllocators] = {};
    BaseAllocator* m_LabelAllocators[kMemLabelCount] = {};
};

// The registry, built in its static arena on the first call.
AllocatorRegistry& GetAllocatorRegistry();

// The engine's labelled malloc, realloc and free. Alignments are powers of two.
void* AllocWithLabel(size_t size, int alignment, MemoryLabel label, uint32_t options, const char* file, int32_t line);
void* ReallocWithLabel(void* pointer, size_t size, int alignment, MemoryLabel label, uint32_t options,
                       const char* file, int32_t line);
void FreeWithLabel(void* pointer, MemoryLabel label);
// What AllocWithLabel and FreeWithLabel do with a request the span allocators' direct steps do not serve:
// plain new and delete straight to their allocator, anything else through the registry (which reports running
// out of memory, and judges double and foreign frees).
void* AllocWithLabelThroughRegistry(size_t size, int alignment, MemoryLabel label, uint32_t options,
                                    const char* file, int32_t line);
void FreeWithLabelThroughRegistry(void* pointer, MemoryLabel label);
// Frees with label TempAlloc (the deallocator of temporary texts).
void FreeTempAlloc(void* pointer);

// Storage for an engine object under a label; flag is not used.
void* LabelledOperatorNew(size_t size, MemoryLabel label, bool flag, int alignment, const char* file, int32_t line);
void LabelledOperatorDelete(void* pointer, MemoryLabel label, bool flag, int alignment, const char* file,
                            int32_t line);

void InitializeThreadTempAllocator();
void CleanupThreadTempAllocator();

// Graphics memory and other allocations owned outside the manager, kept for reports. owner null = key.
void RegisterExternalAllocation(const void* key, size_t size, const void* owner, const char* file, int32_t line);
void UnregisterExternalAllocation(const void* key);

// Placement forms behind TAVIX_NEW; the delete runs only when a constructor throws.
void* operator new(size_t size, MemoryLabel label, bool flag, int alignment, const char* file, int32_t line);
void operator delete(void* pointer, MemoryLabel label, bool flag, int alignment, const char* file, int32_t line);

// Destroys an object made with TAVIX_NEW and frees its storage with the label it was made under.
template <typename T>
void DeleteWithLabel(T* object, MemoryLabel label)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeWithLabel(const_cast<void*>(static_cast<const volatile void*>(object)), label);
}

#define TAVIX_MALLOC(label, size) AllocWithLabel((size), 16, (label), 0, __FILE__, __LINE__)
#define TAVIX_MALLOC_ALIGNED(label, size, alignment) AllocWithLabel((size), (alignment), (label), 0, __FILE__, __LINE__)
#define TAVIX_REALLOC(label, pointer, size) ReallocWithLabel((pointer), (size), 16, (label), 0, __FILE__, __LINE__)
#define TAVIX_FREE(label, pointer) FreeWithLabel((pointer), (label))
#define TAVIX_NEW(type, label) new ((label), true, static_cast<int>(alignof(type)), __FILE__, __LINE__) type
#define TAVIX_DELETE(object, label) DeleteWithLabel((object), (label))
