// IndexFreeList: hands out small integer handles 1, 2, 3, ... and reuses freed ones last-freed first.
#include "core/IndexFreeList.h"

IndexFreeList::IndexFreeList() : m_Next(kMemDynamicArray)
{
    m_Next.PushBack(2);
}

uint32_t IndexFreeList::Allocate()
{
    if (m_Head == m_Next.Size() && !m_Next.PushBack(m_Head + 1))
        return 0;
    const uint32_t result = m_Head;
    m_Head = m_Next[result];
    return result;
}

void IndexFreeList::Free(uint32_t index)
{
    m_Next[index] = m_Head;
    m_Head = index;
}
