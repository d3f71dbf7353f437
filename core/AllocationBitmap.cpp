// AllocationBitmap: one bit per 16-byte granule marking where live blocks start, in 4 GB address windows.
#include "core/AllocationBitmap.h"

#include "core/LowLevelAllocator.h"

#include <cstring>

// Every node is an array of 8-byte entries followed by an 8-byte count; a leaf keeps each of its sixteen
// 32-bit words in such an entry.
struct AllocationBitmap::Leaf
{
    uint64_t words[16];
    uint64_t setCount;
};
struct AllocationBitmap::Level3Node
{
    Leaf* children[32];
    uint64_t unused;
};
struct AllocationBitmap::UpperNode
{
    void* children[128]; // level-2 nodes below level 1, level-3 nodes below level 2
    uint64_t unused;
};

namespace
{
struct BitmapIndex
{
    uint32_t level1, level2, level3, word, bit;
};

BitmapIndex BitmapIndexOf(uint64_t address)
{
    const uint32_t low = static_cast<uint32_t>(address);
    return {low >> 25, (low >> 18) & 127, (low >> 13) & 31, (low >> 9) & 15, (low >> 4) & 31};
}

template <typename Node>
Node* BitmapNewNode(size_t& overheadBytes)
{
    Node* node = static_cast<Node*>(LowLevelAllocator::Calloc(1, sizeof(Node)));
    if (node != nullptr)
        overheadBytes += sizeof(Node);
    return node;
}
}

AllocationBitmap::~AllocationBitmap()
{
    static_assert(sizeof(Leaf) == kLeafBytes);
    static_assert(sizeof(Level3Node) == kLevel3NodeBytes);
    static_assert(sizeof(UpperNode) == kUpperNodeBytes);
    for (int w = 0; w < m_WindowCount; ++w)
    {
        UpperNode* level1 = m_Windows[w].root;
        if (level1 == nullptr)
            continue;
        for (void* level2Pointer : level1->children)
        {
            UpperNode* level2 = static_cast<UpperNode*>(level2Pointer);
            if (level2 == nullptr)
                continue;
            for (void* level3Pointer : level2->children)
            {
                Level3Node* level3 = static_cast<Level3Node*>(level3Pointer);
                if (level3 == nullptr)
                    continue;
                for (Leaf* leaf : level3->children)
                    LowLevelAllocator::Free(leaf);
                LowLevelAllocator::Free(level3);
            }
            LowLevelAllocator::Free(level2);
        }
        LowLevelAllocator::Free(level1);
    }
    if (m_Windows != m_InlineWindows)
        LowLevelAllocator::Free(m_Windows);
}

const AllocationBitmap::Window* AllocationBitmap::FindWindow(uint64_t upperBits) const
{
    if (upperBits == 0)
        return &m_Windows[0];
    for (int w = 1; w < m_WindowCount; ++w)
    {
        if (m_Windows[w].root != nullptr && m_Windows[w].upperBits == upperBits)
            return &m_Windows[w];
    }
    return nullptr;
}

AllocationBitmap::Window* AllocationBitmap::FindOrClaimWindow(uint64_t upperBits)
{
    if (const Window* found = FindWindow(upperBits))
        return const_cast<Window*>(found);
    for (int w = 1; w < m_WindowCount; ++w)
    {
        if (m_Windows[w].root == nullptr)
        {
            m_Windows[w].upperBits = static_cast<uint32_t>(upperBits);
            return &m_Windows[w];
        }
    }
    // Every window is taken: double the table.
    const int grownCount = m_WindowCount * 2;
    Window* grown = static_cast<Window*>(LowLevelAllocator::Calloc(grownCount, sizeof(Window)));
    if (grown == nullptr)
        return nullptr;
    memcpy(static_cast<void*>(grown), m_Windows, sizeof(Window) * m_WindowCount);
    if (m_Windows != m_InlineWindows)
    {
        LowLevelAllocator::Free(m_Windows);
        m_OverheadBytes -= sizeof(Window) * m_WindowCount;
    }
    m_OverheadBytes += sizeof(Window) * grownCount;
    Window* claimed = &grown[m_WindowCount];
    claimed->upperBits = static_cast<uint32_t>(upperBits);
    m_Windows = grown;
    m_WindowCount = grownCount;
    return claimed;
}

bool AllocationBitmap::Set(const void* address)
{
    const uint64_t value = reinterpret_cast<uintptr_t>(address);
    Window* window = FindOrClaimWindow(value >> 32);
    if (window == nullptr)
        return false;
    const BitmapIndex index = BitmapIndexOf(value);
    if (window->root == nullptr && (window->root = BitmapNewNode<UpperNode>(m_OverheadBytes)) == nullptr)
        return false;
    void*& level2Slot = window->root->children[index.level1];
    if (level2Slot == nullptr && (level2Slot = BitmapNewNode<UpperNode>(m_OverheadBytes)) == nullptr)
        return false;
    void*& level3Slot = static_cast<UpperNode*>(level2Slot)->children[index.level2];
    if (level3Slot == nullptr && (level3Slot = BitmapNewNode<Level3Node>(m_OverheadBytes)) == nullptr)
        return false;
    Leaf*& leaf = static_cast<Level3Node*>(level3Slot)->children[index.level3];
    if (leaf == nullptr && (leaf = BitmapNewNode<Leaf>(m_OverheadBytes)) == nullptr)
        return false;
    const uint64_t mask = uint64_t{1} << index.bit;
    if ((leaf->words[index.word] & mask) == 0)
    {
        leaf->words[index.word] |= mask;
        ++leaf->setCount;
    }
    return true;
}

void AllocationBitmap::Clear(const void* address)
{
    const uint64_t value = reinterpret_cast<uintptr_t>(address);
    Window* window = const_cast<Window*>(FindWindow(value >> 32));
    if (window == nullptr || window->root == nullptr)
        return;
    const BitmapIndex index = BitmapIndexOf(value);
    UpperNode* level2 = static_cast<UpperNode*>(window->root->children[index.level1]);
    if (level2 == nullptr)
        return;
    Level3Node* level3 = static_cast<Level3Node*>(level2->children[index.level2]);
    if (level3 == nullptr)
        return;
    Leaf*& leaf = level3->children[index.level3];
    const uint64_t mask = uint64_t{1} << index.bit;
    if (leaf == nullptr || (leaf->words[index.word] & mask) == 0)
        return;
    leaf->words[index.word] &= ~mask;
    if (--leaf->setCount == 0)
    {
        LowLevelAllocator::Free(leaf);
        leaf = nullptr;
        m_OverheadBytes -= sizeof(Leaf);
    }
}

bool AllocationBitmap::Test(const void* address) const
{
    const uint64_t value = reinterpret_cast<uintptr_t>(address);
    const Window* window = FindWindow(value >> 32);
    if (window == nullptr || window->root == nullptr)
        return false;
    const BitmapIndex index = BitmapIndexOf(value);
    const UpperNode* level2 = static_cast<const UpperNode*>(window->root->children[index.level1]);
    if (level2 == nullptr)
        return false;
    const Level3Node* level3 = static_cast<const Level3Node*>(level2->children[index.level2]);
    if (level3 == nullptr)
        return false;
    const Leaf* leaf = level3->children[index.level3];
    return leaf != nullptr && (leaf->words[index.word] & (uint64_t{1} << index.bit)) != 0;
}
