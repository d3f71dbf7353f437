// Clip: the curve data of a Kinemar clip (streamed, dense and constant parts) and the table that binds its values.
//
// The words, samples and values are opaque here; the runtime's evaluation gives them meaning. Everything is reached
// through offset pointers into the allocator the clip was read into.
#pragma once

#include <cstdint>

#include "animation/kinemar/BlobTransfer.h"
#include "serialize/SerializeObject.h"

namespace kinemar
{
// One bound value. A new element has type 10.
struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_TypeID = 0;
    uint32_t m_Type = 10;
    uint32_t m_Index = 0;

    static const char* GetTypeString() { return "ValueConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ID);
        TRANSFER(m_TypeID);
        TRANSFER(m_Type);
        TRANSFER(m_Index);
    }
};

struct ValueArrayConstant
{
    uint32_t m_Count = 0;
    OffsetPtr<ValueConstant> m_ValueArray;

    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer, memory::ChainedAllocator& allocator)
    {
        TransferOffsetArray(transfer, m_Count, m_ValueArray, allocator, "m_ValueArray");
    }
};

namespace animation
{
struct StreamedClip
{
    uint32_t dataSize = 0;
    OffsetPtr<uint32_t> data;
    uint32_t curveCount = 0;

    static const char* GetTypeString() { return "StreamedClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer, memory::ChainedAllocator& allocator)
    {
        TransferOffsetArray(transfer, dataSize, data, allocator, "data");
        TRANSFER(curveCount);
    }
};

struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0.0f;
    float m_BeginTime = 0.0f;
    uint32_t m_SampleArraySize = 0;
    OffsetPtr<float> m_SampleArray;

    static const char* GetTypeString() { return "DenseClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer, memory::ChainedAllocator& allocator)
    {
        TRANSFER(m_FrameCount);
        TRANSFER(m_CurveCount);
        TRANSFER(m_SampleRate);
        TRANSFER(m_BeginTime);
        TransferOffsetArray(transfer, m_SampleArraySize, m_SampleArray, allocator, "m_SampleArray");
    }
};

struct ConstantClip
{
    uint32_t dataSize = 0;
    OffsetPtr<float> data;

    static const char* GetTypeString() { return "ConstantClip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer, memory::ChainedAllocator& allocator)
    {
        TransferOffsetArray(transfer, dataSize, data, allocator, "data");
    }
};

// All zero when created.
struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;
    OffsetPtr<ValueArrayConstant> m_Binding;

    static const char* GetTypeString() { return "Clip"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer, memory::ChainedAllocator& allocator)
    {
        WithAllocator<StreamedClip> streamed{m_StreamedClip, allocator};
        transfer.Transfer(streamed, "m_StreamedClip");
        WithAllocator<DenseClip> dense{m_DenseClip, allocator};
        transfer.Transfer(dense, "m_DenseClip");
        WithAllocator<ConstantClip> constant{m_ConstantClip, allocator};
        transfer.Transfer(constant, "m_ConstantClip");
        TransferOffsetPtr(transfer, m_Binding, allocator, "m_Binding");
    }
};
} // namespace animation
} // namespace kinemar
