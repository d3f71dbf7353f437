// TavixDefaultAllocator: the general allocator behind most labels: blocks up to 64 KB from per-thread spans and
// chunks, larger ones one system block per request, tracked in a bitmap.
#pragma once

#include "core/AllocationBitmap.h"
#include "core/BaseAllocator.h"

#include <atomic>

// Takes no lock. Blocks of up to kSmallMaxSize bytes (alignment 16) come from 64 KB spans that one thread
// owns: the owner allocates and frees in them without atomic read-modify-write, other threads hand a freed
// block back through the span's lock-free list. A block's size word (zero once freed) and the span's free list
// live in the slots' header granules, as in a padded large block, so freeing and allocating touch only the
// block's line and the span's first; all spans lie in one reserved address range, where each records the
// allocator owning it. Blocks of up to 64 KB (alignment up to 16) above those are rounded up to one of eight sizes
// per power of two and served alike, from 1 MB chunks in a range of their own. Larger or more aligned blocks are
// one system block each, on a 16-byte granule, recorded in the lock-free allocation bitmap; those of up to 256 KB
// (alignment up to 16) are taken at their class's size and, once freed, kept in the freeing thread's heap (a few
// MB at most) for its next request of their size.
// The statistics are counters kept per thread (summed when read), so threads allocating at once do not share a
// cache line. The labelled entry points (AllocWithLabel, FreeWithLabel) take the common
// small request straight to the calling thread's span, through a per-thread table of its heaps, and a large one
// straight to the allocator, without the registry's layers (AllocateForLabel, FreeForLabel).
// The peak is exact while one thread allocates; under concurrent use it is taken whenever a thread's own
// usage passes its check point (its usage at its last check plus the room then left below the peak), so a thread
// that only allocates, its blocks freed by others, does not sum the stripes on every allocation.
class TavixDefaultAllocator : public BaseAllocator
{
public:
    // Requests above this size, or aligned to more than 16, are served one system block each.
    static constexpr size_t kSmallMaxSize = 1024;
    static constexpr size_t kSpanBytes = 65536;
    // Allocators that can serve the labelled entry points at once.
    static constexpr int kMaxLabelSlots = 8;

    explicit TavixDefaultAllocator(const char* name);
    ~TavixDefaultAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    // True only for an address in the first 16-byte granule of a live block.
    bool Contains(const void* pointer) override;
    bool DeallocateIfOwned(void* block) override;
    size_t GetBlockSize(const void* block) const override;
    const void* GetAllocationHeader(const void* block) const override { return block; }

    size_t GetUsedBytes() const override;
    size_t GetUsedBytesWithOverhead() const override;
    size_t GetReservedBytes() const override;
    size_t GetPeakUsedBytes() const override;
    size_t GetOverheadBytes() const override;
    int32_t GetLiveBlockCount() const override;
    // Spans currently held from the system (live, current or kept empty for reuse).
    int32_t GetSpanCount() const { return m_SpanCount.load(std::memory_order_relaxed); }

    // The labelled entry points (AllocWithLabel, FreeWithLabel) serve the label's small blocks from the calling
    // thread's spans without the registry's layers; null stops that. The registry calls it with its routing
    // table, at creation (before the allocator serves any block) and at shutdown. An allocator once named here
    // also takes its small blocks back from FreeForLabel, whatever label they are freed with.
    static void ServeLabel(int label, TavixDefaultAllocator* allocator);
    // The labelled entry points' common cases in one function each, without the registry's layers: a small block
    // (size up to kSmallMaxSize, alignment up to 16) of a label an allocator serves from the calling thread's
    // current span, a large one (alignment up to 16) straight from that allocator, a small block of any such
    // allocator freed to its span whatever the label. Anything else goes on, with the same arguments, to
    // AllocWithLabelThroughRegistry or FreeWithLabelThroughRegistry; so does every free of the temporary label.
    static void* AllocateForLabel(size_t size, int alignment, int32_t label, uint32_t options, const char* file,
                                  int32_t line);
    static void FreeForLabel(void* block, int32_t label);

    struct SmallSpan;
    struct SmallHeap;

private:
    // Stripe 0 is shared (changed by atomic read-modify-write); every other stripe belongs to one thread at a
    // time, which changes it by plain atomic loads and stores. The thread owning stripe k also owns small heap k.
    static constexpr int kStatisticsStripes = 64;
    // 128: the processor fetches cache lines in pairs, so neighbouring 64-byte stripes would still be shared.
    struct alignas(128) StatisticsStripe
    {
        std::atomic<int64_t> usedBytes{0};
        std::atomic<int64_t> liveBlocks{0};
        // The stripe's usage above which the allocator's peak may rise: the usage at the last check plus what
        // the total then lacked of the peak. Below it the peak cannot be passed unless other stripes grow.
        std::atomic<int64_t> peakCheckBytes{0};
    };

