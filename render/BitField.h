// BitField: a stored 32-bit mask (layer masks such as a camera's culling mask).
#pragma once

#include <cstdint>

#include "serialize/SerializeObject.h"

struct BitField
{
    uint32_t m_Bits = 0;

    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Bits);
    }
};
static_assert(sizeof(BitField) == 4);
