// AllocationBitmap: one bit per 16-byte granule marking where live blocks start, in 4 GB address windows.
#include "core/AllocationBitmap.h"

#include "core/LowLevelAllocator.h"

#include <new>
#include <sched.h>

// Every node is an array of 8-byte entries followed by an 8-byte count; a leaf keeps each of its sixteen
// 32-bit words in the low half of such an entry. The upper halves of entries 0 and 1 hold the address of the
// slot the leaf hangs in (only bit operations with 32-bit masks touch the entries, so they never change it);
// entry 15 links a spare leaf.
struct AllocationBitmap::Leaf
{
    std::atomic<uint64_t> words[16];
    std::atomic<uint64_t> count; // set bits + threads working in the leaf; kLeafReleased once released
};
struct AllocationBitmap::Level3Node
{
    std::atomic<Leaf*> children[32];
    uint64_t unused;
};
struct AllocationBitmap::UpperNode
{
    std::atomic<void*> children[128]; // level-2 nodes below level 1, level-3 nodes below level 2
    uint64_t unused;
};

namespace
{
constexpr uint64_t kLeafReleased = uint64_t{1} << 63;
constexpr uint64_t kLowWordMask = 0xffffffffu;

struct BitmapIndex
{
    uint32_t level1, level2, level3, word, bit;
};

BitmapIndex BitmapIndexOf(uint64_t address)
{
    const uint32_t low = static_cast<uint32_t>(address);
    return {low >> 25, (low >> 18) & 127, (low >> 13) & 31, (low >> 9) & 15, (low >> 4) & 31};
}

// Leaves change on every Set and Clear, by whichever threads allocate in their address range: each node takes a
// system block whose size with its prefix is a multiple of a cache line, which the system source's size classes
// keep apart, so that a leaf seldom shares a cache line with another thread's leaf or block.
template <typename Node>
constexpr size_t BitmapNodeBlockBytes()
{
    return ((sizeof(Node) + LowLevelAllocator::kPrefixBytes + 63) & ~size_t{63}) - LowLevelAllocator::kPrefixBytes;
}

template <typename Node>
Node* BitmapNewNode()
{
    void* memory = LowLevelAllocator::Calloc(1, BitmapNodeBlockBytes<Node>());
    return memory != nullptr ? new (memory) Node() : nullptr;
}

// The node in the slot, hung in by compare-and-swap when missing; the loser of a race frees its own.
template <typename Node, typename Slot>
Node* BitmapNodeIn(std::atomic<Slot*>& slot, std::atomic<size_t>& overheadBytes)
{
    Slot* existing = slot.load(std::memory_order_acquire);
    if (existing != nullptr)
        return static_cast<Node*>(existing);
    Node* fresh = BitmapNewNode<Node>();
    if (fresh == nullptr)
        return nullptr;
    if (slot.compare_exchange_strong(existing, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
    {
        overheadBytes.fetch_add(sizeof(Node), std::memory_order_relaxed);
        return fresh;
    }
    LowLevelAllocator::Free(fresh);
    return static_cast<Node*>(existing);
}

void BitmapPause(int& spins)
{
    if (++spins > 64)
        sched_yield();
}

std::atomic<uint64_t> s_NextBitmapSerial{0};

// Per thread, the level-3 nodes (never released before the bitmap goes) of bitmaps that keep their leaves, by
// the address range a node covers: 256 KB, bits 18 and up. Bitmap serials are never reused, so an entry of a
// destroyed bitmap never matches again.
struct KeptNodeEntry
{
    uint64_t serial = 0;
    uint64_t range = 0;
    void* node = nullptr;
};
constexpr int kKeptNodeEntries = 64;
thread_local KeptNodeEntry t_KeptNodes[kKeptNodeEntries];
}

AllocationBitmap::AllocationBitmap() : m_Serial(s_NextBitmapSerial.fetch_add(1, std::memory_order_relaxed) + 1)
{
}

AllocationBitmap::AllocationBitmap(bool keepEmptyLeaves)
    : m_KeepEmptyLeaves(keepEmptyLeaves), m_Serial(s_NextBitmapSerial.fetch_add(1, std::memory_order_relaxed) + 1)
{
}

AllocationBitmap::~AllocationBitmap()
{
    static_assert(sizeof(Leaf) == kLeafBytes);
    static_assert(sizeof(Level3Node) == kLevel3NodeBytes);
    static_assert(sizeof(UpperNode) == kUpperNodeBytes);
    auto freeWindow = [](Window& window) {
        UpperNode* level1 = window.root.load(std::memory_order_relaxed);
        if (level1 == nullptr)
            return;
        for (std::atomic<void*>& level2Pointer : level1->children)
        {
            UpperNode* level2 = static_cast<UpperNode*>(level2Pointer.load(std::memory_order_relaxed));
            if (level2 == nullptr)
                continue;
            for (std::atomic<void*>& level3Pointer : level2->children)
            {
                Level3Node* level3 = static_cast<Level3Node*>(level3Pointer.load(std::memory_order_relaxed));
                if (level3 == nullptr)
                    continue;
                for (std::atomic<Leaf*>& leaf : level3->children)
                    LowLevelAllocator::Free(leaf.load(std::memory_order_relaxed));
                LowLevelAllocator::Free(level3);
            }
            LowLevelAllocator::Free(level2);
        }
        LowLevelAllocator::Free(level1);
    };
    for (Window& window : m_InlineWindows)
        freeWindow(window);
    WindowSegment* segment = m_GrownWindows.load(std::memory_order_relaxed);
    while (segment != nullptr)
    {
        for (int w = 0; w < segment->count; ++w)
            freeWindow(segment->windows[w]);
        WindowSegment* next = segment->next.load(std::memory_order_relaxed);
        LowLevelAllocator::Free(segment);
        segment = next;
    }
    Leaf* spare = m_SpareLeaves.load(std::memory_order_relaxed);
    while (spare != nullptr)
    {
        Leaf* next = reinterpret_cast<Leaf*>(static_cast<uintptr_t>(spare->words[15].load(std::memory_order_relaxed)));
        LowLevelAllocator::Free(spare);
        spare = next;
    }
}

const AllocationBitmap::Window* AllocationBitmap::FindWindow(uint64_t upperBits) const
{
    if (upperBits == 0)
        return &m_InlineWindows[0];
    // Windows are claimed in table order, so the first unclaimed one ends the search.
    const uint64_t key = upperBits + 1;
    for (int w = 1; w < kInlineWindowCount; ++w)
    {
        const uint64_t claimed = m_InlineWindows[w].key.load(std::memory_order_acquire);
        if (claimed == key)
            return &m_InlineWindows[w];
        if (claimed == 0)
            return nullptr;
    }
    for (const WindowSegment* segment = m_GrownWindows.load(std::memory_order_acquire); segment != nullptr;
         segment = segment->next.load(std::memory_order_acquire))
    {
        for (int w = 0; w < segment->count; ++w)
        {
            const uint64_t claimed = segment->windows[w].key.load(std::memory_order_acquire);
            if (claimed == key)
                return &segment->windows[w];
            if (claimed == 0)
                return nullptr;
        }
    }
    return nullptr;
}

AllocationBitmap::Window* AllocationBitmap::FindOrClaimWindow(uint64_t upperBits)
{
    if (upperBits == 0)
        return &m_InlineWindows[0];
    const uint64_t key = upperBits + 1;
    // Claims go to the first free window; a thread that loses the race for it finds the winner's key there.
    auto claim = [key](Window& window) {
        uint64_t claimed = window.key.load(std::memory_order_acquire);
        if (claimed == 0 &&
            window.key.compare_exchange_strong(claimed, key, std::memory_order_acq_rel, std::memory_order_acquire))
            return true;
        return claimed == key;
    };
    for (int w = 1; w < kInlineWindowCount; ++w)
    {
        if (claim(m_InlineWindows[w]))
            return &m_InlineWindows[w];
    }
    std::atomic<WindowSegment*>* link = &m_GrownWindows;
    for (;;)
    {
        WindowSegment* segment = link->load(std::memory_order_acquire);
        if (segment == nullptr)
        {
            // Every window is taken: double the table with a new segment.
            const int count = m_WindowCount.load(std::memory_order_acquire);
            const size_t bytes = sizeof(WindowSegment) + sizeof(Window) * static_cast<size_t>(count);
            void* memory = LowLevelAllocator::Calloc(1, bytes);
            if (memory == nullptr)
                return nullptr;
            WindowSegment* grown = new (memory) WindowSegment();
            grown->count = count;
            grown->windows = reinterpret_cast<Window*>(static_cast<char*>(memory) + sizeof(WindowSegment));
            for (int w = 0; w < count; ++w)
                new (&grown->windows[w]) Window();
            if (link->compare_exchange_strong(segment, grown, std::memory_order_acq_rel,
                                              std::memory_order_acquire))
            {
                m_OverheadBytes.fetch_add(sizeof(Window) * static_cast<size_t>(count), std::memory_order_relaxed);
                m_WindowCount.fetch_add(count, std::memory_order_acq_rel);
                segment = grown;
            }
            else
            {
                LowLevelAllocator::Free(memory);
            }
        }
        for (int w = 0; w < segment->count; ++w)
        {
            if (claim(segment->windows[w]))
                return &segment->windows[w];
        }
        link = &segment->next;
    }
}

AllocationBitmap::Level3Node* AllocationBitmap::FindLevel3(uint64_t address) const
{
    const Window* window = FindWindow(address >> 32);
    if (window == nullptr)
        return nullptr;
    const UpperNode* level1 = window->root.load(std::memory_order_acquire);
    if (level1 == nullptr)
        return nullptr;
    const BitmapIndex index = BitmapIndexOf(address);
    const UpperNode* level2 = static_cast<const UpperNode*>(level1->children[index.level1].load(std::memory_order_acquire));
    if (level2 == nullptr)
        return nullptr;
    return static_cast<Level3Node*>(level2->children[index.level2].load(std::memory_order_acquire));
}

std::atomic<AllocationBitmap::Leaf*>* AllocationBitmap::FindLeafSlot(uint64_t address) const
{
    Level3Node* level3 = FindLevel3(address);
    return level3 != nullptr ? &level3->children[BitmapIndexOf(address).level3] : nullptr;
}

AllocationBitmap::Leaf* AllocationBitmap::TakeSpareLeaf()
{
    Leaf* leaf = nullptr;
    int spins = 0;
    while (m_SpareLeavesLock.exchange(true, std::memory_order_acquire))
        BitmapPause(spins);
    leaf = m_SpareLeaves.load(std::memory_order_relaxed);
    if (leaf != nullptr)
        m_SpareLeaves.store(reinterpret_cast<Leaf*>(static_cast<uintptr_t>(leaf->words[15].load(std::memory_order_relaxed))),
                            std::memory_order_relaxed);
    m_SpareLeavesLock.store(false, std::memory_order_release);
    if (leaf != nullptr)
    {
        leaf->words[15].store(0, std::memory_order_relaxed);
        return leaf;
    }
    return BitmapNewNode<Leaf>();
}

void AllocationBitmap::KeepSpareLeaf(Leaf* leaf)
{
    int spins = 0;
    while (m_SpareLeavesLock.exchange(true, std::memory_order_acquire))
        BitmapPause(spins);
    leaf->words[15].store(reinterpret_cast<uintptr_t>(m_SpareLeaves.load(std::memory_order_relaxed)),
                          std::memory_order_relaxed);
    m_SpareLeaves.store(leaf, std::memory_order_relaxed);
    m_SpareLeavesLock.store(false, std::memory_order_release);
}

namespace
{
template <typename Leaf>
void SetLeafSlot(Leaf* leaf, const void* slot)
{
    const uint64_t address = reinterpret_cast<uintptr_t>(slot);
    leaf->words[0].store((address & kLowWordMask) << 32, std::memory_order_relaxed);
    leaf->words[1].store((address >> 32) << 32, std::memory_order_relaxed);
}

template <typename Slot, typename Leaf>
Slot* LeafSlotOf(const Leaf* leaf)
{
    const uint64_t low = leaf->words[0].load(std::memory_order_acquire) >> 32;
    const uint64_t high = leaf->words[1].load(std::memory_order_acquire) >> 32;
    return reinterpret_cast<Slot*>(static_cast<uintptr_t>((high << 32) | low));
}
}

void AllocationBitmap::ReleaseLeafPin(Leaf* leaf)
{
    if (leaf->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        ReleaseEmptyLeaf(leaf);
}

void AllocationBitmap::ReleaseEmptyLeaf(Leaf* leaf)
{
    // Nothing set and nobody working in it: whoever marks it released unhooks it.
    uint64_t empty = 0;
    if (!leaf->count.compare_exchange_strong(empty, kLeafReleased, std::memory_order_acq_rel))
        return;
    std::atomic<Leaf*>* slot = LeafSlotOf<std::atomic<Leaf*>>(leaf);
    Leaf* expected = leaf;
    // A fresh leaf that lost the race to be hung in is not in its slot and was never counted.
    if (slot->compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel))
        m_OverheadBytes.fetch_sub(sizeof(Leaf), std::memory_order_relaxed);
    KeepSpareLeaf(leaf);
}

AllocationBitmap::Leaf* AllocationBitmap::AcquireLeaf(std::atomic<Leaf*>& slot, bool create)
{
    int spins = 0;
    for (;;)
    {
        Leaf* leaf = slot.load(std::memory_order_acquire);
        if (leaf == nullptr)
        {
            if (!create)
                return nullptr;
            Leaf* fresh = TakeSpareLeaf();
            if (fresh == nullptr)
                return nullptr;
            SetLeafSlot(fresh, &slot);
            fresh->count.store(1, std::memory_order_release);
            if (slot.compare_exchange_strong(leaf, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
            {
                m_OverheadBytes.fetch_add(sizeof(Leaf), std::memory_order_relaxed);
                return fresh;
            }
            ReleaseLeafPin(fresh);
            continue;
        }
        uint64_t count = leaf->count.load(std::memory_order_acquire);
        while ((count & kLeafReleased) == 0 &&
               !leaf->count.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel,
                                                  std::memory_order_acquire))
        {
        }
        if ((count & kLeafReleased) != 0)
        {
            // Being released: its slot empties in a moment.
            BitmapPause(spins);
            continue;
        }
        // The leaf may have been released and reused elsewhere between the two reads.
        if (slot.load(std::memory_order_acquire) == leaf)
            return leaf;
        ReleaseLeafPin(leaf);
    }
}

// The cache's hit is inline in every caller; the walk is not.
inline AllocationBitmap::Leaf* AllocationBitmap::KeptLeaf(uint64_t address, bool create)
{
    const uint64_t range = address >> 18;
    const KeptNodeEntry& entry = t_KeptNodes[range % kKeptNodeEntries];
    Level3Node* level3 = entry.serial == m_Serial && entry.range == range ? static_cast<Level3Node*>(entry.node)
                                                                          : WalkToKeptNode(address, create);
    if (level3 == nullptr)
        return nullptr;
    const BitmapIndex index = BitmapIndexOf(address);
    if (create)
        return BitmapNodeIn<Leaf>(level3->children[index.level3], m_OverheadBytes);
    return level3->children[index.level3].load(std::memory_order_acquire);
}

__attribute__((noinline)) AllocationBitmap::Level3Node* AllocationBitmap::WalkToKeptNode(uint64_t address, bool create)
{
    Level3Node* level3 = nullptr;
    if (create)
    {
        const BitmapIndex index = BitmapIndexOf(address);
        Window* window = FindOrClaimWindow(address >> 32);
        UpperNode* level1 = window != nullptr ? BitmapNodeIn<UpperNode>(window->root, m_OverheadBytes) : nullptr;
        UpperNode* level2 =
            level1 != nullptr ? BitmapNodeIn<UpperNode>(level1->children[index.level1], m_OverheadBytes) : nullptr;
        level3 =
            level2 != nullptr ? BitmapNodeIn<Level3Node>(level2->children[index.level2], m_OverheadBytes) : nullptr;
    }
    else
    {
        level3 = FindLevel3(address);
    }
    if (level3 != nullptr)
        t_KeptNodes[(address >> 18) % kKeptNodeEntries] = {m_Serial, address >> 18, level3};
    return level3;
}

bool AllocationBitmap::Set(const void* address)
{
    const uint64_t value = reinterpret_cast<uintptr_t>(address);
    if (m_KeepEmptyLeaves)
    {
        Leaf* kept = KeptLeaf(value, true);
        if (kept == nullptr)
            return false;
        const BitmapIndex index = BitmapIndexOf(value);
        kept->words[index.word].fetch_or(uint64_t{1} << index.bit, std::memory_order_acq_rel);
        return true;
    }
    Window* window = FindOrClaimWindow(value >> 32);
    if (window == nullptr)
        return false;
    const BitmapIndex index = BitmapIndexOf(value);
    UpperNode* level1 = BitmapNodeIn<UpperNode>(window->root, m_OverheadBytes);
    if (level1 == nullptr)
        return false;
    UpperNode* level2 = BitmapNodeIn<UpperNode>(level1->children[index.level1], m_OverheadBytes);
    if (level2 == nullptr)
        return false;
    Level3Node* level3 = BitmapNodeIn<Level3Node>(level2->children[index.level2], m_OverheadBytes);
    if (level3 == nullptr)
        return false;
    const uint64_t mask = uint64_t{1} << index.bit;
    Leaf* leaf = AcquireLeaf(level3->children[index.level3], true);
    if (leaf == nullptr)
        return false;
    // A newly set bit keeps the count taken for the work; a bit already set gives it back.
    if ((leaf->words[index.word].fetch_or(mask, std::memory_order_acq_rel) & mask) != 0)
        ReleaseLeafPin(leaf);
    return true;
}

bool AllocationBitmap::Clear(const void* address)
{
    const uint64_t value = reinterpret_cast<uintptr_t>(address);
    std::atomic<Leaf*>* slot = FindLeafSlot(value);
    if (slot == nullptr)
        return false;
    if (m_KeepEmptyLeaves)
        return ClearLive(address);
    Leaf* leaf = AcquireLeaf(*slot, false);
    if (leaf == nullptr)
        return false;
    const BitmapIndex index = BitmapIndexOf(value);
    const uint64_t mask = uint64_t{1} << index.bit;
    const bool wasSet = (leaf->words[index.word].fetch_and(~mask, std::memory_order_acq_rel) & mask) != 0;
    if (wasSet)
        leaf->count.fetch_sub(1, std::memory_order_acq_rel); // the bit's share; the work's share still holds it
    ReleaseLeafPin(leaf);
    return wasSet;
}

bool AllocationBitmap::ClearLive(const void* address)
{
    const uint64_t value = reinterpret_cast<uintptr_t>(address);
    Leaf* leaf = nullptr;
    if (m_KeepEmptyLeaves)
    {
        leaf = KeptLeaf(value, false);
    }
    else if (std::atomic<Leaf*>* slot = FindLeafSlot(value))
    {
        leaf = slot->load(std::memory_order_acquire);
    }
    if (leaf == nullptr)
        return false;
    const BitmapIndex index = BitmapIndexOf(value);
    const uint64_t mask = uint64_t{1} << index.bit;
    if ((leaf->words[index.word].fetch_and(~mask, std::memory_order_acq_rel) & mask) == 0)
        return false;
    if (!m_KeepEmptyLeaves && leaf->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        ReleaseEmptyLeaf(leaf);
    return true;
}

bool AllocationBitmap::ClearIfSet(const void* address)
{
    const uint64_t value = reinterpret_cast<uintptr_t>(address);
    if (m_KeepEmptyLeaves)
    {
        // A kept leaf never leaves its slot, so the bit alone tells.
        Leaf* leaf = KeptLeaf(value, false);
        if (leaf == nullptr)
            return false;
        const BitmapIndex index = BitmapIndexOf(value);
        const uint64_t mask = uint64_t{1} << index.bit;
        return (leaf->words[index.word].load(std::memory_order_acquire) & mask) != 0 &&
               (leaf->words[index.word].fetch_and(~mask, std::memory_order_acq_rel) & mask) != 0;
    }
    std::atomic<Leaf*>* slot = FindLeafSlot(value);
    if (slot == nullptr)
        return false;
    Leaf* leaf = slot->load(std::memory_order_acquire);
    if (leaf == nullptr)
        return false;
    const BitmapIndex index = BitmapIndexOf(value);
    const uint64_t mask = uint64_t{1} << index.bit;
    // As in Test: the bit counts only when the leaf is still the slot's after reading it.
    if ((leaf->words[index.word].load(std::memory_order_acquire) & mask) == 0 ||
        slot->load(std::memory_order_acquire) != leaf)
        return false;
    if ((leaf->words[index.word].fetch_and(~mask, std::memory_order_acq_rel) & mask) == 0)
        return false;
    if (!m_KeepEmptyLeaves && leaf->count.fetch_sub(1, std::memory_order_acq_rel) == 1)
        ReleaseEmptyLeaf(leaf);
    return true;
}

bool AllocationBitmap::Test(const void* address) const
{
    const uint64_t value = reinterpret_cast<uintptr_t>(address);
    if (m_KeepEmptyLeaves)
    {
        // A kept leaf never leaves its slot; the lookup changes only the calling thread's cache of nodes.
        const Leaf* leaf = const_cast<AllocationBitmap*>(this)->KeptLeaf(value, false);
        const BitmapIndex index = BitmapIndexOf(value);
        return leaf != nullptr &&
               (leaf->words[index.word].load(std::memory_order_acquire) & (uint64_t{1} << index.bit)) != 0;
    }
    const std::atomic<Leaf*>* slot = FindLeafSlot(value);
    if (slot == nullptr)
        return false;
    const Leaf* leaf = slot->load(std::memory_order_acquire);
    if (leaf == nullptr)
        return false;
    const BitmapIndex index = BitmapIndexOf(value);
    const bool set = (leaf->words[index.word].load(std::memory_order_acquire) & (uint64_t{1} << index.bit)) != 0;
    // A leaf released and reused meanwhile answers for another region.
    return set && slot->load(std::memory_order_acquire) == leaf;
}
