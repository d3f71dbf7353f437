// ClipMuscleConstant: a muscle clip's reference poses, timing, looping settings and curve data, as one blob of
// offset pointers inside a chained allocator.
#pragma once

#include <cstddef>
#include <cstdint>

#include "animation/kinemar/Clip.h"
#include "animation/kinemar/HumanPose.h"

namespace kinemar::animation
{
constexpr int kIndexArrayCount = 134;

struct ValueDelta
{
    float m_Start = 0.0f;
    float m_Stop = 0.0f;

    static const char* GetTypeString() { return "ValueDelta"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Start);
        TRANSFER(m_Stop);
    }
};

struct ClipMuscleConstant
{
    ClipMuscleConstant();

    human::HumanPose m_DeltaPose;
    math::xform m_StartX;
    math::xform m_LeftFootStartX;
    math::xform m_RightFootStartX;
    math::xform m_MotionStartX;
    math::xform m_MotionStopX;
    math::float4 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0.0f;
    float m_StopTime = 1.0f;  // seconds
    float m_OrientationOffsetY = 0.0f;
    float m_Level = 0.0f;
    float m_CycleOffset = 0.0f;
    float m_AverageAngularSpeed = 0.0f;
    int32_t m_IndexArray[kIndexArrayCount];  // -1 where a value has no curve
    uint32_t m_ValueArrayDeltaCount = 0;
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer, memory::ChainedAllocator& allocator);
};

// What a stored muscle clip size may reserve while bytesLeft stream bytes remain: no more than the constant, its
// clip and binding table, those bytes and the alignment headroom of every request could fill.
size_t BoundedMuscleClipReserve(uint32_t storedSize, size_t bytesLeft);
// Reserves reserveBytes, then places a default constant (alignment 16). Null when the allocator has no memory.
ClipMuscleConstant* CreateClipMuscleConstant(memory::ChainedAllocator& allocator, size_t reserveBytes);

// A clip's muscle-clip step of every pass. Reading and writing first create a missing constant (reading bounds the
// stored size by the stream) and visit it with the clip's allocator; the type tree is built from a default constant
// without allocating, and the remapping pass has no references to visit.
template <class TransferFunction>
void TransferMuscleClip(TransferFunction& transfer, ClipMuscleConstant*& constant, uint32_t storedSize,
                        memory::ChainedAllocator& allocator, const char* name)
{
    if constexpr (TransferFunction::kIsBuildingTypeTree)
    {
        ClipMuscleConstant shape;
        WithAllocator<ClipMuscleConstant> field{shape, allocator};
        transfer.Transfer(field, name);
    }
    else if constexpr (TransferFunction::kIsReading || TransferFunction::kIsWriting)
    {
        if (constant == nullptr)
        {
            size_t reserve = storedSize;
            // A description has no bytes to bound the size by: it reserves no more than the constant's own parts.
            if constexpr (TransferFunction::kIsReading && kinemar::detail::kReadsStream<TransferFunction>)
                reserve = BoundedMuscleClipReserve(storedSize, transfer.GetStream().BytesLeft());
            else if constexpr (TransferFunction::kIsReading)
                reserve = BoundedMuscleClipReserve(storedSize, 0);
            constant = CreateClipMuscleConstant(allocator, reserve);
            if (constant == nullptr)
                return;
        }
        WithAllocator<ClipMuscleConstant> field{*constant, allocator};
        transfer.Transfer(field, name);
    }
}

template <class TransferFunction>
void ClipMuscleConstant::Transfer(TransferFunction& transfer, memory::ChainedAllocator& allocator)
{
    transfer.SetVersion(2);
    TRANSFER(m_DeltaPose);
    TRANSFER(m_StartX);
    TRANSFER(m_LeftFootStartX);
    TRANSFER(m_RightFootStartX);
    TRANSFER(m_MotionStartX);
    TRANSFER(m_MotionStopX);
    TRANSFER(m_AverageSpeed);
    TransferOffsetPtr(transfer, m_Clip, allocator, "m_Clip");
    TRANSFER(m_StartTime);
    TRANSFER(m_StopTime);
    TRANSFER(m_OrientationOffsetY);
    TRANSFER(m_Level);
    TRANSFER(m_CycleOffset);
    TRANSFER(m_AverageAngularSpeed);
    TransferFixedArray(transfer, m_IndexArray, "m_IndexArray");
    TransferOffsetArray(transfer, m_ValueArrayDeltaCount, m_ValueArrayDelta, allocator, "m_ValueArrayDelta");
    // The booleans follow the array without alignment; one align closes them.
    TRANSFER(m_Mirror);
    TRANSFER(m_LoopTime);
    TRANSFER(m_LoopBlend);
    TRANSFER(m_LoopBlendOrientation);
    TRANSFER(m_LoopBlendPositionY);
    TRANSFER(m_LoopBlendPositionXZ);
    TRANSFER(m_KeepOriginalOrientation);
    TRANSFER(m_KeepOriginalPositionY);
    TRANSFER(m_KeepOriginalPositionXZ);
    TRANSFER(m_HeightFromFeet);
    transfer.Align();
}
} // namespace kinemar::animation
