// TavixDefaultAllocator: the general allocator behind most labels: blocks up to 64 KB from per-thread spans and
// chunks, larger ones one system block per request, tracked in a bitmap.
#include "core/TavixDefaultAllocator.h"

#include "core/AllocationHeader.h"
#include "core/LowLevelAllocator.h"
#include "core/MemoryManager.h"
#include "core/MemoryLabels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>
#include <sched.h>
#include <sys/mman.h>

// A span: 64 KB of the span region, its header a few cache lines in (see SpanRegion::HeaderOf). From the header:
//   +0            SmallSpan (owner's fields, then the list other threads free into, on its own cache line)
//   +128          n slots of slotBytes each: 16 bytes of header, then the block (the size class's bytes)
// A slot's header granule: bytes 0-7 link a free slot in the owner's free list or in the list of blocks other
// threads freed, 8-11 hold the padding length 12 and 12-15 the size word, so that every block carries the same
// header as a padded large block. The size word is also the slot's live mark: kFreeSizeWord while free. Freeing
// thus touches the cache line the class's next allocation hands out again (the free list is last in, first out),
// and allocating touches no memory but the slot's own line and the span's first.
struct TavixDefaultAllocator::SmallSpan
{
    // Read by any thread (ownership tests); written before the span's owner entry is set, or atomically.
    std::atomic<uint32_t> slotBytes{0};
    std::atomic<uint32_t> slotIndexFactor{0};  // slot index = (offset * factor) >> 32, exact below 64 KB
    std::atomic<uint32_t> handedOut{0};        // slots taken from the untouched end so far
    // Owner thread only, except sizeClass and heap: set before the owner entry, read by any thread freeing.
    uint16_t capacity = 0;   // a span holds at most 65536 / 32 slots
    uint16_t freeCount = 0;  // slots on the free list
    uint8_t sizeClass = 0;
    uint8_t list = 0;        // kSpanListNone (the class's current span), kSpanListAvailable or kSpanListFull
    uint8_t ownerStripe = 0; // the statistics stripe of the thread owning the heap
    bool labelled = false;   // the allocator serves the labelled entry points
    // labelled, ownerStripe and list in one word (see FreeKeyOf), so that the labelled free path tells a block of
    // the calling owner's current span by one comparison. Kept by the owner; read by any thread freeing.
    std::atomic<uint32_t> freeKey{0};
    SmallHeap* heap = nullptr;
    char* freeList = nullptr;  // free slots, linked through their headers, last freed first
    StatisticsStripe* ownerStatistics = nullptr;  // the owner thread's stripe in the allocator
    SmallSpan* previous = nullptr;
    SmallSpan* next = nullptr;
    // Blocks other threads freed, linked through their slots, pushed by compare-and-swap and taken whole.
    alignas(64) std::atomic<char*> remoteFree{nullptr};
    // Blocks pushed onto remoteFree, each counted after its push: a count taken after the list never holds a
    // block that was not freed, so the owner's free count never runs ahead of the slots actually free.
    std::atomic<uint32_t> remoteFreeCount{0};
};

namespace
{
constexpr size_t kSpanHeaderBytes = 128;
constexpr size_t kSlotHeaderBytes = 16;
constexpr uint32_t kSlotPadding = 12;
// A live block's size word has bit 0 set (its slot is padded), so zero tells a free slot.
constexpr uint32_t kFreeSizeWord = 0;
// Block sizes of the classes: 16 to 256 in steps of 16, then 320 to 1024 in steps of 64.
constexpr int kSmallClassCount = 28;
constexpr int kSpareSpansPerHeap = 4;
constexpr size_t kSpanColours = 32;
constexpr uint8_t kSpanListNone = 0;
constexpr uint8_t kSpanListAvailable = 1;
constexpr uint8_t kSpanListFull = 2;

// AddressSanitizer sees a use after free only in a block the C library freed: its builds keep every block a
// system block of its own.
#if defined(TAVIX_ADDRESS_SANITIZER)
constexpr bool kSmallBlocksEnabled = false;
#else
constexpr bool kSmallBlocksEnabled = true;
#endif

// Large blocks of up to kCachedLargeMaxSize bytes (alignment up to 16) are rounded up to one of eight sizes per
// power of two; those the chunks do not serve (see kChunkedLargeMaxSize) are taken from the system at their
// class's size. Freed, such a block waits in the freeing thread's heap for the next
// request of its class, its bitmap bit still set and its size word the free mark, so that reusing it costs
// neither the system allocator nor a locked bitmap change; a heap keeps at most kCachedLargeBytesPerHeap bytes.
// The word before the padding word (the raw block's first) holds the class + 1 while the block is live (0 for a
// block of exactly its request), and the next block of the class while it waits.
constexpr bool kLargeCacheEnabled = kSmallBlocksEnabled;
constexpr size_t kCachedLargeMaxSize = 262144;
constexpr int kLargeClassCount = 64;
constexpr size_t kCachedLargeBytesPerHeap = size_t{4} << 20;

static_assert(sizeof(TavixDefaultAllocator::SmallSpan) <= kSpanHeaderBytes);
static_assert(offsetof(TavixDefaultAllocator::SmallSpan, ownerStatistics) < 64 &&
                  offsetof(TavixDefaultAllocator::SmallSpan, freeList) < 64,
              "the owner's fields share one cache line");

// A span's free key: bit 0 labelled, bits 8-15 the owner's stripe, bit 16 set while the span is its class's
// current one. A thread's key (t_FreeKey) is the one its own current labelled spans carry.
constexpr uint32_t kFreeKeyLabelled = 1;
constexpr uint32_t kFreeKeyCurrent = uint32_t{1} << 16;
// No span carries it: stripes end below 256.
constexpr uint32_t kNoFreeKey = ~uint32_t{0};

constexpr uint32_t ThreadFreeKey(int stripe)
{
    return stripe > 0 ? kFreeKeyLabelled | static_cast<uint32_t>(stripe) << 8 | kFreeKeyCurrent : kNoFreeKey;
}

constexpr int SmallClassOfSize(size_t size)
{
    if (size <= 256)
        return size == 0 ? 0 : static_cast<int>((size - 1) >> 4);
    return 16 + static_cast<int>((size - 257) >> 6);
}

static_assert(SmallClassOfSize(TavixDefaultAllocator::kSmallMaxSize) == kSmallClassCount - 1);

// The class of every size rounded up to 16 bytes, 0 to 1024.
struct SmallClassTable
{
    uint8_t classes[TavixDefaultAllocator::kSmallMaxSize / 16 + 1] = {};
    constexpr SmallClassTable()
    {
        for (size_t granules = 0; granules <= TavixDefaultAllocator::kSmallMaxSize / 16; ++granules)
            classes[granules] = static_cast<uint8_t>(SmallClassOfSize(granules * 16));
    }
};
constexpr SmallClassTable kSmallClassTable;

int SmallClassOf(size_t size)
{
    return kSmallClassTable.classes[(size + 15) >> 4];
}

size_t SmallClassBytes(int sizeClass)
{
    return sizeClass < 16 ? static_cast<size_t>(sizeClass + 1) * 16 : 256 + static_cast<size_t>(sizeClass - 15) * 64;
}

// For a size above kSmallMaxSize up to kCachedLargeMaxSize: 2^e < size <= 2^(e+1) falls in eighth k (1 to 8)
// of that range, class (e - 10) * 8 + k - 1.
constexpr int LargeClassOf(size_t size)
{
    const int exponent = 63 - __builtin_clzll(static_cast<unsigned long long>(size - 1));
    const int step = exponent - 3;
    const int eighth = static_cast<int>((size - (size_t{1} << exponent) + (size_t{1} << step) - 1) >> step);
    return (exponent - 10) * 8 + eighth - 1;
}

constexpr size_t LargeClassBytes(int largeClass)
{
    // Unsigned, so that the division and remainder are a shift and a mask.
    const unsigned index = static_cast<unsigned>(largeClass);
    const unsigned exponent = 10 + index / 8;
    return (size_t{1} << exponent) + (static_cast<size_t>(index % 8 + 1) << (exponent - 3));
}

// The bytes of every large class, looked up on each cached allocation and free.
struct LargeClassByteTable
{
    size_t bytes[kLargeClassCount] = {};
    constexpr LargeClassByteTable()
    {
        for (int largeClass = 0; largeClass < kLargeClassCount; ++largeClass)
            bytes[largeClass] = LargeClassBytes(largeClass);
    }
};
constexpr LargeClassByteTable kLargeClassByteTable;

static_assert(TavixDefaultAllocator::kSmallMaxSize == 1024, "large classes start above 2^10");
static_assert(LargeClassOf(kCachedLargeMaxSize) == kLargeClassCount - 1 &&
                  LargeClassBytes(kLargeClassCount - 1) == kCachedLargeMaxSize,
              "the last class ends at the largest size kept");

// Blocks of the large classes up to kChunkedLargeMaxSize bytes (alignment up to 16) are slots of 1 MB chunks, run
// as small spans are: a thread's chunks per class, a free list per chunk, blocks other threads free handed back
// through the chunk's remote list. Such a block's ownership test is a range check, the chunk's owner entry and
// an exact-slot product, as a small block's; its class follows the small classes (kSmallClassCount + class).
constexpr size_t kChunkedLargeMaxSize = 65536;
constexpr size_t kChunkBytes = size_t{1} << 20;
constexpr int kChunkedClassCount = LargeClassOf(kChunkedLargeMaxSize) + 1;
constexpr int kSpanClassCount = kSmallClassCount + kChunkedClassCount;
static_assert(LargeClassBytes(kChunkedClassCount - 1) == kChunkedLargeMaxSize);
// The span class of every size above kSmallMaxSize up to kChunkedLargeMaxSize, by 128 bytes (the finest step of
// the large classes).
struct ChunkedClassTable
{
    uint8_t classes[kChunkedLargeMaxSize / 128] = {};
    constexpr ChunkedClassTable()
    {
        for (size_t step = TavixDefaultAllocator::kSmallMaxSize / 128; step < kChunkedLargeMaxSize / 128; ++step)
            classes[step] = static_cast<uint8_t>(kSmallClassCount + LargeClassOf(step * 128 + 1));
    }
};
constexpr ChunkedClassTable kChunkedClassTable;

constexpr int ChunkedClassOf(size_t size)
{
    return kChunkedClassTable.classes[(size - 1) >> 7];
}

constexpr bool ChunkedClassesMatchTheLargeClasses()
{
    for (size_t size = TavixDefaultAllocator::kSmallMaxSize + 1; size <= kChunkedLargeMaxSize; ++size)
    {
        if (ChunkedClassOf(size) != kSmallClassCount + LargeClassOf(size))
            return false;
    }
    return true;
}
static_assert(ChunkedClassesMatchTheLargeClasses());

// Slot offsets and sizes in 16-byte granules fit the exact-slot product's 32 bits: 2^16 granules a chunk,
// under 2^13 a slot.
static_assert(kChunkBytes / 16 <= (size_t{1} << 16) && (kChunkedLargeMaxSize + 16) / 16 < (size_t{1} << 13));

// The word before a large block's padding word: its class + 1 (0 when none) while live, its list's next block
// while it waits in a heap.
uint64_t* LargeTagOf(void* block)
{
    return reinterpret_cast<uint64_t*>(static_cast<char*>(block) - 16);
}

char*& SlotLink(char* slot)
{
    return *reinterpret_cast<char**>(slot);
}

// [SECTION] Span region: every span of every default allocator lies in one reserved address range, so that
// telling whether an address is in a span is a range check and one load of the span's owner.
// The range is reserved without committing memory; a span's pages are committed as its slots are first
// handed out and given back (MADV_DONTNEED) when the span returns to the region.
// Copies of the region's fixed fields for the ownership test, which runs on every free.
char* s_SpanRegionBase = nullptr;
uintptr_t s_SpanRegionCapacity = 0;
std::atomic<uint32_t>* s_SpanRegionOwners = nullptr;

struct SpanRegion
{
    size_t unitBytes = 0;  // a span's bytes, the alignment of every span
    char* base = nullptr;
    uint32_t spanCapacity = 0;
    std::atomic<uint32_t>* owners = nullptr;  // per span: the owning allocator's serial, 0 while not in use
    uint32_t* nextReturned = nullptr;         // links returned spans (index + 1; 0 ends the list)
    std::atomic<uint32_t> untouched{0};       // spans below this index have been handed out at least once
    uint32_t returnedHead = 0;                // index + 1 of the last returned span, under returnedLock
    std::atomic<bool> returnedLock{false};

