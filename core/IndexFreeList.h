// IndexFreeList: hands out small integer handles 1, 2, 3, ... and reuses freed ones last-freed first.
#pragma once

#include "core/LabeledArray.h"

#include <cstdint>

class IndexFreeList
{
public:
    IndexFreeList();
    // 0 only when memory ran out: index 0 is never handed out.
    uint32_t Allocate();
    void Free(uint32_t index);

private:
    // Entry i of a free index holds the next free index; the head equal to the size means "grow".
    LabeledArray<uint32_t> m_Next;
    uint32_t m_Head = 1;
};