    bool RegisterBlock(void* block, size_t size);
    void CountBlock(int stripe, int64_t size, int64_t blocks);
    void RaisePeak(StatisticsStripe& stripe, int64_t used);
    int64_t SumUsedBytes() const;
    int64_t SumLiveBlocks() const;

    // Allocate's and DeallocateIfOwned's every case but the common one.
    void* AllocateOtherwise(size_t size, int alignment);
    bool DeallocateLargeIfOwned(void* block);
    void* AllocateLarge(size_t size, int alignment);
    // A new system block of rawSize usable bytes for a block of size bytes, tagged (see LargeTagOf).
    void* AllocateLargeBlock(size_t size, size_t rawSize, int alignment, uint64_t tag);
    static void TagLargeBlock(void* block, uint64_t tag);
    // Frees a live large block of this allocator (into the calling thread's heap when its class is cached);
    // false, with nothing done, for any other address.
    bool FreeLarge(void* block);
    SmallHeap* HeapOfStripe(int stripe);
    SmallHeap* CreateHeapOfStripe(int stripe);
    void* AllocateSmall(SmallHeap* heap, int stripe, size_t size, int sizeClass);
    SmallSpan* TakeSlot(SmallHeap* heap, int sizeClass, char*& outSlot);
    SmallSpan* NewSpan(SmallHeap* heap, int sizeClass);
    void ReleaseSpan(SmallHeap* heap, SmallSpan* span);
    // The span of this allocator the address lies in, or null.
    SmallSpan* SpanOf(const void* pointer) const;
    // The chunk (a span of mid-size blocks) of this allocator the address lies in, or null.
    SmallSpan* ChunkOf(const void* pointer) const;
    // Frees a small block when it is a live block start of the span; false, with nothing done, otherwise.
    bool FreeSmall(SmallSpan* span, void* block);
    // FreeSmall's common case (the owner thread, the class's current span), kept free of calls; false, with
    // nothing done, for any other case.
    static bool FreeToCurrentSpan(SmallSpan* span, void* block);
    // FreeToCurrentSpan's test: the size word of a live block of the calling owner's current span, else the free
    // mark; and its change, for such a block.
    static uint32_t LiveWordInCurrentSpan(SmallSpan* span, void* block);
    static void FreeInCurrentSpan(SmallSpan* span, void* block, uint32_t word);
    // FreeForLabel's span block that is not a live block of the calling owner's current span.
    static void FreeSmallForLabel(SmallSpan* span, void* block, int32_t label);
    // RaisePeak for an allocation of the heap's owner; answers block.
    static void* RaisePeakFor(SmallHeap* heap, int64_t used, void* block);
    // Allocate's common case: a small block of the thread's heap from the current span of its class; null
    // when that needs more.
    static void* AllocateFromCurrentSpan(SmallHeap* heap, size_t size);
    // Hands out a slot of the span (taken off its lists): its size word, the owner's statistics and peak.
    static void* HandOut(SmallHeap* heap, SmallSpan* span, char* slot, size_t size);
    // AllocateForLabel's small block when the current span has no free slot listed, else the registry's path.
    static void* AllocateSmallForLabel(size_t size, int alignment, int32_t label, uint32_t options,
                                       const char* file, int32_t line);
    // FreeForLabel's large block: a chunk's, else FreeSystemBlockForLabel's.
    static void FreeLargeForLabel(void* block, int32_t label);
    // A system block of the allocator serving the label, else the registry's path.
    static void FreeSystemBlockForLabel(void* block, int32_t label);
    // AllocateForLabel's large block: a free slot of the thread's current chunk of its class, else
    // AllocateLargeFromAllocator's.
    static void* AllocateLargeForLabel(size_t size, int alignment, int32_t label, uint32_t options, const char* file,
                                       int32_t line);
    // A large block from the allocator serving the label, else the registry's path.
    static void* AllocateLargeFromAllocator(size_t size, int alignment, int32_t label, uint32_t options,
                                            const char* file, int32_t line);

    AllocationBitmap m_Bitmap;   // starts of the live large blocks
    StatisticsStripe m_Stripes[kStatisticsStripes];
    std::atomic<SmallHeap*> m_Heaps[kStatisticsStripes] = {};
    std::atomic<size_t> m_PeakBytes{0};
    std::atomic<int32_t> m_SpanCount{0};
    uint32_t m_Serial;  // marks this allocator's spans in the span region
    int m_LabelSlot = 0;  // 1 to kMaxLabelSlots once it serves the labelled entry points
};
