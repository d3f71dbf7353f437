// Memory: the kit's allocation callbacks, its debug level and the aligned heap used when no callbacks are set.
#include "kits/audio/Memory.h"
#include "kits/audio/KitMemory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace audiokit
{
namespace
{
constexpr size_t kAlignment = 16;

MemoryAllocCallback g_Alloc = nullptr;
MemoryReallocCallback g_Realloc = nullptr;
MemoryFreeCallback g_Free = nullptr;
std::atomic<unsigned int> g_DebugLevel{0};
std::atomic<int> g_Systems{0};
}

Result Memory_Initialize(void* poolMemory, int poolLength, MemoryAllocCallback alloc, MemoryReallocCallback realloc,
                         MemoryFreeCallback free)
{
    if (poolMemory || poolLength != 0)
        return kErrInvalidParam;
    // A partial set is refused because a block from one allocator would then be released by
    // another.
    const bool all = alloc && realloc && free;
    const bool none = !alloc && !realloc && !free;
    if (!all && !none)
        return kErrInvalidParam;
    // Swapping callbacks while a system lives would hand its existing blocks to a free function
    // that never allocated them.
    if (g_Systems.load() != 0)
        return kErrAlreadyInitialized;
    g_Alloc = alloc;
    g_Realloc = realloc;
    g_Free = free;
    return kOk;
}

Result Debug_SetLevel(unsigned int level)
{
    g_DebugLevel = level;
    return kOk;
}

unsigned int DebugLevel()
{
    return g_DebugLevel.load();
}

void CountSystem(int delta)
{
    g_Systems += delta;
}

void* KitAlloc(size_t size, MemoryType type)
{
    // Asking for at least one byte lets callers read null purely as failure.
    if (size == 0)
        size = 1;
    // The callback takes an unsigned int, so this bound keeps the cast below from truncating the
    // size.
    if (size > 0xFFFFFFF0u)
        return nullptr;
    if (g_Alloc)
        return g_Alloc(static_cast<unsigned int>(size), type, "audiokit");
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 20 bytes
    // become 35 / 16 * 16 = 32.
    return std::aligned_alloc(kAlignment, (size + kAlignment - 1) / kAlignment * kAlignment);
}

void KitFree(void* pointer, MemoryType type)
{
    if (!pointer)
        return;
    if (g_Free)
        g_Free(pointer, type, "audiokit");
    else
        std::free(pointer);
}

bool FloatBuffer::Allocate(size_t count, MemoryType type)
{
    // The old block goes first, so a failed call leaves the buffer empty, with null data and size
    // 0, not with its former contents.
    Reset();
    // Checked before multiplying, so the byte count cannot wrap; KitAlloc applies its own tighter
    // limit afterwards.
    if (count > (size_t(1) << 34) / sizeof(float))
        return false;
    m_Data = static_cast<float*>(KitAlloc(count * sizeof(float), type));
    if (!m_Data)
        return false;
    m_Size = count;
    // Kept because KitFree must be given the type the block was allocated with.
    m_Type = type;
    std::memset(m_Data, 0, count * sizeof(float));
    return true;
}

void FloatBuffer::Reset()
{
    // KitFree ignores null, so resetting an empty buffer does nothing.
    KitFree(m_Data, m_Type);
    m_Data = nullptr;
    m_Size = 0;
}
}
