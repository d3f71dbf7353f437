// MuscleClipWalk: the fuzz targets' read of every array a muscle clip constant points at, so a wrong count or
// offset shows under the sanitizers.
#pragma once

#include <cstdint>
#include <cstring>

#include "animation/kinemar/ClipMuscleConstant.h"

template <class T>
uint64_t SumMuscleClipWords(const kinemar::OffsetPtr<T>& data, uint32_t count)
{
    uint64_t sum = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t bits = 0;
        memcpy(&bits, &data[i], 4);
        sum += bits;
    }
    return sum;
}

inline uint64_t WalkMuscleClipConstant(const kinemar::animation::ClipMuscleConstant& constant)
{
    uint64_t sum = 0;
    if (!constant.m_Clip.IsNull())
    {
        const kinemar::animation::Clip& inner = *constant.m_Clip;
        sum += SumMuscleClipWords(inner.m_StreamedClip.data, inner.m_StreamedClip.dataSize);
        sum += SumMuscleClipWords(inner.m_DenseClip.m_SampleArray, inner.m_DenseClip.m_SampleArraySize);
        sum += SumMuscleClipWords(inner.m_ConstantClip.data, inner.m_ConstantClip.dataSize);
        if (!inner.m_Binding.IsNull())
            for (uint32_t i = 0; i < inner.m_Binding->m_Count; ++i)
                sum += inner.m_Binding->m_ValueArray[i].m_Type;
    }
    return sum + SumMuscleClipWords(constant.m_ValueArrayDelta, constant.m_ValueArrayDeltaCount);
}
