// MemoryManager: routes every labelled allocation, plain new and delete included, to the allocator of its label.
#include "core/MemoryManager.h"

#include "core/DynamicHeapAllocator.h"
#include "core/IphoneNewLabelAllocator.h"
#include "core/Log.h"
#include "core/Mutex.h"
#include "core/StackAllocator.h"
#include "core/TLSAllocator.h"
#include "core/TavixDefaultAllocator.h"
#include "core/ThreadID.h"

#include <algorithm>
#include <atomic>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

namespace
{
// The routing fields are written by the shutdown at process exit while threads that still run read them: those
// reads and writes are atomic (relaxed: every allocator they hand out was built before any thread started).
template <class T>
T LoadRouting(const T& field, std::memory_order order = std::memory_order_relaxed)
{
    return std::atomic_ref<T>(const_cast<T&>(field)).load(order);
}
template <class T>
void StoreRouting(T& field, T value, std::memory_order order = std::memory_order_relaxed)
{
    std::atomic_ref<T>(field).store(value, order);
}
} // namespace

namespace
{
// [SECTION] Static arena: the registry and its seven allocator objects, placed once and never freed.
// Slots keep the alignment of a pair of cache lines: the default allocators' statistics stripes need it.
constexpr size_t kMemoryArenaAlignment = 128;

constexpr size_t MemoryArenaSlot(size_t bytes)
{
    return (bytes + kMemoryArenaAlignment - 1) & ~(kMemoryArenaAlignment - 1);
}

constexpr size_t kMemoryArenaBytes =
    MemoryArenaSlot(sizeof(AllocatorRegistry)) + MemoryArenaSlot(sizeof(DynamicHeapAllocator)) +
    MemoryArenaSlot(sizeof(TLSAllocator)) + 4 * MemoryArenaSlot(sizeof(TavixDefaultAllocator)) +
    MemoryArenaSlot(sizeof(IphoneNewLabelAllocator));

alignas(kMemoryArenaAlignment) unsigned char s_MemoryArena[kMemoryArenaBytes];
size_t s_MemoryArenaUsed = 0;
AllocatorRegistry* s_Registry = nullptr;

template <typename T, typename... Args>
T* PlaceInMemoryArena(Args... args)
{
    static_assert(alignof(T) <= kMemoryArenaAlignment);
    const size_t slot = MemoryArenaSlot(sizeof(T));
    if (s_MemoryArenaUsed + slot > kMemoryArenaBytes)
        abort();
    void* memory = s_MemoryArena + s_MemoryArenaUsed;
    s_MemoryArenaUsed += slot;
    return new (memory) T(args...);
}

// Built while the program loads, before any second thread can race for it.
const bool s_RegistryBuiltAtLoad = (GetAllocatorRegistry(), true);

// [SECTION] Labelled storage for the manager's own texts and tables.
template <typename T, MemoryLabel Label>
struct MemoryManagerStlAllocator
{
    using value_type = T;
    template <typename U>
    struct rebind
    {
        using other = MemoryManagerStlAllocator<U, Label>;
    };