    // Fills the copies of the fixed fields the ownership tests read.
    SpanRegion(size_t spanBytes, char*& baseCopy, uintptr_t& capacityCopy, std::atomic<uint32_t>*& ownersCopy)
        : unitBytes(spanBytes)
    {
        if (!kSmallBlocksEnabled)
            return;
        // Address space only: the largest reservation the system grants, from 64 GB down to 1 GB.
        for (size_t bytes = size_t{64} << 30; bytes >= size_t{1} << 30; bytes >>= 2)
        {
            const size_t spans = bytes / unitBytes;
            const size_t tableBytes = spans * (sizeof(std::atomic<uint32_t>) + sizeof(uint32_t));
            void* region = Reserve(bytes + unitBytes);
            if (region == nullptr)
                continue;
            void* table = Reserve(tableBytes);
            if (table == nullptr)
            {
                munmap(region, bytes + unitBytes);
                continue;
            }
            const uintptr_t start = reinterpret_cast<uintptr_t>(region);
            base = reinterpret_cast<char*>((start + unitBytes - 1) & ~(uintptr_t{unitBytes} - 1));
            spanCapacity = static_cast<uint32_t>(spans);
            owners = static_cast<std::atomic<uint32_t>*>(table);
            nextReturned = reinterpret_cast<uint32_t*>(static_cast<char*>(table) + spans * sizeof(uint32_t));
            baseCopy = base;
            capacityCopy = spanCapacity;
            ownersCopy = owners;
            return;
        }
    }

    static void* Reserve(size_t bytes)
    {
        void* memory =
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        return memory != MAP_FAILED ? memory : nullptr;
    }

    void Lock()
    {
        int spins = 0;
        while (returnedLock.exchange(true, std::memory_order_acquire))
        {
            if (++spins > 64)
                sched_yield();
        }
    }
    void Unlock() { returnedLock.store(false, std::memory_order_release); }

    // Where the span's header sits: spans are aligned to 64 KB, so headers at their very start would all
    // compete for the same cache sets; each starts one of 32 cache lines in instead.
    char* HeaderOf(size_t index) const
    {
        return base + index * unitBytes + (index % kSpanColours) * 64;
    }

    // A span's header address, or null when the region is used up.
    void* TakeSpan()
    {
        Lock();
        const uint32_t returned = returnedHead;
        if (returned != 0)
            returnedHead = nextReturned[returned - 1];
        Unlock();
        if (returned != 0)
            return HeaderOf(returned - 1);
        uint32_t index = untouched.load(std::memory_order_relaxed);
        do
        {
            if (index >= spanCapacity)
                return nullptr;
        } while (!untouched.compare_exchange_weak(index, index + 1, std::memory_order_relaxed));
        return HeaderOf(index);
    }

    void ReturnSpan(void* span)
    {
        const uint32_t index = IndexOf(span);
        madvise(base + static_cast<size_t>(index) * unitBytes, unitBytes, MADV_DONTNEED);
        Lock();
        nextReturned[index] = returnedHead;
        returnedHead = index + 1;
        Unlock();
    }

