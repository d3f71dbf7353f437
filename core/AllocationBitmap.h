// AllocationBitmap: one bit per 16-byte granule marking where live blocks start, in 4 GB address windows.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// A window covers the 4 GB that share the upper 32 address bits. Inside it four levels are indexed by the
// low 32 bits: level 1 by bits 25-31, level 2 by bits 18-24, level 3 by bits 13-17, the leaf's word by bits
// 9-12 and the bit by bits 4-8. Nodes are created on the first Set below them; a leaf goes when its last bit
// clears, the upper levels stay until the bitmap is destroyed. The window table grows as addresses spread
// over more windows (a 64-bit process maps its heaps far apart), so no block goes untracked.
//
// Set, Clear and Test may run on any threads at once without a lock: windows are claimed and nodes hung in
// by compare-and-swap, bits change by atomic or/and, and a leaf carries a count of its set bits plus the
// threads working in it, so it is released only when nobody is. A released leaf is kept for reuse until the
// bitmap is destroyed, so a thread that read its address just before the release still reads a leaf.
class AllocationBitmap
{
public:
    // Node sizes as counted in the owner's overhead.
    static constexpr size_t kUpperNodeBytes = 1032;
    static constexpr size_t kLevel3NodeBytes = 264;
    static constexpr size_t kLeafBytes = 136;

    AllocationBitmap();
    // keepEmptyLeaves: a leaf stays once made, so that setting and clearing a bit is one atomic step with no
    // count to keep; for owners whose blocks come and go in the same few regions. Each thread then remembers
    // the last leaves it used, so that most calls skip the walk down the levels.
    explicit AllocationBitmap(bool keepEmptyLeaves);
    ~AllocationBitmap();
    AllocationBitmap(const AllocationBitmap&) = delete;
    AllocationBitmap& operator=(const AllocationBitmap&) = delete;

    // False when a node could not be allocated; nothing is marked then.
    bool Set(const void* address);
    // True when the bit was set (exactly one of several threads clearing the same bit sees true).
    bool Clear(const void* address);
    // Clear for an address whose bit the caller knows to be set (a live block it is freeing): the set bit
    // keeps its leaf in place, so no extra count is taken. True when the bit was set.
    bool ClearLive(const void* address);
    // Test and ClearLive in one walk: clears and answers true when the bit reads as set (the caller then holds
    // the block, so nobody else clears it meanwhile); false, with nothing changed, otherwise.
    bool ClearIfSet(const void* address);
    bool Test(const void* address) const;

    // Bytes of nodes and of a grown window table.
    size_t GetOverheadBytes() const { return m_OverheadBytes.load(std::memory_order_relaxed); }
    int GetWindowCount() const { return m_WindowCount.load(std::memory_order_acquire); }

private:
    struct Leaf;
    struct Level3Node;
    struct UpperNode;
    struct Window
    {
        std::atomic<uint64_t> key{0}; // upper address bits + 1 once claimed (window 0 serves upper bits 0)
        std::atomic<UpperNode*> root{nullptr};
    };
    // Windows beyond the inline ones, in segments that double the table; linked, never moved.
    struct WindowSegment
    {
        std::atomic<WindowSegment*> next{nullptr};
        int count = 0;
        Window* windows = nullptr;
    };
    static constexpr int kInlineWindowCount = 5;

    const Window* FindWindow(uint64_t upperBits) const;
    Window* FindOrClaimWindow(uint64_t upperBits);
    Level3Node* FindLevel3(uint64_t address) const;
    std::atomic<Leaf*>* FindLeafSlot(uint64_t address) const;
    // For a bitmap keeping its leaves: the leaf covering the address, found from the calling thread's cache of
    // level-3 nodes, else by the walk (nodes created when create is set); null when there is none.
    Leaf* KeptLeaf(uint64_t address, bool create);
    // KeptLeaf's walk to the level-3 node, for an address the thread's cache does not hold; caches the node.
    Level3Node* WalkToKeptNode(uint64_t address, bool create);
    // The leaf in the slot with one more worker counted in it (created when create is set), or null.
    Leaf* AcquireLeaf(std::atomic<Leaf*>& slot, bool create);
    void ReleaseLeafPin(Leaf* leaf);
    void ReleaseEmptyLeaf(Leaf* leaf);
    Leaf* TakeSpareLeaf();
    void KeepSpareLeaf(Leaf* leaf);

    Window m_InlineWindows[kInlineWindowCount];
    std::atomic<WindowSegment*> m_GrownWindows{nullptr};
    std::atomic<int> m_WindowCount{kInlineWindowCount};
    std::atomic<size_t> m_OverheadBytes{0};
    std::atomic<Leaf*> m_SpareLeaves{nullptr};
    std::atomic<bool> m_SpareLeavesLock{false};
    const bool m_KeepEmptyLeaves = false;
    const uint64_t m_Serial;  // tells this bitmap's entries in the threads' leaf caches from earlier bitmaps'
};