    MemoryManagerStlAllocator() = default;
    template <typename U>
    MemoryManagerStlAllocator(const MemoryManagerStlAllocator<U, Label>&)
    {
    }
    T* allocate(size_t count)
    {
        return static_cast<T*>(AllocWithLabel(count * sizeof(T), static_cast<int>(alignof(T)), Label, 0, __FILE__,
                                              __LINE__));
    }
    void deallocate(T* pointer, size_t) { FreeWithLabel(pointer, Label); }
    template <typename U>
    bool operator==(const MemoryManagerStlAllocator<U, Label>&) const
    {
        return true;
    }
};

using MemoryReportText = std::basic_string<char, std::char_traits<char>, MemoryManagerStlAllocator<char, kMemTempAlloc>>;

// Each report line goes through a 10240-byte buffer, as all report texts do.
template <typename Text>
void AppendMemoryReportLine(Text& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

template <typename Text>
void AppendMemoryReportLine(Text& text, const char* format, ...)
{
    char buffer[10240];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    text.append(buffer);
}

template <typename Text>
void AppendMemoryOverviewTo(const AllocatorRegistry& registry, Text& text)
{
    text.append("Memory overview\n\n");
    for (int index = 0; index < registry.GetAllocatorCount(); ++index)
    {
        const BaseAllocator* allocator = registry.GetAllocator(index);
        if (allocator == nullptr)
            continue;
        AppendMemoryReportLine(text, "\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator->GetName(),
                               allocator->GetUsedBytes(), allocator->GetPeakUsedBytes(),
                               allocator->GetReservedBytes());
    }
}

// [SECTION] External allocations (graphics memory the devices register).
struct ExternalAllocation
{
    uint64_t sizeBytes = 0;
    const void* owner = nullptr;
    const char* file = "";
    int32_t line = 0;
};
using ExternalAllocationTable =
    std::map<const void*, ExternalAllocation, std::less<const void*>,
             MemoryManagerStlAllocator<std::pair<const void* const, ExternalAllocation>, kMemMemoryProfiler>>;

ExternalAllocationTable* s_ExternalAllocations = nullptr; // made on first registration, never destroyed

Mutex& ExternalAllocationMutex()
{
    static Mutex mutex;
    return mutex;
}

// Made while the program loads, so registration on any thread finds it.
Mutex& s_ExternalAllocationMutexAtLoad = ExternalAllocationMutex();

// The label allocators are kept (not destroyed) after shutdown: a thread still running at process exit may
// be inside one of them, and blocks freed later (by static destructors) still go back to the system.
BaseAllocator* s_RetiredAllocators[AllocatorRegistry::kMaxAllocators] = {};
int s_RetiredAllocatorCount = 0;

// The new/delete allocator while the registry routes labels: plain new and delete reach it without the registry's
// layers. Atomic because a thread still running at process exit may read it while the main thread shuts down.
std::atomic<IphoneNewLabelAllocator*> s_NewDeleteAllocator{nullptr};
}

// [SECTION] AllocatorRegistry

namespace
{
__attribute__((noinline)) AllocatorRegistry& BuildAllocatorRegistry()
{
    s_Registry = PlaceInMemoryArena<AllocatorRegistry>();
    return *s_Registry;
}
}

AllocatorRegistry& GetAllocatorRegistry()
{
    return s_Registry != nullptr ? *s_Registry : BuildAllocatorRegistry();
}

AllocatorRegistry::AllocatorRegistry()
{
    m_StartupHeap = PlaceInMemoryArena<DynamicHeapAllocator>(kStartupPoolBytes, size_t{0}, true, "ALLOC_FALLBACK");
    std::fill(std::begin(m_LabelAllocators), std::end(m_LabelAllocators), m_StartupHeap);
}

BaseAllocator* AllocatorRegistry::GetStartupHeap() const
{
    return m_StartupHeap;
}

void AllocatorRegistry::AddAllocator(BaseAllocator* allocator)
{
    m_Allocators[m_AllocatorCount++] = allocator;
}

void AllocatorRegistry::CreateLabelAllocators()
{
    m_TempAllocator = PlaceInMemoryArena<TLSAllocator>("ALLOC_TEMP_THREAD");

    BaseAllocator* defaultAllocator = PlaceInMemoryArena<TavixDefaultAllocator>("ALLOC_DEFAULT");
    AddAllocator(defaultAllocator);
    std::fill(std::begin(m_LabelAllocators), std::end(m_LabelAllocators), defaultAllocator);
    m_LabelAllocators[kMemTempAlloc] = m_TempAllocator;
    m_LabelAllocators[kMemStaticString] = m_StartupHeap;

    IphoneNewLabelAllocator* newDelete = PlaceInMemoryArena<IphoneNewLabelAllocator>();
    AddAllocator(newDelete);
    m_LabelAllocators[kMemNewDelete] = newDelete;

    BaseAllocator* gameObject = PlaceInMemoryArena<TavixDefaultAllocator>("ALLOC_GAMEOBJECT");
    BaseAllocator* gfx = PlaceInMemoryArena<TavixDefaultAllocator>("ALLOC_GFX");
    BaseAllocator* profiler = PlaceInMemoryArena<TavixDefaultAllocator>("ALLOC_PROFILER");
    AddAllocator(gameObject);
    AddAllocator(gfx);
    AddAllocator(profiler);
    for (MemoryLabel label : {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry,
                              kMemBatchedGeometry, kMemTexture})
        m_LabelAllocators[label] = gfx;
    m_LabelAllocators[kMemBaseObject] = gameObject;
    for (MemoryLabel label : {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString})
        m_LabelAllocators[label] = profiler;

    // The labelled entry points serve these labels' small blocks themselves.
    for (BaseAllocator* allocator : {defaultAllocator, gameObject, gfx, profiler})
    {
        for (int label = 0; label < kMemLabelCount; ++label)
        {
            if (m_LabelAllocators[label] == allocator)
                TavixDefaultAllocator::ServeLabel(label, static_cast<TavixDefaultAllocator*>(allocator));
        }
    }
    s_NewDeleteAllocator.store(newDelete, std::memory_order_relaxed);

    m_Created = true;
    m_Active = true;
}

void AllocatorRegistry::Shutdown()
{
    // Routing stops first; a thread still running (at process exit) then finds the start-up heap, and every
    // allocator it may still be inside stays alive.
    for (int label = 0; label < kMemLabelCount; ++label)
        TavixDefaultAllocator::ServeLabel(label, nullptr);
    s_NewDeleteAllocator.store(nullptr, std::memory_order_relaxed);
    StoreRouting(m_Active, false);
    // Taken out of use but never destroyed, as the label allocators below: a thread that starts or ends while the
    // process exits may have read the pointer just before and still calls into it.
    StoreRouting<TLSAllocator*>(m_TempAllocator, nullptr);
    // The allocators leave the list but stay alive (s_RetiredAllocators): their blocks are still freed to them. The
    // entries stay as they were, so a thread that read the count just before still finds live allocators.
    // The retired entries are written before their count is published, which readers load first.
    int retired = s_RetiredAllocatorCount;
    for (int index = m_AllocatorCount - 1; index >= 0; --index)
        s_RetiredAllocators[retired++] = m_Allocators[index];
    StoreRouting(s_RetiredAllocatorCount, retired, std::memory_order_release);
    StoreRouting(m_AllocatorCount, 0);
    for (BaseAllocator*& routed : m_LabelAllocators)
        StoreRouting<BaseAllocator*>(routed, m_StartupHeap);
}

BaseAllocator* AllocatorRegistry::GetAllocatorForLabel(int32_t label) const
{
    if (label < 0 || label >= kMemLabelCount)
        return nullptr;
    return LoadRouting(m_LabelAllocators[label]);
}

BaseAllocator* AllocatorRegistry::RoutedAllocator(int32_t label) const
{
    BaseAllocator* allocator = GetAllocatorForLabel(label);
    return allocator != nullptr ? allocator : LoadRouting(m_LabelAllocators[kMemDefault]);
}

void* AllocatorRegistry::Allocate(size_t size, int alignment, MemoryLabel label, uint32_t options, const char* file,
                                  int32_t line)
{
    alignment = RoundAlignment(alignment);
    BaseAllocator* allocator = nullptr;
    const bool active = LoadRouting(m_Active);
    // Most requests: routed by a label in range, to an allocator other than the temporary one.
    if (active && label != kMemTempAlloc && static_cast<uint32_t>(label) < static_cast<uint32_t>(kMemLabelCount))
    {
        allocator = LoadRouting(m_LabelAllocators[label]);
    }
    else if (!active)
    {
        return m_StartupHeap->Allocate(size, alignment);
    }
    else
    {
        if (label == kMemTempAlloc)
        {
            TLSAllocator* temp = LoadRouting(m_TempAllocator);
            if (void* block = temp != nullptr ? temp->Allocate(size, alignment) : nullptr)
                return block;
            label = kMemDefault;
        }
        allocator = RoutedAllocator(label);
    }
    if (void* block = allocator->Allocate(size, alignment))
        return block;
    if ((options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        ReportOutOfMemory(size, alignment, label, line, file);
    return nullptr;
}

void AllocatorRegistry::Deallocate(void* pointer, MemoryLabel label)
{
    if (pointer == nullptr)
        return;
    const bool active = LoadRouting(m_Active);
    if (active && label != kMemTempAlloc && static_cast<uint32_t>(label) < static_cast<uint32_t>(kMemLabelCount))
    {
        if (!LoadRouting(m_LabelAllocators[label])->DeallocateIfOwned(pointer))
            DeallocateThroughOwner(pointer);
        return;
    }
    if (!active)
    {
        DeallocateThroughOwner(pointer);
        return;
    }
    if (label == kMemTempAlloc)
    {
        TLSAllocator* temp = LoadRouting(m_TempAllocator);
        if (temp != nullptr && temp->TryDeallocate(pointer))
            return;
        label = kMemDefault;
    }
    BaseAllocator* allocator = GetAllocatorForLabel(label);
    if (allocator != nullptr && allocator->DeallocateIfOwned(pointer))
        return;
    DeallocateThroughOwner(pointer);
}

BaseAllocator* AllocatorRegistry::FindOwningAllocator(const void* pointer)
{
    const int count = LoadRouting(m_AllocatorCount);
    for (int index = 0; index < count; ++index)
    {
        BaseAllocator* allocator = m_Allocators[index];
        if (allocator->IsUsable() && allocator->Contains(pointer))
            return allocator;
    }
    if (m_StartupHeap->Contains(pointer))
        return m_StartupHeap;
    TLSAllocator* temp = LoadRouting(m_TempAllocator);
    if (temp != nullptr && temp->Contains(pointer))
        return temp;
    return nullptr;
}

void AllocatorRegistry::DeallocateThroughOwner(void* pointer)
{
    if (BaseAllocator* owner = FindOwningAllocator(pointer))
    {
        owner->Deallocate(pointer);
        return;
    }
    if (LoadRouting(m_Active))
    {
        ReportUnownedBlock(pointer);
        return;
    }
    const int retired = LoadRouting(s_RetiredAllocatorCount, std::memory_order_acquire);
    for (int index = 0; index < retired; ++index)
    {
        if (s_RetiredAllocators[index]->DeallocateIfOwned(pointer))
            return;
    }
}

void AllocatorRegistry::ReportUnownedBlock(const void* pointer) const
{
    // Handing such a pointer to the C library corrupts its heap (a temporary block lives inside another
    // thread's stack block); leaking it is the only safe choice.
    char buffer[256];
    snprintf(buffer, sizeof(buffer),
             "No allocator owns the block at 0x%p: it is not freed (a temporary block must be freed on the thread "
             "that allocated it)",
             pointer);
    ErrorString(buffer);
}

void* AllocatorRegistry::Reallocate(void* pointer, size_t size, int alignment, MemoryLabel label, uint32_t options,
                                    const char* file, int32_t line)
{
    if (pointer == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    alignment = RoundAlignment(alignment);
    if (!LoadRouting(m_Active))
        return m_StartupHeap->Reallocate(pointer, size, alignment);
    if (label == kMemTempAlloc)
    {
        TLSAllocator* temp = LoadRouting(m_TempAllocator);
        if (temp != nullptr && temp->Contains(pointer))
        {
            if (void* block = temp->Reallocate(pointer, size, alignment))
                return block;
        }
        label = kMemDefault;
    }
    BaseAllocator* allocator = RoutedAllocator(label);
    if (allocator->Contains(pointer))
    {
        void* block = allocator->Reallocate(pointer, size, alignment);
        if (block == nullptr && (options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
            ReportOutOfMemory(size, alignment, label, line, file);
        return block;
    }

    // The block moves to the label's allocator with as many bytes as its owner recorded for it.
    BaseAllocator* owner = FindOwningAllocator(pointer);
    if (owner == nullptr)
    {
        // Its size is unknown and it cannot be freed: the caller keeps it.
        ReportUnownedBlock(pointer);
        return nullptr;
    }
    void* block = Allocate(size, alignment, label, options, file, line);
    if (block == nullptr)
        return nullptr;
    memcpy(block, pointer, std::min(size, owner->GetBlockSize(pointer)));
    owner->Deallocate(pointer);
    return block;
}

void AllocatorRegistry::ThreadInitialize(size_t blockSizeBytes)
{
    size_t defaultBytes = kThreadTempBlockBytes;
    if (IsMainThread() && !m_Created)
    {
        CreateLabelAllocators();
        defaultBytes = kMainThreadTempBlockBytes;
    }
    // Before start-up and after shutdown there is no temporary allocator: temporary requests use label 0.
    TLSAllocator* temp = LoadRouting(m_TempAllocator);
    if (temp == nullptr)
        return;
    void* memory = Allocate(sizeof(StackAllocator), 16, kMemManager, 0, __FILE__, __LINE__);
    if (memory == nullptr)
        return;
    StackAllocator* stack =
        new (memory) StackAllocator(blockSizeBytes != 0 ? blockSizeBytes : defaultBytes, "ALLOC_TEMP_THREAD");
    temp->ThreadInitialize(stack);
}

void AllocatorRegistry::ThreadCleanup()
{
    const int count = LoadRouting(m_AllocatorCount);
    for (int index = 0; index < count; ++index)
        m_Allocators[index]->ThreadCleanup();
    if (TLSAllocator* temp = LoadRouting(m_TempAllocator))
        temp->ThreadCleanup();
    if (IsMainThread())
        Shutdown();
}

void AllocatorRegistry::SetThreadTempAllocatorSize(size_t bytes)
{
    StackAllocator* stack = TLSAllocator::GetCurrentStackAllocator();
    if (stack != nullptr && !stack->HasLiveAllocation())
        stack->ResizeBlock(bytes);
}

void AllocatorRegistry::FrameMaintenance(bool shuttingDown)
{
    if (TLSAllocator* temp = LoadRouting(m_TempAllocator))
        temp->FrameMaintenance(shuttingDown);
    const int count = LoadRouting(m_AllocatorCount);
    for (int index = 0; index < count; ++index)
        m_Allocators[index]->FrameMaintenance(shuttingDown);
}

void AllocatorRegistry::AppendMemoryOverview(std::string& text) const
{
    AppendMemoryOverviewTo(*this, text);
}

void AllocatorRegistry::ReportOutOfMemory(size_t size, int alignment, int32_t label, int32_t line,
                                          const char* file) const
{
    MemoryReportText text;
    text.reserve(30720);
    text.append("Could not allocate memory: System out of memory!\n");
    AppendMemoryReportLine(text, "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size, alignment,
                           GetMemoryLabelName(label));
    AppendMemoryReportLine(text, "Allocation happend at: Line:%d in %s\n", line, file);
    AppendMemoryOverviewTo(*this, text);
    ConsolePrintf("%s", text.c_str());
    WriteLogEntry(text.c_str(), 0, "", 0, kLogModeError | kLogModeFatal | kLogModeDontLogToFile, 0, 0);
}

// [SECTION] Labelled entry points

void* AllocWithLabelThroughRegistry(size_t size, int alignment, MemoryLabel label, uint32_t options,
                                    const char* file, int32_t line)
{
    // Plain new: straight to the new/delete allocator (the registry would round the alignment to 16 and make the
    // same call); only a failure goes on through the registry, which reports it.
    if (label == kMemNewDelete && alignment <= 16)
    {
        if (IphoneNewLabelAllocator* newDelete = s_NewDeleteAllocator.load(std::memory_order_relaxed))
        {
            if (void* block = newDelete->IphoneNewLabelAllocator::Allocate(size, 16))
                return block;
        }
    }
    return GetAllocatorRegistry().Allocate(size, alignment, label, options, file, line);
}

void* AllocWithLabel(size_t size, int alignment, MemoryLabel label, uint32_t options, const char* file, int32_t line)
{
    // Most requests: a block of a label a span allocator serves, small ones from the calling thread's span, taken
    // in one function; whatever those steps cannot serve comes back to AllocWithLabelThroughRegistry.
    return TavixDefaultAllocator::AllocateForLabel(size, alignment, label, options, file, line);
}

void* ReallocWithLabel(void* pointer, size_t size, int alignment, MemoryLabel label, uint32_t options,
                       const char* file, int32_t line)
{
    return GetAllocatorRegistry().Reallocate(pointer, size, alignment, label, options, file, line);
}

void FreeWithLabelThroughRegistry(void* pointer, MemoryLabel label)
{
    // A block of plain new goes straight back to its allocator.
    if (label == kMemNewDelete)
    {
        IphoneNewLabelAllocator* newDelete = s_NewDeleteAllocator.load(std::memory_order_relaxed);
        if (newDelete != nullptr && newDelete->IphoneNewLabelAllocator::DeallocateIfOwned(pointer))
            return;
    }
    GetAllocatorRegistry().Deallocate(pointer, label);
}

void FreeWithLabel(void* pointer, MemoryLabel label)
{
    // A small block of a span allocator goes back to its span whatever the label; anything else, double frees
    // included, comes back to FreeWithLabelThroughRegistry, the registry's to judge. So does every temporary
    // free: a small span block may be the overflow of the thread's stack allocator, which must count it back.
    TavixDefaultAllocator::FreeForLabel(pointer, label);
}

void FreeTempAlloc(void* pointer)
{
    FreeWithLabel(pointer, kMemTempAlloc);
}

void* LabelledOperatorNew(size_t size, MemoryLabel label, bool /*flag*/, int alignment, const char* file, int32_t line)
{
    return AllocWithLabel(size, alignment, label, 0, file, line);
}

void LabelledOperatorDelete(void* pointer, MemoryLabel label, bool /*flag*/, int /*alignment*/, const char* /*file*/,
                            int32_t /*line*/)
{
    FreeWithLabel(pointer, label);
}

void* operator new(size_t size, MemoryLabel label, bool flag, int alignment, const char* file, int32_t line)
{
    return LabelledOperatorNew(size, label, flag, alignment, file, line);
}

void operator delete(void* pointer, MemoryLabel label, bool flag, int alignment, const char* file, int32_t line)
{
    LabelledOperatorDelete(pointer, label, flag, alignment, file, line);
}

void InitializeThreadTempAllocator()
{
    GetAllocatorRegistry().ThreadInitialize(0);
}

void CleanupThreadTempAllocator()
{
    GetAllocatorRegistry().ThreadCleanup();
}

// [SECTION] External allocation table

void RegisterExternalAllocation(const void* key, size_t size, const void* owner, const char* file, int32_t line)
{
    std::string duplicateMessage;
    {
        MutexLock lock(ExternalAllocationMutex());
        if (s_ExternalAllocations == nullptr)
        {
            void* memory = AllocWithLabel(sizeof(ExternalAllocationTable), 16, kMemMemoryProfiler, 0, __FILE__,
                                          __LINE__);
            if (memory == nullptr)
                return;
            s_ExternalAllocations = new (memory) ExternalAllocationTable();
        }
        auto found = s_ExternalAllocations->find(key);
        if (found == s_ExternalAllocations->end())
        {
            s_ExternalAllocations->emplace(
                key, ExternalAllocation{size, owner != nullptr ? owner : key, file != nullptr ? file : "", line});
            return;
        }
        const ExternalAllocation& stored = found->second;
        char buffer[10240];
        snprintf(buffer, sizeof(buffer),
                 "allocation 0x%p already registered @ %s:l%d size %d; now calling from %s:l%d size %d?", key,
                 stored.file, stored.line, static_cast<int>(stored.sizeBytes), file != nullptr ? file : "", line,
                 static_cast<int>(size));
        duplicateMessage = buffer;
    }
    ErrorString(duplicateMessage.c_str());
}

void UnregisterExternalAllocation(const void* key)
{
    if (key == nullptr)
        return;
    MutexLock lock(ExternalAllocationMutex());
    if (s_ExternalAllocations != nullptr)
        s_ExternalAllocations->erase(key);
}