    uint32_t IndexOf(const void* span) const
    {
        return static_cast<uint32_t>((static_cast<const char*>(span) - base) / unitBytes);
    }
};

SpanRegion& Region()
{
    static SpanRegion region(TavixDefaultAllocator::kSpanBytes, s_SpanRegionBase, s_SpanRegionCapacity,
                             s_SpanRegionOwners);
    return region;
}

// The chunks of the mid-size classes, in a region of their own: an address there is never taken for a small
// span's, whose labelled free path reads the span header without a look at the owner table.
char* s_ChunkRegionBase = nullptr;
uintptr_t s_ChunkRegionCapacity = 0;
std::atomic<uint32_t>* s_ChunkRegionOwners = nullptr;

SpanRegion& ChunkRegion()
{
    static SpanRegion region(kChunkBytes, s_ChunkRegionBase, s_ChunkRegionCapacity, s_ChunkRegionOwners);
    return region;
}

// Reserved while the program loads, before any second thread can race for them.
SpanRegion& s_RegionAtLoad = Region();
SpanRegion& s_ChunkRegionAtLoad = ChunkRegion();

// The region a span of the class lies in.
SpanRegion& RegionOfClass(int sizeClass)
{
    return sizeClass >= kSmallClassCount ? ChunkRegion() : Region();
}

// Serials tell the allocators' spans apart; 0 marks a span no allocator holds.
std::atomic<uint32_t> s_NextAllocatorSerial{0};

constexpr int kStripeCount = 64;
// Which statistics stripe each thread owns (the same index in every allocator); stripe 0 is never owned.
std::atomic<bool> s_StatisticsStripeOwned[kStripeCount];

// One past the highest stripe ever claimed: sums of the stripes stop there. It only grows, and a thread raises it
// before it counts anything in its stripe.
std::atomic<int> s_StatisticsStripeLimit{1};

// Every engine library is linked into its program, never loaded later: the threads' variables of the free and
// allocation paths sit at a fixed offset from the thread pointer, read in one instruction.
#define TAVIX_FIXED_THREAD_VARIABLE __attribute__((tls_model("initial-exec")))

// The calling thread's stripe; -1 until its first claim. Plain, so that reading it costs one load.
TAVIX_FIXED_THREAD_VARIABLE thread_local int t_StatisticsStripe = -1;
// ThreadFreeKey of the thread's stripe, set with it.
TAVIX_FIXED_THREAD_VARIABLE thread_local uint32_t t_FreeKey = kNoFreeKey;

void SetThreadStripe(int stripe)
{
    t_StatisticsStripe = stripe;
    t_FreeKey = ThreadFreeKey(stripe);
}

// The calling thread's front: per label allocator (by its slot; slot 0 is no allocator) the thread's small
// heap in it, so that a labelled allocation reaches the heap in one load. Set by the thread's first allocation
// in the allocator; valid while the thread holds its stripe.
TAVIX_FIXED_THREAD_VARIABLE thread_local TavixDefaultAllocator::SmallHeap* t_HeapOfLabelSlot[TavixDefaultAllocator::kMaxLabelSlots + 1] = {};

// Per label, the slot of the span allocator serving it while the registry routes labels; 0 otherwise.
// Read by every thread's allocation while the main thread may hand a label back at shutdown: relaxed atomics, plain
// loads and stores on the machines we build for.
std::atomic<uint8_t> s_LabelSlotOfLabel[kMemLabelCount] = {};
inline uint8_t LabelSlotOf(int32_t label)
{
    return s_LabelSlotOfLabel[label].load(std::memory_order_relaxed);
}
int s_LabelSlotCount = 0;
// Per slot, the allocator holding it (slot 0: none).
TavixDefaultAllocator* s_AllocatorOfLabelSlot[TavixDefaultAllocator::kMaxLabelSlots + 1] = {};

// Gives the stripe back when the thread ends.
struct StatisticsStripeClaim
{
    int index = 0;
    ~StatisticsStripeClaim()
    {
        // The heaps go with the stripe to the next thread that claims it.
        std::fill(std::begin(t_HeapOfLabelSlot), std::end(t_HeapOfLabelSlot), nullptr);
        if (index > 0)
            s_StatisticsStripeOwned[index].store(false, std::memory_order_release);
        SetThreadStripe(0); // anything the thread frees after this goes to the shared stripe
    }
};
thread_local StatisticsStripeClaim t_StatisticsStripeClaim;

__attribute__((noinline)) int ClaimStatisticsStripe()
{
    for (int stripe = 1; stripe < kStripeCount; ++stripe)
    {
        bool owned = false;
        if (s_StatisticsStripeOwned[stripe].compare_exchange_strong(owned, true, std::memory_order_acq_rel))
        {
            int limit = s_StatisticsStripeLimit.load(std::memory_order_relaxed);
            while (limit <= stripe &&
                   !s_StatisticsStripeLimit.compare_exchange_weak(limit, stripe + 1, std::memory_order_acq_rel))
            {
            }
            t_StatisticsStripeClaim.index = stripe;
            SetThreadStripe(stripe);
            return stripe;
        }
    }
    SetThreadStripe(0);
    return 0;
}

// The calling thread's stripe: its own while one is free, else the shared stripe 0.
inline int StatisticsStripeOfThread()
{
    const int stripe = t_StatisticsStripe;
    return stripe >= 0 ? stripe : ClaimStatisticsStripe();
}

void AddToStripe(std::atomic<int64_t>& counter, int64_t amount, bool shared)
{
    if (shared)
        counter.fetch_add(amount, std::memory_order_relaxed);
    else
        counter.store(counter.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
}
}

// A thread's small blocks in one allocator, owned by the thread holding the same stripe; passed on with the
// stripe when the thread ends. Aligned and sized to whole pairs of cache lines, so that the heaps of two
// threads never share one.
struct alignas(128) TavixDefaultAllocator::SmallHeap
{
    struct SizeClass
    {
        SmallSpan* current = nullptr;    // served first
        SmallSpan* available = nullptr;  // spans with slots on their free list
        SmallSpan* full = nullptr;       // spans without, though other threads may have freed into them since
    };
    SizeClass classes[kSpanClassCount];  // the small classes, then the chunked large ones
    SmallSpan* spare[kSpareSpansPerHeap] = {};  // empty spans kept for reuse, out of the span map
    int spareCount = 0;
    SmallSpan* spareChunk = nullptr;  // one empty chunk kept, so a class emptying and filling a chunk does not
                                      // give its pages back each time
    int stripe = 0;
    TavixDefaultAllocator* allocator = nullptr;
    // Large blocks this heap's thread freed, by class, for its next requests of their class (see
    // kLargeCacheEnabled); linked through their tag words.
    char* cachedLarge[kLargeClassCount] = {};
    size_t cachedLargeBytes = 0;
    // Per size class (bit), set by another thread whose free started a span's remote list; the owner clears the
    // bit before it looks through the class's full spans. A span whose remote list is not empty thus always has
    // its class's bit set, or its list was taken after the bit was cleared.
    alignas(128) std::atomic<uint64_t> remoteFreedClasses[2] = {};
};
static_assert(kSpanClassCount <= 128, "one bit per size class");

namespace
{
using SmallSpan = TavixDefaultAllocator::SmallSpan;

uint32_t FreeKeyOf(const SmallSpan* span)
{
    return (span->labelled ? kFreeKeyLabelled : 0) | static_cast<uint32_t>(span->ownerStripe) << 8 |
           (span->list == kSpanListNone ? kFreeKeyCurrent : 0);
}

// After any change of the span's labelled flag, owner or list.
void RefreshFreeKey(SmallSpan* span)
{
    span->freeKey.store(FreeKeyOf(span), std::memory_order_relaxed);
}

SmallSpan*& SpanListHead(TavixDefaultAllocator::SmallHeap::SizeClass& sizeClass, uint8_t list)
{
    return list == kSpanListAvailable ? sizeClass.available : sizeClass.full;
}

void LinkSpan(TavixDefaultAllocator::SmallHeap::SizeClass& sizeClass, SmallSpan* span, uint8_t list)
{
    SmallSpan*& head = SpanListHead(sizeClass, list);
    span->list = list;
    RefreshFreeKey(span);
    span->previous = nullptr;
    span->next = head;
    if (head != nullptr)
        head->previous = span;
    head = span;
}

void UnlinkSpan(TavixDefaultAllocator::SmallHeap::SizeClass& sizeClass, SmallSpan* span)
{
    if (span->list == kSpanListNone)
        return;
    if (span->previous != nullptr)
        span->previous->next = span->next;
    else
        SpanListHead(sizeClass, span->list) = span->next;
    if (span->next != nullptr)
        span->next->previous = span->previous;
    span->previous = span->next = nullptr;
    span->list = kSpanListNone;
    RefreshFreeKey(span);
}

// The slot's size word (AllocationHeader's, 4 bytes before its block), changed and read atomically: other
// threads freeing the block or asking whether it is live read it while the owner works in the span.
uint32_t* SizeWordOf(char* slot)
{
    return reinterpret_cast<uint32_t*>(slot + kSlotHeaderBytes - 4);
}

uint32_t LoadSizeWord(char* slot)
{
    return __atomic_load_n(SizeWordOf(slot), __ATOMIC_RELAXED);
}

void StoreSizeWord(char* slot, uint32_t word)
{
    __atomic_store_n(SizeWordOf(slot), word, __ATOMIC_RELAXED);
}

uint32_t LiveSizeWord(size_t size)
{
    return static_cast<uint32_t>(size << 1) | 1u;
}

char* SlotAt(SmallSpan* span, uint32_t index)
{
    return reinterpret_cast<char*>(span) + kSpanHeaderBytes +
           static_cast<size_t>(index) * span->slotBytes.load(std::memory_order_relaxed);
}

// The slot of a block that starts exactly at the address and has been handed out (perhaps freed since); -1 for
// any other address (before the slots, or wrapped below the header, fails one of the two tests). The offset is
// taken in units of 2^Shift bytes (an address off a unit is no block start), the slot factor dividing units.
template <unsigned Shift, size_t SpanBytes>
inline int64_t ExactSlotIndex(const SmallSpan* span, const void* block)
{
    const uint64_t fromFirstBlock = reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(span) -
                                    kSpanHeaderBytes - kSlotHeaderBytes;
    if (fromFirstBlock >= SpanBytes || (fromFirstBlock & ((uint64_t{1} << Shift) - 1)) != 0)
        return -1;
    // With the factor ceil(2^32 / slot units), the product's upper half is the quotient and its lower half falls
    // below the factor exactly when the slot divides the offset: exact while the offset's bits and the slot's
    // fit in the factor's 32 (16 and 11 in a small span's bytes, 16 and 13 in a chunk's granules).
    const uint32_t factor = span->slotIndexFactor.load(std::memory_order_relaxed);
    const uint64_t product = (fromFirstBlock >> Shift) * factor;
    const uint32_t index = static_cast<uint32_t>(product >> 32);
    if (static_cast<uint32_t>(product) >= factor ||
        index >= span->handedOut.load(std::memory_order_relaxed))
        return -1;
    return index;
}

inline int64_t ExactBlockIndex(const SmallSpan* span, const void* block)
{
    return ExactSlotIndex<0, TavixDefaultAllocator::kSpanBytes>(span, block);
}

// A chunk's factor divides 16-byte granules (see NewSpan).
inline int64_t ExactChunkBlockIndex(const SmallSpan* span, const void* block)
{
    return ExactSlotIndex<4, kChunkBytes>(span, block);
}

inline bool IsChunk(const SmallSpan* span)
{
    return span->sizeClass >= kSmallClassCount;
}

inline int64_t SpanBlockIndex(const SmallSpan* span, const void* block)
{
    return IsChunk(span) ? ExactChunkBlockIndex(span, block) : ExactBlockIndex(span, block);
}

// The slot whose block's first granule holds the address, handed out but perhaps freed since; -1 for an
// address anywhere else in the span.
int SlotIndexAt(SmallSpan* span, const void* pointer)
{
    if (IsChunk(span))
    {
        // A chunk's blocks start on granules: the granule's start is the block when the address is in its first.
        const uintptr_t granule = reinterpret_cast<uintptr_t>(pointer) & ~uintptr_t{15};
        return static_cast<int>(ExactChunkBlockIndex(span, reinterpret_cast<const void*>(granule)));
    }
    // Addresses before the header wrap to large offsets and are refused with those past the end.
    const uintptr_t offset = reinterpret_cast<uintptr_t>(pointer) - reinterpret_cast<uintptr_t>(span);
    if (offset < kSpanHeaderBytes || offset >= TavixDefaultAllocator::kSpanBytes)
        return -1;
    const uint64_t slotOffset = offset - kSpanHeaderBytes;
    const uint32_t index =
        static_cast<uint32_t>((slotOffset * span->slotIndexFactor.load(std::memory_order_relaxed)) >> 32);
    if (index >= span->handedOut.load(std::memory_order_relaxed))
        return -1;
    const uint64_t inSlot = slotOffset - static_cast<uint64_t>(index) * span->slotBytes.load(std::memory_order_relaxed);
    if (inSlot < kSlotHeaderBytes || inSlot >= kSlotHeaderBytes + 16)
        return -1;
    return static_cast<int>(index);
}

void PushFreeSlot(SmallSpan* span, char* slot)
{
    SlotLink(slot) = span->freeList;
    span->freeList = slot;
    ++span->freeCount;
}

char* PopFreeSlot(SmallSpan* span)
{
    char* slot = span->freeList;
    span->freeList = SlotLink(slot);
    --span->freeCount;
    return slot;
}

// Moves the blocks other threads freed onto the owner's free list: the whole list at once when the owner's is
// empty (as it is when a span has run out), so the freed slots are not visited until they are handed out again.
// The free count takes what the freeing threads counted so far; a count that comes after its block's push is
// taken by a later call, and until then the span counts one slot more as used than it has.
void CollectRemoteFrees(SmallSpan* span)
{
    if (span->remoteFree.load(std::memory_order_relaxed) == nullptr &&
        span->remoteFreeCount.load(std::memory_order_relaxed) == 0)
        return;
    char* taken = span->remoteFree.exchange(nullptr, std::memory_order_acquire);
    const uint32_t counted = span->remoteFreeCount.exchange(0, std::memory_order_acquire);
    span->freeCount = static_cast<uint16_t>(span->freeCount + counted);
    if (span->freeList == nullptr)
    {
        span->freeList = taken;
        return;
    }
    while (taken != nullptr)
    {
        char* next = SlotLink(taken);
        SlotLink(taken) = span->freeList;
        span->freeList = taken;
        taken = next;
    }
}

// Slots handed out and not back on the free list (blocks waiting in remoteFree count as used). The free count
// may trail the free list by the blocks whose count is still to come, and then run below zero (modulo 2^16) for
// a moment: the answer is then never 0.
uint32_t UsedSlots(const SmallSpan* span)
{
    return span->handedOut.load(std::memory_order_relaxed) - span->freeCount;
}

// A slot's first hand-out: the padding word of its header, which stays.
void WriteSlotPadding(SmallSpan* span, uint32_t index)
{
    uint32_t padding = kSlotPadding;
    memcpy(SlotAt(span, index) + 8, &padding, sizeof(padding));
}
}

TavixDefaultAllocator::TavixDefaultAllocator(const char* name)
    : BaseAllocator(name), m_Bitmap(true), m_Serial(s_NextAllocatorSerial.fetch_add(1, std::memory_order_relaxed) + 1)
{
}

TavixDefaultAllocator::~TavixDefaultAllocator()
{
    // Spans still holding live blocks stay mapped, as large blocks left live stay allocated.
    auto releaseIfEmpty = [](SmallSpan* span) {
        CollectRemoteFrees(span);
        if (UsedSlots(span) != 0)
            return;
        SpanRegion& region = RegionOfClass(span->sizeClass);
        region.owners[region.IndexOf(span)].store(0, std::memory_order_release);
        region.ReturnSpan(span);
    };
    for (std::atomic<SmallHeap*>& slot : m_Heaps)
    {
        SmallHeap* heap = slot.load(std::memory_order_acquire);
        if (heap == nullptr)
            continue;
        for (SmallHeap::SizeClass& sizeClass : heap->classes)
        {
            if (sizeClass.current != nullptr)
                releaseIfEmpty(sizeClass.current);
            for (SmallSpan* list : {sizeClass.available, sizeClass.full})
            {
                while (list != nullptr)
                {
                    SmallSpan* next = list->next;
                    releaseIfEmpty(list);
                    list = next;
                }
            }
        }
        for (int index = 0; index < heap->spareCount; ++index)
            Region().ReturnSpan(heap->spare[index]);
        if (heap->spareChunk != nullptr)
            ChunkRegion().ReturnSpan(heap->spareChunk);
        for (char* cached : heap->cachedLarge)
        {
            while (cached != nullptr)
            {
                char* next = reinterpret_cast<char*>(*LargeTagOf(cached));
                LowLevelAllocator::Free(cached - kSlotHeaderBytes);
                cached = next;
            }
        }
        heap->~SmallHeap();
        LowLevelAllocator::SystemFree(heap);
    }
}

// [SECTION] Statistics

inline void TavixDefaultAllocator::CountBlock(int index, int64_t size, int64_t blocks)
{
    static_assert(kStatisticsStripes == kStripeCount);
    StatisticsStripe& stripe = m_Stripes[index];
    AddToStripe(stripe.usedBytes, size, index == 0);
    AddToStripe(stripe.liveBlocks, blocks, index == 0);
    if (size <= 0)
        return;
    const int64_t used = stripe.usedBytes.load(std::memory_order_relaxed);
    if (used > stripe.peakCheckBytes.load(std::memory_order_relaxed))
        RaisePeak(stripe, used);
}

__attribute__((noinline)) void TavixDefaultAllocator::RaisePeak(StatisticsStripe& stripe, int64_t used)
{
    const size_t total = static_cast<size_t>(std::max<int64_t>(SumUsedBytes(), 0));
    size_t peak = m_PeakBytes.load(std::memory_order_relaxed);
    while (total > peak && !m_PeakBytes.compare_exchange_weak(peak, total, std::memory_order_relaxed))
    {
    }
    // Until the stripe grows by the room left below the peak, the total cannot pass it through this stripe.
    const size_t room = peak > total ? peak - total : 0;
    stripe.peakCheckBytes.store(used + static_cast<int64_t>(std::min<size_t>(room, INT64_MAX / 2)),
                                std::memory_order_relaxed);
}

int64_t TavixDefaultAllocator::SumUsedBytes() const
{
    int64_t total = 0;
    const int limit = s_StatisticsStripeLimit.load(std::memory_order_acquire);
    for (int index = 0; index < limit; ++index)
        total += m_Stripes[index].usedBytes.load(std::memory_order_relaxed);
    return total;
}

int64_t TavixDefaultAllocator::SumLiveBlocks() const
{
    int64_t total = 0;
    const int limit = s_StatisticsStripeLimit.load(std::memory_order_acquire);
    for (int index = 0; index < limit; ++index)
        total += m_Stripes[index].liveBlocks.load(std::memory_order_relaxed);
    return total;
}

size_t TavixDefaultAllocator::GetUsedBytes() const
{
    return static_cast<size_t>(std::max<int64_t>(SumUsedBytes(), 0));
}

int32_t TavixDefaultAllocator::GetLiveBlockCount() const
{
    return static_cast<int32_t>(std::max<int64_t>(SumLiveBlocks(), 0));
}

size_t TavixDefaultAllocator::GetOverheadBytes() const
{
    // Each block's header and alignment slack, and the bitmaps' nodes.
    return static_cast<size_t>(GetLiveBlockCount()) * AllocationHeader::kOverheadBytes + m_Bitmap.GetOverheadBytes();
}

size_t TavixDefaultAllocator::GetUsedBytesWithOverhead() const
{
    return GetUsedBytes() + GetOverheadBytes();
}

size_t TavixDefaultAllocator::GetReservedBytes() const
{
    return GetUsedBytes() + static_cast<size_t>(GetLiveBlockCount()) * AllocationHeader::kOverheadBytes;
}

size_t TavixDefaultAllocator::GetPeakUsedBytes() const
{
    return m_PeakBytes.load(std::memory_order_relaxed);
}

// [SECTION] Small blocks

inline TavixDefaultAllocator::SmallHeap* TavixDefaultAllocator::HeapOfStripe(int stripe)
{
    if (stripe == 0)
        return nullptr;
    // Only the stripe's owner creates its heap; others read the pointer only to compare.
    SmallHeap* heap = m_Heaps[stripe].load(std::memory_order_relaxed);
    if (heap != nullptr) [[likely]]
        return heap;
    return CreateHeapOfStripe(stripe);
}

__attribute__((noinline)) TavixDefaultAllocator::SmallHeap* TavixDefaultAllocator::CreateHeapOfStripe(int stripe)
{
    void* memory = LowLevelAllocator::SystemAllocate(sizeof(SmallHeap), alignof(SmallHeap));
    if (memory == nullptr)
        return nullptr;
    SmallHeap* heap = new (memory) SmallHeap();
    heap->stripe = stripe;
    heap->allocator = this;
    m_Heaps[stripe].store(heap, std::memory_order_release);
    return heap;
}

TavixDefaultAllocator::SmallSpan* TavixDefaultAllocator::NewSpan(SmallHeap* heap, int sizeClass)
{
    const bool chunk = sizeClass >= kSmallClassCount;
    SpanRegion& region = RegionOfClass(sizeClass);
    void* memory = nullptr;
    if (chunk)
        memory = std::exchange(heap->spareChunk, nullptr);
    else if (heap->spareCount > 0)
        memory = heap->spare[--heap->spareCount];
    if (memory == nullptr)
    {
        memory = region.TakeSpan();
        if (memory == nullptr)
            return nullptr;
        if (!chunk)
            m_SpanCount.fetch_add(1, std::memory_order_relaxed);
    }
    SmallSpan* span = new (memory) SmallSpan();
    const uint32_t slotBytes = static_cast<uint32_t>(
        (chunk ? kLargeClassByteTable.bytes[sizeClass - kSmallClassCount] : SmallClassBytes(sizeClass)) +
        kSlotHeaderBytes);
    // The slots follow the header, 16-byte aligned, up to the span's end.
    const size_t colourBytes = reinterpret_cast<uintptr_t>(span) % region.unitBytes;
    const uint16_t capacity =
        static_cast<uint16_t>((region.unitBytes - colourBytes - kSpanHeaderBytes) / slotBytes);
    // A chunk's factor divides by the slot's granules (see ExactChunkBlockIndex).
    const uint32_t divisor = chunk ? slotBytes / 16 : slotBytes;
    span->slotBytes.store(slotBytes, std::memory_order_relaxed);
    span->slotIndexFactor.store(static_cast<uint32_t>(((uint64_t{1} << 32) + divisor - 1) / divisor),
                                std::memory_order_relaxed);
    span->capacity = capacity;
    span->sizeClass = static_cast<uint8_t>(sizeClass);
    span->ownerStripe = static_cast<uint8_t>(heap->stripe);
    span->labelled = m_LabelSlot != 0;
    RefreshFreeKey(span);
    span->heap = heap;
    span->ownerStatistics = &m_Stripes[heap->stripe];
    // Published by the owner entry: a thread that finds this allocator's serial there reads the fields above.
    region.owners[region.IndexOf(span)].store(m_Serial, std::memory_order_release);
    return span;
}

void TavixDefaultAllocator::ReleaseSpan(SmallHeap* heap, SmallSpan* span)
{
    SmallHeap::SizeClass& sizeClass = heap->classes[span->sizeClass];
    UnlinkSpan(sizeClass, span);
    if (sizeClass.current == span)
        sizeClass.current = nullptr;
    span->labelled = false;  // the labelled free path's test of a span in use
    RefreshFreeKey(span);
    const bool chunk = IsChunk(span);
    SpanRegion& region = RegionOfClass(span->sizeClass);
    region.owners[region.IndexOf(span)].store(0, std::memory_order_release);
    span->~SmallSpan();
    if (chunk)
    {
        if (heap->spareChunk == nullptr)
            heap->spareChunk = span;
        else
            region.ReturnSpan(span);
        return;
    }
    if (heap->spareCount < kSpareSpansPerHeap)
    {
        heap->spare[heap->spareCount++] = span;
        return;
    }
    Region().ReturnSpan(span);
    m_SpanCount.fetch_sub(1, std::memory_order_relaxed);
}

// A slot of the class from the current span, else from another span of the heap, else from a new span.
// Answers the span and the slot; null when no span can be had.
TavixDefaultAllocator::SmallSpan* TavixDefaultAllocator::TakeSlot(SmallHeap* heap, int sizeClassIndex,
                                                                  char*& outSlot)
{
    SmallHeap::SizeClass& sizeClass = heap->classes[sizeClassIndex];
    if (SmallSpan* span = sizeClass.current)
    {
        if (span->freeList != nullptr)
        {
            outSlot = PopFreeSlot(span);
            return span;
        }
        const uint32_t handedOut = span->handedOut.load(std::memory_order_relaxed);
        if (handedOut < span->capacity)
        {
            WriteSlotPadding(span, handedOut);
            span->handedOut.store(handedOut + 1, std::memory_order_relaxed);
            outSlot = SlotAt(span, handedOut);
            return span;
        }
        CollectRemoteFrees(span);
        if (span->freeList != nullptr)
        {
            outSlot = PopFreeSlot(span);
            return span;
        }
        LinkSpan(sizeClass, span, kSpanListFull);
        sizeClass.current = nullptr;
    }
    SmallSpan* next = sizeClass.available;
    if (next == nullptr)
    {
        // Blocks other threads freed are found only here, when every span the heap knows has run out, and only
        // after another thread marked the class: every full span holding such blocks becomes available at once,
        // so a thread whose blocks others free does not walk its full spans for each span it fills.
        std::atomic<uint64_t>& classWord = heap->remoteFreedClasses[sizeClassIndex >> 6];
        const uint64_t classBit = uint64_t{1} << (sizeClassIndex & 63);
        if ((classWord.load(std::memory_order_relaxed) & classBit) != 0 &&
            (classWord.fetch_and(~classBit, std::memory_order_acq_rel) & classBit) != 0)
        {
            for (SmallSpan* full = sizeClass.full; full != nullptr;)
            {
                SmallSpan* following = full->next;
                if (full->remoteFree.load(std::memory_order_relaxed) != nullptr)
                {
                    UnlinkSpan(sizeClass, full);
                    CollectRemoteFrees(full);
                    LinkSpan(sizeClass, full, kSpanListAvailable);
                }
                full = following;
            }
            next = sizeClass.available;
        }
    }
    if (next != nullptr)
    {
        UnlinkSpan(sizeClass, next);
        CollectRemoteFrees(next);
    }
    else
    {
        next = NewSpan(heap, sizeClassIndex);
        if (next == nullptr)
            return nullptr;
    }
    sizeClass.current = next;
    return TakeSlot(heap, sizeClassIndex, outSlot);
}

inline void* TavixDefaultAllocator::AllocateSmall(SmallHeap* heap, int stripe, size_t size, int sizeClass)
{
    SmallSpan* span = heap->classes[sizeClass].current;
    char* slot = nullptr;
    if (span != nullptr && span->freeList != nullptr)
        slot = PopFreeSlot(span);
    else if (TakeSlot(heap, sizeClass, slot) == nullptr)
        return nullptr;
    StoreSizeWord(slot, LiveSizeWord(size));
    CountBlock(stripe, static_cast<int64_t>(size), 1);
    return slot + kSlotHeaderBytes;
}

namespace
{
// Whether the address lies in the region; if so, the header of its span (in use or not) and the span's index.
template <size_t UnitBytes>
inline bool HeaderInRegion(const void* pointer, char* base, uintptr_t capacity, SmallSpan*& header, uintptr_t& index)
{
    index = (reinterpret_cast<uintptr_t>(pointer) - reinterpret_cast<uintptr_t>(base)) / UnitBytes;
    if (!kSmallBlocksEnabled || index >= capacity)
        return false;
    header = reinterpret_cast<SmallSpan*>(base + index * UnitBytes + (index % kSpanColours) * 64);
    return true;
}
}

inline TavixDefaultAllocator::SmallSpan* TavixDefaultAllocator::SpanOf(const void* pointer) const
{
    SmallSpan* span = nullptr;
    uintptr_t index = 0;
    if (!HeaderInRegion<kSpanBytes>(pointer, s_SpanRegionBase, s_SpanRegionCapacity, span, index) ||
        s_SpanRegionOwners[index].load(std::memory_order_acquire) != m_Serial)
        return nullptr;
    return span;
}

namespace
{
// The chunk the address lies in when it is in use, or null; LabelledSpanOf's test, for chunks.
inline SmallSpan* LabelledChunkOf(const void* pointer)
{
    SmallSpan* chunk = nullptr;
    uintptr_t index = 0;
    if (!HeaderInRegion<kChunkBytes>(pointer, s_ChunkRegionBase, s_ChunkRegionCapacity, chunk, index))
        return nullptr;
    return chunk->labelled ? chunk : nullptr;
}
}

inline TavixDefaultAllocator::SmallSpan* TavixDefaultAllocator::ChunkOf(const void* pointer) const
{
    SmallSpan* chunk = nullptr;
    uintptr_t index = 0;
    if (!HeaderInRegion<kChunkBytes>(pointer, s_ChunkRegionBase, s_ChunkRegionCapacity, chunk, index) ||
        s_ChunkRegionOwners[index].load(std::memory_order_acquire) != m_Serial)
        return nullptr;
    return chunk;
}

__attribute__((noinline)) bool TavixDefaultAllocator::FreeSmall(SmallSpan* span, void* block)
{
    if (SpanBlockIndex(span, block) < 0)
        return false;
    char* slot = static_cast<char*>(block) - kSlotHeaderBytes;
    const int stripe = StatisticsStripeOfThread();
    SmallHeap* heap = span->heap;
    const bool owner = stripe != 0 && m_Heaps[stripe].load(std::memory_order_relaxed) == heap;
    uint32_t* sizeWord = SizeWordOf(slot);
    uint32_t word = __atomic_load_n(sizeWord, __ATOMIC_RELAXED);
    if (word == kFreeSizeWord)
        return false;
    if (owner)
    {
        // No locked instruction on the owner's path: it would wait for every store still in flight.
        __atomic_store_n(sizeWord, kFreeSizeWord, __ATOMIC_RELAXED);
    }
    else
    {
        // Exactly one of several threads freeing the block turns its size word into the free mark.
        while (!__atomic_compare_exchange_n(sizeWord, &word, kFreeSizeWord, true, __ATOMIC_ACQ_REL,
                                            __ATOMIC_RELAXED))
        {
            if (word == kFreeSizeWord)
                return false;
        }
    }
    CountBlock(stripe, -static_cast<int64_t>(word >> 1), -1);
    if (!owner)
    {
        // Read before the push: once the count below is in, the owner may reuse the span for another class.
        const int sizeClass = span->sizeClass;
        char* head = span->remoteFree.load(std::memory_order_relaxed);
        do
            SlotLink(slot) = head;
        while (!span->remoteFree.compare_exchange_weak(head, slot, std::memory_order_release,
                                                       std::memory_order_relaxed));
        // The first block of the list marks the class, so that the owner looks through its full spans again.
        if (head == nullptr)
            heap->remoteFreedClasses[sizeClass >> 6].fetch_or(uint64_t{1} << (sizeClass & 63), std::memory_order_release);
        // Last: the span is not touched after it.
        span->remoteFreeCount.fetch_add(1, std::memory_order_release);
        return true;
    }
    PushFreeSlot(span, slot);
    SmallHeap::SizeClass& sizeClass = heap->classes[span->sizeClass];
    if (sizeClass.current == span)
        return true;
    if (UsedSlots(span) == 0)
        ReleaseSpan(heap, span);
    else if (span->list == kSpanListFull)
    {
        UnlinkSpan(sizeClass, span);
        LinkSpan(sizeClass, span, kSpanListAvailable);
    }
    return true;
}

inline uint32_t TavixDefaultAllocator::LiveWordInCurrentSpan(SmallSpan* span, void* block)
{
    // The owner gives a live block back to its class's current span (the one span of the class on no list).
    // Ownership makes the stripe one of the thread's own.
    const int stripeIndex = t_StatisticsStripe;
    if (stripeIndex != span->ownerStripe || span->list != kSpanListNone || ExactBlockIndex(span, block) < 0)
        return kFreeSizeWord;
    return LoadSizeWord(static_cast<char*>(block) - kSlotHeaderBytes);
}

inline void TavixDefaultAllocator::FreeInCurrentSpan(SmallSpan* span, void* block, uint32_t word)
{
    char* slot = static_cast<char*>(block) - kSlotHeaderBytes;
    StoreSizeWord(slot, kFreeSizeWord);
    PushFreeSlot(span, slot);
    const int64_t size = word >> 1;
    StatisticsStripe& stripe = *span->ownerStatistics;
    stripe.usedBytes.store(stripe.usedBytes.load(std::memory_order_relaxed) - size, std::memory_order_relaxed);
    stripe.liveBlocks.store(stripe.liveBlocks.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
}

inline bool TavixDefaultAllocator::FreeToCurrentSpan(SmallSpan* span, void* block)
{
    // Kept free of calls.
    const uint32_t word = LiveWordInCurrentSpan(span, block);
    if (word == kFreeSizeWord)
        return false;
    FreeInCurrentSpan(span, block, word);
    return true;
}

// [SECTION] Large blocks

bool TavixDefaultAllocator::RegisterBlock(void* block, size_t size)
{
    if (!m_Bitmap.Set(block))
        return false;
    CountBlock(StatisticsStripeOfThread(), static_cast<int64_t>(size), 1);
    return true;
}

inline void* TavixDefaultAllocator::AllocateLarge(size_t size, int alignment)
{
    if (kSmallBlocksEnabled && alignment <= 16 && size > kSmallMaxSize && size <= kChunkedLargeMaxSize)
    {
        const int stripe = StatisticsStripeOfThread();
        if (SmallHeap* heap = HeapOfStripe(stripe))
        {
            if (m_LabelSlot != 0)
                t_HeapOfLabelSlot[m_LabelSlot] = heap;
            if (void* block = AllocateSmall(heap, stripe, size, ChunkedClassOf(size)))
                return block;
        }
        // No chunk to be had (or no heap for the thread): a system block, as for larger sizes.
    }
    if (kLargeCacheEnabled && alignment <= 16 && size > kSmallMaxSize && size <= kCachedLargeMaxSize)
    {
        const int largeClass = LargeClassOf(size);
        const int stripe = StatisticsStripeOfThread();
        SmallHeap* heap = HeapOfStripe(stripe);
        if (heap != nullptr && heap->cachedLarge[largeClass] != nullptr)
        {
            char* block = heap->cachedLarge[largeClass];
            heap->cachedLarge[largeClass] = reinterpret_cast<char*>(*LargeTagOf(block));
            heap->cachedLargeBytes -= kLargeClassByteTable.bytes[largeClass];
            *LargeTagOf(block) = static_cast<uint64_t>(largeClass) + 1;
            // The padding word stayed; the size word is read by other threads' ownership tests.
            __atomic_store_n(reinterpret_cast<uint32_t*>(block - 4), LiveSizeWord(size), __ATOMIC_RELEASE);
            CountBlock(stripe, static_cast<int64_t>(size), 1);
            return block;
        }
        // Every block of a class fits any request of it, so it is taken at the class's size.
        return AllocateLargeBlock(size, kLargeClassByteTable.bytes[largeClass], 16,
                                  static_cast<uint64_t>(largeClass) + 1);
    }
    // Every large block starts on a granule, so that an address inside one's first granule is never its start.
    return AllocateLargeBlock(size, size, std::max(alignment, 16), 0);
}

void* TavixDefaultAllocator::AllocateLargeBlock(size_t size, size_t rawSize, int alignment, uint64_t tag)
{
    void* raw = LowLevelAllocator::Malloc(AllocationHeader::RawSizeFor(rawSize, alignment));
    if (raw == nullptr)
        return nullptr;
    void* block = AllocationHeader::Place(raw, size, alignment);
    TagLargeBlock(block, tag);
    if (!RegisterBlock(block, size))
    {
        LowLevelAllocator::Free(raw);
        return nullptr;
    }
    return block;
}

void TavixDefaultAllocator::TagLargeBlock(void* block, uint64_t tag)
{
    // Only a block 16 bytes into its raw block has the tag word; a free reads it only for such a block.
    if (AllocationHeader::GetPadding(block) == kSlotPadding)
        *LargeTagOf(block) = tag;
}

bool TavixDefaultAllocator::FreeLarge(void* block)
{
    // The bitmap marks granules: only the granule's start can be the block (see AllocateLarge).
    if ((reinterpret_cast<uintptr_t>(block) & 15) != 0 || !m_Bitmap.Test(block))
        return false;
    // The bit stays set while a freed block waits in a heap: the size word tells a live block, and exactly one
    // of several threads freeing it turns the word into the free mark.
    uint32_t* sizeWord = reinterpret_cast<uint32_t*>(static_cast<char*>(block) - 4);
    uint32_t word = __atomic_load_n(sizeWord, __ATOMIC_ACQUIRE);
    do
    {
        if (word == kFreeSizeWord)
            return false;
    } while (!__atomic_compare_exchange_n(sizeWord, &word, kFreeSizeWord, true, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE));
    const size_t size = word >> 1;
    const uint32_t padding = (word & 1u) != 0 ? AllocationHeader::ReadWord(static_cast<char*>(block) - 8) : 0u;
    const int stripe = StatisticsStripeOfThread();
    CountBlock(stripe, -static_cast<int64_t>(size), -1);
    if (kLargeCacheEnabled && padding == kSlotPadding)
    {
        const uint64_t tag = *LargeTagOf(block);
        SmallHeap* heap = tag != 0 && tag <= uint64_t{kLargeClassCount} ? HeapOfStripe(stripe) : nullptr;
        const int largeClass = static_cast<int>(tag) - 1;
        const size_t classBytes = heap != nullptr ? kLargeClassByteTable.bytes[largeClass] : 0;
        if (heap != nullptr && heap->cachedLargeBytes + classBytes <= kCachedLargeBytesPerHeap)
        {
            *LargeTagOf(block) = reinterpret_cast<uint64_t>(heap->cachedLarge[largeClass]);
            heap->cachedLarge[largeClass] = static_cast<char*>(block);
            heap->cachedLargeBytes += classBytes;
            return true;
        }
    }
    m_Bitmap.ClearLive(block);
    LowLevelAllocator::Free(static_cast<char*>(block) - 4 - padding);
    return true;
}

// [SECTION] Interface

inline void* TavixDefaultAllocator::HandOut(SmallHeap* heap, SmallSpan* span, char* slot, size_t size)
{
    StoreSizeWord(slot, LiveSizeWord(size));
    char* block = slot + kSlotHeaderBytes;
    // CountBlock for the owner's stripe, which only this thread changes.
    StatisticsStripe& stripe = *span->ownerStatistics;
    const int64_t used = stripe.usedBytes.load(std::memory_order_relaxed) + static_cast<int64_t>(size);
    stripe.usedBytes.store(used, std::memory_order_relaxed);
    stripe.liveBlocks.store(stripe.liveBlocks.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (used > stripe.peakCheckBytes.load(std::memory_order_relaxed))
        return RaisePeakFor(heap, used, block);
    return block;
}

inline void* TavixDefaultAllocator::AllocateFromCurrentSpan(SmallHeap* heap, size_t size)
{
    // Kept free of calls but the rare raise of the peak: the class's current span with a slot on its free list
    // or one never handed out.
    SmallSpan* span = heap->classes[SmallClassOf(size)].current;
    if (span == nullptr)
        return nullptr;
    char* slot;
    if (span->freeList != nullptr)
    {
        slot = PopFreeSlot(span);
    }
    else
    {
        // A slot never handed out yet, as most are while the program loads.
        const uint32_t index = span->handedOut.load(std::memory_order_relaxed);
        if (index >= span->capacity)
            return nullptr;
        WriteSlotPadding(span, index);
        span->handedOut.store(index + 1, std::memory_order_relaxed);
        slot = SlotAt(span, index);
    }
    return HandOut(heap, span, slot, size);
}

__attribute__((noinline)) void* TavixDefaultAllocator::RaisePeakFor(SmallHeap* heap, int64_t used, void* block)
{
    TavixDefaultAllocator* allocator = heap->allocator;
    allocator->RaisePeak(allocator->m_Stripes[heap->stripe], used);
    return block;
}

void* TavixDefaultAllocator::Allocate(size_t size, int alignment)
{
    if (kSmallBlocksEnabled && size <= kSmallMaxSize && alignment <= 16)
    {
        const int stripe = t_StatisticsStripe;
        SmallHeap* heap = stripe > 0 ? m_Heaps[stripe].load(std::memory_order_relaxed) : nullptr;
        if (heap != nullptr)
        {
            if (void* block = AllocateFromCurrentSpan(heap, size))
                return block;
        }
    }
    return AllocateOtherwise(size, alignment);
}

__attribute__((noinline)) void* TavixDefaultAllocator::AllocateOtherwise(size_t size, int alignment)
{
    if (kSmallBlocksEnabled && size <= kSmallMaxSize && alignment <= 16)
    {
        const int stripe = StatisticsStripeOfThread();
        SmallHeap* heap = m_Heaps[stripe].load(std::memory_order_relaxed);
        if (heap == nullptr)
            heap = HeapOfStripe(stripe);
        if (heap != nullptr)
        {
            if (m_LabelSlot != 0)
                t_HeapOfLabelSlot[m_LabelSlot] = heap;
            if (void* block = AllocateSmall(heap, stripe, size, SmallClassOf(size)))
                return block;
        }
    }
    if (size > AllocationHeader::kMaxSize)
        return nullptr;
    return AllocateLarge(size, alignment);
}

void* TavixDefaultAllocator::Reallocate(void* block, size_t size, int alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);
    if (size > AllocationHeader::kMaxSize)
        return nullptr;
    const size_t oldSize = AllocationHeader::GetSize(block);
    SmallSpan* span = SpanOf(block);
    if (span == nullptr)
        span = ChunkOf(block);
    if (span != nullptr)
    {
        // A size of the same class stays in its slot; anything else moves.
        const int sizeClass = size <= kSmallMaxSize            ? SmallClassOf(size)
                              : size <= kChunkedLargeMaxSize ? ChunkedClassOf(size)
                                                             : -1;
        if (alignment <= 16 && sizeClass == span->sizeClass)
        {
            StoreSizeWord(static_cast<char*>(block) - kSlotHeaderBytes, LiveSizeWord(size));
            CountBlock(StatisticsStripeOfThread(), static_cast<int64_t>(size) - static_cast<int64_t>(oldSize), 0);
            return block;
        }
        return MoveToNewBlock(block, oldSize, size, alignment);
    }
    const uint32_t oldPadding = AllocationHeader::GetPadding(block);
    void* oldRaw = AllocationHeader::GetRaw(block);
    if (m_Bitmap.ClearLive(block))
        CountBlock(StatisticsStripeOfThread(), -static_cast<int64_t>(oldSize), -1);
    const int placement = std::max(alignment, 16);  // on a granule, as AllocateLarge places blocks
    void* raw = LowLevelAllocator::Realloc(oldRaw, AllocationHeader::RawSizeFor(size, placement));
    if (raw == nullptr)
    {
        RegisterBlock(block, oldSize);
        return nullptr;
    }
    // The system may have moved the block to an address that needs another padding.
    const uint32_t newPadding = AllocationHeader::PaddingFor(raw, placement);
    if (newPadding != oldPadding)
    {
        char* rawBytes = static_cast<char*>(raw);
        memmove(rawBytes + 4 + newPadding, rawBytes + 4 + oldPadding, std::min(oldSize, size));
    }
    void* newBlock = AllocationHeader::Place(raw, size, placement);
    // The raw block now has exactly its request's size, so it never waits in a heap.
    TagLargeBlock(newBlock, 0);
    if (!RegisterBlock(newBlock, size))
    {
        LowLevelAllocator::Free(raw);
        return nullptr;
    }
    return newBlock;
}

void TavixDefaultAllocator::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    if (SmallSpan* span = SpanOf(block))
    {
        FreeSmall(span, block);
        return;
    }
    if (SmallSpan* chunk = ChunkOf(block))
    {
        FreeSmall(chunk, block);
        return;
    }
    // A block that is not live here (freed already, or never this allocator's) is left alone.
    FreeLarge(block);
}

bool TavixDefaultAllocator::DeallocateIfOwned(void* block)
{
    SmallSpan* span = SpanOf(block);
    if (span == nullptr)
        return DeallocateLargeIfOwned(block);
    return FreeToCurrentSpan(span, block) || FreeSmall(span, block);
}

__attribute__((noinline)) bool TavixDefaultAllocator::DeallocateLargeIfOwned(void* block)
{
    if (SmallSpan* chunk = ChunkOf(block))
        return FreeSmall(chunk, block);
    return block != nullptr && FreeLarge(block);
}

bool TavixDefaultAllocator::Contains(const void* pointer)
{
    SmallSpan* span = SpanOf(pointer);
    if (span == nullptr)
        span = ChunkOf(pointer);
    if (span != nullptr)
    {
        const int index = SlotIndexAt(span, pointer);
        return index >= 0 && LoadSizeWord(SlotAt(span, static_cast<uint32_t>(index))) != kFreeSizeWord;
    }
    // A set bit marks a block start this allocator holds, live or waiting in a heap; its size word tells which.
    if (!m_Bitmap.Test(pointer))
        return false;
    const uintptr_t blockStart = reinterpret_cast<uintptr_t>(pointer) & ~uintptr_t{15};
    return __atomic_load_n(reinterpret_cast<const uint32_t*>(blockStart - 4), __ATOMIC_ACQUIRE) != kFreeSizeWord;
}

size_t TavixDefaultAllocator::GetBlockSize(const void* block) const
{
    return AllocationHeader::GetSize(block);
}

// [SECTION] The labelled entry points' direct path: a small block of a label a span allocator serves, taken and
// given back without the registry's layers.

void TavixDefaultAllocator::ServeLabel(int label, TavixDefaultAllocator* allocator)
{
    if (label < 0 || label >= kMemLabelCount)
        return;
    if (allocator != nullptr && allocator->m_LabelSlot == 0)
    {
        if (s_LabelSlotCount == kMaxLabelSlots)
            return;
        allocator->m_LabelSlot = ++s_LabelSlotCount;
        s_AllocatorOfLabelSlot[allocator->m_LabelSlot] = allocator;
    }
    s_LabelSlotOfLabel[label].store(static_cast<uint8_t>(allocator != nullptr ? allocator->m_LabelSlot : 0),
                                     std::memory_order_relaxed);
}

void* TavixDefaultAllocator::AllocateForLabel(size_t size, int alignment, int32_t label, uint32_t options,
                                              const char* file, int32_t line)
{
    // Kept free of calls but tail calls: every test comes before the first change, so that the arguments stay
    // where they arrived for the call that passes the request on, and nothing is saved on the common path.
    if (static_cast<uint32_t>(label) < static_cast<uint32_t>(kMemLabelCount) && alignment <= 16)
    {
        if (size > kSmallMaxSize)
            return AllocateLargeForLabel(size, alignment, label, options, file, line);
        if (kSmallBlocksEnabled)
        {
            // Slot 0 (a label no span allocator serves) never has a heap.
            if (SmallHeap* heap = t_HeapOfLabelSlot[LabelSlotOf(label)])
            {
                SmallSpan* span = heap->classes[SmallClassOf(size)].current;
                if (span != nullptr && span->freeList != nullptr)
                    return HandOut(heap, span, PopFreeSlot(span), size);
                return AllocateSmallForLabel(size, alignment, label, options, file, line);
            }
        }
    }
    return AllocWithLabelThroughRegistry(size, alignment, label, options, file, line);
}

__attribute__((noinline)) void* TavixDefaultAllocator::AllocateSmallForLabel(size_t size, int alignment,
                                                                             int32_t label, uint32_t options,
                                                                             const char* file, int32_t line)
{
    if (void* block = AllocateFromCurrentSpan(t_HeapOfLabelSlot[LabelSlotOf(label)], size))
        return block;
    return AllocWithLabelThroughRegistry(size, alignment, label, options, file, line);
}

__attribute__((noinline)) void* TavixDefaultAllocator::AllocateLargeForLabel(size_t size, int alignment,
                                                                             int32_t label, uint32_t options,
                                                                             const char* file, int32_t line)
{
    // As AllocateForLabel: the chunk's free slot in line, anything else passed on by a tail call.
    if (kSmallBlocksEnabled && size <= kChunkedLargeMaxSize)
    {
        if (SmallHeap* heap = t_HeapOfLabelSlot[LabelSlotOf(label)])
        {
            SmallSpan* chunk = heap->classes[ChunkedClassOf(size)].current;
            if (chunk != nullptr && chunk->freeList != nullptr)
                return HandOut(heap, chunk, PopFreeSlot(chunk), size);
        }
    }
    return AllocateLargeFromAllocator(size, alignment, label, options, file, line);
}

__attribute__((noinline)) void* TavixDefaultAllocator::AllocateLargeFromAllocator(size_t size, int alignment,
                                                                                  int32_t label, uint32_t options,
                                                                                  const char* file, int32_t line)
{
    TavixDefaultAllocator* allocator = s_AllocatorOfLabelSlot[LabelSlotOf(label)];
    if (allocator != nullptr && size <= AllocationHeader::kMaxSize)
    {
        if (void* block = allocator->AllocateLarge(size, 16))
            return block;
    }
    return AllocWithLabelThroughRegistry(size, alignment, label, options, file, line);
}

void TavixDefaultAllocator::FreeForLabel(void* block, int32_t label)
{
    // As AllocateForLabel: every test before the first change, the rest passed on by tail calls.
    if (label != kMemTempAlloc)
    {
        SmallSpan* span = nullptr;
        uintptr_t index = 0;
        if (HeaderInRegion<kSpanBytes>(block, s_SpanRegionBase, s_SpanRegionCapacity, span, index))
        {
            // The common case in one comparison: a labelled span the caller owns, its class's current one.
            if (span->freeKey.load(std::memory_order_relaxed) == t_FreeKey && ExactBlockIndex(span, block) >= 0)
            {
                const uint32_t word = LoadSizeWord(static_cast<char*>(block) - kSlotHeaderBytes);
                if (word != kFreeSizeWord)
                {
                    FreeInCurrentSpan(span, block, word);
                    return;
                }
            }
            // A span of a label allocator: the flag alone tells. A span no allocator holds has it clear (cleared
            // at release, zero where the span was given back or never used), and a block of a live span was
            // handed out after the span's fields were set.
            if (span->labelled)
            {
                FreeSmallForLabel(span, block, label);
                return;
            }
        }
        if (static_cast<uint32_t>(label) < static_cast<uint32_t>(kMemLabelCount))
        {
            // Not a span block: a large block of the allocator serving the label, or the registry's to judge.
            FreeLargeForLabel(block, label);
            return;
        }
    }
    FreeWithLabelThroughRegistry(block, label);
}

__attribute__((noinline)) void TavixDefaultAllocator::FreeSmallForLabel(SmallSpan* span, void* block, int32_t label)
{
    if (!span->heap->allocator->FreeSmall(span, block))
        FreeWithLabelThroughRegistry(block, label);
}

__attribute__((noinline)) void TavixDefaultAllocator::FreeLargeForLabel(void* block, int32_t label)
{
    if (SmallSpan* chunk = LabelledChunkOf(block))
    {
        // As a small block's: the owner's current chunk first, in line.
        if (chunk->freeKey.load(std::memory_order_relaxed) == t_FreeKey && ExactChunkBlockIndex(chunk, block) >= 0)
        {
            const uint32_t word = LoadSizeWord(static_cast<char*>(block) - kSlotHeaderBytes);
            if (word != kFreeSizeWord)
            {
                FreeInCurrentSpan(chunk, block, word);
                return;
            }
        }
        FreeSmallForLabel(chunk, block, label);
        return;
    }
    FreeSystemBlockForLabel(block, label);
}

__attribute__((noinline)) void TavixDefaultAllocator::FreeSystemBlockForLabel(void* block, int32_t label)
{
    TavixDefaultAllocator* allocator = s_AllocatorOfLabelSlot[LabelSlotOf(label)];
    if (allocator != nullptr && block != nullptr && allocator->FreeLarge(block))
        return;
    FreeWithLabelThroughRegistry(block, label);
}
