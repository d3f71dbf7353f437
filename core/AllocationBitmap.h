// AllocationBitmap: one bit per 16-byte granule marking where live blocks start, in 4 GB address windows.
#pragma once

#include <cstddef>
#include <cstdint>

// A window covers the 4 GB that share the upper 32 address bits. Inside it four levels are indexed by the
// low 32 bits: level 1 by bits 25-31, level 2 by bits 18-24, level 3 by bits 13-17, the leaf's word by bits
// 9-12 and the bit by bits 4-8. Nodes are created on the first Set below them; a leaf goes when its last bit
// clears, the upper levels stay until the bitmap is destroyed. The window table grows as addresses spread
// over more windows (a 64-bit process maps its heaps far apart), so no block goes untracked.
class AllocationBitmap
{
public:
    // Node sizes as counted in the owner's overhead.
    static constexpr size_t kUpperNodeBytes = 1032;
    static constexpr size_t kLevel3NodeBytes = 264;
    static constexpr size_t kLeafBytes = 136;

    AllocationBitmap() = default;
    ~AllocationBitmap();
    AllocationBitmap(const AllocationBitmap&) = delete;
    AllocationBitmap& operator=(const AllocationBitmap&) = delete;

    // False when a node could not be allocated; nothing is marked then.
    bool Set(const void* address);
    void Clear(const void* address);
    bool Test(const void* address) const;

    // Bytes of nodes and of a grown window table.
    size_t GetOverheadBytes() const { return m_OverheadBytes; }
    int GetWindowCount() const { return m_WindowCount; }

private:
    struct Leaf;
    struct Level3Node;
    struct UpperNode;
    struct Window
    {
        uint32_t upperBits = 0;
        UpperNode* root = nullptr;
    };
    static constexpr int kInlineWindowCount = 5;

    const Window* FindWindow(uint64_t upperBits) const;
    Window* FindOrClaimWindow(uint64_t upperBits);

    Window m_InlineWindows[kInlineWindowCount];
    Window* m_Windows = m_InlineWindows; // window 0 serves addresses below 4 GB
    int m_WindowCount = kInlineWindowCount;
    size_t m_OverheadBytes = 0;
};
